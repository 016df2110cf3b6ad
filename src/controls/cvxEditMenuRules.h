#pragma once

#include <QString>

#include <optional>

// What the edit menu of the text controls offers, and how the combo box carries its commands out
// on its own text.
namespace cvxEditMenuRules {

enum class Command
{
    None,
    Cut,
    Copy,
    Paste,
    Clear,
    SelectAll
};

struct State
{
    int selectionLength = 0;
    int textLength = 0;
    bool clipboardHasText = false;
    bool inactive = false; // the control or a container around it is disabled
};

struct Enabled
{
    bool cut = true;
    bool copy = true;
    bool paste = true;
    bool clear = true;
    bool selectAll = true;
};

// Each rule only ever disables: no selection, no text, no text on the clipboard, inactive control.
[[nodiscard]] Enabled enabling(const State& state);

// The command whose caption, in the interface language, is this one.
[[nodiscard]] Command commandForCaption(const QString& caption);
[[nodiscard]] QString captionOf(Command command);

// What a command changes; what it leaves alone stays empty.
struct ComboText
{
    std::optional<QString> text;
    std::optional<int> selectionStart;
    std::optional<int> selectionLength; // Select all only: the others place the start alone
    std::optional<QString> toClipboard;
};

// The combo box's text after a command, from its selection start s and length n (in characters).
[[nodiscard]] ComboText applyToCombo(Command command, const QString& text, int s, int n, const QString& clipboard);

} // namespace cvxEditMenuRules
