/*
 * Checks that a settings folder's lock has one holder at a time, first between two objects in one
 * process, then between a parent and a forked child, then where the lock file can't be created. A
 * refusal because another holds the lock leaves the error log empty and sets heldByAnother(),
 * while a failure to create the file logs one error and leaves it false.
 */
#include "cvxInstanceLock.h"
#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QString settingsFolder()
{
    return cvxTest::tempPath(QStringLiteral("config/Cinovaxel_prefs"));
}

} // namespace

TEST(InstanceLock, SecondLockFailsUntilTheFirstIsReleased)
{
    const QString path = cvxInstanceLock::lockFilePath(settingsFolder());
    EXPECT_EQ(path, settingsFolder() + QStringLiteral("/Cinovaxel_Application.lock"));

    // Declared outside the block so that it outlives the first lock and can try again after that
    // one's destructor.
    cvxInstanceLock second;
    {
        cvxInstanceLock first;
        ASSERT_TRUE(first.tryLock(settingsFolder()));
        EXPECT_TRUE(first.isLocked());
        EXPECT_TRUE(first.tryLock(settingsFolder())) << "asking again keeps the lock";
        EXPECT_TRUE(QFile::exists(path));

        cvxSystemLog::Capture log;
        EXPECT_FALSE(second.tryLock(settingsFolder()));
        EXPECT_FALSE(second.isLocked());
        EXPECT_TRUE(second.heldByAnother());
        EXPECT_TRUE(log.errors().isEmpty()) << "a running instance is no error";
    }
    EXPECT_FALSE(QFile::exists(path)) << "released when the holder goes";
    EXPECT_TRUE(second.tryLock(settingsFolder()));
}

// A real second process: while it lives its lock holds; once it dies without unlocking, the
// lock file it left is taken over.
TEST(InstanceLock, LockOfAnotherProcessHoldsWhileItLivesThenIsTakenOver)
{
    // The child reports its result on ready, then waits on go for the parent's byte.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* lock = new cvxInstanceLock; // never destroyed: the process dies holding it
        const char status = lock->tryLock(settingsFolder()) ? 'L' : 'F';
        (void)!::write(ready[1], &status, 1);
        // Blocks with the lock held. _exit then skips destructors and keeps the child from running
        // the remaining tests.
        char c;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char status = 0;
    // Waits until the child has tried, so the parent can't take the lock first.
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'L');

    cvxInstanceLock lock;
    EXPECT_FALSE(lock.tryLock(settingsFolder()));

    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int exitStatus = 0;
    // Reaps the child: an unreaped process keeps its pid and could still pass for a living holder.
    ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
    // Looked at before tryLock, which would put a lock file there itself.
    EXPECT_TRUE(QFile::exists(cvxInstanceLock::lockFilePath(settingsFolder()))) << "left behind by the dead process";
    EXPECT_TRUE(lock.tryLock(settingsFolder()));
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

TEST(InstanceLock, LockFileThatCannotBeWrittenIsReportedAndNotLocked)
{
    // A file where the settings folder should be: the lock can't be created, whoever runs the test.
    cvxInstanceLock lock;
    ASSERT_TRUE(cvxTest::writeFile(settingsFolder(), "not a folder"));
    cvxSystemLog::Capture log;
    EXPECT_FALSE(lock.tryLock(settingsFolder()));
    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(lock.heldByAnother()) << "the start tells the folder's own error";
    EXPECT_EQ(log.errors().size(), 1);
}
