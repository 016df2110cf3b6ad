#pragma once

// A quit asked while a wait outside a run held the program (the Quit key, the close box of a
// window up before the wait) stops the wait, and is asked again from the event loop once the
// command the wait was in has unwound (cvxRunGuard). Until then that command has no one to tell:
// a box of the read the quit stopped would only flash up and go with the windows, where a quit at
// any other moment shows none. So the boxes that tell a failure (MErreurs::AfficherErreur,
// Commun::AlertBox) show nothing meanwhile. docs/decisions/film-run.md
namespace cvxQuitAsked {

// The wait is stopped for a quit (GUI thread).
void Begin();
// The quit is asked again: what it tells itself (a file it could not write) shows.
void End();
[[nodiscard]] bool Pending();

} // namespace cvxQuitAsked
