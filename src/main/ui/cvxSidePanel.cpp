#include "cvxSidePanel.h"

#include "cvxDBSearch.h"
#include "cvxLibrarieDelegate.h"
#include "lsCommuns.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kSearchRole = Qt::UserRole;

} // namespace

cvxSidePanel::cvxSidePanel(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    // Entry name and count; the rows paint themselves on the dark panel.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setColumnWidth(0, 220);
    setColumnWidth(1, 50);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTabKeyNavigation(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
    setPalette(colours);
    setItemDelegate(new cvxLibrarieDelegate(this, this));
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

int cvxSidePanel::AddRow(const QString& label, std::shared_ptr<cvxDBSearch> search)
{
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(label));
    setItem(row, 1, new QTableWidgetItem);
    SetSearch(row, std::move(search));
    return row;
}

std::shared_ptr<cvxDBSearch> cvxSidePanel::Search(int row) const
{
    const QTableWidgetItem* cell = item(row, 1);
    return cell ? cell->data(kSearchRole).value<std::shared_ptr<cvxDBSearch>>() : nullptr;
}

void cvxSidePanel::SetSearch(int row, std::shared_ptr<cvxDBSearch> search)
{
    if (QTableWidgetItem* cell = item(row, 1))
        cell->setData(kSearchRole, search ? QVariant::fromValue(search) : QVariant());
}

int cvxSidePanel::SelectedRow() const
{
    const QList<QTableWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

bool cvxSidePanel::IsHeader(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    if (!cell)
        return false;
    return cell->text() == lsCommuns::kLibrairieCinovaxeque() || cell->text() == lsCommuns::kLibrairieRecherches();
}

bool cvxSidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab and Backtab move the focus through the window, not within the panel.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    if (watched == viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The context menu acts on the selection as it is.
        if (mouse->button() != Qt::LeftButton)
            return true;
        const QModelIndex index = indexAt(mouse->position().toPoint());
        if (!index.isValid())
            return false;
        const int row = index.row();
        emit rowClicked(row);
        if (IsHeader(row))
            return true;
        if (const auto search = Search(row))
            emit searchChosen(search);
        return false;
    }
    return QTableWidget::eventFilter(watched, event);
}
