#pragma once

#include "cvxBusyWait.h"

#include <vector>

// What the busy wait's source files share between them only.
namespace cvxBusyWait::detail {

// The turns of the scopes alive on this thread, the latest last.
[[nodiscard]] std::vector<const TurnScope*>& turns();

[[nodiscard]] bool onGuiThread();

// Outside a run, the GUI thread's waits get a window of their own; so does a wait for a server's
// answer under a turn that ends only the waits for a held file or row.
[[nodiscard]] bool ownWaitFor(For what);

} // namespace cvxBusyWait::detail
