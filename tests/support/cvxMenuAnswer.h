#pragma once

#include <QString>

#include <functional>

class QAction;

namespace cvxTest {

// Runs `open`, which shows a pop-up menu, and answers that menu with its first entry (separators
// aside) that `choose` accepts; when none does, the menu is closed without a choice. Returns the
// menu's outline (menuStructure), or "<no menu>" when none showed.
QString answerMenu(const std::function<void()>& open, const std::function<bool(const QAction*)>& choose);

// The same, choosing the entry of that text; an empty text closes the menu.
QString answerMenu(const QString& text, const std::function<void()>& open);

} // namespace cvxTest
