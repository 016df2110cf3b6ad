/*
 * Paints a backdrop and turns widget events into signals, with a one-time opening step set off by
 * the window or by the first show event.
 */
#include "cvxCanvas.h"

#include <QMouseEvent>
#include <QPainter>

cvxCanvas::cvxCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void cvxCanvas::setBackdrop(const QPixmap& picture)
{
    mBackdrop = picture;
    update();
}

void cvxCanvas::open()
{
    if (mOpened)
        return;
    // Set before opening() runs, so an open() or show event arriving during it returns at once.
    mOpened = true;
    opening();
    emit Open();
}

void cvxCanvas::showEvent(QShowEvent*)
{
    open();
}

void cvxCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (!mBackdrop.isNull())
        g.drawPixmap(QPoint(0, 0), mBackdrop);
    emit Paint(g);
}

void cvxCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(p.x(), p.y());
}

void cvxCanvas::enterEvent(QEnterEvent*)
{
    emit MouseEnter();
}

void cvxCanvas::leaveEvent(QEvent*)
{
    emit MouseExit();
}
