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

} // namespace cvxTest
