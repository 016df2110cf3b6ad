/*
 * Serves a film list as a flat table model in which the texts stay put in mTable and the vector
 * mOrder says which table row shows at each list row. Sorting and removing change mOrder alone, so
 * the table can hold more rows than the list shows, and at() must translate a list row before the
 * table is read. A sort turns cells into numbers or cached collation keys, indexed by table row,
 * and settles ties by title key and then ID. Writing a table row must be followed by
 * updateCollationKeys to keep those caches true. Added or rewritten rows stay where they are until
 * the next sort.
 */
#include "cvxFilmsModel.h"

#include "CommunConversions.h"
#include "cvxDBRecord.h"
#include "cvxPictures.h"
#include "cvxTexts.h"
#include "cvxTextsLocale.h"
#include "cvxThreads.h"

#include <QDate>

#include <algorithm>
#include <numeric>

namespace {

bool sameKey(const QString& key, const char* name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool anyKey(const QString& key, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return sameKey(key, name); });
}

// The number a text starts with (blanks before it skipped); 0 when it starts with none.
double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    // A point counts only when a digit follows it: "12.5 min" gives 12.5, "7. x" gives 7. A comma
    // ends the number, so "12,5" gives 12.
    if (i < text.size() && text[i] == u'.' && i + 1 < text.size() && text[i + 1].isDigit()) {
        ++i;
        while (i < text.size() && text[i].isDigit())
            ++i;
    }
    // Nothing was read after the optional sign, as with "abc" or a lone "-".
    if (i == digitsStart)
        return 0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

double dateNumber(const QString& cell, const QString& format);

// What a cell of a column of numbers, prices or dates is ordered by; texts go by collation keys.
struct CellKey
{
    double number = 0;
};

// Forms the sort value of one cell. Title and Text leave the number at 0, since they are ordered
// by collation keys. A number or price that can't be read, or a date that is empty or invalid,
// also gives 0 and so sorts level with a true zero.
CellKey cellKey(cvxFilmsModel::Kind kind, const QString& cell, const cvxListCellForms& forms)
{
    using Kind = cvxFilmsModel::Kind;
    CellKey key;
    switch (kind) {
    case Kind::Title:
        break;
    case Kind::Number:
        key.number = leadingNumber(cell);
        break;
    case Kind::Price: {
        // The amount is the first word, before the currency.
        const QString amount = cell.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        bool ok = false;
        key.number =
            Commun::ConversionDecimale(amount, QLatin1String(Commun::kLOC2SQL), forms.decimalSeparator).toDouble(&ok);
        if (!ok)
            key.number = 0;
        break;
    }
    case Kind::Date:
        key.number = dateNumber(cell, forms.dateFormat);
        break;
    case Kind::Text:
        break;
    }
    return key;
}

// Two digits, or -1.
int twoDigits(QStringView text, qsizetype at)
{
    const QChar a = text[at];
    const QChar b = text[at + 1];
    return a.isDigit() && b.isDigit() ? a.digitValue() * 10 + b.digitValue() : -1;
}

