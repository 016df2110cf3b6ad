#pragma once

#include <QSqlError>
#include <QString>

class QSqlDatabase;
namespace cvxBusyWait {
class Call;
}

// How a MySQL connection waits for its server while a run gives its turn (cvxBusyWait::TurnScope):
// the client library's wait for each answer goes in short slices, each giving the turn, so that
// the run's window paints and its Stop ends the wait at once. A Stop shuts the connection's
// socket: the call fails as a lost connection, and the caller takes it for a server that did not
// answer. Outside a run the client waits as it always does.
// Why so: docs/decisions/film-run.md, "A server that does not answer".
namespace cvxServerWait {

// Gives an open QMYSQL connection's waits to the turns of the thread that waits, the connection
// marked inside its call meanwhile (cvxBusyWait::Call), and its socket the waits its settings give
// (setMySQLTimeouts), whatever the open had.
void Install(const QSqlDatabase& connection, cvxBusyWait::Call& call);
// The call is let go (its connection with it): no wait marks it any more.
void Forget(const cvxBusyWait::Call& call);

// Qt's driver connects inside one blocking call, before any wait could be given to it: while a run
// gives its turn, a link of the client library's own, with the connection's settings and waits,
// tries the server's handshake first, its waits sliced. An empty error when it answered (or failed
// at once: the connection's own open then tells why); otherwise code 2013 and the client's text, the
// connection not to be opened. Its waits mark the call of the connection being opened.
[[nodiscard]] QSqlError TryBeforeOpening(const QSqlDatabase& connection, cvxBusyWait::Call& call);

// Opens a QMYSQL connection. While a run gives its turn, the handshake is tried first
// (TryBeforeOpening), and the driver's open, which gives no turn, then waits no longer than the
// trial took, twice, and a second: a server that stops answering between the two is met as one that
// did not answer, not waited for through the open's whole timeout. The error of a server that did
// not answer (code 2013, as TakeStopped then says, the seconds waited being the open's; a Stop
// pressed during it is taken by a turn given then, as cvxBusyWait::TakeStoppedByUser says); an empty
// one otherwise, the connection open or its own error telling why not. The connection's waits are
// its own again once open (Install).
[[nodiscard]] QSqlError Open(QSqlDatabase& connection, cvxBusyWait::Call& call);

// The server last said the connection is inside a transaction.
[[nodiscard]] bool InTransaction(const QSqlDatabase& connection);

// The turn under way on this thread is given by a wait for a server's answer (not a held file's or
// row's): what the turn answers decides whether a silent server is waited for on.
[[nodiscard]] bool WaitingForAnswer();

// The last wait for a server on this thread was ended by the run's Stop, or cut short by the
// bounds of an open. Read once.
[[nodiscard]] bool TakeStopped();

} // namespace cvxServerWait
