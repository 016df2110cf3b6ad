// Reading, adding, updating and deleting a film with its poster and current loan.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxFilmColumns.h"
#include "cvxPosterCodec.h"
#include "cvxSQLiteRows.h"
#include "cvxSuperJournal.h"
#include "cvxTexts.h"

#include <QBuffer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <new>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace {

const QString kNoDate = QStringLiteral("0000-00-00");

QString filmNotFound()
{
    return cvxTexts::lookup("lscvxDB.kFilmIntrouvable", "This movie is no longer in the database");
}

QString sharedID()
{
    return cvxTexts::lookup("lscvxDB.kIDPartage",
                            "Several movies share this ID in the database: none of them was changed");
}

QString posterNotEncoded()
{
    return cvxTexts::lookup("lscvxDB.kAfficheNonEnregistrable", "The poster could not be saved as JPEG");
}

// The films columns that a film's writes set, beside its ID and change stamp.
const QStringList& filmDataColumns()
{
    static const QStringList columns = [] {
        QStringList list;
        for (const cvxFilmColumns::Column& column : cvxFilmColumns::kColumns)
            if (column.table == cvxFilmColumns::Table::Films && column.name != "ID" &&
                column.kind != cvxFilmColumns::Kind::Stamp)
                list << cvxFilmColumns::nameOf(column);
        return list;
    }();
    return columns;
}

// The columns of a new film's row, in the order its kept statement binds them.
const QStringList& filmInsertColumns()
{
    static const QStringList columns = QStringList{QStringLiteral("DateHeureMAJ")} + filmDataColumns();
    return columns;
}

const QStringList& posterInsertColumns()
{
    static const QStringList columns{QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Type"),
                                     QStringLiteral("Taille"), QStringLiteral("Affiche")};
    return columns;
}

const QStringList& loanInsertColumns()
{
    static const QStringList columns{QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"),
                                     QStringLiteral("Emprunteur"), QStringLiteral("DateEmprunt"),
                                     QStringLiteral("DateRetour")};
    return columns;
}

// How a new film's data column takes its value from the record.
enum class NewValue
{
    Flag,      // the lent flag, worked out from the loans
    EntryDate, // today when it has none
    Day,
    AsIs,
};

struct NewColumn
{
    QString name;
    NewValue form;
};

// filmDataColumns() with their forms, worked out once: a new film goes through them all.
const QList<NewColumn>& newFilmColumns()
{
    static const QList<NewColumn> columns = [] {
        QList<NewColumn> list;
        for (const QString& column : filmDataColumns()) {
            NewValue form = NewValue::AsIs;
            if (column == QLatin1String("PretEnCours"))
                form = NewValue::Flag;
            else if (column == QLatin1String("EntreeDate"))
                form = NewValue::EntryDate;
            else if (const cvxFilmColumns::Column* c = cvxFilmColumns::find(column);
                     c && c->kind == cvxFilmColumns::Kind::Date)
                form = NewValue::Day;
            list.append({column, form});
        }
        return list;
    }();
    return columns;
}

// The films columns as the record reads them, in table order.
const QStringList& filmReadColumns()
{
    static const QStringList columns = cvxFilmColumns::names(cvxFilmColumns::Table::Films);
    return columns;
}

bool isDay(const QString& column)
{
    const cvxFilmColumns::Column* c = cvxFilmColumns::find(column);
    return c && c->kind == cvxFilmColumns::Kind::Date;
}

// A null QString binds as NULL, which the NOT NULL text columns refuse.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

bool isCurrentReturn(const QString& dateRetour)
{
    return dateRetour.isEmpty() || dateRetour == kNoDate;
}

// A change stamp: now, in UTC.
QString changeStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Without QImageWriter's plugin lookup, whose lock a failure inside would keep.
bool encodeJpeg(const QImage& picture, QByteArray& bytes)
{
    bytes = cvxPosterCodec::EncodeJpeg(picture);
    return !bytes.isEmpty();
}

