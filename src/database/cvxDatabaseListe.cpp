#include "cvxDatabase.h"

#include "cvxBusyWait.h"

#include "cvxDBConnection.h"
#include "cvxDBSchema.h"
#include "cvxFilmColumns.h"
#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"
#include "cvxMemory.h"
#include "cvxSQLiteRows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace {

using cvxSQLiteRows::bind;
using cvxSQLiteRows::IDRange;
using cvxSQLiteRows::Statement;
using cvxSQLiteRows::text;
using cvxSQLiteRows::value;

// "OUI" or "NON" in any letter case, without making a text of the flag.
QString flag(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!bytes)
        return {};
    if (sqlite3_stricmp(bytes, "OUI") == 0)
        return QStringLiteral("OUI");
    if (sqlite3_stricmp(bytes, "NON") == 0)
        return QStringLiteral("NON");
    return QString::fromUtf8(bytes);
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    return cvxSQLiteRows::handle(db);
}

// What a list fill forms its cells with, read once on the calling thread.
struct FillForms
{
    bool sortWithoutArticles = false;
    cvxListCellForms forms;
};

// The films read by every part of a list read, told on the thread that started the read (the one
// whose part runs there) each time its own part has read another step's worth.
class RowsCounter
{
public:
    explicit RowsCounter(const cvxDatabase::RowsRead& tell)
        : m_tell(tell)
    {
    }

    void read(size_t ownRows)
    {
        if (ownRows % size_t(cvxDatabase::kRowsReadStep) != 0)
            return;
        const qint64 total =
            m_total.fetch_add(cvxDatabase::kRowsReadStep, std::memory_order_relaxed) + cvxDatabase::kRowsReadStep;
        if (std::this_thread::get_id() == m_caller)
            m_tell(total);
    }

private:
    const cvxDatabase::RowsRead& m_tell;
    const std::thread::id m_caller = std::this_thread::get_id();
    std::atomic<qint64> m_total{0};
};

// Steps the list statement into the table; SQLite's last code (SQLITE_DONE when all went well).
template <typename Cells>
int stepRows(sqlite3_stmt* st, const Cells& cells, const FillForms& fill, cvxFilmListTable& table,
             size_t expectedRows = 0, RowsCounter* counter = nullptr)
{
    const cvxListCellForms& forms = fill.forms;
    // Sized once from the first rows: grown step by step, the texts were copied again and again.
    constexpr size_t kSampleRows = 64;
    table.reserve(std::min<size_t>(expectedRows, kSampleRows));
    int code = SQLITE_OK;
    while ((code = sqlite3_step(st)) == SQLITE_ROW) {
        if (table.ids.size() == kSampleRows && expectedRows > kSampleRows)
            table.reserveTexts(expectedRows);
        const qint64 id = sqlite3_column_int64(st, 0);
        table.ids.push_back(id);
        const QString title = text(st, 1);
        table.sortKeys.append(fill.sortWithoutArticles ? cvxDBRecord::RemoveArticles(title) : title);
        table.states.push_back(cvxFilmListRow::StateOf(flag(st, 2), flag(st, 3), flag(st, 4)));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const auto& cell = cells[i];
            cvxFilmListTable::Column& column = table.cells[size_t(i)];
            if (cell.source < 0)
                column.append(QStringView());
            else if (cell.source == 1 && cell.form == cvxListCellForms::Form::Title)
                column.append(forms.Format(cell.form, title));
            else if (cell.form == cvxListCellForms::Form::AsStored)
                column.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, cell.source)),
                                  sqlite3_column_bytes(st, cell.source));
            else
                column.append(forms.Format(cell.form, value(st, cell.source)));
        }
        if (counter)
            counter->read(table.ids.size());
    }
    return code;
}

} // namespace

cvxListFilter::Key cvxDatabase::ListFilterKey(const QString& sql, const QVariantList& values,
                                              const QStringList& columns, const cvxListSettings& settings) const
{
    cvxListFilter::Key key;
    if (!sqliteHandle(db))
        return key;
    const cvxListCellForms& forms = settings.forms;
    QStringList parts = {dbConnectionName,
                         sql,
                         columns.join(QChar(0x1f)),
                         forms.dateFormat,
                         forms.decimalSeparator,
                         forms.currency,
                         QString::number(forms.articlesAtEnd),
                         QString::number(forms.articlesMode),
                         QString::number(settings.sortWithoutArticles)};
    for (const QVariant& value : values)
        parts << QString::number(value.typeId()) + QLatin1Char(':') + value.toString();
    key.list = parts.join(QChar(0x1e));
    if (!ListStamps(key))
        key.list.clear();
    return key;
}

void cvxDatabase::PrepareListFilter(const QString& column)
{
    if (!IsSQLite() || listFilter->HasColumn(column) || RefusedInCall())
        return;
    cvxListFilter::Key current = listFilter->HeldKey();
    if (!ListStamps(current) || !listFilter->Holds(current))
        return;
    (void)LoadFilterColumn(column);
}

bool cvxDatabase::ListStamps(cvxListFilter::Key& key) const
{
    sqlite3* connection = sqliteHandle(db);
    if (!connection)
        return false;
    key.changes = sqlite3_total_changes64(connection);
    // Changes made through other connections, the worker threads' among them.
    Statement version;
    if (sqlite3_prepare_v2(connection, "PRAGMA data_version", -1, &version.handle, nullptr) != SQLITE_OK ||
        sqlite3_step(version.handle) != SQLITE_ROW)
        return false;
    key.dataVersion = sqlite3_column_int64(version.handle, 0);
    return true;
}

