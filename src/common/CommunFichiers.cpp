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
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace Commun {
namespace {

constexpr char16_t kCaracteresInterdits[] = u"\\/:*?\"<>|";

// The user's own trash, with its "files" and "info" folders made when missing. Without a usable
// one QFile::moveToTrash of Qt 6.4 moves the item into the current folder and calls that success.
bool corbeilleUtilisable()
{
    const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (donnees.isEmpty())
        return false;
    for (const char* sousDossier : {"files", "info"}) {
        const QString chemin = donnees + QStringLiteral("/Trash/") + QLatin1String(sousDossier);
        const QFileInfo info(chemin);
        if (info.exists() ? !info.isDir() || !info.isWritable() : !QDir().mkpath(chemin))
            return false;
    }
    return true;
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
    // The path may be relative to the top of its disk: only the working part changes.
    const QString travailRelatif = QFileInfo(travail).dir().dirName() + u'/' + QFileInfo(travail).fileName();
    for (QByteArray& ligne : lignes) {
        if (!ligne.startsWith("Path="))
            continue;
        QString chemin = QUrl::fromPercentEncoding(ligne.mid(5));
        if (!chemin.endsWith(travailRelatif))
            return;
        chemin.chop(travailRelatif.size());
        chemin += QFileInfo(origine).fileName();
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

// Moves the item into the user's trash, its record saying it came from origine. The trash writes
// its record before it moves the item in, and fills it once the item is in: that record is
// announced, so that a kill between leaves no record without its item, nor an empty one.
bool deplacerEnCorbeille(const QString& chemin, const QString& origine, QString& enCorbeille)
{
    const QString corbeille =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    const QString nom = nomEnCorbeille(corbeille, QFileInfo(chemin).fileName());
    struct stat item = {};
    struct stat fichiers = {};
    std::optional<cvxFichierDeTravail::Annonce> annonce;
    // On another disk, the trash the item goes to is that disk's own.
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

qint64 versLaCorbeille(const QFileInfo& item, const QString& origine, QString* place)
{
    if (place)
        place->clear();
    if (item.filePath().isEmpty())
        return kCorbeilleOK;
    const QString chemin = item.absoluteFilePath();
    const QFileInfo source(chemin);
    if (!source.exists())
        return kCorbeilleOK;
    if (!corbeilleUtilisable())
        return kCorbeilleAbsente;

    // The free name is worked out before the move, while the item is still where it was.
    const bool dossier = source.isDir();
    const QString avantNumero = (dossier ? source.fileName() : NameWithoutExtension(source)) + QStringLiteral(" - ");
    const QString apresNumero = dossier ? QString() : u'.' + Extension(source);
    QString enCorbeille;
    const bool deplace = deplacerEnCorbeille(chemin, origine.isEmpty() ? chemin : origine, enCorbeille);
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
    return versLaCorbeille(item, {}, place);
}

qint64 CopyToTrash(const QFileInfo& item, const std::function<bool(const QString&)>& copy, QString* place)
{
    if (place)
        place->clear();
    const QFileInfo source(item.absoluteFilePath());
    if (item.filePath().isEmpty() || !source.isFile())
        return kCorbeilleEchec;
    if (!corbeilleUtilisable())
        return kCorbeilleAbsente;
    // The copy is made beside the file, in a working folder of its own so that it keeps the
    // file's name, which the trash shows. A run killed before the move left such a folder, one
    // killed as the trash's record took its name left that record's working file, and one killed
    // between the trash's record and its move left that record, announced.
    cvxFichierDeTravail::RetirerRestesDuRegistre();
    const QString travail = cvxFichierDeTravail::NomDeTravail(source.absoluteFilePath());
    bool fait = false;
    cvxFichierDeTravail tenu;
    if (tenu.Creer(travail, [&] { return fait = QDir().mkdir(travail); }) || !fait) {
        if (fait)
            (void)QDir().rmdir(travail);
        return kCorbeilleEchec;
    }
    const auto retirerTravail = qScopeGuard([&travail] { (void)cvxDossierDuProgramme::Retirer(travail); });
    const QString copie = travail + u'/' + source.fileName();
    if (!copy(copie))
        return kCorbeilleEchec;
    QString enCorbeille;
    const qint64 code = versLaCorbeille(QFileInfo(copie), source.absoluteFilePath(), &enCorbeille);
    if (code != kCorbeilleOK)
        return code;
    if (enCorbeille.isEmpty())
        return kCorbeilleEchec;
    corrigerOrigine(enCorbeille, copie, source.absoluteFilePath());
    if (place)
        *place = enCorbeille;
    return kCorbeilleOK;
}

void RetirerDeLaCorbeille(const QString& place)
{
    if (place.isEmpty())
        return;
    const QFileInfo item(place);
    (void)QFile::remove(QDir::cleanPath(item.dir().absoluteFilePath(QStringLiteral("../info"))) + u'/' +
                        item.fileName() + QStringLiteral(".trashinfo"));
    (void)QFile::remove(item.absoluteFilePath());
}

QString GenerateUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Commun
