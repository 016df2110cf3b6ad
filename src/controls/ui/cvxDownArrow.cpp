/*
 * Draws the current appearance's arrow picture centred in a small overlay, which over() creates as
 * a child of the button.
 */
#include "cvxDownArrow.h"

#include "cvxAnchors.h"
#include "cvxAppearance.h"
#include "cvxPictures.h"

#include <QPainter>

cvxDownArrow::cvxDownArrow(QWidget* parent)
    : cvxCanvas(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

cvxDownArrow* cvxDownArrow::over(QWidget* button, const char* name)
{
    auto* arrow = new cvxDownArrow(button);
    arrow->setObjectName(QString::fromLatin1(name));
    arrow->setFocusPolicy(Qt::NoFocus);
    // Computed from the button's present size, so the button needs its size first: at 100 by 22
    // the arrow sits at (87, 14), leaving 5 to its right and 4 below.
    cvxAnchors::place(arrow, button->width() - 13, button->height() - 8, 8, 4,
                      cvxAnchors::LockRight | cvxAnchors::LockTop);
    return arrow;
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
