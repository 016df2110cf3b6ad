#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int ouvrir(const QString& chemin)
{
    // A link is never ours: it is neither followed nor held.
    return ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

} // namespace

cvxFichierDeTravail::cvxFichierDeTravail(const QString& chemin)
    : m_descripteur(ouvrir(chemin))
{
    if (m_descripteur >= 0 && ::flock(m_descripteur, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_descripteur);
        m_descripteur = -1;
    }
}

cvxFichierDeTravail::~cvxFichierDeTravail()
{
    if (m_descripteur >= 0)
        ::close(m_descripteur);
}

void cvxFichierDeTravail::RetirerRestes(const QString& dossier, const QStringList& filtres)
{
    const QFileInfoList restes =
        QDir(dossier).entryInfoList(filtres, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& reste : restes) {
        if (reste.isSymLink())
            continue;
        const int descripteur = ouvrir(reste.absoluteFilePath());
        if (descripteur < 0)
            continue;
        // The lock of a run that is still going is refused; a killed run's went with it.
        if (::flock(descripteur, LOCK_EX | LOCK_NB) == 0) {
            if (reste.isDir())
                QDir(reste.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(reste.absoluteFilePath());
        }
        ::close(descripteur);
    }
}
