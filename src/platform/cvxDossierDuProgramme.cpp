#include "cvxDossierDuProgramme.h"

#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcFichiers)

namespace cvxDossierDuProgramme {
namespace {

constexpr int kSousDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Descripteur
{
public:
    explicit Descripteur(int fd)
        : m_fd(fd)
    {
    }
    ~Descripteur()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

} // namespace

bool Lister(int dossier, std::vector<QByteArray>& liste)
{
    const int copie = ::dup(dossier);
    if (copie < 0)
        return false;
    DIR* flux = ::fdopendir(copie);
    if (!flux) {
        ::close(copie);
        return false;
    }
    // The copy shares the descriptor's place in the folder: read from its start.
    ::rewinddir(flux);
    while (const dirent* entree = ::readdir(flux)) {
        const QByteArray nom(entree->d_name);
        if (nom != "." && nom != "..")
            liste.push_back(nom);
    }
    ::closedir(flux);
    return true;
}

namespace {

bool retirerEntree(int dossier, const QByteArray& nom, bool sousDossiers);

bool viderDossier(int dossier, bool sousDossiers)
{
    std::vector<QByteArray> liste;
    if (!Lister(dossier, liste))
        return false;
    bool tout = true;
    for (const QByteArray& nom : liste)
        tout = retirerEntree(dossier, nom, sousDossiers) && tout;
    return tout;
}

bool retirerEntree(int dossier, const QByteArray& nom, bool sousDossiers)
{
    struct stat etat = {};
    if (::fstatat(dossier, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(etat.st_mode))
        return ::unlinkat(dossier, nom.constData(), 0) == 0 || errno == ENOENT;
    if (!sousDossiers)
        return true;
    const Descripteur sous(::openat(dossier, nom.constData(), kSousDossier));
    if (sous.fd() < 0) {
        // A link came in its place: it goes itself. Out of descriptors or refused: it stays whole.
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlinkat(dossier, nom.constData(), 0) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    struct stat ouvert = {};
    struct stat dessus = {};
    if (::fstat(sous.fd(), &ouvert) != 0 || ::fstat(dossier, &dessus) != 0 || ouvert.st_dev != dessus.st_dev)
        return false; // another file system mounted there is not ours to empty
    const bool tout = viderDossier(sous.fd(), true);
    // Only an empty folder is ever removed by name: one put in its place meanwhile loses nothing.
    return tout && (::unlinkat(dossier, nom.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// The folders made inside links for this run, held while the process lives; one per place.
QMutex gGarde;
QHash<QString, std::shared_ptr<cvxFichierDeTravail>>& tenus()
{
    static QHash<QString, std::shared_ptr<cvxFichierDeTravail>> dossiers;
    return dossiers;
}

// The path of the folder open as descripteur, as the system names it now.
QString cheminOuvert(int descripteur)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descripteur)).symLinkTarget();
}

QString dossierDansLeLien(const QString& lien, const QString& nom)
{
    const Descripteur cible(::open(QFile::encodeName(lien).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (cible.fd() < 0)
        return {};
    const QString dossier = cheminOuvert(cible.fd());
    if (dossier.isEmpty())
        return {};
    const QMutexLocker verrou(&gGarde);
    tenus().remove(lien);
    cvxFichierDeTravail::RetirerRestes(dossier, {nom});
    auto tenu = std::make_shared<cvxFichierDeTravail>();
    QString fait;
    const cvxError erreur = tenu->Creer(dossier, [&] {
        const QString chemin = cvxFichierDeTravail::NomDeTravail(QDir(dossier).filePath(nom));
        return ::mkdir(QFile::encodeName(chemin).constData(), 0700) == 0 ? (fait = chemin) : QString();
    });
    if (erreur || fait.isEmpty()) {
        if (!fait.isEmpty())
            (void)::rmdir(QFile::encodeName(fait).constData());
        return {};
    }
    qCInfo(lcFichiers).noquote() << QDir::toNativeSeparators(lien) << "is a link: it is left as it is, and"
                                 << QDir::toNativeSeparators(fait) << "is used in its place";
    tenus().insert(lien, tenu);
    return fait;
}

} // namespace

QString Preparer(const QString& parent, const QString& nom, Debut debut)
{
    if (parent.isEmpty())
        return {};
    const QString chemin = QDir(parent).filePath(nom);
    const Descripteur dessus(::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dessus.fd() < 0)
        return {};
    const QByteArray n = QFile::encodeName(nom);
    Descripteur dossier(::openat(dessus.fd(), n.constData(), kSousDossier));
    if (dossier.fd() < 0 && errno == ENOENT) {
        if (::mkdirat(dessus.fd(), n.constData(), 0777) != 0 && errno != EEXIST)
            return {};
        dossier.reset(::openat(dessus.fd(), n.constData(), kSousDossier));
    }
    if (dossier.fd() >= 0) {
        {
            const QMutexLocker verrou(&gGarde);
            tenus().remove(chemin);
        }
        if (debut == Debut::ViderFichiers)
            ViderFichiers(dossier.fd());
        return chemin;
    }
    struct stat etat = {};
    if (::fstatat(dessus.fd(), n.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(etat.st_mode))
        return {};
    return dossierDansLeLien(chemin, nom);
}

bool ViderFichiers(int dossier)
{
    return viderDossier(dossier, false);
}

bool Vider(int dossier)
{
    return viderDossier(dossier, true);
}

bool Retirer(int dossier, const QByteArray& nom)
{
    return retirerEntree(dossier, nom, true);
}

bool Retirer(const QString& chemin)
{
    const QFileInfo info(chemin);
    const Descripteur dossier(
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dossier.fd() < 0)
        return errno == ENOENT;
    return Retirer(dossier.fd(), QFile::encodeName(info.fileName()));
}

bool RetirerSiSien(const QString& chemin, const std::function<bool(const struct stat&)>& sien)
{
    const QFileInfo info(chemin);
    const Descripteur dossier(
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray nom = QFile::encodeName(info.fileName());
    struct stat etat = {};
    return dossier.fd() >= 0 && ::fstatat(dossier.fd(), nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) == 0 &&
           sien(etat) && ::unlinkat(dossier.fd(), nom.constData(), 0) == 0;
}

} // namespace cvxDossierDuProgramme
