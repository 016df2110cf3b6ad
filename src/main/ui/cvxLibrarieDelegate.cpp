/*
 * Draws the side panel's rows, reading labels, counts and selection from the panel's own items
 * rather than through the index's data. paint moves the origin to the cell's corner, so the band
 * and the text are placed in coordinates that start at 0. Column 1 is a centred count; column 0 is
 * a header or an entry with its picture.
 */
#include "cvxLibrarieDelegate.h"

#include "cvxLibrarieIcon.h"
#include "cvxPictures.h"
#include "cvxSidePanel.h"

#include <QFontMetrics>
#include <QPainter>

cvxLibrarieDelegate::cvxLibrarieDelegate(const cvxSidePanel* panel, QObject* parent)
    : QStyledItemDelegate(parent)
    , mPanel(panel)
{
}

void cvxLibrarieDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    painter->save();
    painter->translate(cell.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
    painter->setFont(option.font);
    paintBackground(*painter, index.row(), cell.width(), cell.height());
    // Where a list box puts a cell's text: a small left margin, the baseline centring the font.
    const QFontMetrics metrics(option.font);
    // A 24-pixel row with an ascent of 11 and a descent of 3 gives (24 + 11 - 3) / 2 = 16.
    const int baseline = (cell.height() + metrics.ascent() - metrics.descent()) / 2;
    paintText(*painter, index.row(), index.column(), 2, baseline);
    painter->restore();
}

void cvxLibrarieDelegate::paintBackground(QPainter& g, int row, int width, int height) const
{
    g.setRenderHint(QPainter::Antialiasing, false);
    // Column 0's item answers for the whole row, so the name and the count get the same band.
    const bool selected = mPanel->item(row, 0) && mPanel->item(row, 0)->isSelected();
    g.fillRect(0, 0, width, height, selected ? QColor(0x33, 0x6E, 0xBD) : QColor(0x33, 0x33, 0x33));
}

void cvxLibrarieDelegate::paintText(QPainter& g, int row, int column, int x, int y) const
{
    const QTableWidgetItem* cell = mPanel->item(row, column);
    const QString text = cell ? cell->text() : QString();
    QFont font = g.font();
    if (column == 1) {
        font.setPointSize(12);
        font.setBold(true);
        const int width = mPanel->columnWidth(1);
        // Counts of five digits and more would lose their first digits: they get a smaller size.
        while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > width - 6)
            font.setPointSize(font.pointSize() - 1);
        g.setFont(font);
        g.setPen(QColor(0xAA, 0xAA, 0xAA));
        // In a 50-pixel column, a text 20 pixels wide starts at 15 - 2 = 13; a wide one starts no
        // further left than 2.
        g.drawText(qMax(2, (width - g.fontMetrics().horizontalAdvance(text)) / 2 - 2), y, text);
        return;
    }
    if (mPanel->IsHeader(row)) {
        font.setPointSize(14);
        font.setBold(true);
        g.setFont(font);
        g.setPen(QColor(0xAA, 0xAA, 0xAA));
        g.drawText(x + 8, y, text);
        return;
    }
    font.setPointSize(13);
    font.setBold(false);
    g.setFont(font);
    g.setPen(QColor(0xFF, 0xFF, 0xFF));
    QPixmap icon = cvxLibrarieIcon(row);
    // Rows past 4 have no picture of their own and share this one.
    if (icon.isNull())
        icon = cvxPictures::Librairie_Recherche();
    g.drawPixmap(2, 4, icon);
    // With a 220-pixel column, the text has 195 pixels from 22 and ends by 217.
    const int room = mPanel->columnWidth(0) - 25;
    g.drawText(x + 20, y, g.fontMetrics().elidedText(text, Qt::ElideRight, room));
}
