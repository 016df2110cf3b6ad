#include "cvxDatabase.h"

#include "CommunTextes.h"
#include "MPref2Texts.h"
#include "cvxBusyWait.h"
#include "cvxDBConnection.h"
#include "cvxDBSchema.h"
#include "cvxSQLiteRows.h"
#include "cvxServerWait.h"
#include "cvxTextFold.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsRechercheInternet.h"
#include "lscvxDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcDatabase, "cvx.database", QtInfoMsg)

namespace {

const QString kRealSQL = QStringLiteral("RealSQL");

qint64 firstInteger(QSqlQuery& query)
{
    return query.next() ? query.value(0).toLongLong() : 0;
}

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

// Each range's count of films against its counts of valid flags, each range on a connection of its
// own; a range that could not be read has its code and message set.
bool flagsIntactInRanges(const char* file, const QByteArray& statement, std::vector<cvxSQLiteRows::IDRange>& ranges)
{
    const QByteArray ranged = statement + " WHERE ID BETWEEN ? AND ?";
    std::vector<char> intact(ranges.size(), 0); // not vector<bool>: each thread writes its own element
    cvxSQLiteRows::readParts(ranges.size(), [&](size_t p) {
        cvxSQLiteRows::readRange(file, ranged, {}, ranges[p], [&](sqlite3_stmt* query) {
            const int code = sqlite3_step(query);
            if (code == SQLITE_ROW) {
                const qint64 total = sqlite3_column_int64(query, 0);
                intact[p] = sqlite3_column_int64(query, 1) == total && sqlite3_column_int64(query, 2) == total &&
                            sqlite3_column_int64(query, 3) == total;
            }
            return code;
        });
    });
    return std::all_of(intact.begin(), intact.end(), [](char part) { return part != 0; });
}

} // namespace

cvxDatabase::cvxDatabase()
    : call(std::make_unique<cvxBusyWait::Call>([this] {
        // Whatever the turn asks of this connection, it has its state back after.
        return [this, kept = static_cast<const cvxDBState&>(*this)] {
            static_cast<cvxDBState&>(*this) = kept;
        };
    }))
{
    SetTempFolder();
}

cvxDatabase::~cvxDatabase()
{
    ForgetPreparedStatements();
    cvxDBConnection::remove(db, dbConnectionName);
    cvxServerWait::Forget(*call);
}

void cvxDatabase::ForgetPreparedStatements()
{
    readIdQuery = QSqlQuery();
    addFilmQuery = QSqlQuery();
    addPosterQuery = QSqlQuery();
    addLoanQuery = QSqlQuery();
    savepointQuery = QSqlQuery();
    releaseQuery = QSqlQuery();
}

void cvxDatabase::SetTempFolder(const QString& folder)
{
    tmpFolder = folder.isEmpty() ? QDir::tempPath() : folder;
}

bool cvxDatabase::IsSQLite() const
{
    return dbType == kRealSQL;
}

QString cvxDatabase::Table(const char* name) const
{
    return TableIn({}, name);
}

QString cvxDatabase::TableIn(const std::optional<QString>& other, const char* name) const
{
    if (IsSQLite())
        return other ? *other + QLatin1Char('.') + QLatin1String(name) : QString(QLatin1String(name));
    return cvxDBSchema::mysqlIdentifier(other.value_or(dbPrefix) + QLatin1String(name));
}

QString cvxDatabase::Exact(const char* column) const
{
    // MySQL compares texts without letter case under the tables' collation.
    if (IsSQLite())
        return QLatin1String(column);
    return QLatin1String("BINARY ") + QLatin1String(column);
}

cvxError cvxDatabase::LastError() const
{
    return cvxError{dbErrorCode, {}, dbErrorMessage, {}};
}

cvxError cvxDatabase::SQLError() const
{
    return cvxError{dbErrorCode, lsCommuns::kErreurSQL(), lsCommuns::kMessageSQL() + QLatin1String(" : "),
                    dbErrorMessage};
}

