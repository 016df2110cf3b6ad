#pragma once

#include <QString>

// Text from outside (a film's title, a line of a run's log) where Qt would take anything that looks
// like markup for markup: docs/decisions/outside-text.md.
namespace cvxPlainText {

// The text as a tooltip that shows it as it stands. Qt renders a tooltip as rich text whenever it
// looks like markup ("<b>", "<img src=...>"): the text goes out escaped, in a paragraph Qt always
// reads as rich, its spaces and line breaks kept. An empty text stays empty (no tooltip).
[[nodiscard]] QString toolTip(const QString& text);

} // namespace cvxPlainText
