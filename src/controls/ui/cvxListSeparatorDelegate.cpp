/*
 * Paints a list cell in two passes: the standard item in a rectangle one pixel shorter, then a
 * line in the pixel row left free. sizeHint asks for that extra pixel, so it and paint have to
 * change together. For tooltips, helpEvent measures the room the style gives the text and passes
 * it to a helper, falling back on the base class when the helper returns false.
 */
#include "cvxListSeparatorDelegate.h"

#include "CommunUI.h"
#include "cvxAppearance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>

cvxListSeparatorDelegate::cvxListSeparatorDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QColor cvxListSeparatorDelegate::SeparatorColor(bool dark)
{
    return dark ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE);
}

void cvxListSeparatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem above(option);
    // In a cell 21 pixels high from y = 0, bottom() is 20: the item gets rows 0 to 19 and the line
    // row 20.
    above.rect.setBottom(option.rect.bottom() - 1);
    QStyledItemDelegate::paint(painter, above, index);
    DrawSeparator(painter, option.rect);
}

QSize cvxListSeparatorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 1);
}

bool cvxListSeparatorDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    // An index with a tooltip of its own keeps it.
    if (event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        QStyleOptionViewItem opt(option);
        // Fills in the index's text, font and icon, on which the measured rectangle depends.
        initStyleOption(&opt, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // The style leaves a margin on each side of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
        if (Commun::MontrerLigneCoupee(event, view->viewport(), opt.text, room, opt.font))
            return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void cvxListSeparatorDelegate::DrawSeparator(QPainter* painter, const QRect& r)
{
    // The view goes on using this painter for other cells, so its pen and hints must come back
    // unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(SeparatorColor(cvxAppearance::isDarkMode()), 1));
    painter->drawLine(r.left(), r.bottom(), r.right() + 1, r.bottom());
    painter->restore();
}
