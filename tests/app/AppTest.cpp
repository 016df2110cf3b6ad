#include "AppTestSupport.h"
#include "cvxTestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace cvxAppTest;

namespace {

// Whether the process has set up its own handling of the signal, as the kernel tells it.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    return false;
}

// The program as a user starts it, telling on its standard error what start-up did.
class Program
{
public:
    Program()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false;cvx.app.info=true"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(CVX_PROGRAM), {});
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    [[nodiscard]] bool started() { return m_process.waitForStarted(10000); }

    // Waits until the program has said the text, or has ended, or time ran out.
    [[nodiscard]] bool says(const QByteArray& text, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_errors.contains(text) && timer.elapsed() < timeoutMs) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(100);
            m_errors += m_process.readAllStandardError();
        }
        m_errors += m_process.readAllStandardError();
        return m_errors.contains(text);
    }

    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] const QByteArray& errors() const { return m_errors; }

    // Asks it to end as a session does; its exit code, or -1 when it did not end normally.
    [[nodiscard]] int terminate()
    {
        QTest::qWaitFor([this] {
            return m_process.state() != QProcess::Running || catches(m_process.processId(), SIGTERM);
        }, 60000);
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(15000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace

// The program as a user starts it: it comes up, and a termination request ends it cleanly.
TEST(Application, StartsAndQuitsCleanlyOnTerminate)
{
    QProcess program;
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

TEST(Application, OpensTheProfilesDatabaseAndRefusesASecondInstance)
{
    writeSettings(Settings{});
    const QString database = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});

    Program first;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.says("database open: " + database.toUtf8())) << first.errors().toStdString();

    Program second;
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.says("another instance is running")) << second.errors().toStdString();
    // It waits on its message, having read nothing, until it is told to go.
    EXPECT_FALSE(second.says("database open", 1000));
    EXPECT_TRUE(second.running());
    EXPECT_EQ(second.terminate(), 0);

    EXPECT_TRUE(first.running());
    EXPECT_EQ(first.terminate(), 0);
}
