#include "cvxRunTally.h"

#include <gtest/gtest.h>

// A run of five films stopped after two: the first lasting failure is the one told, below it the
// counts the caller wrote; later failures change nothing.
TEST(RunTally, AStopKeepsTheFirstFailureAndLeavesTheRestNotDone)
{
    cvxRunTally tally(5);
    tally.CountDone();
    tally.CountDone();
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

// Films of a run marked as the run goes, some marked again (a film seen kept after its answer was
// lost): each ends in one list, in the run's order, and a film never marked is not done. The
// titles name only the films whose title is known, the first few of them.
TEST(RunTally, EachFilmEndsInOneListInTheRunsOrder)
{
    enum Mark
    {
        Done,
        NotDone,
        Kept
    };
    const struct
    {
        const char* what;
        QList<std::pair<qint64, Mark>> marks;
        QList<qint64> done, notDone, kept;
    } cases[] = {
        {"all done, out of order", {{30, Done}, {10, Done}, {20, Done}}, {10, 20, 30}, {}, {}},
        {"one failed, the rest never tried", {{10, Done}, {20, NotDone}}, {10}, {20, 30, 40}, {}},
        {"kept apart, then seen done", {{10, Kept}, {10, Done}, {20, Kept}}, {10}, {30, 40}, {20}},
        {"done, then taken back", {{10, Done}, {10, NotDone}, {40, Done}}, {40}, {10, 20, 30}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxRunTally tally(QList<qint64>{10, 20, 30, 40}.mid(0, c.done.size() + c.notDone.size() + c.kept.size()));
        for (const auto& [film, mark] : c.marks) {
            const QString title = QStringLiteral("Film %1").arg(film);
            if (mark == Done)
                tally.MarkDone(film);
            else if (mark == NotDone)
                tally.MarkNotDone(film, title);
            else
                tally.MarkKeptApart(film, title);
        }
        EXPECT_EQ(tally.Done(), c.done);
        EXPECT_EQ(tally.NotDone(), c.notDone);
        EXPECT_EQ(tally.KeptApart(), c.kept);
        EXPECT_EQ(tally.DoneCount(), c.done.size());
        EXPECT_EQ(tally.NotDoneCount(), c.notDone.size());
        EXPECT_EQ(tally.KeptApartCount(), c.kept.size());
        EXPECT_EQ(tally.AllDone(), c.notDone.isEmpty() && c.kept.isEmpty());
    }

    cvxRunTally many(QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8});
    for (qint64 film = 1; film <= 8; ++film)
        many.MarkNotDone(film, film == 2 ? QString() : QStringLiteral("F%1").arg(film));
    EXPECT_EQ(many.Titles(many.NotDone(), 3), QStringLiteral("\"F1\", \"F3\", \"F4\", \u2026"));
    EXPECT_EQ(many.Titles({1, 2, 3}, 3), QStringLiteral("\"F1\", \"F3\", \u2026"))
        << "the film without a title is one more";
    EXPECT_EQ(many.Titles({2}), QString());
}
