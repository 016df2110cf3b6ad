/*
 * Drives cvxProcessRun through whole runs and checks what its owner sees: progress, messages, the
 * end of the run and its reaction to a stop. The usual path is Start with a lambda, which reports
 * through the cvxProcessReporter it is handed while the test's thread polls with drain and then
 * compares. Atomics shared by the two threads put their steps in a fixed order, so a stop or a
 * held file meets the worker at a known point. The database tests add a held SQLite file or a
 * relay in front of MariaDB to make the worker wait. The tests that limit threads or memory run
 * their body in a child process and read its exit code.
 */
#include "cvxProcessRun.h"
#include "cvxBusyWait.h"
#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxMySqlRelay.h"
#include "cvxSQLiteHolder.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Polls as an owner's timer would, until the run is over; returns every message in arrival order.
std::vector<cvxProcessMessage> drain(cvxProcessRun& run, std::vector<cvxProcessProgress>* seen = nullptr)
{
    std::vector<cvxProcessMessage> all;
    QDeadlineTimer deadline(60000);
    for (;;) {
        // Read before the messages are taken. Once this says the run is over, the take below gets
        // everything left; asked the other way round, a message added between the take and the end
        // would be missed.
        const bool running = run.Running();
        for (auto& m : run.TakeMessages())
            all.push_back(std::move(m));
        if (seen)
            seen->push_back(run.Progress());
        // Left only after the take, so the pass that finds the run over still collects its last
        // messages.
        if (!running || deadline.hasExpired())
            break;
        QThread::msleep(5);
    }
    run.Wait();
    return all;
}

} // namespace

TEST(ProcessProgress, PercentIsTruncatedAndNotClamped)
{
    // The fraction is dropped towards zero: 2 of 3 is 66.6 and gives 66, -1 of 3 gives -33. A
    // value past the maximum stays above 100 (7 of 5 gives 140), and a maximum of zero or less
    // gives 0 of 0 whatever the value.
    const struct
    {
        qint64 value, max, wantMax, wantValue;
    } cases[] = {
        {1, 3, 100, 33}, {2, 3, 100, 66}, {199, 200, 100, 99}, {7, 5, 100, 140},   {5, 0, 0, 0},
        {5, -1, 0, 0},   {0, 10, 100, 0}, {-1, 3, 100, -33},   {10, 10, 100, 100},
    };
    for (const auto& c : cases) {
        cvxProcessRun run;
        run.SetProgression(c.value, c.max, QStringLiteral("step %1").arg(c.value));
        const cvxProcessProgress p = run.Progress();
        EXPECT_EQ(p.Max, c.wantMax) << c.value << "/" << c.max;
        EXPECT_EQ(p.Value, c.wantValue) << c.value << "/" << c.max;
        EXPECT_EQ(p.Message, QStringLiteral("step %1").arg(c.value));
    }
}

TEST(ProcessRun, HundredThousandMessagesArriveInOrderBeforeTheEnd)
{
    constexpr int n = 100000;
    cvxProcessRun run;
    ASSERT_TRUE(run.Start([](const cvxProcessReporter& r) {
        for (int i = 0; i < n; ++i) {
            r.ProcessAddMessage(QString::number(i), i % 5);
            r.ProcessSetProgression(i + 1, n, QString::number(i));
        }
    }));
    std::vector<cvxProcessProgress> seen;
    const auto all = drain(run, &seen);
    // Asserted before the loop, which indexes the messages up to n.
    ASSERT_EQ(all.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(all[i].Message, QString::number(i));
        ASSERT_EQ(all[i].Icon, i % 5);
    }
    // The record is read as one: a percentage never comes with the text of another call.
    for (const auto& p : seen) {
        // A poll can come before the worker's first report, when there is no text to turn into an
        // index.
        if (p.Message.isEmpty())
            continue;
        // The text is the loop index of the call that set it, so the percentage belonging to it
        // can be worked out again: text 1499 goes with 1500 of 100000, which is 1.5 and is kept as
        // 1.
        const qint64 i = p.Message.toLongLong();
        EXPECT_EQ(p.Value, static_cast<qint64>((i + 1.0) / n * 100.0));
    }
    EXPECT_EQ(run.Progress().Value, 100);
    EXPECT_EQ(run.Progress().Message, QString::number(n - 1));
    // Taking messages does not lower the index: drain has emptied the queue and it still stands at
    // n.
    EXPECT_EQ(run.MessageIndex(), n);
}

