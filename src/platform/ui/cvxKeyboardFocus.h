#pragma once

#include <cstdint>

// Where the keyboard goes when a window of ours goes (hidden, closed, accepted, rejected): a box,
// a dialog run modally, a job window, a wait. One watch on the application covers them all, so
// that no window has to ask for it.
//
// The window under takes the keyboard, with its focus widget as the user left it: the window that
// had the keyboard when the going one showed, else the going window's parent. It takes it from
// the display itself as the going window goes, before it is unmapped, so that the keyboard is never
// no window's meanwhile (the window manager's round leaves keys typed then to nobody, and with no
// window manager no one hands it on at all); the keys the display still sent the going window are
// the window under's, or the window's that a command opened over it, and reach it in their order
// however long the windows take to settle. Keys typed before a modal window (a wait) came over
// their window are that window's, once the modal one has gone. Once the windows are settled, Qt is
// told what the display says: a focus the display gave while a modal window was up (Qt refuses it
// then) leaves the window's shortcuts dead.
//
// The keyboard is the user's, and may have gone to another program meanwhile: the request carries
// the time of the user's last key or click on a window of ours (never CurrentTime), which the X
// server turns down when the user has put the keyboard elsewhere since; and nothing is asked when
// the keyboard is another program's. Why and what it rules out: docs/decisions/keyboard-focus.md.
namespace cvxKeyboardFocus {

// Watches the application's windows from now on (GUI thread, once a QApplication is made; again
// does nothing). Off X11, the window under asks Qt for the keyboard once the going one has gone.
void Install();

// The X server's time of the user's last key press or release, or button press or release, on a
// window of ours; 0 before the first.
[[nodiscard]] std::uint32_t LastUserTime();

} // namespace cvxKeyboardFocus
