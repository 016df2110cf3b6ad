/*
 * Relays bytes between MySQL clients and a server on loopback, reassembling the client's packets
 * to recognise a COMMIT and make it fail in a chosen way. One thread, Loop::run, polls the
 * listener and both sockets of each link, and hands what arrives to accept, fromClient or
 * fromServer. The public methods run on the test's thread and reach the loop through atomics, with
 * an eventfd to wake it where a change must act at once. The links belong to the loop thread, so
 * they need no lock; only the count of silenced connections has a mutex, for the test that waits
 * on it.
 */
#include "cvxMySqlRelay.h"

#include <QByteArray>

#include <chrono>
#include <list>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cvxTest {

namespace {

constexpr char kComQuery = 0x03;

// send may take only part of the data, so it loops until all is gone. MSG_NOSIGNAL turns a peer
// that has closed into a false return instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// The port is left at 0 in the address, so the kernel picks a free one, which getsockname then
// reads back. `port` is written only on success.
int listenOnLoopback(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int connectToLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The two ends of one relayed connection. A client of -1 marks a link as finished, for run() to
// erase; a silenced link has a client but no server from the start.
struct Link
{
    int client = -1;
    int server = -1;
    QByteArray fromClient; // bytes of a packet not yet whole
    bool awaitingCutAnswer = false;
    bool held = false; // nothing passes either way any more

    void close()
    {
        for (int* fd : {&client, &server}) {
            if (*fd >= 0) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
            }
            *fd = -1;
        }
    }
};

} // namespace

class MySqlRelay::Loop : public QThread
{
public:
    Loop(MySqlRelay& relay, int listening, quint16 serverPort)
        : m_relay(relay)
        , m_listening(listening)
        , m_serverPort(serverPort)
        , m_wake(::eventfd(0, EFD_CLOEXEC))
    {
    }
    // The stop flag is set before the wake, or the thread could read the old value and sleep
    // again. wait() must come before the links are closed, since until then the thread may be
    // using them.
    ~Loop() override
    {
        m_stop = true;
        const quint64 one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        wait();
        for (Link& link : m_links)
            link.close();
        if (m_listening >= 0)
            ::close(m_listening);
        ::close(m_wake);
    }

