#pragma once

#include <functional>

namespace cvxTest {

// Runs the event loop until the condition holds; false when it still does not after ms. The
// bound is generous: on a loaded machine a window or a server may take seconds to answer.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition, int ms = 20000);

// The same in an event loop of its own, which waits for events when it has none, as the program's
// loop does where it waits for the user: what the program does only then (give the keys typed
// across a wait) is done.
[[nodiscard]] bool waitResting(const std::function<bool()>& condition, int ms = 20000);

// Runs `then` from the event loop running then, once it has waited for events with none left (the
// program waits for the user): the command given before is over. For a user's next step inside a
// window's own loop.
void whenResting(std::function<void()> then);

// Hands the events on until the program waits for the user: the command under way is over.
void untilResting();

} // namespace cvxTest
