/*
 * Checks that a capture sorts errors and debug lines into separate lists and that a new one begins
 * with no errors.
 */
#include "cvxSystemLog.h"

#include <gtest/gtest.h>

TEST(SystemLog, CaptureKeepsErrorAndDebugLinesApart)
{
    cvxSystemLog::Capture capture;
    cvxSystemLog::error(QStringLiteral("Erreur à l'écriture de Cinovaxel_Fenetres.xml(5)"));
    cvxSystemLog::debug(QStringLiteral("trace"));
    EXPECT_EQ(capture.errors(), QStringList{QStringLiteral("Erreur à l'écriture de Cinovaxel_Fenetres.xml(5)")});
    EXPECT_EQ(capture.debugLines(), QStringList{QStringLiteral("trace")});
}

TEST(SystemLog, NewCaptureStartsEmpty)
{
    {
        // Its block ends it before the second begins, so a leftover "old" would show there.
        cvxSystemLog::Capture first;
        cvxSystemLog::error(QStringLiteral("old"));
    }
    cvxSystemLog::Capture second;
    EXPECT_TRUE(second.errors().isEmpty());
}