void cvxDatabase::ClearError()
{
    failedFirst.reset();
    (void)cvxServerWait::TakeStopped();
    (void)cvxBusyWait::TakeStoppedByUser();
    (void)cvxServerWait::TakeStillSilent();
    stoppedByUser = false;
    dbErrorCode = 0;
    dbErrorMessage.clear();
    diskFailed = false;
    fileBusy = false;
    heldAtStart = KnownAtStart();
    memoryShort = false;
    outcomeUnknown = false;
    unansweredAdd = -1;
    operationClock.start();
}

void cvxDatabase::SetOutOfMemory()
{
    dbErrorCode = IsSQLite() ? SQLITE_NOMEM : 2008; // CR_OUT_OF_MEMORY
    dbErrorMessage = lsCommuns::kPlusDeMemoire();
    memoryShort = true;
}

bool cvxDatabase::OutOfMemory(const cvxError& created)
{
    return created.code != kCodeNoNativeCode && (created.code & 0xff) == SQLITE_NOMEM;
}

namespace {

// A journal of SQLite's beside the profile's file, its WAL or the WAL's index, that is a symbolic
// link (looked at without following it); empty for none.
QString linkedCompanion(const QString& file)
{
    if (file.isEmpty())
        return {};
    for (const QLatin1String suffix : {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")}) {
        const QFileInfo companion(file + suffix);
        if (companion.isSymLink())
            return companion.filePath();
    }
    return {};
}

} // namespace

void cvxDatabase::SetError(const QSqlError& given)
{
    // Inside a call nothing reached the connection: what is told is the refusal.
    if (RefusedInCall())
        return;
    QSqlError error = given;
    if (failedFirst) {
        error = *failedFirst;
        failedFirst.reset();
    }
    // The run's Stop ended the wait for the server's answer: as a server that did not answer, told
    // as stopped. A server silent before that did not answer a short look either: still silent.
    const bool byUser = cvxBusyWait::TakeStoppedByUser();
    const bool stillSilent = !IsSQLite() && cvxServerWait::TakeStillSilent();
    const bool stopped = !IsSQLite() && cvxServerWait::TakeStopped();
    const cvxError failure = cvxDBConnection::errorOf(error, IsSQLite());
    dbErrorCode = failure.code;
    dbErrorMessage = failure.message;
    // SQLITE_FULL or SQLITE_IOERR, extended codes included: the disk is full or failing.
    // SQLITE_BUSY or SQLITE_LOCKED once the busy wait is over: another program holds the file. A
    // failed commit comes without the code: the connection still has it.
    if (IsSQLite()) {
        qint64 native = dbErrorCode;
        if (sqlite3* handle = cvxSQLiteRows::handle(db); handle && native == kCodeNoNativeCode)
            native = sqlite3_extended_errcode(handle);
        diskFailed = (native & 0xff) == SQLITE_FULL || (native & 0xff) == SQLITE_IOERR;
        fileBusy = cvxDBConnection::sqliteBusy(native);
        memoryShort = (native & 0xff) == SQLITE_NOMEM;
        // Told with the connection's code, as the same failure of any other statement is.
        if (diskFailed || fileBusy || memoryShort)
            dbErrorCode = native;
        // A failure the driver gave no words for is told in SQLite's own, never as nothing.
        if (dbErrorMessage.trimmed().isEmpty() && native != kCodeNoNativeCode)
            dbErrorMessage = QString::fromUtf8(sqlite3_errstr(int(native)));
        if ((native & 0xff) == SQLITE_CANTOPEN) {
            const QString link = linkedCompanion(dbFilePath);
            if (!link.isEmpty())
                dbErrorMessage =
                    Commun::LibelleDynamique(lscvxDB::kCompagnonEstUnLien(), QDir::toNativeSeparators(link)) +
                    QLatin1String("\r\n") + dbErrorMessage;
        }
    } else {
        memoryShort = dbErrorCode == 2008; // CR_OUT_OF_MEMORY
    }
    // 2006 "server has gone away", 2013 "lost connection": the client has let the connection go.
    if (!IsSQLite() && (dbErrorCode == 2006 || dbErrorCode == 2013)) {
        connectionLost = true;
        // A stopped or swamped server leaves the call waiting until its timeout, where a dropped
        // connection fails at once: only the first is told as a server that did not answer.
        int waited = db.isOpen() ? answerSeconds : cvxDBConnection::kConnectSeconds;
        if (waitBound > 0)
            waited = std::min(waited, waitBound);
        noAnswer = dbErrorCode == 2013 && operationClock.isValid() && operationClock.elapsed() >= waited * 1000 - 500;
        if ((stopped || stillSilent) && !noAnswer) {
            noAnswer = true;
            waited = std::max(1, int((operationClock.elapsed() + 999) / 1000));
        }
        // A server that let a connection wait out its connect timeout, or a run's statement its
        // answer timeout, or that the user stopped waiting for: the rest of the command neither
        // connects again nor waits on it; later commands look at it briefly until it answers.
        if (noAnswer) {
            if (!db.isOpen() || stopped || stillSilent || cvxBusyWait::TurnGiven())
                cvxBusyWait::MarkSilent(db.hostName() + u':' + QString::number(db.port()));
            // The client's own words tell a lost connection, which the Stop or the short look made.
            if (stillSilent)
                dbErrorMessage = lscvxDB::kServeurToujoursMuet();
            else
                dbErrorMessage = Commun::LibelleDynamique(lscvxDB::kServeurSansReponse(), QString::number(waited)) +
                                 QLatin1String("\r\n") + dbErrorMessage;
        }
    }
    // Refused at once by Open: the server was silent before in this command, and told then. What
    // the connection last said is an earlier statement's: told as still silent, as a short look is.
    if (!IsSQLite() && heldAtStart && !db.isOpen()) {
        dbErrorCode = 2013;
        dbErrorMessage = lscvxDB::kServeurToujoursMuet();
        connectionLost = true;
        noAnswer = true;
    }
    // 1205 ER_LOCK_WAIT_TIMEOUT: only the statement is undone; the write's rollback ends the rest.
    if (!IsSQLite() && dbErrorCode == 1205)
        dbErrorMessage = lscvxDB::kFilmTenu() + QLatin1String("\r\n") + dbErrorMessage;
    TellStopped(byUser);
    qCDebug(lcDatabase) << "error" << dbErrorCode << dbErrorMessage;
}

void cvxDatabase::TellStopped(bool byUser)
{
    // A wait the user stopped, for a held file, a held row or a silent server: told as the Stop,
    // in the words the program has for it, never as the database's refusal or a timeout.
    stoppedByUser = byUser;
    if (byUser)
        dbErrorMessage = lsRechercheInternet::kTraitementInterrompu();
}

bool cvxDatabase::FailureLasts()
{
    if (dbErrorCode == 0)
        return false;
    // Every request is refused until the call is over.
    if (dbErrorCode == kCodeInsideCall)
        return true;
    if (IsSQLite())
        return diskFailed || fileBusy;
    if (!connectionLost)
        return false;
    // Closed: opening it again has already failed.
    if (noAnswer || callerTransaction || readTransaction || !db.isOpen())
        return true;
    // The failed step's waits share its answer timeout: a step that waited already connects
    // again with what is left, and with nothing left the server is not asked again.
    const qint64 waited = operationClock.isValid() ? operationClock.elapsed() : 0;
    const qint64 left = qint64(answerSeconds) * 1000 - waited;
    if (left < 1000)
        return true;
    // The client counts its waits in whole seconds.
    const int bound = waited < 1000 ? 0 : int(left / 1000);
    const qint64 code = dbErrorCode;
    const QString message = dbErrorMessage;
    if (!OpenAgain(bound))
        return true;
    waitBound = 0;
    // A connection with the step's short waits is not kept for what follows.
    if (bound > 0) {
        ForgetPreparedStatements();
        db.close();
    }
    dbErrorCode = code;
    dbErrorMessage = message;
    return false;
}

bool cvxDatabase::CommitWrite()
{
    if (db.commit())
        return true;
    SetError(db.lastError());
    // The COMMIT may have been carried out before the connection went: only the server knows.
    outcomeUnknown = !IsSQLite() && (dbErrorCode == 2006 || dbErrorCode == 2013);
    return false;
}

std::optional<bool> cvxDatabase::HoldsFilm(qint64 filmID, Look look)
{
    // At the end of a write of unknown outcome the user has waited for it already: the look has
    // what is left of that step's time, never a wait of its own on top, and that once. Otherwise
    // it is a step of its own.
    const bool bounded = outcomeUnknown && look == Look::EndOfStep;
    outcomeUnknown = false;
    // What follows in the step (FailureLasts) shares the step's time, not the look's.
    const QElapsedTimer step = operationClock;
    const auto ended = [this, bounded, &step](std::optional<bool> held) {
        waitBound = 0;
        if (bounded)
            operationClock = step;
        return held;
    };
    // Only a read follows: a server that did not answer before is worth asking once more here.
    if (!IsSQLite() && connectionLost) {
        // The client counts its waits in whole seconds.
        const qint64 left = (qint64(answerSeconds) * 1000 - operationClock.elapsed()) / 1000;
        if (bounded && left < 1)
            return ended(std::nullopt);
        if (!OpenAgain(bounded ? int(left) : 0))
            return ended(std::nullopt);
    }
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return ended(std::nullopt);
    }
    std::optional<bool> held;
    {
        QSqlQuery query(db);
        if (Run(query,
                QLatin1String("SELECT count(*) FROM ") + Table(cvxDBSchema::kFilms) + QLatin1String(" WHERE ID = ?"),
                {filmID})) {
            if (query.next())
                held = query.value(0).toLongLong() > 0;
            else
                SetError(query.lastError());
        }
    }
    // A connection with the look's short waits is not kept for what follows: the next operation
    // connects again with the usual ones.
    if (bounded && held) {
        ForgetPreparedStatements();
        db.close();
    }
    return ended(held);
}