TEST(ProcessRun, StopEndsAWorkerThatPolls)
{
    cvxProcessRun run;
    std::atomic<bool> started{false};
    ASSERT_TRUE(run.Start([&started](const cvxProcessReporter& r) {
        started = true;
        while (!r.ProcessCancelled())
            r.ProcessAddMessage(QStringLiteral("tick"), Process::Info);
        r.ProcessAddMessage(QStringLiteral("stopped"), Process::Alert);
    }));
    // Waits until the worker is inside its loop, so that the refused Start and the stop below meet
    // a run that is really going.
    while (!started)
        QThread::yieldCurrentThread();
    EXPECT_TRUE(run.Running());
    EXPECT_FALSE(run.Start([](const cvxProcessReporter&) {})) << "one worker per run";
    run.Cancel();
    run.Cancel();
    const auto all = drain(run);
    EXPECT_FALSE(run.Running());
    ASSERT_FALSE(all.empty());
    // How many ticks come first depends on timing, so only the last message is fixed.
    EXPECT_EQ(all.back().Message, QStringLiteral("stopped"));
    EXPECT_TRUE(run.Cancelled()) << "the stop request outlives the run";

    // The next run starts without it.
    std::atomic<bool> cancelledInside{true};
    // The flag begins as true, so it can turn false only if this second worker ran and found no
    // stop.
    ASSERT_TRUE(run.Start([&cancelledInside](const cvxProcessReporter& r) { cancelledInside = r.ProcessCancelled(); }));
    (void)drain(run);
    EXPECT_FALSE(cancelledInside);
    EXPECT_FALSE(run.Cancelled());
}

namespace {

// Whether a busy wait of this process began on the file, as its diagnostics tell (from any thread).
class WaitSeen
{
public:
    explicit WaitSeen(const QString& file)
    {
        // File and flag are set before the handler is installed, since a message may come from
        // another thread as soon as it is.
        sFile = file.toUtf8();
        sSeen = false;
        // A debug message reaches the handler only if its category is enabled, so the rule must be
        // in force before the wait to be seen.
        QLoggingCategory::setFilterRules(QStringLiteral("cvx.database.busywait.debug=true"));
        sBefore = qInstallMessageHandler(&WaitSeen::note);
    }
    ~WaitSeen()
    {
        qInstallMessageHandler(sBefore);
        QLoggingCategory::setFilterRules(QString());
    }
    WaitSeen(const WaitSeen&) = delete;
    WaitSeen& operator=(const WaitSeen&) = delete;
    [[nodiscard]] bool Seen() const { return sSeen; }

private:
    // Qt takes a plain function pointer as handler, so this is static and so is the state it uses.
    // Messages of the busy wait category are swallowed here, whether they name the file or not;
    // the rest go on to the previous handler.
    static void note(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && qstrcmp(context.category, "cvx.database.busywait") == 0) {
            if (text.toUtf8().contains(sFile))
                sSeen = true;
            return;
        }
        if (sBefore)
            sBefore(type, context, text);
    }
    // Shared by all objects of the class, so only one may live at a time: a second would replace
    // the file and get note itself back as the previous handler, which would then call itself
    // without end.
    static inline QByteArray sFile;
    static inline std::atomic<bool> sSeen{false};
    static inline QtMessageHandler sBefore = nullptr;
};

} // namespace

