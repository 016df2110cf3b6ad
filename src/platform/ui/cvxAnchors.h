#pragma once

#include <QFlags>
#include <QRect>
#include <QSize>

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

// Moves or resizes a control by code, in its parent's current coordinates. A placed control keeps
// its locks and follows the parent's later resizes from where it now stands; any other control is
// simply given the geometry.
void setGeometry(QWidget* control, const QRect& geometry);

// Gives a placed control other locks from where it now stands; any other control is left alone.
void setLocks(QWidget* control, Locks locks);

// The parent size the coordinates were designed for. Without it a parent's design size is the
// size it was placed with, or else its size when its first control is placed.
void setDesignSize(QWidget* parent, QSize size);

} // namespace cvxAnchors

Q_DECLARE_OPERATORS_FOR_FLAGS(cvxAnchors::Locks)
