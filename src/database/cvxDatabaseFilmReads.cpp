// Reading a film's record with its poster and loans: one film, many at once, the current loan.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxFilmColumns.h"
#include "cvxSQLiteRows.h"
#include "lscvxDB.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The films columns as the record reads them, in table order.
const QStringList& filmReadColumns()
{
    // Built at the first call and kept, so callers may hold the reference. Both readers rely on
    // its order: column i of their results is the name at i here.
    static const QStringList columns = cvxFilmColumns::names(cvxFilmColumns::Table::Films);
    return columns;
}

} // namespace

// The text stops at WHERE, so each caller adds its own condition. It selects exactly the given
// fields, in the given order, because the readers fetch values by position.
QString cvxDatabase::SelectFilms(const QStringList& fields) const
{
    QStringList columns;
    for (const QString& field : fields)
        columns << StoredText(field.toLatin1().constData());
    return QLatin1String("SELECT ") + columns.join(QLatin1Char(',')) + QLatin1String(" FROM ") +
           Table(cvxDBSchema::kFilms) + QLatin1String(" WHERE ");
}

// The result is the dbRecord member itself, not a copy: a later read through this object changes
// what the caller holds.
cvxDBRecord& cvxDatabase::ReadID(qint64 filmID, bool withPoster)
{
    Reading([&] { ReadIDOnce(filmID, withPoster); });
    return dbRecord;
}

cvxDBRecord& cvxDatabase::ReadIDPosterSized(qint64 filmID, const std::function<QSize(QSize)>& posterSize)
{
    Reading([&] { ReadIDOnce(filmID, true, posterSize); });
    return dbRecord;
}

// The film's row comes first, then its running loan, then the poster, then the snapshot in asRead.
// A failure before the Clear leaves the previous film in dbRecord, so dbErrorCode, not the record,
// tells whether the read worked.
void cvxDatabase::ReadIDOnce(qint64 filmID, bool withPoster, const std::function<QSize(QSize)>& posterSize)
{
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return;
    }
    const QStringList& fields = filmReadColumns();
    // The id is bound, not written into the text, so one prepared statement can serve any film.
    if (!Keep(readIdQuery, [&]() -> QString { return SelectFilms(fields) + QLatin1String("ID = ? LIMIT 1"); }))
        return;
    QSqlQuery& query = readIdQuery;
    query.bindValue(0, filmID);
    if (!query.exec()) {
        SetError(query.lastError());
        // A lost server connection leaves the statement unusable: prepare it again next time.
        ForgetPreparedStatements();
        return;
    }

    // The loan fields are filled only for a lent film; without this, those of the film read before
    // would show on this one.
    dbRecord.Clear();
    if (!query.next()) {
        // next() returns false both for a failed read and for no row; only lastError tells them
        // apart.
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            ForgetPreparedStatements();
        } else {
            dbErrorCode = kCodeFilmNotFound;
            dbErrorMessage = lscvxDB::kFilmIntrouvable();
        }
        query.finish();
        return;
    }
    for (int i = 0; i < fields.size(); ++i)
        dbRecord.SetValue(fields.at(i), query.value(i));
    // readIdQuery is a member and outlives this call, so its result set must be ended by hand or
    // the read would stay open.
    query.finish();

    if (dbRecord.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
        ReadCurrentBorrowID(filmID);
    QByteArray poster;
    if (withPoster && dbErrorCode == 0)
        poster = ReadCoverID(filmID, posterSize);
    // Taken last, and only from a read without error, so the snapshot holds the loan and poster
    // too. withPoster is kept with it, as an empty poster alone doesn't tell whether one was asked
    // for.
    if (dbErrorCode == 0)
        dbRecord.asRead = std::make_shared<const cvxDBRecord::AsRead>(
            cvxDBRecord::AsRead{dbConnectionName, dbRecord, withPoster, std::move(poster)});
}

