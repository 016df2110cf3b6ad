#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The pie chart's geometry and colours, and the legend's texts.
namespace cvxStatsChart {

inline constexpr double kStartAngle = -1.57; // radians, clockwise from the x axis
inline constexpr double kFullTurn = 6.28;
inline constexpr int kMargin = 6;
inline constexpr int kLongestLabel = 30;

// The colour of entry i (0 to 10), for its slice and its swatch.
[[nodiscard]] QColor CouleurTranche(int i);

struct Slice
{
    double start = 0; // radians, clockwise on the screen
    double span = 0;
};

// One slice per share, in entry order, from the start angle.
[[nodiscard]] QList<Slice> Parts(const QList<double>& pourcentages);

// A label cut to 30 characters with "..." after; shorter ones and cut ones stay as they are.
[[nodiscard]] QString LibelleCourt(const QString& label);

// "label (37.5%)" with percentages, "label (12)" with values.
[[nodiscard]] QString TexteLegende(const QString& label, double pourcentage, qint64 compteur, bool enPourcentage);

} // namespace cvxStatsChart
