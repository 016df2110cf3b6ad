#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running instance per settings folder: a lock file in that folder, wherever the copies run
// (a home used from two machines, su or cron without a runtime folder). A lock left behind by a
// process that died is taken over.
class cvxInstanceLock
{
public:
    cvxInstanceLock() = default;
    ~cvxInstanceLock();
    cvxInstanceLock(const cvxInstanceLock&) = delete;
    cvxInstanceLock& operator=(const cvxInstanceLock&) = delete;

    // Takes the lock of the settings folder (made when missing). False when another live instance
    // holds it, or when the lock file can't be written (that cause goes to the system log).
    [[nodiscard]] bool tryLock(const QString& settingsFolder);
    [[nodiscard]] bool isLocked() const;
    // Whether the last tryLock failed because another live instance holds the lock, not because
    // the lock file could not be had (the settings folder missing and not makeable, which the start
    // then tells as such).
    [[nodiscard]] bool heldByAnother() const;

    // "Cinovaxel_Application.lock" in the settings folder.
    [[nodiscard]] static QString lockFilePath(const QString& settingsFolder);

private:
    std::unique_ptr<QLockFile> mLock;
};