bool cvxDatabase::LoadFilterColumn(const QString& column)
{
    sqlite3* connection = sqliteHandle(db);
    const cvxFilmColumns::Column* known = cvxFilmColumns::find(column);
    if (!connection || !known || known->table != cvxFilmColumns::Table::Films)
        return false;
    // The name comes from the column catalogue, never from the caller.
    const QByteArray sql = "SELECT ID, " + QByteArray(known->name.data(), qsizetype(known->name.size())) + " FROM " +
                           Table(cvxDBSchema::kFilms).toUtf8();
    Statement statement;
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement.handle, nullptr) != SQLITE_OK)
        return false;
    cvxListFilter::ColumnTexts texts;
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        texts.ids.push_back(sqlite3_column_int64(statement.handle, 0));
        // The text LIKE compares: numbers as SQLite writes them, NULL as nothing.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, 1));
        texts.nulls.push_back(bytes == nullptr);
        if (bytes)
            texts.blob.append(bytes, size_t(sqlite3_column_bytes(statement.handle, 1)));
        texts.starts.push_back(quint32(texts.blob.size()));
    }
    if (code != SQLITE_DONE)
        return false;
    listFilter->SetColumn(column, std::move(texts));
    return true;
}

std::optional<qint64> cvxDatabase::CountFilms()
{
    return Reading([this] { return CountFilmsOnce(); });
}

std::optional<qint64> cvxDatabase::CountFilmsOnce()
{
    ClearError();
    if (!Reconnect()) {
        if (db.isValid())
            SetError(db.lastError());
        else
            dbErrorCode = kCodeNoNativeCode;
        return std::nullopt;
    }
    QSqlQuery query(db);
    if (!Exec(query, QLatin1String("SELECT count(*) FROM ") + Table(cvxDBSchema::kFilms)))
        return std::nullopt;
    if (!query.next()) {
        SetError(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

void cvxDatabase::SelectAndFillTable(cvxFilmListTable& table, const QStringList& columns, const cvxDBSearch* search,
                                     const cvxListSettings& settings, const QString& filterText,
                                     const QString& filterColumn, const RowsRead& rowsRead)
{
    // The list of a large collection may not find room (docs/decisions/memory.md): under the
    // reserve, an allocation that fails is served and marked, and the read stops at its next row;
    // what it read is let go. It runs on the window's thread, which must not throw.
    try {
        cvxMemory::HoldReserve();
        FillList(nullptr, &table, columns, search, settings, filterText, filterColumn, rowsRead);
        cvxMemory::ThrowIfShort();
    } catch (const std::bad_alloc&) {
        table = cvxFilmListTable(columns.size());
        dbID = QList<qint64>();
        if (listFilter)
            listFilter->Clear();
        SetOutOfMemory();
    }
}

void cvxDatabase::StepListSQLite(const QString& sql, const QVariantList& values, const QList<ListCell>& cells,
                                 const cvxListSettings& settings, cvxFilmListTable& table, const RowsRead& rowsRead)
{
    sqlite3* connection = sqliteHandle(db);
    const auto fail = [&](int code) {
        dbErrorCode = code;
        dbErrorMessage = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString();
        // A file another program holds, as the other reads tell it.
        fileBusy = cvxDBConnection::sqliteBusy(code);
        TellStopped(cvxBusyWait::TakeStoppedByUser());
        dbID.clear();
        table = cvxFilmListTable(cells.size());
    };
    if (!connection)
        return fail(kCodeNoNativeCode);

    Statement statement;
    const QByteArray utf8 = sql.toUtf8();
    int code = sqlite3_prepare_v2(connection, utf8.constData(), int(utf8.size()), &statement.handle, nullptr);
    if (code != SQLITE_OK)
        return fail(code);
    for (int i = 0; i < values.size(); ++i)
        if ((code = bind(statement.handle, i + 1, values[i])) != SQLITE_OK)
            return fail(code);

    FillForms fill;
    fill.sortWithoutArticles = settings.sortWithoutArticles;
    fill.forms = settings.forms;
    table = cvxFilmListTable(cells.size());
    std::optional<RowsCounter> counter;
    if (rowsRead)
        counter.emplace(rowsRead);
    RowsCounter* const counting = counter ? &*counter : nullptr;

    // A large list of a file is read on several connections at once, each over a range of IDs, and
    // the parts joined in ID order: the order a scan of the films gives.
    std::vector<IDRange> ranges = cvxSQLiteRows::filmRanges(connection, Table(cvxDBSchema::kFilms).toUtf8());
    if (!ranges.empty()) {
        // The statement's first column is the film's ID.
        const QByteArray ranged = "SELECT * FROM (" + utf8 + ") WHERE ID BETWEEN ? AND ?";
        std::vector<cvxFilmListTable> tables(ranges.size(), cvxFilmListTable(cells.size()));
        const char* file = sqlite3_db_filename(connection, "main");
        cvxSQLiteRows::readParts(ranges.size(), [&](size_t p) {
            const size_t expected = size_t(ranges[p].last - ranges[p].first + 1);
            cvxSQLiteRows::readRange(file, ranged, values, ranges[p], [&](sqlite3_stmt* st) {
                return stepRows(st, cells, fill, tables[p], expected, counting);
            });
        });
        for (const IDRange& range : ranges)
            if (range.code != SQLITE_OK) {
                fail(range.code);
                dbErrorMessage = range.message;
                return;
            }
        table = cvxFilmListTable::joined(tables);
        dbID = QList<qint64>(table.ids.begin(), table.ids.end());
        return;
    }

    code = stepRows(statement.handle, cells, fill, table, 0, counting);
    dbID = QList<qint64>(table.ids.begin(), table.ids.end());
    if (code != SQLITE_DONE)
        fail(code);
}
