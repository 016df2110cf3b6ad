#include "cvxFilmListTable.h"

void cvxFilmListTable::Column::append(QStringView value)
{
    spans.push_back({quint32(text.size()), quint32(value.size())});
    text.append(value);
}

void cvxFilmListTable::Column::appendUtf8(const char* bytes, qsizetype size)
{
    qsizetype i = 0;
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    if (i == size) {
        spans.push_back({quint32(text.size()), quint32(size)});
        text.append(QLatin1StringView(bytes, size));
        return;
    }
    append(QString::fromUtf8(bytes, size));
}

void cvxFilmListTable::Column::append(const Column& other)
{
    const quint32 shift = quint32(text.size());
    text.append(other.text);
    spans.reserve(spans.size() + other.spans.size());
    for (const Span s : other.spans)
        spans.push_back({s.start + shift, s.length});
}

void cvxFilmListTable::Column::set(size_t row, QStringView value)
{
    const Span old = spans[row];
    if (value.size() <= qsizetype(old.length)) {
        // Fits in place; a longer text goes to the end of the buffer.
        std::copy(value.begin(), value.end(), text.begin() + old.start);
        spans[row].length = quint32(value.size());
        return;
    }
    spans[row] = {quint32(text.size()), quint32(value.size())};
    text.append(value);
}

cvxFilmListTable::cvxFilmListTable(qsizetype columns)
    : cells(size_t(std::max<qsizetype>(columns, 0)))
{
}

void cvxFilmListTable::reserve(size_t rows)
{
    ids.reserve(rows);
    states.reserve(rows);
    sortKeys.spans.reserve(rows);
    for (Column& column : cells)
        column.spans.reserve(rows);
}

void cvxFilmListTable::append(const cvxFilmListRow& row)
{
    ids.push_back(row.id);
    states.push_back(row.state);
    sortKeys.append(row.sortKey);
    for (size_t c = 0; c < cells.size(); ++c)
        cells[c].append(qsizetype(c) < row.cells.size() ? QStringView(row.cells[qsizetype(c)]) : QStringView());
}

void cvxFilmListTable::append(const cvxFilmListTable& other)
{
    ids.insert(ids.end(), other.ids.begin(), other.ids.end());
    states.insert(states.end(), other.states.begin(), other.states.end());
    sortKeys.append(other.sortKeys);
    for (size_t c = 0; c < cells.size() && c < other.cells.size(); ++c)
        cells[c].append(other.cells[c]);
}

void cvxFilmListTable::rewrite(size_t row, const cvxFilmListRow& values)
{
    states[row] = values.state;
    sortKeys.set(row, values.sortKey);
    for (size_t c = 0; c < cells.size(); ++c)
        cells[c].set(row, qsizetype(c) < values.cells.size() ? QStringView(values.cells[qsizetype(c)]) : QStringView());
}

QList<cvxFilmListRow> cvxFilmListTable::toRows() const
{
    QList<cvxFilmListRow> rows;
    rows.reserve(qsizetype(rowCount()));
    for (size_t r = 0; r < rowCount(); ++r) {
        cvxFilmListRow row;
        row.id = ids[r];
        row.state = states[r];
        row.sortKey = sortKeys.at(r).toString();
        for (const Column& column : cells)
            row.cells << column.at(r).toString();
        rows << row;
    }
    return rows;
}
