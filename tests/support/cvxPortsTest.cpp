#include "cvxPorts.h"

#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

QByteArray fetch(quint16 port, const char* path, int* exitCode = nullptr)
{
    const cvxTest::ProgramRun run = cvxTest::execute(
        QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("20"),
                                 QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QLatin1String(path))});
    if (exitCode)
        *exitCode = run.exitCode;
    return run.output;
}

} // namespace

// The port found is the started server's: its own file comes from it, from workers below it or from
// a program a shell started; a program that can't bind its port, or never listens, has none,
// although a connection to that port is answered by whoever holds it.
TEST(Ports, ListeningPortIsTheStartedServersOwn)
{
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("who.txt"), "ours"));

    {
        cvxTest::Process php;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QStringLiteral("3"));
        php.setProcessEnvironment(environment);
        php.start(QStringLiteral("php"),
                  {QStringLiteral("-S"), QStringLiteral("127.0.0.1:0"), QStringLiteral("-t"), root});
        ASSERT_TRUE(php.waitForStarted());
        const quint16 port = cvxTest::listeningPort(php);
        ASSERT_NE(port, 0) << php.readAllStandardError().toStdString();
        EXPECT_EQ(fetch(port, "who.txt").toStdString(), "ours");
    }
    {
        // A shell that waits for its child, so the socket is the child's alone.
        cvxTest::Process shell;
        shell.setWorkingDirectory(root);
        shell.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("python3 -m http.server 0 --bind 127.0.0.1; exit 3")});
        ASSERT_TRUE(shell.waitForStarted());
        const quint16 port = cvxTest::listeningPort(shell);
        ASSERT_NE(port, 0) << shell.readAllStandardError().toStdString();
        EXPECT_EQ(fetch(port, "who.txt").toStdString(), "ours");
    }
    {
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
        cvxTest::Process php;
        php.start(QStringLiteral("php"), {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(other.serverPort()),
                                          QStringLiteral("-t"), root});
        ASSERT_TRUE(php.waitForStarted());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, other.serverPort());
        EXPECT_TRUE(socket.waitForConnected(5000)) << "the port's holder answers";
        EXPECT_EQ(cvxTest::listeningPort(php), 0);
        EXPECT_EQ(php.state(), QProcess::NotRunning);
        EXPECT_TRUE(php.readAllStandardError().contains("Failed to listen"));
    }
    {
        cvxTest::Process sleeper;
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(sleeper.waitForStarted());
        EXPECT_EQ(cvxTest::listeningPort(sleeper, 300), 0);
        EXPECT_EQ(sleeper.state(), QProcess::Running);
    }
}

// A refusing port refuses, and no server takes it while it is held.
TEST(Ports, ARefusingPortRefusesAndIsNobodysElse)
{
    const cvxTest::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    int exitCode = -1;
    (void)fetch(refusing.port(), "", &exitCode);
    EXPECT_EQ(exitCode, 7) << "curl: failed to connect";
    for (const QHostAddress& address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::Any)}) {
        QTcpServer server;
        EXPECT_FALSE(server.listen(address, refusing.port())) << address.toString().toStdString();
    }
}
