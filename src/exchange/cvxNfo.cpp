/*
 * Turns a movie NFO into the fields of a film record, and keeps a copy of files an export is about
 * to replace. ReadNFO takes its numbers through LeadingNumber and NumberText, so text after a
 * figure is ignored. The two Garder functions must run before the new file is written: they copy
 * the old one aside unless it passes for the export's own, by structure for an NFO, by bytes or by
 * RegistreImages for a picture. That registry is loaded and pruned when constructed, changed in
 * memory by Noter and Oublier, and written back by Enregistrer.
 */
#include "cvxNfo.h"

#include "CommunFichiers.h"
#include "MPref2.h"
#include "cvxFichierDeTravail.h"
#include "cvxXML.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringView>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cvxImport {

namespace {

// The length of the number text starts with: blanks, a sign, digits with a decimal point, an
// exponent when it has digits. Blanks and digits are those of ASCII only.
qsizetype numberLength(QStringView t)
{
    // Past the end this yields a null character, which is no blank, sign, digit or point, so the
    // scans below stop there without bounds checks of their own.
    const auto at = [&t](qsizetype k) -> char16_t {
        return k < t.size() ? t[k].unicode() : u'\0';
    };
    const auto digit = [&at](qsizetype k) {
        return at(k) >= u'0' && at(k) <= u'9';
    };
    qsizetype i = 0;
    while (at(i) == u' ' || (at(i) >= u'\t' && at(i) <= u'\r'))
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    // From here end marks the last position known to close a valid number, while i stays at its
    // first digit or point. The result counts from the start of the text, blanks and sign
    // included: " 12.5 min" gives 5.
    qsizetype end = i;
    if (digit(i)) {
        while (digit(end))
            ++end;
        if (at(end) == u'.')
            for (++end; digit(end);)
                ++end;
    } else if (at(i) == u'.' && digit(i + 1)) {
        for (end = i + 1; digit(end);)
            ++end;
    } else {
        return 0;
    }
    // The exponent is taken only once a digit is found in it: "3e" and "3e+" both stop after the
    // 3, while "3e+2" is taken whole.
    if (at(end) == u'e' || at(end) == u'E') {
        qsizetype k = end + 1;
        if (at(k) == u'+' || at(k) == u'-')
            ++k;
        if (digit(k)) {
            while (digit(k))
                ++k;
            end = k;
        }
    }
    return end;
}

} // namespace

// Gives 0 when no number opens the text, so callers cannot tell a missing number from a real zero.
// "105 min" gives 105, "about 105" gives 0.
double LeadingNumber(const QString& text)
{
    // By hand: an expression matched for each of 50,000 films' numbers was a tenth of a write-out.
    const qsizetype length = numberLength(text);
    if (length == 0)
        return 0;
    bool ok = false;
    const double v = text.left(length).trimmed().toDouble(&ok);
    // A figure too large for a double, such as 1e999, also becomes 0, so no infinity reaches the
    // arithmetic of the callers.
    return ok && std::isfinite(v) ? v : 0;
}