// The stored bytes of the record's poster while it is still the picture read with them, and a
// JPEG: a copy stores them as they are, where encoding again would lose a generation.
QByteArray jpegAsRead(const cvxDBRecord& rec)
{
    const cvxDBRecord::AsRead* read = rec.asRead.get();
    if (!read || !read->withPoster || rec.Affiche.isNull() || rec.IDAffiche != read->film.IDAffiche ||
        rec.Affiche != read->film.Affiche || !read->poster.startsWith("\xFF\xD8\xFF"))
        return {};
    return read->poster;
}

} // namespace

// Shared steps ---------------------------------------------------------------------------------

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
        dbErrorMessage = sharedID();
        return false;
    }
    if (films == 0 && needed) {
        // Written for nothing, a poster or loan would belong to no film, and the edit be lost.
        dbErrorCode = kCodeFilmNotFound;
        dbErrorMessage = filmNotFound();
        return false;
    }
    return true;
}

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

QString cvxDatabase::StoredText(const char* column) const
{
    const QString name = QLatin1String(column);
    if (IsSQLite() || !cvxFilmColumns::heldAsDate(name))
        return name;
    return QLatin1String("CAST(") + name + QLatin1String(" AS CHAR) AS ") + name;
}

QString cvxDatabase::DateToStore(const QString& date) const
{
    if (!IsSQLite() && date.isEmpty())
        return kNoDate;
    return date.isNull() ? QStringLiteral("") : date;
}

bool cvxDatabase::CheckCurrentBorrow(const cvxDBBorrowerList* loans)
{
    if (!loans)
        return false;
    for (qsizetype i = 0; i < loans->count(); ++i)
        if (loans->at(i).IsCurrent())
            return true;
    return false;
}

// Reading ----------------------------------------------------------------------------------------

QString cvxDatabase::SelectFilms(const QStringList& fields) const
{
    QStringList columns;
    for (const QString& field : fields)
        columns << StoredText(field.toLatin1().constData());
    return QLatin1String("SELECT ") + columns.join(QLatin1Char(',')) + QLatin1String(" FROM ") +
           Table(cvxDBSchema::kFilms) + QLatin1String(" WHERE ");
}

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

void cvxDatabase::ReadIDOnce(qint64 filmID, bool withPoster, const std::function<QSize(QSize)>& posterSize)
{
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return;
    }
    const QStringList& fields = filmReadColumns();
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

    dbRecord.Clear();
    if (!query.next()) {
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            ForgetPreparedStatements();
        } else {
            dbErrorCode = kCodeFilmNotFound;
            dbErrorMessage = filmNotFound();
        }
        query.finish();
        return;
    }
    for (int i = 0; i < fields.size(); ++i)
        dbRecord.SetValue(fields.at(i), query.value(i));
    query.finish();

    if (dbRecord.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
        ReadCurrentBorrowID(filmID);
    QByteArray poster;
    if (withPoster && dbErrorCode == 0)
        poster = ReadCoverID(filmID, posterSize);
    if (dbErrorCode == 0)
        dbRecord.asRead = std::make_shared<const cvxDBRecord::AsRead>(
            cvxDBRecord::AsRead{dbConnectionName, dbRecord, withPoster, std::move(poster)});
}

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
        const QByteArray sql = (filmsHead + cvxDBSchema::idMarks({}, 0, 0, none, true) + QLatin1Char(')')).toUtf8();
        if (const int code =
                sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &filmsStatement.handle, nullptr);
            code != SQLITE_OK)
            return sqliteFailed(code);
    }
    QList<cvxDBRecord> films;
    QVariantList values;
    for (qsizetype first = 0; first < ids.size(); first += cvxDBSchema::kIdRun) {
        const qsizetype count = std::min(cvxDBSchema::kIdRun, ids.size() - first);
        const QString marks = cvxDBSchema::idMarks(ids, first, count, values, IsSQLite());
        films.clear();
        films.reserve(count);
        QHash<qint64, qsizetype> lent;
        const auto keep = [&](cvxDBRecord& film) {
            if (film.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
                lent.insert(film.ID, films.size() - 1);
        };
        if (connection) {
            sqlite3_stmt* statement = filmsStatement.handle;
            sqlite3_reset(statement);
            int code = cvxSQLiteRows::bind(statement, 1, values.constFirst());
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
                film.DateEmprunt = query.value(3).toString().left(10);
            }
            if (query.lastError().isValid()) {
                SetError(query.lastError());
                return false;
            }
            query.finish();
        }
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
    if (query.next()) {
        dbRecord.IDEmprunt = query.value(0).toLongLong();
        dbRecord.Emprunteur = query.value(1).toString();
        dbRecord.DateEmprunt = query.value(2).toString().left(10);
    }
}

