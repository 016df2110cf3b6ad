#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws a thin line along the bottom of every cell, over the list's own drawing (selection
// included), so that rows read apart without alternating colours.
class cvxListSeparatorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit cvxListSeparatorDelegate(QObject* parent = nullptr);

    // Dark grey in the dark appearance, light grey otherwise.
    [[nodiscard]] static QColor SeparatorColor(bool dark);
    // The line along the bottom of a cell, in the appearance of the moment; for delegates that
    // paint their cells themselves.
    static void DrawSeparator(QPainter* painter, const QRect& cell);

    // The line has a row of its own under the text, which it never covers (an underscore's stroke).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A text cut at its column's edge shows whole in its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
