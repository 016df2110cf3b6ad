// A database's format: its version, the integrity of its flags and their repair, the columns an
// old one lacks.

#include "CommunTextes.h"
#include "cvxDBConnection.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxSQLiteRows.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsRechercheInternet.h"
#include "lscvxDB.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {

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
