#pragma once

#include <QtGlobal>

#include <optional>

// The splitter's decisions, on its axis: positions are its Left (a vertical bar) or its Top (a
// horizontal bar), the extent is the holding window's Width or Height.
namespace cvxSplitterRules {

// A bar wider than high moves up and down; a square one counts as vertical.
[[nodiscard]] bool isHorizontal(qint64 width, qint64 height);

// Both limits are inclusive.
[[nodiscard]] bool accepts(qint64 position, qint64 minBeforeArea, qint64 minAfterArea, qint64 extent);

// The end a dock moves the bar to.
[[nodiscard]] qint64 dockTarget(bool before, qint64 minBeforeArea, qint64 minAfterArea, qint64 extent);

// The end at which a release docks the bar (true: before), measured from the window's edges with
// strict tests; the before end wins when both hold.
[[nodiscard]] std::optional<bool> releaseDock(qint64 position, qint64 dockBeforeSize, qint64 dockAfterSize,
                                              qint64 extent);

// The end a double-click docks the bar at: action 1 before, 2 after, anything else none.
[[nodiscard]] std::optional<bool> doubleClickDock(qint64 doubleClickAction);

} // namespace cvxSplitterRules
