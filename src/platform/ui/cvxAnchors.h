#pragma once

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Windows are laid out from fixed coordinates relative to the control's parent, designed for one
// size of that parent. Locks name the parent's edges a control keeps its distance to when the
// parent's size changes: left and right locked stretch the width, right alone moves the control
// with the right edge, neither keeps it where it is; the same goes for top and bottom.
namespace cvxAnchors {

enum Lock
{
    LockLeft = 1,
    LockTop = 2,
    LockRight = 4,
    LockBottom = 8
};
Q_DECLARE_FLAGS(Locks, Lock)

// Records the control's design geometry and places it for the parent's current size; from then
// on it follows the parent's resizes. Placing a control again replaces what was recorded.
void place(QWidget* control, int left, int top, int width, int height, Locks locks);

// Places a control taken from a form that measures its positions from origin, the form position of
// the control's parent (a group's origin for the controls in it), and names it as the form does.
template <typename W>
W* place(W* control, const char* name, QPoint origin, const QRect& form, Locks locks = {LockLeft, LockTop})
{
    control->setObjectName(QString::fromLatin1(name));
    place(control, form.x() - origin.x(), form.y() - origin.y(), form.width(), form.height(), locks);
    return control;
}

// The same from the window's own coordinates, for a control whose container finds its place in the
// window only when the window is laid out (a tab page): placed from where its parent stands now and
// again each time the window is shown.
template <typename W>
W* placeInWindow(W* control, const char* name, const QRect& form, Locks locks = {LockLeft, LockTop});
void placeInWindow(QWidget* control, const QRect& form, Locks locks);

// Moves or resizes a control by code, in its parent's current coordinates. A placed control keeps
// its locks and follows the parent's later resizes from where it now stands; any other control is
// simply given the geometry.
void setGeometry(QWidget* control, const QRect& geometry);

// Gives a placed control other locks from where it now stands; any other control is left alone.
void setLocks(QWidget* control, Locks locks);

// The parent size the coordinates were designed for. Without it a parent's design size is the
// size it was placed with, or else its size when its first control is placed.
void setDesignSize(QWidget* parent, QSize size);

template <typename W> W* placeInWindow(W* control, const char* name, const QRect& form, Locks locks)
{
    control->setObjectName(QString::fromLatin1(name));
    placeInWindow(static_cast<QWidget*>(control), form, locks);
    return control;
}

} // namespace cvxAnchors

Q_DECLARE_OPERATORS_FOR_FLAGS(cvxAnchors::Locks)