QString NumberText(double value)
{
    // Below 9e15 a whole double converts to qint64 exactly. This branch also avoids exponents:
    // 1e15 is written as 1000000000000000, where the 'g' format with 15 digits would give 1e+15.
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

namespace {

// Separates the names within Realisateurs and Acteurs, and the lines within Commentaires.
const QString kCR = QStringLiteral("\r");

QString node(const cvxXML& xml, const char* name, const QString& defaultValue = {})
{
    return xml.GetNodeStringValue(QLatin1String(name), defaultValue);
}

// The flat rating, else the default one of the ratings list (else its first) on a scale of 10.
double rating(const cvxXML& xml)
{
    // A flat rating that is not empty settles the matter, even when no number can be read from it,
    // and is taken as it stands without scaling.
    const QString flat = node(xml, "rating");
    if (!flat.isEmpty())
        return LeadingNumber(flat);
    const QString list = QStringLiteral("ratings");
    const QString item = QStringLiteral("rating");
    if (xml.CountSubnode(list, QStringLiteral("*")) == 0)
        return 0;
    const qint64 count = xml.CountSubnodeBloc(list, item, 0);
    if (count == 0)
        return 0;
    // The first entry stays chosen unless one is marked as default; the first so marked wins.
    qint64 chosen = 0;
    for (qint64 i = 0; i < count; ++i) {
        const QString isDefault =
            xml.GetSubnodeIndexedBlocStringAttribute(i, list, item, 0, QStringLiteral("default"), QString());
        if (isDefault.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            chosen = i;
            break;
        }
    }
    const double value =
        LeadingNumber(xml.GetSubnodeStringValue(chosen, QStringLiteral("ratings/rating"), QStringLiteral("value"), {}));
    const double max = LeadingNumber(
        xml.GetSubnodeIndexedBlocStringAttribute(chosen, list, item, 0, QStringLiteral("max"), QString()));
    // A value of 80 with a max of 100 gives 8. A max that is absent, unreadable or zero leaves the
    // value unscaled, which also avoids dividing by zero.
    return max > 0 ? value * 10 / max : value;
}

// The export's own side picture: a bare ".tbn" name beside the NFO, not an address to keep.
bool sidePicture(const QString& thumb)
{
    return thumb.endsWith(QLatin1String(".tbn"), Qt::CaseInsensitive) && !thumb.contains(u'/') &&
           !thumb.contains(u'\\');
}

} // namespace

// Apart from Commentaires, each field is set even when the NFO lacks its element: the title then
// falls back on the media file's name, numbers become "0" and the other texts are empty.
void ReadNFO(Film& film, const cvxXML& xml, const QFileInfo& media)
{
    film.insert(QStringLiteral("TitreVF"), node(xml, "title", Commun::NameWithoutExtension(media)));
    film.insert(QStringLiteral("TitreVO"), node(xml, "originaltitle"));
    film.insert(QStringLiteral("Realisateurs"), node(xml, "director").replace(QStringLiteral(", "), kCR));
    film.insert(QStringLiteral("Annee"), NumberText(LeadingNumber(node(xml, "year"))));

    // Upper case lets one test find both "h" and "H". "1h45" splits into 1 and 45 and gives 105
    // minutes; "2h" has an empty second part, which counts as 0, and gives 120. Without an H the
    // leading number is already in minutes.
    const QString runtime = node(xml, "runtime").toUpper();
    double minutes = 0;
    if (runtime.contains(QLatin1Char('H'))) {
        const QStringList parts = runtime.split(QLatin1Char('H'));
        minutes = LeadingNumber(parts.value(0)) * 60 + LeadingNumber(parts.value(1));
    } else {
        minutes = LeadingNumber(runtime);
    }
    film.insert(QStringLiteral("Duree"), NumberText(minutes));

    film.insert(QStringLiteral("Pays"), node(xml, "country"));
    // Rounded to a whole mark first, then held between 0 and 10: 7.5 becomes 8, and 85 without a
    // scale becomes 10.
    const double note = std::clamp(std::round(rating(xml)), 0.0, 10.0);
    film.insert(QStringLiteral("Note"), NumberText(note));
    film.insert(QStringLiteral("Genre"), node(xml, "genre"));

    QStringList actors;
    const qint64 actorCount = xml.CountSubnode(QStringLiteral("actor"), QStringLiteral("*"));
    for (qint64 i = 0; i < actorCount; ++i)
        actors << xml.GetSubnodeStringValue(i, QStringLiteral("actor"), QStringLiteral("name"), QString());
    film.insert(QStringLiteral("Acteurs"), actors.join(kCR));

    QString synopsis = node(xml, "plot");
    if (synopsis.isEmpty())
        synopsis = node(xml, "outline");
    film.insert(QStringLiteral("Synopsis"), synopsis);

    const QString audioPath = QStringLiteral("fileinfo/streamdetails/audio");
    QStringList audio;
    QStringList languages;
    const qint64 audioCount = xml.CountSubnode(audioPath, QStringLiteral("*"));
    // Language fr, codec ac3 and channels 6 give "fr ac3 6ch". Channels are left out when the
    // codec is empty. Each track adds one entry to both lists, even an empty one, so Audio and
    // Langues stay in step.
    for (qint64 i = 0; i < audioCount; ++i) {
        const QString language = xml.GetSubnodeStringValue(i, audioPath, QStringLiteral("language"), QString());
        const QString codec = xml.GetSubnodeStringValue(i, audioPath, QStringLiteral("codec"), QString());
        const QString channels = xml.GetSubnodeStringValue(i, audioPath, QStringLiteral("channels"), QString());
        languages << language;
        QString entry = language;
        if (!codec.isEmpty()) {
            entry += QLatin1Char(' ') + codec;
            if (!channels.isEmpty())
                entry += QLatin1Char(' ') + channels + QStringLiteral("ch");
        }
        audio << entry;
    }
    film.insert(QStringLiteral("Audio"), audio.join(QStringLiteral(", ")));
    film.insert(QStringLiteral("Langues"), languages.join(QStringLiteral(", ")));

    const QString subtitlePath = QStringLiteral("fileinfo/streamdetails/subtitle");
    QStringList subtitles;
    const qint64 subtitleCount = xml.CountSubnode(subtitlePath, QStringLiteral("*"));
    for (qint64 i = 0; i < subtitleCount; ++i)
        subtitles << xml.GetSubnodeStringValue(i, subtitlePath, QStringLiteral("language"), QString());
    film.insert(QStringLiteral("SousTitres"), subtitles.join(QStringLiteral(", ")));

    QStringList fanarts;
    const qint64 fanartCount = xml.CountSubnode(QStringLiteral("fanart/thumb"), QStringLiteral("*"));
    for (qint64 i = 0; i < fanartCount; ++i)
        fanarts << xml.GetSubnodeBlocStringValue(i, QStringLiteral("fanart"), QStringLiteral("thumb"), QString());

    QStringList posters;
    const qint64 posterCount = xml.CountSubnode(QStringLiteral("thumb"), QStringLiteral("movie"));
    // The index runs from 1 to posterCount here, unlike the loops above, which start at 0.
    for (qint64 i = 1; i <= posterCount; ++i)
        posters << xml.GetNodeStringValueIndexed(QStringLiteral("thumb"), i, QString(), QStringLiteral("movie"));

    // A single address is the exporter's own side picture: only lists of two or more are kept.
    QString comments;
    bool hasComments = false;
    // Written back, the side picture's name would come once more with every export and import.
    const bool severalPosters = posters.size() >= 2;
    posters.removeIf(sidePicture);
    if (severalPosters && !posters.isEmpty()) {
        comments = QStringLiteral("[XBMC-POSTERS]") + kCR + posters.join(kCR) + kCR + QStringLiteral("[/XBMC-POSTERS]");
        hasComments = true;
    }
    if (fanarts.size() >= 2) {
        comments +=
            kCR + QStringLiteral("[XBMC-FANARTS]") + kCR + fanarts.join(kCR) + kCR + QStringLiteral("[/XBMC-FANARTS]");
        hasComments = true;
    }
    // With nothing to add the field is not touched, so comments the film already holds remain.
    if (hasComments)
        film.insert(QStringLiteral("Commentaires"), comments);
}

} // namespace cvxImport