// A worker's wait for a file another program holds ends at a stop the worker has not read yet;
// one it has read is its own to carry out, and what it writes then waits for the file as always.
TEST(ProcessRun, AStopEndsTheWorkersWaitUntilTheWorkerHasReadIt)
{
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxTest::sqliteShell(file, QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie) VALUES "
                                              "(1, 'A', 'NON', 'NON', 'NON'), (2, 'B', 'NON', 'NON', 'NON');"));
    cvxTest::SQLiteHolder holder;
    const WaitSeen waited(file);
    // Steps of the two threads: 1 the worker is connected, 2 it has read the first stop, 3 its
    // first delete is over, 4 the test lets it go on to the second delete.
    std::atomic<int> stage{0};
    int afterRead = -1;
    int unread = -1;
    qint64 unreadTook = -1;
    // Declared after the variables the worker writes, so they outlive it, and before the scope
    // guard, so on an early return stage becomes 4 first and only then does the run's destructor
    // wait for the worker.
    cvxProcessRun run;
    // A test that fails half-way lets the worker end.
    const auto unblock = qScopeGuard([&stage] { stage = 4; });
    ASSERT_TRUE(run.Start([&](const cvxProcessReporter& r) {
        cvxDatabase db;
        if (cvxDatabaseTest::connectFile(db, file) == cvxDatabase::DBOpenError)
            return;
        stage = 1;
        // Asking is what makes the stop a read one, so the delete that follows waits for the file
        // in spite of it.
        while (!r.ProcessCancelled())
            QThread::yieldCurrentThread();
        stage = 2;
        db.DeleteID(2);
        afterRead = db.errorCode();
        stage = 3;
        // Spins on stage and not on ProcessCancelled, which would read the second stop and turn
        // the next delete into the first case again.
        while (stage != 4)
            QThread::yieldCurrentThread();
        QElapsedTimer clock;
        clock.start();
        db.DeleteID(1);
        unread = db.errorCode();
        unreadTook = clock.elapsed();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage == 1 || !run.Running(); }));
    // Held only after the worker has connected, so opening the database does not meet the lock,
    // and before the stop, so the first delete does.
    ASSERT_TRUE(holder.Hold(file));
    run.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage >= 2; }));
    // Let go only once the delete is inside its wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited.Seen(); }, cvxBusyWait::kMilliseconds / 2))
        << "the delete never waited for the file";
    holder.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage == 3; }, 2 * cvxBusyWait::kMilliseconds));
    ASSERT_TRUE(holder.Hold(file));
    // The file is held again before the worker is let go. The stop may land before the second
    // delete or during its wait; it is unread in both cases.
    stage = 4;
    run.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.Running(); }, 2 * cvxBusyWait::kMilliseconds));
    run.Wait();
    holder.Release();

    EXPECT_EQ(afterRead, 0);
    EXPECT_NE(unread, 0);
    // Well under the full wait, so it was the stop that ended it and not the time running out.
    EXPECT_LT(unreadTook, cvxBusyWait::kMilliseconds / 2);
    // Film 2 went once the file was released; film 1 is still there because its delete failed.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT group_concat(ID) FROM films;")).trimmed(),
              QStringLiteral("1"));
}

