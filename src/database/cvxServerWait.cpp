#include "cvxServerWait.h"

#include "cvxBusyWait.h"
#include "cvxDBConnection.h"
#include "cvxThreads.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <mysql.h>
// After mysql.h, whose types it uses.
#include <ma_pvio.h>
#include <poll.h>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcServerWait, "cvx.database.serverwait", QtInfoMsg)

namespace cvxServerWait {
namespace {

constexpr int kSliceMilliseconds = 20;
// A server that answers within this is answering: a Stop waits for it, so that a statement of a
// server that is merely far or busy is never cut, only one that keeps silent.
constexpr int kPatienceMilliseconds = 1000;

// The user's Stop (the turn answered false), or an open cut short by its bounds.
thread_local bool stopped = false;
// A wait for a server's answer on this thread is giving its turn.
thread_local bool answering = false;

// The call of each open connection by its socket: a socket is one connection's while it is open,
// and a connection opened on a socket of one closed is installed before it waits.
QHash<my_socket, cvxBusyWait::Call*>& calls()
{
    static QHash<my_socket, cvxBusyWait::Call*> bySocket;
    return bySocket;
}

QMutex& callsLock()
{
    static QMutex lock;
    return lock;
}

void forget(const cvxBusyWait::Call& call)
{
    for (auto it = calls().begin(); it != calls().end();)
        it = it.value() == &call ? calls().erase(it) : std::next(it);
}

// The trial's link is no connection's: its waits are the call of the connection being opened.
thread_local cvxBusyWait::Call* opening = nullptr;

cvxBusyWait::Call* callOf(my_socket socket)
{
    if (opening)
        return opening;
    const QMutexLocker locker(&callsLock());
    return calls().value(socket, nullptr);
}

int pollOnce(my_socket socket, bool reading, int milliseconds)
{
    pollfd watched{socket, short(reading ? POLLIN : POLLOUT), 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready;
}

// The client library's wait for its socket (timeout in milliseconds, none when not above 0); it
// answers as poll does: above 0 ready, 0 timed out.
int waitForServer(my_socket socket, my_bool reading, int timeout)
{
    if (!cvxBusyWait::TurnGiven())
        return pollOnce(socket, reading, timeout > 0 ? timeout : -1);
    QElapsedTimer clock;
    clock.start();
    // The wait window a wait outside a run showed goes with it.
    const auto over = qScopeGuard([] { cvxBusyWait::WaitOver(cvxBusyWait::For::Server); });
    for (;;) {
        int slice = kSliceMilliseconds;
        if (timeout > 0)
            slice = int(std::min<qint64>(slice, std::max<qint64>(0, timeout - clock.elapsed())));
        const int ready = pollOnce(socket, reading, slice);
        if (ready != 0)
            return ready;
        if (timeout > 0 && clock.elapsed() >= timeout)
            return 0;
        answering = true;
        const bool goOn = cvxBusyWait::GiveTurn(callOf(socket), cvxBusyWait::For::Server, clock.elapsed());
        answering = false;
        if (!goOn && clock.elapsed() >= kPatienceMilliseconds) {
            // Nothing more is read or sent on this socket: the call ends now, its connection lost.
            stopped = true;
            ::shutdown(socket, SHUT_RDWR);
            return 0;
        }
    }
}

MYSQL* clientOf(const QSqlDatabase& connection)
{
    if (!connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    // The driver declares the handle under the client's struct name.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

// The driver's open on a thread of its own, while the caller's thread gives its turns: the
// connection is made there, under a name of its own, and handed to the caller's thread once open
// (a QSqlDatabase is its driver's thread's). A Stop leaves it to that thread, which lets it go once
// its open is over.
struct Aside
{
    std::mutex lock;
    std::condition_variable over;
    bool done = false;       // the open is over, its connection handed over
    bool failed = false;     // the thread could not make or open it: the caller opens it itself
    bool stopped = false;    // the caller went on without it
    QSqlDatabase connection; // handed over, its driver on the caller's thread
};

// What the thread opens: the caller's settings, copied on the caller's thread.
struct Recipe
{
    QString driver;
    QString name;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString base;
    QString options;

    void openOn(const std::shared_ptr<Aside>& aside, QThread* caller) const
    {
        QSqlDatabase connection;
        try {
            connection = QSqlDatabase::addDatabase(driver, name);
            connection.setHostName(host);
            connection.setPort(port);
            connection.setUserName(user);
            connection.setPassword(password);
            connection.setDatabaseName(base);
            connection.setConnectOptions(options);
            (void)connection.open();
        } catch (...) {
            cvxDBConnection::remove(connection, name);
            const std::lock_guard locked(aside->lock);
            aside->done = aside->failed = true;
            aside->over.notify_all();
            return;
        }
        {
            const std::lock_guard locked(aside->lock);
            if (!aside->stopped) {
                connection.driver()->moveToThread(caller);
                // This thread keeps no handle: the caller's thread owns the connection alone.
                aside->connection = std::exchange(connection, QSqlDatabase());
                aside->done = true;
                aside->over.notify_all();
                return;
            }
        }
        cvxDBConnection::remove(connection, name);
    }
};

// The threads of the opens a Stop went on without, joined once their open is over: by the next
// open, or when the program ends.
class Leftovers
{
public:
    static void Keep(std::unique_ptr<cvxThreads::Group> thread)
    {
        Leftovers& left = instance();
        const std::lock_guard locked(left.mLock);
        left.joinOver();
        left.mThreads.push_back(std::move(thread));
    }
    static void JoinOver()
    {
        Leftovers& left = instance();
        const std::lock_guard locked(left.mLock);
        left.joinOver();
    }

private:
    static Leftovers& instance()
    {
        static Leftovers left;
        return left;
    }
    void joinOver()
    {
        std::erase_if(mThreads, [](const std::unique_ptr<cvxThreads::Group>& thread) { return !thread->busy(); });
    }
    std::mutex mLock;
    std::vector<std::unique_ptr<cvxThreads::Group>> mThreads;
};

// The driver's open of the connection on a thread of its own, the turns given meanwhile; a Stop
// ends the wait at once, whatever the open waits for: nothing is written by an open. Empty when no
// thread could take it: the caller then opens the connection itself. Otherwise whether it was
// stopped; if not, the connection is replaced by the one opened (or failed to open, its error
// telling why), under another name, the one given removed.
std::optional<bool> openAside(QSqlDatabase& connection, cvxBusyWait::Call& call)
{
    Leftovers::JoinOver();
    const Recipe recipe{connection.driverName(),   cvxDBConnection::uniqueName(), connection.hostName(),
                        connection.port(),         connection.userName(),         connection.password(),
                        connection.databaseName(), connection.connectOptions()};
    auto aside = std::make_shared<Aside>();
    auto thread = std::make_unique<cvxThreads::Group>();
    if (!thread->start([recipe, aside, caller = QThread::currentThread()] { recipe.openOn(aside, caller); }))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const auto over = qScopeGuard([] { cvxBusyWait::WaitOver(cvxBusyWait::For::Server); });
    for (;;) {
        {
            std::unique_lock locked(aside->lock);
            if (aside->over.wait_for(locked, std::chrono::milliseconds(kSliceMilliseconds),
                                     [&aside] { return aside->done; }))
                break;
        }
        answering = true;
        const bool goOn = cvxBusyWait::GiveTurn(&call, cvxBusyWait::For::Server, clock.elapsed());
        answering = false;
        if (goOn)
            continue;
        {
            const std::lock_guard locked(aside->lock);
            if (aside->done)
                break;
            aside->stopped = true;
        }
        Leftovers::Keep(std::move(thread));
        return true;
    }
    thread.reset();
    if (aside->failed)
        return std::nullopt;
    const QString given = connection.connectionName();
    connection = std::exchange(aside->connection, QSqlDatabase());
    QSqlDatabase::removeDatabase(given);
    return false;
}

} // namespace

void Install(const QSqlDatabase& connection, cvxBusyWait::Call& call)
{
    MYSQL* client = clientOf(connection);
    if (!client)
        return;
    {
        const QMutexLocker locker(&callsLock());
        forget(call);
        calls().insert(mysql_get_socket(client), &call);
    }
    if (mysql_optionsv(client, MARIADB_OPT_IO_WAIT, &waitForServer) != 0)
        qCWarning(lcServerWait) << "the server's waits are not sliced on this connection";
    // The client gives its socket the waits it was opened with: those of a bounded open (Open)
    // are not kept for the statements.
    const cvxDBConnection::MySQLTimeouts waits = cvxDBConnection::mySQLTimeouts(connection);
    client->options.read_timeout = client->options.write_timeout = waits.answerSeconds;
    if (MARIADB_PVIO* socket = client->net.pvio; socket && socket->methods && socket->methods->set_timeout) {
        socket->methods->set_timeout(socket, PVIO_READ_TIMEOUT, int(waits.answerSeconds));
        socket->methods->set_timeout(socket, PVIO_WRITE_TIMEOUT, int(waits.answerSeconds));
    }
}

void Forget(const cvxBusyWait::Call& call)
{
    const QMutexLocker locker(&callsLock());
    forget(call);
}

QSqlError TryBeforeOpening(const QSqlDatabase& connection, cvxBusyWait::Call& call)
{
    if (!cvxBusyWait::TurnGiven())
        return {};
    MYSQL* trial = mysql_init(nullptr);
    if (!trial)
        return {};
    const cvxDBConnection::MySQLTimeouts waits = cvxDBConnection::mySQLTimeouts(connection);
    const unsigned int connect = waits.connectSeconds;
    const unsigned int answer = waits.answerSeconds;
    mysql_options(trial, MYSQL_OPT_CONNECT_TIMEOUT, &connect);
    mysql_options(trial, MYSQL_OPT_READ_TIMEOUT, &answer);
    mysql_options(trial, MYSQL_OPT_WRITE_TIMEOUT, &answer);
    mysql_optionsv(trial, MARIADB_OPT_IO_WAIT, &waitForServer);
    const QByteArray host = connection.hostName().toUtf8();
    const QByteArray user = connection.userName().toUtf8();
    const QByteArray password = connection.password().toUtf8();
    opening = &call;
    const auto opened = qScopeGuard([] { opening = nullptr; });
    QElapsedTimer clock;
    clock.start();
    const bool answered =
        mysql_real_connect(trial, host.isEmpty() ? nullptr : host.constData(), user.constData(), password.constData(),
                           nullptr, uint(std::max(0, connection.port())), nullptr, 0) != nullptr;
    const unsigned int code = mysql_errno(trial);
    const QString text = QString::fromUtf8(mysql_error(trial));
    mysql_close(trial);
    // A refusal that came at once (no server there, a wrong password) is the open's to tell.
    const bool waitedOut = clock.elapsed() >= qint64(connect) * 1000 - 500;
    if (answered || !(stopped || waitedOut))
        return {};
    qCInfo(lcServerWait) << "the server did not answer the handshake:" << code << text;
    return QSqlError(QString(), text, QSqlError::ConnectionError, QStringLiteral("2013"));
}

QSqlError Open(QSqlDatabase& connection, cvxBusyWait::Call& call)
{
    if (!cvxBusyWait::TurnGiven()) {
        (void)connection.open();
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    if (QSqlError silent = TryBeforeOpening(connection, call); silent.type() != QSqlError::NoError)
        return silent;
    const cvxDBConnection::MySQLTimeouts usual = cvxDBConnection::mySQLTimeouts(connection);
    // The client counts its waits in whole seconds.
    const int bound = int(std::min<qint64>(usual.connectSeconds, 1 + (2 * clock.elapsed() + 999) / 1000));
    cvxDBConnection::setMySQLTimeouts(connection, bound, int(std::min<unsigned int>(bound, usual.answerSeconds)));
    clock.restart();
    const std::optional<bool> stoppedAside = openAside(connection, call);
    const bool opened = stoppedAside ? connection.isOpen() : connection.open();
    cvxDBConnection::setMySQLTimeouts(connection, int(usual.connectSeconds), int(usual.answerSeconds));
    if (stoppedAside.value_or(false)) {
        qCInfo(lcServerWait) << "the driver's open was stopped";
        // The client has said nothing yet: the Stop's words are the whole story.
        stopped = true;
        return QSqlError(QString(), QString(), QSqlError::ConnectionError, QStringLiteral("2013"));
    }
    // Refused at once (the open's error tells why), or open.
    if (opened || clock.elapsed() < qint64(bound) * 1000 - 500)
        return {};
    qCInfo(lcServerWait) << "the server stopped answering after the handshake's trial:"
                         << connection.lastError().text();
    // Opened here, the open gave no turn: a Stop pressed meanwhile is taken now, and told as the
    // user's Stop.
    if (!stoppedAside) {
        (void)cvxBusyWait::GiveTurn(&call, cvxBusyWait::For::Server, clock.elapsed());
        cvxBusyWait::WaitOver(cvxBusyWait::For::Server);
    }
    // Told as a wait the server did not answer, of the seconds it lasted.
    stopped = true;
    return QSqlError(QString(), connection.lastError().databaseText(), QSqlError::ConnectionError,
                     QStringLiteral("2013"));
}

bool InTransaction(const QSqlDatabase& connection)
{
    const MYSQL* client = clientOf(connection);
    return client && (client->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

bool WaitingForAnswer()
{
    return answering;
}

bool TakeStopped()
{
    return std::exchange(stopped, false);
}

} // namespace cvxServerWait
