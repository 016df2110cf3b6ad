#include "cvxLibrarieDelegate.h"

#include "Window1.h"

#include <QFontMetrics>
#include <QPainter>

cvxLibrarieDelegate::cvxLibrarieDelegate(Window1* window, QObject* parent)
    : QStyledItemDelegate(parent)
    , mWindow(window)
{
}

void cvxLibrarieDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    painter->save();
    painter->translate(cell.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
    painter->setFont(option.font);
    mWindow->LBLibrarie_CellBackgroundPaint(*painter, index.row(), index.column(), cell.width(), cell.height());
    // Where a list box puts a cell's text: a small left margin, the baseline centring the font.
    const QFontMetrics metrics(option.font);
    const int baseline = (cell.height() + metrics.ascent() - metrics.descent()) / 2;
    mWindow->LBLibrarie_CellTextPaint(*painter, index.row(), index.column(), 2, baseline);
    painter->restore();
}
