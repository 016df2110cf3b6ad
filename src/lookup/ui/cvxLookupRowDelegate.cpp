/*
 * Paints a list cell in two layers, first its own bottom line and selection fill, then the
 * standard text and check mark with the style's selection and focus drawing turned off.
 */
#include "cvxLookupRowDelegate.h"

#include "cvxAppearance.h"

#include <QPainter>

cvxLookupRowDelegate::cvxLookupRowDelegate(int greyColumn, QObject* parent)
    : QStyledItemDelegate(parent)
    , mGreyColumn(greyColumn)
{
}

void cvxLookupRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Saving the state keeps this pen and render hint out of the standard painting below.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(cvxAppearance::isDarkMode() ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
    painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    if (selected)
        painter->fillRect(cell, QColor(0x33, 0x6E, 0xBD));
    painter->restore();

    // The list's own background is never drawn: the text and check mark go straight on top.
    QStyleOptionViewItem texte(option);
    initStyleOption(&texte, index);
    // Without the selected state the style adds no highlight of its own and takes the Text colour,
    // which is what makes the white set below effective.
    texte.state &= ~QStyle::State_Selected;
    texte.state &= ~QStyle::State_HasFocus;
    texte.backgroundBrush = Qt::NoBrush;
    if (selected)
        texte.palette.setColor(QPalette::Text, Qt::white);
    else if (index.column() == mGreyColumn)
        texte.palette.setColor(QPalette::Text, QColor(0x66, 0x66, 0x66));
    QStyledItemDelegate::paint(painter, texte, index);
}
