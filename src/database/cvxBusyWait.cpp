// How a statement waits for what another program, client or server holds up: in slices, the run
// under way given its turn between two, or outside a run a wait window of its own.

#include "cvxBusyWait.h"

#include "cvxBusyWaitDetail.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcBusyWait, "cvx.database.busywait", QtInfoMsg)

namespace cvxBusyWait {

using detail::onGuiThread;
using detail::ownWaitNow;
using detail::turns;

namespace {

constexpr int kSliceMilliseconds = 20;

// A wait begun inside a turn (a statement of what the turn ran) ends at once: the wait under way
// is the one wait.
thread_local bool inTurn = false;

thread_local Call* callInTurn = nullptr;

// The last turn a wait was given answered false for the user's Stop.
thread_local bool stoppedByUser = false;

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

} // namespace

namespace detail {

// The turns of the scopes alive on this thread, the latest last: the GUI thread's paint its wait
// and read its Stop, a worker's read its Stop.
std::vector<const TurnScope*>& turns()
{
    thread_local std::vector<const TurnScope*> alive;
    return alive;
}

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Outside a run, the GUI thread's waits get a window of their own.
bool ownWaitNow()
{
    return !inTurn && ownWaitHere() && turns().empty();
}

} // namespace detail

TurnScope::TurnScope(Turn turn, std::function<bool()> endsOnItsOwn)
    : mTurn(std::move(turn))
    , mEndsOnItsOwn(std::move(endsOnItsOwn))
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

void OwnWaitWindow(ShowWait show)
{
    ownWait().show = std::move(show);
}

bool GiveTurn(Call* call, For what, qint64 waitedMilliseconds)
{
    // A row another client holds is not waited for in front of the user uninvited either.
    if (what == For::HeldRow && OwnAccord())
        return false;
    // The wait's window shows once it lasts, and its guard gives the turn from then on.
    if (ownWaitNow()) {
        if (waitedMilliseconds < kOwnWaitShowsAfterMilliseconds)
            return true;
        showOwnWait(what);
    }
    if (inTurn || turns().empty())
        return GiveTurn(call);
    const bool goOn = GiveTurn(call);
    stoppedByUser = !goOn;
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

void SleepSlice()
{
    QThread::msleep(kSliceMilliseconds);
}

} // namespace cvxBusyWait
