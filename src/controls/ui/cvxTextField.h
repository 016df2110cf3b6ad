#pragma once

#include <QLineEdit>

#include <memory>

class QMenu;

// A single-line text field. It builds no edit menu of its own: a right click gets the toolkit's
// usual menu. Its command handler is the one of the text area.
class cvxTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit cvxTextField(QWidget* parent = nullptr);

    [[nodiscard]] std::unique_ptr<QMenu> ConstructContextualMenu() const;
    void ContextualMenuAction(const QAction* item);
};
