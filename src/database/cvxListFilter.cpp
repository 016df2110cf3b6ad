#include "cvxListFilter.h"

#include <QHash>

namespace {

inline char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

} // namespace

void cvxListFilter::Hold(const Key& key, const cvxFilmListTable& table)
{
    Clear();
    mHeld = true;
    mKey = key;
    mTable = table;
}

void cvxListFilter::Clear()
{
    mHeld = false;
    mKey = {};
    mTable = cvxFilmListTable();
    mColumn.clear();
    mTexts = {};
    mTextOfRow = {};
}

void cvxListFilter::SetColumn(const QString& column, ColumnTexts texts)
{
    QHash<qint64, qint32> where;
    where.reserve(qsizetype(texts.ids.size()));
    for (size_t i = 0; i < texts.ids.size(); ++i)
        where.insert(texts.ids[i], qint32(i));
    mColumn = column;
    mTexts = std::move(texts);
    mTextOfRow.resize(mTable.rowCount());
    for (size_t r = 0; r < mTable.rowCount(); ++r)
        mTextOfRow[r] = where.value(mTable.ids[r], -1);
}

bool cvxListFilter::ContainsLike(const char* text, qsizetype size, const QByteArray& needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    const char first = lowerAscii(needle[0]);
    for (qsizetype i = 0; i + n <= size; ++i) {
        if (lowerAscii(text[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && lowerAscii(text[i + k]) == lowerAscii(needle[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

cvxFilmListTable cvxListFilter::Narrow(const QString& filterText) const
{
    const QByteArray needle = filterText.toUtf8();
    cvxFilmListTable narrowed(mTable.columnCount());
    for (size_t r = 0; r < mTable.rowCount() && r < mTextOfRow.size(); ++r) {
        const qint32 t = mTextOfRow[r];
        if (t < 0 || mTexts.nulls[size_t(t)])
            continue;
        const quint32 start = mTexts.starts[size_t(t)];
        if (!ContainsLike(mTexts.blob.data() + start, qsizetype(mTexts.starts[size_t(t) + 1] - start), needle))
            continue;
        narrowed.ids.push_back(mTable.ids[r]);
        narrowed.states.push_back(mTable.states[r]);
        narrowed.sortKeys.append(mTable.sortKeys.at(r));
        for (size_t c = 0; c < narrowed.cells.size(); ++c)
            narrowed.cells[c].append(mTable.cells[c].at(r));
    }
    return narrowed;
}
