// What a failed operation was, as one value and in the program's words; whether it will fail
// again for what follows; the look after a write whose outcome is unknown.

#include "CommunTextes.h"
#include "cvxBusyWait.h"
#include "cvxDBConnection.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxSQLiteRows.h"
#include "cvxServerWait.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"
#include "lscvxDB.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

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
    // as stopped.
    const bool byUser = cvxBusyWait::TakeStoppedByUser();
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
        if (stopped && !noAnswer) {
            noAnswer = true;
            waited = std::max(1, int((operationClock.elapsed() + 999) / 1000));
        }
        // A server that let a connection wait out its connect timeout, or a run's statement its
        // answer timeout, or that the user stopped waiting for: the rest of the command neither
        // connects again nor waits on it; the next command asks it again.
        if (noAnswer) {
            lostToSilence = true;
            if (!db.isOpen() || stopped || cvxBusyWait::TurnGiven())
                cvxBusyWait::MarkSilent(db.hostName() + u':' + QString::number(db.port()));
            // The client's own words tell a lost connection, which the Stop made.
            dbErrorMessage = Commun::LibelleDynamique(lscvxDB::kServeurSansReponse(), QString::number(waited)) +
                             QLatin1String("\r\n") + dbErrorMessage;
        }
    }
    // Refused at once by Open: the server was silent before in this command, and told then. What
    // the connection last said is an earlier statement's: told as still silent. A table found locked
    // is refused as such.
    if (!IsSQLite() && heldAtStart && !db.isOpen() && dbErrorCode != 1205) {
        dbErrorCode = 2013;
        dbErrorMessage = lscvxDB::kServeurToujoursMuet();
        connectionLost = true;
        noAnswer = true;
        lostToSilence = true;
    }
    // 1205 ER_LOCK_WAIT_TIMEOUT: only the statement is undone; the write's rollback ends the rest.
    // Outside a write's transaction it held up a read, which a row another client holds never
    // does: a table it locked did.
    tableLocked = false;
    if (!IsSQLite() && dbErrorCode == 1205) {
        const bool read = readTransaction || !cvxServerWait::InTransaction(db);
        // Refused at once, the command having met the lock: its words were told then.
        if (dbErrorMessage != lscvxDB::kTableTenue())
            dbErrorMessage =
                (read ? lscvxDB::kTableTenue() : lscvxDB::kFilmTenu()) + QLatin1String("\r\n") + dbErrorMessage;
        if (read)
            NoteTableLocked();
    }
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
    // A table another client locked fails every film after.
    if (tableLocked)
        return true;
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