// A displayed date as yyyymmdd in calendar order; 0 for an empty or invalid date. The display
// forms are read directly; anything else goes through the general conversion.
double dateNumber(const QString& cell, const QString& format)
{
    if (cell.isEmpty())
        return 0;
    // The length test comes first because the branches below read fixed positions up to the tenth
    // character. With JJ/MM/AAAA, "31/12/2023" gives day 31, month 12 and year 20 * 100 + 23, so
    // 20231231.
    if (cell.size() == 10) {
        int day = -1;
        int month = -1;
        int year = -1;
        const auto yearAt = [&](qsizetype at) {
            const int high = twoDigits(cell, at);
            const int low = twoDigits(cell, at + 2);
            return high < 0 || low < 0 ? -1 : high * 100 + low;
        };
        if (format.compare(QLatin1String("JJ/MM/AAAA"), Qt::CaseInsensitive) == 0 && cell[2] == u'/' &&
            cell[5] == u'/') {
            day = twoDigits(cell, 0);
            month = twoDigits(cell, 3);
            year = yearAt(6);
        } else if (format.compare(QLatin1String("MM/JJ/AAAA"), Qt::CaseInsensitive) == 0 && cell[2] == u'/' &&
                   cell[5] == u'/') {
            month = twoDigits(cell, 0);
            day = twoDigits(cell, 3);
            year = yearAt(6);
        } else if (format.compare(QLatin1String("AAAA-MM-JJ"), Qt::CaseInsensitive) == 0 && cell[4] == u'-' &&
                   cell[7] == u'-') {
            year = yearAt(0);
            month = twoDigits(cell, 5);
            day = twoDigits(cell, 8);
        }
        // Any part still at -1 means an unknown format, other separators or a character that is no
        // digit, and the cell goes on to the general conversion. Three numbers that form no
        // calendar date, such as 31/02/2023, end here with 0.
        if (day >= 0 && month >= 0 && year >= 0)
            return QDate::isValid(year, month, day) ? year * 10000.0 + month * 100 + day : 0;
    }
    const QString stored = Commun::ConversionDate(cell, QLatin1String(Commun::kLOC2SQL), format);
    const QDate date = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.year() * 10000.0 + date.month() * 100 + date.day() : 0;
}

int threeWay(double a, double b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Returns 0 for Title and Text, so that the caller moves on to the title sort keys.
int compareCellKeys(cvxFilmsModel::Kind kind, const CellKey& a, const CellKey& b)
{
    using Kind = cvxFilmsModel::Kind;
    switch (kind) {
    case Kind::Number:
    case Kind::Price:
    case Kind::Date:
        return threeWay(a.number, b.number);
    case Kind::Title:
    case Kind::Text:
        break;
    }
    return 0;
}

// The collation keys of the texts of these rows, into keys. A key takes about a microsecond and a
// fill sorts tens of thousands of titles at once, so many rows are shared among a few threads,
// each with a collator of its own.
void makeCollationKeys(const cvxFilmListTable::Column& texts, const std::vector<size_t>& rows, QCollatorSortKey* keys,
                       const QString& language, const QCollator& collator)
{
    const size_t n = rows.size();
    const size_t threads = cvxThreads::count(n, 4096);
    // Rounded up so that the shares cover every row: 10 rows on 4 threads make shares of 3, 3, 3
    // and 1. A share that would start past the end is empty, as with 5 rows on 4 threads, where
    // the last would start at 6.
    const size_t chunk = (n + threads - 1) / threads;
    cvxThreads::run(threads, [&](size_t t) {
        const QCollator own = t == 0 ? collator : cvxTexts::listCollator(language);
        // Each thread writes only the elements of its own share, so keys needs no lock; it must
        // already have room for one key per entry of rows. keys[i] belongs to rows[i], not to
        // table row i.
        for (size_t i = t * chunk; i < std::min(n, (t + 1) * chunk); ++i)
            keys[i] = own.sortKey(texts.at(rows[i]).toString());
    });
}

// With the start in the high half, numbers compare by start and then by length, the order the
// binary search in collationKeys relies on. Start 2 and length 3 give 2 * 2^32 + 3 = 8589934595.
quint64 spanNumber(cvxFilmListTable::Span span)
{
    return (quint64(span.start) << 32) | span.length;
}

// No span of any text.
constexpr cvxFilmListTable::Span kNoSpan{0xFFFFFFFF, 0xFFFFFFFF};

// The same buffer, which neither writes while both hold it: a span of it is the same text in both.
bool sameBuffer(const QString& a, const QString& b)
{
    // The start of the data is compared too, because spans count from it.
    return a.isSharedWith(b) && a.constData() == b.constData();
}

template <typename T> int threeWayOf(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The texts of a sort's rows, by row: their ranks, or else their keys.
struct RowTexts
{
    std::vector<quint32> ranks;
    const QCollatorSortKey* keys = nullptr;
    std::vector<QCollatorSortKey> ownKeys;
};

// Sorts the rows by a total order. A large list is cut in shares sorted on threads of their own,
// then merged in pairs: about a million comparisons on one thread took tens of milliseconds.
// The order being total, the result is the one a single sort gives.
template <typename Less> void sortRows(std::vector<int>& rows, const Less& less)
{
    const size_t n = rows.size();
    const size_t parts = cvxThreads::count(n, 8192);
    if (parts < 2) {
        std::sort(rows.begin(), rows.end(), less);
        return;
    }
    std::vector<std::ptrdiff_t> bounds(parts + 1);
    for (size_t p = 0; p <= parts; ++p)
        bounds[p] = std::ptrdiff_t(n * p / parts);
    // Clamped to the last bound, so that a merge at the end of the list may name parts that don't
    // exist.
    const auto at = [&](size_t part) {
        return rows.begin() + bounds[std::min(part, parts)];
    };
    cvxThreads::run(parts, [&](size_t p) { std::sort(at(p), at(p + 1), less); });
    // Each round merges neighbouring runs of width parts and must end before the next starts. With
    // 3 parts, the first round merges parts 0 and 1 and leaves part 2, which has no partner; the
    // second merges parts 0 to 1 with part 2, its end clamped from 4 to 3.
    for (size_t width = 1; width < parts; width *= 2) {
        cvxThreads::run((parts + 2 * width - 1) / (2 * width), [&](size_t m) {
            const size_t first = m * 2 * width;
            if (first + width < parts)
                std::inplace_merge(at(first), at(first + width), at(first + 2 * width), less);
        });
    }
}

int compareIDs(qint64 a, qint64 b)
{
    // Compared rather than subtracted: the difference of two 64-bit IDs may not fit in an int.
    return a < b ? -1 : (b < a ? 1 : 0);
}

QPixmap statePicture(cvxFilmListRow::State state)
{
    using State = cvxFilmListRow::State;
    switch (state) {
    case State::Out:
        return cvxPictures::dot_blue();
    case State::LentSeen:
        return cvxPictures::dot_orange();
    case State::LentNotSeen:
        return cvxPictures::dot_green_orange();
    case State::NotLentNotSeen:
        return cvxPictures::dot_green();
    case State::None:
        break;
    }
    return {};
}

} // namespace

cvxFilmsModel::cvxFilmsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    mFields = QStringList{QString()};
    mHeaders = QStringList{QStringLiteral(" ")};
    mAlignments = {Qt::AlignLeft};
}