bool cvxDatabase::KnownAtStart() const
{
    // A read the program started by itself does not wait either: its failure is told nowhere.
    if (IsSQLite())
        return cvxBusyWait::KnownHeld(dbFilePath) || cvxBusyWait::OwnAccord();
    return db.isValid() && cvxBusyWait::KnownSilent(db.hostName() + u':' + QString::number(db.port()));
}

bool cvxDatabase::RefusedInCall()
{
    if (!call->Inside())
        return false;
    qCWarning(lcDatabase) << "an operation was asked of a connection inside a call";
    dbErrorCode = kCodeInsideCall;
    dbErrorMessage = lscvxDB::kConnexionDansUnAppel();
    return true;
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
    if (!db.isOpen())
        return Open();
    return IsSQLite() || ServerWaitsForRows(!cvxBusyWait::TurnGiven());
}

bool cvxDatabase::Open()
{
    // A server silent before in this command is not asked again: it would wait as long again.
    if (!IsSQLite() && KnownAtStart()) {
        heldAtStart = true;
        return false;
    }
    // One silent in an earlier command is asked again, briefly: the user is told at once that it
    // is still silent, and it is known to answer again once it does.
    const QString server = IsSQLite() ? QString() : db.hostName() + u':' + QString::number(db.port());
    if (!IsSQLite()) {
        const int look = cvxBusyWait::SilentBefore(server) ? cvxBusyWait::kOwnWaitShowsAfterMilliseconds : 0;
        if (QSqlError silent = cvxServerWait::Open(db, *call, look); silent.type() != QSqlError::NoError) {
            failedFirst = std::move(silent);
            return false;
        }
    }
    if (!(IsSQLite() ? db.open() : db.isOpen()))
        return false;
    if (!IsSQLite()) {
        cvxBusyWait::Answered(server);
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

bool cvxDatabase::BeginWrite()
{
    if (!Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    if (IsSQLite() && InWal()) {
        // On a file in WAL the write's lock is taken at its BEGIN, where the file's wait waits for
        // another program's write: a transaction that read first and then met another program's
        // commit could not write at all (SQLITE_BUSY_SNAPSHOT, which no wait ends), told as a file
        // held. In a rollback journal a reader holds writers off, and the wait comes at the write.
        QSqlQuery begin(db);
        if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return true;
        SetError(begin.lastError());
        return false;
    }
    bool reopened = false;
    if (connectionLost) {
        if (!OpenAgain())
            return false;
        reopened = true;
    }
    if (db.transaction())
        return true;
    SetError(db.lastError());
    // The BEGIN changes nothing: after a restart it is what finds the connection gone.
    if (reopened || !connectionLost || noAnswer || IsSQLite() || !OpenAgain())
        return false;
    if (db.transaction())
        return true;
    SetError(db.lastError());
    return false;
}

bool cvxDatabase::InWal()
{
    QSqlQuery mode(db);
    return mode.exec(QStringLiteral("PRAGMA main.journal_mode")) && mode.next() &&
           mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

bool cvxDatabase::BeginRead()
{
    readTransaction = Reconnect() && db.transaction();
    return readTransaction;
}

void cvxDatabase::EndRead()
{
    if (RefusedInCall())
        return;
    readTransaction = false;
    if (db.isOpen())
        (void)db.commit();
}

bool cvxDatabase::ServerWaitsForRows(bool waits)
{
    if (serverWaitsForRows == waits)
        return true;
    QSqlQuery lockWait(db);
    if (!lockWait.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(waits ? heldRowSeconds : 0))) {
        const QSqlError error = lockWait.lastError();
        qCWarning(lcDatabase) << "lock wait not set" << error.text();
        // The first statement of the operation met the server silent or gone: the operation's.
        const qint64 code = error.nativeErrorCode().toLongLong();
        if (code != 2006 && code != 2013)
            return true;
        failedFirst = error;
        return false;
    }
    serverWaitsForRows = waits;
    return true;
}

bool cvxDatabase::ExecWaiting(QSqlQuery& query, const std::function<bool(QSqlQuery&)>& exec)
{
    // While a run gives its turn, the server does not wait for a row another client holds
    // (ServerWaitsForRows): the statement is tried again here in slices, so that the run's window
    // paints and takes Stop. Otherwise the server waits (a schema change meets the server's own
    // short-lived locks on its statistics).
    const bool sliced = !IsSQLite() && serverWaitsForRows == false;
    QElapsedTimer waited;
    while (!exec(query)) {
        // Only the statement is undone by the server: it may be tried again in its transaction.
        const bool heldRow = sliced && query.lastError().nativeErrorCode().toLongLong() == 1205;
        if (heldRow && !waited.isValid())
            waited.start();
        if (!heldRow || waited.elapsed() >= heldRowSeconds * 1000LL ||
            !cvxBusyWait::GiveTurn(call.get(), cvxBusyWait::For::HeldRow, waited.elapsed())) {
            if (waited.isValid())
                cvxBusyWait::WaitOver(cvxBusyWait::For::HeldRow);
            SetError(query.lastError());
            return false;
        }
        cvxBusyWait::SleepSlice();
    }
    if (waited.isValid())
        cvxBusyWait::WaitOver(cvxBusyWait::For::HeldRow);
    return true;
}

bool cvxDatabase::Exec(QSqlQuery& query, const QString& statement)
{
    return ExecWaiting(query, [&statement](QSqlQuery& q) { return q.exec(statement); });
}

void cvxDatabase::ReplaceConnection(const QString& driver)
{
    Disconnect();
    dbConnectionName = cvxDBConnection::uniqueName();
    db = QSqlDatabase::addDatabase(driver, dbConnectionName);
}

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

void cvxDatabase::Disconnect()
{
    if (RefusedInCall())
        return;
    ForgetPreparedStatements();
    cvxDBConnection::remove(db, dbConnectionName);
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

bool cvxDatabase::ReadColumns(QStringList& columns, QSqlError& error)
{
    QSqlQuery query(db);
    const QString statement = IsSQLite() ? QStringLiteral("PRAGMA table_info(films)")
                                         : QString(QLatin1String("SHOW COLUMNS FROM ") + Table(cvxDBSchema::kFilms));
    if (!query.exec(statement)) {
        error = query.lastError();
        return false;
    }
    const int nameColumn = IsSQLite() ? 1 : 0;
    while (query.next())
        columns << query.value(nameColumn).toString();
    return true;
}

QString cvxDatabase::NotAFilmDatabase() const
{
    return Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), QFileInfo(dbFilePath).fileName());
}

cvxDatabase::ErrorCodes cvxDatabase::CheckDBVersion()
{
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return DBOpenError;
    }
    QStringList columns;
    QSqlError error;
    if (!ReadColumns(columns, error)) {
        SetError(error);
        return DBOpenError;
    }
    if (columns.isEmpty()) {
        // A file without a films table is no film database (MySQL reports a missing table itself).
        dbErrorCode = kCodeDamagedFile;
        dbErrorMessage = NotAFilmDatabase();
        return DBOpenError;
    }
    // Old databases lack the newer columns; a partly upgraded one counts as old too.
    for (const QString& column : cvxDBSchema::newerColumns())
        if (!columns.contains(column, Qt::CaseInsensitive))
            return DBOldFormat;
    return DBOk;
}

bool cvxDatabase::CheckDBIntegrity()
{
    // A check that could not run is a failure with its error set, never "intact".
    if (!Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    // One pass over the table: the number of films against the number of valid values of each flag.
    const QString valid = QLatin1String(" IN ('OUI','NON'))");
    const QString statement = QLatin1String("SELECT count(*), sum(") + Exact("PretEnCours") + valid +
                              QLatin1String(", sum(") + Exact("FilmVu") + valid + QLatin1String(", sum(") +
                              Exact("Sortie") + valid + QLatin1String(" FROM ") + Table(cvxDBSchema::kFilms);
    sqlite3* connection = cvxSQLiteRows::handle(db);
    std::vector<cvxSQLiteRows::IDRange> ranges =
        cvxSQLiteRows::filmRanges(connection, Table(cvxDBSchema::kFilms).toUtf8());
    if (!ranges.empty()) {
        // A large file is scanned on several connections at once, each over a range of IDs.
        const bool intact = flagsIntactInRanges(sqlite3_db_filename(connection, "main"), statement.toUtf8(), ranges);
        for (const cvxSQLiteRows::IDRange& range : ranges)
            if (range.code != SQLITE_OK) {
                SetError(cvxSQLiteRows::error(range.message, range.code));
                return false;
            }
        return intact;
    }
    QSqlQuery query(db);
    if (!Exec(query, statement))
        return false;
    if (!query.next()) {
        SetError(query.lastError());
        return false;
    }
    const qint64 total = query.value(0).toLongLong();
    for (int i = 1; i <= 3; ++i)
        if (query.value(i).toLongLong() != total)
            return false;
    return true;
}

bool cvxDatabase::GetLastID()
{
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    // Another program's SQLite table may hold texts or reals as IDs, which sort above the numbers.
    const QString integers = IsSQLite() ? QStringLiteral(" WHERE typeof(ID) = 'integer'") : QString();
    if (!Exec(query, QLatin1String("SELECT ID FROM ") + Table(cvxDBSchema::kFilms) + integers +
                         QLatin1String(" ORDER BY ID DESC LIMIT 1")))
        return false;
    // The highest ID there can be leaves no room above it, and no newer film.
    const qint64 highest = query.next() ? query.value(0).toLongLong() : -2;
    lastID = highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
    return true;
}

qint64 cvxDatabase::Count() const
{
    return dbID.size();
}

QList<qint64>& cvxDatabase::IDList()
{
    return dbID;
}

qint64 cvxDatabase::CountAll()
{
    if (!Reconnect())
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QLatin1String("SELECT count(*) FROM ") + Table(cvxDBSchema::kFilms)))
        return 0;
    return firstInteger(query);
}

