/*
 * Paints a filled strip, a line along its top and three messages on one baseline. Colours are
 * chosen at each paint, so a repaint is enough to follow a change of appearance.
 */
#include "cvxStatusBar.h"

#include "cvxAppearance.h"

#include <QPainter>

namespace {

// Measured from the top of the strip, whatever its height.
constexpr qreal kBaseline = 17;

} // namespace

cvxStatusBar::cvxStatusBar(QWidget* parent)
    : cvxCanvas(parent)
{
}

void cvxStatusBar::setLeftMessage(const QString& message)
{
    mleftMessage = message;
    update();
}

void cvxStatusBar::setCenterMessage(const QString& message)
{
    mcenterMessage = message;
    update();
}

void cvxStatusBar::setRightMessage(const QString& message)
{
    mrightMessage = message;
    update();
}

void cvxStatusBar::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const qreal w = width();
    g.fillRect(rect(), cvxAppearance::isDarkMode() ? palette().color(QPalette::Window) : QColor(0xD0, 0xD0, 0xD0));
    g.setPen(cvxAppearance::isDarkMode() ? QColor(0x55, 0x55, 0x55) : QColor(0xA5, 0xA4, 0xA5));
    g.drawLine(0, 0, width(), 0);

    g.setPen(cvxAppearance::isDarkMode() ? palette().color(QPalette::WindowText) : QColor(0x66, 0x66, 0x66));
    // Taken from the painter's own font, so that the measured widths match the drawn text.
    const QFontMetricsF metrics(g.font());
    // Right, centre, then left: a long left message lies over the others.
    g.drawText(QPointF(w - metrics.horizontalAdvance(mrightMessage) - 5, kBaseline), mrightMessage);
    // A message 100 wide in a strip of 800 starts at 350; one wider than the strip starts left of
    // it and is cut at both ends.
    g.drawText(QPointF((w - metrics.horizontalAdvance(mcenterMessage)) / 2, kBaseline), mcenterMessage);
    g.drawText(QPointF(5, kBaseline), mleftMessage);
}
