#include "cvxListSeparatorDelegate.h"

#include "cvxAppearance.h"

#include <QPainter>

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
    QStyledItemDelegate::paint(painter, option, index);
    DrawSeparator(painter, option.rect);
}

void cvxListSeparatorDelegate::DrawSeparator(QPainter* painter, const QRect& r)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(SeparatorColor(cvxAppearance::isDarkMode()), 1));
    painter->drawLine(r.left(), r.bottom(), r.right() + 1, r.bottom());
    painter->restore();
}