void cvxDatabase::DBCount(qint64& films, qint64& posters, qint64& loans, qint64& posterBytes)
{
    const struct
    {
        const char* select;
        const char* table;
        qint64& result;
    } steps[] = {
        {"SELECT count(*) FROM ", cvxDBSchema::kFilms, films},
        {"SELECT count(*) FROM ", cvxDBSchema::kAffiches, posters},
        {"SELECT count(*) FROM ", cvxDBSchema::kEmprunteurs, loans},
        {"SELECT sum(Taille) FROM ", cvxDBSchema::kAffiches, posterBytes},
    };
    for (const auto& step : steps) {
        if (!Reconnect())
            continue;
        QSqlQuery query(db);
        if (query.exec(QLatin1String(step.select) + Table(step.table)))
            step.result = firstInteger(query);
    }
}

void cvxDatabase::MySQLDBStats(qint64& filmsData, qint64& filmsIndex, qint64& postersData, qint64& postersIndex,
                               qint64& loansData, qint64& loansIndex)
{
    if (IsSQLite() || !db.isValid() || RefusedInCall())
        return;
    const struct
    {
        const char* table;
        qint64& data;
        qint64& index;
    } tables[] = {
        {cvxDBSchema::kFilms, filmsData, filmsIndex},
        {cvxDBSchema::kAffiches, postersData, postersIndex},
        {cvxDBSchema::kEmprunteurs, loansData, loansIndex},
    };
    for (const auto& table : tables) {
        // The exact table name: a pattern would take "_" in a prefix for any character.
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT DATA_LENGTH, INDEX_LENGTH FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"));
        query.addBindValue(db.databaseName());
        query.addBindValue(QString(dbPrefix + QLatin1String(table.table)));
        if (!query.exec() || !query.next())
            continue;
        table.data = query.value(0).toLongLong();
        table.index = query.value(1).toLongLong();
    }
}

