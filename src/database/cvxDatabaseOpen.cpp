// Connecting to a profile's database, opening the connection for each operation, again after
// a loss, and letting it go.

#include "MPref2Texts.h"
#include "cvxBusyWait.h"
#include "cvxDBConnection.h"
#include "cvxDatabase.h"
#include "cvxSQLiteRows.h"
#include "cvxServerWait.h"
#include "cvxTextFold.h"
#include "lscvxDB.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlError>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace {

// A SQLite file's state: its size, change time and the change counter SQLite keeps in its header,
// and the size and change time of its write-ahead log when another program left it in that mode.
// Any committed write changes one of them.
struct FileState
{
    qint64 values[5] = {-1, -1, -1, -1, -1};
    friend bool operator==(const FileState&, const FileState&) = default;
};

// The header's counter, read through the file SQLite itself holds for the connection: a descriptor
// of ours closed on the file would drop the locks SQLite holds there.
std::optional<quint32> changeCounter(sqlite3* connection)
{
    sqlite3_file* file = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return std::nullopt;
    char counter[4] = {};
    if (file->pMethods->xRead(file, counter, sizeof counter, 24) != SQLITE_OK)
        return std::nullopt;
    return qFromBigEndian<quint32>(counter);
}

FileState fileState(const QString& path, sqlite3* connection)
{
    FileState state;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        state.values[0] = info.st_size;
        state.values[1] = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    if (const std::optional<quint32> counter = changeCounter(connection))
        state.values[4] = *counter;
    if (::stat(QFile::encodeName(path + QLatin1String("-wal")).constData(), &info) == 0) {
        state.values[2] = info.st_size;
        state.values[3] = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return state;
}

// The SQLite files found intact, with their state then. Each worker connects a connection of its
// own; without this each of them scanned the whole films table again, doubling an export's reads.
class IntactFiles
{
public:
    static IntactFiles& instance()
    {
        static IntactFiles files;
        return files;
    }
    [[nodiscard]] bool Known(const QString& path, const FileState& state)
    {
        const QMutexLocker lock(&mMutex);
        const auto known = mStates.constFind(path);
        return known != mStates.cend() && *known == state;
    }
    void Remember(const QString& path, const FileState& state)
    {
        const QMutexLocker lock(&mMutex);
        mStates.insert(path, state);
    }

private:
    QMutex mMutex;
    QHash<QString, FileState> mStates;
};

} // namespace

cvxDatabase::ErrorCodes cvxDatabase::ConnectDatabase(const QString& type, const QString& fileName, const QString& host,
                                                     qint64 port, const QString& base, const QString& user,
                                                     const QString& password, const QString& prefix)
{
    if (RefusedInCall())
        return DBOpenError;
    ClearError();
    lastID = -1;
    dbType = type;
    listFilter->Clear();

    if (IsSQLite()) {
        // Opening never creates the file: a missing file is reported as such.
        const QFileInfo file(fileName);
        if (fileName.isEmpty() || !file.isFile()) {
            dbErrorCode = kCodeFileNotFound;
            dbErrorMessage = MPref2::kLeFichierNAPasEteTrouve();
            Disconnect();
            return DBOpenError;
        }
        ReplaceConnection(QStringLiteral("QSQLITE"));
        dbFilePath = file.absoluteFilePath();
        heldAtStart = cvxBusyWait::KnownHeld(dbFilePath);
        cvxDBConnection::setExistingSQLiteFile(db, dbFilePath);
        dbPrefix.clear();
    } else {
        ReplaceConnection(QStringLiteral("QMYSQL"));
        dbFilePath.clear();
        cvxDBConnection::setMySQLServer(db, host, port, user, password, base, answerSeconds);
        dbPrefix = prefix;
    }

    if (!Open()) {
        SetError(db.lastError());
        Disconnect();
        return DBOpenError;
    }

    const ErrorCodes version = CheckDBVersion();
    if (version == DBOpenError)
        Disconnect();
    if (version != DBOk)
        return version;
    // The state is taken before the check: a write during it makes the stored state stale. A file
    // whose state can't be read is checked every time.
    const FileState state = IsSQLite() ? fileState(dbFilePath, cvxSQLiteRows::handle(db)) : FileState{};
    const bool remembered = state.values[0] >= 0;
    if (!remembered || !IntactFiles::instance().Known(dbFilePath, state)) {
        if (!CheckDBIntegrity())
            return DBIntegrityError;
        if (remembered)
            IntactFiles::instance().Remember(dbFilePath, state);
    }
    if (!GetLastID()) {
        Disconnect();
        return DBOpenError;
    }
    return DBOk;
}

void cvxDatabase::ReplaceConnection(const QString& driver)
{
    Disconnect();
    dbConnectionName = cvxDBConnection::uniqueName();
    db = QSqlDatabase::addDatabase(driver, dbConnectionName);
}

