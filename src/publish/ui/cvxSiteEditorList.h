#pragma once

#include <QSet>
#include <QTreeWidget>

// A flat list of rows with columns, edited in place in the columns made editable only, each row
// carrying a text tag; rows may be dragged into another order but never into one another.
class cvxSiteEditorList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit cvxSiteEditorList(QWidget* parent = nullptr);

    void setEditableColumns(const QSet<int>& columns) { m_editable = columns; }
    void setRowsMovable(bool movable);

    // Appends a row of these cell texts, editable in the editable columns.
    QTreeWidgetItem* AddRow(const QStringList& cells);
    [[nodiscard]] static QString RowTag(const QTreeWidgetItem* row);
    static void SetRowTag(QTreeWidgetItem* row, const QString& tag);
    [[nodiscard]] QString Cell(int row, int column) const;

signals:
    // An edited cell's text changed.
    void CellTextChange(int row, int column);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    QSet<int> m_editable;
};