// Keys are matched without regard to case, and an unlisted key is Text. That includes the empty
// key of the dot column, which is why order() tests for it before calling here.
cvxFilmsModel::Kind cvxFilmsModel::KindOf(const QString& key)
{
    if (sameKey(key, "TitreVF"))
        return Kind::Title;
    if (anyKey(key, {"Duree", "Note", "ID", "NombreSupport"}))
        return Kind::Number;
    if (anyKey(key, {"EntreePrix", "SortiePrix"}))
        return Kind::Price;
    if (anyKey(key, {"EntreeDate", "SortieDate", "DateEmprunt"}))
        return Kind::Date;
    return Kind::Text;
}

void cvxFilmsModel::SetColumns(const QStringList& keys, bool graphicRating)
{
    beginResetModel();
    mFields = QStringList{QString()} + keys;
    mHeaders = QStringList{QStringLiteral(" ")};
    mAlignments = {Qt::AlignLeft};
    for (const QString& key : keys) {
        mHeaders << cvxDBRecord::GetDBLabel(key);
        const bool right = anyKey(key, {"ID", "Duree", "NombreSupport", "EntreePrix", "SortiePrix"}) ||
                           (sameKey(key, "Note") && !graphicRating);
        mAlignments << (right ? Qt::AlignRight : Qt::AlignLeft);
    }
    // Sized from mFields, which must therefore be set first. The cached keys go too, since they
    // are tied to a column number that may now mean another field.
    mTable = cvxFilmListTable(mFields.size());
    mOrder.clear();
    forgetCollationKeys();
    mSortColumn = 0;
    mSortOrder = Qt::AscendingOrder;
    endResetModel();
}

