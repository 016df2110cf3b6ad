#include "cvxDatabase.h"

#include "MPref2.h"
#include "cvxDBSchema.h"
#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstring>

namespace {

// Statement of SQLite, finalized on every way out.
struct Statement
{
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

QString text(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

// A value as the Qt driver would hand it over: reals as numbers, everything else as text.
QVariant value(sqlite3_stmt* statement, int column)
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

int bind(sqlite3_stmt* statement, int index, const QVariant& value)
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

} // namespace

std::optional<qint64> cvxDatabase::CountFilms()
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
                                     const QString& filterText, const QString& filterColumn)
{
    FillList(nullptr, &table, columns, search, filterText, filterColumn);
}

void cvxDatabase::StepListSQLite(const QString& sql, const QVariantList& values, const QList<ListCell>& cells,
                                 cvxFilmListTable& table)
{
    const QVariant driverHandle = db.driver()->handle();
    sqlite3* connection = driverHandle.isValid() && qstrcmp(driverHandle.typeName(), "sqlite3*") == 0
                              ? *static_cast<sqlite3* const*>(driverHandle.constData())
                              : nullptr;
    const auto fail = [&](int code) {
        dbErrorCode = code;
        dbErrorMessage = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString();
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

    const bool sortWithoutArticles =
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/tri_sans_articles")));
    const cvxListCellForms forms = cvxListCellForms::FromProfile();
    table = cvxFilmListTable(cells.size());
    sqlite3_stmt* const st = statement.handle;
    while ((code = sqlite3_step(st)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(st, 0);
        table.ids.push_back(id);
        dbID.append(id);
        const QString title = text(st, 1);
        table.sortKeys.append(sortWithoutArticles ? cvxDBRecord::RemoveArticles(title) : title);
        table.states.push_back(cvxFilmListRow::StateOf(flag(st, 2), flag(st, 3), flag(st, 4)));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const ListCell& cell = cells[i];
            cvxFilmListTable::Column& column = table.cells[size_t(i)];
            if (cell.source < 0)
                column.append({});
            else if (cell.source == 1 && cell.form == cvxListCellForms::Form::Title)
                column.append(forms.Format(cell.form, title));
            else if (cell.form == cvxListCellForms::Form::AsStored)
                column.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, cell.source)),
                                  sqlite3_column_bytes(st, cell.source));
            else
                column.append(forms.Format(cell.form, value(st, cell.source)));
        }
    }
    if (code != SQLITE_DONE)
        fail(code);
}
