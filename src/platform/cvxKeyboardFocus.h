#pragma once

#include <memory>

class QWindow;

// The keyboard of the display, moved between our own windows without the window manager's round.
namespace cvxKeyboardFocus {

// A hand-over of the keyboard from one window of ours to another, made at once (below). While it
// lives, the keys the display sent the first window before the hand-over (they come after it, when
// Qt finds that window gone) are taken as sent to the second.
class HandOver
{
public:
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

private:
    class Filter;
    explicit HandOver(std::unique_ptr<Filter> filter);
    friend std::unique_ptr<HandOver> GiveNow(QWindow* from, QWindow* to);
    std::unique_ptr<Filter> m_filter;
};

// Gives the keyboard to `to` at once, as the display's next request, before anything the program
// asks after it (the unmap of `from`): keys typed from then on are its own. Null where the display
// has no such request for a client, or `to` is not shown; the window manager then hands the
// keyboard on as it does.
[[nodiscard]] std::unique_ptr<HandOver> GiveNow(QWindow* from, QWindow* to);

} // namespace cvxKeyboardFocus
