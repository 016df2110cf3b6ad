#pragma once

#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cvxTest {

// A real HTTP proxy on the loopback, in the foreground, logging to a file of the test. Given a
// login, it lets through only the requests that bring it.
class TinyProxy
{
public:
    explicit TinyProxy(const QString& user = {}, const QString& password = {})
    {
        const QString login = user.isEmpty() ? QString() : QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
        // The free port found may be taken by another test before tinyproxy binds it: then
        // tinyproxy ends, and another port is tried. It is ready once it logs its main loop.
        const QString config = cvxTest::tempPath(QStringLiteral("tinyproxy/tinyproxy.conf"));
        m_log = cvxTest::tempPath(QStringLiteral("tinyproxy/tinyproxy.log"));
        for (int attempt = 0; attempt < 5 && !m_ready; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return;
            m_port = probe.serverPort();
            probe.close();
            QFile::remove(m_log);
            cvxTest::writeFile(config, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 5\n"
                                                      "Allow 127.0.0.1\nLogLevel Info\nLogFile \"%2\"\n%3")
                                           .arg(m_port)
                                           .arg(m_log, login)
                                           .toUtf8());
            m_process.start(QStringLiteral("/usr/bin/tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config});
            if (!m_process.waitForStarted(5000))
                return;
            for (int i = 0; i < 100 && !m_ready; ++i) {
                if (m_process.waitForFinished(50))
                    break;
                m_ready = log().contains("Starting main loop. Accepting connections.");
            }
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

// A port of the loopback that refuses every connection while it lives: bound and never listened
// to, so that no other test takes it meanwhile.
class RefusingPort
{
public:
    RefusingPort()
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    int m_fd;
    quint16 m_port = 0;
};

} // namespace cvxTest
