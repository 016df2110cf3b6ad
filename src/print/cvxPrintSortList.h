#pragma once

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The list through which a print run orders its entries (LBTri): one row per entry, cell 0 the
// film's ID, then the sort keys under headings that name them. A row may hold one cell more than
// there are headings; that cell takes no part in the sort.
class cvxPrintSortList
{
public:
    void Clear();
    void SetHeadings(const QStringList& headings);
    [[nodiscard]] const QStringList& Headings() const { return mHeadings; }
    void AddRow(const QStringList& cells);
    [[nodiscard]] qsizetype RowCount() const { return mRows.size(); }
    [[nodiscard]] const QStringList& Row(qsizetype i) const { return mRows.at(i); }
    [[nodiscard]] QString Cell(qsizetype row, qsizetype column) const;

    // Negative when row a goes before row b, positive after, 0 when they are equal.
    [[nodiscard]] int LBTri_CompareRows(qsizetype a, qsizetype b) const;
    // Rows equal on every key keep the order in which they were added.
    void Sort();

    qint64 sensTriCritere1 = 1;
    qint64 sensTriCritere2 = 1;
    // Texts go in the film list's order for that language; the interface language's unless set.
    void SetLanguage(const QString& language);

    // Headings whose cells compare as numbers.
    [[nodiscard]] static bool IsNumericKey(const QString& heading);
    // The number a cell starts with ("." as decimal mark); 0 when it starts with none.
    [[nodiscard]] static double NumberOf(const QString& cell);

private:
    [[nodiscard]] int CompareColumn(const QStringList& a, const QStringList& b, qsizetype column) const;
    [[nodiscard]] const QCollator& Collator() const;

    QStringList mHeadings;
    QList<QStringList> mRows;
    QList<bool> mNumeric;
    QString mLanguage;
    mutable std::optional<QCollator> mCollator;
};
