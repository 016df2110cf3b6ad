#include "cvxFileCopy.h"

#include "cvxBusyWait.h"
#include "cvxDatabase.h"
#include "cvxFichierDeTravail.h"
#include "cvxSuperJournal.h"
#include "lscvxDB.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvxFileCopy {
namespace {

// SQLite's code in words. A file still held once the wait is over is told as a write tells it; a
// full or failing disk in the system's words, as a copy of ours told it.
cvxError failure(int code, const QString& said = {}, sqlite3* connection = nullptr)
{
    const QString text = said.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : said;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {code, {}, lscvxDB::kFichierTenu(), text};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {cvxDatabase::kCodeDamagedFile, {}, text, {}};
    case SQLITE_FULL:
        return {QFileDevice::ResourceError, {}, qt_error_string(ENOSPC), {}};
    case SQLITE_IOERR: {
        const int number = connection ? sqlite3_system_errno(connection) : 0;
        return {code, {}, qt_error_string(number != 0 ? number : EIO), {}};
    }
    default:
        return {code, {}, text, {}};
    }
}

// How a connection opens its file: an existing database, a new file of ours, or a database read as
// it lies with no lock and no file beside it (SQLite's immutable), which only a file no one can
// change at that moment may be.
enum class Open
{
    Existing,
    ReadOnly,
    New,
    AsItLies,
};

// A connection of SQLite's own on a database file for as long as the object lives. Its close is
// SQLite's: the unix VFS keeps the descriptor while another connection of the process holds a lock
// on that file, and lets it go with the last one. A held file is waited for as a statement waits.
class Connection
{
public:
    explicit Connection(const QString& path, Open open = Open::Existing)
    {
        QByteArray name = QFile::encodeName(path);
        int flags = SQLITE_OPEN_READWRITE;
        switch (open) {
        case Open::Existing:
            // As any connection of ours to a file there already: a commit found elsewhere is freed first.
            cvxSuperJournal::FreeFoundElsewhere(path);
            break;
        case Open::ReadOnly:
            flags = SQLITE_OPEN_READONLY;
            break;
        case Open::New:
            flags |= SQLITE_OPEN_CREATE;
            break;
        case Open::AsItLies:
            name = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
            flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            break;
        }
        mCode = sqlite3_open_v2(name.constData(), &mDb, flags, nullptr);
        if (mDb) {
            sqlite3_extended_result_codes(mDb, 1);
            mWait.Install(mDb, path);
        }
    }
    ~Connection() { sqlite3_close_v2(mDb); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] sqlite3* db() const { return mDb; }
    // Why it could not open, none when it did.
    [[nodiscard]] cvxError Refusal() const
    {
        if (mCode == SQLITE_OK)
            return {};
        return failure(mCode, mDb ? QString::fromUtf8(sqlite3_errmsg(mDb)) : QString(), mDb);
    }
    [[nodiscard]] cvxError Exec(const char* statement) const
    {
        const int code = sqlite3_exec(mDb, statement, nullptr, nullptr, nullptr);
        return code == SQLITE_OK ? cvxError{} : failure(code, QString::fromUtf8(sqlite3_errmsg(mDb)), mDb);
    }
    // The first value of a statement's first row, -1 when there is none.
    [[nodiscard]] qint64 Value(const char* statement) const
    {
        sqlite3_stmt* query = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(mDb, statement, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
            value = sqlite3_column_int64(query, 0);
        sqlite3_finalize(query);
        return value;
    }

private:
    cvxBusyWait::Waiter mWait;
    sqlite3* mDb = nullptr;
    int mCode = SQLITE_OK;
};

// Every page of from's main database into to's, in one step: under one read of from, in one
// transaction of to.
cvxError backup(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        return failure(sqlite3_extended_errcode(to), QString::fromUtf8(sqlite3_errmsg(to)));
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    const int code = stepped == SQLITE_DONE ? finished : stepped;
    return code == SQLITE_OK ? cvxError{} : failure(code, {}, to);
}

} // namespace

cvxError CopyIntoEmptyFile(const QString& source, const QString& empty)
{
    const Connection from(source);
    if (cvxError refused = from.Refusal())
        return refused;
    const Connection to(empty);
    if (cvxError refused = to.Refusal())
        return refused;
    // A copy no one else reads until it is whole and named: a failure or a kill leaves it to go.
    // Whoever places it decides whether it waits for the disk.
    (void)to.Exec("PRAGMA journal_mode=OFF");
    (void)to.Exec("PRAGMA synchronous=OFF");
    return backup(from.db(), to.db());
}

bool CopyToNewFile(const QString& source, const QString& target, cvxError* error)
{
    const auto fail = [error](cvxError why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (QFileInfo::exists(target))
        return fail({EEXIST, {}, qt_error_string(EEXIST), {}});
    const QByteArray native = QFile::encodeName(source);
    struct stat status = {};
    const bool found = ::stat(native.constData(), &status) == 0;
    const int number = found ? EISDIR : errno;
    if (!found || !S_ISREG(status.st_mode))
        return fail({QFileDevice::OpenError, {}, qt_error_string(number), {}});
    // Under a working name until complete: a crash or a failure leaves no partial file under the
    // target name. Its disk writes are started, not awaited.
    cvxFichierDeTravail::RetirerRestes(target);
    cvxFichierDeTravail out;
    if (cvxError opened = out.Ouvrir(target, cvxFichierDeTravail::Mode::EnSerie))
        return fail(std::move(opened));
    if (::fchmod(out.Fichier().handle(), status.st_mode & 07777) != 0) {
        const int refused = errno;
        return fail({refused, {}, qt_error_string(refused), {}});
    }
    if (cvxError copied = CopyIntoEmptyFile(source, out.Chemin()))
        return fail(std::move(copied));
#ifdef Q_OS_LINUX
    (void)::sync_file_range(out.Fichier().handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (cvxError placed = out.Placer())
        return fail(std::move(placed));
    return true;
}

namespace {

// A failure to open or write a file told by its name, with the system's reason where it gave one;
// SQLite's own words stay in the detail, for the log.
cvxError named(cvxError error, const QString& path, bool backup, sqlite3* connection)
{
    const int primary = error.code > 0 ? int(error.code & 0xff) : 0;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY && primary != SQLITE_PERM)
        return error;
    const QString name = QFileInfo(path).fileName();
    QString message = backup ? lscvxDB::kFichierIllisible().arg(name) : lscvxDB::kBaseNonModifiable().arg(name);
    if (const int number = connection ? sqlite3_system_errno(connection) : 0; number != 0)
        message += QStringLiteral(": ") + qt_error_string(number);
    return {error.code, {}, message, error.message + error.detail};
}

// True when the file's folder can't be written by this process: another user's, or on a read-only
// medium (a CD, a write-protected key).
bool unwritableFolder(const QString& path)
{
    return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0;
}

// The backup's connection, its read begun and checked: one read for the check and the copy, so that
// what was checked is what is copied. A backup whose folder can't be written is read as it lies
// when SQLite refuses it there (a WAL it can't index, a journal it can't play back), unless part of
// its content lies in its journal or WAL beside it.
std::unique_ptr<Connection> checkedSource(const QString& source, const std::function<cvxError(sqlite3*)>& check,
                                          cvxError& error)
{
    const auto begin = [&check](const Connection& from) {
        if (cvxError refused = from.Refusal())
            return refused;
        if (cvxError refused = from.Exec("BEGIN"))
            return refused;
        return check ? check(from.db()) : from.Exec("SELECT count(*) FROM sqlite_master");
    };
    auto from = std::make_unique<Connection>(source);
    if (!(error = begin(*from)))
        return from;
    const int primary = error.code > 0 ? int(error.code & 0xff) : 0;
    if ((primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY) || !unwritableFolder(source)) {
        error = named(std::move(error), source, true, from->db());
        return nullptr;
    }
    for (const char* beside : {"-wal", "-journal"}) {
        const QString part = source + QLatin1String(beside);
        if (QFileInfo(part).size() > 0) {
            error = {error.code,
                     {},
                     lscvxDB::kSauvegardeEnDeuxFichiers().arg(QFileInfo(source).fileName(), QFileInfo(part).fileName()),
                     error.text()};
            return nullptr;
        }
    }
    from.reset();
    from = std::make_unique<Connection>(source, Open::AsItLies);
    if ((error = begin(*from))) {
        error = named(std::move(error), source, true, from->db());
        return nullptr;
    }
    return from;
}

// Whether the file of a connection is in WAL, as its header says: read through the file SQLite
// holds for it, never a descriptor of ours.
bool inWal(sqlite3* connection)
{
    sqlite3_file* file = nullptr;
    unsigned char versions[2] = {};
    return sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
           file->pMethods && file->pMethods->xRead(file, versions, sizeof versions, 18) == SQLITE_OK &&
           versions[0] == 2;
}

// How a connection of its own reads a database whose write lock holder keeps. In WAL that lock
// holds back every writer and no reader: it reads every commit. Under a rollback journal the lock is
// exclusive, SQLite has played back what a killed writer left, and the file holds what was committed
// and nothing more: it is read as it lies, by a connection that takes no lock (the unix VFS puts its
// close off until the holder lets its lock go, so the lock stays).
Open readingHeld(sqlite3* holder)
{
    return inWal(holder) ? Open::ReadOnly : Open::AsItLies;
}

// The content of target as the connection holding its write lock leaves it, copied into a new file
// at into, with target's permissions.
cvxError copyHeld(sqlite3* holder, const QString& target, const QString& into)
{
    const Connection from(target, readingHeld(holder));
    if (cvxError refused = from.Refusal())
        return refused;
    if (QFileInfo::exists(into))
        return {EEXIST, {}, qt_error_string(EEXIST), {}};
    const Connection to(into, Open::New);
    if (cvxError refused = to.Refusal())
        return refused;
    // The profile's permissions before its first page: a profile only its owner reads stays so.
    if (!QFile::setPermissions(into, QFileInfo(target).permissions()))
        return {QFileDevice::PermissionsError, {}, qt_error_string(errno), {}};
    // No journal of its own, but synced at its end as SQLite does by default: once the replacement
    // is done, the copy is all that is left of the old content.
    (void)to.Exec("PRAGMA journal_mode=OFF");
    return backup(from.db(), to.db());
}

// Whether the database in target, as it stands under holder's write lock, holds a row in any table
// of its own: one that holds none (a new file) has nothing to keep. A doubt counts as a row.
bool holdsRows(sqlite3* holder, const QString& target)
{
    const Connection from(target, readingHeld(holder));
    if (from.Refusal())
        return true;
    sqlite3_stmt* tables = nullptr;
    if (sqlite3_prepare_v2(
            from.db(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
            -1, &tables, nullptr) != SQLITE_OK)
        return true;
    bool rows = false;
    int code = SQLITE_ROW;
    while (!rows && (code = sqlite3_step(tables)) == SQLITE_ROW) {
        QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        const QByteArray statement = "SELECT 1 FROM \"" + name.replace('"', "\"\"") + "\" LIMIT 1";
        sqlite3_stmt* one = nullptr;
        rows = sqlite3_prepare_v2(from.db(), statement.constData(), -1, &one, nullptr) != SQLITE_OK ||
               sqlite3_step(one) != SQLITE_DONE;
        sqlite3_finalize(one);
    }
    sqlite3_finalize(tables);
    return rows || code != SQLITE_DONE;
}

} // namespace

bool CopyOver(const QString& source, const QString& target, const std::function<cvxError(sqlite3*)>& check,
              const Keep& keep, const std::function<void()>& forget, cvxError& error)
{
    error = {};
    const std::unique_ptr<Connection> from = checkedSource(source, check, error);
    if (!from)
        return false;
    const Connection to(target);
    if ((error = to.Refusal())) {
        error = named(std::move(error), target, false, to.db());
        return false;
    }
    sqlite3_backup* copy = sqlite3_backup_init(to.db(), "main", from->db(), "main");
    if (!copy) {
        error = failure(sqlite3_extended_errcode(to.db()), QString::fromUtf8(sqlite3_errmsg(to.db())), to.db());
        return false;
    }
    // The first step copies nothing: it takes target's write lock, waited for as a statement waits,
    // and keeps it to the end. What keep copies is then what the copy replaces, with no other
    // program's commit between the two.
    int code = sqlite3_backup_step(copy, 0);
    const bool locked = code == SQLITE_OK;
    bool kept = false;
    if (code == SQLITE_OK && keep) {
        // A database that holds nothing (the new file a backup is opened over) has nothing to keep: a
        // copy of it that can't be kept loses nothing.
        const bool rows = holdsRows(to.db(), target);
        if ((error = keep([&to, &target](const QString& into) { return copyHeld(to.db(), target, into); }, rows))) {
            if (rows) {
                (void)sqlite3_backup_finish(copy);
                return false;
            }
            error = {};
        } else {
            kept = true;
        }
    }
    if (code == SQLITE_OK)
        code = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (code == SQLITE_DONE)
        code = finished;
    if (code == SQLITE_OK) {
        (void)from->Exec("COMMIT");
        return true;
    }
    // Nothing of target changed: what keep made goes.
    if (kept && forget)
        forget();
    const qint64 pages = from->Value("PRAGMA page_size");
    const qint64 targetPages = to.Value("PRAGMA page_size");
    if ((code & 0xff) == SQLITE_READONLY && pages != targetPages && inWal(to.db())) {
        error = {code, {}, lscvxDB::kTaillesDePagesDifferentes().arg(pages).arg(targetPages), {}};
        return false;
    }
    error = named(failure(code, {}, to.db()), target, false, to.db());
    if (!locked)
        return false;
    // Its transaction rolled back: a disk that filled under it, or a write it refused, left the
    // database as it was, which the words say beside the system's.
    QString said = error.message;
    if (said.endsWith(QLatin1Char('.')))
        said.chop(1);
    error.message = lscvxDB::kBaseInchangee().arg(said);
    return false;
}

bool StartWriting(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
#ifdef Q_OS_LINUX
    return ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
#else
    return true;
#endif
}

} // namespace cvxFileCopy
