/*
 * Builds the edit menu afresh from a given state, shows it, and carries out a command on a
 * multi-line or a single-line editor. The items hold no command of their own, so whoever runs the
 * menu has to work back from the chosen item to a Command before calling apply. Both apply
 * overloads share one template; the editors differ only in removeSelection, which overload
 * resolution picks by control type.
 */
#include "cvxEditMenu.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cvxEditMenu {

using cvxEditMenuRules::Command;

std::unique_ptr<QMenu> build(const cvxEditMenuRules::State& state)
{
    auto menu = std::make_unique<QMenu>();
    const cvxEditMenuRules::Enabled enabled = cvxEditMenuRules::enabling(state);
    menu->addAction(cvxEditMenuRules::captionOf(Command::Cut))->setEnabled(enabled.cut);
    menu->addAction(cvxEditMenuRules::captionOf(Command::Copy))->setEnabled(enabled.copy);
    menu->addAction(cvxEditMenuRules::captionOf(Command::Paste))->setEnabled(enabled.paste);
    menu->addAction(cvxEditMenuRules::captionOf(Command::Clear))->setEnabled(enabled.clear);
    menu->addSeparator();
    menu->addAction(cvxEditMenuRules::captionOf(Command::SelectAll))->setEnabled(enabled.selectAll);
    return menu;
}

bool clipboardHasText()
{
    return !QGuiApplication::clipboard()->text().isEmpty();
}

bool isInactive(const QWidget* control)
{
    return !control->isEnabled();
}

QAction* exec(QMenu* menu, const QContextMenuEvent* event)
{
    // The returned item belongs to the menu, so the menu must outlive its use; null also means
    // that the user dismissed the menu.
    return menu ? menu->exec(event->globalPos()) : nullptr;
}

namespace {

void removeSelection(QPlainTextEdit* control)
{
    // textCursor() gives a copy: removing through it edits the document, and setting it back moves
    // the control's own cursor to match.
    QTextCursor cursor = control->textCursor();
    cursor.removeSelectedText();
    control->setTextCursor(cursor);
}

void removeSelection(QLineEdit* control)
{
    // insert() replaces the selected text, here with nothing, so only the deletion remains.
    if (control->hasSelectedText())
        control->insert(QString());
}

template <typename Edit> void applyTo(Edit* control, Command command)
{
    switch (command) {
    case Command::Cut:
        control->cut();
        break;
    case Command::Copy:
        control->copy();
        break;
    case Command::Paste:
        control->paste();
        break;
    case Command::Clear:
        removeSelection(control);
        break;
    case Command::SelectAll:
        control->selectAll();
        break;
    case Command::None:
        break;
    }
}

} // namespace

void apply(QPlainTextEdit* control, Command command)
{
    applyTo(control, command);
}

void apply(QLineEdit* control, Command command)
{
    applyTo(control, command);
}

} // namespace cvxEditMenu
