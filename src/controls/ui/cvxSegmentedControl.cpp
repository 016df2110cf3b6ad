/*
 * Lays segments side by side from the left, each at its own width, and keeps the selection as a
 * flag in each. Clicks and arrow keys both end in choose, which selects and emits Action, while
 * setSelectedIndex is silent. segmentAt and paintEvent add up the widths in the same way, so a
 * change of layout must be made in both.
 */
#include "cvxSegmentedControl.h"

#include "cvxAppearance.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

cvxSegmentedControl::cvxSegmentedControl(QWidget* parent)
    : QWidget(parent)
{
    // Tab gives the focus that the arrow keys need; a click doesn't.
    setFocusPolicy(Qt::TabFocus);
}

void cvxSegmentedControl::addSegment(const QPixmap& picture, int width, bool selected)
{
    if (selected)
        for (Segment& s : mSegments)
            s.selected = false;
    mSegments.append({picture, width, selected});
    update();
}

int cvxSegmentedControl::selectedIndex() const
{
    for (int i = 0; i < mSegments.size(); ++i)
        if (mSegments[i].selected)
            return i;
    return -1;
}

void cvxSegmentedControl::setSelectedIndex(int index)
{
    // An index outside the list, such as -1, deselects every segment.
    for (int i = 0; i < mSegments.size(); ++i)
        mSegments[i].selected = i == index;
    update();
}

int cvxSegmentedControl::segmentAt(int x) const
{
    int left = 0;
    for (int i = 0; i < mSegments.size(); ++i) {
        // With widths 30 and 40, x = 29 is segment 0, 30 to 69 segment 1, and 70 gives -1.
        if (x >= left && x < left + mSegments[i].width)
            return i;
        left += mSegments[i].width;
    }
    return -1;
}

void cvxSegmentedControl::choose(int index)
{
    // Drops the -1 of a click beyond the last segment. Choosing the segment already selected still
    // emits Action.
    if (index < 0 || index >= mSegments.size())
        return;
    setSelectedIndex(index);
    emit Action(index);
}

void cvxSegmentedControl::paintEvent(QPaintEvent*)
{
    const bool dark = cvxAppearance::isDarkMode();
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels instead of letting it
    // straddle the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 4, 4);
    g.fillPath(shape, dark ? QColor(0x44, 0x44, 0x44) : QColor(0xFF, 0xFF, 0xFF));

    g.save();
    // Keeps fills and dividers inside the rounded corners; it is lifted before the outline, which
    // it would cut in half.
    g.setClipPath(shape);
    int left = 0;
    for (const Segment& s : mSegments) {
        const QRect area(left, 0, s.width, height());
        if (s.selected)
            g.fillRect(area, dark ? QColor(0x6A, 0x6A, 0x6A) : QColor(0xD6, 0xD6, 0xD6));
        if (!s.picture.isNull()) {
            // A 32-pixel picture of ratio 2 counts as 16 wide, so it is centred by the size it is
            // drawn at.
            const QSizeF size = s.picture.deviceIndependentSize();
            g.drawPixmap(QPointF(area.x() + (area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                         s.picture);
        }
        left += s.width;
        // A segment that reaches the right edge needs no divider, as the outline runs there.
        if (left < width()) {
            g.setPen(dark ? QColor(0x66, 0x66, 0x66) : QColor(0xCC, 0xCC, 0xCC));
            g.drawLine(QPointF(left - 0.5, 0), QPointF(left - 0.5, height()));
        }
    }
    g.restore();
    g.setPen(QPen(dark ? QColor(0x66, 0x66, 0x66) : QColor(0xCC, 0xCC, 0xCC), 1));
    g.drawPath(shape);
    if (hasFocus()) {
        g.setPen(QPen(palette().color(QPalette::Highlight), 1));
        g.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
    }
}

void cvxSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    choose(segmentAt(event->position().toPoint().x()));
}

void cvxSegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // With nothing selected this is -1: Left goes to the base class and Right chooses segment 0.
    const int current = selectedIndex();
    if (event->key() == Qt::Key_Left && current > 0)
        choose(current - 1);
    else if (event->key() == Qt::Key_Right && current + 1 < mSegments.size())
        choose(current + 1);
    else
        QWidget::keyPressEvent(event);
}
