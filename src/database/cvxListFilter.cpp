/*
 * Narrows a held film list to the rows whose text in one column contains what was typed, without a
 * query. Hold takes the list, SetColumn folds the column's texts and links each row to its own,
 * and Narrow searches them. Hold drops the column, so until SetColumn has run again Narrow finds
 * no row.
 */
#include "cvxListFilter.h"

#include "cvxTextFold.h"
#include "cvxThreads.h"

#include <QHash>

#include <algorithm>

#include <string_view>

void cvxListFilter::Hold(const Key& key, const cvxFilmListTable& table)
{
    // The row links of the former column count rows of the former table, so they must not outlive
    // it.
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
    // An ID given twice keeps its last text.
    for (size_t i = 0; i < texts.ids.size(); ++i)
        where.insert(texts.ids[i], qint32(i));
    mColumn = column;
    // Folded once here rather than at each keystroke.
    std::string folded;
    folded.reserve(texts.blob.size());
    quint32 start = 0;
    // The offsets are rewritten in place, as folding may change a text's length; end keeps the raw
    // offset, where the next text starts. Raw starts 0, 3, 5 with texts folding to 4 and 2 bytes
    // become 0, 4, 6.
    for (size_t i = 0; i + 1 < texts.starts.size(); ++i) {
        const quint32 end = texts.starts[i + 1];
        cvxTextFold::AppendFolded(folded, texts.blob.data() + start, end - start);
        start = end;
        texts.starts[i + 1] = quint32(folded.size());
    }
    texts.blob = std::move(folded);
    mTexts = std::move(texts);
    mTextOfRow.resize(mTable.rowCount());
    for (size_t r = 0; r < mTable.rowCount(); ++r)
        mTextOfRow[r] = where.value(mTable.ids[r], -1);
}

cvxFilmListTable cvxListFilter::Narrow(const QString& filterText) const
{
    const QByteArray typed = filterText.toUtf8();
    std::string needle;
    // Folded as the texts were, or the bytes would not compare. An empty filter is found in every
    // text, so it drops only rows with a NULL or no text.
    cvxTextFold::AppendFolded(needle, typed.constData(), size_t(typed.size()));
    const std::string_view blob(mTexts.blob);
    const size_t rows = std::min(mTable.rowCount(), mTextOfRow.size());
    // Long texts (synopses, tens of megabytes in all) are looked through by a few threads, a share
    // of the rows each, their rows then put end to end in the held order. Titles take one.
    const size_t threads = std::min(cvxThreads::count(blob.size(), size_t(4) << 20), std::max<size_t>(rows, 1));
    // Rounded up so that no row is left over: 10 rows on 4 threads make shares of 3, 3, 3 and 1.
    const size_t chunk = (rows + threads - 1) / threads;
    std::vector<std::vector<size_t>> found(threads);
    cvxThreads::run(threads, [&](size_t part) {
        for (size_t r = part * chunk; r < std::min(rows, (part + 1) * chunk); ++r) {
            const qint32 t = mTextOfRow[r];
            if (t < 0 || mTexts.nulls[size_t(t)])
                continue;
            const quint32 start = mTexts.starts[size_t(t)];
            // Searched within the row's own slice, so that no match runs over into the next film's
            // text.
            if (blob.substr(start, mTexts.starts[size_t(t) + 1] - start).find(needle) != std::string_view::npos)
                found[part].push_back(r);
        }
    });
    std::vector<size_t> kept;
    for (const std::vector<size_t>& part : found)
        kept.insert(kept.end(), part.begin(), part.end());
    return mTable.rowsAt(kept);
}
