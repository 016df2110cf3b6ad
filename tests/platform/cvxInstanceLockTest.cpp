#include "cvxInstanceLock.h"
#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(InstanceLock, SecondLockFailsUntilTheFirstIsReleased)
{
    const QString path = cvxInstanceLock::lockFilePath();
    EXPECT_EQ(path, cvxTest::tempRoot() + QStringLiteral("/runtime/Cinovaxel_Application.lock"));

    cvxInstanceLock second;
    {
        cvxInstanceLock first;
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(first.isLocked());
        EXPECT_TRUE(first.tryLock()) << "asking again keeps the lock";
        EXPECT_TRUE(QFile::exists(path));

        cvxSystemLog::Capture log;
        EXPECT_FALSE(second.tryLock());
        EXPECT_FALSE(second.isLocked());
        EXPECT_TRUE(log.errors().isEmpty()) << "a running instance is no error";
    }
    EXPECT_FALSE(QFile::exists(path)) << "released when the holder goes";
    EXPECT_TRUE(second.tryLock());
}

// A real second process: while it lives its lock holds; once it dies without unlocking, the
// lock file it left is taken over.
TEST(InstanceLock, LockOfAnotherProcessHoldsWhileItLivesThenIsTakenOver)
{
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* lock = new cvxInstanceLock; // never destroyed: the process dies holding it
        const char status = lock->tryLock() ? 'L' : 'F';
        (void)!::write(ready[1], &status, 1);
        char c;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char status = 0;
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'L');

    cvxInstanceLock lock;
    EXPECT_FALSE(lock.tryLock());

    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int exitStatus = 0;
    ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
    EXPECT_TRUE(QFile::exists(cvxInstanceLock::lockFilePath())) << "left behind by the dead process";
    EXPECT_TRUE(lock.tryLock());
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

TEST(InstanceLock, LockFileThatCannotBeWrittenIsReportedAndNotLocked)
{
    // The runtime folder gone from under it: the lock can't be created, whoever runs the test.
    cvxInstanceLock lock;
    ASSERT_TRUE(QDir(QFileInfo(cvxInstanceLock::lockFilePath()).absolutePath()).removeRecursively());
    cvxSystemLog::Capture log;
    EXPECT_FALSE(lock.tryLock());
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(log.errors().size(), 1);
}