void cvxFilmsModel::SetRows(QList<cvxFilmListRow>&& rows)
{
    cvxFilmListTable table(mFields.size());
    table.reserve(size_t(rows.size()));
    for (const cvxFilmListRow& row : std::as_const(rows))
        table.append(row);
    rows.clear();
    // SetTable does the model reset, so none is opened here.
    SetTable(std::move(table));
}

void cvxFilmsModel::SetTable(cvxFilmListTable&& table)
{
    beginResetModel();
    mTable = std::move(table);
    // A table of other columns shows as empty cells rather than out of bounds.
    mTable.cells.resize(size_t(mFields.size()));
    for (cvxFilmListTable::Column& column : mTable.cells)
        column.spans.resize(mTable.rowCount());
    // The list keeps these rows until the next fill: not the room they were appended into.
    mTable.shrinkToFit();
    mOrder.resize(mTable.rowCount());
    // The rows show in the table's own order at first. The sort column and order are kept but not
    // applied: Resort does that.
    std::iota(mOrder.begin(), mOrder.end(), 0);
    // Kept for the texts the new rows share with the old ones.
    mTitleKeys.current = false;
    mTextKeys.current = false;
    endResetModel();
}

void cvxFilmsModel::Clear()
{
    if (mOrder.empty())
        return;
    beginResetModel();
    mTable = cvxFilmListTable(mFields.size());
    mOrder.clear();
    forgetCollationKeys();
    endResetModel();
}

// Walks the list once beside the places to drop: {1, 3} out of five rows keeps the entries at 0, 2
// and 4. A place out of order would never be met and would block those after it. The table isn't
// touched, so cached keys stay valid.
void cvxFilmsModel::RemoveRowsAt(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    beginResetModel();
    std::vector<int> order;
    // The smaller size is subtracted so that the unsigned difference can't wrap below zero.
    order.reserve(mOrder.size() - std::min(mOrder.size(), rows.size()));
    auto next = rows.begin();
    for (int row = 0; row < int(mOrder.size()); ++row) {
        if (next != rows.end() && *next == row) {
            ++next;
            continue;
        }
        order.push_back(mOrder[size_t(row)]);
    }
    mOrder = std::move(order);
    endResetModel();
}

// Adds the row at the end of the list, whatever the sort.
void cvxFilmsModel::AppendRow(cvxFilmListRow row)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    // The table's count, not the list's: after 3 of 10 rows were taken out, the new film shows at
    // list row 7 but is table row 10. It must be read before the append raises it.
    mOrder.push_back(int(mTable.rowCount()));
    mTable.append(row);
    updateCollationKeys(mTable.rowCount() - 1);
    endInsertRows();
}

void cvxFilmsModel::AppendRows(QList<cvxFilmListRow>&& rows)
{
    // An empty insertion would announce a last row before the first.
    if (rows.isEmpty())
        return;
    const int at = rowCount();
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    for (const cvxFilmListRow& row : std::as_const(rows)) {
        mOrder.push_back(int(mTable.rowCount()));
        mTable.append(row);
        updateCollationKeys(mTable.rowCount() - 1);
    }
    rows.clear();
    endInsertRows();
}

// Leaves the row at its place even if its sort value changed; a place outside the list is ignored.
void cvxFilmsModel::RewriteRow(int row, cvxFilmListRow values)
{
    if (row < 0 || row >= rowCount())
        return;
    mTable.rewrite(at(row), values);
    updateCollationKeys(at(row));
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool cvxFilmsModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    // Only the link to the table row goes, so the other table row numbers in mOrder, and the
    // cached keys, still hold.
    mOrder.erase(mOrder.begin() + row, mOrder.begin() + row + count);
    endRemoveRows();
    return true;
}

qint64 cvxFilmsModel::RowID(int row) const
{
    return row >= 0 && row < rowCount() ? mTable.ids[at(row)] : -1;
}