QByteArray cvxDatabase::ReadCoverID(qint64 filmID, const std::function<QSize(QSize)>& posterSize)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Run(query,
             QLatin1String("SELECT ID, Taille, Affiche FROM ") + Table(cvxDBSchema::kAffiches) +
                 QLatin1String(" WHERE IDFilm = ? ORDER BY ID LIMIT 1"),
             {filmID}))
        return {};
    if (!query.next())
        return {};
    dbRecord.IDAffiche = query.value(0).toLongLong();
    dbRecord.Taille = query.value(1).toLongLong();
    QByteArray bytes = query.value(2).toByteArray();
    // A picture with no room is shown as none, as a failed decode is.
    QBuffer buffer(&bytes);
    try {
        dbRecord.Affiche =
            buffer.open(QIODevice::ReadOnly) ? cvxPosterCodec::DecodeWithinBudget(buffer, posterSize) : QImage();
    } catch (const std::bad_alloc&) {
        dbRecord.Affiche = QImage();
    }
    buffer.close();
    return bytes;
}

// Adding -----------------------------------------------------------------------------------------

qint64 cvxDatabase::AddRecord(cvxDBRecord& rec, const cvxDBBorrowerList* loans)
{
    return AddFilm(rec, loans, {});
}

qint64 cvxDatabase::AddRecordWithJpeg(cvxDBRecord& rec, const cvxDBBorrowerList* loans, const QByteArray& jpeg)
{
    return AddFilm(rec, loans, jpeg);
}

qint64 cvxDatabase::AddFilm(cvxDBRecord& rec, const cvxDBBorrowerList* loans, const QByteArray& readyJpeg)
{
    const QString stamp = changeStamp();
    ClearError();
    const qint64 entryID = rec.ID;
    const qint64 entryPoster = rec.IDAffiche;
    const qint64 entryLoan = rec.IDEmprunt;
    if (!BeginTransaction())
        return rec.ID;

    const bool recordLent = !rec.Emprunteur.isEmpty() && isCurrentReturn(rec.DateRetour.left(10));
    const bool loansLent = CheckCurrentBorrow(loans);

    QVariantList values;
    values.reserve(filmInsertColumns().size());
    values << stamp;
    for (const NewColumn& column : newFilmColumns()) {
        QVariant value = rec.GetValue(column.name);
        if (column.form == NewValue::Flag) {
            value = QLatin1String(recordLent || loansLent ? "OUI" : "NON");
        } else if (column.form == NewValue::EntryDate) {
            const QString date = value.toString();
            value = isCurrentReturn(date) ? stamp.left(10) : date;
        } else if (column.form == NewValue::Day) {
            value = DateToStore(value.toString());
        } else if (value.typeId() == QMetaType::QString) {
            value = text(value.toString());
        }
        values << value;
    }

    qint64 filmID = -1;
    if (InsertKept(addFilmQuery, cvxDBSchema::kFilms, filmInsertColumns(), values) && NewRowID(addFilmQuery, filmID)) {
        rec.ID = filmID;
        if (!readyJpeg.isEmpty() || !rec.Affiche.isNull()) {
            QByteArray jpeg = readyJpeg.isEmpty() ? jpegAsRead(rec) : readyJpeg;
            if (jpeg.isEmpty() && !encodeJpeg(rec.Affiche, jpeg)) {
                dbErrorCode = kCodePosterNotEncoded;
                dbErrorMessage = posterNotEncoded();
            } else if (InsertKept(addPosterQuery, cvxDBSchema::kAffiches, posterInsertColumns(),
                                  {filmID, stamp, QStringLiteral("JPG"), qint64(jpeg.size()), jpeg})) {
                qint64 posterID = -1;
                if (NewRowID(addPosterQuery, posterID))
                    rec.IDAffiche = posterID;
            }
        }
        // A running loan in the list is the record's own loan handed over with the others.
        if (dbErrorCode == 0 && !rec.Emprunteur.isEmpty() && !loansLent) {
            const QVariantList loanValues{filmID, stamp, text(rec.Emprunteur), DateToStore(rec.DateEmprunt.left(10)),
                                          isCurrentReturn(rec.DateRetour.left(10)) ? kNoDate : rec.DateRetour.left(10)};
            qint64 loanID = -1;
            if (InsertKept(addLoanQuery, cvxDBSchema::kEmprunteurs, loanInsertColumns(), loanValues) &&
                NewRowID(addLoanQuery, loanID))
                rec.IDEmprunt = loanID;
        }
        // In the same transaction: a film marked lent never stays without its loans.
        if (dbErrorCode == 0 && loans)
            AddBorrowers(*loans, filmID, stamp);
    }

    if (!EndTransaction()) {
        if (outcomeUnknown)
            unansweredAdd = filmID;
        // The rows are gone, or may be: keys to them would point at rows of later films.
        rec.ID = entryID;
        rec.IDAffiche = entryPoster;
        rec.IDEmprunt = entryLoan;
    } else {
        // The record is another film now than any it was read as.
        rec.asRead.reset();
    }
    return rec.ID;
}

