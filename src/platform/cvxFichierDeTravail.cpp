#include "cvxFichierDeTravail.h"

#include "cvxDossierDuProgramme.h"
#include "cvxLockWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFichiers, "cvx.platform.files", QtInfoMsg)

namespace {

// A dot hides the item; the tilde and the program's short name make a name no person gives a file.
const QString kMarque = QStringLiteral(".~cvx-");
constexpr int kAleatoire = 8;
// A file name's bytes on the disks we write to.
constexpr qsizetype kNomMax = 255;

int ouvrir(const QString& chemin)
{
    // A link is never ours: it is neither followed nor held.
    return ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

int ouvrirDossier(const QString& dossier)
{
    return ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
}

int verrouiller(int descripteur, int mode)
{
    int retour = 0;
    do
        retour = ::flock(descripteur, mode);
    while (retour != 0 && errno == EINTR);
    return retour;
}

cvxError echec(const QString& chemin, int numero)
{
    return {numero,
            {},
            QStringLiteral("%1 could not be locked").arg(QDir::toNativeSeparators(chemin)),
            qt_error_string(numero)};
}

cvxError erreurSysteme(int numero)
{
    return {numero, {}, {}, qt_error_string(numero)};
}

cvxError erreurFichier(const QFileDevice& f)
{
    return {f.error() != QFileDevice::NoError ? f.error() : QFileDevice::UnspecifiedError, {}, {}, f.errorString()};
}

// The runs of this thread under way, and whether their line was said.
thread_local int tSeries = 0;
thread_local bool tSerieDite = false;

// Said once for each folder: a run writes thousands of posters into one. Said once for a run
// under way, which may write each film into a folder of its own.
void direSansVerrou(const QString& dossier, int numero)
{
    static QMutex garde;
    static QSet<QString> dits;
    if (tSeries > 0) {
        if (tSerieDite)
            return;
        tSerieDite = true;
    } else {
        const QMutexLocker verrou(&garde);
        if (dits.contains(dossier))
            return;
        dits.insert(dossier);
    }
    qCWarning(lcFichiers).noquote() << "the file that holds the working items refuses locks (" +
                                           qt_error_string(numero) + "): those of"
                                    << QDir::toNativeSeparators(dossier) << "are written unheld, and never cleaned up";
}

// The target's name as it stands in a working name: cut, when it is long, so that the whole name
// stays within what a disk takes. A clean-up of that target cuts it the same way.
QString nomCoupe(const QString& nom)
{
    const qsizetype place = kNomMax - kMarque.size() - 1 - kAleatoire;
    QString coupe = nom;
    while (coupe.toUtf8().size() > place) {
        coupe.chop(1);
        if (!coupe.isEmpty() && coupe.back().isHighSurrogate())
            coupe.chop(1);
    }
    return coupe;
}

QString aleatoire()
{
    static const char kCaracteres[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString texte;
    for (int i = 0; i < kAleatoire; ++i)
        texte += QLatin1Char(kCaracteres[QRandomGenerator::global()->bounded(int(sizeof kCaracteres - 1))]);
    return texte;
}

// The file a link names, as QSaveFile writes through it; the path itself otherwise.
QString cibleReelle(const QString& cible)
{
    QFileInfo info(cible);
    for (int saut = 0; info.isSymLink() && saut < 40; ++saut)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

QString motif(const QString& nom)
{
    QString expression;
    const QStringList morceaux = nom.split(QLatin1Char('*'));
    for (qsizetype i = 0; i < morceaux.size(); ++i) {
        if (i > 0)
            expression += QLatin1String(".*");
        expression += QRegularExpression::escape(morceaux.size() == 1 ? nomCoupe(morceaux[i]) : morceaux[i]);
    }
    return expression;
}

// The files SQLite keeps beside a database while it writes it.
constexpr const char* kCompagnons[] = {"-journal", "-wal", "-shm"};

QRegularExpression nomsDeTravail(const QStringList& noms)
{
    QStringList motifs;
    for (const QString& nom : noms)
        motifs << motif(nom);
    return QRegularExpression(QStringLiteral("\\A") + QRegularExpression::escape(kMarque) + QStringLiteral("(?:") +
                                  motifs.join(u'|') + QStringLiteral(")\\.[A-Za-z0-9]{") + QString::number(kAleatoire) +
                                  QStringLiteral("}\\z"),
                              QRegularExpression::DotMatchesEverythingOption);
}

// Gives the file at travail the name cible in one step. rename(2) replaces an older file so.
// Without replacing, a disk that can't rename so gives the file its second name, which a file
// already there refuses.
cvxError renommer(const QString& travail, const QString& cible, bool remplacer)
{
    const QByteArray de = QFile::encodeName(travail);
    const QByteArray vers = QFile::encodeName(cible);
    int retour = remplacer ? ::rename(de.constData(), vers.constData())
                           : ::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, vers.constData(), RENAME_NOREPLACE);
    if (retour != 0 && !remplacer && (errno == EINVAL || errno == ENOSYS)) {
        retour = ::link(de.constData(), vers.constData());
        if (retour == 0)
            (void)::unlink(de.constData());
    }
    return retour != 0 ? erreurSysteme(errno) : cvxError{};
}

// Whether both paths name one regular file on disk: two links of it.
bool memeFichier(const QByteArray& a, const QByteArray& b)
{
    struct stat ea = {};
    struct stat eb = {};
    return ::lstat(a.constData(), &ea) == 0 && ::lstat(b.constData(), &eb) == 0 && S_ISREG(ea.st_mode) &&
           ea.st_dev == eb.st_dev && ea.st_ino == eb.st_ino;
}

// The record of the items the program made, in a folder of the data folder that only the person
// can write: a name is no proof, anyone who can write a shared folder can give a person's folder
// the marker. One line per event, appended whole under the record's lock:
//   "? fdev fino time name folder companion contents": an item is about to be made under that name
//      in the folder of that device and inode (path given), at that time; written before the item
//      exists, while its maker holds its name, so that no moment leaves an item nothing names;
//   "x fdev fino name": it was not made after all;
//   "+ dev ino birth token name fdev fino folder": it was made, with its own device, inode, birth
//      and a random token also put in its extended attributes where the disk takes them;
//   "- dev ino": it went, or took its target's place.
// Names, paths and contents are hex, "-" when empty. The record keeps only what may still need
// cleaning: past a bound it is written again with the notes whose items are there or still being
// made, so it stays small whatever the program writes.
namespace registre {

constexpr const char* kAttribut = "user.cvx-item";
constexpr const char* kNom = "record";
constexpr const char* kNomNeuf = "record.new";
constexpr qint64 kSeuil = 64 * 1024;
// What a file system's coarser clock may put a birth before the time noted just ahead of it.
constexpr qint64 kEcartHorloge = 2'000'000'000;

QMutex gGarde;
QString gDossier;
// The size past which the record is written again: the bound, or twice what it held last time.
qint64 gSeuil = kSeuil;

// The holds of working names, beside the record: its own lock, apart from gGarde, which a note holds
// while it asks whether a name is held.
constexpr const char* kTenues = "holds";
QMutex gGardeTenues;
QByteArray gTenues; // the file's path; empty while no record is kept

// The byte of the holds file for a name of a folder: the same in every process and every build
// (FNV-1a), within what a lock's offset takes. Two names that draw one byte only hold each other off.
off_t decalage(quint64 device, quint64 inode, const QByteArray& nom)
{
    quint64 h = 14695981039346656037ULL;
    const auto melanger = [&h](const void* octets, size_t taille) {
        for (size_t i = 0; i < taille; ++i) {
            h ^= static_cast<const unsigned char*>(octets)[i];
            h *= 1099511628211ULL;
        }
    };
    melanger(&device, sizeof device);
    melanger(&inode, sizeof inode);
    melanger(nom.constData(), size_t(nom.size()));
    return off_t(h & 0x3fffffffffffffffULL);
}

// The holds file, open for one holder, when it is a file of the person's that nobody else can open;
// -1 otherwise, numero saying why: 0 where no record is kept (no clean-up removes anything then).
int ouvrirTenues(int& numero)
{
    QByteArray chemin;
    {
        const QMutexLocker garde(&gGardeTenues);
        chemin = gTenues;
    }
    numero = 0;
    if (chemin.isEmpty())
        return -1;
    const int fichier = ::open(chemin.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fichier < 0) {
        numero = errno == ENOENT ? 0 : errno;
        return -1;
    }
    struct stat etat = {};
    if (::fstat(fichier, &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_uid != ::geteuid() ||
        (etat.st_mode & 077) != 0) {
        ::close(fichier);
        numero = EPERM;
        return -1;
    }
    return fichier;
}

using Cle = std::pair<quint64, quint64>;

struct Note
{
    qint64 naissance = -1;
    QByteArray jeton;
    QByteArray nom;     // the item's name when it was made
    QByteArray dossier; // its folder's path then; empty in notes of earlier versions
    quint64 dossierDevice = 0;
    quint64 dossierInode = 0;
};

// An item announced before it is made: a working item of the marker, or an entry that another part
// makes for the program (the trash's record of an item) and that stands only beside its companion.
struct Annonce
{
    qint64 temps = 0;
    QByteArray dossier;
    QByteArray compagnon; // the path that makes the entry whole; empty for a working item
    QByteArray contenu;   // what the entry holds once whole, should it stand empty beside its companion
    Cle existante{0, 0};  // the entry's device and inode when it stood there already
};

struct Registre
{
    QHash<Cle, Note> notes;
    QHash<QByteArray, Annonce> annonces; // by "fdev fino name"
};

QByteArray enHex(const QByteArray& octets)
{
    return octets.isEmpty() ? QByteArray("-") : octets.toHex();
}

QByteArray deHex(const QByteArray& champ)
{
    return champ == "-" ? QByteArray() : QByteArray::fromHex(champ);
}

QByteArray nombre(quint64 n)
{
    return QByteArray::number(n);
}

QByteArray cleAnnonce(quint64 device, quint64 inode, const QByteArray& nom)
{
    return nombre(device) + ' ' + nombre(inode) + ' ' + enHex(nom);
}

// Now, as the file systems stamp a file they make (the coarse clock).
qint64 maintenant()
{
    timespec t = {};
    (void)::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void lireLignes(const QByteArray& texte, Registre& registre)
{
    for (const QByteArray& ligne : texte.split('\n')) {
        const QList<QByteArray> champs = ligne.split(' ');
        if (champs.size() < 3)
            continue;
        const Cle c{champs[1].toULongLong(), champs[2].toULongLong()};
        if (champs[0] == "+" && (champs.size() == 6 || champs.size() == 9)) {
            Note note{champs[3].toLongLong(), champs[4], deHex(champs[5]), {}, 0, 0};
            if (champs.size() == 9) {
                note.dossierDevice = champs[6].toULongLong();
                note.dossierInode = champs[7].toULongLong();
                note.dossier = deHex(champs[8]);
                registre.annonces.remove(champs[6] + ' ' + champs[7] + ' ' + champs[5]);
            }
            registre.notes.insert(c, note);
        } else if (champs[0] == "-") {
            registre.notes.remove(c);
        } else if (champs[0] == "?" && (champs.size() == 8 || champs.size() == 10)) {
            registre.annonces.insert(
                champs[1] + ' ' + champs[2] + ' ' + champs[4],
                {champs[3].toLongLong(), deHex(champs[5]), deHex(champs[6]), deHex(champs[7]),
                 champs.size() == 10 ? Cle{champs[8].toULongLong(), champs[9].toULongLong()} : Cle{0, 0}});
        } else if (champs[0] == "x" && champs.size() == 4) {
            registre.annonces.remove(champs[1] + ' ' + champs[2] + ' ' + champs[3]);
        }
    }
}

QByteArray ligneNote(const Cle& c, const Note& n)
{
    QByteArray ligne = "+ " + nombre(c.first) + ' ' + nombre(c.second) + ' ' + QByteArray::number(n.naissance) + ' ' +
                       n.jeton + ' ' + enHex(n.nom);
    if (!n.dossier.isEmpty())
        ligne += ' ' + nombre(n.dossierDevice) + ' ' + nombre(n.dossierInode) + ' ' + enHex(n.dossier);
    return ligne + '\n';
}

QByteArray ligneAnnonce(const QByteArray& cle, const Annonce& a)
{
    const QList<QByteArray> champs = cle.split(' ');
    QByteArray ligne = "? " + champs[0] + ' ' + champs[1] + ' ' + QByteArray::number(a.temps) + ' ' + champs[2] + ' ' +
                       enHex(a.dossier) + ' ' + enHex(a.compagnon) + ' ' + enHex(a.contenu);
    if (a.existante.second != 0)
        ligne += ' ' + nombre(a.existante.first) + ' ' + nombre(a.existante.second);
    return ligne + '\n';
}

bool existe(const QByteArray& chemin, struct stat& etat)
{
    return ::lstat(chemin.constData(), &etat) == 0;
}

// Whether a maker holds that name of the folder: from before its announce until its item has gone
// or taken its place, it does. Where the holds can't tell, the note stays.
bool nomTenu(quint64 device, quint64 inode, const QByteArray& nom)
{
    cvxFichierDeTravail::Tenue essai;
    return essai.Prendre(device, inode, nom, true) != cvxFichierDeTravail::Tenue::Issue::Tenue;
}

// Keeps only what may still need cleaning: an item noted that is still there as it was made, an
// item announced that is there or whose name a maker holds, an entry not yet whole.
void garderUtile(Registre& registre)
{
    for (auto it = registre.notes.begin(); it != registre.notes.end();) {
        struct stat etat = {};
        // A file noted before it takes its working name is there once its maker lets the folder go.
        const bool utile = it->dossier.isEmpty() ||
                           (existe(it->dossier + '/' + it->nom, etat)
                                ? quint64(etat.st_dev) == it.key().first && quint64(etat.st_ino) == it.key().second
                                : nomTenu(it->dossierDevice, it->dossierInode, it->nom));
        it = utile ? std::next(it) : registre.notes.erase(it);
    }
    for (auto it = registre.annonces.begin(); it != registre.annonces.end();) {
        struct stat etat = {};
        struct stat sien = {};
        bool utile = false;
        const QList<QByteArray> champs = it.key().split(' ');
        const QByteArray nom = deHex(champs[2]);
        if (existe(it->dossier + '/' + nom, etat))
            utile = it->compagnon.isEmpty() || !existe(it->compagnon, sien) ||
                    (etat.st_size == 0 && !it->contenu.isEmpty());
        else
            utile = nomTenu(champs[0].toULongLong(), champs[1].toULongLong(), nom);
        it = utile ? std::next(it) : registre.annonces.erase(it);
    }
}

QByteArray texteDe(const Registre& registre)
{
    QByteArray texte;
    for (auto it = registre.notes.cbegin(); it != registre.notes.cend(); ++it)
        texte += ligneNote(it.key(), it.value());
    for (auto it = registre.annonces.cbegin(); it != registre.annonces.cend(); ++it)
        texte += ligneAnnonce(it.key(), it.value());
    return texte;
}

bool lireTout(int fichier, QByteArray& texte)
{
    texte.clear();
    char tampon[65536];
    for (off_t ou = 0;;) {
        const ssize_t lu = ::pread(fichier, tampon, sizeof tampon, ou);
        if (lu < 0 && errno == EINTR)
            continue;
        if (lu < 0)
            return false;
        if (lu == 0)
            return true;
        texte.append(tampon, lu);
        ou += lu;
    }
}

// The record's folder and file, kept open between notes (a note is then a lock, a write and an
// unlock), for the process that opened them: a child of a fork shares the parent's lock and opens
// its own.
struct Ouvert
{
    QString pour; // gDossier when they were opened
    pid_t par = 0;
    int dossier = -1;
    int fichier = -1;
    qint64 taille = 0; // the record's size when it was last locked
};
Ouvert gOuvert;

void fermerFichier()
{
    if (gOuvert.fichier >= 0 && gOuvert.par == ::getpid())
        ::close(gOuvert.fichier);
    gOuvert.fichier = -1;
}

void fermer()
{
    fermerFichier();
    if (gOuvert.dossier >= 0 && gOuvert.par == ::getpid())
        ::close(gOuvert.dossier);
    gOuvert = {};
}

// The record's lock is its open description's, as flock's is, but a lock of the file's bytes: the
// items' holds are counted apart from it. Only the person's processes can open the record, and each
// holds it for a note or a rewrite; a wait for it is bounded all the same. A holder that keeps it
// past the bound costs one bound: until the record is had again, it is tried once, not waited for,
// and what the program makes meanwhile goes unnoted (so no clean-up removes it), which the log says.
bool gRegistreGarde = false;

int verrouillerRegistre(int fichier, short type)
{
    const int attente = type == F_UNLCK || gRegistreGarde ? 0 : cvxLockWait::kBoundMs;
    int numero = cvxLockWait::Ofd(fichier, type, 0, 0, attente);
    // A kernel without such locks (before 3.15): the file's flock.
    if (numero == EINVAL)
        numero = type == F_UNLCK ? (verrouiller(fichier, LOCK_UN) == 0 ? 0 : errno)
                                 : cvxLockWait::Flock(fichier, LOCK_EX, attente);
    if (type == F_UNLCK)
        return numero == 0 ? 0 : -1;
    if (cvxLockWait::Held(numero) && !gRegistreGarde) {
        gRegistreGarde = true;
        // The holder's number, where the kernel tells it (a lock of a process's own, not of a description).
        struct flock qui = {};
        qui.l_type = F_WRLCK;
        qui.l_whence = SEEK_SET;
        const QString holder = ::fcntl(fichier, F_OFD_GETLK, &qui) == 0 && qui.l_type != F_UNLCK && qui.l_pid > 0
                                   ? QStringLiteral(" (process %1)").arg(qui.l_pid)
                                   : QString();
        qCWarning(lcFichiers).noquote() << QDir::toNativeSeparators(gDossier + QLatin1Char('/') + QLatin1String(kNom))
                                        << "is held by another process of this user" + holder << "past"
                                        << cvxLockWait::kBoundMs
                                        << "ms: what the program makes is not noted, nor cleaned up, until it lets go";
    } else if (numero == 0 && gRegistreGarde) {
        gRegistreGarde = false;
        qCInfo(lcFichiers).noquote() << QDir::toNativeSeparators(gDossier + QLatin1Char('/') + QLatin1String(kNom))
                                     << "was let go";
    }
    return numero == 0 ? 0 : -1;
}

void relacher(int fichier)
{
    (void)verrouillerRegistre(fichier, F_UNLCK);
}

// The record, open and locked, while its folder and itself are the person's alone (looked at when
// they are opened, and each time before it proves anything); -1 otherwise. A record written again
// by another process meanwhile is the one at its name, locked afresh.
int ouvrir(bool pourProuver = false)
{
    if (gOuvert.pour != gDossier || gOuvert.par != ::getpid())
        fermer();
    if (gDossier.isEmpty())
        return -1;
    for (int essai = 0; essai < 8; ++essai) {
        struct stat etat = {};
        if (gOuvert.dossier < 0) {
            const int dossier =
                ::open(QFile::encodeName(gDossier).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (dossier < 0)
                return -1;
            if (::fstat(dossier, &etat) != 0 || etat.st_uid != ::geteuid() || (etat.st_mode & 022) != 0) {
                ::close(dossier);
                return -1;
            }
            gOuvert = {gDossier, ::getpid(), dossier, -1};
        }
        if (gOuvert.fichier < 0) {
            const int fichier =
                ::openat(gOuvert.dossier, kNom, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fichier < 0 || ::fstat(fichier, &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_uid != ::geteuid() ||
                (etat.st_mode & 022) != 0) {
                if (fichier >= 0)
                    ::close(fichier);
                fermer();
                return -1;
            }
            gOuvert.fichier = fichier;
        }
        if (verrouillerRegistre(gOuvert.fichier, F_WRLCK) != 0) {
            fermer();
            return -1;
        }
        // Still the person's alone, and still the record at its name.
        struct stat dossier = {};
        struct stat nomme = {};
        if (::fstat(gOuvert.fichier, &etat) != 0 ||
            (pourProuver &&
             (::fstat(gOuvert.dossier, &dossier) != 0 || dossier.st_uid != ::geteuid() ||
              (dossier.st_mode & 022) != 0 || etat.st_uid != ::geteuid() || (etat.st_mode & 022) != 0))) {
            relacher(gOuvert.fichier);
            fermer();
            return -1;
        }
        // Written again by another process, the record this one holds has no name any more.
        if (etat.st_nlink > 0 && (!pourProuver || (::fstatat(gOuvert.dossier, kNom, &nomme, AT_SYMLINK_NOFOLLOW) == 0 &&
                                                   nomme.st_dev == etat.st_dev && nomme.st_ino == etat.st_ino))) {
            gOuvert.taille = etat.st_size;
            return gOuvert.fichier;
        }
        relacher(gOuvert.fichier);
        fermerFichier();
    }
    return -1;
}

// Writes the record again with what it still holds of use, under its lock: a new file that takes
// its name in one step, so that a kill half-way loses no note.
void reecrire(Registre& registre)
{
    garderUtile(registre);
    const QByteArray texte = texteDe(registre);
    const int neuf = ::openat(gOuvert.dossier, kNomNeuf, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ecrit = neuf >= 0;
    for (qsizetype fait = 0; ecrit && fait < texte.size();) {
        const ssize_t n = ::write(neuf, texte.constData() + fait, size_t(texte.size() - fait));
        ecrit = n > 0;
        fait += n > 0 ? n : 0;
    }
    if (neuf >= 0)
        ::close(neuf);
    if (ecrit && ::renameat(gOuvert.dossier, kNomNeuf, gOuvert.dossier, kNom) == 0)
        gSeuil = std::max(kSeuil, 2 * qint64(texte.size()));
}

// Appends lignes whole; past the bound, writes the record again with what it still holds.
void ajouter(const QByteArray& lignes)
{
    const QMutexLocker garde(&gGarde);
    const int fichier = ouvrir();
    if (fichier < 0)
        return;
    const ssize_t ecrit = ::write(fichier, lignes.constData(), size_t(lignes.size()));
    QByteArray texte;
    if (gOuvert.taille + std::max<ssize_t>(ecrit, 0) > gSeuil && lireTout(fichier, texte)) {
        Registre registre;
        lireLignes(texte, registre);
        reecrire(registre);
    }
    relacher(fichier);
}

// Writes the record again now, with what it still holds of use.
void resserrer()
{
    const QMutexLocker garde(&gGarde);
    const int fichier = ouvrir();
    if (fichier < 0)
        return;
    QByteArray texte;
    if (lireTout(fichier, texte)) {
        Registre registre;
        lireLignes(texte, registre);
        reecrire(registre);
    }
    relacher(fichier);
}

// The folder an item is made in, as the record names it.
struct Dossier
{
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray chemin;
    [[nodiscard]] bool connu() const { return !chemin.isEmpty(); }
};

Dossier dossierDe(int descripteur, const QString& chemin)
{
    struct stat etat = {};
    if (descripteur < 0 || ::fstat(descripteur, &etat) != 0)
        return {};
    return {quint64(etat.st_dev), quint64(etat.st_ino), QFile::encodeName(QFileInfo(chemin).absoluteFilePath())};
}

Dossier dossierDe(const QString& chemin)
{
    struct stat etat = {};
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return {};
    return {quint64(etat.st_dev), quint64(etat.st_ino), QFile::encodeName(QFileInfo(chemin).absoluteFilePath())};
}

QByteArray nomDe(const QString& chemin)
{
    return QFile::encodeName(QFileInfo(chemin).fileName());
}

// Notes, before it exists, the item nom that is about to be made in dossier.
void annoncer(const Dossier& dossier, const QByteArray& nom, const QByteArray& compagnon = {},
              const QByteArray& contenu = {}, Cle existante = {0, 0})
{
    if (dossier.connu())
        ajouter(ligneAnnonce(cleAnnonce(dossier.device, dossier.inode, nom),
                             {maintenant(), dossier.chemin, compagnon, contenu, existante}));
}

QByteArray ligneRenonce(quint64 device, quint64 inode, const QByteArray& nom)
{
    return "x " + cleAnnonce(device, inode, nom) + '\n';
}

// The item announced was not made.
void renoncer(const Dossier& dossier, const QByteArray& nom)
{
    if (dossier.connu())
        ajouter(ligneRenonce(dossier.device, dossier.inode, nom));
}

QByteArray cle(const cvxDossierDuProgramme::Identite& id)
{
    return nombre(id.device) + ' ' + nombre(id.inode);
}

QByteArray ligneFaite(int descripteur, const QByteArray& nom, const Dossier& dossier)
{
    cvxDossierDuProgramme::Identite id;
    if (!cvxDossierDuProgramme::Identifier(descripteur, id))
        return {};
    QByteArray jeton = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (::fsetxattr(descripteur, kAttribut, jeton.constData(), size_t(jeton.size()), 0) != 0)
        jeton = "-";
    return ligneNote({id.device, id.inode}, {id.naissance, jeton, nom, dossier.chemin, dossier.device, dossier.inode});
}

// Notes the item open as descripteur, of that path, made in dossier, as the program's.
void noter(int descripteur, const QString& chemin, const Dossier& dossier)
{
    const QByteArray ligne = ligneFaite(descripteur, nomDe(chemin), dossier);
    if (!ligne.isEmpty())
        ajouter(ligne);
}

// The item open as descripteur is the program's no more: it went, or it took its target's place.
// Said after the step, so that an item under its working name is always noted; a kill right after
// a placing leaves a note of a name that nothing has any more, which the record drops when it is
// written again.
void oublier(int descripteur)
{
    cvxDossierDuProgramme::Identite id;
    if (!cvxDossierDuProgramme::Identifier(descripteur, id))
        return;
    (void)::fremovexattr(descripteur, kAttribut);
    ajouter("- " + cle(id) + '\n');
}

// What the record holds now; false when there is no record the person alone can write.
bool lire(Registre& registre)
{
    const QMutexLocker garde(&gGarde);
    const int fichier = ouvrir(true);
    if (fichier < 0)
        return false;
    QByteArray texte;
    const bool lu = lireTout(fichier, texte);
    relacher(fichier);
    if (lu)
        lireLignes(texte, registre);
    return lu;
}

enum class Preuve
{
    Aucune,
    Notee,   // by its own note: device, inode, birth, token
    Annoncee // by the announce of its making, in that folder, under that name
};

// Whether the item open as descripteur, found under nom in the folder ici, is one the record notes
// as it was made, or one it announced and that was made since, by this user.
Preuve prouve(const Registre& registre, int descripteur, const cvxDossierDuProgramme::Identite& id,
              const cvxDossierDuProgramme::Identite& ici, const QByteArray& nom)
{
    const auto note = registre.notes.constFind({id.device, id.inode});
    if (note != registre.notes.cend()) {
        if (note->nom != nom)
            return Preuve::Aucune;
        if (note->naissance != -1 && id.naissance != -1 && note->naissance != id.naissance)
            return Preuve::Aucune;
        if (note->jeton == "-")
            return Preuve::Notee;
        char jeton[64] = {};
        const ssize_t lu = ::fgetxattr(descripteur, kAttribut, jeton, sizeof jeton);
        return lu > 0 && QByteArray(jeton, lu) == note->jeton ? Preuve::Notee : Preuve::Aucune;
    }
    const auto annonce = registre.annonces.constFind(cleAnnonce(ici.device, ici.inode, nom));
    struct stat etat = {};
    if (annonce == registre.annonces.cend() || !annonce->compagnon.isEmpty() || ::fstat(descripteur, &etat) != 0 ||
        etat.st_uid != ::geteuid())
        return Preuve::Aucune;
    // Made after its announce: a person's item given that name later was born before.
    if (id.naissance != -1 && id.naissance < annonce->temps - kEcartHorloge)
        return Preuve::Aucune;
    return Preuve::Annoncee;
}

// An item proven by its announce alone gets its own note before it goes: a kill after its removal
// then leaves no announce of a name anyone could give again.
void noterAvantDeRetirer(int descripteur, const cvxDossierDuProgramme::Identite& ici, const QByteArray& nom,
                         const QByteArray& dossier)
{
    const QByteArray ligne = ligneFaite(descripteur, nom, {ici.device, ici.inode, dossier});
    if (!ligne.isEmpty())
        ajouter(ligne);
}

// Said once for each item the program leaves where its name alone would have had it removed.
void direReste(const QString& chemin, const QString& pourquoi)
{
    static QMutex garde;
    static QSet<QString> dits;
    const QMutexLocker verrou(&garde);
    if (dits.contains(chemin))
        return;
    dits.insert(chemin);
    qCWarning(lcFichiers).noquote() << QDir::toNativeSeparators(chemin)
                                    << "has a working item's name and stays:" << pourquoi;
}

} // namespace registre

} // namespace

cvxFichierDeTravail::Tenue::~Tenue()
{
    Relacher();
}

cvxFichierDeTravail::Tenue::Tenue(Tenue&& autre) noexcept
    : m_descripteur(std::exchange(autre.m_descripteur, -1))
    , m_refus(std::exchange(autre.m_refus, 0))
{
}

cvxFichierDeTravail::Tenue& cvxFichierDeTravail::Tenue::operator=(Tenue&& autre) noexcept
{
    if (this != &autre) {
        Relacher();
        m_descripteur = std::exchange(autre.m_descripteur, -1);
        m_refus = std::exchange(autre.m_refus, 0);
    }
    return *this;
}

cvxFichierDeTravail::Tenue::Issue
cvxFichierDeTravail::Tenue::Prendre(quint64 device, quint64 inode, const QByteArray& nom, bool exclusive, bool attendre)
{
    Relacher();
    m_refus = 0;
    int numero = 0;
    // A description of its own for each holder: a lock of another one in this process meets it.
    const int fichier = registre::ouvrirTenues(numero);
    if (fichier < 0) {
        m_refus = numero;
        return numero == 0 ? Issue::SansRegistre : Issue::Refusee;
    }
    const off_t ou = registre::decalage(device, inode, nom);
    numero = cvxLockWait::Ofd(fichier, exclusive ? F_WRLCK : F_RDLCK, ou, 1,
                              attendre && !exclusive ? cvxLockWait::kBoundMs : 0);
    if (numero != 0) {
        ::close(fichier);
        if (cvxLockWait::Held(numero))
            return Issue::Occupee;
        m_refus = numero;
        return Issue::Refusee;
    }
    m_descripteur = fichier;
    return Issue::Tenue;
}

void cvxFichierDeTravail::Tenue::Relacher()
{
    // Closing the description lets its lock go.
    if (m_descripteur >= 0)
        ::close(m_descripteur);
    m_descripteur = -1;
}

namespace {

// A maker's hold of the name nom in the folder ici, taken before the item exists; the log says once
// where the holds refuse locks, and the maker goes on unheld.
cvxFichierDeTravail::Tenue::Issue tenir(cvxFichierDeTravail::Tenue& tenue, const registre::Dossier& ici,
                                        const QByteArray& nom, const QString& dossier, bool attendre)
{
    if (!ici.connu())
        return cvxFichierDeTravail::Tenue::Issue::SansRegistre;
    const cvxFichierDeTravail::Tenue::Issue issue = tenue.Prendre(ici.device, ici.inode, nom, false, attendre);
    if (issue == cvxFichierDeTravail::Tenue::Issue::Refusee)
        direSansVerrou(dossier, tenue.Refus());
    return issue;
}

} // namespace

cvxError cvxFichierDeTravail::RenommerAvecSonFichier(const QString& dossier, const QString& fichier,
                                                     const QString& nouveauDossier, const QString& nouveauNom)
{
    const QString nomAncien = QFileInfo(fichier).fileName();
    const QString second = QDir(dossier).filePath(nouveauNom);
    const QByteArray ancien = QFile::encodeName(fichier);
    const QByteArray lien = QFile::encodeName(second);
    // The new name first as a second link of the file: a kill from here on leaves the folder
    // holding its file under the folder's own name, whichever that is. A killed rename's link
    // is taken as it is.
    const int lie = ::link(ancien.constData(), lien.constData()) == 0 ? 0 : errno;
    const bool sansLien = lie == EPERM || lie == EOPNOTSUPP || lie == ENOSYS || lie == EMLINK || lie == EXDEV;
    if (lie != 0 && !(lie == EEXIST && memeFichier(ancien, lien))) {
        if (!sansLien)
            return erreurSysteme(lie);
        // A disk without links: one rename right after the other.
        if (cvxError erreur = Renommer(fichier, second))
            return erreur;
    }
    if (cvxError erreur = Renommer(dossier, nouveauDossier)) {
        if (!sansLien) {
            if (memeFichier(ancien, lien))
                (void)::unlink(lien.constData());
        } else {
            (void)Renommer(second, fichier);
        }
        return erreur;
    }
    if (!sansLien) {
        const QByteArray reste = QFile::encodeName(QDir(nouveauDossier).filePath(nomAncien));
        if (memeFichier(reste, QFile::encodeName(QDir(nouveauDossier).filePath(nouveauNom))))
            (void)::unlink(reste.constData());
    }
    return {};
}

void cvxFichierDeTravail::RetirerSecondsNoms(const QString& dossier, const QString& extension)
{
    const QDir parent(dossier);
    for (const QFileInfo& sous : parent.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (sous.isSymLink())
            continue;
        const QDir d(sous.filePath());
        const QFileInfoList fichiers = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        const QString propre = sous.fileName() + extension;
        const auto sien = std::find_if(fichiers.cbegin(), fichiers.cend(), [&](const QFileInfo& f) {
            return f.fileName().compare(propre, Qt::CaseInsensitive) == 0;
        });
        if (sien == fichiers.cend())
            continue;
        const QByteArray garde = QFile::encodeName(sien->filePath());
        for (const QFileInfo& f : fichiers) {
            if (f.fileName() == sien->fileName() || !f.fileName().endsWith(extension, Qt::CaseInsensitive))
                continue;
            const QByteArray autre = QFile::encodeName(f.filePath());
            if (memeFichier(autre, garde))
                (void)::unlink(autre.constData());
        }
    }
}

cvxError cvxFichierDeTravail::Renommer(const QString& de, const QString& vers)
{
    cvxError erreur = renommer(de, vers, false);
    // A disk that can't rename without replacing, and a folder, which link() can't name twice: a
    // plain rename never goes over a file nor a folder that holds anything, at worst over an empty
    // folder that came in between.
    const QByteArray source = QFile::encodeName(de);
    const QByteArray cible = QFile::encodeName(vers);
    struct stat etat = {};
    if (erreur && (erreur.code == EINVAL || erreur.code == ENOSYS || erreur.code == EPERM) &&
        ::lstat(source.constData(), &etat) == 0 && S_ISDIR(etat.st_mode)) {
        if (::lstat(cible.constData(), &etat) == 0)
            return erreurSysteme(EEXIST);
        erreur = ::rename(source.constData(), cible.constData()) == 0 ? cvxError{} : erreurSysteme(errno);
    }
    return erreur;
}

bool cvxFichierDeTravail::EstNomDeTravail(const QString& nom, const QString& nomCible)
{
    return !nomCible.contains(u'*') && nomsDeTravail({nomCible}).match(nom).hasMatch();
}

qint64 cvxFichierDeTravail::Sortie::writeData(const char* data, qint64 len)
{
    qint64 ecrit = 0;
    while (ecrit < len) {
        const qint64 fait = QFile::writeData(data + ecrit, len - ecrit);
        if (fait <= 0) {
            if (m_echec.isEmpty())
                m_echec = erreurFichier(*this);
            return ecrit > 0 ? ecrit : -1;
        }
        ecrit += fait;
    }
    return ecrit;
}

cvxFichierDeTravail::~cvxFichierDeTravail()
{
    Abandonner();
    // An item its maker removed goes from the record; one still there stays noted, for a clean-up.
    struct stat etat = {};
    if (!m_item.isEmpty() && m_descripteur >= 0 && ::fstat(m_descripteur, &etat) == 0 && etat.st_nlink == 0)
        registre::oublier(m_descripteur);
    if (m_descripteur >= 0)
        ::close(m_descripteur);
}

void cvxFichierDeTravail::Registre(const QString& dossierDeDonnees)
{
    const QString dossier =
        dossierDeDonnees.isEmpty() ? QString() : QDir(dossierDeDonnees).filePath(QStringLiteral("Cinovaxel_items"));
    if (!dossier.isEmpty())
        (void)::mkdir(QFile::encodeName(dossier).constData(), 0700);
    {
        const QMutexLocker garde(&registre::gGardeTenues);
        registre::gTenues = dossier.isEmpty() ? QByteArray() : QFile::encodeName(dossier) + '/' + registre::kTenues;
    }
    const QMutexLocker garde(&registre::gGarde);
    registre::fermer();
    registre::gDossier = dossier;
}

QString cvxFichierDeTravail::NomDeTravail(const QString& cible)
{
    const QFileInfo info(cible);
    return info.absolutePath() + u'/' + kMarque + nomCoupe(info.fileName()) + u'.' + aleatoire();
}

cvxError cvxFichierDeTravail::Ouvrir(const QString& cible, Mode mode, Lien lien)
{
    Abandonner();
    if (m_descripteur >= 0)
        ::close(m_descripteur);
    m_descripteur = -1;
    m_tenue.Relacher();
    m_item.clear();
    m_mode = mode;
    const bool suivre = lien == Lien::Suivre;
    const QString reelle = suivre ? cibleReelle(cible) : QFileInfo(cible).absoluteFilePath();
    // As QSaveFile: a folder is never replaced, nor a file its owner made read-only. A link that
    // is replaced says nothing of what it names.
    const QFileInfo actuelle(reelle);
    const bool lienPose = !suivre && actuelle.isSymLink();
    if (!lienPose && actuelle.isDir())
        return {
            QFileDevice::OpenError, {}, {}, QCoreApplication::translate("QSaveFile", "Filename refers to a directory")};
    if (!lienPose && actuelle.exists() && !actuelle.isWritable())
        return {QFileDevice::WriteError,
                {},
                {},
                QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(reelle)};
    const QString dossier = actuelle.absolutePath();
    if (mode == Mode::Seul)
        RetirerRestes(dossier, {actuelle.fileName()});
    const registre::Dossier ici = registre::dossierDe(dossier);
    QString chemin;
    int descripteur = -1;
    int numero = 0;
    Tenue tenue;
    for (int essai = 0; essai < 16 && descripteur < 0; ++essai) {
        chemin = NomDeTravail(reelle);
        const QByteArray nom = registre::nomDe(chemin);
        // Held, then announced, before it exists: no clean-up removes it in the making, and no kill
        // leaves it unnamed in the record. A name held already is a clean-up's at work on a
        // leftover of that name: another one is drawn.
        numero = EEXIST;
        if (tenir(tenue, ici, nom, dossier, false) == Tenue::Issue::Occupee)
            continue;
        registre::annoncer(ici, nom);
        // A new file only: a leftover of that name is never written into.
        descripteur =
            ::open(QFile::encodeName(chemin).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descripteur >= 0)
            break;
        numero = errno;
        registre::renoncer(ici, nom);
        tenue.Relacher();
        if (numero != EEXIST)
            break;
    }
    if (descripteur < 0)
        return erreurSysteme(numero);
    registre::noter(descripteur, chemin, ici);
    m_tenue = std::move(tenue);
    struct stat actuel
    {
    };
    if (!lienPose && ::stat(QFile::encodeName(reelle).constData(), &actuel) == 0)
        (void)::fchmod(descripteur, actuel.st_mode & 07777);
    m_descripteur = descripteur;
    m_chemin = chemin;
    m_cible = reelle;
    const int ecriture = ::dup(descripteur);
    if (ecriture < 0 ||
        !m_fichier.open(ecriture, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        const int refus = errno;
        if (ecriture >= 0)
            ::close(ecriture);
        Abandonner();
        return erreurSysteme(refus);
    }
    return {};
}

cvxError cvxFichierDeTravail::Remplacer()
{
    return mettreEnPlace(true);
}

cvxError cvxFichierDeTravail::Placer()
{
    return mettreEnPlace(false);
}

cvxError cvxFichierDeTravail::mettreEnPlace(bool remplacer)
{
    if (m_chemin.isEmpty())
        return {QFileDevice::OpenError, {}, {}, QStringLiteral("no working file is open")};
    // A write that failed keeps its reason: the file is neither synced nor renamed then.
    cvxError erreur = m_fichier.Echec();
    if (erreur.isEmpty()) {
        if (m_fichier.isOpen() && m_fichier.error() != QFileDevice::NoError)
            erreur = erreurFichier(m_fichier);
        else if (m_mode == Mode::Seul && ::fsync(m_descripteur) != 0)
            erreur = erreurSysteme(errno);
    }
    m_fichier.close();
    if (erreur.isEmpty())
        erreur = renommer(m_chemin, m_cible, remplacer);
    if (erreur) {
        Abandonner();
        return erreur;
    }
    registre::oublier(m_descripteur);
    m_tenue.Relacher();
    m_chemin.clear();
    ::close(m_descripteur);
    m_descripteur = -1;
    return {};
}

void cvxFichierDeTravail::Abandonner()
{
    m_fichier.close();
    m_fichier.Oublier();
    if (!m_chemin.isEmpty() && ::unlink(QFile::encodeName(m_chemin).constData()) == 0) {
        registre::oublier(m_descripteur);
        m_tenue.Relacher();
    }
    m_chemin.clear();
}

cvxError cvxFichierDeTravail::Ecrire(const QString& cible, const QByteArray& octets, Mode mode, Lien lien)
{
    cvxFichierDeTravail travail;
    if (cvxError erreur = travail.Ouvrir(cible, mode, lien))
        return erreur;
    if (travail.Fichier().write(octets) != octets.size()) {
        const cvxError erreur = erreurFichier(travail.Fichier());
        travail.Abandonner();
        return erreur;
    }
    return travail.Remplacer();
}

cvxError cvxFichierDeTravail::Creer(const QString& item, const std::function<bool()>& creer, SansVerrou sansVerrou)
{
    const QString chemin = QFileInfo(item).absoluteFilePath();
    const QString dossier = QFileInfo(chemin).absolutePath();
    const registre::Dossier ici = registre::dossierDe(dossier);
    const QByteArray nom = registre::nomDe(chemin);
    Tenue tenue;
    // The name is the caller's: one held by a clean-up at work on it is waited for, within the bound.
    const Tenue::Issue issue = tenir(tenue, ici, nom, dossier, true);
    if (issue == Tenue::Issue::Occupee)
        return echec(chemin, EWOULDBLOCK);
    if (issue == Tenue::Issue::Refusee && sansVerrou == SansVerrou::Refuser)
        return echec(dossier, tenue.Refus());
    registre::annoncer(ici, nom);
    if (!creer()) {
        registre::renoncer(ici, nom);
        return {};
    }
    const int descripteur = ouvrir(chemin);
    if (descripteur < 0)
        return echec(chemin, errno);
    registre::noter(descripteur, chemin, ici);
    if (m_descripteur >= 0)
        ::close(m_descripteur);
    m_descripteur = descripteur;
    m_tenue = std::move(tenue);
    m_item = chemin;
    return {};
}

cvxError cvxFichierDeTravail::Poser(const QString& cible, Place place, Mode mode)
{
    if (m_item.isEmpty() || m_descripteur < 0)
        return {QFileDevice::OpenError, {}, {}, QStringLiteral("no working item is held")};
    if (mode == Mode::Seul && ::fsync(m_descripteur) != 0)
        return erreurSysteme(errno);
    if (cvxError erreur = renommer(m_item, cible, place == Place::Remplacer))
        return erreur;
    registre::oublier(m_descripteur);
    m_tenue.Relacher();
    m_item.clear();
    ::close(m_descripteur);
    m_descripteur = -1;
    return {};
}

void cvxFichierDeTravail::RetirerRestes(const QString& cible)
{
    const QString reelle = cibleReelle(cible);
    RetirerRestes(QFileInfo(reelle).absolutePath(), {QFileInfo(reelle).fileName()});
}

cvxFichierDeTravail::Serie::Serie()
{
    if (tSeries++ == 0)
        tSerieDite = false;
}

cvxFichierDeTravail::Serie::~Serie()
{
    --tSeries;
}

void cvxFichierDeTravail::RetirerTousRestes(const QString& dossier)
{
    RetirerRestes(dossier, {QStringLiteral("*")});
}

namespace {

// Removes the items of the folder whose names retenir takes that no process holds and that the
// record proves the program's.
void retirerProuves(const QString& dossier, const std::function<bool(const QString&)>& retenir)
{
    const int dossierTenu = ouvrirDossier(dossier);
    if (dossierTenu < 0)
        return;
    cvxDossierDuProgramme::Identite ici;
    if (!cvxDossierDuProgramme::Identifier(dossierTenu, ici)) {
        ::close(dossierTenu);
        return;
    }
    // Everything goes by the folder's descriptor and the item's own: a link put in an item's
    // place at any moment is never followed.
    std::vector<QByteArray> restes;
    (void)cvxDossierDuProgramme::Lister(dossierTenu, restes);
    std::erase_if(restes, [&](const QByteArray& nom) {
        const QString n = QFile::decodeName(nom);
        return !n.startsWith(kMarque) || !retenir(n);
    });
    registre::Registre notes;
    const bool registreLu = !restes.empty() && registre::lire(notes);
    for (const QByteArray& reste : restes) {
        const QString chemin = QDir(dossier).filePath(QFile::decodeName(reste));
        // A run making or writing this item holds its name from before it existed: the hold is
        // refused to a clean-up while it goes, and went with a killed run. It is kept until the
        // item has gone. Where the holds refuse locks nothing can tell a killed run's item from a
        // running one's.
        cvxFichierDeTravail::Tenue controle;
        if (controle.Prendre(ici.device, ici.inode, reste, true) != cvxFichierDeTravail::Tenue::Issue::Tenue)
            continue;
        struct stat etat = {};
        if (::fstatat(dossierTenu, reste.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(etat.st_mode))
            continue;
        // Non-blocking, so that a pipe of that name doesn't wait for a writer.
        const int descripteur =
            ::openat(dossierTenu, reste.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descripteur < 0)
            continue;
        cvxDossierDuProgramme::Identite item;
        if (!cvxDossierDuProgramme::Identifier(descripteur, item)) {
            ::close(descripteur);
            continue;
        }
        const registre::Preuve preuve =
            registreLu ? registre::prouve(notes, descripteur, item, ici, reste) : registre::Preuve::Aucune;
        if (!cvxDossierDuProgramme::MemeMontage(item, ici)) {
            registre::direReste(chemin, QStringLiteral("another file system is mounted there"));
        } else if (!registreLu) {
            registre::direReste(chemin, QStringLiteral("no record the user alone can write proves it the program's"));
        } else if (preuve == registre::Preuve::Aucune) {
            registre::direReste(chemin, QStringLiteral("the program's record of what it made does not name it"));
        } else {
            if (preuve == registre::Preuve::Annoncee)
                registre::noterAvantDeRetirer(descripteur, ici, reste, QFile::encodeName(dossier));
            if (S_ISDIR(item.mode)) {
                // What it holds goes through its own descriptor; then the name, which only an empty
                // folder leaves.
                if (const cvxError pourquoi = cvxDossierDuProgramme::Vider(descripteur))
                    registre::direReste(chemin, QStringLiteral("not all it holds could go (%1)").arg(pourquoi.detail));
                else if (::unlinkat(dossierTenu, reste.constData(), AT_REMOVEDIR) == 0)
                    registre::oublier(descripteur);
            } else {
                // What SQLite kept beside the item while writing it, made after it: first, so that a
                // kill between never leaves one without its item.
                for (const char* compagnon : kCompagnons) {
                    const QByteArray nom = reste + compagnon;
                    struct statx sien = {};
                    if (::statx(dossierTenu, nom.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME, &sien) !=
                            0 ||
                        !S_ISREG(sien.stx_mode))
                        continue;
                    const qint64 ne = (sien.stx_mask & STATX_BTIME)
                                          ? qint64(sien.stx_btime.tv_sec) * 1000000000 + sien.stx_btime.tv_nsec
                                          : -1;
                    if (ne != -1 && item.naissance != -1 && ne < item.naissance)
                        registre::direReste(QDir(dossier).filePath(QFile::decodeName(nom)),
                                            QStringLiteral("it is older than the item it stands beside"));
                    else
                        (void)::unlinkat(dossierTenu, nom.constData(), 0);
                }
                if (::unlinkat(dossierTenu, reste.constData(), 0) == 0)
                    registre::oublier(descripteur);
            }
        }
        ::close(descripteur);
    }
    ::close(dossierTenu);
}

// An entry announced beside its companion, whose maker is gone: removed when it stands without its
// companion, made whole when it stands empty beside it; its announce goes once it is whole or gone.
void regler(const QByteArray& cle, const registre::Annonce& annonce)
{
    const QList<QByteArray> champs = cle.split(' ');
    const QByteArray nom = registre::deHex(champs[2]);
    const int dossier = ::open(annonce.dossier.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dossier < 0)
        return;
    struct stat ici = {};
    // Another folder under that path now, or a maker still at work on that name: nothing is touched.
    cvxFichierDeTravail::Tenue controle;
    if (::fstat(dossier, &ici) != 0 || quint64(ici.st_dev) != champs[0].toULongLong() ||
        quint64(ici.st_ino) != champs[1].toULongLong() ||
        controle.Prendre(quint64(ici.st_dev), quint64(ici.st_ino), nom, true) !=
            cvxFichierDeTravail::Tenue::Issue::Tenue) {
        ::close(dossier);
        return;
    }
    const int entree = ::openat(dossier, nom.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat etat = {};
    cvxDossierDuProgramme::Identite id;
    // The very entry that stood there when announced, or one made since that is still as the other
    // part leaves it until its companion is in: empty. Another program that writes such an entry
    // (a file manager's trash) fills it before it moves its item in.
    const bool sienne =
        entree >= 0 && ::fstat(entree, &etat) == 0 && S_ISREG(etat.st_mode) && etat.st_uid == ::geteuid() &&
        cvxDossierDuProgramme::Identifier(entree, id) &&
        (annonce.existante.second != 0
             ? registre::Cle{id.device, id.inode} == annonce.existante
             : etat.st_size == 0 && (id.naissance == -1 || id.naissance >= annonce.temps - registre::kEcartHorloge));
    if (entree >= 0)
        ::close(entree);
    struct stat compagnon = {};
    const bool entiere = ::lstat(annonce.compagnon.constData(), &compagnon) == 0;
    bool reglee = entree < 0 || !sienne;
    if (sienne && !entiere)
        reglee = ::unlinkat(dossier, nom.constData(), 0) == 0;
    ::close(dossier);
    if (sienne && entiere)
        reglee = etat.st_size > 0 || annonce.contenu.isEmpty() ||
                 !cvxFichierDeTravail::Ecrire(QFile::decodeName(annonce.dossier + '/' + nom), annonce.contenu);
    if (reglee)
        registre::ajouter(registre::ligneRenonce(champs[0].toULongLong(), champs[1].toULongLong(), nom));
}

} // namespace

void cvxFichierDeTravail::RetirerRestes(const QString& dossier, const QStringList& noms)
{
    if (noms.isEmpty())
        return;
    const QRegularExpression travail = nomsDeTravail(noms);
    retirerProuves(dossier, [&travail](const QString& nom) { return travail.match(nom).hasMatch(); });
}

void cvxFichierDeTravail::NoterSousNom(int descripteur, const QString& chemin)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    const int ici = ouvrirDossier(dossier);
    registre::noter(descripteur, chemin, registre::dossierDe(ici, dossier));
    if (ici >= 0)
        ::close(ici);
}

void cvxFichierDeTravail::Oublier(int descripteur)
{
    registre::oublier(descripteur);
}

void cvxFichierDeTravail::RetirerRestesDuRegistre()
{
    registre::Registre r;
    if (!registre::lire(r))
        return;
    QHash<QByteArray, QSet<QString>> parDossier;
    for (const registre::Note& note : std::as_const(r.notes))
        if (!note.dossier.isEmpty())
            parDossier[note.dossier].insert(QFile::decodeName(note.nom));
    for (auto it = r.annonces.cbegin(); it != r.annonces.cend(); ++it) {
        if (it->compagnon.isEmpty())
            parDossier[it->dossier].insert(QFile::decodeName(registre::deHex(it.key().split(' ')[2])));
        else
            regler(it.key(), it.value());
    }
    for (auto it = parDossier.cbegin(); it != parDossier.cend(); ++it)
        retirerProuves(QFile::decodeName(it.key()),
                       [&noms = it.value()](const QString& nom) { return noms.contains(nom); });
    registre::resserrer();
}

cvxFichierDeTravail::Annonce::Annonce(const QString& chemin, const QString& compagnon, const QByteArray& contenu,
                                      const QString& lienDe)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    const int ouvert = ouvrirDossier(dossier);
    const registre::Dossier ici = registre::dossierDe(ouvert, dossier);
    if (!ici.connu()) {
        if (ouvert >= 0)
            ::close(ouvert);
        return;
    }
    m_device = ici.device;
    m_inode = ici.inode;
    m_nom = registre::nomDe(chemin);
    // Held against the start's clean-up of an entry of that name, which holds it a moment: past the
    // bound the entry is announced all the same.
    (void)m_tenue.Prendre(m_device, m_inode, m_nom, false, true);
    struct stat etat = {};
    const bool deja = lienDe.isEmpty() ? ::fstatat(ouvert, m_nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) == 0
                                       : ::lstat(QFile::encodeName(lienDe).constData(), &etat) == 0;
    ::close(ouvert);
    const registre::Cle existante =
        deja && S_ISREG(etat.st_mode) ? registre::Cle{quint64(etat.st_dev), quint64(etat.st_ino)} : registre::Cle{0, 0};
    registre::annoncer(ici, m_nom, QFile::encodeName(QFileInfo(compagnon).absoluteFilePath()), contenu, existante);
}

cvxFichierDeTravail::Annonce::~Annonce()
{
    if (!m_nom.isEmpty())
        registre::ajouter(registre::ligneRenonce(m_device, m_inode, m_nom));
}
