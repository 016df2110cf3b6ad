/*
 * Stores, filters, joins and rewrites film rows kept as parallel lists: index r in the IDs, the
 * states, the sort keys' spans and each column's spans is the same film, so a change to the row
 * count has to reach them all. Characters are appended to a column's text and found again through
 * spans, which count UTF-16 units from the start of that text. Filtering and picking rows handle
 * spans alone, so a text may hold stretches that no span points to. Putting texts end to end
 * shifts the spans of the later ones.
 */
#include "cvxFilmListTable.h"

#include "cvxThreads.h"

#include <algorithm>
#include <cstring>

void cvxFilmListTable::Column::append(QStringView value)
{
    // Taken before the text grows, as its old size is where the value starts: with "ab" held,
    // "cde" gets the span {2, 3}.
    spans.push_back({quint32(text.size()), quint32(value.size())});
    text.append(value);
}

void cvxFilmListTable::Column::appendUtf8(const char* bytes, qsizetype size)
{
    // Bytes below 0x80 make one character each, so for such a value the byte count is also the
    // span's length. An empty value ends the scan at once and gets an empty span.
    qsizetype i = 0;
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    if (i == size) {
        spans.push_back({quint32(text.size()), quint32(size)});
        text.append(QLatin1StringView(bytes, size));
        return;
    }
    // Decoded first, because bytes and characters differ in number here: "é" is two bytes but one
    // character, and the span must count characters.
    append(QString::fromUtf8(bytes, size));
}

