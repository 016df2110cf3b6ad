/*
 * Finds the port a started program listens on by joining two views of /proc: the system's table of
 * listening sockets, keyed by inode, and the socket inodes behind the descriptors of the program
 * and its descendants. listeningPort repeats that join until a port turns up, the program ends or
 * the time is over. The rest hands out ports without a program: one probed and let go, or one
 * bound for an object's lifetime.
 */
#include "cvxPorts.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cvxTest {

namespace {

// The listening TCP sockets of the system, by inode: /proc/net/tcp and tcp6 list each with its local
// address as hex "ADDR:PORT", its state (0A: listening) and its inode.
QHash<QByteArray, quint16> listeningSockets()
{
    QHash<QByteArray, quint16> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const QList<QByteArray> lines = readFile(QString::fromLatin1(table)).split('\n');
        // Starts at 1 because the first line holds the column titles.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A")
                continue;
            // For example "0100007F:1F90" gives 0x1F90, port 8080; IPv6 addresses are one run of
            // hex digits, so the last colon fits both tables.
            const QByteArray& local = fields.at(1);
            bool ok = false;
            const uint port = local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16);
            if (ok && port > 0 && port <= 0xFFFF)
                sockets.insert(fields.at(9), quint16(port));
        }
    }
    return sockets;
}

// The process and every process below it.
QList<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // From "42 (a b) S 7 ..." this leaves "S 7 ...", so index 1 is the parent, 7. Empty text
        // splits into a single field and is skipped.
        const QList<QByteArray> after = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1)
            children[after.at(1).toLongLong()].append(pid);
    }
    QList<qint64> tree{root};
    // The list grows while it is walked, so descendants of any depth are reached, and the root
    // stays first, which listeningPort relies on to drop it.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree.at(i));
    return tree;
}

quint16 portHeldBy(const QList<qint64>& pids, const QHash<QByteArray, quint16>& sockets)
{
    for (const qint64 pid : pids) {
        const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
        // QDir::System is needed: a socket's link points to no existing path, and QDir leaves such
        // links out otherwise.
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char link[64];
            const ssize_t size = ::readlink(QFile::encodeName(fds + fd).constData(), link, sizeof link);
            const QByteArray target = size > 0 ? QByteArray(link, size) : QByteArray();
            if (!target.startsWith("socket:[") || !target.endsWith(']'))
                continue;
            // "socket:[12345]" becomes "12345"; an inode that isn't listening gives 0.
            const quint16 port = sockets.value(target.mid(8).chopped(1));
            if (port != 0)
                return port;
        }
    }
    return 0;
}

} // namespace

quint16 listeningPort(QProcess& process, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 pid = process.processId();
        if (pid <= 0 || process.state() != QProcess::Running)
            return 0;
        const QHash<QByteArray, quint16> sockets = listeningSockets();
        // The program itself first: most servers hold their socket in the process that was started.
        quint16 port = portHeldBy({pid}, sockets);
        if (port == 0)
            port = portHeldBy(processTree(pid).mid(1), sockets);
        if (port != 0)
            return port;
        // Tested after the look, so even a timeout of 0 looks once. The wait below paces the loop
        // and lets QProcess notice an end.
        if (clock.hasExpired(timeoutMs))
            return 0;
        (void)process.waitForFinished(20);
    }
}

quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::Any, 0)) << probe.errorString().toStdString();
    return probe.serverPort();
}

RefusingPort::RefusingPort()
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose, and getsockname reads its choice back; if any step fails,
    // m_port stays 0.
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace cvxTest
