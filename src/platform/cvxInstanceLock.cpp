#include "cvxInstanceLock.h"

#include "cvxSystemLog.h"

#include <QDir>
#include <QStandardPaths>

cvxInstanceLock::cvxInstanceLock()
    : mLock(lockFilePath())
{
    // The lock lives as long as the program: age says nothing, only a dead owner makes it stale.
    mLock.setStaleLockTime(0);
}

cvxInstanceLock::~cvxInstanceLock()
{
    if (mLock.isLocked())
        mLock.unlock();
}

bool cvxInstanceLock::tryLock()
{
    if (mLock.isLocked())
        return true;
    if (mLock.tryLock(0))
        return true;
    if (mLock.error() != QLockFile::LockFailedError)
        cvxSystemLog::error(QStringLiteral("Cannot create the instance lock %1").arg(lockFilePath()));
    return false;
}

bool cvxInstanceLock::isLocked() const
{
    return mLock.isLocked();
}

QString cvxInstanceLock::lockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/Cinovaxel_Application.lock");
}
