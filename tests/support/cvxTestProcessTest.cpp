#include "cvxTestProcess.h"

#include "cvxChildProcess.h"
#include "cvxTestEnvironment.h"
#include "cvxXSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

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
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    cvxTest::Process php;
    php.start(QStringLiteral("php"), {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port),
                                      QStringLiteral("-t"), cvxTest::tempRoot()});
    ASSERT_TRUE(php.waitForStarted(10000));
    std::printf("running\n");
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

} // namespace

// A test process killed (kill -9, as a CTest timeout ends it) leaves none of the programs it
// started: its X server, window manager and PHP server, and the keeper that ends them, are gone
// soon after, as /proc tells.
TEST(TestProcess, AKilledTestLeavesNoProgramRunning)
{
    cvxTest::Process child;
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ProgramsOfAKilledTestChild"));
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 90'000));
    ASSERT_EQ(child.readLine(), "running\n") << child.readAllStandardError().toStdString();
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
    // What a failure leaves goes all the same.
    for (auto it = started.cbegin(); it != started.cend(); ++it)
        if (const Seen now = seen(it.key()); !now.start.isEmpty() && now.start == it->start)
            ::kill(pid_t(it.key()), SIGKILL);
}