bool cvxDatabase::FillIDList(const QString& select, const QVariantList& values)
{
    return Reading([&] { return FillIDListOnce(select, values); });
}

bool cvxDatabase::FillIDListOnce(const QString& select, const QVariantList& values)
{
    ClearError();
    dbID.clear();
    if (!Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    if (sqlite3* connection = IsSQLite() ? cvxSQLiteRows::handle(db) : nullptr) {
        // Stepped here: the driver made a variant of every ID of tens of thousands, at each count
        // of the side panel's searches too.
        cvxSQLiteRows::Statement statement;
        const QByteArray sql = select.toUtf8();
        int code = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement.handle, nullptr);
        for (int i = 0; code == SQLITE_OK && i < values.size(); ++i)
            code = cvxSQLiteRows::bind(statement.handle, i + 1, values[i]);
        while (code == SQLITE_OK && (code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
            dbID.append(sqlite3_column_int64(statement.handle, 0));
            code = SQLITE_OK;
        }
        if (code != SQLITE_DONE) {
            dbID.clear();
            SetError(cvxSQLiteRows::error(connection, code));
            return false;
        }
        return true;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Run(query, select, values))
        return false;
    while (query.next())
        dbID.append(query.value(0).toLongLong());
    return true;
}

QStringList cvxDatabase::UpdateDBIntegrity()
{
    ClearError();
    QStringList lines;
    const QString films = Table(cvxDBSchema::kFilms);
    const QString field = lsRechercheInternet::kChamp() + QLatin1String(" '");
    const QString sortie = field + lsDB::kDBSorti() + QLatin1Char('\'');
    const QString oui = QStringLiteral(" = 'OUI'");
    const QString non = QStringLiteral(" = 'NON'");
    // A flag that is not exactly OUI or NON, letter case included.
    const auto notFlag = [this](const char* column) -> QString {
        return Exact(column) + QLatin1String(" NOT IN ('OUI','NON')");
    };
    // Any other value, NULL included, ends as NON; a yes in another letter case as OUI.
    const auto normalise = [&](const char* column) -> QString {
        const QString c = QLatin1String(column);
        return QLatin1String(" SET ") + c + QLatin1String("=CASE WHEN UPPER(") + c +
               QLatin1String(")='OUI' THEN 'OUI' ELSE 'NON' END WHERE ") + c + QLatin1String(" IS NULL OR ") +
               notFlag(column);
    };
    const struct
    {
        QString clause;
        QString line;
    } steps[] = {
        {QLatin1String(" SET Sortie='OUI' WHERE UPPER(Sortie) IN ('SORTI','OUI') AND ") + Exact("Sortie") +
             QLatin1String("<>'OUI'"),
         sortie + oui},
        {QLatin1String(" SET Sortie='NON' WHERE ") + notFlag("Sortie"), sortie + non},
        {QStringLiteral(" SET Sortie='NON' WHERE Sortie IS NULL"), sortie},
        {normalise("PretEnCours"), field + lsDB::kDBPretEnCours() + QLatin1Char('\'') + non},
        {normalise("FilmVu"), field + lsDB::kDBFilmVu() + QLatin1Char('\'') + non},
    };

    // Without a transaction a later failure could not undo the earlier steps.
    if (RefusedInCall())
        return {};
    if (!db.transaction()) {
        SetError(db.lastError());
        return {};
    }
    for (const auto& step : steps) {
        QSqlQuery query(db);
        if (Exec(query, QLatin1String("UPDATE ") + films + step.clause))
            lines << step.line;
    }
    // Only committed steps are reported: a rolled-back repair changed nothing.
    if (dbErrorCode != 0) {
        db.rollback();
        return {};
    }
    if (!CommitWrite()) {
        db.rollback();
        return {};
    }
    return lines;
}

cvxError cvxDatabase::UpdateDBSchema(QString* done)
{
    const QString title = lscvxDB::kErreurLorsDeLaMiseAJour() + QLatin1String(" : ");
    const auto failure = [&](const QSqlError& error) {
        cvxError outcome = cvxDBConnection::errorOf(error, IsSQLite());
        outcome.title = title;
        return outcome;
    };
    if (RefusedInCall())
        return LastError();
    if (!Reconnect())
        return failure(db.lastError());

    QStringList columns;
    QSqlError error;
    if (!ReadColumns(columns, error))
        return failure(error);
    if (columns.isEmpty())
        return cvxError{kCodeDamagedFile, title, NotAFilmDatabase(), {}};

    QStringList missing;
    for (const QString& column : cvxDBSchema::newerColumns())
        if (!columns.contains(column, Qt::CaseInsensitive))
            missing << column;

    if (!missing.isEmpty()) {
        QSqlQuery query(db);
        if (IsSQLite()) {
            // SQLite takes one column per ALTER TABLE; its schema changes roll back.
            db.transaction();
            for (const QString& column : missing) {
                if (!query.exec(QLatin1String("ALTER TABLE films ") + cvxDBSchema::sqliteAddColumn(column))) {
                    const QSqlError alterError = query.lastError();
                    db.rollback();
                    return failure(alterError);
                }
            }
            if (!db.commit()) {
                const QSqlError commitError = db.lastError();
                db.rollback();
                return failure(commitError);
            }
        } else {
            // MySQL commits each schema change at once: one statement adds every column or none.
            QStringList clauses;
            for (const QString& column : missing)
                clauses << cvxDBSchema::mysqlAddColumn(column);
            // Tried again while the server's own short locks on its statistics hold it.
            if (!Exec(query, QLatin1String("ALTER TABLE ") + Table(cvxDBSchema::kFilms) + QLatin1Char(' ') +
                                 clauses.join(QLatin1String(", "))))
                return failure(query.lastError());
        }
    }
    if (done)
        *done = lscvxDB::kLaBaseAEteMiseAJour();
    return {};
}
