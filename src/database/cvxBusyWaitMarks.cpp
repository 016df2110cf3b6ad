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
// SQLite files by their canonical path, and the MySQL servers by host:port. Nothing of it outlives
// the command: the next one asks the file and the server again.
struct Known
{
    QSet<QString> files;
    QSet<QString> servers;
    // The MySQL databases (host:port/base) a table of which another client locked.
    QSet<QString> locked;
    // The end of the command that found them, known once the GUI thread found one.
    CommandOver over;
    // Told when a connection whose server kept silent connects again.
    std::function<void()> answersAgain;

    [[nodiscard]] bool empty() const { return files.isEmpty() && servers.isEmpty() && locked.isEmpty(); }
    void endCommand()
    {
        files.clear();
        servers.clear();
        locked.clear();
        over = nullptr;
    }
};

// How the windows tell a command's end (EndCommandsWhen).
struct CommandEnds
{
    std::function<CommandOver()> givenIn;
    CommandOver anyOver;
};

CommandEnds& ends()
{
    static CommandEnds told;
    return told;
}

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

// The first find of a command on the GUI thread notes where the command was given, before it is
// noted itself: its end is the user's return there.
void mark(QSet<QString> Known::*set, const QString& key)
{
    bool first = false;
    {
        const QMutexLocker locker(&heldLock());
        first = known().empty() && !known().over;
    }
    CommandOver over = first && onGuiThread() && ends().givenIn ? ends().givenIn() : CommandOver();
    const QMutexLocker locker(&heldLock());
    Known& k = known();
    if (!k.over && k.empty())
        k.over = std::move(over);
    (k.*set).insert(key);
}

void markHeld(const QString& file)
{
    mark(&Known::files, key(file));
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
    // A wait its run ended because it no longer wanted the answer: the server may well answer.
    if (!turns().empty() && turns().back()->EndsOnItsOwn())
        return;
    mark(&Known::servers, server);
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

void MarkLocked(const QString& base)
{
    if (!onGuiThread() && turns().empty())
        return;
    mark(&Known::locked, base);
}

bool KnownLocked(const QString& base)
{
    if (!onGuiThread() && turns().empty())
        return false;
    const QMutexLocker locker(&heldLock());
    return known().locked.contains(base);
}

void Answered()
{
    std::function<void()> told;
    {
        const QMutexLocker locker(&heldLock());
        told = known().answersAgain;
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
    known().endCommand();
}

void EndCommandsWhen(std::function<CommandOver()> givenIn, CommandOver anyOver)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    static QMetaObject::Connection watch;
    if (!dispatcher || watch)
        return;
    ends() = CommandEnds{std::move(givenIn), std::move(anyOver)};
    watch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        CommandOver over;
        {
            const QMutexLocker locker(&heldLock());
            if (known().empty())
                return;
            over = known().over ? known().over : ends().anyOver;
        }
        // Asked outside the lock: it looks at the windows.
        if (!over || !over())
            return;
        const QMutexLocker locker(&heldLock());
        known().endCommand();
    });
}

} // namespace cvxBusyWait
