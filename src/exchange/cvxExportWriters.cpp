/*
 * Builds what the export writes from film and loan records: XML elements, CSV lines, poster
 * pictures, NFO documents and file names. Two column tables drive the film output; each column is
 * resolved once to its place in the record, and every film is then read by index. Values pass
 * through cvxExportText for escaping, quoting and price form. The exchange XML is made directly as
 * UTF-8 bytes, while CSV lines and NFO documents come back as text still to be encoded. The name
 * searches look at the disk but create nothing.
 */
#include "cvxExportWriters.h"

#include "CommunImages.h"
#include "cvxDBBorrower.h"
#include "cvxDBRecord.h"
#include "cvxExportText.h"
#include "cvxPosterCodec.h"
#include "lsDB.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <memory>
#include <new>

namespace cvxExportWriters {

namespace {

// The Film element's children, in file order.
struct ColonneXML
{
    // Used both as the tag in the file and as the field name looked up in the record, so a change
    // here touches both.
    const char* nom;
};
const ColonneXML kColonnesXML[] = {
    {"ID"},           {"DateHeureMAJ"}, {"TitreVF"},       {"TitreVO"},
    {"Genre"},        {"Pays"},         {"Annee"},         {"Duree"},
    {"Note"},         {"Synopsis"},     {"Acteurs"},       {"Realisateurs"},
    {"Commentaires"}, {"Support"},      {"NombreSupport"}, {"Edition"},
    {"Zone"},         {"Langues"},      {"SousTitres"},    {"Audio"},
    {"Bonus"},        {"EntreeType"},   {"EntreeSource"},  {"EntreePrix"},
    {"EntreeDate"},   {"Sortie"},       {"SortieType"},    {"SortieDestinataire"},
    {"SortiePrix"},   {"SortieDate"},   {"PretEnCours"},   {"FilmVu"},
    {"Reference"},    {"BAType"},       {"BAChemin"},      {"MediaType"},
    {"MediaChemin"},
};

// The films CSV columns with their field kinds: dates before prices, paths before their types.
struct ColonneCSV
{
    const char* nom;
    // The kind AjouterChampCSV receives. Kind 3 expects a price already in the form Prix gives, so
    // a column of that kind must also be one estPrix knows.
    int kind;
};
// FilmsEnteteCSV lists its labels in this same order: a column added, removed or moved here has to
// follow there, or values end up under the wrong heading.
const ColonneCSV kColonnesCSV[] = {
    {"ID", 0},           {"DateHeureMAJ", 0}, {"TitreVF", 0},       {"TitreVO", 0},
    {"Genre", 0},        {"Pays", 0},         {"Annee", 0},         {"Duree", 0},
    {"Note", 0},         {"Synopsis", 1},     {"Acteurs", 2},       {"Realisateurs", 2},
    {"Commentaires", 1}, {"Support", 0},      {"NombreSupport", 0}, {"Edition", 0},
    {"Zone", 0},         {"Langues", 0},      {"SousTitres", 0},    {"Audio", 0},
    {"Bonus", 1},        {"EntreeType", 0},   {"EntreeSource", 0},  {"EntreeDate", 0},
    {"EntreePrix", 3},   {"Sortie", 0},       {"SortieType", 0},    {"SortieDestinataire", 0},
    {"SortieDate", 0},   {"SortiePrix", 3},   {"PretEnCours", 0},   {"FilmVu", 0},
    {"Reference", 0},    {"BAChemin", 0},     {"BAType", 0},        {"MediaChemin", 0},
    {"MediaType", 0},
};

// Compared by name only while the places are built, so that no film pays for it. A new price
// column has to be added here to be written with two decimals.
bool estPrix(const char* nom)
{
    return qstrcmp(nom, "EntreePrix") == 0 || qstrcmp(nom, "SortiePrix") == 0;
}

// Each column's place in the record and whether it holds a price, found once for every film.
struct Place
{
    qsizetype indice;
    bool prix;
};
// The member pointer lets one function serve both column types, and N comes from the table, so the
// result has one place per column, at the same index.
template <typename T, size_t N> std::array<Place, N> places(const T (&colonnes)[N], const char* T::*nom)
{
    std::array<Place, N> resultat{};
    for (size_t i = 0; i < N; ++i)
        resultat[i] = {cvxDBRecord::FieldIndex(QLatin1String(colonnes[i].*nom)), estPrix(colonnes[i].*nom)};
    return resultat;
}

QString valeurTexte(const cvxDBRecord& film, const Place& place)
{
    // A null value gives an empty text, but in a price column it counts as 0 and is written as a
    // price.
    const QVariant v = film.GetValueAt(place.indice);
    if (place.prix)
        return cvxExportText::Prix(v.toDouble());
    return v.toString();
}

// Only the text is escaped; the name goes in as it is and has to be a valid tag already. An empty
// text still gives its opening and closing tags.
void element(QString& out, QLatin1String nom, const QString& texte)
{
    out += u'<';
    out += nom;
    out += u'>';
    cvxExportText::AjouterXmlText(out, texte);
    out += QLatin1String("</");
    out += nom;
    out += u'>';
}

// Works on its own copy and keeps the length: "a/b: c" gives "a_b_ c". Different titles can meet,
// as "a?b" and "a*b" both give "a_b"; the searches for a free name below number such cases.
QString remplaceInterdits(QString texte)
{
    for (const char16_t c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        texte.replace(QChar(c), u'_');
    return texte;
}

// Lines cut at CR only; an empty text has none.
QStringList lignes(const QString& texte)
{
    // split would give one empty string for an empty text, and NfoXML would then write an actor
    // without a name. Empty lines inside a text are kept.
    if (texte.isEmpty())
        return {};
    return texte.split(u'\r');
}

} // namespace

// The tags, the places and kColonnesXML are walked with the same index i. Both static tables are
// made on the first call and only read afterwards.
void FilmXML(QByteArray& out, const cvxDBRecord& film)
{
    static const auto indices = places(kColonnesXML, &ColonneXML::nom);
    // Each child's tags made once.
    static const auto balises = [] {
        std::array<std::pair<QByteArray, QByteArray>, std::size(kColonnesXML)> tags;
        for (size_t i = 0; i < tags.size(); ++i) {
            const QByteArray nom(kColonnesXML[i].nom);
            tags[i] = {'<' + nom + '>', "</" + nom + '>'};
        }
        return tags;
    }();
    out += "<Film>";
    for (size_t i = 0; i < std::size(kColonnesXML); ++i) {
        out += balises[i].first;
        // The price test comes first: a price held as a 64-bit integer must still go through Prix
        // to get its decimals. Digits hold nothing to escape, so they can skip AjouterXmlUtf8.
        const QVariant v = film.GetValueAt(indices[i].indice);
        // Numbers are written as their digits, with no text made for them.
        if (!indices[i].prix && v.typeId() == QMetaType::LongLong)
            out += QByteArray::number(v.toLongLong());
        else
            cvxExportText::AjouterXmlUtf8(out, indices[i].prix ? cvxExportText::Prix(v.toDouble()) : v.toString());
        out += balises[i].second;
    }
    out += "</Film>";
}

void EmpruntXML(QByteArray& out, const QString& cle, const cvxDBBorrower& emprunt, const QString* titre)
{
    // Hides the element function above, which adds to a QString; this one adds UTF-8 bytes to out.
    const auto element = [&out](const char* nom, const QString& texte) {
        out += '<';
        out += nom;
        out += '>';
        cvxExportText::AjouterXmlUtf8(out, texte);
        out += "</";
        out += nom;
        out += '>';
    };
    out += "<Emprunt>";
    element("ID", cle);
    element("DateHeureMAJ", emprunt.DateHeureMAJ());
    element("Emprunteur", emprunt.Emprunteur());
    element("DateEmprunt", emprunt.DateEmprunt());
    element("DateRetour", emprunt.DateRetour());
    element("IDFilm", emprunt.IDFilm());
    // A null pointer leaves the element out, while a pointer to an empty title writes an empty
    // TitreVF.
    if (titre)
        element("TitreVF", *titre);
    out += "</Emprunt>";
}

QString FilmsEnteteCSV(const QString& separateur)
{
    // The labels of the export, not those of the list's columns.
    const QString libelles[] = {
        lsDB::kDBID(),           lsDB::kDBDateHeureMAJ(), lsDB::kDBTitreVF(),       lsDB::kDBTitreVO(),
        lsDB::kDBGenre(),        lsDB::kDBPays(),         lsDB::kDBAnnee(),         lsDB::kDBDuree(),
        lsDB::kDBNote(),         lsDB::kDBSynopsis(),     lsDB::kDBActeurs(),       lsDB::kDBRealisateurs(),
        lsDB::kDBCommentaires(), lsDB::kDBSupport(),      lsDB::kDBNombreSupport(), lsDB::kDBEdition(),
        lsDB::kDBZone(),         lsDB::kDBLangues(),      lsDB::kDBSousTitres(),    lsDB::kDBAudio(),
        lsDB::kDBBonus(),        lsDB::kDBEntreeType(),   lsDB::kDBEntreeSource(),  lsDB::kDBEntreeDate(),
        lsDB::kDBEntreePrix(),   lsDB::kDBSorti(),        lsDB::kDBSortieType(),    lsDB::kDBSortieDestinataire(),
        lsDB::kDBSortieDate(),   lsDB::kDBSortiePrix(),   lsDB::kDBPretEnCours(),   lsDB::kDBFilmVu(),
        lsDB::kDBReference(),    lsDB::kDBBAChemin(),     lsDB::kDBBAType(),        lsDB::kDBMediaChemin(),
        lsDB::kDBMediaType(),
    };
    QStringList champs;
    // Labels are quoted like values, so one that holds the separator or a quote does not shift the
    // columns.
    for (const QString& l : libelles)
        champs << cvxExportText::DB2CSV(l, 0, {});
    return champs.join(separateur);
}

QString FilmCSV(const cvxDBRecord& film, const QString& separateur, const QString& separateurDecimal)
{
    QString out;
    out.reserve(2048);
    static const auto indices = places(kColonnesCSV, &ColonneCSV::nom);
    for (size_t i = 0; i < std::size(kColonnesCSV); ++i) {
        // The separator goes before each field but the first, so the line does not end with one.
        if (i > 0)
            out += separateur;
        const ColonneCSV& c = kColonnesCSV[i];
        // A price is shaped twice: valeurTexte makes 12.5 into "12.50", then kind 3 shows it with
        // separateurDecimal.
        cvxExportText::AjouterChampCSV(out, valeurTexte(film, indices[i]), c.kind, separateurDecimal);
    }
    return out;
}

// The labels follow the order of the fields in EmpruntCSV, and inclureTitre has to be the same for
// the heading and its lines, or they differ by one column.
QString EmpruntsEnteteCSV(const QString& separateur, bool inclureTitre)
{
    QStringList libelles{lsDB::kDBID(),          lsDB::kDBDateHeureMAJ(), lsDB::kDBEmprunteur(),
                         lsDB::kDBDateEmprunt(), lsDB::kDBDateRetour(),   lsDB::kDBIDFilm()};
    if (inclureTitre)
        libelles << lsDB::kDBTitreVF();
    for (QString& l : libelles)
        l = cvxExportText::DB2CSV(l, 0, {});
    return libelles.join(separateur);
}

QString EmpruntCSV(const QString& cle, const cvxDBBorrower& emprunt, const QString& titre, const QString& separateur,
                   bool inclureTitre)
{
    QStringList champs{cle,
                       emprunt.DateHeureMAJ(),
                       emprunt.Emprunteur(),
                       emprunt.DateEmprunt(),
                       emprunt.DateRetour(),
                       emprunt.IDFilm()};
    // An empty title still gives a quoted empty field, so the line keeps as many fields as its
    // heading. Without inclureTitre, titre is not read.
    if (inclureTitre)
        champs << titre;
    for (QString& c : champs)
        c = cvxExportText::DB2CSV(c, 0, {});
    return champs.join(separateur);
}

// The whole trimmed text has to be a number: " 7 " gives 00007, but "12a" counts as 0 and gives
// 00000. Five is a least width, so 123456 keeps its six digits.
QString NomAffiche(const QString& id)
{
    bool ok = false;
    qint64 n = id.trimmed().toLongLong(&ok);
    if (!ok)
        n = 0;
    return QStringLiteral("Cinovaxel_%1.JPG").arg(n, 5, 10, QLatin1Char('0'));
}

qint64 TailleMax(const QString& texte)
{
    // Takes only the number at the start: "120.9px" gives 120.9, then 120, and "12,5" stops at the
    // comma and gives 12. An exponent is not read, so "1e5" gives 1.
    static const QRegularExpression nombre(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = nombre.match(texte);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(0).trimmed().toDouble();
    // A run of digits too long for a double becomes infinite and counts as 0, like a negative
    // size.
    if (!std::isfinite(v) || v <= 0)
        return 0;
    // Capped before the cast, because converting a double beyond the range of qint64 is undefined.
    // A size such as "0.5" is cut to 0.
    return v > 1e9 ? qint64(1e9) : qint64(v);
}

QImage ImageAffiche(const QImage& affiche, bool redimensionner, const QString& largeurMax, const QString& hauteurMax)
{
    QImage source = affiche;
    if (redimensionner)
        source = Commun::ImageAEchelle(source, TailleMax(largeurMax), TailleMax(hauteurMax));
    // A null picture means there is no poster to write and is returned as such. Lack of memory is
    // thrown further down, so the two cannot be confused.
    if (source.isNull())
        return {};
    // A picture in RGB32 is opaque, over white already: its pixels are shared, not copied (a poster
    // of 6,000 x 4,000 is 96 MB), in a picture of its own whose dots per metre are a new one's, as
    // a copy's are.
    if (source.format() == QImage::Format_RGB32) {
        // Holds a reference to the pixels, so they outlive affiche and source. The cleanup
        // function deletes it when the last copy of the shared picture goes.
        auto kept = std::make_unique<QImage>(source);
        // constBits and not bits: the pixels are shared with affiche here, and bits would first
        // copy them. The source's own bytesPerLine is passed along, since its rows may be padded.
        QImage shared(
            kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(), QImage::Format_RGB32,
            [](void* picture) { delete static_cast<QImage*>(picture); }, kept.get());
        if (shared.isNull())
            throw std::bad_alloc();
        (void)kept.release(); // the shared picture's now
        return shared;
    }
    // Over white, on this thread. The export's runs hold the memory reserve: a picture of a size that
    // was had lacks only room.
    QImage image = cvxPosterCodec::Scaled(source, source.size());
    // The source was not null, so a null result here is a failure and must not pass for a film
    // without a poster.
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

// The title asked for comes first, then the other one: with titreVO false, an empty TitreVF still
// falls back to TitreVO. With neither, chopped(4) takes ".JPG" off the poster name, so ID 7 gives
// "Cinovaxel_00007".
QString NomBase(const cvxDBRecord& film, bool titreVO)
{
    const QString vo = film.GetValue(QStringLiteral("TitreVO")).toString();
    const QString vf = film.GetValue(QStringLiteral("TitreVF")).toString();
    QString titre = titreVO && !vo.isEmpty() ? vo : vf;
    if (titre.isEmpty())
        titre = vo;
    // A film without any title would give ".nfo", a hidden file: it is named as its poster is.
    if (titre.isEmpty())
        return NomAffiche(film.GetValue(QStringLiteral("ID")).toString()).chopped(4);
    return remplaceInterdits(titre);
}

// When a tag is missing, *bloc is left as it was. The closing tag is searched from the opening
// one, so a stray one earlier in the text is not taken.
bool BlocCommentaire(const QString& commentaires, const QString& ouvrant, const QString& fermant, QString* bloc)
{
    const qsizetype p = commentaires.indexOf(ouvrant);
    if (p < 0)
        return false;
    const qsizetype q = commentaires.indexOf(fermant, p);
    if (q < 0)
        return false;
    // Positions from 1 as the format counts them: the block starts at P + L + 1 and is
    // Q - P - L - 2 long, L being 14 for both opening tags.
    const qsizetype L = 14;
    // With CR after the opening tag and before the closing one, "[XBMC-POSTERS]", CR, "a", CR,
    // "b", CR has p = 0 and q = 19: debut is 15 and longueur 19 - 0 - 14 - 2 = 3, which is "a",
    // CR, "b". With nothing between the tags q is 14 and longueur -2, so the block is empty and
    // the result still true. An opening tag of another length would need another L.
    const qsizetype debut = p + L + 1;
    const qsizetype longueur = q - p - L - 2;
    *bloc = longueur > 0 ? commentaires.mid(debut, longueur) : QString();
    return true;
}

QString NfoXML(const cvxDBRecord& film, const QString& nomFichier, bool affiches, bool tags)
{
    const auto val = [&film](const char* nom) {
        return film.GetValue(QLatin1String(nom)).toString();
    };
    // The header declares UTF-8, so the returned text has to be written in that encoding.
    QString out = QString::fromLatin1(kEnteteXML);
    out += QLatin1String("<movie>");
    element(out, QLatin1String("title"), val("TitreVF"));
    element(out, QLatin1String("originaltitle"), val("TitreVO"));
    // Several directors share one element, "A", CR, "B" becoming "A, B", while each actor below
    // gets an element of its own.
    element(out, QLatin1String("director"), val("Realisateurs").replace(u'\r', QLatin1String(", ")));
    element(out, QLatin1String("year"), val("Annee"));
    element(out, QLatin1String("runtime"), val("Duree"));
    element(out, QLatin1String("country"), val("Pays"));
    element(out, QLatin1String("rating"), val("Note"));
    element(out, QLatin1String("genre"), val("Genre"));
    for (const QString& acteur : lignes(val("Acteurs"))) {
        out += QLatin1String("<actor>");
        element(out, QLatin1String("name"), acteur);
        out += QLatin1String("</actor>");
    }
    // Only the name is written here; the picture itself has to be saved as nomFichier with ".tbn"
    // for the link to hold.
    if (affiches)
        element(out, QLatin1String("thumb"), nomFichier + QLatin1String(".tbn"));
    if (tags) {
        const QString commentaires = val("Commentaires");
        QString bloc;
        if (BlocCommentaire(commentaires, QStringLiteral("[XBMC-POSTERS]"), QStringLiteral("[/XBMC-POSTERS]"), &bloc))
            for (const QString& l : lignes(bloc))
                element(out, QLatin1String("thumb"), l);
        if (BlocCommentaire(commentaires, QStringLiteral("[XBMC-FANARTS]"), QStringLiteral("[/XBMC-FANARTS]"), &bloc)) {
            const QStringList fanarts = lignes(bloc);
            // Tags with nothing between them still count as found, and this test keeps an empty
            // fanart element out of the document.
            if (!fanarts.isEmpty()) {
                out += QLatin1String("<fanart>");
                for (const QString& l : fanarts)
                    element(out, QLatin1String("thumb"), l);
                out += QLatin1String("</fanart>");
            }
        }
    }
    element(out, QLatin1String("outline"), val("Synopsis"));
    element(out, QLatin1String("plot"), val("Synopsis"));
    out += QLatin1String("</movie>\n");
    return out;
}

// With X.nfo and X-1.nfo present, X gives "X-2". The name comes back without its extension, ready
// for NfoXML to name side files. Nothing is reserved: the file has to be created before the next
// search, or two films of the same title get the same name.
QString RechercheNFODisponible(const QString& dossier, const QString& base)
{
    const QDir dir(dossier);
    QString nom = base;
    for (qint64 n = 1; QFileInfo::exists(dir.filePath(nom + QLatin1String(".nfo"))); ++n)
        nom = base + u'-' + QString::number(n);
    return nom;
}

QString RechercheDossierDisponible(const QString& dossier, const QString& base)
{
    const QDir dir(dossier);
    // "." and ".." name folders that exist, so a title made of dots gets a number and stays inside.
    QString nom = base;
    // An empty name would stand for the folder itself, so it goes straight to "-1"; ".." becomes
    // "..-1". Unlike the NFO search, the result is the full path, and the folder is not created.
    for (qint64 n = 1; nom.isEmpty() || QFileInfo::exists(dir.filePath(nom)); ++n)
        nom = base + u'-' + QString::number(n);
    return dir.filePath(nom);
}

// An empty profile stays empty; nothing is put in its place.
QString PrefixeProfil(const QString& profil)
{
    return remplaceInterdits(profil);
}

// Fixed widths from year to second make the names sort by time. Two backups within the same second
// get the same name. Case matters in the pattern: MM is the month, mm the minutes.
QString NomDossierSauvegarde(const QDateTime& quand)
{
    return QLatin1String("Cinovaxel_backup_") + quand.toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace cvxExportWriters
