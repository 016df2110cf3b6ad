#include "cvxTestProcess.h"

#include "cvxChildProcess.h"
#include "cvxTestEnvironment.h"
#include "cvxXSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The programs a test of windows and of the web site starts: an X server, its window manager and
// PHP's own server. The child says so once they run, and waits to be killed.
CVX_TEST_CHILD(ProgramsOfAKilledTestChild)
{
    cvxTest::XSession session;
    const QString server = session.startServer();
    ASSERT_TRUE(server.isEmpty()) << server.toStdString();
    const QString manager = session.startWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();
    cvxTest::Process php;
    php.start(QStringLiteral("php"),
              {QStringLiteral("-S"), QStringLiteral("127.0.0.1:0"), QStringLiteral("-t"), cvxTest::tempRoot()});
    ASSERT_TRUE(php.waitForStarted(10000));
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("data/kept")), "x"));
    std::printf("running %s\n", qPrintable(cvxTest::tempRoot()));
    std::fflush(stdout);
    (void)QTest::qWaitFor([] { return false; }, 120'000);
}

// What /proc says of a process: its name and the time it started; empty when it is gone or a zombie.
struct Seen
{
    QByteArray name;
    QByteArray start;
};

Seen seen(qint64 pid)
{
    const QByteArray stat = cvxTest::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z")
        return {};
    return {cvxTest::readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed(), fields[19]};
}

// The processes below pid, children of any of its threads, and theirs.
QHash<qint64, Seen> descendants(qint64 pid)
{
    QHash<qint64, Seen> found;
    QList<qint64> parents{pid};
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeLast();
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QByteArray& child :
                 cvxTest::readFile(tasks.filePath(task) + QStringLiteral("/children")).split(' ')) {
                const qint64 number = child.trimmed().toLongLong();
                if (number <= 0 || found.contains(number))
                    continue;
                found.insert(number, seen(number));
                parents << number;
            }
        }
    }
    return found;
}

// Waits to be killed at its time bound, having told (into the file CVX_TOLD_IN names) its folder
// and the number of a program it started.
CVX_TEST_CHILD(KilledAtItsTimeBoundChild)
{
    cvxTest::Process program;
    program.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("data/kept")), "x"));
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_TOLD_IN"), QFile::encodeName(cvxTest::tempRoot()) + '\n' +
                                                                            QByteArray::number(program.processId()) +
                                                                            '\n'));
    (void)QTest::qWaitFor([] { return false; }, 600'000);
}

// A test whose keeper is gone (killed first, as by a kill of its group) starts two programs.
CVX_TEST_CHILD(ProgramsWithTheKeeperGoneChild)
{
    const qint64 keeper = cvxTest::processKeeperId();
    ASSERT_GT(keeper, 0) << "no keeper";
    ASSERT_EQ(::kill(pid_t(keeper), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen(keeper).start.isEmpty(); }, 30'000));
    for (const char* word : {"first", "second"}) {
        cvxTest::Process program;
        program.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo %1").arg(QLatin1String(word))});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_TRUE(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            << word << " program: " << (program.exitStatus() == QProcess::CrashExit ? "signal " : "exit ")
            << program.exitCode();
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), std::string(word) + "\n");
    }
}

} // namespace

// A test process killed (kill -9, as a CTest timeout ends it) leaves none of the programs it
// started: its X server, window manager and PHP server, and the keeper that ends them, are gone
// soon after, as /proc tells; and its folder goes after them, files and all.
TEST(TestProcess, AKilledTestLeavesNoProgramRunning)
{
    cvxTest::Process child;
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ProgramsOfAKilledTestChild"));
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 90'000));
    const QByteArray told = child.readLine();
    ASSERT_TRUE(told.startsWith("running /")) << told.toStdString() << child.readAllStandardError().toStdString();
    const QString folder = QString::fromLocal8Bit(told.mid(8).trimmed());
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/data/kept")));
    const QHash<qint64, Seen> started = descendants(child.processId());
    QByteArrayList names;
    for (const Seen& s : started)
        names << s.name;
    for (const char* program : {"Xvfb", "openbox", "php"})
        ASSERT_TRUE(names.contains(program)) << program << " not seen among " << names.join(' ').toStdString();

    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10000));

    QByteArrayList left;
    const bool gone = QTest::qWaitFor(
        [&] {
            left.clear();
            for (auto it = started.cbegin(); it != started.cend(); ++it) {
                const Seen now = seen(it.key());
                if (!now.start.isEmpty() && now.start == it->start)
                    left << it->name + ' ' + QByteArray::number(it.key());
            }
            return left.isEmpty();
        },
        20'000);
    EXPECT_TRUE(gone) << "still running: " << left.join(", ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 20'000))
        << folder.toStdString() << " is still there";
    // What a failure leaves goes all the same.
    for (auto it = started.cbegin(); it != started.cend(); ++it)
        if (const Seen now = seen(it.key()); !now.start.isEmpty() && now.start == it->start)
            ::kill(pid_t(it.key()), SIGKILL);
}

// CTest ends a test past its time bound by killing it and every process below it: the test's
// folder goes all the same, and the program it started.
TEST(TestProcess, ATestCTestKillsAtItsTimeBoundLeavesNothing)
{
    const cvxTest::PastItsTimeBound run = cvxTest::runChildPastItsTimeBound("KilledAtItsTimeBoundChild", 10);
    ASSERT_TRUE(run.output.contains("Timeout")) << run.output.toStdString();
    ASSERT_EQ(run.told.size(), 2) << "the test told no two lines within its time bound:\n" << run.output.toStdString();
    const QByteArrayList& lines = run.told;
    const QString folder = QFile::decodeName(lines[0]);
    const qint64 program = lines[1].toLongLong();
    ASSERT_TRUE(folder.startsWith(cvxTest::tempRoot() + QLatin1Char('/'))) << folder.toStdString();
    ASSERT_GT(program, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen(program).start.isEmpty(); }, 20'000)) << "sleep still runs";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 20'000))
        << folder.toStdString() << " is still there";
}

// With the keeper gone, a program the test starts still runs (its child wrote to the keeper's
// closed pipe between fork and exec, and SIGPIPE ended it, exit 13), and the test says once that
// its programs are no longer kept.
TEST(TestProcess, ProgramsStillRunWhenTheKeeperIsGone)
{
    cvxTest::Process child;
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ProgramsWithTheKeeperGoneChild"));
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QByteArray errors = child.readAllStandardError();
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << child.readAllStandardOutput().toStdString() << errors.toStdString();
    EXPECT_EQ(errors.count("keeper of this test's programs is gone"), 1) << errors.toStdString();
}

// A program a test started that started one of its own (flock's command, a shell's child) and still
// runs when the test lets it go: both are gone then, as /proc tells, the program's own child too.
TEST(TestProcess, AProgramLetGoTakesWhatItStartedWithIt)
{
    qint64 grandchild = 0;
    {
        cvxTest::Process program;
        program.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 600 & echo $!; wait")});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, 20'000));
        grandchild = program.readLine().trimmed().toLongLong();
        ASSERT_GT(grandchild, 0);
        ASSERT_EQ(seen(grandchild).name, "sleep");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen(grandchild).start.isEmpty(); }, 10'000))
        << "sleep " << grandchild << " outlived the program that started it";
}
