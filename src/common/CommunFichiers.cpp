#include "CommunFichiers.h"

#include "cvxDossierDuProgramme.h"
#include "cvxFichierDeTravail.h"
#include "cvxXML.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Commun {
namespace {

constexpr char16_t kCaracteresInterdits[] = u"\\/:*?\"<>|";

// The user's own trash, whatever disk it is on.
QString corbeilleMaison()
{
    const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return donnees.isEmpty() ? QString() : donnees + QStringLiteral("/Trash");
}

// Why the trash can't be used: its "files" and "info" folders are made when missing. 0 when it can.
// Without a usable one QFile::moveToTrash of Qt 6.4 moves the item into the current folder and calls
// that success.
int refusDeCorbeille(const QString& corbeille)
{
    if (corbeille.isEmpty())
        return ENOENT;
    for (const QString& chemin :
         QStringList{corbeille, corbeille + QStringLiteral("/files"), corbeille + QStringLiteral("/info")}) {
        const QByteArray nom = QFile::encodeName(chemin);
        struct stat etat = {};
        if (::stat(nom.constData(), &etat) == 0) {
            if (!S_ISDIR(etat.st_mode))
                return ENOTDIR;
        } else if (!QDir().mkpath(chemin)) {
            // Its own reason, which the parents' making does not tell.
            return ::mkdir(nom.constData(), 0700) == 0 ? 0 : errno;
        }
        if (::access(nom.constData(), W_OK) != 0)
            return errno;
    }
    return 0;
}

// The mount a path is on, by its number where the system tells it, else by its device.
bool memeMontage(const QString& a, const QString& b)
{
    struct statx ea = {};
    struct statx eb = {};
    if (::statx(AT_FDCWD, QFile::encodeName(a).constData(), 0, STATX_MNT_ID, &ea) != 0 ||
        ::statx(AT_FDCWD, QFile::encodeName(b).constData(), 0, STATX_MNT_ID, &eb) != 0)
        return false;
    if ((ea.stx_mask & STATX_MNT_ID) && (eb.stx_mask & STATX_MNT_ID))
        return ea.stx_mnt_id == eb.stx_mnt_id;
    return ea.stx_dev_major == eb.stx_dev_major && ea.stx_dev_minor == eb.stx_dev_minor;
}

// The path itself, or the nearest folder above it that exists: what stands for it on its disk.
QString existant(const QString& chemin)
{
    QString courant = QDir::cleanPath(chemin);
    struct stat etat = {};
    while (::stat(QFile::encodeName(courant).constData(), &etat) != 0) {
        const QString dessus = QFileInfo(courant).absolutePath();
        if (dessus == courant)
            break;
        courant = dessus;
    }
    return courant;
}

// The top folder of the disk that holds the folder: where a trash of that disk's own lies.
QString sommetDuDisque(const QString& dossier)
{
    QString sommet = QDir::cleanPath(dossier);
    for (;;) {
        const QString dessus = QFileInfo(sommet).absolutePath();
        if (dessus == sommet || !memeMontage(dessus, sommet))
            return sommet;
        sommet = dessus;
    }
}

// The trash of a disk other than the home's, as the trash's rules name it: the user's folder in an
// administrator's "<top>/.Trash" (a real folder with the sticky bit), else "<top>/.Trash-<uid>",
// made when missing. Its path, and why it can't be used (0 when it can).
std::pair<QString, int> corbeilleDuDisque(const QString& sommet)
{
    const QString uid = QString::number(::getuid());
    const auto sienne = [](const QString& corbeille) {
        const QByteArray nom = QFile::encodeName(corbeille);
        if (::mkdir(nom.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        struct stat etat = {};
        // The user's own folder, never a link put there by another.
        if (::lstat(nom.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode) || etat.st_uid != ::geteuid())
            return EPERM;
        return refusDeCorbeille(corbeille);
    };
    const QString commune = sommet + QStringLiteral("/.Trash");
    struct stat etat = {};
    if (::lstat(QFile::encodeName(commune).constData(), &etat) == 0 && S_ISDIR(etat.st_mode) &&
        (etat.st_mode & S_ISVTX) != 0) {
        const QString corbeille = commune + u'/' + uid;
        if (sienne(corbeille) == 0)
            return {corbeille, 0};
    }
    const QString corbeille = sommet + QStringLiteral("/.Trash-") + uid;
    return {corbeille, sienne(corbeille)};
}

// The trash picks its own name on a clash ("Film.avi-0001"): give the item the free name
// "Film - n.avi" instead, with its ".trashinfo" renamed to match so that it can still be restored.
// enCorbeille then names the item's final place.
void donnerNomLibre(const QString& nom, const QString& avantNumero, const QString& apresNumero, QString& enCorbeille)
{
    const QFileInfo place(enCorbeille);
    if (place.fileName() == nom)
        return;
    const QDir fichiers = place.dir();
    const QString infoDossier = QDir::cleanPath(fichiers.absoluteFilePath(QStringLiteral("../info")));
    const QString infoActuelle = infoDossier + u'/' + place.fileName() + QStringLiteral(".trashinfo");
    if (!QFileInfo::exists(infoActuelle))
        return;
    constexpr qsizetype kNomMax = 255 - 10; // room for ".trashinfo"
    for (qint64 n = 1;; ++n) {
        const QString candidat = avantNumero + QString::number(n) + apresNumero;
        if (candidat.toUtf8().size() > kNomMax)
            return;
        const QString cible = fichiers.absoluteFilePath(candidat);
        const QString infoCible = infoDossier + u'/' + candidat + QStringLiteral(".trashinfo");
        if (QFileInfo::exists(cible) || QFileInfo::exists(infoCible))
            continue;
        // The record takes its new name as a second link first, then the item its own, then the old
        // link goes: a kill between leaves the entry whole under one name and, under the other, a
        // record without its item, announced, which the next clean-up removes. Never over an item or
        // record that took the name meanwhile.
        const cvxFichierDeTravail::Annonce annonceAvant(infoActuelle, enCorbeille, {});
        const cvxFichierDeTravail::Annonce annonceApres(infoCible, cible, {}, infoActuelle);
        const QByteArray de = QFile::encodeName(infoActuelle);
        const QByteArray vers = QFile::encodeName(infoCible);
        if (::link(de.constData(), vers.constData()) != 0) {
            if (errno == EEXIST || cvxFichierDeTravail::Renommer(infoActuelle, infoCible))
                return;
            if (!cvxFichierDeTravail::Renommer(enCorbeille, cible))
                enCorbeille = cible;
            else
                (void)cvxFichierDeTravail::Renommer(infoCible, infoActuelle);
            return;
        }
        if (cvxFichierDeTravail::Renommer(enCorbeille, cible)) {
            (void)::unlink(vers.constData());
            return;
        }
        enCorbeille = cible;
        (void)::unlink(de.constData());
        return;
    }
}

// The trash records where an item came from; an item put there under a working path is
// recorded as coming from the path it stands for.
void corrigerOrigine(const QString& enCorbeille, const QString& travail, const QString& origine)
{
    const QFileInfo place(enCorbeille);
    const QString info = QDir::cleanPath(place.dir().absoluteFilePath(QStringLiteral("../info"))) + u'/' +
                         place.fileName() + QStringLiteral(".trashinfo");
    QFile lecture(info);
    if (!lecture.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lignes = lecture.readAll().split('\n');
    lecture.close();
    // The path may be relative to the top of its disk, in that disk's trash, where the working
    // folder stands beside the origin: only the working part changes. In another disk's trash the
    // path is the origin's whole.
    const QString travailRelatif = QFileInfo(travail).dir().dirName() + u'/' + QFileInfo(travail).fileName();
    for (QByteArray& ligne : lignes) {
        if (!ligne.startsWith("Path="))
            continue;
        QString chemin = QUrl::fromPercentEncoding(ligne.mid(5));
        if (chemin == QFileInfo(travail).absoluteFilePath()) {
            chemin = QFileInfo(origine).absoluteFilePath();
        } else {
            if (!chemin.endsWith(travailRelatif))
                return;
            chemin.chop(travailRelatif.size());
            chemin += QFileInfo(origine).fileName();
        }
        ligne = "Path=" + QUrl::toPercentEncoding(chemin, "/");
    }
    (void)cvxFichierDeTravail::Ecrire(info, lignes.join('\n'));
}

// The name the trash gives an item moved in, with its record beside: its own, or the first
// "<name>-0001" free in both of the trash's folders.
QString nomEnCorbeille(const QString& corbeille, const QString& nom)
{
    QString libre = nom;
    for (int n = 1; QFileInfo::exists(corbeille + QStringLiteral("/files/") + libre) ||
                    QFileInfo::exists(corbeille + QStringLiteral("/info/") + libre + QStringLiteral(".trashinfo"));
         ++n)
        libre = nom + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
    return libre;
}

// Moves the item into the trash that the trash picks for it, corbeille, its record saying it came
// from origine. The trash writes its record before it moves the item in, and fills it once the item
// is in: that record is announced, so that a kill between leaves no record without its item, nor an
// empty one.
bool deplacerEnCorbeille(const QString& chemin, const QString& origine, const QString& corbeille, QString& enCorbeille)
{
    const QString nom = nomEnCorbeille(corbeille, QFileInfo(chemin).fileName());
    struct stat item = {};
    struct stat fichiers = {};
    std::optional<cvxFichierDeTravail::Annonce> annonce;
    // Only a trash on the item's disk takes it.
    if (::lstat(QFile::encodeName(chemin).constData(), &item) == 0 &&
        ::stat(QFile::encodeName(corbeille + QStringLiteral("/files")).constData(), &fichiers) == 0 &&
        item.st_dev == fichiers.st_dev)
        annonce.emplace(corbeille + QStringLiteral("/info/") + nom + QStringLiteral(".trashinfo"),
                        corbeille + QStringLiteral("/files/") + nom,
                        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(origine, "/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
                            '\n');
    return QFile::moveToTrash(chemin, &enCorbeille);
}

} // namespace

cvxError EcrireFichier(const QString& chemin, const QByteArray& octets)
{
    return cvxFichierDeTravail::Ecrire(chemin, octets);
}

bool NomSansControle(const QString& nom)
{
    return cvxXML::IsWritableText(nom) &&
           std::none_of(nom.cbegin(), nom.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

bool NomFichierAutorise(const QString& nom)
{
    if (nom == u"-" || !NomSansControle(nom))
        return false;
    for (const char16_t c : std::u16string_view(kCaracteresInterdits)) {
        if (nom.contains(QChar(c)))
            return false;
    }
    return true;
}

QString CreerNomFichierAutorise(const QString& texte)
{
    QString nom = texte;
    for (const char16_t c : std::u16string_view(kCaracteresInterdits))
        nom.replace(QChar(c), u'_');
    for (QChar& c : nom) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = u'_';
    }
    return nom;
}

QString Extension(const QFileInfo& item)
{
    const QString nom = item.fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    return point < 0 ? nom : nom.mid(point + 1);
}

QString NameWithoutExtension(const QFileInfo& item)
{
    const QString nom = item.fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    return point < 0 ? nom : nom.left(point);
}

QString ConvertPath(const QString& chemin, bool dossier)
{
    Q_UNUSED(dossier);
    return chemin;
}

namespace {

// Moves the item into the trash (the one the trash picks for it is corbeille: the user's, or its
// disk's own), its record naming origine, or its own place.
qint64 versLaCorbeille(const QFileInfo& item, const QString& origine, const QString& corbeille, QString* place)
{
    if (place)
        place->clear();
    if (item.filePath().isEmpty())
        return kCorbeilleOK;
    const QString chemin = item.absoluteFilePath();
    const QFileInfo source(chemin);
    if (!source.exists())
        return kCorbeilleOK;
    if (refusDeCorbeille(corbeille) != 0)
        return kCorbeilleAbsente;

    // The free name is worked out before the move, while the item is still where it was.
    const bool dossier = source.isDir();
    const QString avantNumero = (dossier ? source.fileName() : NameWithoutExtension(source)) + QStringLiteral(" - ");
    const QString apresNumero = dossier ? QString() : u'.' + Extension(source);
    QString enCorbeille;
    const bool deplace = deplacerEnCorbeille(chemin, origine.isEmpty() ? chemin : origine, corbeille, enCorbeille);
    if (QFileInfo::exists(chemin))
        return kCorbeilleEchec;
    if (deplace && !enCorbeille.isEmpty())
        donnerNomLibre(source.fileName(), avantNumero, apresNumero, enCorbeille);
    if (place && deplace)
        *place = enCorbeille;
    return kCorbeilleOK;
}

} // namespace

qint64 MoveToTrash(const QFileInfo& item, QString* place)
{
    return versLaCorbeille(item, {}, corbeilleMaison(), place);
}

namespace {

// The error of a step that left errno.
cvxError erreurSysteme(int numero)
{
    return {numero, {}, qt_error_string(numero), {}};
}

// A copy of source made in a working folder of dossier, under the file's own name, which the trash
// shows, and moved into corbeille, its record naming the file's place. A run killed before the move
// left such a folder, one killed as the trash's record took its name left that record's working
// file, and one killed between the trash's record and its move left that record, announced: the
// start's clean-up removes them.
cvxError copierEnCorbeille(const QFileInfo& source, const QString& dossier, const QString& corbeille,
                           const std::function<cvxError(const QString&)>& copy, CopieGardee& gardee)
{
    const QString travail = cvxFichierDeTravail::NomDeTravail(dossier + u'/' + source.fileName());
    bool fait = false;
    int numero = 0;
    cvxFichierDeTravail tenu;
    if (cvxError refus = tenu.Creer(travail, [&] {
            fait = ::mkdir(QFile::encodeName(travail).constData(), 0700) == 0;
            numero = errno;
            return fait;
        })) {
        if (fait)
            (void)QDir().rmdir(travail);
        return refus;
    }
    if (!fait)
        return erreurSysteme(numero);
    const auto retirerTravail = qScopeGuard([&travail] { (void)cvxDossierDuProgramme::Retirer(travail); });
    const QString copie = travail + u'/' + source.fileName();
    if (cvxError refus = copy(copie))
        return refus;
    QString enCorbeille;
    if (versLaCorbeille(QFileInfo(copie), source.absoluteFilePath(), corbeille, &enCorbeille) != kCorbeilleOK ||
        enCorbeille.isEmpty())
        return {kCorbeilleEchec, {}, {}, {}};
    // Anywhere else than that trash (Qt's trash, finding none it can use, makes one in the current
    // folder), the copy is no copy kept: it goes with its record.
    const QString fichiers = QFileInfo(corbeille + QStringLiteral("/files")).canonicalFilePath();
    if (fichiers.isEmpty() || QFileInfo(QFileInfo(enCorbeille).absolutePath()).canonicalFilePath() != fichiers) {
        RetirerCopie({enCorbeille, true, {}});
        return {kCorbeilleEchec, {}, {}, {}};
    }
    corrigerOrigine(enCorbeille, copie, source.absoluteFilePath());
    gardee.chemin = enCorbeille;
    gardee.enCorbeille = true;
    return {};
}

// A copy of source beside it, under a name that says what it is and that nothing had.
cvxError copierACote(const QFileInfo& source, const std::function<cvxError(const QString&)>& copy, CopieGardee& gardee)
{
    const QString travail = cvxFichierDeTravail::NomDeTravail(source.absoluteFilePath());
    cvxError refus;
    cvxFichierDeTravail tenu;
    if (cvxError pasTenu = tenu.Creer(travail, [&] { return !(refus = copy(travail)); }))
        refus = pasTenu;
    if (refus) {
        // What the copy made of itself before it failed.
        (void)::unlink(QFile::encodeName(travail).constData());
        return refus;
    }
    const QString nom = source.fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    const QString avant = point > 0 ? nom.left(point) : nom;
    const QString apres = point > 0 ? nom.mid(point) : QString();
    const QString quand = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    for (int n = 1; n < 1000; ++n) {
        const QString cible = source.dir().filePath(
            avant +
            QStringLiteral(" (before restore %1%2)").arg(quand, n > 1 ? QStringLiteral(" %1").arg(n) : QString()) +
            apres);
        refus = tenu.Poser(cible, cvxFichierDeTravail::Place::Libre);
        if (!refus) {
            gardee.chemin = cible;
            return {};
        }
        if (refus.code != EEXIST)
            break;
    }
    (void)::unlink(QFile::encodeName(travail).constData());
    return refus;
}

} // namespace

bool GarderCopie(const QFileInfo& item, const std::function<cvxError(const QString&)>& copy, CopieGardee& gardee,
                 bool aCote)
{
    gardee = {};
    const QFileInfo source(item.absoluteFilePath());
    if (item.filePath().isEmpty() || !source.isFile()) {
        gardee.refus.append({source.absoluteFilePath(), false, erreurSysteme(ENOENT)});
        return false;
    }
    // What killed copies left goes first, wherever they were made.
    cvxFichierDeTravail::RetirerRestesDuRegistre();
    const QString dossier = source.absolutePath();
    const QString maison = corbeilleMaison();
    const int refusMaison = refusDeCorbeille(maison);
    const auto essayer = [&](const QString& ou, const std::function<cvxError()>& essai, bool corbeille = true) {
        const cvxError refus = essai();
        if (refus)
            gardee.refus.append({ou, corbeille, refus});
        return !refus;
    };
    // The trash of the file's disk: the user's own when it is on the home's, else that disk's own.
    if (memeMontage(dossier, existant(maison))) {
        if (essayer(maison, [&] {
                return refusMaison != 0 ? erreurSysteme(refusMaison)
                                        : copierEnCorbeille(source, dossier, maison, copy, gardee);
            }))
            return true;
    } else {
        const std::pair<QString, int> trouvee =
            corbeilleDuDisque(sommetDuDisque(QFileInfo(dossier).canonicalFilePath()));
        const QString& disque = trouvee.first;
        const int refusDisque = trouvee.second;
        if (essayer(disque, [&] {
                return refusDisque != 0 ? erreurSysteme(refusDisque)
                                        : copierEnCorbeille(source, dossier, disque, copy, gardee);
            }))
            return true;
        // The trash's rule for an item of another disk: a copy in the user's own trash, made on its
        // disk, whose record names the item's place whole.
        if (essayer(maison, [&] {
                return refusMaison != 0 ? erreurSysteme(refusMaison)
                                        : copierEnCorbeille(source, maison, maison, copy, gardee);
            }))
            return true;
    }
    return aCote && essayer(
                        dossier, [&] { return copierACote(source, copy, gardee); }, false);
}

void RetirerCopie(const CopieGardee& gardee)
{
    if (gardee.chemin.isEmpty())
        return;
    const QByteArray fichier = QFile::encodeName(gardee.chemin);
    if (!gardee.enCorbeille) {
        (void)::unlink(fichier.constData());
        return;
    }
    const QFileInfo item(gardee.chemin);
    const QString fiche = QDir::cleanPath(item.dir().absoluteFilePath(QStringLiteral("../info"))) + u'/' +
                          item.fileName() + QStringLiteral(".trashinfo");
    // The record without its item, from the item's removal to its own, is announced: should a kill
    // come between, the next start removes that very record.
    const cvxFichierDeTravail::Annonce annonce(fiche, gardee.chemin, {});
    if (::unlink(fichier.constData()) != 0 && errno != ENOENT)
        return;
    (void)::unlink(QFile::encodeName(fiche).constData());
}

QString GenerateUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Commun
