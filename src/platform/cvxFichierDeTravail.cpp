#include "cvxFichierDeTravail.h"

#include "cvxDossierDuProgramme.h"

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

// Shared, so that items in the making don't wait for each other; over a network disk an exclusive
// lock would need the descriptor open for writing.
int tenir(int descripteur)
{
    return verrouiller(descripteur, LOCK_SH | LOCK_NB);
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
    qCWarning(lcFichiers).noquote() << "the file system of" << QDir::toNativeSeparators(dossier)
                                    << "refuses locks (" + qt_error_string(numero) +
                                           "): its working files are written unheld, and never cleaned up";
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

// The folder held against clean-ups while an item is made and locked in it.
class DossierTenu
{
public:
    explicit DossierTenu(const QString& dossier)
        : m_descripteur(ouvrirDossier(dossier))
    {
        if (m_descripteur >= 0 && verrouiller(m_descripteur, LOCK_SH) != 0)
            m_numero = errno;
    }
    ~DossierTenu()
    {
        if (m_descripteur >= 0)
            ::close(m_descripteur);
    }
    DossierTenu(const DossierTenu&) = delete;
    DossierTenu& operator=(const DossierTenu&) = delete;

    // Why the folder, open, could not be held. A folder that can't be opened can't be cleaned up
    // either: what its maker says of it then holds.
    [[nodiscard]] int numero() const { return m_descripteur < 0 ? 0 : m_numero; }

private:
    int m_descripteur = -1;
    int m_numero = 0;
};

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
// the marker. Each item made is noted with its device, inode and birth, and a random token put in
// its extended attributes where the disk takes them; a clean-up removes only an item that matches.
// One line per event, appended whole: "+ device inode birth token", or "- device inode" once it
// went or took its target's place.
namespace registre {

constexpr const char* kAttribut = "user.cvx-item";
constexpr qint64 kAReecrire = 256 * 1024;

QMutex gGarde;
QString gDossier;

struct Note
{
    qint64 naissance = -1;
    QByteArray jeton;
    QByteArray nom; // the item's name when it was made
};
using Cle = std::pair<quint64, quint64>;

// The record, open and locked, while its folder and itself are the person's alone; -1 otherwise.
int ouvrir()
{
    if (gDossier.isEmpty())
        return -1;
    const int dossier =
        ::open(QFile::encodeName(gDossier).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dossier < 0)
        return -1;
    struct stat etat = {};
    int fichier = -1;
    if (::fstat(dossier, &etat) == 0 && etat.st_uid == ::geteuid() && (etat.st_mode & 022) == 0)
        fichier = ::openat(dossier, "record", O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dossier);
    if (fichier < 0)
        return -1;
    if (::fstat(fichier, &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_uid != ::geteuid() ||
        (etat.st_mode & 022) != 0 || verrouiller(fichier, LOCK_EX) != 0) {
        ::close(fichier);
        return -1;
    }
    return fichier;
}

void ajouter(const QByteArray& ligne)
{
    const QMutexLocker garde(&gGarde);
    const int fichier = ouvrir();
    if (fichier < 0)
        return;
    (void)!::write(fichier, ligne.constData(), size_t(ligne.size()));
    ::close(fichier);
}

QByteArray cle(const cvxDossierDuProgramme::Identite& id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode);
}

// Notes the item open as descripteur, of that path, as the program's.
void noter(int descripteur, const QString& chemin)
{
    cvxDossierDuProgramme::Identite id;
    if (!cvxDossierDuProgramme::Identifier(descripteur, id))
        return;
    QByteArray jeton = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (::fsetxattr(descripteur, kAttribut, jeton.constData(), size_t(jeton.size()), 0) != 0)
        jeton = "-";
    ajouter("+ " + cle(id) + ' ' + QByteArray::number(id.naissance) + ' ' + jeton + ' ' +
            QFile::encodeName(QFileInfo(chemin).fileName()).toHex() + '\n');
}

// The item open as descripteur is the program's no more: it went, or it took its target's place.
// Said after the step, so that an item under its working name is always noted; a kill right after
// a placing leaves a note that names the item's working name, which the placed file has no more.
void oublier(int descripteur)
{
    cvxDossierDuProgramme::Identite id;
    if (!cvxDossierDuProgramme::Identifier(descripteur, id))
        return;
    (void)::fremovexattr(descripteur, kAttribut);
    ajouter("- " + cle(id) + '\n');
}

// What the record holds now; false when there is no record the person alone can write. A record
// that mostly holds what went is written again with what it still holds.
bool lire(QHash<Cle, Note>& notes)
{
    const QMutexLocker garde(&gGarde);
    const int fichier = ouvrir();
    if (fichier < 0)
        return false;
    QFile lu;
    if (!lu.open(fichier, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fichier);
        return false;
    }
    const QByteArray texte = lu.readAll();
    qsizetype lignes = 0;
    for (const QByteArray& ligne : texte.split('\n')) {
        const QList<QByteArray> champs = ligne.split(' ');
        if (champs.size() < 3)
            continue;
        ++lignes;
        const Cle c{champs[1].toULongLong(), champs[2].toULongLong()};
        if (champs[0] == "+" && champs.size() == 6)
            notes.insert(c, {champs[3].toLongLong(), champs[4], QByteArray::fromHex(champs[5])});
        else if (champs[0] == "-")
            notes.remove(c);
    }
    if (texte.size() > kAReecrire && notes.size() * 4 < lignes) {
        QByteArray reste;
        for (auto it = notes.cbegin(); it != notes.cend(); ++it)
            reste += "+ " + QByteArray::number(it.key().first) + ' ' + QByteArray::number(it.key().second) + ' ' +
                     QByteArray::number(it.value().naissance) + ' ' + it.value().jeton + ' ' + it.value().nom.toHex() +
                     '\n';
        // Under the record's lock: a kill half-way loses notes, and their items then stay, named.
        if (::ftruncate(lu.handle(), 0) == 0)
            (void)!::write(lu.handle(), reste.constData(), size_t(reste.size()));
    }
    return true;
}

// Whether the item open as descripteur, found under nom, is one the record notes, as it was made.
bool prouve(const QHash<Cle, Note>& notes, int descripteur, const cvxDossierDuProgramme::Identite& id,
            const QByteArray& nom)
{
    const auto note = notes.constFind({id.device, id.inode});
    if (note == notes.cend() || note->nom != nom)
        return false;
    if (note->naissance != -1 && id.naissance != -1 && note->naissance != id.naissance)
        return false;
    if (note->jeton == "-")
        return true;
    char jeton[64] = {};
    const ssize_t lu = ::fgetxattr(descripteur, kAttribut, jeton, sizeof jeton);
    return lu > 0 && QByteArray(jeton, lu) == note->jeton;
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
    const QMutexLocker garde(&registre::gGarde);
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
    const DossierTenu tenu(dossier);
    if (tenu.numero() != 0)
        direSansVerrou(dossier, tenu.numero());
    QString chemin;
    int descripteur = -1;
    for (int essai = 0; essai < 16 && descripteur < 0; ++essai) {
        chemin = NomDeTravail(reelle);
        // A new file only: a leftover of that name is never written into.
        descripteur =
            ::open(QFile::encodeName(chemin).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descripteur < 0 && errno != EEXIST)
            break;
    }
    if (descripteur < 0)
        return erreurSysteme(errno);
    registre::noter(descripteur, chemin);
    if (tenu.numero() == 0 && tenir(descripteur) != 0)
        direSansVerrou(dossier, errno);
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
        const int numero = errno;
        if (ecriture >= 0)
            ::close(ecriture);
        Abandonner();
        return erreurSysteme(numero);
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
    m_chemin.clear();
    ::close(m_descripteur);
    m_descripteur = -1;
    return {};
}

void cvxFichierDeTravail::Abandonner()
{
    m_fichier.close();
    m_fichier.Oublier();
    if (!m_chemin.isEmpty() && ::unlink(QFile::encodeName(m_chemin).constData()) == 0)
        registre::oublier(m_descripteur);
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

cvxError cvxFichierDeTravail::Creer(const QString& dossier, const std::function<QString()>& creer,
                                    SansVerrou sansVerrou)
{
    const DossierTenu tenu(dossier);
    if (tenu.numero() != 0) {
        if (sansVerrou == SansVerrou::Refuser)
            return echec(dossier, tenu.numero());
        direSansVerrou(dossier, tenu.numero());
    }
    const QString chemin = creer();
    if (chemin.isEmpty())
        return {};
    const int descripteur = ouvrir(chemin);
    if (descripteur < 0)
        return echec(chemin, errno);
    registre::noter(descripteur, chemin);
    if (tenu.numero() == 0 && tenir(descripteur) != 0) {
        const int numero = errno;
        if (sansVerrou == SansVerrou::Refuser) {
            ::close(descripteur);
            return echec(chemin, numero);
        }
        direSansVerrou(dossier, numero);
    }
    if (m_descripteur >= 0)
        ::close(m_descripteur);
    m_descripteur = descripteur;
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

void cvxFichierDeTravail::RetirerRestes(const QString& dossier, const QStringList& noms)
{
    if (noms.isEmpty())
        return;
    const QRegularExpression travail = nomsDeTravail(noms);
    const int dossierTenu = ouvrirDossier(dossier);
    if (dossierTenu < 0)
        return;
    // A run making an item here holds the folder until its item is locked and noted: it is left to a
    // later clean-up. Where the disk refuses locks nothing can tell a killed run's item from a running one's.
    cvxDossierDuProgramme::Identite ici;
    if (verrouiller(dossierTenu, LOCK_EX | LOCK_NB) != 0 || !cvxDossierDuProgramme::Identifier(dossierTenu, ici)) {
        ::close(dossierTenu);
        return;
    }
    // Everything goes by the folder's descriptor and the item's own: a link put in an item's
    // place at any moment is never followed.
    std::vector<QByteArray> restes;
    (void)cvxDossierDuProgramme::Lister(dossierTenu, restes);
    std::erase_if(restes, [&](const QByteArray& nom) {
        const QString n = QFile::decodeName(nom);
        return !n.startsWith(kMarque) || !travail.match(n).hasMatch();
    });
    QHash<registre::Cle, registre::Note> notes;
    const bool registreLu = !restes.empty() && registre::lire(notes);
    for (const QByteArray& reste : restes) {
        const QString chemin = QDir(dossier).filePath(QFile::decodeName(reste));
        struct stat etat = {};
        if (::fstatat(dossierTenu, reste.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(etat.st_mode))
            continue;
        // Non-blocking, so that a pipe of that name doesn't wait for a writer.
        const int descripteur =
            ::openat(dossierTenu, reste.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descripteur < 0)
            continue;
        // The lock of a run that is still going is refused; a killed run's went with it.
        cvxDossierDuProgramme::Identite item;
        if (verrouiller(descripteur, LOCK_EX | LOCK_NB) != 0 || !cvxDossierDuProgramme::Identifier(descripteur, item)) {
            ::close(descripteur);
            continue;
        }
        if (!cvxDossierDuProgramme::MemeMontage(item, ici)) {
            registre::direReste(chemin, QStringLiteral("another file system is mounted there"));
        } else if (!registreLu) {
            registre::direReste(chemin, QStringLiteral("no record the user alone can write proves it the program's"));
        } else if (!registre::prouve(notes, descripteur, item, reste)) {
            registre::direReste(chemin, QStringLiteral("the program's record of what it made does not name it"));
        } else if (S_ISDIR(item.mode)) {
            // What it holds goes through its own descriptor; then the name, which only an empty folder leaves.
            if (const cvxError pourquoi = cvxDossierDuProgramme::Vider(descripteur))
                registre::direReste(chemin, QStringLiteral("not all it holds could go (%1)").arg(pourquoi.detail));
            else if (::unlinkat(dossierTenu, reste.constData(), AT_REMOVEDIR) == 0)
                registre::oublier(descripteur);
        } else {
            // What SQLite kept beside the item while writing it, made after it: first, so that a kill
            // between never leaves one without its item.
            for (const char* compagnon : kCompagnons) {
                const QByteArray nom = reste + compagnon;
                struct statx sien = {};
                if (::statx(dossierTenu, nom.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME, &sien) != 0 ||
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
        ::close(descripteur);
    }
    ::close(dossierTenu);
}
