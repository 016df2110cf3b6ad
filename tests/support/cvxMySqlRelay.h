#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace cvxTest {

// A TCP relay on 127.0.0.1 in front of a MySQL server, on a thread of its own, so that the
// program under test can block in the client library while the relay works. It passes the
// protocol through untouched, except at the COMMITs it is told to cut: there it loses the
// server's answer, or the COMMIT itself, as a server that dies or a cut link does.
class MySqlRelay
{
public:
    enum class Cut
    {
        // The COMMIT reaches the server; once it has answered, the answer is dropped and the
        // client's connection closed: the transaction is kept and the client never hears it.
        LoseAnswer,
        // The COMMIT never reaches the server: both connections are closed, and the server
        // rolls the transaction back.
        LoseCommit,
        // The COMMIT never reaches the server and nothing comes back, as from a server that
        // stopped: the client waits for its answer until it gives up and closes; then the server
        // rolls the transaction back.
        Hold,
    };
    // After a cut: new connections pass as before, are refused from then on, or are taken and
    // never answered, as by a host that is gone from the network; or nothing passes on any
    // connection, old or new, as from a server whose process stopped.
    enum class Afterwards
    {
        Reachable,
        Unreachable,
        Silent,
        Stopped,
    };

    explicit MySqlRelay(quint16 serverPort);
    ~MySqlRelay();
    MySqlRelay(const MySqlRelay&) = delete;
    MySqlRelay& operator=(const MySqlRelay&) = delete;

    // 0 when it could not listen.
    [[nodiscard]] quint16 port() const { return m_port; }
    // Of the COMMITs sent from now on, on whichever connection, passes the first `pass` and cuts
    // the `times` after them.
    void cutCommits(int pass, int times, Cut cut, Afterwards afterwards = Afterwards::Reachable);
    // Of the connections made from now on, passes the first `pass`; those after are taken and never
    // answered, as by a server that stopped once it had answered them.
    void silenceAfter(int pass) { m_passConnections = pass; }
    // Of the connections made from now on, the one of that number (from 0) alone is taken and
    // never answered, as a connection lost on its way; those before and after it pass.
    void silenceOnly(int number)
    {
        m_accepted = 0;
        m_silenceOne = number;
    }
    // Waits until that many connections have been taken and left unanswered, at most that long;
    // whether they were.
    [[nodiscard]] bool waitSilenced(int connections, int milliseconds);
    // COMMITs cut so far.
    [[nodiscard]] int cuts() const { return m_cuts.load(); }
    // Closes the connections held at a COMMIT (Cut::Hold): the link breaks while the client waits.
    void dropHeld();
    // Nothing passes any more, on any connection, until stall(false): what was sent waits where it
    // is, new connections wait to be taken, as over a link that goes silent and then comes back.
    void stall(bool stalled);

private:
    class Loop;
    friend class Loop;

    quint16 m_port = 0;
    std::atomic<int> m_pass{0};
    std::atomic<int> m_armed{0};
    std::atomic<int> m_cut{0};
    std::atomic<int> m_afterwards{0};
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_passConnections{-1};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_silenceOne{-1};
    std::atomic<bool> m_dropHeld{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_cuts{0};
    std::mutex m_silencedLock;
    std::condition_variable m_silencedMore;
    int m_silenced = 0;
    std::unique_ptr<Loop> m_loop;
};

} // namespace cvxTest
