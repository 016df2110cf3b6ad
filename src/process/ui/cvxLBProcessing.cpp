/*
 * Shows messages as rows with a picture and coloured text, and brings each new one into view.
 * AddLine stores the kind and the colour in the row's data, and the delegate reads both back to
 * draw background, picture and text itself. The list keeps the widest text it has been given and
 * the delegate's size hint returns that width, so a width is noted before its row reaches the
 * view.
 */
#include "cvxLBProcessing.h"

#include "LBProcess.h"
#include "cvxPictures.h"
#include "cvxPlainText.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

class ProcessingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        cvxProcessListPaint::background(*painter, cell, option.state.testFlag(QStyle::State_Selected));
        painter->save();
        painter->setClipRect(cell);
        QPixmap picture;
        switch (index.data(cvxLBProcessing::kKindRole).toLongLong()) {
        case 1:
            picture = cvxPictures::cvxLBProcess_icon_ok();
            break;
        case 2:
            picture = cvxPictures::cvxLBProcess_icon_ko();
            break;
        case 3:
            picture = cvxPictures::cvxLBProcess_icon_info();
            break;
        case 4:
            picture = cvxPictures::cvxLBProcess_icon_alert();
            break;
        default:
            break;
        }
        if (!picture.isNull())
            painter->drawPixmap(cell.topLeft(), picture);
        // The selection leaves the text colour alone.
        QColor ink = option.palette.color(QPalette::Text);
        const qint64 colour = index.data(cvxLBProcessing::kColourRole).toLongLong();
        if (colour == 1)
            ink = QColor(0x0F, 0x7F, 0xFE);
        else if (colour == 2)
            ink = QColor(0xFF, 0x00, 0x00);
        painter->setPen(ink);
        painter->setFont(option.font);
        // Text begins 20 pixels in even on a row without a picture, so the rows line up. A cell
        // 100 wide leaves 80 for the text; one narrower than 20 gives 0, not a negative width.
        const QRect textRect(cell.left() + 20, cell.top(), qMax(0, cell.width() - 20), cell.height());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    // Rows share one size (a run logs a line per film): as wide as the widest row, so that the
    // list scrolls to the end of a long one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), 18));
        if (const auto* list = qobject_cast<const cvxLBProcessing*>(parent()))
            size.setWidth(qMax(size.width(), list->widestRow()));
        return size;
    }
};

} // namespace

cvxLBProcessing::cvxLBProcessing(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new ProcessingDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    // The view measures a single row and gives its size to all, which is why the size hint answers
    // with the widest row and not just its own text.
    setUniformItemSizes(true);
}

// The width only grows: 200 pixels of text make 224, and a shorter text put in the last row later
// does not bring it back.
void cvxLBProcessing::noteWidth(const QString& text)
{
    // The picture's column, the text, and a little room after it.
    m_widestRow = qMax(m_widestRow, 20 + fontMetrics().horizontalAdvance(text) + 4);
}

void cvxLBProcessing::AddLine(qint64 kind, const QString& text)
{
    auto* row = new QListWidgetItem(text);
    row->setData(kKindRole, kind);
    // Errors become red and phases blue; success and warning keep the list's colour and differ by
    // picture alone.
    row->setData(kColourRole, kind == 2 ? 2 : kind == 3 ? 1 : 0);
    row->setToolTip(cvxPlainText::toolTip(text));
    noteWidth(text);
    addItem(row);
    // Down to the new row, not sideways: each row's beginning stays in view.
    scrollToItem(row);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void cvxLBProcessing::UpdateLastLine(const QString& text)
{
    if (count() > 0)
        noteWidth(text);
    cvxProcessListPaint::updateLastLine(*this, text, true);
}
