#include "cvxBusyWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <utility>
#include <vector>

#include <sqlite3.h>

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

// The files found held in the command under way, by the GUI thread or a worker of the command.
QSet<QString>& held()
{
    static QSet<QString> files;
    return files;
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
    held().insert(k);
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

void Waiter::Install(sqlite3* connection, const QString& file)
{
    mFile = file;
    if (connection)
        sqlite3_busy_handler(connection, &Waiter::Handler, this);
}

int Waiter::Handler(void* data, int tries)
{
    auto* waiter = static_cast<Waiter*>(data);
    if (tries == 0) {
        if (KnownHeld(waiter->mFile))
            return 0;
        waiter->mClock.start();
    }
    if (inTurn)
        return 0;
    const bool goOn = waiter->mClock.elapsed() < kMilliseconds && GiveTurn();
    if (!goOn) {
        markHeld(waiter->mFile);
        return 0;
    }
    SleepSlice();
    return 1;
}

bool GiveTurn()
{
    if (inTurn)
        return false;
    if (turns().empty())
        return true;
    inTurn = true;
    // A copy: what the turn runs may end the scope.
    const Turn turn = turns().back()->mTurn;
    const bool goOn = turn();
    inTurn = false;
    return goOn;
}

bool TurnGiven()
{
    return !inTurn && !turns().empty();
}

bool AnswerTurnGiven()
{
    return TurnGiven() && turns().back()->mEnds == Ends::AnyWait;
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
    return held().contains(k);
}

// Kept with the files, under a name no file has, so that they are forgotten together. Only the
// GUI thread has commands that end (EndCommandsWhen): a worker's connection is asked again. A
// worker's run (one that gives its turn) marks it for the rest of the command: its end tells the
// failure, and what the window's thread reads after it meets the server at once.
QString silentKey(const QString& server)
{
    return QStringLiteral("\nserver ") + server;
}

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void MarkSilent(const QString& server)
{
    if (!onGuiThread() && turns().empty())
        return;
    const QMutexLocker locker(&heldLock());
    held().insert(silentKey(server));
}

bool KnownSilent(const QString& server)
{
    // A worker's run (one that gives its turn) meets it as it marks it: what it does after a Stop
    // that cut the server's answer (a look, a rollback) does not wait for that server again.
    if (!onGuiThread() && turns().empty())
        return false;
    const QMutexLocker locker(&heldLock());
    return held().contains(silentKey(server));
}

void ForgetHeld()
{
    const QMutexLocker locker(&heldLock());
    held().clear();
}

void EndCommandsWhen(const std::function<bool()>& userWaits)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    static QMetaObject::Connection watch;
    if (!dispatcher || watch)
        return;
    watch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [userWaits] {
        const QMutexLocker locker(&heldLock());
        if (!held().isEmpty() && userWaits())
            held().clear();
    });
}

} // namespace cvxBusyWait
