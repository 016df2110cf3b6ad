/*
 * Draws a word-wrapped message in the text colour of the current appearance, which is looked up at
 * each paint. The setters only store their value and ask for a repaint.
 */
#include "cvxRoundedMessage.h"

#include "cvxAppearance.h"

#include <QPainter>

#include <limits>

namespace {

// Kept free on the right as well: the text area is the width less twice this.
constexpr qreal kLeft = 10;
constexpr qreal kFirstBaseline = 15;

} // namespace

cvxRoundedMessage::cvxRoundedMessage(QWidget* parent)
    : cvxCanvas(parent)
{
}

void cvxRoundedMessage::setText(const QString& text)
{
    mText = text;
    update();
}

void cvxRoundedMessage::setLightModeTextColor(const QColor& color)
{
    mLightModeTextcolor = color;
    update();
}

void cvxRoundedMessage::setDarkModeTextColor(const QColor& color)
{
    mDarktModeTextcolor = color;
    update();
}

void cvxRoundedMessage::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setPen(cvxAppearance::isDarkMode() ? mDarktModeTextcolor : mLightModeTextcolor);
    QFont font = g.font();
    font.setPixelSize(12);
    g.setFont(font);
    // Measured on the font just set, as the area's top depends on it: with an ascent of 11 it is
    // 4, which puts the first baseline at 15.
    const QFontMetricsF metrics(font);
    // Word-wrapped from the first baseline down; the control's edge cuts what runs past it.
    const QRectF area(kLeft, kFirstBaseline - metrics.ascent(), width() - 2 * kLeft,
                      std::numeric_limits<int>::max() / 2);
    g.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, mText);
    emit Paint(g);
}
