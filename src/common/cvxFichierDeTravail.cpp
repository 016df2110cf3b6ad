#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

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

// The folder held against clean-ups while an item is made and locked in it.
class DossierTenu
{
public:
    explicit DossierTenu(const QString& dossier)
        : m_descripteur(ouvrirDossier(dossier))
    {
        if (m_descripteur < 0 || verrouiller(m_descripteur, LOCK_SH) != 0)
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

} // namespace

cvxFichierDeTravail::~cvxFichierDeTravail()
{
    if (m_descripteur >= 0)
        ::close(m_descripteur);
}

cvxError cvxFichierDeTravail::Creer(const QString& dossier, const std::function<QString()>& creer)
{
    const DossierTenu tenu(dossier);
    if (tenu.numero() != 0)
        return echec(dossier, tenu.numero());
    const QString chemin = creer();
    if (chemin.isEmpty())
        return {};
    const int descripteur = ouvrir(chemin);
    if (descripteur < 0 || tenir(descripteur) != 0) {
        const int numero = errno;
        if (descripteur >= 0)
            ::close(descripteur);
        return echec(chemin, numero);
    }
    if (m_descripteur >= 0)
        ::close(m_descripteur);
    m_descripteur = descripteur;
    return {};
}

cvxError cvxFichierDeTravail::CreerOuvert(const QString& dossier, const std::function<int()>& ouvrir)
{
    const DossierTenu tenu(dossier);
    if (tenu.numero() != 0)
        return echec(dossier, tenu.numero());
    const int descripteur = ouvrir();
    if (descripteur >= 0 && tenir(descripteur) != 0)
        return echec(dossier, errno);
    return {};
}

void cvxFichierDeTravail::RetirerRestes(const QString& dossier, const QStringList& filtres)
{
    const int dossierTenu = ouvrirDossier(dossier);
    if (dossierTenu < 0)
        return;
    // A run making an item here holds the folder until its item is locked: it is left to a later
    // clean-up.
    if (verrouiller(dossierTenu, LOCK_EX | LOCK_NB) != 0) {
        ::close(dossierTenu);
        return;
    }
    const QFileInfoList restes =
        QDir(dossier).entryInfoList(filtres, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& reste : restes) {
        if (reste.isSymLink())
            continue;
        const int descripteur = ouvrir(reste.absoluteFilePath());
        if (descripteur < 0)
            continue;
        // The lock of a run that is still going is refused; a killed run's went with it.
        if (verrouiller(descripteur, LOCK_EX | LOCK_NB) == 0) {
            if (reste.isDir())
                QDir(reste.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(reste.absoluteFilePath());
        }
        ::close(descripteur);
    }
    ::close(dossierTenu);
}
