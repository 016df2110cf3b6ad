#pragma once

#include "cvxEditMenuRules.h"

#include <QMenu>

#include <memory>

class QAction;
class QContextMenuEvent;
class QLineEdit;
class QPlainTextEdit;

// The edit menu of the program's text controls: Cut, Copy, Paste, Clear, a separator and Select
// all, built anew on each request from the state of the control and of the clipboard.
namespace cvxEditMenu {

[[nodiscard]] std::unique_ptr<QMenu> build(const cvxEditMenuRules::State& state);

[[nodiscard]] bool clipboardHasText();

// A control that can't be edited, because it or a container around it is disabled.
[[nodiscard]] bool isInactive(const QWidget* control);

// Shows the menu (when there is one) and returns the chosen item, or nothing.
[[nodiscard]] QAction* exec(QMenu* menu, const QContextMenuEvent* event);

// The commands through the control's own clipboard and selection operations.
void apply(QPlainTextEdit* control, cvxEditMenuRules::Command command);
void apply(QLineEdit* control, cvxEditMenuRules::Command command);

} // namespace cvxEditMenu
