#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// Checks on what a screenshot shows, so that a test that grabs a window can fail.
namespace cvxTest {

// The colour most pixels of the picture have: a window's ground.
[[nodiscard]] QColor groundColour(const QImage& image);
// How many pixels differ from that colour by more than the tolerance on a channel: text, lines,
// pictures drawn on the ground.
[[nodiscard]] qsizetype pixelsOffGround(const QImage& image, const QColor& ground, int tolerance = 40);
// How many pixels are of a warning red (red over 140, green and blue under 90): text drawn so.
[[nodiscard]] qsizetype warningRedPixels(const QImage& image);

// grabToPng, and the picture has a ground of that appearance (dark: lightness under 100 of 255;
// light: over 150) with at least minimumDrawn pixels drawn on it. Returns the path.
QString grabToPngChecked(QWidget* widget, const QString& name, bool dark, qsizetype minimumDrawn = 200);

} // namespace cvxTest
