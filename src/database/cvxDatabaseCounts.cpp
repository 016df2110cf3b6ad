// Counts of the database's rows and sizes, the highest film ID, and lists of film IDs.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxSQLiteRows.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace {

qint64 firstInteger(QSqlQuery& query)
{
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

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

bool cvxDatabase::DBCount(qint64& films, qint64& posters, qint64& loans, qint64& posterBytes)
{
    ClearError();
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
    // A figure that cannot be read leaves the caller's alone, and is no 0: the first failure is
    // what errorCode and errorMessage tell. A held file, a Stop, a silent server or a locked table
    // ends the count there, told as it was met.
    std::optional<std::pair<qint64, QString>> first;
    for (const auto& step : steps) {
        if (!Reconnect()) {
            SetError(db.lastError());
        } else if (QSqlQuery query(db); Exec(query, QLatin1String(step.select) + Table(step.table))) {
            step.result = firstInteger(query);
            continue;
        }
        if (fileBusy || stoppedByUser || noAnswer || tableLocked)
            return false;
        if (!first)
            first.emplace(dbErrorCode, dbErrorMessage);
    }
    if (first)
        std::tie(dbErrorCode, dbErrorMessage) = *first;
    return !first;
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
