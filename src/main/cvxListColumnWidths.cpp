/*
 * Works in two passes: the first settles the pixel widths and adds up the shares, the second
 * divides what the pixels leave, which is known only then.
 */
#include "cvxListColumnWidths.h"

#include <QStringList>

#include <algorithm>

QList<int> cvxListColumnWidths::Resolve(const QString& widths, const QList<int>& minimums, int available)
{
    const QStringList entries = widths.split(QLatin1Char(','));
    const qsizetype columns = minimums.size();
    // -1 marks a column that takes a share; a settled pixel width is 0 or more.
    QList<int> fixed(columns, -1);
    QList<double> shares(columns, 0);
    double totalShares = 0;
    int used = 0;
    for (qsizetype i = 0; i < columns; ++i) {
        QString entry = i < entries.size() ? entries[i].trimmed() : QString();
        if (entry.startsWith(QLatin1Char('-')))
            entry.remove(0, 1);
        bool ok = false;
        if (entry.endsWith(QLatin1Char('*'))) {
            const QString count = entry.chopped(1).trimmed();
            const double share = count.isEmpty() ? 1 : count.toDouble(&ok);
            shares[i] = count.isEmpty() || (ok && share > 0) ? share : 1;
        } else {
            const int pixels = entry.toInt(&ok);
            if (ok && pixels >= 0) {
                fixed[i] = std::max(pixels, minimums[i]);
                used += fixed[i];
                continue;
            }
            shares[i] = 1;
        }
        totalShares += shares[i];
    }
    const int left = std::max(0, available - used);
    QList<int> result(columns);
    // "100,1*,2*" with minimums of 20 and 400 available leaves 300 for 3 shares: 100, 100 and 200.
    // With pixel widths alone totalShares is 0, but the division is then not reached.
    for (qsizetype i = 0; i < columns; ++i)
        result[i] = fixed[i] >= 0 ? fixed[i] : std::max(minimums[i], int(left * shares[i] / totalShares));
    return result;
}
