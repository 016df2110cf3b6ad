/*
 * Answers questions about films' columns by scanning kColumns from its first row, so the lists of
 * names come out in table order without a second list to maintain.
 */
#include "cvxFilmColumns.h"

namespace cvxFilmColumns {
namespace {

// Views the literal's own bytes without a copy; the names in kColumns are plain ASCII, which
// Latin-1 reads alike.
QLatin1String latin1(std::string_view text)
{
    return QLatin1String(text.data(), qsizetype(text.size()));
}

} // namespace

const Column* find(const QString& name)
{
    for (const Column& column : kColumns)
        if (name.compare(latin1(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

QString nameOf(const Column& column)
{
    return latin1(column.name);
}

QStringList names(Table table)
{
    QStringList list;
    for (const Column& column : kColumns)
        if (column.table == table)
            list << nameOf(column);
    return list;
}

QStringList newerNames()
{
    QStringList list;
    for (const Column& column : kColumns)
        if (column.newer)
            list << nameOf(column);
    return list;
}

bool heldAsDate(const QString& name)
{
    const Column* column = find(name);
    return column && (column->kind == Kind::Date || column->kind == Kind::Stamp);
}

} // namespace cvxFilmColumns