// A worker's commit after a stop it has read, on a server that keeps silent (its COMMIT held, as by
// a server that stopped): that wait ends a moment into the silence, not at the connection's answer
// timeout, and the commit is failed.
TEST(ProcessRun, AStopTheWorkerHasReadEndsItsWaitForASilentServer)
{
    CVX_REQUIRE_MARIADB();
    const QString base = cvxTest::MariaDb::createDatabase(QStringLiteral("readstop"));
    ASSERT_FALSE(base.isEmpty());
    ASSERT_EQ(cvxDatabase::CreateMySQLDatabase(cvxTest::MariaDb::host(), cvxTest::MariaDb::port(),
                                               cvxTest::MariaDb::user(), cvxTest::MariaDb::password(), base,
                                               QStringLiteral("p_"))
                  .code,
              0);
    cvxTest::MySqlRelay relay{quint16(cvxTest::MariaDb::port())};
    ASSERT_NE(relay.port(), 0);
    cvxProfileDatabase profile = cvxDatabaseTest::profileOver(true, base, QStringLiteral("p_"), {});
    // The worker's connection goes through the relay, while the database above was created on the
    // server directly.
    profile.port = relay.port();
    std::atomic<int> stage{0};
    // Begins as true, so only a commit that came back failed can satisfy the check at the end.
    bool committed = true;
    qint64 took = -1;
    cvxProcessRun run;
    ASSERT_TRUE(run.Start([&](const cvxProcessReporter& r) {
        cvxDatabase db;
        if (profile.Connect(db) != cvxDatabase::DBOk || !db.StartTransaction())
            return;
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Held");
        rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
        (void)db.AddRecord(rec);
        stage = 1;
        while (!r.ProcessCancelled())
            QThread::yieldCurrentThread();
        QElapsedTimer clock;
        clock.start();
        committed = db.CommitTransaction();
        took = clock.elapsed();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage == 1 || !run.Running(); }));
    // The wait above also ends when the worker gives up early; the stage tells the two apart.
    ASSERT_EQ(stage, 1) << "the worker wrote nothing";
    // Set before the stop, because the worker commits as soon as it reads it.
    relay.cutCommits(0, 1, cvxTest::MySqlRelay::Cut::Hold);
    run.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.Running(); }, 3 * cvxDatabase::kUserWaits * 1000));
    run.Wait();

    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_FALSE(committed);
    // kUserWaits is in seconds and the clock in milliseconds. The five seconds of margin tell an
    // early end from one at the timeout.
    EXPECT_LT(took, (cvxDatabase::kUserWaits - 5) * 1000) << took;
}

TEST(ProcessRun, AnEscapingExceptionBecomesAnErrorMessage)
{
    const struct
    {
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {[] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {[] { throw 42; }, QStringLiteral("Unknown error")},
        // As the rest of the program says it, not as the library names the exception.
        {[] { throw std::bad_alloc(); }, QStringLiteral("Out of memory")},
    };
    for (const auto& c : cases) {
        cvxProcessRun run;
        ASSERT_TRUE(run.Start([&c](const cvxProcessReporter& r) {
            r.ProcessAddMessage(QStringLiteral("before"), Process::Info);
            // Leaves the lambda by the exception, so the message after it is never added and two
            // remain: the one before and the error.
            c.raise();
            r.ProcessAddMessage(QStringLiteral("never"), Process::Info);
        }));
        const auto all = drain(run);
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].Message, QStringLiteral("before"));
        EXPECT_EQ(all[1].Message, c.text);
        EXPECT_EQ(all[1].Icon, Process::Error);
        EXPECT_FALSE(run.Running());
    }
}

TEST(ProcessRun, DestroyingMidRunStopsAndWaitsForTheWorker)
{
    std::atomic<bool> returned{false};
    std::atomic<bool> started{false};
    {
        cvxProcessRun run;
        ASSERT_TRUE(run.Start([&](const cvxProcessReporter& r) {
            started = true;
            while (!r.ProcessCancelled())
                r.ProcessSetProgression(1, 2, QStringLiteral("working"));
            // Widens the gap between the stop and the worker's return, so a destructor that did
            // not wait would leave the flag false at the check.
            QThread::msleep(50);
            r.ProcessAddMessage(QStringLiteral("late"), Process::Info);
            returned = true;
        }));
        while (!started)
            QThread::yieldCurrentThread();
    }
    EXPECT_TRUE(returned) << "the run's end waited for its worker";
}

TEST(ProcessRun, DiscardedMessagesAreNotKeptForLater)
{
    cvxProcessRun run;
    // Discarding acts when a message is added: the first is dropped for good, and switching back
    // does not recover it.
    run.SetDiscardMessages(true);
    run.AddMessage(QStringLiteral("lost"), Process::Info);
    run.SetDiscardMessages(false);
    run.AddMessage(QStringLiteral("kept"), Process::OK);
    const auto taken = run.TakeMessages();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Message, QStringLiteral("kept"));
    EXPECT_TRUE(run.TakeMessages().empty()) << "each message is handed out once";
    // The count covers messages already taken but not the discarded one; only ClearMessages brings
    // it back to zero.
    EXPECT_EQ(run.MessageCount(), 1);
    run.ClearMessages();
    EXPECT_EQ(run.MessageCount(), 0);
    EXPECT_EQ(run.MessageIndex(), 0);
}

