/*
 * Builds the film list and its ID selection from a search, and reads the flags of given films. The
 * SQL and its bound values come from cvxSearchSQL, for either engine. For a list, each displayed
 * column is first mapped to a column of the statement. SQLite then steps the rows straight into a
 * table or narrows the list it holds, while a server is read row by row through QSqlQuery. The IDs
 * of the list stay in dbID in row order, and failures are left in the object's last error.
 */
#include "cvxDatabase.h"

#include "cvxDBSchema.h"
#include "cvxDBSearch.h"
#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"
#include "cvxListCellForms.h"
#include "cvxMemory.h"
#include "cvxSearchSQL.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool isOui(const QVariant& flag)
{
    return flag.toString().compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0;
}
// Not the opposite of isOui: a NULL or any other text is neither, and filmState relies on that to
// answer None.
bool isNon(const QVariant& flag)
{
    return flag.toString().compare(QLatin1String("NON"), Qt::CaseInsensitive) == 0;
}

// Sortie outranks the other two flags, so a film that is out shows as Out even when it is also
// lent. With Sortie NON, PretEnCours OUI and FilmVu NON the result is LentNotSeen; with
// PretEnCours NON and FilmVu OUI no state applies and it is None.
cvxFilmListRow::State filmState(const QVariant& sortie, const QVariant& pretEnCours, const QVariant& filmVu)
{
    using State = cvxFilmListRow::State;
    if (isOui(sortie))
        return State::Out;
    if (isOui(pretEnCours)) {
        if (isOui(filmVu))
            return State::LentSeen;
        return isNon(filmVu) ? State::LentNotSeen : State::None;
    }
    return isNon(pretEnCours) && isNon(filmVu) ? State::NotLentNotSeen : State::None;
}

} // namespace

bool cvxDatabase::SelectID(const cvxDBSearch* search, const QString& filterText, const QString& filterColumn)
{
    if (!db.isValid())
        return false;
    const cvxSearchSQL::Statement statement = cvxSearchSQL(!IsSQLite(), dbPrefix).IDs(search, filterText, filterColumn);
    dbSkippedCriteria = statement.skipped;
    qCDebug(lcSearch) << statement.sql << statement.values;
    return FillIDList(statement.sql, statement.values);
}

void cvxDatabase::SelectAndFillList(QList<cvxFilmListRow>& rows, const QStringList& columns, const cvxDBSearch* search,
                                    const cvxListSettings& settings, const QString& filterText,
                                    const QString& filterColumn)
{
    FillList(&rows, nullptr, columns, search, settings, filterText, filterColumn);
}

void cvxDatabase::FillList(QList<cvxFilmListRow>* rowsOut, cvxFilmListTable* table, const QStringList& columns,
                           const cvxDBSearch* search, const cvxListSettings& settings, const QString& filterText,
                           const QString& filterColumn, const RowsRead& rowsRead)
{
    Reading([&] { FillListOnce(rowsOut, table, columns, search, settings, filterText, filterColumn, rowsRead); });
}

