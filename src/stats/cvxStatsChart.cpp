/*
 * Computes the pie's slices and colours and the legend's texts as plain functions that share no
 * state, so they can be called in any order.
 */
#include "cvxStatsChart.h"

namespace cvxStatsChart {

QColor CouleurTranche(int i)
{
    return QColor(255 - 15 * i, 245 - 10 * i, 235 - 10 * i);
}

QList<Slice> Parts(const QList<double>& pourcentages)
{
    QList<Slice> slices;
    double start = kStartAngle;
    for (const double p : pourcentages) {
        const double span = kFullTurn * p / 100.0;
        // Shares of 50 and 25 give spans of 3.14 and 1.57 radians, starting at -1.57 and 1.57.
        slices.append({start, span});
        start += span;
    }
    return slices;
}

QString LibelleCourt(const QString& label)
{
    return label.size() > kLongestLabel ? label.left(kLongestLabel) + QStringLiteral("...") : label;
}

QString TexteLegende(const QString& label, double pourcentage, qint64 compteur, bool enPourcentage)
{
    if (enPourcentage)
        return label + QStringLiteral(" (") + QString::number(pourcentage, 'f', 1) + QStringLiteral("%)");
    return label + QStringLiteral(" (") + QString::number(compteur) + QLatin1Char(')');
}

} // namespace cvxStatsChart
