#pragma once

#include <QComboBox>

#include <memory>

class QMenu;

// An editable combo box with the program's edit menu. Its commands rewrite its text from the
// selection start and length and place the selection start themselves.
class cvxComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit cvxComboBox(QWidget* parent = nullptr);

    [[nodiscard]] std::unique_ptr<QMenu> ConstructContextualMenu() const;
    void ContextualMenuAction(const QAction* item);

    // The selection within the text: its start (characters before it) and its length.
    [[nodiscard]] int selectionStart() const;
    [[nodiscard]] int selectionLength() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
