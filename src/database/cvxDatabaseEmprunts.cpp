// A film's loans, the borrowers' names and their renaming.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxFilmColumns.h"
#include "cvxSQLiteRows.h"
#include "lscvxDB.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The loan of a row read by cvxDatabase::LoanListColumns(), keyed as a film's list keys it.
void addLoan(cvxDBBorrowerList& list, const QSqlQuery& query)
{
    // The positions follow LoanListColumns(): 0 is the loan's ID, which becomes the key, and 5 the
    // film's. A column added or moved there must be moved here and in the SQLite loop of
    // ReadBorrowListsOnce too, for nothing checks the names.
    cvxDBBorrower loan;
    loan.setDateHeureMAJ(query.value(1).toString());
    loan.setEmprunteur(query.value(2).toString());
    loan.setDateEmprunt(query.value(3).toString());
    loan.setDateRetour(query.value(4).toString());
    loan.setIDFilm(query.value(5).toString());
    list.setValue(query.value(0).toString(), loan);
}

} // namespace

// The text stops after the table's name, so that each caller appends its own WHERE and ORDER BY.
QString cvxDatabase::LoanListColumns() const
{
    return QLatin1String("SELECT ID, ") + StoredText("DateHeureMAJ") + QLatin1String(", Emprunteur, ") +
           StoredText("DateEmprunt") + QLatin1String(", ") + StoredText("DateRetour") +
           QLatin1String(", IDFilm FROM ") + Table(cvxDBSchema::kEmprunteurs);
}

// The reference is to the object's one list, which the next call clears and fills again: a caller
// that needs two films' loans copies the first. An empty list means no loan or a failed read, and
// only the error tells which.
cvxDBBorrowerList& cvxDatabase::ReadAllBorrowID(qint64 filmID)
{
    Reading([&] { ReadAllBorrowIDOnce(filmID); });
    return dbBorrowerList;
}

// Starts from a cleared error and an empty list, so that running it again never adds to what an
// earlier run left.
void cvxDatabase::ReadAllBorrowIDOnce(qint64 filmID)
{
    ClearError();
    dbBorrowerList.clear();
    if (!Reconnect()) {
        SetError(db.lastError());
        return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Run(query, LoanListColumns() + QLatin1String(" WHERE IDFilm = ? ORDER BY ID"), {filmID}))
        return;
    while (query.next())
        addLoan(dbBorrowerList, query);
    // next() returns false at the end of the rows and on a failure alike. Half a list would pass
    // for the whole one, so it is dropped.
    if (query.lastError().isValid()) {
        SetError(query.lastError());
        dbBorrowerList.clear();
    }
}

// No value means the read failed. A film without loans has no entry in the hash, so callers look
// it up rather than expect an empty list under its ID.
std::optional<QHash<qint64, cvxDBBorrowerList>> cvxDatabase::ReadBorrowLists(const QList<qint64>& ids)
{
    return Reading([&] { return ReadBorrowListsOnce(ids); });
}

std::optional<QHash<qint64, cvxDBBorrowerList>> cvxDatabase::ReadBorrowListsOnce(const QList<qint64>& ids)
{
    ClearError();
    QHash<qint64, cvxDBBorrowerList> lists;
    if (ids.isEmpty())
        return lists;
    if (!Reconnect()) {
        SetError(db.lastError());
        return std::nullopt;
    }
    // The marks go between head and tail: idMarks leaves the parenthesis open and tail closes it.
    const QString head = LoanListColumns() + QLatin1String(" WHERE IDFilm IN (");
    const QString tail = QStringLiteral(") ORDER BY IDFilm, ID");
    // SQLite's rows are read straight from its statement, prepared once, as the films are.
    if (sqlite3* connection = IsSQLite() ? cvxSQLiteRows::handle(db) : nullptr) {
        QVariantList values;
        // Called with no IDs, idMarks serves here for its text alone. The loop binds a single
        // parameter, the first of values, so one value has to carry a whole run of IDs, however
        // many they are.
        const QByteArray sql = (head + cvxDBSchema::idMarks({}, 0, 0, values, true) + tail).toUtf8();
        cvxSQLiteRows::Statement statement;
        int code = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement.handle, nullptr);
        for (qsizetype first = 0; code == SQLITE_OK && first < ids.size(); first += cvxDBSchema::kIdRun) {
            const qsizetype count = std::min(cvxDBSchema::kIdRun, ids.size() - first);
            // Only the bound IDs change: the statement's text is the same for every run.
            static_cast<void>(cvxDBSchema::idMarks(ids, first, count, values, true));
            // SQLite refuses to bind to a statement that has been stepped and not reset. Before
            // the first run the reset changes nothing.
            sqlite3_reset(statement.handle);
            code = cvxSQLiteRows::bind(statement.handle, 1, values.constFirst());
            while (code == SQLITE_OK && (code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
                const auto texte = [&statement](int column) {
                    return cvxSQLiteRows::asDriverText(statement.handle, column);
                };
                cvxDBBorrower loan;
                loan.setDateHeureMAJ(texte(1));
                loan.setEmprunteur(texte(2));
                loan.setDateEmprunt(texte(3));
                loan.setDateRetour(texte(4));
                loan.setIDFilm(texte(5));
                // The film's ID is the hash's key as an integer, while the loan keeps it as text.
                // The first loan met for a film creates its list.
                lists[sqlite3_column_int64(statement.handle, 5)].setValue(texte(0), loan);
                code = SQLITE_OK;
            }
            // The end of one run's rows is no failure: turned back into SQLITE_OK, it lets the
            // next run start. Any other code ends both loops and is told below.
            if (code == SQLITE_DONE)
                code = SQLITE_OK;
        }
        if (code != SQLITE_OK) {
            SetError(cvxSQLiteRows::error(connection, code));
            return std::nullopt;
        }
        return lists;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QVariantList values;
    for (qsizetype first = 0; first < ids.size(); first += cvxDBSchema::kIdRun) {
        const qsizetype count = std::min(cvxDBSchema::kIdRun, ids.size() - first);
        const QString marks = cvxDBSchema::idMarks(ids, first, count, values, IsSQLite());
        if (!Run(query, head + marks + tail, values))
            return std::nullopt;
        while (query.next())
            addLoan(lists[query.value(5).toLongLong()], query);
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            return std::nullopt;
        }
        // Frees this run's result before the same query object takes the next one.
        query.finish();
    }
    return lists;
}

