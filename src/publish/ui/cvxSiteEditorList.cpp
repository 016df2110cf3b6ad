/*
 * Sets up a flat tree widget as a table whose cells are edited in place. Every row is made
 * editable as a whole, and the edit override then narrows this to the allowed columns. Item
 * changes are passed on as CellTextChange with the row's current position, so a listener must not
 * treat that number as a lasting identity once rows can be dragged.
 */
#include "cvxSiteEditorList.h"

#include <QHeaderView>

cvxSiteEditorList::cvxSiteEditorList(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    // Rows can't be dropped into a row, only between rows.
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);
    // itemChanged also fires when code changes a row already in the list, its tag included, not
    // only after typing.
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { emit CellTextChange(indexOfTopLevelItem(item), column); });
}

void cvxSiteEditorList::setRowsMovable(bool movable)
{
    setDragEnabled(movable);
    setAcceptDrops(movable);
    setDropIndicatorShown(movable);
    setDragDropMode(movable ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QTreeWidgetItem* cvxSiteEditorList::AddRow(const QStringList& cells)
{
    auto* row = new QTreeWidgetItem(cells);
    // Leaving out Qt::ItemIsDropEnabled keeps a row from taking others as children. Flags set
    // before the row joins the list raise no change signal.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    addTopLevelItem(row);
    return row;
}

QString cvxSiteEditorList::RowTag(const QTreeWidgetItem* row)
{
    return row->data(0, Qt::UserRole).toString();
}

void cvxSiteEditorList::SetRowTag(QTreeWidgetItem* row, const QString& tag)
{
    row->setData(0, Qt::UserRole, tag);
}

QString cvxSiteEditorList::Cell(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A row out of range gives an empty string.
    return item ? item->text(column) : QString();
}

bool cvxSiteEditorList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // With editable columns {1}, a double click in column 0 stops here; an empty set blocks every
    // column.
    if (index.isValid() && !m_editable.contains(index.column()))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}