bool cvxDatabase::Reconnect()
{
    // Another statement on a connection inside a call would take that call's answer (MySQL) or
    // reach a connection inside its own step (SQLite).
    if (RefusedInCall())
        return false;
    // Every operation comes here first, those that leave the last error alone too.
    heldAtStart = KnownAtStart();
    if (!db.isValid())
        return false;
    // A table another client locked, met in this command: not waited for again.
    if (!IsSQLite() && cvxBusyWait::KnownLocked(LockKey())) {
        failedFirst = QSqlError(QString(), lscvxDB::kTableTenue(), QSqlError::StatementError, QStringLiteral("1205"));
        return false;
    }
    if (!db.isOpen())
        return Open();
    // A connection an earlier failure lost (a Stop shut its socket, the server timed it out) is
    // opened again before anything is sent on it, outside a transaction, which went with it: its
    // statements would only fail at once, told as a connection lost.
    if (!IsSQLite() && connectionLost && !callerTransaction && !readTransaction) {
        ForgetPreparedStatements();
        db.close();
        return Open();
    }
    return IsSQLite() || ServerWaitsForRows(!cvxBusyWait::TurnGiven());
}

bool cvxDatabase::Open()
{
    // A server silent before in this command is not asked again: it would wait as long again.
    if (!IsSQLite() && cvxBusyWait::KnownSilent(db.hostName() + u':' + QString::number(db.port()))) {
        heldAtStart = true;
        return false;
    }
    // One silent in an earlier command is asked again, and waited for once, as any server is.
    if (!IsSQLite()) {
        if (QSqlError silent = cvxServerWait::Open(db, *call); silent.type() != QSqlError::NoError) {
            failedFirst = std::move(silent);
            return false;
        }
    }
    if (!(IsSQLite() ? db.open() : db.isOpen()))
        return false;
    if (!IsSQLite()) {
        if (std::exchange(lostToSilence, false))
            cvxBusyWait::Answered();
        cvxServerWait::Install(db, *call);
    }
    connectionLost = false;
    noAnswer = false;
    // A row another client holds makes the server give up before the client does: the failure is
    // then told as that lock, not as a server that did not answer.
    if (!IsSQLite()) {
        const int answer = waitBound > 0 ? std::min(waitBound, answerSeconds) : answerSeconds;
        heldRowSeconds = std::max(1, answer - 2);
        serverWaitsForRows.reset();
        if (!ServerWaitsForRows(!cvxBusyWait::TurnGiven()))
            return false;
    } else {
        // The file's wait, our own: cvxBusyWait.
        if (!busyWait)
            busyWait = std::make_unique<cvxBusyWait::Waiter>();
        busyWait->Install(cvxSQLiteRows::handle(db), dbFilePath, call.get());
    }
    // Without it searches still run, folding ASCII letters only.
    if (!cvxTextFold::InstallLike(db))
        qCWarning(lcDatabase) << "LIKE folds ASCII letters only on this connection";
    return true;
}

bool cvxDatabase::ReopenLostConnection()
{
    // Inside a transaction the work before the failure went with the connection: reading on
    // would not see what it saw. A server that did not answer would only keep the caller waiting
    // as long again.
    if (IsSQLite() || (dbErrorCode != 2006 && dbErrorCode != 2013) || noAnswer || callerTransaction || readTransaction)
        return false;
    return OpenAgain();
}

bool cvxDatabase::OpenAgain(int boundSeconds)
{
    if (RefusedInCall())
        return false;
    qCInfo(lcDatabase) << "connecting again after" << dbErrorCode << dbErrorMessage;
    ForgetPreparedStatements();
    db.close();
    ClearError();
    waitBound = boundSeconds;
    if (boundSeconds > 0)
        cvxDBConnection::setMySQLTimeouts(db, std::min(boundSeconds, int(cvxDBConnection::kConnectSeconds)),
                                          std::min(boundSeconds, answerSeconds));
    const bool opened = Open();
    // Only this connection has the bound: the next one is opened with the usual waits.
    if (boundSeconds > 0)
        cvxDBConnection::setMySQLTimeouts(db, cvxDBConnection::kConnectSeconds, answerSeconds);
    if (opened)
        return true;
    SetError(db.lastError());
    waitBound = 0;
    // A server that does not answer, or that the user stopped waiting for, is told so alone.
    if (!noAnswer)
        dbErrorMessage = lscvxDB::kConnexionServeurPerdue() + QLatin1String("\r\n") + dbErrorMessage;
    return false;
}

void cvxDatabase::Disconnect()
{
    if (RefusedInCall())
        return;
    ForgetPreparedStatements();
    cvxDBConnection::remove(db, db.connectionName());
    dbConnectionName.clear();
}

void cvxDatabase::CloseDatabase()
{
    if (RefusedInCall())
        return;
    // A new connection counts its changes from nothing again.
    listFilter->Clear();
    ForgetPreparedStatements();
    if (db.isValid())
        db.close();
}