QString cvxFilmsModel::SortKey(int row) const
{
    return row >= 0 && row < rowCount() ? mTable.sortKeys.at(at(row)).toString() : QString();
}

cvxFilmListRow::State cvxFilmsModel::RowState(int row) const
{
    return row >= 0 && row < rowCount() ? mTable.states[at(row)] : cvxFilmListRow::State::None;
}

QString cvxFilmsModel::CellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return mTable.cells[size_t(column)].at(at(row)).toString();
}

// Builds a row without touching a model. The fields must be in column order with the empty key
// first, as Fields() gives them.
cvxFilmListRow cvxFilmsModel::RowFromRecord(const cvxDBRecord& record, const QStringList& fields,
                                            const cvxListSettings& settings)
{
    cvxFilmListRow row;
    row.id = record.ID;
    row.sortKey = record.GetSortValue(QStringLiteral("TitreVF"), settings.sortWithoutArticles).toString();
    row.state = cvxFilmListRow::StateOf(record.GetValue(QStringLiteral("Sortie")).toString(),
                                        record.GetValue(QStringLiteral("PretEnCours")).toString(),
                                        record.GetValue(QStringLiteral("FilmVu")).toString());
    const cvxListCellForms& forms = settings.forms;
    row.cells.resize(fields.size());
    // Starts at 1, as column 0 shows the state and has no text. An invalid value leaves its cell
    // empty.
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QVariant value = record.GetValue(fields[i]);
        if (value.isValid())
            row.cells[i] = forms.Format(cvxListCellForms::FormOf(fields[i]), value);
    }
    return row;
}

