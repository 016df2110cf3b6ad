// The steps every read and write of the database goes through: statements run, kept and
// inserted, tried again while a row another client holds is waited for, a new row's ID, one film
// of an ID, a column as its table stores it.

#include "cvxBusyWait.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxFilmColumns.h"
#include "lscvxDB.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

bool cvxDatabase::Run(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (!query.prepare(statement)) {
        SetError(query.lastError());
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    return ExecWaiting(query, [](QSqlQuery& q) { return q.exec(); });
}

namespace {

QString insertStatement(const QString& table, const QStringList& columns)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    return QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + columns.join(QLatin1Char(',')) +
           QLatin1String(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

bool cvxDatabase::Insert(QSqlQuery& query, const char* table, const QStringList& columns, const QVariantList& values)
{
    return Run(query, insertStatement(Table(table), columns), values);
}

bool cvxDatabase::Keep(QSqlQuery& kept, const std::function<QString()>& statement)
{
    if (!kept.lastQuery().isEmpty())
        return true;
    kept = QSqlQuery(db);
    kept.setForwardOnly(true);
    if (kept.prepare(statement()))
        return true;
    SetError(kept.lastError());
    kept = QSqlQuery();
    return false;
}

bool cvxDatabase::RunKept(QSqlQuery& kept, const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        kept.bindValue(int(i), values.at(i));
    if (ExecWaiting(kept, [](QSqlQuery& q) { return q.exec(); }))
        return true;
    ForgetPreparedStatements();
    return false;
}

bool cvxDatabase::InsertKept(QSqlQuery& kept, const char* table, const QStringList& columns, const QVariantList& values)
{
    return Keep(kept, [&] { return insertStatement(Table(table), columns); }) && RunKept(kept, values);
}

bool cvxDatabase::NewRowID(QSqlQuery& query, qint64& id)
{
    const QVariant key = query.lastInsertId();
    if (IsSQLite()) {
        if (!key.isValid()) {
            SetError(query.lastError());
            return false;
        }
        id = key.toLongLong();
        return true;
    }
    // The MySQL driver gives the key of its own statement without a round trip; asked again
    // when it has none.
    if (key.isValid() && key.toLongLong() > 0) {
        id = key.toLongLong();
        return true;
    }
    QSqlQuery last(db);
    if (!Exec(last, QStringLiteral("SELECT LAST_INSERT_ID()")))
        return false;
    if (!last.next()) {
        SetError(last.lastError());
        return false;
    }
    id = last.value(0).toLongLong();
    return true;
}

bool cvxDatabase::RowOfFilm(const char* table, qint64 id, qint64 filmID, bool& exists)
{
    QSqlQuery query(db);
    if (!Run(query, QLatin1String("SELECT ID FROM ") + Table(table) + QLatin1String(" WHERE ID = ? AND IDFilm = ?"),
             {id, filmID}))
        return false;
    exists = query.next();
    return true;
}

bool cvxDatabase::OneFilmOfID(qint64 filmID, bool needed, const std::optional<QString>& other)
{
    QSqlQuery query(db);
    if (!Run(query,
             QLatin1String("SELECT count(*) FROM ") + TableIn(other, cvxDBSchema::kFilms) +
                 QLatin1String(" WHERE ID = ?"),
             {filmID}))
        return false;
    const qint64 films = query.next() ? query.value(0).toLongLong() : 0;
    if (films > 1) {
        dbErrorCode = kCodeSharedID;
        dbErrorMessage = lscvxDB::kIDPartage();
        return false;
    }
    if (films == 0 && needed) {
        // Written for nothing, a poster or loan would belong to no film, and the edit be lost.
        dbErrorCode = kCodeFilmNotFound;
        dbErrorMessage = lscvxDB::kFilmIntrouvable();
        return false;
    }
    return true;
}

QString cvxDatabase::StoredText(const char* column) const
{
    const QString name = QLatin1String(column);
    if (IsSQLite() || !cvxFilmColumns::heldAsDate(name))
        return name;
    return QLatin1String("CAST(") + name + QLatin1String(" AS CHAR) AS ") + name;
}

bool cvxDatabase::ServerWaitsForRows(bool waits)
{
    if (serverWaitsForRows == waits)
        return true;
    // A table another client locked (LOCK TABLES ... WRITE) holds up reads too, and the server
    // gives up on it as early as on a row, so that it is told as what another client holds, not as
    // a server that did not answer. Its wait stays the server's: a statement's table is taken at
    // its prepare too, and a read refused at once would fail behind a change that only waits for
    // the read before it (a DROP, an ALTER).
    QSqlQuery lockWait(db);
    if (!lockWait.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, lock_wait_timeout = %2")
                           .arg(waits ? heldRowSeconds : 0)
                           .arg(heldRowSeconds))) {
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
    // The bound counts from the statement's start: a table lock the server waited for already
    // took it whole.
    QElapsedTimer statement;
    statement.start();
    QElapsedTimer waited;
    for (QElapsedTimer attempt;; cvxBusyWait::SleepSlice()) {
        attempt.start();
        if (exec(query))
            break;
        const bool refused = query.lastError().nativeErrorCode().toLongLong() == 1205;
        // Only the statement is undone by the server: it may be tried again in its transaction.
        const bool heldRow = sliced && refused;
        if (heldRow && !waited.isValid())
            waited.start();
        if (!heldRow || statement.elapsed() >= heldRowSeconds * 1000LL ||
            !cvxBusyWait::GiveTurn(call.get(), cvxBusyWait::For::HeldRow, waited.elapsed())) {
            if (waited.isValid())
                cvxBusyWait::WaitOver(cvxBusyWait::For::HeldRow);
            SetError(query.lastError());
            // Refused once the server had waited its whole bound, where a row another client holds
            // is refused at once while the turn is given: a table it locked.
            if (!IsSQLite() && refused && sliced && attempt.elapsed() >= heldRowSeconds * 1000LL - 500)
                NoteTableLocked();
            return false;
        }
    }
    if (waited.isValid())
        cvxBusyWait::WaitOver(cvxBusyWait::For::HeldRow);
    // A file whose lock came at a later try of its wait is no longer waited for once the statement
    // is through: its wait window goes now, not at the next turn of the event loop, so that what
    // the command does next (the edit window's close after OK) is not taken for input during a
    // wait.
    if (IsSQLite())
        cvxBusyWait::WaitOver(cvxBusyWait::For::HeldFile);
    return true;
}

bool cvxDatabase::Exec(QSqlQuery& query, const QString& statement)
{
    return ExecWaiting(query, [&statement](QSqlQuery& q) { return q.exec(statement); });
}
