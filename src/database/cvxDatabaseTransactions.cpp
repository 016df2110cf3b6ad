// Transactions: a write's and its commit, a read's over many reads, and a caller's write transaction
// begun, ended, committed or rolled back, and one SQLite ended by itself.

#include "cvxDatabase.h"
#include "cvxSQLiteRows.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

void cvxDatabase::NoteLostTransaction()
{
    if (!callerTransaction || lostTransaction || !IsSQLite())
        return;
    sqlite3* connection = cvxSQLiteRows::handle(db);
    if (connection != nullptr && sqlite3_get_autocommit(connection) != 0)
        lostTransaction = LastError();
}

bool cvxDatabase::BeginTransaction()
{
    if (lostTransaction) {
        // A savepoint now would start a transaction of its own, committed film by film.
        dbErrorCode = lostTransaction->code;
        dbErrorMessage = lostTransaction->message;
        return false;
    }
    if (callerTransaction) {
        // Once per film in a long run: SQLite keeps it prepared.
        if (IsSQLite())
            return Keep(savepointQuery, [] { return QStringLiteral("SAVEPOINT cvx_film"); }) &&
                   RunKept(savepointQuery, {});
        QSqlQuery query(db);
        return Exec(query, QStringLiteral("SAVEPOINT cvx_film"));
    }
    // Without a transaction a failure half-way would leave half a film: write nothing.
    return BeginWrite();
}

namespace {

// SQLite ends the transaction itself on some failures (a full disk, no memory): then there is
// nothing left to roll back, and asking would only fail and be logged as if the undo had not happened.
void rollBackOpenTransaction(QSqlDatabase& db)
{
    sqlite3* connection = cvxSQLiteRows::handle(db);
    if (connection != nullptr && sqlite3_get_autocommit(connection) != 0)
        return;
    if (!db.rollback())
        qCWarning(lcDatabase) << "rollback failed:" << db.lastError().text();
}

} // namespace

bool cvxDatabase::EndTransaction()
{
    if (callerTransaction) {
        if (dbErrorCode == 0 && IsSQLite() &&
            Keep(releaseQuery, [] { return QStringLiteral("RELEASE SAVEPOINT cvx_film"); }) &&
            RunKept(releaseQuery, {}))
            return true;
        QSqlQuery query(db);
        if (dbErrorCode == 0 && !IsSQLite() && Exec(query, QStringLiteral("RELEASE SAVEPOINT cvx_film")))
            return true;
        // Keep the failure's own error: the undo only has to happen.
        NoteLostTransaction();
        if (!lostTransaction && (!query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT cvx_film")) ||
                                 !query.exec(QStringLiteral("RELEASE SAVEPOINT cvx_film"))))
            qCWarning(lcDatabase) << "rollback to savepoint failed:" << query.lastError().text();
        return false;
    }
    if (dbErrorCode == 0 && CommitWrite())
        return true;
    rollBackOpenTransaction(db);
    return false;
}

bool cvxDatabase::StartTransaction()
{
    ClearError();
    lostTransaction.reset();
    if (!BeginWrite())
        return false;
    callerTransaction = true;
    return true;
}

void cvxDatabase::WriteWithoutWaiting()
{
    if (RefusedInCall())
        return;
    QSqlQuery query(db);
    (void)query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    (void)query.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
}

bool cvxDatabase::CommitTransaction()
{
    if (RefusedInCall())
        return false;
    if (!callerTransaction)
        return true;
    callerTransaction = false;
    if (const std::optional<cvxError> lost = std::exchange(lostTransaction, std::nullopt)) {
        // Nothing is left to commit: the failure that ended the transaction is the answer.
        dbErrorCode = lost->code;
        dbErrorMessage = lost->message;
        return false;
    }
    if (CommitWrite())
        return true;
    rollBackOpenTransaction(db);
    return false;
}

void cvxDatabase::RollbackTransaction()
{
    if (RefusedInCall() || !callerTransaction)
        return;
    callerTransaction = false;
    if (lostTransaction) {
        lostTransaction.reset();
        return;
    }
    rollBackOpenTransaction(db);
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

bool cvxDatabase::CommitWrite()
{
    if (db.commit())
        return true;
    SetError(db.lastError());
    // The COMMIT may have been carried out before the connection went: only the server knows.
    outcomeUnknown = !IsSQLite() && (dbErrorCode == 2006 || dbErrorCode == 2013);
    return false;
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
