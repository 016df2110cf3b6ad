#pragma once

#include <QLockFile>
#include <QString>

// One running instance per user: a lock file in the user's runtime folder. A lock left behind by
// a process that died is taken over.
class cvxInstanceLock
{
public:
    cvxInstanceLock();
    ~cvxInstanceLock();
    cvxInstanceLock(const cvxInstanceLock&) = delete;
    cvxInstanceLock& operator=(const cvxInstanceLock&) = delete;

    // False when another live instance holds the lock, or when the lock file can't be written
    // (that cause goes to the system log).
    [[nodiscard]] bool tryLock();
    [[nodiscard]] bool isLocked() const;

    // "Cinovaxel_Application.lock" in the per-user runtime folder, else in the temporary folder.
    [[nodiscard]] static QString lockFilePath();

private:
    QLockFile mLock;
};
