#pragma once

#include "cvxPorts.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QFile>
#include <QProcess>

namespace cvxTest {

// A real HTTP proxy on the loopback, in the foreground, logging to a file of the test. Given a
// login, it lets through only the requests that bring it.
class TinyProxy
{
public:
    explicit TinyProxy(const QString& user = {}, const QString& password = {})
    {
        const QString login = user.isEmpty() ? QString() : QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
        // tinyproxy can't be told port 0. The free port found may be taken by another test before
        // tinyproxy binds it: then tinyproxy ends, and another port is tried.
        const QString config = cvxTest::tempPath(QStringLiteral("tinyproxy/tinyproxy.conf"));
        m_log = cvxTest::tempPath(QStringLiteral("tinyproxy/tinyproxy.log"));
        for (int attempt = 0; attempt < 5 && !m_ready; ++attempt) {
            m_port = cvxTest::freePort();
            QFile::remove(m_log);
            cvxTest::writeFile(config, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 5\n"
                                                      "Allow 127.0.0.1\nLogLevel Info\nLogFile \"%2\"\n%3")
                                           .arg(m_port)
                                           .arg(m_log, login)
                                           .toUtf8());
            m_process.start(QStringLiteral("/usr/bin/tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config});
            if (!m_process.waitForStarted(5000))
                return;
            m_ready = cvxTest::listeningPort(m_process) == m_port;
            if (!m_ready)
                stop();
        }
    }
    ~TinyProxy() { stop(); }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QByteArray log() const { return cvxTest::readFile(m_log); }

private:
    void stop() { cvxTest::endProcess(m_process, 3000); }

    cvxTest::Process m_process;
    quint16 m_port = 0;
    QString m_log;
    bool m_ready = false;
};

} // namespace cvxTest
