/*
 * Converts a film between its stored record and the texts, ranks and flags that the edit form
 * shows, and checks what was typed. DepuisFilm fills the form, Controler checks it and completes
 * empty prices, and VersFilm writes it back, so Controler has to run before VersFilm. Given the
 * form as first shown, VersFilm touches only what the user changed. The remaining functions build
 * error and poster texts and step the number of media.
 */
#include "cvxFicheFilm.h"

#include "CommunConversions.h"
#include "CommunImages.h"
#include "MPref2.h"
#include "cvxDBRecord.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kOui = QStringLiteral("OUI");
const QString kNon = QStringLiteral("NON");
// Stored as the out date of a film that is not out.
const QString kAucuneDate = QStringLiteral("0000-00-00");
// Written with the comma of a typed price; prixStocke turns it into "0.00" on the way to the
// record.
const QString kPrixVide = QStringLiteral("0,00");

QString texte(const cvxDBRecord& film, const char* colonne)
{
    return MPref2::AsText(film.GetValue(QLatin1String(colonne)));
}

// Names come from the record with carriage returns between them; the form shows lines.
QString lignes(QString noms)
{
    // The pair must be replaced first: the other way round, "\r\n" would become two line feeds and
    // show an empty line between names.
    return noms.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString prixAffiche(const cvxDBRecord& film, const char* colonne, const QString& separateur)
{
    return Commun::ConversionDecimale(texte(film, colonne), QLatin1String(Commun::kSQL2LOC), separateur);
}

// The check accepts "," and "." whatever the profile's separator, so both become the stored ".".
QString prixStocke(const QString& prix)
{
    // Works on a trimmed copy, so the form keeps what was typed: " 12,5 " is stored as "12.5".
    QString p = prix.trimmed();
    return p.replace(QLatin1Char(','), QLatin1Char('.'));
}

QString dateStockee(const QString& date, const QString& format)
{
    return Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format);
}

QString ligne(const QString& message, const QString& valeur)
{
    return message + QStringLiteral(" (") + valeur + QLatin1Char(')');
}

// Reads the number at the start of a text and ignores the rest: "2 DVD" gives 2, while an empty
// text or one starting with a letter gives 0.
qint64 nombreEnTete(const QString& texteNombre)
{
    qint64 n = 0;
    for (const QChar c : texteNombre) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
        // Stops before a long run of digits can overflow; a result this large is already beyond
        // the limit of 99 that NombreSupportPlus tests.
        if (n > 1000)
            break;
    }
    return n;
}

} // namespace

cvxFicheFilm cvxFicheFilm::DepuisFilm(const cvxDBRecord& film, const Formats& formats)
{
    cvxFicheFilm f;
    f.TitreVF = texte(film, "TitreVF");
    f.TitreVO = texte(film, "TitreVO");
    f.Genre = texte(film, "Genre");
    f.Pays = texte(film, "Pays");
    f.Support = texte(film, "Support");
    f.Langues = texte(film, "Langues");
    f.SousTitres = texte(film, "SousTitres");
    f.Edition = texte(film, "Edition");
    f.NombreSupport = texte(film, "NombreSupport");
    f.Annee = texte(film, "Annee");
    f.Zone = texte(film, "Zone");
    // The form holds a rank from 0 to 10, so a stored note outside that range shows as 0.
    f.Note = RangNote(texte(film, "Note"));
    // "oui" in any letter case means seen; any other text, an empty one included, means not seen.
    f.FilmVu = texte(film, "FilmVu").compare(kOui, Qt::CaseInsensitive) == 0;
    f.Duree = texte(film, "Duree");
    f.Audio = texte(film, "Audio");
    f.Acteurs = lignes(texte(film, "Acteurs"));
    f.Realisateurs = lignes(texte(film, "Realisateurs"));
    f.Synopsis = texte(film, "Synopsis");
    f.Commentaires = texte(film, "Commentaires");
    f.Bonus = texte(film, "Bonus");
    f.Reference = texte(film, "Reference");
    f.BAChemin = texte(film, "BAChemin");
    f.BAType = texte(film, "BAType");
    f.MediaChemin = texte(film, "MediaChemin");
    f.MediaType = texte(film, "MediaType");
    f.EntreeType = texte(film, "EntreeType");
    f.EntreeDate = DateAffichee(texte(film, "EntreeDate"), formats.dates);
    f.EntreePrix = prixAffiche(film, "EntreePrix", formats.separateur);
    f.EntreeSource = texte(film, "EntreeSource");
    f.Sortie = texte(film, "Sortie").compare(kOui, Qt::CaseInsensitive) == 0;
    // Out details left in the record of a film that is not out are not loaded, so the form's own
    // stay at their defaults.
    if (f.Sortie) {
        f.SortieDate = DateAffichee(texte(film, "SortieDate"), formats.dates);
        f.SortiePrix = prixAffiche(film, "SortiePrix", formats.separateur);
        f.SortieDestinataire = texte(film, "SortieDestinataire");
        f.SortieType = texte(film, "SortieType");
    }
    f.Affiche = film.Affiche;
    return f;
}

