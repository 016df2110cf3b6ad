/*
 * Prints a job on a paged device in two passes: the first reads the chosen films into the sort
 * list LBTri, the second walks its sorted rows and draws each one. Imprimer() owns the painter and
 * repeats Impression() for each copy; ImprimeLigne() then picks the layout. The layouts share a
 * cursor, IndiceX and IndiceY: each draws at the cursor and moves it down, and Impression() turns
 * the page once it has passed LimiteBasse(). Pages outside the requested range go through the same
 * moves without drawing, so page numbers don't depend on the range. Sizes are given in points and
 * multiplied by echelle.
 */
#include "cvxPrintEngine.h"

#include "CommunConversions.h"
#include "CommunImages.h"
#include "CommunTextes.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxPrintLayouts.h"
#include "cvxVersion.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsImpression.h"
#include "lscvxDB.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <new>

namespace {

// Also the stop value of AjusteLigne() and AjusteBloc(): a text cut down to these dots can't be
// shortened further.
const QString kEllipsis = QStringLiteral("...");
const QString kTitreVF = QStringLiteral("TitreVF");

// A field as text: numbers in their plain decimal form, dates and flags as stored.
QString valeur(const cvxDBRecord& film, const QString& name)
{
    const QVariant v = film.GetValue(name);
    // The 'f' format with two decimals never gives an exponent: 7.5 becomes "7.50".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

// Word wrap breaks lines at spaces only: a word wider than the block ran past its edge, off the
// page. Such a word is cut where the block ends, each piece on a line of its own, as on screen.
QString coupeMotsLongs(const QString& texte, double largeur, const QFontMetricsF& fm)
{
    // When the whole text fits on one line, each of its words does too.
    if (largeur <= 0 || fm.horizontalAdvance(texte) <= largeur)
        return texte;
    QString coupe;
    coupe.reserve(texte.size() + 16);
    qsizetype debut = 0;
    // Each turn takes one word and the spaces after it. A text that starts with a space gives an
    // empty first word, which does no harm.
    while (debut < texte.size()) {
        qsizetype fin = debut;
        while (fin < texte.size() && !texte.at(fin).isSpace())
            ++fin;
        QString mot = texte.mid(debut, fin - debut);
        while (mot.size() > 1 && fm.horizontalAdvance(mot) > largeur) {
            // The longest start of the word that fits; one character at least, never half a pair.
            qsizetype bas = 1;
            // The whole word is known to be too wide, so the search stops one character short of
            // it. The middle is rounded up, since with bas 1 and haut 2 a middle rounded down
            // would stay at 1 for ever. With characters 10 wide and a block of 35, a word of 10
            // tries 5, 3 and 4 characters and keeps 3; the pieces are 3, 3, 3 and 1 long.
            qsizetype haut = mot.size() - 1;
            while (bas < haut) {
                const qsizetype milieu = (bas + haut + 1) / 2;
                if (fm.horizontalAdvance(mot.left(milieu)) <= largeur)
                    bas = milieu;
                else
                    haut = milieu - 1;
            }
            if (mot.at(bas - 1).isHighSurrogate() && bas + 1 < mot.size())
                ++bas;
            coupe += QStringView(mot).left(bas);
            coupe += u'\n';
            mot.remove(0, bas);
        }
        coupe += mot;
        // The spaces after the word, as they are.
        while (fin < texte.size() && texte.at(fin).isSpace())
            coupe += texte.at(fin++);
        debut = fin;
    }
    return coupe;
}

QString sansRetours(QString text, const QString& separator)
{
    // The pair goes first, so that a Windows line end gives one separator: "A\r\nB" becomes "A, B"
    // and not "A, , B".
    text.replace(QLatin1String("\r\n"), separator);
    text.replace(u'\r', separator);
    text.replace(u'\n', separator);
    return text;
}

// A film kept between the two passes of a printout without posters: the long texts that the
// lines do not print are dropped, so that 50,000 films stay small.
void allege(cvxDBRecord& film, const QStringList& printed)
{
    // Pairs each column name with the member that holds it. A field absent from this table is kept
    // whatever is printed, so the short ones that the lines rely on, such as Genre or Reference,
    // need no entry.
    static const struct
    {
        const char* name;
        QString cvxDBRecord::*field;
    } texts[] = {{"Synopsis", &cvxDBRecord::Synopsis},
                 {"Acteurs", &cvxDBRecord::Acteurs},
                 {"Realisateurs", &cvxDBRecord::Realisateurs},
                 {"Commentaires", &cvxDBRecord::Commentaires},
                 {"Bonus", &cvxDBRecord::Bonus},
                 {"Langues", &cvxDBRecord::Langues},
                 {"SousTitres", &cvxDBRecord::SousTitres},
                 {"Audio", &cvxDBRecord::Audio},
                 {"Pays", &cvxDBRecord::Pays},
                 {"Edition", &cvxDBRecord::Edition},
                 {"EntreeType", &cvxDBRecord::EntreeType},
                 {"EntreeSource", &cvxDBRecord::EntreeSource},
                 {"SortieType", &cvxDBRecord::SortieType},
                 {"SortieDestinataire", &cvxDBRecord::SortieDestinataire},
                 {"BAChemin", &cvxDBRecord::BAChemin},
                 {"MediaChemin", &cvxDBRecord::MediaChemin},
                 {"DateHeureMAJ", &cvxDBRecord::DateHeureMAJ}};
    for (const auto& t : texts)
        if (!printed.contains(QLatin1String(t.name), Qt::CaseInsensitive))
            (film.*t.field).clear();
}

// A row out of range gives an empty text; the column is passed on unchecked.
QString cell(const cvxPrintSortList& list, qint64 row, qsizetype column)
{
    return row >= 0 && row < list.RowCount() ? list.Cell(row, column) : QString();
}

} // namespace

cvxPrintEngine::cvxPrintEngine(cvxPrintJob job)
    : mJob(std::move(job))
{
    mFont.setFamily(QStringLiteral("Arial"));
}

void cvxPrintEngine::Rapporte(const cvxError& error)
{
    if (onError)
        onError(error);
}

void cvxPrintEngine::ErreurSQL(const cvxDatabase& db)
{
    Rapporte({db.errorCode(),
              lsCommuns::kErreurSQL(),
              lsCommuns::kMessageSQL() + QLatin1Char('\r') + db.errorMessage(),
              {}});
}

// The lowest cursor position at which another row may still start, as Impression() tests it after
// each row. On a page of 842 points at scale 1, a list stops after 812 and the other kinds after
// 742. A catalogue entry begun at 742 moves the cursor by 80 to 822, just where the footer draws
// its line.
qint64 cvxPrintEngine::LimiteBasse() const
{
    if (mJob.kind == cvxPrintJob::Kind::Liste)
        return qint64(double(imprimante_hauteur) - 10 * echelle - 20 * echelle);
    return qint64(double(imprimante_hauteur) - 100 * echelle);
}

void cvxPrintEngine::TailleTexte(double points)
{
    // Sized in pixels from the device's own scale: at 600 dpi echelle is 8.33, so 10 points give
    // 83 pixels. The minimum of 1 is there because Qt refuses a pixel size of zero.
    mFont.setPixelSize(qMax(1, qRound(points * echelle)));
    if (page_virtuelle)
        page_virtuelle->setFont(mFont);
}

// Works on the member affiche, which the caller must set first. Grey is applied after scaling, so
// only the small image is converted.
QImage cvxPrintEngine::Affiche(qint64 largeur, qint64 hauteur)
{
    const QImage image = Commun::ModifierEchelleImage(affiche, largeur, hauteur);
    return mJob.niveauxDeGris && !image.isNull() ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

void cvxPrintEngine::Couleur(const QColor& color)
{
    if (page_virtuelle)
        page_virtuelle->setPen(color);
}

// Measures with a copy of the font, so the painter's current size is left alone. The height is cut
// to a whole number, the same unit HauteurBloc() counts in; that is why a maximum of 3 * h9 takes
// exactly three lines.
qint64 cvxPrintEngine::HauteurLigne(double points) const
{
    QFont f = mFont;
    f.setPixelSize(qMax(1, qRound(points * echelle)));
    return qint64(QFontMetricsF(f, mDevice).height());
}

// Done means only that the run wasn't cancelled: a database error also ends here, and the caller
// learns of it through onError.
cvxPrintEngine::Outcome cvxPrintEngine::Imprimer(QPagedPaintDevice* device)
{
    mDevice = device;
    QPainter painter;
    if (!device || !painter.begin(device))
        return Outcome::Failed;
    page_virtuelle = &painter;
    mSheetUsed = false;
    mStopped = false;
    // Each copy is a complete run, with its own connection, search and sort. mStopped, set by an
    // error or a cancel, also drops the copies that remain.
    for (int copy = 1; copy <= mJob.copies && !mStopped; ++copy) {
        // A later copy never shares a sheet with the end of the one before.
        if (mSheetUsed) {
            device->newPage();
            mSheetUsed = false;
        }
        Impression();
    }
    // The hook must run while the painter is still active, since end() closes the document on the
    // device.
    if (cancelRequested && abortHook)
        abortHook();
    painter.end();
    // The painter is local: the pointer mustn't outlive it, and TailleTexte() and Couleur() test
    // it for null.
    page_virtuelle = nullptr;
    return cancelRequested ? Outcome::Cancelled : Outcome::Done;
}

void cvxPrintEngine::Impression()
{
    QPainter& g = *page_virtuelle;
    // Start: metrics and state.
    imprimante_hauteur = mDevice->height();
    imprimante_largeur = mDevice->width();
    // Device pixels per point. It has to be set before LimiteBasse() and TailleTexte(), which both
    // multiply by it.
    echelle = mDevice->logicalDpiX() / 72.0;
    const qint64 limite = LimiteBasse();
    num_colonne = 1;
    num_page = 1;
    // Forgets the borrower or title of the previous copy, so that the first loan line of this one
    // prints its heading again.
    CleRupture.clear();
    progressPage = 1;
    progressEntry = 0;
    progressEntries = 0;
    mFont = QFont(QStringLiteral("Arial"));
    TailleTexte(10);
    g.setPen(Qt::black);

    // Own connection; any answer but "connected" ends the run.
    cvxDatabase db;
    db.SetTempFolder(mJob.tempFolder);
    const cvxDatabase::ErrorCodes connected = mJob.database.Connect(db);
    if (connected == cvxDatabase::DBOpenError) {
        ErreurSQL(db);
        mStopped = true;
        return;
    }
    if (connected != cvxDatabase::DBOk) {
        Rapporte({qint64(connected),
                  lsCommuns::kErreurSQL(),
                  lsCommuns::kMessageSQL() + QLatin1Char('\r') +
                      (connected == cvxDatabase::DBOldFormat        ? lscvxDB::kAncienFormat()
                       : connected == cvxDatabase::DBIntegrityError ? lscvxDB::kIntegriteIncorrecte()
                                                                    : db.errorMessage()),
                  {}});
        mStopped = true;
        return;
    }

    QList<qint64> ids;
    // TrouveFilms() has already reported its error; the run goes on with an empty list.
    if (!TrouveFilms(db, ids))
        ids.clear();
    // False after a cancel as well as after an error. The error has been reported by then, so
    // nothing is added here.
    if (!RemplitTri(db, ids)) {
        mStopped = true;
        return;
    }

    // Must come before the first row, as it places IndiceY.
    ImprimeEntete();
    const qint64 rows = LBTri.RowCount();
    progressEntries = rows;
    const bool avecAffiche = AvecAffiche();
    // A poster is drawn within a box of 48 x 72 points: read no larger, as the box takes it.
    const auto tailleAffiche = [boite = QSize(int(48 * echelle), int(72 * echelle))](QSize propre) {
        const QSize faite = Commun::TailleEchelle(propre, boite.width(), boite.height());
        return faite.isValid() && faite.width() <= propre.width() && faite.height() <= propre.height() ? faite : propre;
    };
    for (qint64 i = 0; i < rows; ++i) {
        if (cancelRequested) {
            mStopped = true;
            return;
        }
        const qint64 id = LBTri.Cell(i, 0).toLongLong();
        // Without posters the film comes from the first pass. With posters none was kept, and each
        // is read here, so that one poster at a time is held.
        const auto kept = mFilmIndex.constFind(id);
        const bool have = kept != mFilmIndex.constEnd();
        const cvxDBRecord& film = have          ? mFilms[size_t(kept.value())]
                                  : avecAffiche ? db.ReadIDPosterSized(id, tailleAffiche)
                                                : db.ReadID(id, false);
        // A film that is no longer found doesn't stop the printout; any other error does.
        if (!have && db.errorCode() != 0 && db.errorCode() != cvxDatabase::kCodeFilmNotFound) {
            ErreurSQL(db);
            mStopped = true;
            return;
        }
        // EcritTexte() reads these two flags to choose italic or grey, so they must describe this
        // film before its line is drawn.
        PretEnCours = film.GetValue(QStringLiteral("PretEnCours")).toString() == QLatin1String("OUI");
        FilmSorti = film.GetValue(QStringLiteral("Sortie")).toString() == QLatin1String("OUI");
        ImprimeLigne(film, i);
        progressEntry = i + 1;
        // Tested after the row, so a page has at least one. When the last row fills the page, the
        // footer is printed and the run ends here, without opening an empty page.
        if (limite < IndiceY) {
            ImprimePiedDePage();
            if (i == rows - 1)
                return;
            // A new sheet is needed only between two printed pages. For pages 3 to 5, the ends of
            // pages 3 and 4 call newPage(); pages 1 and 2 have drawn nothing, and nothing follows
            // page 5.
            if (mJob.fromPage <= num_page && num_page < mJob.toPage) {
                mDevice->newPage();
                mSheetUsed = false;
            }
            ++num_page;
            progressPage = num_page;
            if (num_page > mJob.toPage)
                return;
            ImprimeEntete();
        }
    }
    ImprimePiedDePage();
    mFilms.clear();
    mFilmIndex.clear();
}

// Also decides how films are read: when this is true, RemplitTri() keeps none and Impression()
// reads them one by one. Loan selections print as lines whatever kind is set.
bool cvxPrintEngine::AvecAffiche() const
{
    return mJob.formatEnabled && !mJob.isLoanSelection() &&
           (mJob.kind == cvxPrintJob::Kind::Catalogue || mJob.kind == cvxPrintJob::Kind::Planche);
}

bool cvxPrintEngine::TrouveFilms(cvxDatabase& db, QList<qint64>& ids)
{
    using S = cvxPrintJob::Selection;
    // The ids come straight from the job, in the order given, without a search.
    if (mJob.selection == S::Liste) {
        ids = mJob.selectedID;
        return true;
    }
    cvxDBSearch search;
    const cvxDBSearch* run = &search;
    switch (mJob.selection) {
    case S::Recherche:
        // The job's own search runs unchanged, with its own includeOut; afficherSorties applies to
        // the searches built below.
        run = &mJob.search;
        break;
    case S::DepuisLe:
        (void)search.AddCriteria(cvxSearchKeys::kDate, QStringLiteral("EntreeDate"), cvxSearchKeys::kEstPlusGrandQue,
                                 Commun::ConversionDate(mJob.depuisLe, Commun::kLOC2SQL, mJob.formatDates), {});
        search.includeOut = mJob.afficherSorties;
        break;
    case S::PretsEnCours:
        (void)search.AddCriteria(cvxSearchKeys::kBooleen, QStringLiteral("PretEnCours"), cvxSearchKeys::kEstVrai, {},
                                 {});
        search.includeOut = mJob.afficherSorties;
        break;
    // The other selections take the films whose Note is below 99, well above the scale of 10 that
    // the catalogue prints. For borrowers and borrowed films, those without a loan drop out later,
    // as RemplitTri() adds one row per loan.
    default:
        (void)search.AddCriteria(cvxSearchKeys::kNumerique, QStringLiteral("Note"), cvxSearchKeys::kEstPlusPetitQue,
                                 QStringLiteral("99"), {});
        search.includeOut = mJob.afficherSorties;
        break;
    }
    if (!db.SelectID(run)) {
        ErreurSQL(db);
        return false;
    }
    ids = db.IDList();
    return true;
}

bool cvxPrintEngine::RemplitTri(cvxDatabase& db, const QList<qint64>& ids)
{
    using S = cvxPrintJob::Selection;
    LBTri.Clear();
    LBTri.sensTriCritere1 = 1;
    LBTri.sensTriCritere2 = 1;
    QStringList headings;
    // For films the columns are the ID, the one or two sort keys and the title, without repeats.
    // Genre then Annee gives ID, Genre, Annee, TitreVF; TitreVF chosen twice gives ID, TitreVF.
    // The loan lists have fixed columns, which LignePret() reads by number, so their order mustn't
    // change alone.
    if (!mJob.isLoanSelection()) {
        LBTri.sensTriCritere1 = mJob.sens1;
        LBTri.sensTriCritere2 = mJob.sens2;
        headings << QStringLiteral("ID") << mJob.tri1;
        if (mJob.tri2 != mJob.tri1)
            headings << mJob.tri2;
        if (mJob.tri1 != kTitreVF && mJob.tri2 != kTitreVF)
            headings << kTitreVF;
    } else if (mJob.selection == S::Emprunteurs) {
        headings << QStringLiteral("ID") << QStringLiteral("Emprunteur") << kTitreVF << QStringLiteral("DateEmprunt")
                 << QStringLiteral("DateRetour");
    } else if (mJob.selection == S::FilmsEmpruntes) {
        headings << QStringLiteral("ID") << kTitreVF << QStringLiteral("Emprunteur") << QStringLiteral("DateEmprunt");
    } else {
        headings << QStringLiteral("ID") << QStringLiteral("Emprunteur") << kTitreVF;
    }
    LBTri.SetHeadings(headings);

    // Lines and loan lines print from the films read here; posters are read in the second pass.
    mFilms.clear();
    mFilmIndex.clear();
    const bool garde = !AvecAffiche();
    QStringList imprimes;
    if (garde) {
        mFilms.reserve(ids.size());
        mFilmIndex.reserve(ids.size());
        // Names the long texts that allege() must spare. A user template may print any of its
        // columns; the built-in themes use only Realisateurs from that group.
        if (!mJob.isLoanSelection() && mJob.kind == cvxPrintJob::Kind::Liste && !mJob.listeModele)
            imprimes = mJob.modele.colonnes;
        else
            imprimes << QStringLiteral("Realisateurs");
    }

    // The films come in the database's order; their rows are added in the order they were chosen.
    QHash<qint64, QList<QStringList>> rowsOf;
    rowsOf.reserve(ids.size());
    bool failed = false;
    const bool read = db.ReadFilms(ids, [&](cvxDBRecord& film) {
        if (cancelRequested)
            return false;
        const qint64 id = film.ID;
        const QString idText = QString::number(id);
        QList<QStringList>& rows = rowsOf[id];
        if (mJob.selection == S::Emprunteurs || mJob.selection == S::FilmsEmpruntes) {
            const QString titre = TitreTri(film);
            // One row per loan: a film lent three times gives three rows, and one never lent gives
            // none.
            const cvxDBBorrowerList& loans = db.ReadAllBorrowID(id);
            if (db.errorCode() != 0) {
                failed = true;
                return false;
            }
            // In a FilmsEmpruntes row the return date is a fifth value without a heading;
            // LignePret() takes it as column 4.
            for (qsizetype k = 0; k < loans.count(); ++k) {
                const cvxDBBorrower& loan = loans.at(k);
                if (mJob.selection == S::Emprunteurs)
                    rows.append({idText, loan.Emprunteur(), titre, loan.DateEmprunt(), loan.DateRetour()});
                else
                    rows.append({idText, titre, loan.Emprunteur(), loan.DateEmprunt(), loan.DateRetour()});
            }
        } else {
            QStringList row{idText};
            row.reserve(headings.size());
            // Starts at 1 because the ID is already in place. Each heading adds exactly one value,
            // even an empty sort key, or the cells after it would slide under the wrong column.
            for (qsizetype k = 1; k < headings.size(); ++k) {
                const QString& h = headings.at(k);
                if (h == QLatin1String("Acteurs") || h == QLatin1String("Realisateurs"))
                    row << sansRetours(valeur(film, h), QStringLiteral(", "));
                else if (h == kTitreVF)
                    row << TitreTri(film);
                else if (h.isEmpty())
                    row << QString();
                else
                    row << valeur(film, h);
            }
            rows.append(row);
        }
        if (garde) {
            // The size before push_back() is the position the film will get. The film is moved on
            // the next line, so everything needed from it for the row has to be read above.
            mFilmIndex.insert(id, qsizetype(mFilms.size()));
            mFilms.push_back(std::move(film));
            allege(mFilms.back(), imprimes);
        }
        return true;
    });
    // Tested before the errors: a cancel also breaks off the read and mustn't be reported as an
    // SQL error.
    if (cancelRequested)
        return false;
    if (!read || failed) {
        ErreurSQL(db);
        return false;
    }
    for (const qint64 id : ids)
        for (const QStringList& row : rowsOf.value(id))
            LBTri.AddRow(row);
    LBTri.Sort();
    return true;
}

// The title as printed, which follows the two article options. TitreTri() follows another option,
// so a title may be sorted in one form and shown in another.
QString cvxPrintEngine::TitreAffiche(const cvxDBRecord& film) const
{
    return film.GetDisplayValue(kTitreVF, mJob.articlesALaFin, mJob.articlesMode).toString();
}

// This form goes into LBTri. The Emprunteurs and FilmsEmpruntes lines take their cells from there,
// so they print it as well.
QString cvxPrintEngine::TitreTri(const cvxDBRecord& film) const
{
    return film.GetSortValue(kTitreVF, mJob.triSansArticles).toString();
}

QString cvxPrintEngine::DateAffichee(const QString& stored) const
{
    return Commun::ConversionDate(stored, Commun::kSQL2LOC, mJob.formatDates);
}

QString cvxPrintEngine::AjusteLigne(QString texte, double limite, const QFontMetricsF& fm, bool& dessine)
{
    dessine = true;
    while (fm.horizontalAdvance(texte) > limite) {
        // Nothing narrower can be had: the cell stays empty.
        if (texte == kEllipsis) {
            dessine = false;
            break;
        }
        // Takes four characters off and puts three dots back, so each turn is one shorter:
        // "Abcdefgh" gives "Abcd...", then "Abc...". A text of four characters or fewer goes
        // straight to the dots alone, which ends the loop on the next turn.
        texte = texte.left(qMax<qsizetype>(0, texte.size() - 4)) + kEllipsis;
    }
    return texte;
}

// The text is laid out at the given width with practically no limit on height, and the result is
// turned into a number of lines.
double cvxPrintEngine::HauteurBloc(const QString& texte, double largeur, const QFontMetricsF& fm)
{
    // Whole lines of the line height as callers measure it (truncated), so that a block of n
    // lines fits a maximum of n line heights.
    const double ligne = fm.height();
    if (texte.isEmpty() || ligne <= 0)
        return 0;
    const double wrapped = fm.boundingRect(QRectF(0, 0, qMax(largeur, 1.0), 1e9), Qt::TextWordWrap, texte).height();
    // With lines of 11.5, three wrapped lines measure 34.5 but count as 3 * 11 = 33. The caller's
    // maximum of three truncated heights is also 33, so the text is kept; the raw 34.5 would have
    // been cut.
    return double(qMax<qint64>(1, qRound64(wrapped / ligne)) * qint64(ligne));
}

QString cvxPrintEngine::AjusteBloc(QString texte, double largeur, double hauteurMax, const QFontMetricsF& fm,
                                   bool& dessine)
{
    dessine = true;
    while (HauteurBloc(texte, largeur, fm) > hauteurMax) {
        if (texte == kEllipsis) {
            dessine = false;
            break;
        }
        // Eight characters off and three dots back make five fewer per turn. The steps are larger
        // than in AjusteLigne() because each one lays the whole block out again.
        texte = texte.left(qMax<qsizetype>(0, texte.size() - 8)) + kEllipsis;
    }
    return texte;
}

// The reference points into mFm, which is rebuilt in place: after a change of font on the painter,
// call this again instead of using the earlier result.
const QFontMetricsF& cvxPrintEngine::Metriques(const QPainter& surface)
{
    // Measured again only when the font or the device changes: every cell of a line shares one.
    if (!mFm || mFmDevice != surface.device() || !(mFmFont == surface.font())) {
        mFmFont = surface.font();
        mFmDevice = surface.device();
        mFm.emplace(mFmFont, mFmDevice);
    }
    return *mFm;
}

// Writes one cell of a line, with y as the baseline, and returns the cell's width in whole pixels
// for the caller to add to its x. 45 percent of 1000 gives 450. The width is returned even when
// nothing is drawn, so the cells that follow keep their place.
qint64 cvxPrintEngine::EcritTexte(qint64 x, qint64 y, QPainter& surface, QString texte, qint64 pourcentage, qint64 base,
                                  qint64 alignement, bool entete, bool etatFilm)
{
    const double w = double(pourcentage * base) / 100.0;
    const qint64 limite = entete ? qint64(w - 6) : qint64(w);
    bool dessine = true;
    texte = AjusteLigne(texte, double(limite), Metriques(surface), dessine);
    bool italique = false;
    bool gris = false;
    if (entete) {
        if (w - 10 > 0)
            surface.fillRect(QRectF(double(x), y - 12 * echelle, w - 10, 17 * echelle), QColor(200, 200, 200));
    } else if (etatFilm && mJob.kind == cvxPrintJob::Kind::Liste) {
        using S = cvxPrintJob::Selection;
        // Italic marks a film on loan, and only in the selections where loans aren't the subject;
        // grey marks a film that has left the collection, in any list.
        italique = (mJob.selection == S::DepuisLe || mJob.selection == S::Recherche || mJob.selection == S::Liste) &&
                   PretEnCours;
        gris = FilmSorti;
    }
    if (italique) {
        QFont f = surface.font();
        f.setItalic(true);
        surface.setFont(f);
    }
    if (gris)
        surface.setPen(QColor(200, 200, 200));
    else if (entete && surface.pen().color() != Qt::black)
        surface.setPen(Qt::black);
    if (dessine && alignement >= 0 && alignement <= 2 && !texte.isEmpty()) {
        // The text was fitted in upright letters, and the italic may be wider. It is measured
        // again in the font now set and, if need be, shortened once more.
        const QFontMetricsF& drawn = Metriques(surface);
        const double largeur = drawn.horizontalAdvance(texte);
        const QString shown = largeur > w ? drawn.elidedText(texte, Qt::ElideRight, w) : texte;
        // 0 is left, 1 right, 2 centred; another value draws nothing. For a cell at 100, 200 wide,
        // and a text of 50, the text starts at 100, 250 or 175.
        double tx = double(x);
        if (alignement == 1)
            tx = double(x + qint64(w)) - largeur;
        else if (alignement == 2)
            tx = double(qint64((w - largeur) / 2 + double(x)));
        surface.drawText(QPointF(tx, double(y)), shown);
        Dessine();
    }
    // The painter is always handed back upright and black, so one film's state can't reach the
    // next cell. A caller that wants another colour has to set it again after each call.
    if (surface.font().italic()) {
        QFont f = surface.font();
        f.setItalic(false);
        surface.setFont(f);
    }
    if (surface.pen().color() != Qt::black)
        surface.setPen(Qt::black);
    return qint64(w);
}

qint64 cvxPrintEngine::EcritBloc(qint64 x, qint64 y, QPainter& surface, QString texte, qint64 pourcentage, qint64 base,
                                 qint64 alignement, qint64 hauteurMax)
{
    const double w = double(pourcentage * base) / 100.0;
    const QFontMetricsF& fm = Metriques(surface);
    const auto hauteur = [&](const QString& t) {
        return HauteurBloc(t, w, fm);
    };
    bool dessine = true;
    // Long words are cut first, because every cut adds a line and the height must be checked with
    // those lines included.
    texte = AjusteBloc(coupeMotsLongs(texte, w, fm), w, double(hauteurMax), fm, dessine);
    if (dessine && alignement >= 0 && alignement <= 2 && !texte.isEmpty() && w > 0) {
        double bx = double(x);
        const double largeur = fm.horizontalAdvance(texte);
        if (alignement == 1)
            bx = double(x + qint64(w)) - largeur;
        else if (alignement == 2)
            bx = double(qint64((w - largeur) / 2 + double(x)));
        // y is the baseline of the first line, as in EcritTexte(), so the rectangle starts one
        // ascent higher. Unlike there, the colour is left as it was, and the film's state is not
        // shown.
        surface.drawText(QRectF(bx, double(y) - fm.ascent(), w, hauteur(texte) + 1), Qt::TextWordWrap, texte);
        Dessine();
    }
    return qint64(w);
}

void cvxPrintEngine::ImprimeEntete()
{
    QPainter& g = *page_virtuelle;
    using S = cvxPrintJob::Selection;
    const bool catalogue = !mJob.isLoanSelection() && mJob.kind == cvxPrintJob::Kind::Catalogue;
    if (!PageImprimee()) {
        // A page that isn't printed must start its rows at the same height as a printed one, 50
        // points for a catalogue and 75 otherwise. If these differed from the values set below,
        // the pages would break at other films depending on the range.
        IndiceY = qint64((catalogue ? 50 : 75) * echelle);
        return;
    }
    IndiceY = qint64(20 * echelle);
    IndiceX = 0;
    Couleur(QColor(120, 120, 120));
    mFont.setFamily(QStringLiteral("Arial"));
    TailleTexte(18);
    const QString date = DateAffichee(mJob.today.toString(QStringLiteral("yyyy-MM-dd")));
    const QString titre = mJob.titre + QStringLiteral(" - ") + lsImpression::kEditionDu() + QLatin1Char(' ') + date;
    QFontMetricsF fm(g.font(), g.device());
    const double largeur = fm.horizontalAdvance(titre);
    // Centred; a title wider than the page starts at the left edge and is shortened with dots.
    const double x = largeur > double(imprimante_largeur) ? 0.0 : (double(imprimante_largeur) - largeur) / 2;
    g.drawText(QPointF(x, double(IndiceY)), fm.elidedText(titre, Qt::ElideRight, double(imprimante_largeur)));
    Dessine();
    Couleur(Qt::black);
    TailleTexte(10);

    QList<cvxPrintLayouts::Column> columns;
    QList<qint64> percents;
    // Loan selections are tested before the kind, because the job may still carry a catalogue or
    // poster-sheet kind that doesn't apply to them.
    if (mJob.selection == S::PretsEnCours)
        columns = cvxPrintLayouts::PretsEnCours();
    else if (mJob.selection == S::Emprunteurs)
        columns = cvxPrintLayouts::Emprunteurs();
    else if (mJob.selection == S::FilmsEmpruntes)
        columns = cvxPrintLayouts::FilmsEmpruntes();
    else if (mJob.kind == cvxPrintJob::Kind::Catalogue) {
        IndiceY = qint64(50 * echelle);
        return;
    } else if (mJob.kind == cvxPrintJob::Kind::Planche) {
        IndiceY = qint64(75 * echelle);
        return;
    } else if (mJob.listeModele) {
        columns = cvxPrintLayouts::Layout(mJob.nomTheme);
    } else if (mJob.modele.found) {
        // LigneModele() computes its widths with the same call, which keeps the headings above
        // their cells. Without a template there are no headings.
        percents = cvxPrintLayouts::TemplatePercents(mJob.modele.largeurs, mJob.modele.colonnes.size());
        for (qsizetype i = 0; i < percents.size(); ++i)
            columns.append(
                {mJob.modele.colonnes.at(i), cvxDBRecord::GetDBLabel(mJob.modele.colonnes.at(i)), percents.at(i)});
    }
    IndiceX = 0;
    const qint64 y = qint64(60 * echelle);
    for (const cvxPrintLayouts::Column& c : columns)
        IndiceX += EcritTexte(IndiceX, y, g, c.label, c.percent, imprimante_largeur, 2, true);
    IndiceY = qint64(75 * echelle);
}

QString cvxPrintEngine::AdresseSite(const QString& langueInterface)
{
    return langueInterface == QLatin1String("English") ? QStringLiteral(CVX_MAKER_URL_ENGLISH)
                                                       : QStringLiteral(CVX_MAKER_URL_OTHER);
}

void cvxPrintEngine::ImprimePiedDePage()
{
    // The hook replaces the whole footer and is called for every page end, including pages outside
    // the range.
    if (footerHook) {
        footerHook(*this);
        return;
    }
    if (!PageImprimee())
        return;
    QPainter& g = *page_virtuelle;
    const qint64 y = qint64(double(imprimante_hauteur) - 10 * echelle);
    const QColor gris(120, 120, 120);
    Couleur(gris);
    TailleTexte(10);
    (void)EcritTexte(0, y, g, mJob.profilDefaut, 45, imprimante_largeur, 0, false, false);
    // EcritTexte() has just put the pen back to black.
    Couleur(gris);
    TailleTexte(10);
    QFontMetricsF fm(g.font(), g.device());
    const QString page = lsCommuns::kPage() + QLatin1Char(' ') + QString::number(num_page);
    g.drawText(QPointF((double(imprimante_largeur) - fm.horizontalAdvance(page)) / 2, double(y)), page);
    const QString programme = QStringLiteral("Cinovaxel ") + QString::fromLatin1(cvxVersion::kShortVersion) +
                              QStringLiteral(" - ") + AdresseSite(Commun::kLangueInterface());
    g.drawText(QPointF(double(imprimante_largeur) - fm.horizontalAdvance(programme), double(y)), programme);
    g.setPen(Qt::black);
    // The line sits 10 points above the text, thus 20 above the bottom edge; LimiteBasse() leaves
    // room for it.
    const double ligne = double(y) - 10 * echelle;
    g.drawLine(QPointF(0, ligne), QPointF(double(imprimante_largeur), ligne));
    Dessine();
}

void cvxPrintEngine::ImprimeLigne(const cvxDBRecord& film, qint64 ligne)
{
    // Running out of memory on one film, for instance on a large poster, is reported, and
    // Impression() goes on with the next.
    try {
        if (!PageImprimee()) {
            LigneSautee(film);
            return;
        }
        if (mJob.isLoanSelection()) {
            LignePret(film, ligne);
        } else if (mJob.kind == cvxPrintJob::Kind::Catalogue) {
            ImprimeCatalogue(film);
        } else if (mJob.kind == cvxPrintJob::Kind::Planche) {
            ImprimePlanche(film, true);
        } else if (mJob.listeModele) {
            LigneTheme(film);
        } else {
            LigneModele(film);
        }
    } catch (const std::bad_alloc&) {
        Rapporte({0, {}, lsCommuns::kPlusDeMemoire(), {}});
    }
}

// Moves the cursor exactly as far as the real drawing would: 80 points for ImprimeCatalogue() and
// 12 for a line. A change of height there must be repeated here. A poster sheet has no fixed step,
// since a film may take no place, so the same method runs without drawing.
void cvxPrintEngine::LigneSautee(const cvxDBRecord& film)
{
    if (mJob.formatEnabled && mJob.kind == cvxPrintJob::Kind::Catalogue)
        IndiceY += qint64(80 * echelle);
    else if (mJob.formatEnabled && mJob.kind == cvxPrintJob::Kind::Planche)
        ImprimePlanche(film, false);
    else
        IndiceY += qint64(12 * echelle);
}

void cvxPrintEngine::LignePret(const cvxDBRecord& film, qint64 ligne)
{
    using S = cvxPrintJob::Selection;
    QPainter& g = *page_virtuelle;
    const qint64 w = imprimante_largeur;
    IndiceX = 0;
    QString cle;
    qint64 p1 = 20;
    // A film read from the database shows its current loan only. The other two lists cover past
    // loans, so their lines take the values of the row.
    if (mJob.selection == S::PretsEnCours)
        cle = valeur(film, QStringLiteral("Emprunteur"));
    else
        cle = cell(LBTri, ligne, 1);
    if (mJob.selection == S::FilmsEmpruntes)
        p1 = 30;
    // The borrower, or the title for FilmsEmpruntes, is printed only when it changes, under a line
    // that opens the group. The key is kept from page to page, so a group that runs on isn't named
    // again.
    if (cle != CleRupture) {
        const double h = Metriques(g).height();
        const double yl = double(IndiceY) - h + 8;
        g.drawLine(QPointF(0, yl), QPointF(double(w), yl));
        IndiceX += EcritTexte(IndiceX, IndiceY, g, cle, p1, w, 0, false);
        CleRupture = cle;
    } else {
        // Empty, but it still moves IndiceX to the next column.
        IndiceX += EcritTexte(IndiceX, IndiceY, g, QString(), p1, w, 0, false);
    }
    // The shares of a line add up to 100: 20, 15, 45, 20 here; below, 20, 30, 25, 25 by borrower
    // and 30, 20, 25, 25 by film.
    if (mJob.selection == S::PretsEnCours) {
        IndiceX += EcritTexte(IndiceX, IndiceY, g, valeur(film, QStringLiteral("Reference")), 15, w, 0, false);
        IndiceX += EcritTexte(IndiceX, IndiceY, g, TitreAffiche(film), 45, w, 0, false);
        IndiceX +=
            EcritTexte(IndiceX, IndiceY, g, DateAffichee(valeur(film, QStringLiteral("DateEmprunt"))), 20, w, 2, false);
    } else {
        const QString retour = cell(LBTri, ligne, 4);
        // A date of zeros stands for a film not yet returned, in either of its two spellings.
        const QString retourTexte = (retour == QLatin1String("0000-00-00") || retour == QLatin1String("0-00-00"))
                                        ? lsImpression::kEmpruntEnCours()
                                        : DateAffichee(retour);
        IndiceX += EcritTexte(IndiceX, IndiceY, g, cell(LBTri, ligne, 2), mJob.selection == S::Emprunteurs ? 30 : 20, w,
                              0, false);
        IndiceX += EcritTexte(IndiceX, IndiceY, g, DateAffichee(cell(LBTri, ligne, 3)), 25, w, 2, false);
        IndiceX += EcritTexte(IndiceX, IndiceY, g, retourTexte, 25, w, 2, false);
    }
    IndiceY += qint64(12 * echelle);
    IndiceX = 0;
}

void cvxPrintEngine::LigneTheme(const cvxDBRecord& film)
{
    QPainter& g = *page_virtuelle;
    const qint64 w = imprimante_largeur;
    const QStringList& k = cvxPrintLayouts::Keys();
    const QString& t = mJob.nomTheme;
    const auto v = [&](const char* name) {
        return valeur(film, QString::fromLatin1(name));
    };
    const auto ecrit = [&](const QString& text, qint64 p, qint64 align) {
        IndiceX += EcritTexte(IndiceX, IndiceY, g, text, p, w, align, false);
    };
    const QString deux = QStringLiteral("  ");
    IndiceX = 0;
    // In each theme the shares add up to 100, as in 45 + 30 + 10 + 15 for the first. The headings
    // come from cvxPrintLayouts::Layout(), so order and widths must agree with it. A name that
    // matches no theme leaves a blank line.
    if (t == k.at(0)) {
        ecrit(TitreAffiche(film), 45, 0);
        ecrit(v("Genre"), 30, 0);
        ecrit(v("Duree") + QStringLiteral(" mn  "), 10, 1);
        ecrit(v("Support"), 15, 0);
    } else if (t == k.at(1)) {
        ecrit(TitreAffiche(film), 60, 0);
        ecrit(v("Genre"), 40, 0);
    } else if (t == k.at(2)) {
        ecrit(v("Support") + deux, 10, 0);
        ecrit(v("Genre") + deux, 20, 0);
        ecrit(TitreAffiche(film) + deux, 35, 0);
        // One line high: a long list of directors is laid out as a block and shortened until it
        // fits a single line.
        const qint64 h = qint64(Metriques(g).height());
        IndiceX +=
            EcritBloc(IndiceX, IndiceY, g, sansRetours(v("Realisateurs"), QStringLiteral(", ")) + deux, 25, w, 0, h);
        ecrit(v("Duree") + QStringLiteral("  mn "), 10, 1);
    } else if (t == k.at(3)) {
        ecrit(v("ID") + deux, 10, 1);
        ecrit(TitreAffiche(film), 45, 0);
        ecrit(v("TitreVO"), 45, 0);
    } else if (t == k.at(4)) {
        ecrit(v("Reference") + deux, 10, 0);
        ecrit(v("Genre"), 30, 0);
        ecrit(TitreAffiche(film), 50, 0);
        ecrit(v("Duree") + QStringLiteral("  mn "), 10, 1);
    } else if (t == k.at(5)) {
        ecrit(v("Reference") + deux, 20, 0);
        ecrit(TitreAffiche(film), 50, 0);
        ecrit(v("Support"), 30, 0);
    }
    IndiceY += qint64(12 * echelle);
    IndiceX = 0;
}

void cvxPrintEngine::LigneModele(const cvxDBRecord& film)
{
    QPainter& g = *page_virtuelle;
    const qint64 w = imprimante_largeur;
    IndiceX = 0;
    if (mJob.modele.found) {
        const QList<qint64> percents =
            cvxPrintLayouts::TemplatePercents(mJob.modele.largeurs, mJob.modele.colonnes.size());
        for (qsizetype i = 0; i < percents.size(); ++i) {
            const QString& name = mJob.modele.colonnes.at(i);
            const QString value = valeur(film, name);
            QString text = value;
            qint64 align = 0;
            // The comparison is exact, including case. A column that matches no group is printed
            // as stored, on the left.
            const auto is = [&](std::initializer_list<const char*> names) {
                for (const char* n : names)
                    if (name == QLatin1String(n))
                        return true;
                return false;
            };
            if (name == kTitreVF) {
                text = TitreAffiche(film);
            } else if (is({"Acteurs", "Realisateurs"})) {
                text = sansRetours(value, QStringLiteral(", "));
            } else if (is({"Synopsis", "Commentaires", "Bonus"})) {
                text = sansRetours(value, QStringLiteral(" "));
            } else if (is({"EntreeDate", "SortieDate", "DateEmprunt"})) {
                text = DateAffichee(value);
                align = 2;
            } else if (name == QLatin1String("Duree")) {
                text = value + QStringLiteral(" mn ");
                align = 1;
            } else if (is({"EntreePrix", "SortiePrix"})) {
                // A price held as a number arrives with two decimals, so 12.5 is "12.50" before
                // its decimal sign is converted. The final space keeps right-aligned text off the
                // next column.
                text = Commun::ConversionDecimale(value, Commun::kSQL2LOC, mJob.separateurDecimal) + QLatin1Char(' ') +
                       mJob.monnaie + QLatin1Char(' ');
                align = 1;
            } else if (is({"Note", "ID", "NombreSupport"})) {
                text = value + QLatin1Char(' ');
                align = 1;
            }
            IndiceX += EcritTexte(IndiceX, IndiceY, g, text, percents.at(i), w, align, false);
        }
    }
    IndiceY += qint64(12 * echelle);
    IndiceX = 0;
}

void cvxPrintEngine::ImprimeCatalogue(const cvxDBRecord& film)
{
    QPainter& g = *page_virtuelle;
    const qint64 y0 = IndiceY;
    const qint64 w = imprimante_largeur;
    // The entry is split in two: 60 points on the left for the poster, and the rest, t, for the
    // text. The shares below are percentages of t, not of the page.
    const qint64 a = qint64(60 * echelle);
    const qint64 t = w - a;
    const double ligneSep = double(y0) - 12 * echelle;
    g.drawLine(QPointF(0, ligneSep), QPointF(double(w), ligneSep));
    Dessine();
    TailleTexte(11);
    Couleur(Qt::black);
    QString titre = TitreAffiche(film);
    const QString vo = valeur(film, QStringLiteral("TitreVO"));
    // Compared with the stored title and not with the displayed one, whose article may have been
    // moved; otherwise identical titles would be printed twice.
    if (!vo.isEmpty() && vo != valeur(film, kTitreVF))
        titre += QStringLiteral(" (") + vo + QLatin1Char(')');
    if (mJob.catalogueID) {
        const qint64 largeur = EcritTexte(a, y0, g, titre, 93, t, 0, false);
        (void)EcritTexte(a + largeur, y0, g, valeur(film, QStringLiteral("ID")), 7, t, 1, false);
    } else {
        const qint64 largeur = EcritTexte(a, y0, g, titre, 85, t, 0, false);
        (void)EcritTexte(a + largeur, y0, g, valeur(film, QStringLiteral("Reference")), 15, t, 1, false);
    }
    TailleTexte(10);
    affiche = film.Affiche;
    if (!affiche.isNull()) {
        const QImage image = Affiche(qint64(48 * echelle), qint64(72 * echelle));
        if (!image.isNull()) {
            // Centres the image in its box of 48 x 72 points: at scale 1, an image 30 wide starts
            // at 6 + (48 - 30) / 2 = 15.
            const double px = 6 * echelle + (qint64(48 * echelle) - image.width()) / 2.0;
            const double py = double(y0) - 12 * echelle + 10 + (qint64(72 * echelle) - image.height()) / 2.0;
            g.drawImage(QPointF(px, py), image);
        }
    }
    const qint64 h10 = HauteurLigne(10);
    const qint64 h9 = HauteurLigne(9);
    IndiceY = y0 + h10;
    TailleTexte(9);
    Couleur(QColor(100, 100, 100));
    (void)EcritBloc(a, IndiceY, g, valeur(film, QStringLiteral("Synopsis")), 70, t, 0, 3 * h9);
    IndiceY += 3 * h9;
    (void)EcritBloc(a, IndiceY, g,
                    QStringLiteral("De : ") +
                        sansRetours(valeur(film, QStringLiteral("Realisateurs")), QStringLiteral(", ")),
                    70, t, 0, h9);
    IndiceY += h9;
    const qint64 b = EcritBloc(a, IndiceY, g,
                               QStringLiteral("Avec : ") +
                                   sansRetours(valeur(film, QStringLiteral("Acteurs")), QStringLiteral(", ")),
                               70, t, 0, 2 * h9);
    const double boite = double(t * 30) / 100.0;
    // The box covers the 30 percent that the 70-percent blocks leave free. It is painted before
    // the labels and values, which it would hide otherwise.
    g.fillRect(QRectF(double(w) - boite, double(y0) + 2 * echelle, boite, 65 * echelle), QColor(240, 240, 240));
    Couleur(Qt::black);
    // Labels and values are printed in two separate columns and matched by position only: an entry
    // added to one list needs its partner at the same place in the other.
    const QStringList labels{lsDB::kDBGenre(), lsDB::kDBDuree(), lsDB::kDBAnnee(),
                             lsDB::kDBNote(),  lsDB::kDBPays(),  lsDB::kDBSupport()};
    const QStringList values{
        valeur(film, QStringLiteral("Genre")), valeur(film, QStringLiteral("Duree")) + QStringLiteral(" mn"),
        valeur(film, QStringLiteral("Annee")), valeur(film, QStringLiteral("Note")) + QStringLiteral("/10"),
        valeur(film, QStringLiteral("Pays")),  valeur(film, QStringLiteral("Support"))};
    IndiceY = y0 + h9 + 2;
    IndiceX = b;
    qint64 l = 0;
    for (const QString& label : labels) {
        l = EcritTexte(a + IndiceX, IndiceY, g, label + QStringLiteral(" : "), 15, t, 1, false);
        IndiceY += h9;
    }
    IndiceY = y0 + h9 + 2;
    // Here IndiceX counts from a. The labels start after the block of 70 percent and the values 15
    // percent further on, which fills the width: 70 + 15 + 15.
    IndiceX = b + l;
    for (const QString& value : values) {
        (void)EcritTexte(a + IndiceX, IndiceY, g, value, 15, t, 0, false);
        IndiceY += h9;
    }
    // Counted from the top of the entry, whatever the columns above did to IndiceY, and equal to
    // the step in LigneSautee().
    IndiceY = y0 + qint64(80 * echelle);
}

void cvxPrintEngine::ImprimePlanche(const cvxDBRecord& film, bool dessine)
{
    QPainter& g = *page_virtuelle;
    const qint64 w = imprimante_largeur;
    // Posters per row, each 48 points wide with a gap of 4. A width of 540 points gives (540 - 12)
    // / 52 = 10.15, so 10.
    const qint64 c = qint64((double(w) - 12 * echelle) / (52 * echelle));
    affiche = film.Affiche;
    if (affiche.isNull()) {
        // Such a film takes no place at all. The test comes before dessine, so skipped pages count
        // the same films as printed ones.
        if (!mJob.inclureSansAffiche)
            return;
        affiche = mJob.afficheVide;
    }
    const qint64 h7 = HauteurLigne(7);
    TailleTexte(7);
    if (dessine) {
        const double x = 25 + double(num_colonne - 1) * 52 * echelle;
        const double y = double(IndiceY);
        const qint64 cw = qint64(48 * echelle);
        const qint64 ch = qint64(72 * echelle);
        // The replacement image may be null too; the frame is then drawn empty.
        const QImage image = affiche.isNull() ? QImage() : Affiche(cw, ch);
        Couleur(QColor(200, 200, 200));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(x, y, 48 * echelle, 72 * echelle));
        Dessine();
        if (!image.isNull())
            g.drawImage(QPointF(x + (48 * echelle - image.width()) / 2, y + (72 * echelle - image.height()) / 2),
                        image);
        if (mJob.avecTitre) {
            Couleur(Qt::black);
            const QString titre = TitreAffiche(film);
            QFontMetricsF fm(g.font(), g.device());
            const double largeur = fm.horizontalAdvance(titre);
            // A title narrower than the poster is centred under it; a wider one starts at its left
            // edge and is shortened to 48 points.
            const double tx = largeur < 48 * echelle ? x + (48 * echelle - largeur) / 2 : x;
            g.drawText(QPointF(tx, y + 72 * echelle + double(h7)), fm.elidedText(titre, Qt::ElideRight, 48 * echelle));
        }
    }
    ++num_colonne;
    // IndiceY moves only when a row is full, which keeps the page break of Impression() from
    // falling in the middle of one. h7 is part of the step even without titles and is measured
    // when nothing is drawn, so every pass gives the same pages.
    if (num_colonne > c) {
        num_colonne = 1;
        IndiceY += qint64(74 * echelle + double(h7));
    }
}
