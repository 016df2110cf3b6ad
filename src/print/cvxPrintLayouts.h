#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The columns of the list printouts: the six built-in layouts, the three loan printouts, and the
// percentages of a column template.
namespace cvxPrintLayouts {

struct Column
{
    QString field; // the film field the layout prints there; empty for the loan headings
    QString label;
    qint64 percent = 0;
};

// The six layout keys, in menu order.
[[nodiscard]] const QStringList& Keys();
// The layout's columns; empty for a key that is none of the six.
[[nodiscard]] QList<Column> Layout(const QString& nomTheme);
// The menu text: the column labels joined by "-".
[[nodiscard]] QString MenuText(const QString& nomTheme);

[[nodiscard]] QList<Column> PretsEnCours();
[[nodiscard]] QList<Column> Emprunteurs();
[[nodiscard]] QList<Column> FilmsEmpruntes();

// The number a width field starts with ("150" 150, "1*" 1, anything else 0).
[[nodiscard]] qint64 WidthValue(const QString& field);

// The percentages of the printed columns of a template: widths 2..n against their total, for
// min(columns, widths - 1) columns. A total of 0 gives equal shares.
[[nodiscard]] QList<qint64> TemplatePercents(const QString& largeurs, qsizetype columns);

// The x of each column on a base width: the sum of the truncated widths before it.
[[nodiscard]] QList<qint64> ColumnStarts(const QList<qint64>& percents, qint64 base);

} // namespace cvxPrintLayouts
