#pragma once

// Reading rows straight from SQLite, for the reads where the Qt driver's copy of every value into a
// variant (and SQLite's conversion of every text to UTF-16 for it) costs more than the read itself.
// The values come out as the Qt driver hands them over.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include "cvxBusyWait.h"
#include "cvxThreads.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

namespace cvxSQLiteRows {

// Statement of SQLite, finalized on every way out.
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
};

inline QString text(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

// Reals as numbers, everything else as text.
inline QVariant value(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QString();
    default:
        return text(statement, column);
    }
}

// A column's text as the Qt driver's value(column).toString() gives it: integers and reals as
// numbers, texts through SQLite's own UTF-16, which is how it mends bad UTF-8.
inline QString asDriverText(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QString::number(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column)).toString();
    case SQLITE_NULL:
        return QString();
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    default:
        break;
    }
    const void* utf16 = sqlite3_column_text16(statement, column);
    return utf16 ? QString(static_cast<const QChar*>(utf16), sqlite3_column_bytes16(statement, column) / 2) : QString();
}

inline int bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default:
        if (value.isNull())
            return sqlite3_bind_null(statement, index);
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

// The connection's SQLite handle; null for another driver or a closed connection.
inline sqlite3* handle(const QSqlDatabase& db)
{
    const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

// A failed step or preparation in the form the driver reports it, for cvxDatabase::SetError.
inline QSqlError error(const QString& message, int code)
{
    return QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::StatementError, QString::number(code));
}

inline QSqlError error(sqlite3* connection, int code)
{
    return error(QString::fromUtf8(sqlite3_errmsg(connection)), code);
}

// A range of film IDs read on a connection of its own, and how its read ended.
struct IDRange
{
    qint64 first = 0;
    qint64 last = 0;
    int code = SQLITE_OK;
    QString message;
};

// The films' IDs cut into ranges to be read on several connections at once, a few thousand IDs
// each and at most one per core; empty when the connection itself should read them: a file of
// few films, a database without a file, or a connection inside a transaction, whose changes
// other connections would not see.
inline std::vector<IDRange> filmRanges(sqlite3* connection, const QByteArray& filmsTable)
{
    const char* file = connection ? sqlite3_db_filename(connection, "main") : nullptr;
    const size_t threads = std::min<size_t>(cvxThreads::cores(), 8);
    if (!file || !*file || threads < 2 || !sqlite3_get_autocommit(connection))
        return {};
    // Only an ID that is the table's integer key holds integers alone: another program's table may
    // hold reals, texts or NULLs there, which fall between the ranges.
    Statement key;
    if (sqlite3_prepare_v2(connection,
                           "SELECT count(*) = 1 AND sum(name = 'ID' COLLATE NOCASE AND upper(type) = 'INTEGER') = 1 "
                           "FROM pragma_table_info(?) WHERE pk > 0",
                           -1, &key.handle, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(key.handle, 1, filmsTable.constData(), int(filmsTable.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK ||
        sqlite3_step(key.handle) != SQLITE_ROW || sqlite3_column_int(key.handle, 0) != 1)
        return {};
    Statement bounds;
    const QByteArray sql = "SELECT MIN(ID), MAX(ID) FROM " + filmsTable;
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &bounds.handle, nullptr) != SQLITE_OK ||
        sqlite3_step(bounds.handle) != SQLITE_ROW || sqlite3_column_type(bounds.handle, 0) == SQLITE_NULL)
        return {};
    const qint64 low = sqlite3_column_int64(bounds.handle, 0);
    const qint64 high = sqlite3_column_int64(bounds.handle, 1);
    // Unsigned: IDs at both ends of the 64-bit range are as far apart as unsigned numbers reach.
    const quint64 span = quint64(high) - quint64(low);
    constexpr quint64 kIDsPerThread = 4096;
    const quint64 ids = span == std::numeric_limits<quint64>::max() ? span : span + 1;
    const size_t parts = size_t(std::clamp<quint64>(ids / kIDsPerThread, 1, quint64(threads)));
    if (parts < 2)
        return {};
    std::vector<IDRange> ranges(parts);
    const quint64 step = span / parts + 1;
    for (size_t p = 0; p < parts; ++p) {
        ranges[p].first = qint64(quint64(low) + p * step);
        ranges[p].last = p + 1 == parts ? high : qint64(quint64(ranges[p].first) + step - 1);
    }
    return ranges;
}

// Opens a file read-only for one pass over a range (the file a connection's
// sqlite3_db_filename gives). Each page is read once: a cache of a few pages, reused, spares the
// allocations (and the fresh memory's page faults) of the default one's thousands.
inline int openForOnePass(const char* file, sqlite3** pass, cvxBusyWait::Waiter& wait)
{
    const int code = sqlite3_open_v2(file, pass, SQLITE_OPEN_READONLY, nullptr);
    if (code != SQLITE_OK)
        return code;
    wait.Install(*pass, QString::fromUtf8(file));
    return sqlite3_exec(*pass, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
}

// Runs a statement over one range of IDs on a one-pass connection of its own: values bound first,
// then the range's first and last ID. read(statement) steps it and answers SQLite's last code;
// SQLITE_ROW or SQLITE_DONE leaves the range's code at SQLITE_OK.
template <typename Read>
void readRange(const char* file, const QByteArray& sql, const QVariantList& values, IDRange& range, const Read& read)
{
    sqlite3* connection = nullptr;
    cvxBusyWait::Waiter wait;
    Statement statement;
    int code = openForOnePass(file, &connection, wait);
    if (code == SQLITE_OK)
        code = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement.handle, nullptr);
    for (int i = 0; code == SQLITE_OK && i < values.size(); ++i)
        code = bind(statement.handle, i + 1, values[i]);
    if (code == SQLITE_OK)
        code = sqlite3_bind_int64(statement.handle, int(values.size()) + 1, range.first);
    if (code == SQLITE_OK)
        code = sqlite3_bind_int64(statement.handle, int(values.size()) + 2, range.last);
    if (code == SQLITE_OK)
        code = read(statement.handle);
    range.code = code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
    if (range.code != SQLITE_OK)
        range.message = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString();
    sqlite3_finalize(statement.handle);
    statement.handle = nullptr;
    sqlite3_close(connection);
}

// read(part) for each part, the first on the calling thread and each other on a thread of its own.
template <typename Read> void readParts(size_t parts, const Read& read)
{
    cvxThreads::run(parts, read);
}

} // namespace cvxSQLiteRows