    void wake()
    {
        const quint64 one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }

protected:
    void run() override
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
            // Read afresh on each turn. While stalled only the eventfd is polled, so a dropHeld()
            // made meanwhile stays pending until the stall ends.
            const bool stalled = m_relay.m_stalled.load();
            if (stalled) {
                // Only woken: what the links hold stays in their sockets.
                (void)::poll(fds.data(), fds.size(), -1);
                quint64 woken = 0;
                (void)!::read(m_wake, &woken, sizeof woken);
                continue;
            }
            // Fixes the layout of fds: the eventfd at 0, the listener at 1 if open, then two
            // entries a link. With the listener open the second link is at 4 and 5, without it at
            // 3 and 4.
            if (m_listening >= 0)
                fds.push_back({m_listening, POLLIN, 0});
            // poll ignores negative descriptors, so a link without a server still takes its two
            // places.
            for (const Link& link : m_links) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (m_stop)
                return;
            if (fds[0].revents & POLLIN) {
                quint64 woken = 0;
                (void)!::read(m_wake, &woken, sizeof woken);
            }
            // exchange takes the request once. A silenced connection is held too but has no
            // server, and so stays open.
            if (m_relay.m_dropHeld.exchange(false))
                for (Link& link : m_links)
                    if (link.held && link.server >= 0)
                        link.close();
            // The links that were polled, then the new one: a link accepted now was not.
            std::size_t at = m_listening >= 0 ? 2 : 1;
            // Noted before the links are served, because a cut among them may close the listener;
            // hence the second test of m_listening before accept().
            const bool incoming = at == 2 && (fds[1].revents & POLLIN);
            for (auto link = m_links.begin(); link != m_links.end(); at += 2) {
                if (link->client >= 0 && (fds[at].revents & (POLLIN | POLLHUP | POLLERR)))
                    fromClient(*link);
                if (link->server >= 0 && (fds[at + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                    fromServer(*link);
                // Links are erased only here, so the handlers can close the link they were given
                // and still return safely.
                link = link->client < 0 ? m_links.erase(link) : std::next(link);
            }
            if (incoming && m_listening >= 0)
                accept();
        }
    }

private:
    void accept()
    {
        const int client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        // A negative count lets everything pass. With silenceAfter(2) two connections bring it to
        // 0, and the third finds 0 and turns on m_silent for itself and those after it.
        if (m_relay.m_passConnections.load() > 0)
            --m_relay.m_passConnections;
        else if (m_relay.m_passConnections.load() == 0)
            m_relay.m_silent = true;
        const bool silencedAlone = m_relay.m_accepted++ == m_relay.m_silenceOne.load();
        if (m_relay.m_silent.load() || silencedAlone) {
            m_links.push_back(Link{client, -1, {}, false, true});
            {
                const std::lock_guard lock(m_relay.m_silencedLock);
                ++m_relay.m_silenced;
            }
            m_relay.m_silencedMore.notify_all();
            return;
        }
        const int server = connectToLoopback(m_serverPort);
        if (server < 0) {
            ::close(client);
            return;
        }
        m_links.push_back(Link{client, server, {}, false, false});
    }

    // The count is raised last: a test that sees the new value of cuts() finds the listener closed
    // or the links held already.
    void cutDone()
    {
        const auto afterwards = Afterwards(m_relay.m_afterwards.load());
        if (afterwards == Afterwards::Unreachable && m_listening >= 0) {
            ::close(m_listening);
            m_listening = -1;
        }
        if (afterwards == Afterwards::Silent || afterwards == Afterwards::Stopped)
            m_relay.m_silent = true;
        if (afterwards == Afterwards::Stopped)
            for (Link& link : m_links)
                link.held = true;
        ++m_relay.m_cuts;
    }

    void fromClient(Link& link)
    {
        char buffer[65536];
        const ssize_t got = ::recv(link.client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            link.close();
            return;
        }
        // Tested after recv, so that a held client's closing is still noticed and ends the
        // server's side as well.
        if (link.held)
            return;
        link.fromClient.append(buffer, got);
        // Whole packets only: three bytes of length, one of sequence, then the payload.
        while (link.fromClient.size() >= 4) {
            const auto byte = [&link](int i) {
                return quint32(quint8(link.fromClient.at(i)));
            };
            // The length is little-endian and leaves out the header: a bare COMMIT has a payload
            // of 7 bytes, the command byte and six letters, so size is 11. An incomplete packet
            // waits in fromClient for the next recv.
            const qsizetype size = 4 + qsizetype(byte(0) | byte(1) << 8 | byte(2) << 16);
            if (link.fromClient.size() < size)
                return;
            const QByteArray packet = link.fromClient.left(size);
            link.fromClient.remove(0, size);
            // A command starts a new exchange, with sequence 0.
            if (packet.size() > 4 && packet.at(3) == 0 && packet.at(4) == kComQuery &&
                packet.mid(5).trimmed().toUpper() == "COMMIT" && m_relay.m_armed.load() > 0) {
                // Passes are used up only while cuts are armed: after cutCommits(1, 2, ...) the
                // first COMMIT goes through, the second and third are cut, and later ones pass.
                if (m_relay.m_pass.load() > 0) {
                    --m_relay.m_pass;
                } else {
                    --m_relay.m_armed;
                    if (Cut(m_relay.m_cut.load()) == Cut::LoseCommit) {
                        cutDone();
                        link.close();
                        return;
                    }
                    if (Cut(m_relay.m_cut.load()) == Cut::Hold) {
                        link.held = true;
                        link.fromClient.clear();
                        cutDone();
                        return;
                    }
                    // The COMMIT is still sent below; fromServer drops the link when the answer
                    // arrives.
                    link.awaitingCutAnswer = true;
                }
            }
            if (!sendAll(link.server, packet.constData(), packet.size())) {
                link.close();
                return;
            }
        }
    }

    void fromServer(Link& link)
    {
        char buffer[65536];
        const ssize_t got = ::recv(link.server, buffer, sizeof buffer, 0);
        if (got > 0 && link.held)
            return;
        // Any bytes after the COMMIT count as its answer. If the server closes instead, the link
        // ends without counting a cut.
        if (got <= 0 || link.awaitingCutAnswer) {
            // Counted, and the door shut when asked, before the client can see the end.
            if (got > 0)
                cutDone();
            link.close();
            return;
        }
        if (!sendAll(link.client, buffer, got))
            link.close();
    }

    MySqlRelay& m_relay;
    int m_listening;
    quint16 m_serverPort;
    int m_wake;
    std::atomic<bool> m_stop{false};
    std::list<Link> m_links;
};

MySqlRelay::MySqlRelay(quint16 serverPort)
{
    const int listening = listenOnLoopback(m_port);
    if (listening < 0) {
        m_port = 0;
        return;
    }
    m_loop = std::make_unique<Loop>(*this, listening, serverPort);
    m_loop->start();
}

// Defined here, where Loop is complete. m_loop is the last member declared, so it goes first and
// its thread has ended before the atomics it reads are destroyed.
MySqlRelay::~MySqlRelay() = default;

void MySqlRelay::stall(bool stalled)
{
    m_stalled = stalled;
    m_loop->wake();
}

void MySqlRelay::dropHeld()
{
    m_dropHeld = true;
    m_loop->wake();
}

// The count runs from the relay's construction and is never reset, so earlier silenced connections
// are included.
bool MySqlRelay::waitSilenced(int connections, int milliseconds)
{
    std::unique_lock lock(m_silencedLock);
    return m_silencedMore.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [&] { return m_silenced >= connections; });
}

void MySqlRelay::cutCommits(int pass, int times, Cut cut, Afterwards afterwards)
{
    m_cut = int(cut);
    m_afterwards = int(afterwards);
    m_pass = pass;
    // Set last, because the loop looks at it first: once it sees cuts armed, the other settings
    // are in place.
    m_armed = times;
}

} // namespace cvxTest