// With runningOnly, each film found gives at least one row, its loan fields empty when nothing is
// lent. Without it, films that were never lent give none.
std::optional<QList<cvxDatabase::LoanRow>> cvxDatabase::ReadLoans(const QList<qint64>& ids, bool runningOnly)
{
    return Reading([&] { return ReadLoansOnce(ids, runningOnly); });
}

std::optional<QList<cvxDatabase::LoanRow>> cvxDatabase::ReadLoansOnce(const QList<qint64>& ids, bool runningOnly)
{
    ClearError();
    QList<LoanRow> rows;
    if (ids.isEmpty())
        return rows;
    if (!Reconnect()) {
        SetError(db.lastError());
        return std::nullopt;
    }
    const bool mysql = !IsSQLite();
    const auto loanText = [mysql](const char* column) {
        const QString name = QLatin1String("e.") + QLatin1String(column);
        return mysql && cvxFilmColumns::heldAsDate(QLatin1String(column))
                   ? QLatin1String("CAST(") + name + QLatin1String(" AS CHAR)")
                   : name;
    };
    QString on = QLatin1String("e.IDFilm = f.ID");
    // The condition belongs to the join. In the WHERE it would remove a film whose loans have all
    // been returned, where the LEFT JOIN keeps it with an empty loan.
    if (runningOnly)
        on += QLatin1String(" AND ") + cvxDBSchema::runningLoan(QStringLiteral("e.DateRetour"), mysql);
    const QString head = QLatin1String("SELECT f.ID, f.Reference, f.TitreVF, e.ID, e.Emprunteur, ") +
                         loanText("DateEmprunt") + QLatin1String(", ") + loanText("DateRetour") +
                         QLatin1String(" FROM ") + Table(cvxDBSchema::kFilms) +
                         QLatin1String(runningOnly ? " f LEFT JOIN " : " f JOIN ") + Table(cvxDBSchema::kEmprunteurs) +
                         QLatin1String(" e ON ") + on + QLatin1String(" WHERE f.ID IN (");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QVariantList values;
    // Rows are sorted within a run only, and the runs follow the order of ids. An ID repeated in
    // two runs gives its rows twice.
    for (qsizetype first = 0; first < ids.size(); first += cvxDBSchema::kIdRun) {
        const qsizetype count = std::min(cvxDBSchema::kIdRun, ids.size() - first);
        const QString marks = cvxDBSchema::idMarks(ids, first, count, values, IsSQLite());
        if (!Run(query, head + marks + QLatin1String(") ORDER BY f.ID, e.ID"), values))
            return std::nullopt;
        while (query.next()) {
            LoanRow row;
            row.filmID = query.value(0).toLongLong();
            row.Reference = query.value(1).toString();
            row.TitreVF = query.value(2).toString();
            // A null loan ID comes from the LEFT JOIN and marks a film with no running loan: 0
            // stands for it.
            row.loanID = query.value(3).isNull() ? 0 : query.value(3).toLongLong();
            row.Emprunteur = query.value(4).toString();
            // Ten characters are the length of yyyy-MM-dd: a time stored after the day is cut off,
            // and a shorter text stays whole.
            row.DateEmprunt = query.value(5).toString().left(10);
            row.DateRetour = query.value(6).toString().left(10);
            rows.append(std::move(row));
        }
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            return std::nullopt;
        }
    }
    return rows;
}

// A failed read gives an empty list, as a table without borrowers does.
QStringList cvxDatabase::GetBorrowerList(const QString& table)
{
    return DistinctValues(QStringLiteral("Emprunteur"), table).value_or(QStringList());
}

// Renames the borrower in the loans of all films with one UPDATE. Nothing is returned: the outcome
// is in the error fields. An empty name on either side is refused before a transaction is begun.
void cvxDatabase::RenameBorrower(const QString& oldName, const QString& newName)
{
    ClearError();
    if (oldName.isEmpty() || newName.isEmpty()) {
        dbErrorCode = kCodeUnknownParameter;
        dbErrorMessage = lscvxDB::kUnknownParameter();
        return;
    }
    if (!BeginTransaction())
        return;
    // Only that very name: another borrower whose name differs by letter case or accents is
    // another person.
    QSqlQuery query(db);
    (void)Run(query,
              QLatin1String("UPDATE ") + Table(cvxDBSchema::kEmprunteurs) +
                  QLatin1String(" SET Emprunteur = ? WHERE ") + Exact("Emprunteur") + QLatin1String(" = ?"),
              {newName, oldName});
    (void)EndTransaction();
}
