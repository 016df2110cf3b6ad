#include "cvxXSession.h"

#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// While it lives, what a program of the test leaves behind as it ends (a background command's
// child) comes to this process instead of init, so that /proc still shows it under the test.
class KeepOrphans
{
public:
    KeepOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~KeepOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    KeepOrphans(const KeepOrphans&) = delete;
    KeepOrphans& operator=(const KeepOrphans&) = delete;
};

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> found;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QByteArray& child : cvxTest::readFile(tasks.filePath(task) + QStringLiteral("/children")).split(' '))
            if (const qint64 number = child.trimmed().toLongLong(); number > 0)
                found << number;
    return found;
}

// The command line of a process, its arguments spaced.
QString commandOf(qint64 pid)
{
    QByteArray line = cvxTest::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
    line.replace('\0', ' ');
    return QString::fromLocal8Bit(line.trimmed());
}

// The processes below this test that are none of the given ones nor below them (the X server's
// keyboard compiler), nor the keeper: with the manager given, what it started.
QStringList othersBelowTheTest(const QList<qint64>& known)
{
    QStringList others;
    QList<qint64> parents{::getpid()};
    while (!parents.isEmpty()) {
        for (const qint64 child : childrenOf(parents.takeLast())) {
            const QString command = commandOf(child);
            if (command.contains(QLatin1String("cvx-process-keeper")))
                continue;
            if (!known.contains(child))
                others << QStringLiteral("%1 (%2)").arg(child).arg(
                    command.isEmpty() ? QStringLiteral("ended, not yet waited for") : command.left(200));
            if (child != known.value(0))
                parents << child;
        }
    }
    return others;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class XSessionStart : public ::testing::TestWithParam<const char*>
{
};

} // namespace

// Each window manager starts as on a fresh machine and starts nothing but itself: no wallpaper
// setter, session script or error box below it, nothing written into the test's own HOME; and a
// window it frames beside the test's is named where the session tells what it saw.
TEST_P(XSessionStart, TheManagerStartsNothingButItself)
{
    const QString manager = QString::fromLatin1(GetParam());
    if (QStandardPaths::findExecutable(manager).isEmpty())
        FAIL() << GetParam() << " is needed (scripts/install-deps.sh)";
    const KeepOrphans keep;
    cvxTest::XSession session;
    if (const QString why = session.startServer(); !why.isEmpty())
        GTEST_SKIP() << "no X server could be started: " << why.toStdString();
    const QString started = session.startWindowManager(manager);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    // The X server's own children (its keyboard compiler) are its; the manager is to have none.
    const QStringList others = othersBelowTheTest({session.serverPid(), session.managerPid()});
    EXPECT_TRUE(others.isEmpty()) << GetParam() << " started: " << others.join(QStringLiteral("; ")).toStdString();
    for (const QString& folder : QStringList{cvxTest::homeDir(), cvxTest::configDir(), cvxTest::dataDir(),
                                             cvxTest::tempRoot() + QStringLiteral("/cache")})
        EXPECT_EQ(entriesOf(folder).join(u' ').toStdString(), "") << "in the test's " << folder.toStdString();

    cvxTest::Process stray;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    stray.setProcessEnvironment(env);
    stray.start(QStringLiteral("xmessage"),
                {QStringLiteral("-name"), QStringLiteral("cvx-stray-box"), QStringLiteral("a box of another program")});
    QString told;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (told = session.describeClients()).contains("cvx-stray-box"); }, 30000))
        << told.toStdString();
    cvxTest::endProcess(stray);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, XSessionStart, ::testing::Values("openbox", "fluxbox", "icewm"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });
