#include "cvxFileCopy.h"

#include "cvxBusyWait.h"
#include "cvxDatabase.h"
#include "cvxFichierDeTravail.h"
#include "cvxSuperJournal.h"
#include "lscvxDB.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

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

// A connection of SQLite's own on an existing database file for as long as the object lives. Its
// close is SQLite's: the unix VFS keeps the descriptor while another connection of the process
// holds a lock on that file, and lets it go with the last one. A held file is waited for as a
// statement waits.
class Connection
{
public:
    explicit Connection(const QString& path)
    {
        // As any connection of ours to a file there already: a commit found elsewhere is freed first.
        cvxSuperJournal::FreeFoundElsewhere(path);
        mCode = sqlite3_open_v2(QFile::encodeName(path).constData(), &mDb, SQLITE_OPEN_READWRITE, nullptr);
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

bool CopyOver(const QString& source, const QString& target, const std::function<cvxError(sqlite3*)>& check,
              const std::function<cvxError()>& beforeWriting, cvxError& error)
{
    error = {};
    const Connection from(source);
    if ((error = from.Refusal()))
        return false;
    // One read for the check and the copy: what was checked is what is copied.
    if ((error = from.Exec("BEGIN")))
        return false;
    if (check ? bool(error = check(from.db())) : bool(error = from.Exec("SELECT count(*) FROM sqlite_master")))
        return false;
    const Connection to(target);
    if ((error = to.Refusal()))
        return false;
    // A target another program holds is waited for, and refused, before anything else is done.
    if ((error = to.Exec("BEGIN IMMEDIATE")) || (error = to.Exec("ROLLBACK")))
        return false;
    if (beforeWriting && (error = beforeWriting()))
        return false;
    error = backup(from.db(), to.db());
    (void)from.Exec("COMMIT");
    return !error;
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
