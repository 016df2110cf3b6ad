/*
 * Paints a flat button by itself and reports a press as Action. Its paint and press handlers
 * replace those of cvxCanvas without calling them, so the backdrop and the Paint and MouseDown
 * signals play no part here. The appearance is read at each paint and picks the colours and the
 * icon together.
 */
#include "cvxButton.h"

#include "cvxAnchors.h"
#include "cvxAppearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kArc = 5;  // corner arcs 5 wide and 5 high
constexpr int kGrowth = 5; // added to the laid-out height at open
constexpr int kCaptionLift = 10;

} // namespace

cvxButton::cvxButton(QWidget* parent)
    : cvxCanvas(parent)
{
}

void cvxButton::opening()
{
    // cvxCanvas::open() runs this once, so later shows don't add the growth again: a height of 30
    // becomes 35 and stays so.
    cvxAnchors::setGeometry(this, geometry().adjusted(0, 0, 0, kGrowth));
}

void cvxButton::paintEvent(QPaintEvent*)
{
    const bool dark = cvxAppearance::isDarkMode();
    const qreal w = width();
    const qreal h = height();
    QPainter g(this);
    const QColor face = dark ? QColor(0x44, 0x44, 0x44) : QColor(0xFF, 0xFF, 0xFF);
    const QColor border = dark ? QColor(0x66, 0x66, 0x66) : QColor(0xCC, 0xCC, 0xCC);
    if (mrounded) {
        // Smoothed arcs; the outline runs through the middle of the edge pixels.
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // addRoundedRect takes radii, so an arc 5 wide needs 2.5.
        shape.addRoundedRect(QRectF(0, 0, w, h), kArc / 2, kArc / 2);
        g.fillPath(shape, face);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), kArc / 2, kArc / 2);
        g.strokePath(outline, QPen(border, 1));
        g.setRenderHint(QPainter::Antialiasing, false);
    } else {
        g.fillRect(rect(), face);
        g.setPen(border);
        // A one-pixel outline reaches one pixel past the rectangle's width and height; shrinking
        // by 1 keeps the right and bottom edges visible.
        g.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    // A caption lifts the icon by 5: in a button 60 high, an icon 32 high starts at 9 instead of
    // 14, and the caption's baseline lies at 50.
    const qreal offset = mCaption.isEmpty() ? 0 : 5;
    const QPixmap& icon = dark ? mdarkModeIcon : mlightModeIcon;
    // A button whose command can't run yet shows a faded icon.
    if (!isEnabled())
        g.setOpacity(0.35);
    if (!icon.isNull()) {
        const QSizeF size = icon.deviceIndependentSize();
        g.drawPixmap(QPointF((w - size.width()) / 2, (h - size.height()) / 2 - offset), icon);
    }

    if (!mCaption.isEmpty()) {
        g.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(g.font());
        g.drawText(QPointF((w - metrics.horizontalAdvance(mCaption)) / 2, h - kCaptionLift), mCaption);
    }
}

void cvxButton::mousePressEvent(QMouseEvent* event)
{
    emit Action();
    // An ignored press goes on to the parent widget.
    event->ignore();
}