// The run of the test below, in a process where no thread can start.
CVX_TEST_CHILD(ProcessRunWithoutThreadsChild)
{
    ASSERT_FALSE(cvxTest::threadCanStart()) << "a thread started: the limit does not hold";
    cvxProcessRun run;
    // Start still returns true, and the exception is turned into a message as on a worker thread.
    ASSERT_TRUE(run.Start([](const cvxProcessReporter& r) {
        r.ProcessSetProgression(3, 4, QStringLiteral("three"));
        r.ProcessAddMessage(QStringLiteral("done"), Process::OK);
        throw std::runtime_error("then failed");
    }));
    const std::vector<cvxProcessMessage> messages = drain(run);
    EXPECT_FALSE(run.Running());
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[0].Message.toStdString(), "done");
    EXPECT_EQ(messages[1].Message.toStdString(), "then failed");
    EXPECT_EQ(messages[1].Icon, Process::Error);
    // 3 of 4, set before the exception: the failure leaves the last progress in place.
    EXPECT_EQ(run.Progress().Value, 75);
}

// Where no worker thread can start, the run's work is done all the same and the run ends, with
// what it reported and how it failed.
TEST(ProcessRun, WithoutThreadsTheWorkRunsAndTheRunEnds)
{
    // The limit would hold for the whole process, so the body runs in a child, whose exit code
    // carries the result of its checks.
    const cvxTest::ProgramRun child = cvxTest::runChildWithoutThreads("ProcessRunWithoutThreadsChild");
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
}

// A work that takes every byte the process may still have, keeps it and fails for want of more:
// the failure can't be queued then, and must not keep the run from ending.
CVX_TEST_CHILD(ProcessRunWithoutMemoryChild)
{
    std::vector<std::unique_ptr<char[]>> held;
    // Room for 8,388,608 pointers, taken before the limit is set. Without it the vector would have
    // to grow under the limit, and one large request could fail while small blocks were still to
    // be had.
    held.reserve(size_t(8) << 20);
    qint64 used = 0;
    // The line gives the size in kB, so the number after the seven characters of the label is
    // multiplied by 1024 to get bytes.
    for (const QByteArray& line : cvxTest::readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    ASSERT_GT(used, 0);
    // Leaves 48 MiB above what is already mapped. At 16 bytes or more a block that is at most
    // 3,145,728 new blocks, well below the reserved slots, so memory ends before the loop does.
    const rlim_t cap = rlim_t(used) + (rlim_t(48) << 20);
    const rlimit limit{cap, cap};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    cvxProcessRun run;
    ASSERT_TRUE(run.Start([&held](const cvxProcessReporter&) {
        try {
            // Blocks this small use up even the little gaps, and held keeps them after the catch,
            // so the exception thrown below finds memory still exhausted.
            while (held.size() < held.capacity())
                held.emplace_back(new char[16]);
        } catch (const std::bad_alloc&) {
        }
        ASSERT_LT(held.size(), held.capacity()) << "memory never ran out";
        throw std::bad_alloc();
    }));
    QDeadlineTimer deadline(60000);
    // Not drain, which collects messages and progress in vectors and would need memory itself
    // while the worker holds it all.
    while (run.Running() && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_FALSE(run.Running()) << "the run never ended";
    // Gives the memory back before the messages are asked for, and only after the worker has
    // stopped using the vector.
    held.clear();
    run.Wait();
    const std::vector<cvxProcessMessage> messages = run.TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].Message.toStdString(), "Out of memory");
    EXPECT_EQ(messages[0].Icon, Process::Error);
}

// Out of memory, the work's failure is still told, once memory is back, and the run ends.
TEST(ProcessRun, AFailureWithoutMemoryLeftEndsTheRunAndIsTold)
{
    // Starts this same test program again with only the child to run, so the memory limit never
    // touches the other tests.
    const cvxTest::ProgramRun child = cvxTest::execute(QCoreApplication::applicationFilePath(),
                                                       cvxTest::childArguments("ProcessRunWithoutMemoryChild"));
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
}