namespace cvxNfo {

namespace {

// An element with no attribute whose children are text only.
bool feuille(const pugi::xml_node& e)
{
    if (e.first_attribute())
        return false;
    // An empty element passes as well, since it has no child to refuse.
    for (const pugi::xml_node& c : e.children())
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata)
            return false;
    return true;
}

// An element with no attribute holding only leaves named enfant.
bool groupe(const pugi::xml_node& e, const char* enfant)
{
    if (e.first_attribute())
        return false;
    for (const pugi::xml_node& c : e.children())
        if (c.type() != pugi::node_element || std::strcmp(c.name(), enfant) != 0 || !feuille(c))
            return false;
    return true;
}

// A file the export did not write is copied aside before it is replaced.
cvxError garderCopie(const QString& chemin, QString* copie)
{
    // Existing copies are never overwritten: the names tried are film.nfo.bak, then
    // film.nfo.bak-1, film.nfo.bak-2 and so on, up to the first free one.
    QString nom = chemin + QLatin1String(".bak");
    for (qint64 n = 1; QFileInfo::exists(nom); ++n)
        nom = chemin + QLatin1String(".bak-") + QString::number(n);
    QFile f(chemin);
    // A failed copy must not come back as error code zero, which would read as success, hence the
    // fallback code. The caller's copie is filled in only once the copy exists.
    if (!f.copy(nom))
        return {f.error() != QFileDevice::NoError ? f.error() : QFileDevice::UnspecifiedError, {}, {}, f.errorString()};
    *copie = nom;
    return {};
}

// The form under which the registry stores and looks up paths: absolute, with "." and ".."
// resolved, so "/a/b/../c.tbn" and "/a/c.tbn" share one entry. The file need not exist.
QString cle(const QString& chemin)
{
    return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath());
}

