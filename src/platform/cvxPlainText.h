#pragma once

#include <QString>

// Text from outside (a film's title, a file's name, a line of a run's log) shown as it stands:
// docs/decisions/outside-text.md.
namespace cvxPlainText {

// The text as a tooltip that shows it as it stands. Qt renders a tooltip as rich text whenever it
// looks like markup ("<b>", "<img src=...>"): the text goes out escaped, in a paragraph Qt always
// reads as rich, its spaces and line breaks kept. An empty text stays empty (no tooltip).
[[nodiscard]] QString toolTip(const QString& text);

// The text put into a line of the program's own (a run's message, a log's line) with its control
// and format characters written out ("\n", "\t", "\u202E"): a line break in a file's name would
// make a second line of the log, and a mark of direction would turn the words after it.
[[nodiscard]] QString inLine(const QString& text);

} // namespace cvxPlainText
