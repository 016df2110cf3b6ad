/*
 * Gives an editable combo box a context menu whose commands are worked out by shared rules. A
 * right click builds the menu from the present selection, text and clipboard; the chosen item's
 * caption becomes a command, the rules compute a result, and only the parts present in that result
 * are applied.
 */
#include "cvxComboBox.h"

#include "cvxEditMenu.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>

cvxComboBox::cvxComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // The right click comes to the combo box, which offers its own menu.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

int cvxComboBox::selectionStart() const
{
    const QLineEdit* edit = lineEdit();
    // QLineEdit::selectionStart() gives -1 without a selection, so the cursor position stands in:
    // 3 with the cursor just after the third character.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int cvxComboBox::selectionLength() const
{
    return int(lineEdit()->selectedText().size());
}

std::unique_ptr<QMenu> cvxComboBox::ConstructContextualMenu() const
{
    return cvxEditMenu::build(
        {selectionLength(), int(currentText().size()), cvxEditMenu::clipboardHasText(), cvxEditMenu::isInactive(this)});
}

void cvxComboBox::ContextualMenuAction(const QAction* item)
{
    if (!item)
        return;
    const auto command = cvxEditMenuRules::commandForCaption(item->text());
    const auto result = cvxEditMenuRules::applyToCombo(command, currentText(), selectionStart(), selectionLength(),
                                                       QGuiApplication::clipboard()->text());
    if (result.toClipboard)
        QGuiApplication::clipboard()->setText(*result.toClipboard);
    if (result.text)
        setEditText(*result.text);
    // Comes after setEditText, which moves the cursor and would undo a selection placed earlier.
    if (result.selectionStart && result.selectionLength)
        lineEdit()->setSelection(*result.selectionStart, *result.selectionLength);
    else if (result.selectionStart)
        lineEdit()->setCursorPosition(*result.selectionStart);
}

void cvxComboBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Held here so the menu outlives the use of the item chosen from it.
    const auto menu = ConstructContextualMenu();
    ContextualMenuAction(cvxEditMenu::exec(menu.get(), event));
}