// One complete attempt: past the connection test, the error, dbID and both outputs are emptied
// before anything is read, so running it again does not add to the rows of an earlier run.
void cvxDatabase::FillListOnce(QList<cvxFilmListRow>* rowsOut, cvxFilmListTable* table, const QStringList& columns,
                               const cvxDBSearch* search, const cvxListSettings& settings, const QString& filterText,
                               const QString& filterColumn, const RowsRead& rowsRead)
{
    if (!db.isValid())
        return;
    ClearError();
    dbID.clear();
    QList<cvxFilmListRow> ownRows;
    QList<cvxFilmListRow>& rows = rowsOut ? *rowsOut : ownRows;
    rows.clear();
    if (table)
        *table = cvxFilmListTable(columns.size());

    // Where each list column takes its text, in which form: a column of the statement, or nothing
    // (an empty or unknown name, or a name that an earlier column shows already).
    using Cell = ListCell;
    const QStringList& fixed = cvxSearchSQL::ListFixedColumns();
    QStringList selected;
    QList<Cell> cells(columns.size());
    QSet<QString> shown;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString name = cvxSearchSQL::ListColumn(columns[i]);
        if (name.isEmpty() || shown.contains(name))
            continue;
        shown.insert(name);
        cells[i].form = cvxListCellForms::FormOf(name);
        // A name among the fixed columns is read from there and not selected twice.
        cells[i].source = int(fixed.indexOf(name));
        if (cells[i].source < 0) {
            // The position is taken before the name is appended. With 5 fixed columns, the first
            // other name gets 5 and the next 6, which holds only while the statement lists the
            // fixed columns first and then the selected ones in this order.
            cells[i].source = int(fixed.size() + selected.size());
            selected << name;
        }
    }

    const cvxSearchSQL::Statement statement =
        cvxSearchSQL(!IsSQLite(), dbPrefix).List(selected, search, filterText, filterColumn);
    dbSkippedCriteria = statement.skipped;
    qCDebug(lcSearch) << statement.sql << statement.values;
    if (!Reconnect()) {
        SetError(db.lastError());
        return;
    }
    if (IsSQLite()) {
        cvxFilmListTable ownTable(columns.size());
        cvxFilmListTable& target = table ? *table : ownTable;
        // A quick-search text narrows the list of the same search held from the last fill without
        // one, as long as nothing was written since.
        const cvxSearchSQL::Statement whole =
            filterText.isEmpty() ? statement : cvxSearchSQL(false, dbPrefix).List(selected, search, {}, {});
        // A filter that leaves the SQL unchanged counts as no filter, so its result may be held as
        // the whole list.
        const bool narrowing = whole.sql != statement.sql;
        // The key is made from the unfiltered statement, so successive quick-search texts over one
        // search look for the same held list.
        const cvxListFilter::Key key = ListFilterKey(whole.sql, whole.values, columns, settings);
        // The order matters: the filter column is loaded only once the held list is known to
        // match.
        if (narrowing && listFilter->Holds(key) &&
            (listFilter->HasColumn(filterColumn) || LoadFilterColumn(filterColumn))) {
            target = listFilter->Narrow(filterText);
            dbID = QList<qint64>(target.ids.begin(), target.ids.end());
        } else {
            StepListSQLite(statement.sql, statement.values, cells, settings, target, rowsRead);
            // Only an unfiltered list read without error is held; a filtered or partial one would
            // make later narrowing miss films.
            if (!narrowing && dbErrorCode == 0)
                listFilter->Hold(key, target);
        }
        if (rowsOut)
            rows = target.toRows();
        return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement.sql)) {
        SetError(query.lastError());
        return;
    }
    for (const QVariant& value : statement.values)
        query.addBindValue(value);
    if (!query.exec()) {
        SetError(query.lastError());
        return;
    }

    const bool sortWithoutArticles = settings.sortWithoutArticles;
    const cvxListCellForms& forms = settings.forms;
    // Under the reserve a failed allocation is served and marked: the read stops at the next row,
    // in code of ours, rather than inside the driver (docs/decisions/memory.md).
    const auto shortOfMemory = [&] {
        if (!cvxMemory::Short())
            return false;
        // Assigning new lists gives their memory back, whereas clear() would keep the capacity.
        dbID = QList<qint64>();
        rows = QList<cvxFilmListRow>();
        SetOutOfMemory();
        return true;
    };
    if (shortOfMemory())
        return;
    while (query.next()) {
        if (shortOfMemory())
            return;
        cvxFilmListRow row;
        // Positions 0 to 4 are the ID, the title, Sortie, PretEnCours and FilmVu, and must follow
        // the order of the fixed columns.
        row.id = query.value(0).toLongLong();
        const QString title = query.value(1).toString();
        row.sortKey = sortWithoutArticles ? cvxDBRecord::RemoveArticles(title) : title;
        row.cells.resize(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (cells[i].source >= 0)
                row.cells[i] = forms.Format(cells[i].form, query.value(cells[i].source));
        row.state = filmState(query.value(2), query.value(3), query.value(4));
        dbID.append(row.id);
        rows.append(std::move(row));
        // Called on full steps only: with a step of 100, 250 rows give calls at 100 and 200, and
        // the caller learns the final count from the result.
        if (rowsRead && rows.size() % cvxDatabase::kRowsReadStep == 0)
            rowsRead(rows.size());
    }
    // next() returns false at the end and on a failure alike; only the error tells them apart. A
    // partial list is dropped, which also leaves the table empty.
    if (query.lastError().isValid()) {
        SetError(query.lastError());
        dbID.clear();
        rows.clear();
    }
    if (table)
        for (const cvxFilmListRow& row : std::as_const(rows))
            table->append(row);
}

std::optional<QHash<qint64, cvxDatabase::FilmFlags>> cvxDatabase::ReadFilmFlags(const QList<qint64>& ids)
{
    return Reading([&] { return ReadFilmFlagsOnce(ids); });
}

// An empty hash and nullopt differ: the first is a successful read, the second a failure with its
// error set. An ID without a film has no entry, so callers must not expect one for each ID.
std::optional<QHash<qint64, cvxDatabase::FilmFlags>> cvxDatabase::ReadFilmFlagsOnce(const QList<qint64>& ids)
{
    ClearError();
    QHash<qint64, FilmFlags> flags;
    if (ids.isEmpty())
        return flags;
    if (!Reconnect()) {
        SetError(db.lastError());
        return std::nullopt;
    }
    // Well under either engine's limit on bound values.
    constexpr qsizetype kChunk = 500;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // 1200 IDs are read as 500, 500 and 200. The statement is prepared for each chunk because its
    // number of marks follows the chunk's size.
    for (qsizetype first = 0; first < ids.size(); first += kChunk) {
        const QList<qint64> chunk = ids.mid(first, kChunk);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        if (!query.prepare(QLatin1String("SELECT ID, Sortie, PretEnCours, FilmVu FROM ") + Table(cvxDBSchema::kFilms) +
                           QLatin1String(" WHERE ID IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'))) {
            SetError(query.lastError());
            return std::nullopt;
        }
        for (const qint64 id : chunk)
            query.addBindValue(id);
        if (!query.exec()) {
            SetError(query.lastError());
            return std::nullopt;
        }
        // The loan is kept beside the state because Out hides it: a film both out and lent gives
        // Out and true.
        while (query.next())
            flags.insert(query.value(0).toLongLong(),
                         {filmState(query.value(1), query.value(2), query.value(3)), isOui(query.value(2))});
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            return std::nullopt;
        }
    }
    return flags;
}
