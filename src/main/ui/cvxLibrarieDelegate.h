#pragma once

#include <QStyledItemDelegate>

class Window1;

// Hands every cell of the side panel to the main window's two paint handlers, background then
// text, and draws nothing of its own.
class cvxLibrarieDelegate : public QStyledItemDelegate
{
public:
    explicit cvxLibrarieDelegate(Window1* window, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Window1* mWindow;
};
