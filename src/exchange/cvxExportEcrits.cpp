/*
 * Remembers the files and folders the run makes where nothing stood, so that a failed run can take
 * them back. The writing methods look at the path before they write, and noter stores the file's
 * state just after. Retirer compares that state with what stands there now, leaves alone what has
 * changed since, then empties the lists, so that a second call finds nothing to do.
 */
#include "cvxExportEcrits.h"

#include "cvxDossierDuProgramme.h"
#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcExport, "cvx.exchange.export", QtInfoMsg)

namespace {

// lstat doesn't follow links, so a link that leads nowhere counts as present. So does a path that
// fails with another error than ENOENT: in doubt the file is not recorded and stays.
bool absent(const QString& chemin)
{
    struct stat etat
    {
    };
    return ::lstat(QFile::encodeName(chemin).constData(), &etat) != 0 && errno == ENOENT;
}

// Device and inode tell that it is the same file, size and modification time that it was not
// written since.
bool meme(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

cvxError cvxExportEcrits::Ecrire(const QString& chemin, const QByteArray& octets)
{
    // Asked before the write, after which the path exists in any case.
    const bool nouveau = absent(chemin);
    if (cvxError erreur = cvxFichierDeTravail::Ecrire(chemin, octets, cvxFichierDeTravail::Mode::EnSerie))
        return erreur;
    // A film listed twice writes its poster twice: the second copy is as much the run's.
    if (nouveau || mIndices.contains(chemin))
        noter(chemin);
    return {};
}

cvxError cvxExportEcrits::CreerVide(const QString& chemin)
{
    if (QFileInfo::exists(chemin))
        return {};
    QFile vide(chemin);
    // NewOnly refuses a file that appeared since the check above, so that it is neither emptied
    // nor recorded as the run's.
    if (!vide.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {vide.error(), {}, {}, vide.errorString()};
    vide.close();
    noter(chemin);
    return {};
}

cvxError cvxExportEcrits::CreerDossier(const QString& chemin)
{
    const bool nouveau = absent(chemin);
    if (!QDir().mkpath(chemin))
        return {QFileDevice::OpenError, {}, {}, {}};
    if (nouveau)
        mDossiers << chemin;
    return {};
}

QStringList cvxExportEcrits::Retirer()
{
    QStringList retires;
    for (auto it = mFichiers.crbegin(); it != mFichiers.crend(); ++it) {
        const struct stat& etat = it->etat;
        const cvxError reste = cvxDossierDuProgramme::RetirerSiSien(
            it->chemin, [&etat](const struct stat& actuel) { return meme(actuel, etat); });
        if (!reste)
            retires << it->chemin;
        else if (reste.code != ENOENT)
            qCInfo(lcExport).noquote() << QDir::toNativeSeparators(it->chemin)
                                       << "stays where the failed export placed it:" << reste.detail;
    }
    // A folder that holds anything else stays.
    for (auto it = mDossiers.crbegin(); it != mDossiers.crend(); ++it)
        (void)::rmdir(QFile::encodeName(*it).constData());
    mFichiers.clear();
    mIndices.clear();
    mDossiers.clear();
    return retires;
}

void cvxExportEcrits::noter(const QString& chemin)
{
    struct stat etat
    {
    };
    if (::lstat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return;
    // A path written again keeps its place and takes the new state; with the old one, meme would
    // no longer match and Retirer would leave the file.
    if (const auto it = mIndices.constFind(chemin); it != mIndices.cend()) {
        mFichiers[std::size_t(*it)].etat = etat;
        return;
    }
    mIndices.insert(chemin, qsizetype(mFichiers.size()));
    mFichiers.push_back({chemin, etat});
}
