// What the command under way found held or silent, so that the rest of it meets that at once
// instead of waiting again, and when that is forgotten.

#include "cvxBusyWait.h"
#include "cvxBusyWaitDetail.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <utility>

#include <sqlite3.h>

namespace cvxBusyWait {

using detail::onGuiThread;
using detail::turns;

namespace {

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

} // namespace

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
