// Values for pick lists and the forms of the film list's cells.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxFilmColumns.h"
#include "cvxListCellForms.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The column's own spelling when the table has it, else nothing.
QString knownColumn(const QStringList& columns, const QString& name)
{
    for (const QString& column : columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}

} // namespace

QString cvxDatabase::DistinctValuesStatement(const QString& name, const char* base) const
{
    if (IsSQLite())
        return QLatin1String("SELECT DISTINCT ") + name + QLatin1String(" FROM ") + Table(base) +
               QLatin1String(" ORDER BY 1");
    // Byte for byte as SQLite does: "José" and "jose" stay two values, which the tables' collation
    // would merge. A group holds equal bytes only, so its MIN is any of them.
    const QString text =
        cvxFilmColumns::heldAsDate(name) ? QLatin1String("CAST(") + name + QLatin1String(" AS CHAR)") : name;
    return QLatin1String("SELECT MIN(") + text + QLatin1String(") FROM ") + Table(base) +
           QLatin1String(" GROUP BY BINARY ") + text + QLatin1String(" ORDER BY BINARY MIN(") + text +
           QLatin1String(")");
}

std::optional<QStringList> cvxDatabase::DistinctValues(const QString& column, const QString& table)
{
    // A pick list read leaves an earlier failure as the object reports it.
    const qint64 code = dbErrorCode;
    const QString message = dbErrorMessage;
    std::optional<QStringList> values = Reading([&] { return DistinctValuesOnce(column, table); });
    if (values) {
        dbErrorCode = code;
        dbErrorMessage = message;
    }
    return values;
}

std::optional<QStringList> cvxDatabase::DistinctValuesOnce(const QString& column, const QString& table)
{
    // Its own clock too: a connection the server dropped while the program was idle fails at
    // once, and is no server that did not answer.
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return std::nullopt;
    }
    // Only our own tables and their columns reach the statement.
    const char* base = nullptr;
    QString name;
    if (table == dbPrefix + QLatin1String(cvxDBSchema::kFilms)) {
        base = cvxDBSchema::kFilms;
        name = knownColumn(cvxDBSchema::filmsColumnNames(), column);
    } else if (table == dbPrefix + QLatin1String(cvxDBSchema::kEmprunteurs)) {
        base = cvxDBSchema::kEmprunteurs;
        name = knownColumn(cvxDBSchema::loansColumnNames(), column);
    }
    if (!base || name.isEmpty())
        return QStringList();

    QSqlQuery query(db);
    query.setForwardOnly(true);
    QStringList values;
    if (!query.exec(DistinctValuesStatement(name, base))) {
        // A pick list that could not be read is no empty one: the caller tells the user.
        SetError(query.lastError());
        return std::nullopt;
    }
    while (query.next()) {
        const QString value = query.value(0).toString();
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

QString cvxDatabase::FormatField(const QString& column, const QString& value, const cvxListCellForms& forms)
{
    return forms.Format(column, value);
}
