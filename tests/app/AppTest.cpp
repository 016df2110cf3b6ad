#include "cvxTestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

// The program as a user starts it: it comes up, and a termination request ends it cleanly.
TEST(Application, StartsAndQuitsCleanlyOnTerminate)
{
    QProcess program;
    program.start(QStringLiteral(CVX_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
