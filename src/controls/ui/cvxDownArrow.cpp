#include "cvxDownArrow.h"

#include "cvxAppearance.h"
#include "cvxPictures.h"

#include <QPainter>

cvxDownArrow::cvxDownArrow(QWidget* parent)
    : cvxCanvas(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void cvxDownArrow::paintEvent(QPaintEvent*)
{
    const QPixmap arrow = cvxAppearance::isDarkMode() ? cvxPictures::DownArrow_DM() : cvxPictures::DownArrow();
    if (arrow.isNull())
        return;
    const QSizeF size = arrow.deviceIndependentSize();
    QPainter g(this);
    g.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), arrow);
}
