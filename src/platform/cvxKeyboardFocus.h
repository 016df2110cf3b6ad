#pragma once

#include <memory>

class QWindow;

// The keyboard of the display, moved between our own windows without the window manager's round.
namespace cvxKeyboardFocus {

// Gives the keyboard to the window at once, as the display's next request, before anything the
// program asks after it (a window it hides): keys typed from then on are the window's. False
// where the display has no such request for a client, or the window is not shown; the window
// manager then hands the keyboard on as it does.
[[nodiscard]] bool GiveNow(QWindow* window);

// While it lives, the keys the display sends to one window of ours (sent before the keyboard went
// on, they come after) are taken as sent to another: Qt finds the first by then gone.
class KeysRedirect
{
public:
    KeysRedirect(QWindow* from, QWindow* to);
    ~KeysRedirect();
    KeysRedirect(const KeysRedirect&) = delete;
    KeysRedirect& operator=(const KeysRedirect&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};

} // namespace cvxKeyboardFocus