// With montree null, the fields are written as for a new film. Otherwise a field is compared with
// what the form first showed, not with the record, so a stored value that the form displays
// differently survives an untouched save: a note of 15 shows as 0 and stays 15 unless the rank is
// changed.
void cvxFicheFilm::VersFilm(cvxDBRecord& film, const Formats& formats, const cvxFicheFilm* montree) const
{
    // Takes a pointer to a member, so one comparison serves texts, flags, the rank and the poster.
    const auto change = [this, montree](auto cvxFicheFilm::*champ) {
        return montree == nullptr || !(this->*champ == montree->*champ);
    };
    // The value is converted before the call even when it is then not written; only the form's own
    // fields decide whether it is.
    const auto ecrire = [&film, &change](auto cvxFicheFilm::*champ, const char* colonne, const QVariant& valeur) {
        if (change(champ))
            film.SetValue(QLatin1String(colonne), valeur);
    };
    using F = cvxFicheFilm;
    ecrire(&F::TitreVF, "TitreVF", TitreVF);
    ecrire(&F::TitreVO, "TitreVO", TitreVO);
    ecrire(&F::Genre, "Genre", Genre);
    ecrire(&F::Support, "Support", Support);
    ecrire(&F::Langues, "Langues", Langues);
    ecrire(&F::Pays, "Pays", Pays);
    ecrire(&F::NombreSupport, "NombreSupport", NombreSupport);
    ecrire(&F::Annee, "Annee", Annee);
    ecrire(&F::Edition, "Edition", Edition);
    ecrire(&F::Zone, "Zone", Zone);
    ecrire(&F::Note, "Note", QString::number(Note));
    ecrire(&F::Duree, "Duree", Duree);
    ecrire(&F::Acteurs, "Acteurs", Acteurs);
    ecrire(&F::Audio, "Audio", Audio);
    ecrire(&F::SousTitres, "SousTitres", SousTitres);
    ecrire(&F::Realisateurs, "Realisateurs", Realisateurs);
    ecrire(&F::Synopsis, "Synopsis", Synopsis);
    ecrire(&F::Commentaires, "Commentaires", Commentaires);
    ecrire(&F::Bonus, "Bonus", Bonus);
    ecrire(&F::Reference, "Reference", Reference);
    // A link's kind goes with its path: either changed writes both.
    if (change(&F::BAChemin) || change(&F::BAType)) {
        film.SetValue(QStringLiteral("BAChemin"), BAChemin);
        // An emptied path clears its kind too, so no kind is left without a link.
        film.SetValue(QStringLiteral("BAType"), BAChemin.isEmpty() ? QString() : BAType);
    }
    if (change(&F::MediaChemin) || change(&F::MediaType)) {
        film.SetValue(QStringLiteral("MediaChemin"), MediaChemin);
        film.SetValue(QStringLiteral("MediaType"), MediaChemin.isEmpty() ? QString() : MediaType);
    }
    ecrire(&F::FilmVu, "FilmVu", FilmVu ? kOui : kNon);
    ecrire(&F::EntreeType, "EntreeType", EntreeType);
    ecrire(&F::EntreeSource, "EntreeSource", EntreeSource);
    ecrire(&F::EntreeDate, "EntreeDate", dateStockee(EntreeDate, formats.dates));
    ecrire(&F::EntreePrix, "EntreePrix", prixStocke(EntreePrix));
    // Changing the flag rewrites the five out columns together: a film that comes back loses its
    // type and recipient, and its date and price return to "0000-00-00" and "0.00".
    if (change(&F::Sortie)) {
        film.SetValue(QStringLiteral("Sortie"), Sortie ? kOui : kNon);
        film.SetValue(QStringLiteral("SortieType"), Sortie ? SortieType : QString());
        film.SetValue(QStringLiteral("SortieDestinataire"), Sortie ? SortieDestinataire : QString());
        film.SetValue(QStringLiteral("SortieDate"), Sortie ? dateStockee(SortieDate, formats.dates) : kAucuneDate);
        film.SetValue(QStringLiteral("SortiePrix"), Sortie ? prixStocke(SortiePrix) : QStringLiteral("0.00"));
    } else if (Sortie) {
        // Still out, so each detail is written only if it changed. A film that was not out and
        // still is not reaches neither branch, and its stored out columns stay as they are.
        ecrire(&F::SortieType, "SortieType", SortieType);
        ecrire(&F::SortieDestinataire, "SortieDestinataire", SortieDestinataire);
        ecrire(&F::SortieDate, "SortieDate", dateStockee(SortieDate, formats.dates));
        ecrire(&F::SortiePrix, "SortiePrix", prixStocke(SortiePrix));
    }
    if (change(&F::Affiche))
        film.Affiche = Affiche;
}

