/*
 * Draws the backdrop and, while the pointer is inside, a frame over it; entering and leaving each
 * ask for a repaint.
 */
#include "cvxSelectPict.h"

#include <QMouseEvent>
#include <QPainter>

cvxSelectPict::cvxSelectPict(QWidget* parent)
    : cvxCanvas(parent)
{
}

void cvxSelectPict::opening()
{
    bMouseIn = false;
}

void cvxSelectPict::enterEvent(QEnterEvent*)
{
    bMouseIn = true;
    update();
}

void cvxSelectPict::leaveEvent(QEvent*)
{
    bMouseIn = false;
    update();
}

void cvxSelectPict::mousePressEvent(QMouseEvent* event)
{
    emit Action();
    event->accept();
}

void cvxSelectPict::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (!backdrop().isNull())
        g.drawPixmap(QPoint(0, 0), backdrop());
    if (bMouseIn) {
        g.setPen(QColor(0, 0, 0));
        // A one-pixel pen reaches one pixel past the rectangle's size, hence the -1.
        g.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
}
