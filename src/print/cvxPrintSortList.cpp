/*
 * Orders rows of text cells on up to three sort keys, each compared either as a number or through
 * the collator of the list's language. Headings must be set before Sort() or a comparison, because
 * they decide both how many keys count and which of them are numeric. Sort() and LBTri_CompareRows
 * follow the same rules: column 1, then column 2, then column 3, the first two with a direction of
 * their own and the third ascending. Column 0 is carried along but not compared.
 */
#include "cvxPrintSortList.h"

#include "cvxTexts.h"
#include "cvxTextsLocale.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>
#include <vector>

// The language, its collator and both directions survive, so a refilled list sorts under the same
// settings.
void cvxPrintSortList::Clear()
{
    mHeadings.clear();
    mNumeric.clear();
    mRows.clear();
}

void cvxPrintSortList::SetHeadings(const QStringList& headings)
{
    mHeadings = headings;
    // Kept in step with mHeadings: Sort() expects one entry here for each heading, at the same
    // index.
    mNumeric.clear();
    for (const QString& h : headings)
        mNumeric.append(IsNumericKey(h));
}

void cvxPrintSortList::AddRow(const QStringList& cells)
{
    mRows.append(cells);
}

QString cvxPrintSortList::Cell(qsizetype row, qsizetype column) const
{
    const QStringList& r = mRows.at(row);
    // A row shorter than the column asked for reads as an empty text; the row itself must exist.
    return column < r.size() ? r.at(column) : QString();
}

void cvxPrintSortList::SetLanguage(const QString& language)
{
    mLanguage = language;
    // Dropped so that the next call to Collator() builds one for the new language.
    mCollator.reset();
}

const QCollator& cvxPrintSortList::Collator() const
{
    if (!mCollator)
        mCollator = cvxTexts::listCollator(mLanguage.isEmpty() ? cvxTexts::interfaceLanguage() : mLanguage);
    return *mCollator;
}

bool cvxPrintSortList::IsNumericKey(const QString& heading)
{
    static const QStringList numeric{QStringLiteral("ID"),         QStringLiteral("Duree"),
                                     QStringLiteral("EntreePrix"), QStringLiteral("SortiePrix"),
                                     QStringLiteral("IDEmprunt"),  QStringLiteral("NombreSupport"),
                                     QStringLiteral("Note")};
    return numeric.contains(heading);
}

double cvxPrintSortList::NumberOf(const QString& cell)
{
    // The longest leading part that reads as a decimal number: optional blanks and sign, digits,
    // then "." and digits.
    const QString t = cell.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    // isDigit() also accepts the digits of other scripts, hence the limit to ASCII.
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
        ++i;
    bool anyDigit = i > digitsStart;
    if (i < t.size() && t.at(i) == u'.') {
        qsizetype j = i + 1;
        while (j < t.size() && t.at(j).isDigit() && t.at(j).unicode() < 128)
            ++j;
        if (j > i + 1)
            anyDigit = true;
        i = j;
    }
    // "-12.5 min" gives -12.5, "12,5" gives 12 and ".5" gives 0.5; a lone "-" or "." has no digit
    // and gives 0.
    if (!anyDigit)
        return 0;
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0;
}

int cvxPrintSortList::CompareColumn(const QStringList& a, const QStringList& b, qsizetype column) const
{
    const QString ca = column < a.size() ? a.at(column) : QString();
    const QString cb = column < b.size() ? b.at(column) : QString();
    if (column < mNumeric.size() && mNumeric.at(column)) {
        const double na = NumberOf(ca);
        const double nb = NumberOf(cb);
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    const int c = Collator().compare(ca, cb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int cvxPrintSortList::LBTri_CompareRows(qsizetype a, qsizetype b) const
{
    const QStringList& ra = mRows.at(a);
    const QStringList& rb = mRows.at(b);
    const qsizetype columns = mHeadings.size();
    if (columns < 2)
        return 0;
    int c = CompareColumn(ra, rb, 1);
    if (c != 0)
        return int(c * sensTriCritere1);
    if (columns == 2)
        return 0;
    c = CompareColumn(ra, rb, 2);
    if (c != 0)
        return int(c * sensTriCritere2);
    if (columns == 3)
        return 0;
    return CompareColumn(ra, rb, 3);
}

void cvxPrintSortList::Sort()
{
    // The keys are read once: numbers parsed, texts turned into collation keys, so that each
    // comparison is the same as LBTri_CompareRows without redoing that work.
    const qsizetype keys = qMin<qsizetype>(3, qMax<qsizetype>(0, mHeadings.size() - 1));
    const QCollator& collator = Collator();
    std::vector<double> numbers[3];
    std::vector<QCollatorSortKey> texts[3];
    for (qsizetype k = 0; k < keys; ++k) {
        // Only one of the two vectors is filled for a key, with one element per row, so that row
        // numbers index it directly.
        if (mNumeric.at(k + 1))
            numbers[k].reserve(size_t(mRows.size()));
        else
            texts[k].reserve(size_t(mRows.size()));
        for (const QStringList& row : std::as_const(mRows)) {
            const QString cell = k + 1 < row.size() ? row.at(k + 1) : QString();
            if (mNumeric.at(k + 1))
                numbers[k].push_back(NumberOf(cell));
            else
                texts[k].push_back(collator.sortKey(cell));
        }
    }
    const auto compare = [&](size_t a, size_t b, qsizetype k) {
        if (mNumeric.at(k + 1))
            return numbers[k][a] < numbers[k][b] ? -1 : (numbers[k][a] > numbers[k][b] ? 1 : 0);
        const int c = texts[k][a].compare(texts[k][b]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    const qint64 sens[3] = {sensTriCritere1, sensTriCritere2, 1};
    std::vector<qsizetype> order(size_t(mRows.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < keys; ++k) {
            const int c = compare(size_t(a), size_t(b), k);
            // With a direction of -1, a larger first value gives 1 * -1 = -1, so it goes before
            // the smaller one.
            if (c != 0)
                return c * sens[k] < 0;
        }
        // Equal rows must answer false both ways: std::stable_sort needs a strict order, and this
        // is what keeps them as added.
        return false;
    });
    QList<QStringList> sorted;
    sorted.reserve(mRows.size());
    // order holds each index once, so no row is moved from twice.
    for (qsizetype i : order)
        sorted.append(std::move(mRows[i]));
    mRows = std::move(sorted);
}
