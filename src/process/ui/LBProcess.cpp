/*
 * Shows a run's messages as rows and paints them with its own delegate. AddLine stores each text
 * with its icon code under kTagRole, and the delegate reads both back to choose the picture and
 * the ink. The delegate also offers a tooltip for a cut line and sets the least row height. Rows
 * are added and changed on the GUI thread only, which the code asserts.
 */
#include "LBProcess.h"

#include "CommunUI.h"
#include "cvxAppearance.h"
#include "cvxPictures.h"
#include "cvxPlainText.h"
#include "cvxProcessRun.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

namespace {

const QColor kSelection(0x33, 0x6E, 0xBD);
const QColor kInfo(0x0F, 0x7F, 0xFE);
const QColor kError(0xFF, 0x00, 0x00);

// Where a row's line goes, right of its picture.
QRect texteDe(const QRect& cell)
{
    // The picture has the first 20 pixels; a cell narrower than that gives a text width of 0, not
    // a negative one.
    return {cell.left() + 20, cell.top(), qMax(0, cell.width() - 20), cell.height()};
}

} // namespace

void cvxProcessListPaint::background(QPainter& p, const QRect& cell, bool selected)
{
    p.save();
    // Without antialiasing the separator stays a sharp line.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (selected)
        p.fillRect(cell, kSelection);
    p.setPen(cvxAppearance::isDarkMode() ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
    p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    p.restore();
}

void cvxProcessListPaint::updateLastLine(QListWidget& list, const QString& text, bool toolTipShown)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (list.count() == 0)
        return;
    QListWidgetItem* last = list.item(list.count() - 1);
    last->setText(text);
    if (toolTipShown)
        last->setToolTip(cvxPlainText::toolTip(text));
    // repaint draws at once, where update would wait for the event loop, so the new text shows
    // even while the GUI thread is kept busy.
    list.viewport()->repaint();
}

LBProcess::LBProcess(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new LBProcessDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setTextElideMode(Qt::ElideNone);
    // Lets the view take one row's size for all of them, which keeps the layout cheap in a long
    // list.
    setUniformItemSizes(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void LBProcess::AddLine(const QString& text, qint64 icon)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    auto* row = new QListWidgetItem(text);
    row->setData(kTagRole, icon);
    addItem(row);
    // One scroll for a burst of rows: scrolling lays out the whole list.
    if (!mScrollPending) {
        mScrollPending = true;
        // Runs when control is back in the event loop, so 50 rows added in one go cause one
        // scroll, after the last of them. With the list as context, the call is dropped if the
        // list is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared here so that the next row added asks for a new scroll.
                mScrollPending = false;
                scrollToBottom();
            },
            Qt::QueuedConnection);
    }
}

void LBProcess::UpdateLastLine(const QString& text)
{
    cvxProcessListPaint::updateLastLine(*this, text, false);
}

// Leaving out the base handler is what keeps a click from selecting; a row selected by keyboard or
// by code loses its selection here too.
void LBProcess::mousePressEvent(QMouseEvent* event)
{
    setCurrentRow(-1);
    clearSelection();
    event->accept();
}

void LBProcess::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

// Not passed on either, so dragging over the rows selects nothing.
void LBProcess::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void LBProcessDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect cell = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    cvxProcessListPaint::background(*painter, cell, selected);

    painter->save();
    painter->setClipRect(cell);
    QColor ink = option.palette.color(QPalette::Text);
    if (selected) {
        // Covers the separator that background has just drawn, so a selected row is a plain band.
        painter->fillRect(cell, kSelection);
        ink = Qt::white;
    }
    QPixmap picture;
    // Comes after the selection's ink, so an Info or Error row keeps its own colour even when
    // selected, while the others turn white. None and unknown codes get no picture.
    switch (index.data(LBProcess::kTagRole).toLongLong()) {
    case Process::OK:
        picture = cvxPictures::ProcessOK();
        break;
    case Process::Alert:
        picture = cvxPictures::ProcessAlert();
        break;
    case Process::Info:
        picture = cvxPictures::ProcessInfo();
        ink = kInfo;
        break;
    case Process::Error:
        picture = cvxPictures::ProcessError();
        ink = kError;
        break;
    default:
        break;
    }
    if (!picture.isNull())
        painter->drawPixmap(cell.topLeft(), picture);
    painter->setPen(ink);
    painter->setFont(option.font);
    const QRect textRect = texteDe(cell);
    // A line longer than the list ends in "…": its tooltip shows it whole.
    painter->drawText(
        textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width()));
    painter->restore();
}

// A row with a tooltip of its own is left to the base class. For the others, the text rectangle
// and font are those paint uses, so the line is judged by the room it was drawn in.
bool LBProcessDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid() &&
        Commun::MontrerLigneCoupee(event, view->viewport(), index.data(Qt::DisplayRole).toString(),
                                   texteDe(option.rect), option.font))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QSize LBProcessDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A height hint of 15 becomes 18, one of 22 stays.
    size.setHeight(qMax(size.height(), 18));
    return size;
}
