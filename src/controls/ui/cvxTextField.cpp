/*
 * Applies the edit command that an item's caption names to a single-line field; a null item does
 * nothing.
 */
#include "cvxTextField.h"

#include "cvxEditMenu.h"

cvxTextField::cvxTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

std::unique_ptr<QMenu> cvxTextField::ConstructContextualMenu() const
{
    return nullptr;
}

void cvxTextField::ContextualMenuAction(const QAction* item)
{
    if (item)
        cvxEditMenu::apply(this, cvxEditMenuRules::commandForCaption(item->text()));
}