void cvxDatabase::AddBorrowers(const cvxDBBorrowerList& loans, qint64 filmID, const QString& stamp)
{
    for (qsizetype i = 0; i < loans.count() && dbErrorCode == 0; ++i) {
        const cvxDBBorrower& loan = loans.at(i);
        (void)InsertKept(addLoanQuery, cvxDBSchema::kEmprunteurs, loanInsertColumns(),
                         {filmID, stamp, text(loan.Emprunteur()), DateToStore(loan.DateEmprunt()),
                          loan.IsCurrent() ? kNoDate : loan.DateRetour()});
    }
}

// Updating ---------------------------------------------------------------------------------------

void cvxDatabase::UpdateRecord(cvxDBRecord& rec)
{
    const QString stamp = changeStamp();
    ClearError();
    const qint64 entryPoster = rec.IDAffiche;
    const qint64 entryLoan = rec.IDEmprunt;
    if (!BeginTransaction())
        return;

    QSqlQuery query(db);
    (void)OneFilmOfID(rec.ID, true);

    // What this database read of this film: only what differs from it is written.
    const cvxDBRecord::AsRead* read =
        rec.asRead && rec.asRead->connection == dbConnectionName && rec.asRead->film.ID == rec.ID ? rec.asRead.get()
                                                                                                  : nullptr;
    // Encoded again, a JPEG loses more of the picture at each save: the poster as read is left alone,
    // and so is one that was read but could not be decoded.
    const bool posterAsRead =
        read && read->withPoster && rec.IDAffiche == read->film.IDAffiche && rec.Affiche == read->film.Affiche;
    const bool loanAsRead = read && rec.IDEmprunt == read->film.IDEmprunt && rec.Emprunteur == read->film.Emprunteur &&
                            rec.DateEmprunt == read->film.DateEmprunt && rec.DateRetour == read->film.DateRetour;

    QByteArray storedPoster = posterAsRead ? read->poster : QByteArray();

    // Poster: removed, added or replaced. A key that names no poster of this film counts as none.
    if (dbErrorCode == 0 && !posterAsRead) {
        bool posterExists = false;
        if (rec.IDAffiche != -1)
            (void)RowOfFilm(cvxDBSchema::kAffiches, rec.IDAffiche, rec.ID, posterExists);
        if (dbErrorCode == 0 && rec.Affiche.isNull()) {
            if (posterExists)
                (void)Run(query,
                          QLatin1String("DELETE FROM ") + Table(cvxDBSchema::kAffiches) +
                              QLatin1String(" WHERE ID = ?"),
                          {rec.IDAffiche});
            rec.IDAffiche = -1;
        } else if (dbErrorCode == 0) {
            QByteArray jpeg;
            if (!encodeJpeg(rec.Affiche, jpeg)) {
                dbErrorCode = kCodePosterNotEncoded;
                dbErrorMessage = posterNotEncoded();
            } else if (posterExists) {
                (void)Run(query,
                          QLatin1String("UPDATE ") + Table(cvxDBSchema::kAffiches) +
                              QLatin1String(" SET DateHeureMAJ = ?, Affiche = ?, Taille = ? WHERE ID = ?"),
                          {stamp, jpeg, qint64(jpeg.size()), rec.IDAffiche});
            } else {
                qint64 posterID = -1;
                if (Insert(query, cvxDBSchema::kAffiches,
                           {QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Type"),
                            QStringLiteral("Taille"), QStringLiteral("Affiche")},
                           {rec.ID, stamp, QStringLiteral("JPG"), qint64(jpeg.size()), jpeg}) &&
                    NewRowID(query, posterID))
                    rec.IDAffiche = posterID;
            }
            storedPoster = jpeg;
        }
    }

    // Current loan: changed, or added for a new borrower. The return date is written only when
    // the film came back.
    if (dbErrorCode == 0 && !loanAsRead) {
        bool loanExists = false;
        if (rec.IDEmprunt != -1)
            (void)RowOfFilm(cvxDBSchema::kEmprunteurs, rec.IDEmprunt, rec.ID, loanExists);
        if (dbErrorCode == 0 && loanExists) {
            QString statement = QLatin1String("UPDATE ") + Table(cvxDBSchema::kEmprunteurs) +
                                QLatin1String(" SET DateHeureMAJ = ?, Emprunteur = ?, DateEmprunt = ?");
            QVariantList values{stamp, text(rec.Emprunteur), DateToStore(rec.DateEmprunt.left(10))};
            if (!isCurrentReturn(rec.DateRetour.left(10))) {
                statement += QLatin1String(", DateRetour = ?");
                values << rec.DateRetour.left(10);
            }
            values << rec.IDEmprunt;
            (void)Run(query, statement + QLatin1String(" WHERE ID = ?"), values);
        } else if (dbErrorCode == 0) {
            rec.IDEmprunt = -1;
            if (!rec.Emprunteur.isEmpty()) {
                qint64 loanID = -1;
                if (Insert(query, cvxDBSchema::kEmprunteurs,
                           {QStringLiteral("IDFilm"), QStringLiteral("DateHeureMAJ"), QStringLiteral("Emprunteur"),
                            QStringLiteral("DateEmprunt"), QStringLiteral("DateRetour")},
                           {rec.ID, stamp, text(rec.Emprunteur), DateToStore(rec.DateEmprunt.left(10)), kNoDate}) &&
                    NewRowID(query, loanID))
                    rec.IDEmprunt = loanID;
            }
        }
    }

    // The film row: its change stamp, and each data column that differs from what was read. A
    // column left as read keeps its stored form (a date with its time, names on lines).
    if (dbErrorCode == 0) {
        QStringList assignments{QStringLiteral("DateHeureMAJ = ?")};
        QVariantList values{stamp};
        for (const QString& column : filmDataColumns()) {
            QVariant value = rec.GetValue(column);
            if (read && value == read->film.GetValue(column))
                continue;
            if (isDay(column))
                value = DateToStore(value.toString());
            else if (value.typeId() == QMetaType::QString)
                value = text(value.toString());
            assignments << column + QLatin1String(" = ?");
            values << value;
        }
        values << rec.ID;
        (void)Run(query,
                  QLatin1String("UPDATE ") + Table(cvxDBSchema::kFilms) + QLatin1String(" SET ") +
                      assignments.join(QLatin1String(", ")) + QLatin1String(" WHERE ID = ?"),
                  values);
    }

    if (!EndTransaction()) {
        // A poster or loan row the server may have kept keeps its ID: the next write of the record
        // finds it there and writes over it, never a second row.
        if (!outcomeUnknown || rec.IDAffiche == -1)
            rec.IDAffiche = entryPoster;
        if (!outcomeUnknown || rec.IDEmprunt == -1)
            rec.IDEmprunt = entryLoan;
        // The server may have kept the write: what was read no longer tells what is stored, and a
        // field put back to it would be skipped by the next try.
        if (outcomeUnknown)
            rec.asRead.reset();
        return;
    }
    if (callerTransaction) {
        // Whether the caller's commit keeps it is not known yet: a later write writes it all.
        rec.asRead.reset();
        return;
    }
    // The stored film is now the record: a later write compares with it.
    cvxDBRecord written = rec;
    written.asRead.reset();
    rec.asRead = std::make_shared<const cvxDBRecord::AsRead>(
        cvxDBRecord::AsRead{dbConnectionName, std::move(written), read && read->withPoster, std::move(storedPoster)});
}

