/*
 * Paints a caption centred across a filled band, in a font of fixed pixel size.
 */
#include "cvxTopTitle.h"

#include <QPainter>

cvxTopTitle::cvxTopTitle(QWidget* parent)
    : cvxCanvas(parent)
{
}

void cvxTopTitle::setCaption(const QString& caption)
{
    mCaption = caption;
    update();
}

void cvxTopTitle::setTextColor(const QColor& color)
{
    mTextcolor = color;
    update();
}

void cvxTopTitle::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    g.setPen(QColor(0xFF, 0xFF, 0xFF));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    font.setBold(true);
    g.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal x = (width() - metrics.horizontalAdvance(mCaption)) / 2;
    // Height less ascent is the descent: with 27, 22 and a band 40 high, the baseline is at 5 + 20
    // + 3 = 28.
    const qreal y = (metrics.height() - metrics.ascent()) + height() / 2.0 + 3;
    g.drawText(QPointF(x, y), mCaption);
}
