/*
 * Builds two stacked tool buttons, passes their clicks on as the widget's own signals and shares
 * the height out between them at each resize.
 */
#include "cvxUpDownArrows.h"

#include <QToolButton>

namespace {

QToolButton* arrow(QWidget* parent, Qt::ArrowType type, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(type);
    // An arrow that took the focus would pull it away from the field the user is typing in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    return button;
}

} // namespace

cvxUpDownArrows::cvxUpDownArrows(QWidget* parent)
    : QWidget(parent)
    , mUp(arrow(this, Qt::UpArrow, "up"))
    , mDown(arrow(this, Qt::DownArrow, "down"))
{
    setFocusPolicy(Qt::NoFocus);
    connect(mUp, &QToolButton::clicked, this, &cvxUpDownArrows::Up);
    connect(mDown, &QToolButton::clicked, this, &cvxUpDownArrows::Down);
}

void cvxUpDownArrows::resizeEvent(QResizeEvent*)
{
    // The upper half is the up arrow; an odd pixel goes to the lower one.
    const int half = height() / 2;
    mUp->setGeometry(0, 0, width(), half);
    // At height 21, half is 10: the lower arrow starts at 10 and is 11 high.
    mDown->setGeometry(0, half, width(), height() - half);
}
