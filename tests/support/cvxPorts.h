#pragma once

#include <QtGlobal>

class QProcess;

// The ports of the tests' servers. A port found free and let go can be taken by another test before
// the server meant for it binds it: that server then fails to start, and a check that only connects
// is answered by the other test's server, so two tests talk to each other's sites. A program that
// can be told port 0 takes a port of the system's choosing, which no one else holds, and the kernel
// says which (listeningPort); a port that must refuse is held, bound and never listened to
// (RefusingPort). docs/decisions/test-ports.md has the why.
namespace cvxTest {

// The TCP port the started process, or a process below it, listens on, as the kernel lists their
// sockets: never another program's. Waits until it listens; 0 when it ends first or the time passes.
[[nodiscard]] quint16 listeningPort(QProcess& process, int timeoutMs = 20'000);

// A port nobody listens on right now, on any address, as a server of the program's listens: a
// port probed on the loopback address alone may be a loopback client's. Only for a server of this
// process that binds it at once, or for a program that can't be told port 0 and is then asked
// through listeningPort whether it took it.
[[nodiscard]] quint16 freePort();

// A port of the loopback that refuses every connection while it lives: bound and never listened
// to, so that no other test takes it meanwhile.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    int m_fd;
    quint16 m_port = 0;
};

} // namespace cvxTest
