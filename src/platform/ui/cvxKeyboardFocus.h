#pragma once

#include <cstdint>

class QKeyEvent;
class QWidget;

// Where the keyboard goes when a window of ours goes (hidden, closed, accepted, rejected): a box,
// a dialog run modally, a job window, a wait. One watch on the application covers them all, so
// that no window has to ask for it: the window under takes the keyboard back, with the keys typed
// meanwhile, unless the user went to another program. Its rules head cvxKeyboardFocus.cpp.
namespace cvxKeyboardFocus {

// Watches the application's windows from now on (GUI thread, once a QApplication is made; again
// does nothing). Off X11, the window under asks Qt for the keyboard once the going one has gone.
void Install();

// From now until the wait window goes, and the boxes that show meanwhile (its end told) with it,
// the keys the user types are the window under's: held, and given to it in their order once the
// wait is over and the program waits for the user again. Only Escape reaches the wait (its Stop),
// Return, Enter and Escape a box, and the program's Quit its own.
void HoldKeysWhile(QWidget* wait);
// Keys typed across a wait are still to be given: the user's command is not over.
[[nodiscard]] bool KeysHeld();
// The key is the shortcut of the program's Quit (an action with the quit role).
[[nodiscard]] bool AsksToQuit(const QKeyEvent& key);

// The X server's time of the user's last key press or release, or button press or release, on a
// window of ours; 0 before the first.
[[nodiscard]] std::uint32_t LastUserTime();

} // namespace cvxKeyboardFocus
