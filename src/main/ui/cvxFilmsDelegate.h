#pragma once

#include <QStyledItemDelegate>

// Paints the film list's cells: the selection fill, the separator under every row, the state dot,
// the text colours of selected rows and of films out of the collection, and the rating column as
// pictures when the list setting asks for them. The rest of the view's look is left to the style.
class cvxFilmsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr QRgb kSelection = 0x336EBD;
    static constexpr QRgb kSeparatorDark = 0x333333;
    static constexpr QRgb kSeparatorLight = 0xEEEEEE;
    static constexpr QRgb kSelectedText = 0xFFFFFF;
    static constexpr QRgb kOutText = 0x0F7FFE;

    // The rating picture a cell shows: 0 to 10 for a cell whose number is exactly that, -1
    // (nothing drawn) for any other number. A cell that starts with no number counts as 0.
    [[nodiscard]] static int RatingOf(const QString& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
