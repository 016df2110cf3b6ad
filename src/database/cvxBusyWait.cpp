#include "cvxBusyWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcBusyWait, "cvx.database.busywait", QtInfoMsg)

namespace cvxBusyWait {
namespace {

constexpr int kSliceMilliseconds = 20;

// A wait begun inside a turn (a statement of what the turn ran) ends at once: the wait under way
// is the one wait.
thread_local bool inTurn = false;

// The turns of the scopes alive on this thread, the latest last: the GUI thread's paint its wait
// and read its Stop, a worker's read its Stop.
std::vector<const TurnScope*>& turns()
{
    thread_local std::vector<const TurnScope*> alive;
    return alive;
}

// What the command under way found held, by the GUI thread or a worker of the command: the
// SQLite files by their canonical path, and the MySQL servers by host:port.
struct Known
{
    QSet<QString> files;
    QSet<QString> servers;
    // Silent in an earlier command, and not heard since.
    QSet<QString> serversBefore;
    // Told when one of those answers again.
    std::function<void()> answersAgain;

    // The command is over: its files are waited for again, its servers looked at again.
    void endCommand()
    {
        files.clear();
        serversBefore.unite(servers);
        servers.clear();
    }
};

Known& known()
{
    static Known what;
    return what;
}

QMutex& heldLock()
{
    static QMutex lock;
    return lock;
}

QString key(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void markHeld(const QString& file)
{
    const QString k = key(file);
    const QMutexLocker locker(&heldLock());
    known().files.insert(k);
}

// Another connection takes no read of the file: a program holds it in a write (its lock pending or
// exclusive). Asked on a connection of its own, without a wait.
bool refusesReaders(const char* file)
{
    sqlite3* probe = nullptr;
    int code = sqlite3_open_v2(file, &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

thread_local Call* callInTurn = nullptr;
// The last turn a wait was given answered false for the user's Stop.
thread_local bool stoppedByUser = false;

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The wait window of the GUI thread's waits outside a run: how it shows, and what closes the one
// showing.
struct OwnWait
{
    ShowWait show;
    std::function<void()> close;
    // What the wait that showed it waits for: a wait inside it (a held row's tries each wait for
    // the server's answer) does not close it as it ends.
    For shownFor = For::Server;
    QTimer* over = nullptr;
};

OwnWait& ownWait()
{
    static OwnWait wait;
    return wait;
}

bool ownWaitHere()
{
    return ownWait().show && onGuiThread();
}

void closeOwnWait()
{
    OwnWait& own = ownWait();
    if (!own.close)
        return;
    const std::function<void()> close = std::move(own.close);
    own.close = nullptr;
    if (own.over)
        own.over->stop();
    close();
}

void showOwnWait(For what)
{
    OwnWait& own = ownWait();
    if (own.close)
        return;
    own.close = own.show(what);
    own.shownFor = what;
    // A wait that ends without telling it (a file's lock taken at the next try) is over once the
    // events are handled outside its turn.
    if (!own.over) {
        own.over = new QTimer(QCoreApplication::instance());
        own.over->setInterval(0);
        QObject::connect(own.over, &QTimer::timeout, [] {
            if (!inTurn)
                closeOwnWait();
        });
    }
    own.over->start();
}

// What the GUI thread is handling, as far as a wait is concerned: a delivery of the program's own
// (a focus given, a window shown or made active, a timer), and whether the user's own key or click
// came inside it (a test's timer that clicks, say). Outermost first.
struct OwnDelivery
{
    bool userInside = false;
};

std::vector<OwnDelivery>& ownDeliveries()
{
    static std::vector<OwnDelivery> deliveries;
    return deliveries;
}

bool ownKind(QEvent::Type type)
{
    switch (type) {
    case QEvent::FocusIn:
    case QEvent::Show:
    case QEvent::Timer:
    case QEvent::WindowActivate:
    case QEvent::ActivationChange:
        return true;
    default:
        return false;
    }
}

bool userKind(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Every delivery starts here, on every thread, before any filter: the GUI thread's deliveries of
// its own kind are made from here, so that a wait inside one knows it (there is no hook for the end
// of a delivery). Qt's own notify does the rest, its filters called once.
bool deliverOwnKind(void** data)
{
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!ownKind(event->type()) || !onGuiThread())
        return false;
    ownDeliveries().push_back({});
    *static_cast<bool*>(data[2]) = QCoreApplication::instance()->notify(receiver, event);
    ownDeliveries().pop_back();
    return true;
}

// The user's keys and clicks, wherever they come from (a test hands them to notify itself).
class UserInput : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (userKind(event->type()) && !ownDeliveries().empty())
            ownDeliveries().back().userInside = true;
        return QObject::eventFilter(watched, event);
    }
};

void watchDeliveries()
{
    static bool watching = false;
    if (watching || !onGuiThread())
        return;
    watching = true;
    // Goes with the application.
    auto* input = new UserInput;
    input->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(input);
    QInternal::registerCallback(QInternal::EventNotifyCallback, deliverOwnKind);
}

} // namespace

TurnScope::TurnScope(Turn turn, Ends ends)
    : mTurn(std::move(turn))
    , mEnds(ends)
{
    turns().push_back(this);
}

TurnScope::~TurnScope()
{
    std::erase(turns(), this);
}

void Waiter::Install(sqlite3* connection, const QString& file, Call* call)
{
    mConnection = connection;
    mFile = file;
    mCall = call;
    if (connection)
        sqlite3_busy_handler(connection, &Waiter::Handler, this);
}

int Waiter::Handler(void* data, int tries)
{
    auto* waiter = static_cast<Waiter*>(data);
    if (tries == 0) {
        // Not marked held: the user's own command that reads it next waits for it.
        if (KnownHeld(waiter->mFile) || OwnAccord())
            return 0;
        waiter->mClock.start();
        qCDebug(lcBusyWait) << "waits for a file another program holds:" << waiter->mFile;
    }
    if (inTurn)
        return 0;
    const qint64 waited = waiter->mClock.elapsed();
    const bool goOn = waited < kMilliseconds && GiveTurn(waiter->mCall, For::HeldFile, waited);
    if (!goOn) {
        waiter->MarkHeld();
        WaitOver(For::HeldFile);
        return 0;
    }
    SleepSlice();
    return 1;
}

void Waiter::MarkHeld() const
{
    // The connection may reach other files than its own (one attached for a move in one commit):
    // the one held is known by its own name. First a file that takes no reader, then one this
    // connection reads and waits to write; a file it writes already is not asked, its own lock
    // would answer. When none is found, its own file is the one.
    QStringList refusing;
    QStringList reading;
    for (int i = 0; mConnection && sqlite3_db_name(mConnection, i); ++i) {
        const char* schema = sqlite3_db_name(mConnection, i);
        const char* file = sqlite3_db_filename(mConnection, schema);
        const int state = sqlite3_txn_state(mConnection, schema);
        if (!file || !*file || state == SQLITE_TXN_WRITE)
            continue;
        if (refusesReaders(file))
            refusing << QString::fromUtf8(file);
        else if (state == SQLITE_TXN_READ)
            reading << QString::fromUtf8(file);
    }
    const QStringList held = !refusing.isEmpty() ? refusing : !reading.isEmpty() ? reading : QStringList{mFile};
    for (const QString& file : held)
        markHeld(file);
}

void OwnWaitWindow(ShowWait show)
{
    ownWait().show = std::move(show);
    watchDeliveries();
}

// Outside a run, the GUI thread's waits get a window of their own; so does a wait for a server's
// answer under a turn that ends only the waits for a held file or row.
bool ownWaitFor(For what)
{
    if (inTurn || !ownWaitHere())
        return false;
    return turns().empty() || (what == For::Server && turns().back()->EndsWhat() == Ends::HeldWaits);
}

bool OwnAccord()
{
    if (!ownWaitFor(For::HeldFile))
        return false;
    const std::vector<OwnDelivery>& deliveries = ownDeliveries();
    return !deliveries.empty() && !deliveries.back().userInside;
}

bool GiveTurn(Call* call, For what, qint64 waitedMilliseconds)
{
    // A row another client holds is not waited for in front of the user uninvited either.
    if (what == For::HeldRow && OwnAccord())
        return false;
    // The wait's window shows once it lasts, and its guard gives the turn from then on.
    if (ownWaitFor(what)) {
        if (waitedMilliseconds < kOwnWaitShowsAfterMilliseconds)
            return true;
        showOwnWait(what);
    }
    if (inTurn || turns().empty())
        return GiveTurn(call);
    const bool endsAny = turns().back()->EndsWhat() == Ends::AnyWait;
    const bool goOn = GiveTurn(call);
    stoppedByUser = !goOn && endsAny;
    return goOn;
}

bool TakeStoppedByUser()
{
    return std::exchange(stoppedByUser, false);
}

void WaitOver(For what)
{
    if (!inTurn && onGuiThread() && ownWait().shownFor == what)
        closeOwnWait();
}

bool GiveTurn(Call* call)
{
    if (inTurn)
        return false;
    if (turns().empty())
        return true;
    inTurn = true;
    std::function<void()> giveBack;
    if (call) {
        giveBack = call->mKeep();
        call->mInside = true;
        callInTurn = call;
    }
    // A copy: what the turn runs may end the scope.
    const Turn turn = turns().back()->mTurn;
    const bool goOn = turn();
    if (call) {
        callInTurn = nullptr;
        call->mInside = false;
        giveBack();
    }
    inTurn = false;
    return goOn;
}

bool InsideCall()
{
    return callInTurn != nullptr;
}

bool TurnGiven()
{
    return !inTurn && (!turns().empty() || ownWaitHere());
}

bool AnswerTurnGiven()
{
    return TurnGiven() && (ownWaitFor(For::Server) || turns().back()->mEnds == Ends::AnyWait);
}

void SleepSlice()
{
    QThread::msleep(kSliceMilliseconds);
}

bool KnownHeld(const QString& file)
{
    if (file.isEmpty())
        return false;
    const QString k = key(file);
    const QMutexLocker locker(&heldLock());
    return known().files.contains(k);
}

// Only the GUI thread has commands that end (EndCommandsWhen): a worker's connection is asked
// again. A worker's run (one that gives its turn) marks it for the rest of the command: its end
// tells the failure, and what the window's thread reads after it meets the server at once.
void MarkSilent(const QString& server)
{
    if (!onGuiThread() && turns().empty())
        return;
    const QMutexLocker locker(&heldLock());
    known().servers.insert(server);
}

bool KnownSilent(const QString& server)
{
    // A worker's run (one that gives its turn) meets it as it marks it: what it does after a Stop
    // that cut the server's answer (a look, a rollback) does not wait for that server again.
    if (!onGuiThread() && turns().empty())
        return false;
    const QMutexLocker locker(&heldLock());
    return known().servers.contains(server);
}

bool SilentBefore(const QString& server)
{
    if (!onGuiThread() && turns().empty())
        return false;
    const QMutexLocker locker(&heldLock());
    return known().serversBefore.contains(server);
}

void Answered(const QString& server)
{
    std::function<void()> told;
    {
        const QMutexLocker locker(&heldLock());
        Known& k = known();
        if (!k.serversBefore.remove(server) && !k.servers.remove(server))
            return;
        told = k.answersAgain;
    }
    // Not inside the operation that found it answering.
    if (told && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), told);
}

void WhenAnswersAgain(std::function<void()> told)
{
    const QMutexLocker locker(&heldLock());
    known().answersAgain = std::move(told);
}

void ForgetHeld()
{
    const QMutexLocker locker(&heldLock());
    Known& k = known();
    k.files.clear();
    k.servers.clear();
    k.serversBefore.clear();
}

void EndCommandsWhen(const std::function<bool()>& userWaits)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    static QMetaObject::Connection watch;
    if (!dispatcher || watch)
        return;
    watch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [userWaits] {
        const QMutexLocker locker(&heldLock());
        if ((!known().files.isEmpty() || !known().servers.isEmpty()) && userWaits())
            known().endCommand();
    });
}

} // namespace cvxBusyWait
