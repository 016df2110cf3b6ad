#pragma once

#include <QStyledItemDelegate>

// The lookup lists' rows: a one-point line along each cell's bottom (EEEEEE, 333333 in the dark
// appearance), a selected row filled 336EBD. The candidates list draws its selected row's text
// white; the review list draws its current-value column grey on unselected rows.
class cvxLookupRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // greyColumn: the column drawn grey when not selected, -1 for none.
    cvxLookupRowDelegate(int greyColumn, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int mGreyColumn;
};
