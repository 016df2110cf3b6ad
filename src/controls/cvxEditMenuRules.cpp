/*
 * Decides which edit commands are on, maps commands to captions and back, and works out what a
 * command does to a combo box's text. Nothing here touches a control or the clipboard:
 * applyToCombo returns the changes for the caller to carry out.
 */
#include "cvxEditMenuRules.h"

#include "cvxMXCV.h"

#include <algorithm>

namespace cvxEditMenuRules {

Enabled enabling(const State& state)
{
    Enabled e;
    if (state.selectionLength == 0)
        e.cut = e.copy = e.clear = false;
    if (state.textLength == 0)
        e.selectAll = false;
    if (!state.clipboardHasText)
        e.paste = false;
    // Copy and Select all change no text, so an inactive control does not turn them off.
    if (state.inactive)
        e.cut = e.paste = e.clear = false;
    return e;
}

QString captionOf(Command command)
{
    switch (command) {
    case Command::Cut:
        return cvxMXCV::kXCVCut();
    case Command::Copy:
        return cvxMXCV::kXCVCopy();
    case Command::Paste:
        return cvxMXCV::kXCVPaste();
    case Command::Clear:
        return cvxMXCV::kXCVClear();
    case Command::SelectAll:
        return cvxMXCV::kXCVSelectAll();
    case Command::None:
        break;
    }
    return {};
}

Command commandForCaption(const QString& caption)
{
    // Captions are compared as captionOf() gives them at this moment; None is not tried, as its
    // caption is empty.
    for (Command c : {Command::Cut, Command::Copy, Command::Paste, Command::Clear, Command::SelectAll})
        if (caption == captionOf(c))
            return c;
    return Command::None;
}

ComboText applyToCombo(Command command, const QString& text, int s, int n, const QString& clipboard)
{
    s = std::clamp(s, 0, int(text.size()));
    // s is clamped first because it bounds n: with "abcdef", s 4 and n 5, n becomes 2 and the
    // selection is "ef".
    n = std::clamp(n, 0, int(text.size()) - s);
    const QString before = text.left(s);
    const QString after = text.mid(s + n);
    const QString selection = text.mid(s, n);

    ComboText r;
    switch (command) {
    case Command::Cut:
        r.toClipboard = selection;
        r.text = before + after;
        r.selectionStart = s;
        break;
    case Command::Copy:
        r.toClipboard = selection;
        break;
    case Command::Paste:
        r.text = before + clipboard + after;
        // The caret lands after the pasted text: start 4 and two pasted characters give 6.
        r.selectionStart = s + int(clipboard.size());
        break;
    case Command::Clear:
        r.text = before + after;
        r.selectionStart = s;
        break;
    case Command::SelectAll:
        r.selectionStart = 0;
        r.selectionLength = int(text.size());
        break;
    case Command::None:
        break;
    }
    return r;
}

} // namespace cvxEditMenuRules
