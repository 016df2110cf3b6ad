#include "CommunFichiers.h"

#include "cvxDossierDuProgramme.h"
#include "cvxFichierDeTravail.h"
#include "cvxXML.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <algorithm>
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
        // Never over an item or record that took the name meanwhile.
        if (cvxFichierDeTravail::Renommer(infoActuelle, infoCible))
            return;
        if (!cvxFichierDeTravail::Renommer(enCorbeille, cible))
            enCorbeille = cible;
        else
            (void)cvxFichierDeTravail::Renommer(infoCible, infoActuelle);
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

// A run killed between the trash's record and its move left a record and no item: an empty one
// (the record is written out once the item is in) or one of a working path. While a run of ours
// trashes this file, its working folder is there and held; once none is, the record goes.
void retirerFichesOrphelines(const QFileInfo& source)
{
    const QStringList dossiers =
        QDir(source.absolutePath())
            .entryList({QStringLiteral(".~cvx-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (std::any_of(dossiers.cbegin(), dossiers.cend(), [&source](const QString& dossier) {
            return cvxFichierDeTravail::EstNomDeTravail(dossier, source.fileName());
        }))
        return;
    const QString corbeille =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/");
    const QDir infos(corbeille + QStringLiteral("info"));
    const QString suffixe = QStringLiteral(".trashinfo");
    // A record renamed to a free name ("Film - 2.avi") still names the working path.
    const QFileInfoList fiches = infos.entryInfoList({u'*' + suffixe}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& fiche : fiches) {
        const QString nom = fiche.fileName().chopped(suffixe.size());
        if (QFileInfo::exists(corbeille + QStringLiteral("files/") + nom))
            continue;
        QFile lecture(fiche.absoluteFilePath());
        if (!lecture.open(QIODevice::ReadOnly))
            continue;
        const QByteArray contenu = lecture.readAll();
        lecture.close();
        bool travail = contenu.trimmed().isEmpty() && nom.startsWith(source.fileName());
        for (const QByteArray& ligne : contenu.split('\n')) {
            if (!ligne.startsWith("Path="))
                continue;
            const QFileInfo chemin(QUrl::fromPercentEncoding(ligne.mid(5).trimmed()));
            const QFileInfo dossier(chemin.absolutePath());
            travail = chemin.isAbsolute() && chemin.fileName() == source.fileName() &&
                      cvxFichierDeTravail::EstNomDeTravail(dossier.fileName(), source.fileName()) &&
                      dossier.absolutePath() == source.absolutePath();
        }
        if (travail)
            QFile::remove(fiche.absoluteFilePath());
    }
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

qint64 MoveToTrash(const QFileInfo& item, QString* place)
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
    const bool deplace = QFile::moveToTrash(chemin, &enCorbeille);
    if (QFileInfo::exists(chemin))
        return kCorbeilleEchec;
    if (deplace && !enCorbeille.isEmpty())
        donnerNomLibre(source.fileName(), avantNumero, apresNumero, enCorbeille);
    if (place && deplace)
        *place = enCorbeille;
    return kCorbeilleOK;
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
    // file's name, which the trash shows. A run killed before the move left such a folder, and one
    // killed as the trash's record took its name left that record's working file.
    cvxFichierDeTravail::RetirerRestes(source.absolutePath(), {source.fileName()});
    cvxFichierDeTravail::RetirerRestes(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                           QStringLiteral("/Trash/info"),
                                       {QStringLiteral("*.trashinfo")});
    retirerFichesOrphelines(source);
    const QString travail = cvxFichierDeTravail::NomDeTravail(source.absoluteFilePath());
    bool fait = false;
    cvxFichierDeTravail tenu;
    if (tenu.Creer(source.absolutePath(), [&] { return (fait = QDir().mkdir(travail)) ? travail : QString(); }) ||
        !fait) {
        if (fait)
            (void)QDir().rmdir(travail);
        return kCorbeilleEchec;
    }
    const auto retirerTravail = qScopeGuard([&travail] { (void)cvxDossierDuProgramme::Retirer(travail); });
    const QString copie = travail + u'/' + source.fileName();
    if (!copy(copie))
        return kCorbeilleEchec;
    QString enCorbeille;
    const qint64 code = MoveToTrash(QFileInfo(copie), &enCorbeille);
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
