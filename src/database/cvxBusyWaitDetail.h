#pragma once

#include "cvxBusyWait.h"

#include <vector>

// What the busy wait's source files share between them only.
namespace cvxBusyWait::detail {

// The turns of the scopes alive on this thread, the latest last.
[[nodiscard]] std::vector<const TurnScope*>& turns();

[[nodiscard]] bool onGuiThread();

// Outside a run, the GUI thread's waits get a window of their own.
[[nodiscard]] bool ownWaitNow();

} // namespace cvxBusyWait::detail
