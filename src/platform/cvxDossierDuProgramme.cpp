/*
 * Prepares the program's folders and empties or removes what is in them, working mostly through
 * open descriptors so that a name swapped for a link cannot lead the deletion elsewhere. Preparer
 * opens or creates a folder, and when a link stands at its name, makes a working folder inside the
 * link's target and holds it in a table guarded by a mutex. The removal functions share one
 * iterative walk, which stays on the mount it started from, carries on past what it cannot remove
 * and returns the first refusal. An entry that has already vanished counts as removed there,
 * whereas RetirerSiSien reports it as an error.
 */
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

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcFichiers)

namespace cvxDossierDuProgramme {
namespace {

// O_NOFOLLOW makes the open fail when a link stands at the name, with ELOOP or ENOTDIR; callers
// test for both before treating the entry as a link.
constexpr int kSousDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Sole owner of a descriptor, closed on destruction or reset. A negative value means the open
// failed and nothing is closed; copying is forbidden because two owners would close the same
// number twice.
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

// Reads the identity from the open descriptor, the empty path with AT_EMPTY_PATH meaning the
// descriptor itself. On failure errno is left for the caller to report.
bool Identifier(int descripteur, Identite& identite)
{
    struct statx etat = {};
    if (::statx(descripteur, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID,
                &etat) != 0)
        return false;
    identite.device = ::makedev(etat.stx_dev_major, etat.stx_dev_minor);
    identite.inode = etat.stx_ino;
    identite.mode = etat.stx_mode;
    // Birth time in nanoseconds: 2 s and 5 ns give 2000000005. File systems that don't record it
    // give -1.
    identite.naissance =
        (etat.stx_mask & STATX_BTIME) ? qint64(etat.stx_btime.tv_sec) * 1000000000 + etat.stx_btime.tv_nsec : -1;
    // 0 stands for an unknown mount, which MemeMontage relies on to choose its fallback.
    identite.montage = (etat.stx_mask & STATX_MNT_ID) ? etat.stx_mnt_id : 0;
    return true;
}

// Mount identifiers are compared first because a bind mount of the same file system keeps its
// device number. The device decides only when either identifier is unknown.
bool MemeMontage(const Identite& a, const Identite& b)
{
    if (a.montage != 0 && b.montage != 0)
        return a.montage == b.montage;
    return a.device == b.device;
}

bool Lister(int dossier, std::vector<QByteArray>& liste)
{
    // closedir closes the descriptor its stream was built on, so the stream gets a duplicate and
    // the caller's descriptor stays open.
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

cvxError refus(int numero, const QByteArray& ou)
{
    return {numero, {}, {}, QFile::decodeName(ou) + QStringLiteral(": ") + qt_error_string(numero)};
}

// A folder on the way down: its descriptor, its name in the one above, what it held when read.
struct Etage
{
    // The walk closes this for each level above the first; the root's descriptor belongs to the
    // caller.
    int fd = -1;
    QByteArray nom;
    std::vector<QByteArray> noms;
    std::size_t suivant = 0;
    Identite identite;
    // False once something below could not be removed, so that the folder's own removal isn't
    // tried.
    bool tout = true;
};

// Path relative to the folder being emptied: the root level is skipped, so levels root, "a", "b"
// and the name "c" give "a/b/c".
QByteArray cheminDans(const std::vector<Etage>& pile, const QByteArray& nom)
{
    QByteArray chemin;
    for (std::size_t i = 1; i < pile.size(); ++i)
        chemin += pile[i].nom + '/';
    return chemin + nom;
}

// One folder after the other, each held by its descriptor while what it holds goes: however deep a
// tree, the stack stays flat; its depth is bounded by the descriptors the process may open, and a
// folder it can't open stays, told.
cvxError viderDossier(int dossier, bool sousDossiers)
{
    Etage racine;
    racine.fd = dossier;
    if (!Identifier(dossier, racine.identite))
        return refus(errno, ".");
    if (!Lister(dossier, racine.noms))
        return refus(errno, ".");
    std::vector<Etage> pile;
    pile.push_back(std::move(racine));
    cvxError premier;
    // Marks the current level as incomplete and keeps the first refusal only; later ones don't
    // replace it, and the walk goes on.
    const auto rester = [&](int numero, const QByteArray& nom) {
        pile.back().tout = false;
        if (premier.isEmpty())
            premier = refus(numero, cheminDans(pile, nom));
    };
    while (true) {
        // Valid only until the stack changes, since a push may move the levels; each pass takes it
        // afresh.
        Etage& haut = pile.back();
        if (haut.suivant == haut.noms.size()) {
            if (pile.size() == 1)
                break;
            // The level is popped before its folder is removed, so that the back of the stack is
            // the parent: unlinkat and rester both work from there.
            Etage fini = std::move(pile.back());
            pile.pop_back();
            ::close(fini.fd);
            // Only an empty folder is ever removed by name: one put in its place meanwhile loses nothing.
            if (!fini.tout)
                pile.back().tout = false;
            else if (::unlinkat(pile.back().fd, fini.nom.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                rester(errno, fini.nom);
            continue;
        }
        // The index advances before the entry is handled, so every continue below moves on and a
        // stubborn entry is tried once.
        const QByteArray nom = haut.noms[haut.suivant++];
        struct stat etat = {};
        if (::fstatat(haut.fd, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                rester(errno, nom);
            continue;
        }
        if (!S_ISDIR(etat.st_mode)) {
            if (::unlinkat(haut.fd, nom.constData(), 0) != 0 && errno != ENOENT)
                rester(errno, nom);
            continue;
        }
        // With sousDossiers false, folders are passed over without a refusal, and the stack never
        // grows beyond the root.
        if (!sousDossiers)
            continue;
        const int sous = ::openat(haut.fd, nom.constData(), kSousDossier);
        if (sous < 0) {
            // A link came in its place: it goes itself. Out of descriptors or refused: it stays whole.
            if (errno == ELOOP || errno == ENOTDIR) {
                if (::unlinkat(haut.fd, nom.constData(), 0) != 0 && errno != ENOENT)
                    rester(errno, nom);
            } else if (errno != ENOENT) {
                rester(errno, nom);
            }
            continue;
        }
        Etage etage;
        etage.fd = sous;
        etage.nom = nom;
        if (!Identifier(sous, etage.identite) || !Lister(sous, etage.noms)) {
            rester(errno, nom);
            ::close(sous);
            continue;
        }
        // Another file system, or a bind mount of any folder, is not ours to empty.
        if (!MemeMontage(etage.identite, haut.identite)) {
            // No call failed here, so the code EXDEV is supplied to give the refusal a reason.
            rester(EXDEV, nom);
            ::close(sous);
            continue;
        }
        pile.push_back(std::move(etage));
    }
    return premier;
}

// Removes one entry of the open folder, whatever its type. A folder is emptied through its own
// descriptor first, and removed by name only if nothing in it was refused.
cvxError retirerEntree(int dossier, const QByteArray& nom)
{
    struct stat etat = {};
    if (::fstatat(dossier, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? cvxError{} : refus(errno, nom);
    if (!S_ISDIR(etat.st_mode))
        return ::unlinkat(dossier, nom.constData(), 0) == 0 || errno == ENOENT ? cvxError{} : refus(errno, nom);
    const Descripteur sous(::openat(dossier, nom.constData(), kSousDossier));
    if (sous.fd() < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlinkat(dossier, nom.constData(), 0) == 0 || errno == ENOENT ? cvxError{} : refus(errno, nom);
        return errno == ENOENT ? cvxError{} : refus(errno, nom);
    }
    Identite ouvert;
    Identite dessus;
    if (!Identifier(sous.fd(), ouvert) || !Identifier(dossier, dessus))
        return refus(errno, nom);
    if (!MemeMontage(ouvert, dessus))
        return refus(EXDEV, nom);
    if (cvxError reste = viderDossier(sous.fd(), true)) {
        // viderDossier names paths relative to the folder it emptied, so the folder's name goes in
        // front: "a/b: reason" becomes "nom/a/b: reason".
        reste.detail = QFile::decodeName(nom) + u'/' + reste.detail;
        return reste;
    }
    return ::unlinkat(dossier, nom.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT ? cvxError{} : refus(errno, nom);
}

// The folders made inside links for this run, held while the process lives; one per place.
QMutex gGarde;
// Keyed by the link's path. Callers hold gGarde while they use the table.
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
    // Opened without O_NOFOLLOW, unlike the other folders, because the link's target is what is
    // wanted. A link that leads to no folder gives an empty result.
    const Descripteur cible(::open(QFile::encodeName(lien).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (cible.fd() < 0)
        return {};
    const QString dossier = cheminOuvert(cible.fd());
    if (dossier.isEmpty())
        return {};
    // Held to the end, so that two threads preparing the same link can't interleave the clean-up,
    // the creation and the insertion.
    const QMutexLocker verrou(&gGarde);
    tenus().remove(lien);
    cvxFichierDeTravail::RetirerRestes(dossier, {nom});
    auto tenu = std::make_shared<cvxFichierDeTravail>();
    QString fait;
    const QString chemin = cvxFichierDeTravail::NomDeTravail(QDir(dossier).filePath(nom));
    const cvxError erreur = tenu->Creer(chemin, [&] {
        if (::mkdir(QFile::encodeName(chemin).constData(), 0700) != 0)
            return false;
        // Set only once mkdir has succeeded, so the failure path below removes nothing but a
        // folder made by this call.
        fait = chemin;
        return true;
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

// Returns the path to use, or an empty string on failure. It equals parent/nom when a real folder
// stands there, and lies inside the link's target when nom is a link.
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
        // EEXIST is accepted because another process may have created the entry since the open;
        // the second open then decides whether it is a folder.
        if (::mkdirat(dessus.fd(), n.constData(), 0777) != 0 && errno != EEXIST)
            return {};
        dossier.reset(::openat(dessus.fd(), n.constData(), kSousDossier));
    }
    if (dossier.fd() >= 0) {
        {
            const QMutexLocker verrou(&gGarde);
            // A real folder stands at this path now, so a working folder held from when it was a
            // link is let go.
            tenus().remove(chemin);
        }
        // Emptying is best effort: a file that stays doesn't prevent the folder from being used.
        if (debut == Debut::ViderFichiers)
            (void)ViderFichiers(dossier.fd());
        return chemin;
    }
    struct stat etat = {};
    if (::fstatat(dessus.fd(), n.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(etat.st_mode))
        return {};
    return dossierDansLeLien(chemin, nom);
}

bool PreparerPrive(const QString& chemin)
{
    if (chemin.isEmpty())
        return false;
    const QString dossier = QDir::cleanPath(QFileInfo(chemin).absoluteFilePath());
    QStringList manquants;
    struct stat etat = {};
    // Climbs until an ancestor exists, putting each missing one in front so that parents are
    // created first: if only /a exists, /a/b/c gives /a/b then /a/b/c. The root is its own parent,
    // which ends the climb.
    for (QString courant = dossier; ::lstat(QFile::encodeName(courant).constData(), &etat) != 0 && errno == ENOENT;) {
        manquants.prepend(courant);
        const QString dessus = QFileInfo(courant).absolutePath();
        if (dessus == courant)
            break;
        courant = dessus;
    }
    for (const QString& manquant : std::as_const(manquants))
        if (::mkdir(QFile::encodeName(manquant).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    const QByteArray nom = QFile::encodeName(dossier);
    if (::stat(nom.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode))
        return false;
    // Group and other permissions are removed from a folder that already existed, 0755 becoming
    // 0700, but only if the effective user owns it; a failed chmod doesn't change the result.
    if (etat.st_uid == ::geteuid() && (etat.st_mode & 077) != 0)
        (void)::chmod(nom.constData(), etat.st_mode & 07700);
    return true;
}

cvxError ViderFichiers(int dossier)
{
    return viderDossier(dossier, false);
}

cvxError Vider(int dossier)
{
    return viderDossier(dossier, true);
}

cvxError Retirer(int dossier, const QByteArray& nom)
{
    return retirerEntree(dossier, nom);
}

cvxError Retirer(const QString& chemin)
{
    const QFileInfo info(chemin);
    const Descripteur dossier(
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A missing parent means the entry is already gone, which counts as success.
    if (dossier.fd() < 0)
        return errno == ENOENT ? cvxError{} : refus(errno, QFile::encodeName(info.absolutePath()));
    return Retirer(dossier.fd(), QFile::encodeName(info.fileName()));
}

// Removes a non-folder entry only if sien accepts its status. The steps are judge, move aside,
// check that the moved entry is the one judged, then delete; when the check or the deletion fails,
// a rename back to the old name is attempted.
cvxError RetirerSiSien(const QString& chemin, const std::function<bool(const struct stat&)>& sien)
{
    const QFileInfo info(chemin);
    const QByteArray nom = QFile::encodeName(info.fileName());
    const Descripteur dossier(
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dossier.fd() < 0)
        return refus(errno, QFile::encodeName(info.absolutePath()));
    // Judged through a descriptor of the entry itself, never through its name again.
    const Descripteur entree(::openat(dossier.fd(), nom.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat juge = {};
    if (entree.fd() < 0 || ::fstat(entree.fd(), &juge) != 0)
        return refus(errno, nom);
    if (S_ISDIR(juge.st_mode) || !sien(juge))
        return refus(EEXIST, nom);
    // What stands at the name now moves aside in one step; only if that is the entry judged does it go.
    // It is noted under its working name first, that name held until the entry has gone, so that a
    // kill between leaves an item the next clean-up proves and no clean-up takes it meanwhile.
    const QString travail = cvxFichierDeTravail::NomDeTravail(chemin);
    const QByteArray aside = QFile::encodeName(QFileInfo(travail).fileName());
    struct stat ici = {};
    cvxFichierDeTravail::Tenue tenue;
    if (::fstat(dossier.fd(), &ici) == 0)
        (void)tenue.Prendre(quint64(ici.st_dev), quint64(ici.st_ino), aside, false);
    cvxFichierDeTravail::NoterSousNom(entree.fd(), travail);
    // RENAME_NOREPLACE makes the move fail if the working name is already taken, instead of
    // overwriting what is there.
    if (::renameat2(dossier.fd(), nom.constData(), dossier.fd(), aside.constData(), RENAME_NOREPLACE) != 0) {
        // Saved at once, since the calls that follow may change errno before the refusal is built.
        const int numero = errno;
        cvxFichierDeTravail::Oublier(entree.fd());
        return refus(numero, nom);
    }
    struct stat deplace = {};
    // Device and inode together identify the entry. A mismatch means the name was given to
    // something else after the judgement, so that newcomer is moved back, without replacing
    // anything that has since taken the name.
    if (::fstatat(dossier.fd(), aside.constData(), &deplace, AT_SYMLINK_NOFOLLOW) != 0 ||
        deplace.st_dev != juge.st_dev || deplace.st_ino != juge.st_ino) {
        (void)::renameat2(dossier.fd(), aside.constData(), dossier.fd(), nom.constData(), RENAME_NOREPLACE);
        cvxFichierDeTravail::Oublier(entree.fd());
        return refus(EEXIST, nom);
    }
    if (::unlinkat(dossier.fd(), aside.constData(), 0) != 0) {
        const int numero = errno;
        (void)::renameat2(dossier.fd(), aside.constData(), dossier.fd(), nom.constData(), RENAME_NOREPLACE);
        cvxFichierDeTravail::Oublier(entree.fd());
        return refus(numero, nom);
    }
    cvxFichierDeTravail::Oublier(entree.fd());
    return {};
}

} // namespace cvxDossierDuProgramme