// Lower-case hexadecimal, 64 characters, the same form as empreinteFichier gives, so the two can
// be compared directly.
QByteArray empreinte(const QByteArray& octets)
{
    return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex();
}

// The digest of the regular file at chemin; empty for anything else or a file that can't be read.
QByteArray empreinteFichier(const QString& chemin)
{
    const QFileInfo info(chemin);
    if (info.isSymLink() || !info.isFile())
        return {};
    QFile f(chemin);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f) || f.error() != QFileDevice::NoError)
        return {};
    return hash.result().toHex();
}

} // namespace

// Judges by structure alone: a root movie without attributes, holding just the elements listed
// here in their simple shapes. Their order and number do not matter. A file that can't be opened
// or parsed gives false, which leads GarderNfoExistant to attempt a copy.
bool EstNfoExporte(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray octets = f.readAll();
    pugi::xml_document doc;
    if (!doc.load_buffer(octets.constData(), size_t(octets.size())))
        return false;
    const pugi::xml_node racine = doc.document_element();
    if (std::strcmp(racine.name(), "movie") != 0 || racine.first_attribute())
        return false;
    static const char* const feuilles[] = {"title",  "originaltitle", "director", "year",    "runtime", "country",
                                           "rating", "genre",         "thumb",    "outline", "plot"};
    for (const pugi::xml_node& e : racine.children()) {
        // The default parse of pugixml drops blank text between elements, so indentation does not
        // fail this test; other text directly under the root does.
        if (e.type() != pugi::node_element)
            return false;
        const char* nom = e.name();
        bool connu = false;
        if (std::strcmp(nom, "actor") == 0)
            connu = groupe(e, "name");
        else if (std::strcmp(nom, "fanart") == 0)
            connu = groupe(e, "thumb");
        else
            connu = std::any_of(std::begin(feuilles), std::end(feuilles),
                                [nom](const char* connuNom) { return std::strcmp(nom, connuNom) == 0; }) &&
                    feuille(e);
        if (!connu)
            return false;
    }
    return true;
}

// Success with an empty copie means no copy was needed. On an error the old file has no copy, so
// the caller should not replace it.
cvxError GarderNfoExistant(const QString& chemin, QString* copie)
{
    copie->clear();
    if (!QFileInfo::exists(chemin) || EstNfoExporte(chemin))
        return {};
    return garderCopie(chemin, copie);
}

cvxError GarderTbnExistant(const QString& chemin, const QByteArray& octets, const RegistreImages& registre,
                           QString* copie)
{
    copie->clear();
    if (!QFileInfo::exists(chemin))
        return {};
    QFile f(chemin);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray actuels = f.readAll();
        // Identical bytes lose nothing when replaced, and bytes the registry knows were written by
        // an export. A file that can't be read meets neither test and goes on to garderCopie,
        // whose error then reaches the caller.
        if (f.error() == QFileDevice::NoError && (actuels == octets || registre.Ecrite(chemin, actuels)))
            return {};
    }
    return garderCopie(chemin, copie);
}

