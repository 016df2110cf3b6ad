/*
 * Keeps one QLockFile, made anew by tryLock unless the same path is already held, so the queries
 * answer for the last attempt.
 */
#include "cvxInstanceLock.h"

#include "cvxDossierDuProgramme.h"
#include "cvxSystemLog.h"

#include <QDir>

cvxInstanceLock::~cvxInstanceLock()
{
    if (mLock && mLock->isLocked())
        mLock->unlock();
}

bool cvxInstanceLock::tryLock(const QString& settingsFolder)
{
    const QString path = lockFilePath(settingsFolder);
    // Asking again for the folder already held changes nothing; asking for another lets the first
    // go, even if the new lock then fails.
    if (mLock && mLock->isLocked()) {
        if (mLock->fileName() == path)
            return true;
        mLock->unlock();
    }
    mLock = std::make_unique<QLockFile>(path);
    // The lock lives as long as the program: age says nothing, only a dead owner makes it stale.
    mLock->setStaleLockTime(0);
    // When the folder is empty or can't be prepared, no lock is tried: error() stays NoError, so
    // heldByAnother answers false.
    if (!settingsFolder.isEmpty() && cvxDossierDuProgramme::PreparerPrive(settingsFolder) && mLock->tryLock(0))
        return true;
    if (mLock->error() != QLockFile::LockFailedError)
        cvxSystemLog::error(QStringLiteral("Cannot create the instance lock %1").arg(path));
    return false;
}

bool cvxInstanceLock::isLocked() const
{
    return mLock && mLock->isLocked();
}

bool cvxInstanceLock::heldByAnother() const
{
    return mLock && !mLock->isLocked() && mLock->error() == QLockFile::LockFailedError;
}

QString cvxInstanceLock::lockFilePath(const QString& settingsFolder)
{
    return QDir(settingsFolder).filePath(QStringLiteral("Cinovaxel_Application.lock"));
}
