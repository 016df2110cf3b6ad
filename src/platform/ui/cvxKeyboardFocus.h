#pragma once

#include <cstdint>

// Where the keyboard goes when a window of ours goes (hidden, closed, accepted, rejected): a box,
// a dialog run modally, a job window, a wait. One watch on the application covers them all, so
// that no window has to ask for it: the window under takes the keyboard back, with the keys typed
// meanwhile, unless the user went to another program. Its rules head cvxKeyboardFocus.cpp.
namespace cvxKeyboardFocus {

// Watches the application's windows from now on (GUI thread, once a QApplication is made; again
// does nothing). Off X11, the window under asks Qt for the keyboard once the going one has gone.
void Install();

// The X server's time of the user's last key press or release, or button press or release, on a
// window of ours; 0 before the first.
[[nodiscard]] std::uint32_t LastUserTime();

} // namespace cvxKeyboardFocus