// Gathers all the errors rather than stopping at the first, so the user sees them together. An
// empty result means that the form may be saved.
QStringList cvxFicheFilm::Controler(const QString& formatDates)
{
    QStringList erreurs;
    if (TitreVF.isEmpty())
        erreurs << lsCommuns::kLeTitreEstObligatoire();
    if (!Duree.isEmpty() && !EstNumerique(Duree))
        erreurs << ligne(lsPrincipal::kLaDureeNEstPasNumerique(), Duree);
    if (!Annee.isEmpty()) {
        const double annee = QString(Annee).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        if (!EstNumerique(Annee) || annee < 1800 || annee > 2100)
            erreurs << ligne(lsPrincipal::kAnneeErronee(), Annee);
    }
    if (!Commun::ControleDate(EntreeDate, formatDates))
        erreurs << ligne(lsPrincipal::kDateEntreeErronee(), EntreeDate);
    // Changes the form itself, even when other checks fail: an empty price is accepted as zero,
    // and VersFilm then has a number to store.
    if (EntreePrix.isEmpty())
        EntreePrix = kPrixVide;
    if (!EstNumerique(EntreePrix))
        erreurs << ligne(lsPrincipal::kPrixEntreNonNumerique(), EntreePrix);
    // The out price and date are checked whether or not the film is marked out.
    if (SortiePrix.isEmpty())
        SortiePrix = kPrixVide;
    if (!EstNumerique(SortiePrix))
        erreurs << ligne(lsCommuns::kPrixSortieNonNumerique(), SortiePrix);
    if (!Commun::ControleDate(SortieDate, formatDates))
        erreurs << ligne(lsCommuns::kDateSortieErronee(), SortieDate);
    return erreurs;
}

QString cvxFicheFilm::DetailErreurs(const QStringList& lignesErreur)
{
    // Each error ends its own line and one more return leaves a blank line before the closing
    // sentence: "A\rB\r\r" and then the sentence.
    QString detail;
    for (const QString& l : lignesErreur)
        detail += l + QLatin1Char('\r');
    return detail + QLatin1Char('\r') + lsCommuns::kVousDevezCorrigerCesErreurs();
}

bool cvxFicheFilm::EstNumerique(const QString& texteNombre)
{
    // Accepts "12", "12,", "12.5" and ",5"; refuses an empty text, a lone separator, a sign, an
    // exponent and a thousands space.
    static const QRegularExpression nombre(QStringLiteral("^(?:[0-9]+[.,]?[0-9]*|[.,][0-9]+)$"));
    return nombre.match(texteNombre).hasMatch();
}

qint64 cvxFicheFilm::RangNote(const QString& note)
{
    const double r = MPref2::AsDouble(note);
    // The bounds are open because the fraction is cut afterwards: 10.9 gives 10 and -0.5 gives 0,
    // while 11 falls through to 0.
    if (r > -1 && r < 11)
        return static_cast<qint64>(std::trunc(r));
    return 0;
}

QString cvxFicheFilm::DateAffichee(const QString& dateStockeeTexte, const QString& formatDates)
{
    return Commun::ConversionDate(dateStockeeTexte, QLatin1String(Commun::kSQL2LOC), formatDates);
}

std::optional<QString> cvxFicheFilm::NombreSupportPlus(const QString& texteNombre)
{
    // Any text after the number is dropped: "2 DVD" becomes "3", and an empty text becomes "1".
    // From 99 on there is no next value, which keeps the result within two digits.
    const qint64 n = nombreEnTete(texteNombre);
    if (n >= 99)
        return std::nullopt;
    return QString::number(n + 1);
}

std::optional<QString> cvxFicheFilm::NombreSupportMoins(const QString& texteNombre)
{
    // "1" becomes "0"; at 0, or with no leading number, nothing is returned and the count can't
    // turn negative.
    const qint64 n = nombreEnTete(texteNombre);
    if (n <= 0)
        return std::nullopt;
    return QString::number(n - 1);
}

QString cvxFicheFilm::LibelleAffiche(const QImage& affiche)
{
    // Without a poster the size is empty but the return stays, so the invitation to click keeps
    // its place on the second line.
    const QString taille = affiche.isNull() ? QString() : Commun::CalculTailleImage(affiche);
    return taille + QLatin1Char('\r') + lsCommuns::kCliquerPourAgrandir();
}