void cvxFilmListTable::Column::append(const Column& other)
{
    // Read before the texts are joined. With 10 characters held here, the other column's span {4,
    // 3} becomes {14, 3}.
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
        // The start stays and only the length shrinks: "Alien" at {10, 5} rewritten as "Up"
        // becomes {10, 2}. The three characters left over are not reused, so a later "Heat" goes
        // to the end of the text.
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

// Makes room for the rows' fixed-size parts only; a row count alone does not tell how long the
// texts will be.
void cvxFilmListTable::reserve(size_t rows)
{
    ids.reserve(rows);
    states.reserve(rows);
    sortKeys.spans.reserve(rows);
    for (Column& column : cells)
        column.spans.reserve(rows);
}

void cvxFilmListTable::reserveTexts(size_t rows)
{
    const size_t read = rowCount();
    // With no row read there is no mean to take, and the division below would be by zero.
    if (read == 0 || rows <= read)
        return;
    reserve(rows);
    const auto grow = [&](Column& column) {
        // A tenth over the sample's mean, for the longer texts further on.
        const size_t perRow = size_t(column.text.size()) / read + 1;
        // The added 1 makes up for the rounding down. With 1000 characters over 100 rows, 11 are
        // counted per row, so 1000 rows get room for 11000 + 1100 = 12100.
        column.text.reserve(qsizetype(perRow * rows + perRow * rows / 10));
    };
    grow(sortKeys);
    for (Column& column : cells)
        grow(column);
}

cvxFilmListTable cvxFilmListTable::rowsAt(const std::vector<size_t>& rows) const
{
    cvxFilmListTable table(columnCount());
    table.ids.reserve(rows.size());
    table.states.reserve(rows.size());
    for (const size_t row : rows) {
        table.ids.push_back(ids[row]);
        table.states.push_back(states[row]);
    }
    const auto pick = [&](const Column& from, Column& to) {
        // The whole text is taken, with the rows not asked for, so that the spans hold in the new
        // table without a shift.
        to.text = from.text;
        to.spans.reserve(rows.size());
        for (const size_t row : rows)
            to.spans.push_back(from.spans[row]);
    };
    pick(sortKeys, table.sortKeys);
    for (size_t c = 0; c < cells.size(); ++c)
        pick(cells[c], table.cells[c]);
    return table;
}

void cvxFilmListTable::keepRows(const std::function<bool(size_t row)>& keep)
{
    // The spans move down over the rows left out; their texts stay where they are.
    size_t kept = 0;
    for (size_t row = 0; row < rowCount(); ++row) {
        // A kept row only ever moves to its own index or a lower one, so the predicate still finds
        // the row it is asked about in place. Keeping rows 1 and 3 of four moves 1 to 0, then 3 to
        // 1, and the lists are cut to two.
        if (!keep(row))
            continue;
        if (kept != row) {
            ids[kept] = ids[row];
            states[kept] = states[row];
            sortKeys.spans[kept] = sortKeys.spans[row];
            for (Column& column : cells)
                column.spans[kept] = column.spans[row];
        }
        ++kept;
    }
    ids.resize(kept);
    states.resize(kept);
    sortKeys.spans.resize(kept);
    for (Column& column : cells)
        column.spans.resize(kept);
}

void cvxFilmListTable::shrinkToFit()
{
    ids.shrink_to_fit();
    states.shrink_to_fit();
    const auto shrink = [](Column& column) {
        column.spans.shrink_to_fit();
        if (column.text.isDetached() && column.text.capacity() > column.text.size())
            column.text.squeeze();
    };
    shrink(sortKeys);
    for (Column& column : cells)
        shrink(column);
}

void cvxFilmListTable::append(const cvxFilmListRow& row)
{
    ids.push_back(row.id);
    states.push_back(row.state);
    sortKeys.append(row.sortKey);
    // A column without a cell in the row still gets an empty span, or its later rows would be read
    // one place off. Cells beyond the last column are dropped.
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

cvxFilmListTable cvxFilmListTable::joined(std::vector<cvxFilmListTable>& parts)
{
    // The parts are used up: a single one is moved out whole, several are emptied as they are
    // copied. The first part's column count holds for all.
    if (parts.empty())
        return cvxFilmListTable();
    if (parts.size() == 1)
        return std::move(parts.front());
    const size_t columns = parts.front().cells.size();
    cvxFilmListTable table{qsizetype(columns)};
    // Where each part's rows and texts start in the joined buffers; the last entry is the total.
    std::vector<size_t> rowStart(parts.size() + 1, 0);
    // Per column (the sort keys last), the text offset of each part.
    std::vector<std::vector<qsizetype>> textStart(columns + 1, std::vector<qsizetype>(parts.size() + 1, 0));
    for (size_t p = 0; p < parts.size(); ++p) {
        // Running totals: parts of 3 and 2 rows give {0, 3, 5}, so the second part's rows start at
        // 3 and the table has 5.
        rowStart[p + 1] = rowStart[p] + parts[p].rowCount();
        for (size_t c = 0; c <= columns; ++c) {
            const Column& column = c < columns ? parts[p].cells[c] : parts[p].sortKeys;
            textStart[c][p + 1] = textStart[c][p] + column.text.size();
        }
    }
    const auto columnOf = [&](cvxFilmListTable& t, size_t c) -> Column& {
        return c < columns ? t.cells[c] : t.sortKeys;
    };
    const size_t rows = rowStart.back();
    table.ids.resize(rows);
    table.states.resize(rows);
    std::vector<QChar*> texts(columns + 1);
    for (size_t c = 0; c <= columns; ++c) {
        Column& column = columnOf(table, c);
        column.spans.resize(rows);
        column.text.resize(textStart[c].back());
        texts[c] = column.text.data(); // detached here, before the threads write into it
    }
    // Each call writes only its own part's stretch of the lists and texts, which were brought to
    // full size above. No buffer grows or moves while the threads run, so they need no lock.
    const auto copyPart = [&](size_t p) {
        cvxFilmListTable& part = parts[p];
        std::copy(part.ids.begin(), part.ids.end(), table.ids.begin() + ptrdiff_t(rowStart[p]));
        std::copy(part.states.begin(), part.states.end(), table.states.begin() + ptrdiff_t(rowStart[p]));
        for (size_t c = 0; c <= columns; ++c) {
            const Column& from = columnOf(part, c);
            Column& to = columnOf(table, c);
            if (!from.text.isEmpty())
                std::memcpy(texts[c] + textStart[c][p], from.text.constData(),
                            size_t(from.text.size()) * sizeof(QChar));
            const auto shift = quint32(textStart[c][p]);
            Span* out = to.spans.data() + rowStart[p];
            for (const Span s : from.spans)
                *out++ = {s.start + shift, s.length};
        }
        // Frees the part's buffers as soon as they are copied, rather than holding every part
        // until the join ends.
        part = cvxFilmListTable();
    };
    cvxThreads::run(parts.size(), copyPart);
    return table;
}
