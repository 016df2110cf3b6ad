#include "AppProgram.h"
#include "AppTestSupport.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace cvxAppTest;

// The program as a user starts it: it comes up, and a termination request ends it cleanly.
TEST(Application, StartsAndQuitsCleanlyOnTerminate)
{
    cvxTest::Process program;
    program.start(QStringLiteral(CVX_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // A request before the program listens for it would end it as the default action does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.state() != QProcess::Running || catches(program.processId(), SIGTERM); }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

namespace {

// The build installed under prefix, and where the install put the module that draws the details.
void install(const QString& prefix, QStringList* modules)
{
    const cvxTest::ProgramRun run =
        cvxTest::execute(QStringLiteral(CVX_CMAKE), {QStringLiteral("--install"), QStringLiteral(CVX_BUILD_DIR),
                                                     QStringLiteral("--prefix"), prefix});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    for (QDirIterator it(prefix, {QStringLiteral("libcvx_detailweb.so")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        *modules << it.next();
    ASSERT_EQ(modules->size(), 1) << modules->join(u' ').toStdString();
}

} // namespace

// Installed, the program finds the module that draws the film details where the install put it,
// with nothing to tell it where.
TEST(Application, InstalledFindsTheDetailModuleWhereTheInstallPutIt)
{
    const QString prefix = cvxTest::tempPath(QStringLiteral("installed"));
    QStringList modules;
    ASSERT_NO_FATAL_FAILURE(install(prefix, &modules));
    EXPECT_FALSE(modules.first().startsWith(prefix + u"/bin/")) << "a module of its own folder, not among programs";

    writeSettings(Settings{});
    (void)filmDatabase({QStringLiteral("Alien")});
    QProcessEnvironment logs;
    logs.insert(QStringLiteral("QT_LOGGING_RULES"),
                QStringLiteral("qt.qpa.*=false;cvx.app.info=true;cvx.main.detail.debug=true"));
    Program installed(prefix + u"/bin/cinovaxel", logs);
    ASSERT_TRUE(installed.started());
    EXPECT_TRUE(installed.says("web view module: " + QFileInfo(modules.first()).canonicalFilePath().toUtf8(), 60000))
        << installed.errors().toStdString();
    EXPECT_FALSE(installed.errors().contains("no detail page")) << installed.errors().toStdString();
    EXPECT_EQ(installed.terminate(), 0);
}

// Installed, the program loads no library but its own module: not one of another build beside it,
// nor one in a folder QT_PLUGIN_PATH names, whether its own module is there or not.
TEST(Application, InstalledLoadsNoForeignLibraryUnderTheModulesName)
{
    const QString prefix = cvxTest::tempPath(QStringLiteral("installed"));
    QStringList modules;
    ASSERT_NO_FATAL_FAILURE(install(prefix, &modules));
    const QString beside = prefix + u"/bin/libcvx_detailweb.so";
    ASSERT_TRUE(QFile::copy(QStringLiteral(CVX_FOREIGN_LIBRARY), beside));

    writeSettings(Settings{});
    (void)filmDatabase({QStringLiteral("Alien")});
    const QString marker = cvxTest::tempPath(QStringLiteral("foreign-ran"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("qt.qpa.*=false;cvx.app.info=true;cvx.main.detail.debug=true"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(CVX_FOREIGN_PLUGIN_DIR));
    env.insert(QStringLiteral("CVX_TEST_FOREIGN_MARKER"), marker);
    {
        Program installed(prefix + u"/bin/cinovaxel", env);
        ASSERT_TRUE(installed.started());
        EXPECT_TRUE(
            installed.says("web view module: " + QFileInfo(modules.first()).canonicalFilePath().toUtf8(), 60000))
            << installed.errors().toStdString();
        EXPECT_EQ(installed.terminate(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(marker)) << cvxTest::readFile(marker).toStdString();

    // Without its own module, it finds none: Qt's plugin folders are not among its own.
    ASSERT_TRUE(QFile::remove(modules.first()));
    ASSERT_TRUE(QFile::remove(beside));
    {
        Program installed(prefix + u"/bin/cinovaxel", env);
        ASSERT_TRUE(installed.started());
        EXPECT_TRUE(installed.says("libcvx_detailweb.so in none of: ", 60000)) << installed.errors().toStdString();
        EXPECT_FALSE(installed.errors().contains(CVX_FOREIGN_PLUGIN_DIR)) << installed.errors().toStdString();
        EXPECT_EQ(installed.terminate(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(marker)) << cvxTest::readFile(marker).toStdString();
}

TEST(Application, OpensTheProfilesDatabaseAndRefusesASecondInstance)
{
    writeSettings(Settings{});
    const QString database = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});

    Program first;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.says("database open: " + database.toUtf8())) << first.errors().toStdString();

    // The same settings, whatever runtime folder the second has: the same session, the same home
    // from another machine, or su and cron, which give none.
    const QString otherRuntime = cvxTest::tempPath(QStringLiteral("other-runtime"));
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    ASSERT_TRUE(
        QFile::setPermissions(otherRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    for (const QString& runtime : {qEnvironmentVariable("XDG_RUNTIME_DIR"), otherRuntime, QString()}) {
        SCOPED_TRACE(runtime.isEmpty() ? std::string("no runtime folder") : runtime.toStdString());
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        Program second(env);
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(second.says("another instance is running")) << second.errors().toStdString();
        // It waits on its message, having read nothing, until it is told to go.
        EXPECT_FALSE(second.says("database open", 1000));
        EXPECT_TRUE(second.running());
        EXPECT_EQ(second.terminate(), 0);
    }

    EXPECT_TRUE(first.running());
    EXPECT_EQ(first.terminate(), 0);
}

namespace {

// Whether the process is held in a futex wait with no time limit: in a process where no thread can
// start, nothing will ever wake it. Read from the call it is in, not from a kernel's name for it.
bool waitsForGood(qint64 pid)
{
    QFile call(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = call.readAll().trimmed().split(' ');
    if (fields.size() < 5 || fields[0].toLong() != SYS_futex)
        return false;
    const qulonglong operation = fields[2].toULongLong(nullptr, 16) & FUTEX_CMD_MASK;
    return (operation == FUTEX_WAIT || operation == FUTEX_WAIT_BITSET) && fields[4].toULongLong(nullptr, 16) == 0;
}

} // namespace

// Where no thread can start (strace fails every clone3 with EAGAIN), start-up hangs in one of
// Qt's own waits and never gets back to an event loop; a termination request still ends it.
TEST(Application, TerminateEndsAStartUpThatHangsInQt)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    cvxTest::Process tracer;
    // strace and the program lead a group of their own (cvxTest::Process), which goes with the
    // tracer, and with the test however it ends.
    tracer.start(strace,
                 {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-e"), QStringLiteral("trace=clone3"), QStringLiteral("-e"),
                  QStringLiteral("inject=clone3:error=EAGAIN"), QStringLiteral(CVX_PROGRAM)});
    ASSERT_TRUE(tracer.waitForStarted(10000));
    // The program is strace's child.
    const auto program = [&tracer]() -> qint64 {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tracer.processId()));
        return children.open(QIODevice::ReadOnly) ? children.readAll().trimmed().toLongLong() : 0;
    };
    // Qt says each thread it could not start; after the second, start-up waits for it for good.
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += tracer.readAllStandardError();
            return said.count("QThread::start: Thread creation error") >= 2 && catches(program(), SIGTERM);
        },
        60000))
        << said.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForGood(program()); }, 60000))
        << cvxTest::readFile(QStringLiteral("/proc/%1/syscall").arg(program())).toStdString();
    ::kill(static_cast<pid_t>(program()), SIGTERM);
    EXPECT_TRUE(tracer.waitForFinished(60000)) << "the program did not end";
}
