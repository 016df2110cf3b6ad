#pragma once

#include <QStyledItemDelegate>

class cvxSidePanel;

// Paints the side panel's cells: the dark or selected band, then the header, the entry with its
// picture, or the count.
class cvxLibrarieDelegate : public QStyledItemDelegate
{
public:
    explicit cvxLibrarieDelegate(const cvxSidePanel* panel, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintBackground(QPainter& g, int row, int width, int height) const;
    void paintText(QPainter& g, int row, int column, int x, int y) const;

    const cvxSidePanel* mPanel;
};
