#pragma once

#include <QPlainTextEdit>

#include <memory>

class QMenu;

// A multi-line text area with the program's edit menu.
class cvxTextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit cvxTextArea(QWidget* parent = nullptr);

    // The edit menu for the text, the selection, the clipboard and the enabled state as they are.
    [[nodiscard]] std::unique_ptr<QMenu> ConstructContextualMenu() const;
    // Carries out the command whose caption the chosen item shows.
    void ContextualMenuAction(const QAction* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