// Follows the same steps as order(): column value, title sort key, ID. A change to one must be
// made in the other, or single comparisons will disagree with the sorted list. Collator and keys
// are formed anew at each call, which order() avoids. Column 0 counts as Text here, but its cells
// are empty, so the title decides.
int cvxFilmsModel::Compare(int rowA, int rowB, int column, const cvxListCellForms& forms) const
{
    const Kind kind = KindOf(mFields.value(column));
    const QCollator collator = cvxTexts::listCollator(cvxTexts::interfaceLanguage());
    int result = kind == Kind::Text ? collator.compare(CellText(rowA, column), CellText(rowB, column))
                                    : compareCellKeys(kind, cellKey(kind, CellText(rowA, column), forms),
                                                      cellKey(kind, CellText(rowB, column), forms));
    if (result == 0)
        result = collator.compare(SortKey(rowA), SortKey(rowB));
    if (result == 0)
        result = compareIDs(RowID(rowA), RowID(rowB));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Returns the sorted table rows and leaves mOrder as it is. Keys are formed for every table row,
// even those no longer listed, because they are looked up by table row number.
std::vector<int> cvxFilmsModel::order(int column, Qt::SortOrder sortOrder, const cvxListCellForms& forms)
{
    const size_t n = mTable.rowCount();
    // The dot column has no texts: it goes by title.
    const Kind kind = mFields.value(column).isEmpty() ? Kind::Title : KindOf(mFields.value(column));
    const bool numbers = kind != Kind::Title && kind != Kind::Text;
    // Every key is formed once, not at each comparison.
    std::vector<CellKey> keys(numbers ? n : 0);
    const size_t threads = cvxThreads::count(keys.size(), 4096);
    const size_t chunk = (keys.size() + threads - 1) / threads;
    cvxThreads::run(threads, [&](size_t t) {
        for (size_t i = t * chunk; i < std::min(keys.size(), (t + 1) * chunk); ++i)
            keys[i] = cellKey(kind, mTable.cells[size_t(column)].at(i).toString(), forms);
    });
    // The titles are needed for every kind of column, since they break its ties.
    const CollationKeys& titles = collationKeys(mTitleKeys, -1);
    const CollationKeys* texts = kind == Kind::Text ? &collationKeys(mTextKeys, column) : nullptr;
    // Each row's rank, or its key, is found once here rather than at each comparison: the million
    // comparisons of a fill's sort then read it at the row's own place.
    const auto rowTexts = [&](const CollationKeys* cache) {
        RowTexts found;
        if (!cache)
            return found;
        // Ranks are preferred when known: comparing two integers costs less than comparing two
        // collation keys.
        if (!cache->ranks.empty()) {
            found.ranks.resize(n);
            for (size_t row = 0; row < n; ++row)
                found.ranks[row] = cache->ranks[cache->keyOf[row]];
        } else if (cache->keysInRowOrder) {
            found.keys = cache->keys.data();
        } else {
            found.ownKeys.reserve(n);
            for (size_t row = 0; row < n; ++row)
                found.ownKeys.push_back(cache->keys[cache->keyOf[row]]);
            // keys points into ownKeys of the same object. It stays good when the result is
            // returned, as moving a vector keeps its storage; a copied RowTexts would still point
            // into the first one.
            found.keys = found.ownKeys.data();
        }
        return found;
    };
    const RowTexts titleTexts = rowTexts(&titles);
    const RowTexts textTexts = rowTexts(texts);
    const auto compareTexts = [](const RowTexts& t, int a, int b) {
        return t.keys ? t.keys[a].compare(t.keys[b]) : threeWayOf(t.ranks[size_t(a)], t.ranks[size_t(b)]);
    };
    std::vector<int> rows = mOrder;
    // The titles, which break every tie, by ranks or by keys: the choice made once, not at each comparison.
    const auto sortBy = [&](const auto& compareTitles) {
        const auto compare = [&](int a, int b) {
            int result = numbers ? compareCellKeys(kind, keys[size_t(a)], keys[size_t(b)])
                                 : (texts ? compareTexts(textTexts, a, b) : 0);
            if (result == 0)
                result = compareTitles(a, b);
            if (result == 0)
                result = compareIDs(mTable.ids[size_t(a)], mTable.ids[size_t(b)]);
            return result;
        };
        if (sortOrder == Qt::AscendingOrder)
            sortRows(rows, [&](int a, int b) { return compare(a, b) < 0; });
        else
            sortRows(rows, [&](int a, int b) { return compare(a, b) > 0; });
    };
    if (const QCollatorSortKey* titleKeys = titleTexts.keys)
        sortBy([titleKeys](int a, int b) { return titleKeys[a].compare(titleKeys[b]); });
    else
        sortBy([&ranks = titleTexts.ranks](int a, int b) { return threeWayOf(ranks[size_t(a)], ranks[size_t(b)]); });
    // After a sort by number, price or date the rows don't follow any text, so no ranks can be
    // drawn from them.
    if (!numbers)
        rankKeys(texts ? mTextKeys : mTitleKeys, rows, sortOrder);
    return rows;
}

// Gives equal keys one rank and the next different key the next rank, so that later sorts compare
// integers. Keys sorted as A, B, B, C get 0, 1, 1, 2. Does nothing unless each key belongs to
// exactly one of the rows, as a key not met would have no rank.
void cvxFilmsModel::rankKeys(CollationKeys& cache, const std::vector<int>& rows, Qt::SortOrder sortOrder)
{
    // Every key once among the rows, which go in the keys' order.
    const size_t n = cache.keys.size();
    if (!cache.ranks.empty() || rows.size() != n || n == 0)
        return;
    // Keys made for the rows, one each, are each among them once.
    if (!cache.keysInRowOrder) {
        std::vector<bool> seen(n);
        for (const int row : rows) {
            const quint32 key = cache.keyOf[size_t(row)];
            if (seen[key])
                return;
            seen[key] = true;
        }
    }
    // Where the key differs from the one before it in ascending order, found on a few threads.
    const bool ascending = sortOrder == Qt::AscendingOrder;
    const auto keyAt = [&](size_t i) {
        // Reads the rows backwards after a descending sort, so ranks rise with the keys either
        // way.
        return cache.keyOf[size_t(rows[ascending ? i : n - 1 - i])];
    };
    // Bytes rather than std::vector<bool>, whose packed bits would make threads write to the same
    // byte at the edges of their shares.
    std::vector<quint8> differs(n);
    const size_t threads = cvxThreads::count(n, 8192);
    const size_t chunk = (n + threads - 1) / threads;
    cvxThreads::run(threads, [&](size_t t) {
        // Position 0 has none before it: it is skipped and its zero makes the first rank 0.
        for (size_t i = std::max<size_t>(t * chunk, 1); i < std::min(n, (t + 1) * chunk); ++i)
            differs[i] = cache.keys[keyAt(i)].compare(cache.keys[keyAt(i - 1)]) != 0;
    });
    std::vector<quint32> ranks(n);
    quint32 rank = 0;
    for (size_t i = 0; i < n; ++i) {
        rank += differs[i];
        ranks[keyAt(i)] = rank;
    }
    cache.ranks = std::move(ranks);
}

// Moves the persistent indexes along with their films, so that selection and current row stay on
// them. A column outside the list, such as -1, changes nothing, not even the remembered sort.
void cvxFilmsModel::sort(int column, Qt::SortOrder sortOrder)
{
    if (column < 0 || column >= columnCount())
        return;
    mSortColumn = column;
    mSortOrder = sortOrder;
    std::vector<int> newOrder = order(column, sortOrder, mSettings.forms);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each table row now shows.
    std::vector<int> newRowOf(mTable.rowCount());
    // Turns the new order round: if it is {2, 0, 1}, table row 2 shows at 0, row 0 at 1 and row 1
    // at 2. Table rows no longer listed keep 0, which is never looked up.
    for (size_t to = 0; to < newOrder.size(); ++to)
        newRowOf[size_t(newOrder[to])] = int(to);
    // Read after the signal, as views and proxies may create persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // at() must still see the old mOrder here, so the new one is put in place only after this
    // loop.
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[at(index.row())], index.column());
    mOrder = std::move(newOrder);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
// Brings a cache up to date for the table's present rows by the cheapest way: as it stands if
// current, by matching spans if the texts share its buffer, or from nothing. On return keyOf has
// an entry for every table row. column is -1 for the title sort keys.
cvxFilmsModel::CollationKeys& cvxFilmsModel::collationKeys(CollationKeys& cache, int column)
{
    const QString language = cvxTexts::interfaceLanguage();
    const cvxFilmListTable::Column& texts = column < 0 ? mTable.sortKeys : mTable.cells[size_t(column)];
    const size_t n = mTable.rowCount();
    const bool sameTexts = cache.column == column && cache.language == language;
    if (cache.current && sameTexts && cache.keyOf.size() == n)
        return cache;
    std::vector<size_t> missing;
    if (sameTexts && sameBuffer(cache.keysOf.text, texts.text)) {
        if (cache.bySpan.empty()) {
            cache.bySpan.reserve(cache.keysOf.spans.size());
            for (size_t k = 0; k < cache.keysOf.spans.size(); ++k)
                if (cache.keysOf.spans[k].start != kNoSpan.start)
                    cache.bySpan.emplace_back(spanNumber(cache.keysOf.spans[k]), quint32(k));
            // Appended rows come in the order of their texts: sorted already, but for rewrites.
            if (!std::is_sorted(cache.bySpan.begin(), cache.bySpan.end()))
                std::sort(cache.bySpan.begin(), cache.bySpan.end());
        }
        cache.keyOf.assign(n, 0);
        cache.keysInRowOrder = true;
        for (size_t row = 0; row < n; ++row) {
            const quint64 span = spanNumber(texts.spans[row]);
            const auto found =
                std::lower_bound(cache.bySpan.begin(), cache.bySpan.end(), std::pair<quint64, quint32>{span, 0});
            if (found != cache.bySpan.end() && found->first == span) {
                cache.keyOf[row] = found->second;
                cache.keysInRowOrder = cache.keysInRowOrder && found->second == row;
            } else {
                missing.push_back(row);
            }
        }
        // Matching places aren't enough: there must also be as many keys as rows. Three rows that
        // match the first three of five keys don't qualify.
        cache.keysInRowOrder = cache.keysInRowOrder && missing.empty() && cache.keys.size() == n;
    } else {
        cache = {};
        cache.column = column;
        cache.language = language;
        cache.collator = cvxTexts::listCollator(language);
        // QString shares its data, so this holds the buffer without copying the texts, and a later
        // write to the table detaches from it.
        cache.keysOf.text = texts.text;
        cache.keysOf.spans.reserve(n);
        cache.keyOf.resize(n);
        std::iota(cache.keyOf.begin(), cache.keyOf.end(), quint32(0));
        cache.keysInRowOrder = true;
        missing.resize(n);
        std::iota(missing.begin(), missing.end(), size_t(0));
    }
    if (!missing.empty()) {
        const size_t first = cache.keys.size();
        // QCollatorSortKey has no default constructor, so the new places are filled with the key
        // of an empty text until makeCollationKeys overwrites them. New keys go at the end, which
        // keeps the numbers in keyOf valid: with 5 keys held, the first missing row gets key 5.
        cache.keys.resize(first + missing.size(), cache.collator.sortKey(QString()));
        for (size_t i = 0; i < missing.size(); ++i) {
            cache.keyOf[missing[i]] = quint32(first + i);
            cache.keysOf.spans.push_back(texts.spans[missing[i]]);
        }
        makeCollationKeys(texts, missing, cache.keys.data() + first, language, cache.collator);
        // Neither covers the keys just added; both are made again when needed.
        cache.bySpan.clear();
        cache.ranks.clear();
    }
    cache.current = true;
    return cache;
}

void cvxFilmsModel::forgetCollationKeys()
{
    mTitleKeys = {};
    mTextKeys = {};
}

// Must run after the table row is written, since it reads the new text. An appended row must come
// right after the last one the cache knows; a cache that lags further is dropped. One that isn't
// current is left for collationKeys to check at the next sort.
void cvxFilmsModel::updateCollationKeys(size_t row)
{
    for (CollationKeys* cache : {&mTitleKeys, &mTextKeys}) {
        if (!cache->current)
            continue;
        if (row > cache->keyOf.size()) {
            *cache = {};
            continue;
        }
        const cvxFilmListTable::Column& texts =
            cache->column < 0 ? mTable.sortKeys : mTable.cells[size_t(cache->column)];
        // The row's text was written since the keys were made: into a buffer of its own.
        cache->keys.push_back(cache->collator.sortKey(texts.at(row).toString()));
        cache->keysOf.spans.push_back(kNoSpan);
        cache->ranks.clear();
        cache->keysInRowOrder = false;
        const auto key = quint32(cache->keys.size() - 1);
        if (row < cache->keyOf.size())
            cache->keyOf[row] = key;
        else
            cache->keyOf.push_back(key);
    }
}

void cvxFilmsModel::Resort()
{
    sort(mSortColumn, mSortOrder);
}

int cvxFilmsModel::rowCount(const QModelIndex& parent) const
{
    // Counts the listed rows, not the table's. A valid parent has no children, as the model is
    // flat.
    return parent.isValid() ? 0 : int(mOrder.size());
}

int cvxFilmsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mFields.size());
}

QVariant cvxFilmsModel::data(const QModelIndex& index, int role) const
{
    // Turns away indexes that are invalid, out of range or of another model, so the lookups below
    // need no bounds checks.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const size_t row = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QString() : mTable.cells[size_t(index.column())].at(row).toString();
    case Qt::DecorationRole:
        if (index.column() == 0 && mTable.states[row] != cvxFilmListRow::State::None)
            return statePicture(mTable.states[row]);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(mAlignments.value(index.column()) | Qt::AlignVCenter);
    case IDRole:
        return mTable.ids[row];
    case SortKeyRole:
        return mTable.sortKeys.at(row).toString();
    case StateRole:
        return int(mTable.states[row]);
    default:
        return {};
    }
}

QVariant cvxFilmsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class; past this test the section is a
    // valid place in mHeaders and mAlignments.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return mHeaders[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(mAlignments[section] | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags cvxFilmsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
