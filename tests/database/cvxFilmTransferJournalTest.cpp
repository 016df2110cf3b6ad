#include "cvxFilmTransferJournal.h"

#include "cvxChildProcess.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

constexpr int kMoves = 120;

cvxProfileDatabase sqliteFile(const QString& name)
{
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = cvxTest::tempPath(name);
    return p;
}

} // namespace

// A copy of the program moving films between the same two profiles as another: each film's entry is
// added before its commit and dropped after, the film's ID told apart by the copy's first ID.
CVX_TEST_CHILD(MovesBesideAnotherCopyChild)
{
    const qint64 first = qEnvironmentVariableIntValue("CVX_FIRST_FILM");
    cvxFilmTransferJournal record(qEnvironmentVariable("CVX_RECORD"));
    cvxFilmTransferJournal::Entry entry;
    entry.source = sqliteFile(QStringLiteral("source.db"));
    entry.target = sqliteFile(QStringLiteral("target.db"));
    for (qint64 film = first; film < first + kMoves; ++film) {
        entry.film = film;
        entry.newFilm = film + 10000;
        entry.title = QStringLiteral("Film %1").arg(film);
        ASSERT_FALSE(record.Add(entry));
        // Every other move is cut before its entry goes, as a kill leaves it.
        if (film % 2 == 0) {
            ASSERT_FALSE(record.Remove(entry.source, film));
        }
    }
}

// Two copies on one settings folder write one record: what each adds or drops is read back from the
// file as the other left it, never written over with an older copy of its own.
TEST(FilmTransferJournal, TwoCopiesMovingAtOnceLoseNoEntryOfEachOther)
{
    const QString record = cvxTest::tempPath(QStringLiteral("Cinovaxel_Moves.json"));
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren(
        "MovesBesideAnotherCopyChild",
        {{{QStringLiteral("CVX_RECORD"), record}, {QStringLiteral("CVX_FIRST_FILM"), QStringLiteral("1000")}},
         {{QStringLiteral("CVX_RECORD"), record}, {QStringLiteral("CVX_FIRST_FILM"), QStringLiteral("5000")}}});
    for (const cvxTest::ChildEnd& end : ends)
        ASSERT_TRUE(end.normal) << end.output.toStdString() << end.errors.toStdString();

    QSet<qint64> expected;
    for (const qint64 first : {1000, 5000})
        for (qint64 film = first; film < first + kMoves; ++film)
            if (film % 2 != 0)
                expected.insert(film);
    // Read as JSON straight from the file, not through the record's own reader.
    QSet<qint64> kept;
    for (const QJsonValue& move : QJsonDocument::fromJson(cvxTest::readFile(record)).object()[u"moves"].toArray())
        kept.insert(move.toObject()[u"film"].toInteger());
    EXPECT_EQ(kept.size(), expected.size());
    EXPECT_EQ(kept, expected);
}

// A move whose record's lock another process keeps: told within the bound, nothing changed.
CVX_TEST_CHILD(MoveBesideAHeldRecordChild)
{
    cvxFilmTransferJournal record(qEnvironmentVariable("CVX_RECORD"));
    cvxFilmTransferJournal::Entry entry;
    entry.source = sqliteFile(QStringLiteral("source.db"));
    entry.target = sqliteFile(QStringLiteral("target.db"));
    entry.film = 7;
    entry.newFilm = 10007;
    const cvxError refused = record.Add(entry);
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_REPORT"), refused.text().toUtf8()));
}

namespace {

// The record's lock held by flock(1) for as long as the shell's script runs (the record its $1).
void holdTheLock(cvxTest::Process& holder, const QString& record, const QString& script)
{
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), record + QStringLiteral(".lock"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo held; ") + script, QStringLiteral("sh"), record});
    QByteArray said;
    ASSERT_TRUE(cvxTest::waitFor([&] {
        said += holder.readAllStandardOutput();
        return said.contains("held") || holder.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(said.contains("held")) << holder.readAllStandardError().toStdString();
}

// One move noted by a child beside the holder; what its note was refused with in report.
std::vector<cvxTest::ChildEnd> moveBesideTheHolder(const QString& record, const QString& report)
{
    return cvxTest::runChildren("MoveBesideAHeldRecordChild",
                                {{{QStringLiteral("CVX_RECORD"), record}, {QStringLiteral("CVX_REPORT"), report}}},
                                60000);
}

} // namespace

// The record's lock held by a process that never lets it go (a stuck copy of the program on the same
// settings folder, flock(1)): a move's note of itself waits within its bound, then says what holds it
// and changes nothing.
TEST(FilmTransferJournal, ALockHeldPastItsBoundIsToldAndChangesNothing)
{
    const QString record = cvxTest::tempPath(QStringLiteral("Cinovaxel_Moves.json"));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::Process holder;
    ASSERT_NO_FATAL_FAILURE(holdTheLock(holder, record, QStringLiteral("exec sleep 600")));
    const std::vector<cvxTest::ChildEnd> ends = moveBesideTheHolder(record, report);
    ASSERT_EQ(ends.size(), size_t(1));
    EXPECT_TRUE(ends[0].ended) << "still waiting at the deadline";
    EXPECT_TRUE(ends[0].normal) << ends[0].output.toStdString() << ends[0].errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(),
              "Another process holds '" + record.toStdString() +
                  ".lock', the lock of the record of the moves in progress: nothing was changed. Try again once it "
                  "lets it go.");
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_EQ(holder.state(), QProcess::Running);
}

// Another copy moving films keeps the record's lock from this one's tries past their bound, taking
// it in turn and writing the record each time (a flock(1) that writes it back every 0.3 s for 3 s,
// the lock held throughout): the move waits for it and adds its entry beside what the other wrote.
TEST(FilmTransferJournal, ALockKeptByAnotherCopyAtWorkIsWaitedFor)
{
    const QString record = cvxTest::tempPath(QStringLiteral("Cinovaxel_Moves.json"));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::Process holder;
    ASSERT_NO_FATAL_FAILURE(
        holdTheLock(holder, record,
                    QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10; do sleep 0.3; printf '{\"moves\":[],\"n\":%s}' "
                                   "\"$i\" > \"$1.new\" && mv \"$1.new\" \"$1\"; done")));
    const std::vector<cvxTest::ChildEnd> ends = moveBesideTheHolder(record, report);
    ASSERT_EQ(ends.size(), size_t(1));
    EXPECT_TRUE(ends[0].normal) << ends[0].output.toStdString() << ends[0].errors.toStdString();
    EXPECT_EQ(cvxTest::readFile(report).toStdString(), "");
    // Read as JSON straight from the file: written after the holder's last write back, which held none.
    holder.waitForFinished(10000);
    const QJsonObject written = QJsonDocument::fromJson(cvxTest::readFile(record)).object();
    const QJsonArray moves = written[u"moves"].toArray();
    ASSERT_EQ(moves.size(), 1) << cvxTest::readFile(record).toStdString();
    EXPECT_EQ(moves.first().toObject()[u"film"].toInteger(), 7);
}
