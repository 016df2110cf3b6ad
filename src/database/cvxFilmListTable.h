#pragma once

#include "cvxFilmListRow.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// The film list's rows held by column: each column's texts end to end in one buffer, a row's cell
// a span of it. A fill of tens of thousands of films then makes a few buffers instead of a text
// per cell, and a cell's text is formed only when it is asked for.
class cvxFilmListTable
{
public:
    struct Span
    {
        quint32 start = 0;
        quint32 length = 0;
    };
    struct Column
    {
        QString text;
        std::vector<Span> spans;

        [[nodiscard]] QStringView at(size_t row) const
        {
            const Span s = spans[row];
            return QStringView(text).mid(s.start, s.length);
        }
        void append(QStringView value);
        // Bytes as SQLite hands them over: plain ASCII goes in without a text of its own.
        void appendUtf8(const char* bytes, qsizetype size);
        void set(size_t row, QStringView value);
        void append(const Column& other);
    };

    explicit cvxFilmListTable(qsizetype columns = 0);

    [[nodiscard]] qsizetype columnCount() const { return qsizetype(cells.size()); }
    [[nodiscard]] size_t rowCount() const { return ids.size(); }
    void reserve(size_t rows);
    // Room for that many rows in all, the texts sized by the rows read so far.
    void reserveTexts(size_t rows);

    // A row from a row of texts; missing cells are empty.
    void append(const cvxFilmListRow& row);
    // The rows of another table of the same columns after these.
    void append(const cvxFilmListTable& other);
    // The parts' rows one after the other, each part copied by a thread of its own into buffers
    // sized once: joined one by one, the first rows were copied again at every part.
    [[nodiscard]] static cvxFilmListTable joined(std::vector<cvxFilmListTable>& parts);
    [[nodiscard]] QList<cvxFilmListRow> toRows() const;
    // These rows, in this order, in a table of the same columns: the spans are copied, the texts
    // shared with this table (a quick search keeps a few thousand rows of tens of thousands).
    [[nodiscard]] cvxFilmListTable rowsAt(const std::vector<size_t>& rows) const;
    // Keeps the rows the predicate answers true for, in their order.
    void keepRows(const std::function<bool(size_t row)>& keep);
    // Gives back the room the texts and lists grew into while the rows were appended. Texts shared
    // with another table are left as they are: shrinking them would copy them.
    void shrinkToFit();
    // Rewrites a row's cells, sort key and state; it keeps its ID.
    void rewrite(size_t row, const cvxFilmListRow& values);

    std::vector<qint64> ids;
    std::vector<cvxFilmListRow::State> states;
    Column sortKeys;
    // One per list column, the dot column's first.
    std::vector<Column> cells;
};