// Films come in the database's order within a run, not that of ids, and an unknown id is passed
// over without an error. An id given twice yields one film within a run, but one in each of two
// runs. True also covers an empty list and a stop asked for by each; false means a failure.
bool cvxDatabase::ReadFilms(const QList<qint64>& ids, const std::function<bool(cvxDBRecord&)>& each)
{
    ClearError();
    if (ids.isEmpty())
        return true;
    if (!Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    const QStringList& fields = filmReadColumns();
    // Each column's field found once, not once a film.
    QList<qsizetype> places;
    places.reserve(fields.size());
    for (const QString& field : fields)
        places << cvxDBRecord::FieldIndex(field);
    const QString filmsHead = SelectFilms(fields) + QLatin1String("ID IN (");
    // The latest running loan of each lent film, as ReadCurrentBorrowID takes it.
    const QString loansHead = QLatin1String("SELECT IDFilm, ID, Emprunteur, ") + StoredText("DateEmprunt") +
                              QLatin1String(" FROM ") + Table(cvxDBSchema::kEmprunteurs) + QLatin1String(" WHERE ") +
                              cvxDBSchema::runningLoan(QStringLiteral("DateRetour"), !IsSQLite()) +
                              QLatin1String(" AND IDFilm IN (");

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // SQLite's rows are read straight from its statement: through the driver, every text was
    // converted to UTF-16 and wrapped in a variant before the record copied it again.
    sqlite3* connection = IsSQLite() ? cvxSQLiteRows::handle(db) : nullptr;
    cvxSQLiteRows::Statement filmsStatement;
    const auto sqliteFailed = [&](int code) {
        SetError(cvxSQLiteRows::error(connection, code));
        return false;
    };
    if (connection) {
        QVariantList none;
        // On SQLite a run's ids travel as one bound value, so the text is the same for any run and
        // is prepared once, before the loop, with no ids.
        const QByteArray sql = (filmsHead + cvxDBSchema::idMarks({}, 0, 0, none, true) + QLatin1Char(')')).toUtf8();
        if (const int code =
                sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &filmsStatement.handle, nullptr);
            code != SQLITE_OK)
            return sqliteFailed(code);
    }
    QList<cvxDBRecord> films;
    QVariantList values;
    // Ids go in runs of at most kIdRun: if it were 500, 1200 ids would make runs of 500, 500 and
    // 200.
    for (qsizetype first = 0; first < ids.size(); first += cvxDBSchema::kIdRun) {
        const qsizetype count = std::min(cvxDBSchema::kIdRun, ids.size() - first);
        const QString marks = cvxDBSchema::idMarks(ids, first, count, values, IsSQLite());
        films.clear();
        films.reserve(count);
        QHash<qint64, qsizetype> lent;
        // To be called right after the film is appended, since it notes the last index. An index
        // stays right if the list moves its items; a pointer would not.
        const auto keep = [&](cvxDBRecord& film) {
            if (film.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
                lent.insert(film.ID, films.size() - 1);
        };
        if (connection) {
            sqlite3_stmt* statement = filmsStatement.handle;
            sqlite3_reset(statement);
            int code = cvxSQLiteRows::bind(statement, 1, values.constFirst());
            // A failed bind skips the loop and reaches the check below. Each row sets code back to
            // SQLITE_OK so that the next step runs; only SQLITE_DONE is a normal end.
            while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
                cvxDBRecord& film = films.emplace_back();
                // Integers handed over as numbers, which the record would otherwise read back from their text.
                for (int i = 0; i < fields.size(); ++i)
                    film.SetValueAt(places.at(i), sqlite3_column_type(statement, i) == SQLITE_INTEGER
                                                      ? QVariant(qint64(sqlite3_column_int64(statement, i)))
                                                      : cvxSQLiteRows::value(statement, i));
                keep(film);
                code = SQLITE_OK;
            }
            if (code != SQLITE_DONE)
                return sqliteFailed(code);
            // Ends the read before the caller sees the films, which it may change.
            sqlite3_reset(statement);
        } else {
            if (!Run(query, filmsHead + marks + QLatin1Char(')'), values))
                return false;
            while (query.next()) {
                cvxDBRecord& film = films.emplace_back();
                for (int i = 0; i < fields.size(); ++i)
                    film.SetValueAt(places.at(i), query.value(i));
                keep(film);
            }
            if (query.lastError().isValid()) {
                SetError(query.lastError());
                return false;
            }
            query.finish();
        }
        if (!lent.isEmpty()) {
            QString lentMarks;
            QVariantList lentIds;
            for (auto it = lent.cbegin(); it != lent.cend(); ++it) {
                lentMarks += lentIds.isEmpty() ? QLatin1String("?") : QLatin1String(",?");
                lentIds << it.key();
            }
            // With the newest loan first within each film, the first row met for a film is the one
            // to keep. Rows (7, 31), (7, 12), (9, 20) give film 7 loan 31 and film 9 loan 20; loan
            // 12 is skipped.
            if (!Run(query, loansHead + lentMarks + QLatin1String(") ORDER BY IDFilm, ID DESC"), lentIds))
                return false;
            qint64 previous = -1;
            while (query.next()) {
                const qint64 filmID = query.value(0).toLongLong();
                if (filmID == previous)
                    continue;
                previous = filmID;
                cvxDBRecord& film = films[lent.value(filmID)];
                film.IDEmprunt = query.value(1).toLongLong();
                film.Emprunteur = query.value(2).toString();
                // Only the day is kept: "2024-03-15 10:30:00" becomes "2024-03-15".
                film.DateEmprunt = query.value(3).toString().left(10);
            }
            if (query.lastError().isValid()) {
                SetError(query.lastError());
                return false;
            }
            query.finish();
        }
        // Called once the run's films and loans are all read, so no result set is open while the
        // caller works. A false answer also drops the runs not yet read.
        for (cvxDBRecord& film : films)
            if (!each(film))
                return true;
    }
    return true;
}

void cvxDatabase::ReadCurrentBorrowID(qint64 filmID)
{
    // With more than one running loan, the latest one counts, as in the film list.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Run(query,
             QLatin1String("SELECT ID, Emprunteur, ") + StoredText("DateEmprunt") + QLatin1String(" FROM ") +
                 Table(cvxDBSchema::kEmprunteurs) + QLatin1String(" WHERE IDFilm = ? AND ") +
                 cvxDBSchema::runningLoan(QStringLiteral("DateRetour"), !IsSQLite()) +
                 QLatin1String(" ORDER BY ID DESC LIMIT 1"),
             {filmID}))
        return;
    // A film marked as lent but with no running loan keeps its loan fields as they were cleared,
    // without an error.
    if (query.next()) {
        dbRecord.IDEmprunt = query.value(0).toLongLong();
        dbRecord.Emprunteur = query.value(1).toString();
        dbRecord.DateEmprunt = query.value(2).toString().left(10);
    }
}