// Deleting ---------------------------------------------------------------------------------------

namespace {
const QString kAttached = QStringLiteral("cvx_other");
}

bool cvxDatabase::AttachFile(const QString& file)
{
    ClearError();
    if (!IsSQLite() || !Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    // The attach opens the file as a connection does: a commit found elsewhere is freed first.
    cvxSuperJournal::FreeFoundElsewhere(file);
    QSqlQuery query(db);
    return Run(query, QStringLiteral("ATTACH DATABASE ? AS ") + kAttached, {file});
}

void cvxDatabase::DetachFile()
{
    if (RefusedInCall())
        return;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("DETACH DATABASE ") + kAttached))
        qCWarning(lcDatabase) << "detach failed:" << query.lastError().text();
}

std::optional<bool> cvxDatabase::AttachedCommitIsOne()
{
    if (RefusedInCall())
        return std::nullopt;
    ClearError();
    QSqlQuery query(db);
    const auto value = [&](const QString& schema, const char* pragma) -> std::optional<QString> {
        if (!Exec(query, QLatin1String("PRAGMA ") + schema + QLatin1Char('.') + QLatin1String(pragma)))
            return std::nullopt;
        const QString answer = query.next() ? query.value(0).toString().toLower() : QString();
        query.finish();
        return answer;
    };
    // SQLite writes the super-journal that makes the files' commits one only for a file in a
    // rollback journal whose syncs are on (vdbeCommit); it reads both here, in the transaction that
    // holds both files, where no other program can change either before the commit.
    bool one = true;
    for (const QString& schema : {QStringLiteral("main"), kAttached}) {
        const std::optional<QString> mode = value(schema, "journal_mode");
        const std::optional<QString> synchronous = value(schema, "synchronous");
        if (!mode || !synchronous)
            return std::nullopt;
        one = one &&
              (*mode == QLatin1String("delete") || *mode == QLatin1String("truncate") ||
               *mode == QLatin1String("persist")) &&
              *synchronous != QLatin1String("0");
    }
    return one;
}

void cvxDatabase::DeleteOtherID(qint64 filmID, const QString& otherPrefix)
{
    DeleteIn(filmID, IsSQLite() ? kAttached : otherPrefix);
}

void cvxDatabase::DeleteID(qint64 filmID)
{
    DeleteIn(filmID, {});
}

void cvxDatabase::DeleteIn(qint64 filmID, const std::optional<QString>& other)
{
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return;
    }
    if (!BeginTransaction())
        return;
    (void)OneFilmOfID(filmID, false, other);
    const struct
    {
        const char* table;
        const char* key;
    } steps[] = {
        {cvxDBSchema::kEmprunteurs, "IDFilm"},
        {cvxDBSchema::kAffiches, "IDFilm"},
        {cvxDBSchema::kFilms, "ID"},
    };
    QSqlQuery query(db);
    for (const auto& step : steps) {
        if (dbErrorCode != 0)
            break;
        (void)Run(query,
                  QLatin1String("DELETE FROM ") + TableIn(other, step.table) + QLatin1String(" WHERE ") +
                      QLatin1String(step.key) + QLatin1String(" = ?"),
                  {filmID});
    }
    (void)EndTransaction();
}