// A line as sha256sum writes it: the digest, two spaces, the path; a path holding a backslash or a
// line end has them escaped, and the line then starts with a backslash.
RegistreImages::RegistreImages(QString fichier)
    : mFichier(std::move(fichier))
{
    if (mFichier.isEmpty())
        return;
    QFile f(mFichier);
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (QByteArray ligne : f.readAll().split('\n')) {
        const bool echappee = ligne.startsWith('\\');
        if (echappee)
            ligne.remove(0, 1);
        // 64 digits, two separator characters and at least one character of path make 67.
        // sha256sum puts an asterisk in second place for binary mode. The empty piece after the
        // last line end is dropped here too.
        if (ligne.size() < 67 || ligne.at(64) != ' ' || (ligne.at(65) != ' ' && ligne.at(65) != '*'))
            continue;
        const QByteArray hex = ligne.left(64).toLower();
        // fromHex skips characters that are not hexadecimal, so a digest holding one comes back
        // shorter and differs. Lower case is needed because toHex writes it.
        if (QByteArray::fromHex(hex).toHex() != hex)
            continue;
        QByteArray chemin;
        const QByteArray brut = ligne.mid(66);
        // One pass from left to right, so that an escaped backslash followed by the letter n
        // yields those two characters and not a line end.
        for (qsizetype i = 0; i < brut.size(); ++i) {
            if (echappee && brut.at(i) == '\\' && i + 1 < brut.size()) {
                ++i;
                chemin += brut.at(i) == 'n' ? '\n' : brut.at(i);
            } else {
                chemin += brut.at(i);
            }
        }
        // The path is used as read, without cle, because Noter had already put it in that form
        // before it was saved.
        mEmpreintes.insert(QFile::decodeName(chemin), hex);
    }
    // A picture gone or changed since is no longer the export's: its line goes, so that the
    // record holds only what the disk still holds.
    for (auto it = mEmpreintes.begin(); it != mEmpreintes.end();) {
        // A missing or unreadable file gives an empty digest, which cannot equal a stored one of
        // 64 digits, so its entry goes as well.
        if (empreinteFichier(it.key()) == it.value()) {
            ++it;
        } else {
            it = mEmpreintes.erase(it);
            mChange = true;
        }
    }
}

// An empty result, when there is no preferences folder, gives a registry that loads nothing and in
// which Noter records nothing.
QString RegistreImages::FichierPreferences()
{
    const QString dossier = MPref2::PreferencesGetPreferencesFolder();
    if (dossier.isEmpty())
        return {};
    return QDir(dossier).filePath(QStringLiteral("Cinovaxel_Export_Pictures.sha256"));
}

// Path and content must both match: a picture edited since the export, or the same picture under
// another path, is not recognised.
bool RegistreImages::Ecrite(const QString& chemin, const QByteArray& octets) const
{
    const auto it = mEmpreintes.constFind(cle(chemin));
    return it != mEmpreintes.cend() && *it == empreinte(octets);
}

// The digest comes from the bytes handed in, not from the disk, so they must be exactly those
// written to chemin. A second call for the same path replaces the first digest.
void RegistreImages::Noter(const QString& chemin, const QByteArray& octets)
{
    if (mFichier.isEmpty())
        return;
    mEmpreintes.insert(cle(chemin), empreinte(octets));
    mChange = true;
}

void RegistreImages::Oublier(const QString& chemin)
{
    // The removal stands first because || would skip it if mChange were tested first and already
    // true.
    mChange = mEmpreintes.remove(cle(chemin)) || mChange;
}

cvxError RegistreImages::Enregistrer()
{
    if (!mChange)
        return {};
    QStringList chemins = mEmpreintes.keys();
    // Sorted so that the same entries give the same text, whatever order the container lists them
    // in.
    chemins.sort();
    QByteArray texte;
    for (const QString& chemin : chemins) {
        QByteArray nom = QFile::encodeName(chemin);
        const bool echapper = nom.contains('\\') || nom.contains('\n');
        if (echapper)
            nom.replace('\\', "\\\\").replace('\n', "\\n");
        // Backslashes are doubled before line ends are escaped; the other way round, the backslash
        // of each "\n" just added would be doubled too and the constructor would read back a
        // different path.
        texte += (echapper ? "\\" : "") + mEmpreintes.value(chemin) + "  " + nom + '\n';
    }
    if (cvxError erreur = cvxFichierDeTravail::Ecrire(mFichier, texte))
        return erreur;
    // Cleared only after a successful write, so that a later call tries again after a failure.
    mChange = false;
    return {};
}

} // namespace cvxNfo
