#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QMenu;
class QPlainTextEdit;
class QWidget;

namespace cvxTest {

// The widget as it paints, polished and laid out first; one that was never shown nor resized
// takes its preferred size.
[[nodiscard]] QImage grab(QWidget* widget);

// Saves grab(widget) as <build>/test-screenshots/<name>.png, kept after the test for a developer
// to look at, and returns the path (empty if it could not be written). Characters other than
// letters, digits, '-', '_' and '.' in the name become '_'.
QString grabToPng(QWidget* widget, const QString& name);

// A menu's items in one line: "[heading]" for a disabled item, "|" for a separator, "*" before a
// checked item.
[[nodiscard]] QString menuStructure(const QMenu& menu);

// The pieces of text that a text area underlines with a wave (misspelt words), in text order.
[[nodiscard]] QStringList wavyUnderlined(const QPlainTextEdit& edit);

} // namespace cvxTest
