/*
 * Turns pointer drags, calls and docking into one checked move of the bar. A press records the
 * pointer's screen position, each pointer move passes the difference to moveBy, and moveBy tests
 * the limits, moves the bar, drops any docked state and then shifts the four lists of controls.
 * Dock goes through the same moveBy, so the same limits and signals apply there. The axis is set
 * in opening, which has to run before the first move.
 */
#include "imSplitter.h"

#include "cvxAnchors.h"
#include "cvxSplitterRules.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

imSplitter::imSplitter(QWidget* parent)
    : cvxCanvas(parent)
{
}

void imSplitter::AddControl(QWidget* control, bool before)
{
    (before ? CtrlArrayBefore : CtrlArrayAfter).append(control);
}

void imSplitter::AddControlNoResize(QWidget* control, bool before)
{
    (before ? CtrlArrayBeforeNoResize : CtrlArrayAfterNoResize).append(control);
}

qint64 imSplitter::position() const
{
    return IsHorizontalSplitter ? y() : x();
}

qint64 imSplitter::extent() const
{
    const QWidget* window = parentWidget();
    if (!window)
        return 0;
    return IsHorizontalSplitter ? window->height() : window->width();
}

void imSplitter::MoveSplitter(qint64 dx, qint64 dy)
{
    // A zero asked for by code means no move on that axis: only a drag follows the pointer.
    moveBy(dx, dy, QCursor::pos());
}

bool imSplitter::moveBy(qint64 dx, qint64 dy, QPoint pointer)
{
    if (dx == 0 && dy == 0)
        return false;
    const qint64 d = IsHorizontalSplitter ? dy : dx;
    const qint64 target = position() + d;
    // A refused move leaves lastX and lastY alone, so the distance keeps counting from the last
    // accepted place. With the bar at 100 and a minimum of 80, a pull of 30 is refused, and easing
    // back to 15 puts it at 85.
    if (!cvxSplitterRules::accepts(target, mMinBeforeArea, mMinAfterArea, extent()))
        return false;
    QRect r = geometry();
    if (IsHorizontalSplitter)
        r.moveTop(int(target));
    else
        r.moveLeft(int(target));
    cvxAnchors::setGeometry(this, r);
    emit SplitterMoved(x(), y());

    lastX = pointer.x();
    lastY = pointer.y();
    if (mIsDocked) {
        mIsDocked = false;
        const bool wasBefore = mIsDockedPosition == DockedBefore;
        mIsDockedPosition = NotDocked;
        emit Undocked(wasBefore);
    }

    adjust(CtrlArrayBefore, d, false, true);
    adjust(CtrlArrayBeforeNoResize, d, true, false);
    adjust(CtrlArrayAfter, d, true, true);
    adjust(CtrlArrayAfterNoResize, d, true, false);
    return true;
}

// On the bar's axis: before-side controls grow by d, after-side ones move by d and shrink by it.
void imSplitter::adjust(const Controls& controls, qint64 d, bool move, bool resize) const
{
    const int delta = int(d);
    for (const QPointer<QWidget>& control : controls) {
        // QPointer turns null once its widget is destroyed, so a dead control is passed over.
        if (!control)
            continue;
        QRect r = control->geometry();
        if (IsHorizontalSplitter) {
            if (move)
                r.translate(0, delta);
            if (resize)
                r.setHeight(r.height() + (move ? -delta : delta));
        } else {
            if (move)
                r.translate(delta, 0);
            // An after-side control at 206, 300 wide, goes to 216 and 290 for a delta of 10, so
            // its far edge stays at 506.
            if (resize)
                r.setWidth(r.width() + (move ? -delta : delta));
        }
        cvxAnchors::setGeometry(control, r);
    }
}

void imSplitter::Dock(bool before)
{
    if (mIsDocked)
        return;
    // moveBy takes a displacement, so the bar's place is subtracted from the target. It returns
    // false for a displacement of zero, hence the separate test of d.
    const qint64 d = cvxSplitterRules::dockTarget(before, mMinBeforeArea, mMinAfterArea, extent()) - position();
    // Docked only where the bar really stands: at its target already, or once the move is accepted.
    if (d != 0 && !moveBy(IsHorizontalSplitter ? 0 : d, IsHorizontalSplitter ? d : 0, QCursor::pos()))
        return;
    mIsDocked = true;
    mIsDockedPosition = before ? DockedBefore : DockedAfter;
    emit Docked(before);
}

void imSplitter::opening()
{
    IsHorizontalSplitter = cvxSplitterRules::isHorizontal(width(), height());
    setCursor(IsHorizontalSplitter ? Qt::SplitVCursor : Qt::SplitHCursor);
    mIsDockedPosition = NotDocked;
}

void imSplitter::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (mHasBackColor)
        g.fillRect(rect(), mBackColor);
    // Handlers draw through this open painter, on top of the background.
    emit Paint(g);
}

void imSplitter::mousePressEvent(QMouseEvent* event)
{
    const QPoint pointer = event->globalPosition().toPoint();
    lastX = pointer.x();
    lastY = pointer.y();
    const QPoint p = event->position().toPoint();
    emit MouseDown(p.x(), p.y());
    event->accept();
}

void imSplitter::mouseMoveEvent(QMouseEvent* event)
{
    // Screen coordinates are needed because the bar moves under the pointer, which would shift its
    // local ones.
    const QPoint pointer = event->globalPosition().toPoint();
    moveBy(pointer.x() - lastX, pointer.y() - lastY, pointer);
    const QPoint p = event->position().toPoint();
    emit MouseDrag(p.x(), p.y());
}

void imSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit MouseUp(p.x(), p.y());
    if (mIsDocked)
        return;
    if (const auto end = cvxSplitterRules::releaseDock(position(), mDockBeforeSize, mDockAfterSize, extent()))
        Dock(*end);
}

void imSplitter::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (mIsDocked)
        return;
    if (const auto end = cvxSplitterRules::doubleClickDock(mDoubleClickAction))
        Dock(*end);
    const QPoint p = event->position().toPoint();
    emit DoubleClick(p.x(), p.y());
}
