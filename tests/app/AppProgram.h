#pragma once

#include "cvxTestProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>

namespace cvxAppTest {

// Whether the process has set up its own handling of the signal, as the kernel tells it.
inline bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    return false;
}

// The program as a user starts it, telling on its standard error what start-up did. The variables
// given are added to the test's environment.
class Program
{
public:
    explicit Program(const QProcessEnvironment& extra = {})
        : Program(QStringLiteral(CVX_PROGRAM), extra)
    {
    }
    // Another copy of the program, an installed one.
    Program(const QString& program, const QProcessEnvironment& extra)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false;cvx.app.info=true"));
        for (const QString& name : extra.keys())
            env.insert(name, extra.value(name));
        m_process.setProcessEnvironment(env);
        m_process.start(program, {});
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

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
        (void)QTest::qWaitFor(
            [this] { return m_process.state() != QProcess::Running || catches(m_process.processId(), SIGTERM); },
            60000);
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(15000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    cvxTest::Process m_process;
    QByteArray m_errors;
};

} // namespace cvxAppTest
