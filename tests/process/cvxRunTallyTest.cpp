#include "cvxRunTally.h"

#include <gtest/gtest.h>

// A run of five films stopped after two: the first lasting failure is the one told, below it the
// counts the caller wrote; later failures change nothing.
TEST(RunTally, AStopKeepsTheFirstFailureAndLeavesTheRestNotDone)
{
    cvxRunTally tally(5);
    tally.MarkDone();
    tally.MarkDone();
    EXPECT_FALSE(tally.Stopped());
    tally.Stop({2003, QStringLiteral("SQL error"), QStringLiteral("SQL message : "), QStringLiteral("gone")});
    tally.Stop({28, {}, QStringLiteral("disk full"), {}});
    EXPECT_TRUE(tally.Stopped());
    EXPECT_EQ(tally.DoneCount(), 2);
    EXPECT_EQ(tally.NotDoneCount(), 3);

    const cvxError message = tally.StopMessage(QStringLiteral("2 done\r3 not done"));
    EXPECT_EQ(message.code, 2003);
    EXPECT_EQ(message.title, QStringLiteral("SQL error"));
    EXPECT_EQ(message.text(), QStringLiteral("SQL message : \rgone\r\r2 done\r3 not done"));
    // A failure without a detail takes the counts as its detail.
    cvxRunTally bare(1);
    bare.Stop({1, {}, QStringLiteral("The site is gone"), {}});
    EXPECT_EQ(bare.StopMessage(QStringLiteral("0 sent")).text(), QStringLiteral("The site is gone\r0 sent"));
    EXPECT_EQ(bare.NotDoneCount(), 1);
}
