#include "cvxTextArea.h"

#include "cvxEditMenu.h"

#include <QContextMenuEvent>

cvxTextArea::cvxTextArea(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

std::unique_ptr<QMenu> cvxTextArea::ConstructContextualMenu() const
{
    return cvxEditMenu::build({int(textCursor().selectedText().size()), int(toPlainText().size()),
                               cvxEditMenu::clipboardHasText(), cvxEditMenu::isInactive(this)});
}

void cvxTextArea::ContextualMenuAction(const QAction* item)
{
    if (item)
        cvxEditMenu::apply(this, cvxEditMenuRules::commandForCaption(item->text()));
}

void cvxTextArea::contextMenuEvent(QContextMenuEvent* event)
{
    const auto menu = ConstructContextualMenu();
    ContextualMenuAction(cvxEditMenu::exec(menu.get(), event));
}
