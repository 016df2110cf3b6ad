/*
 * Plain arithmetic on positions and sizes, with no state kept between calls: it tells whether a
 * splitter may stand somewhere and at which end it docks.
 */
#include "cvxSplitterRules.h"

namespace cvxSplitterRules {

bool isHorizontal(qint64 width, qint64 height)
{
    return height < width;
}

bool accepts(qint64 position, qint64 minBeforeArea, qint64 minAfterArea, qint64 extent)
{
    return position >= minBeforeArea && position <= extent - minAfterArea;
}

qint64 dockTarget(bool before, qint64 minBeforeArea, qint64 minAfterArea, qint64 extent)
{
    return before ? minBeforeArea : extent - minAfterArea;
}

std::optional<bool> releaseDock(qint64 position, qint64 dockBeforeSize, qint64 dockAfterSize, qint64 extent)
{
    // With an extent of 500 and dock sizes 60 and 80, 59 docks before, 421 docks after, and 60 to
    // 420 stay put.
    if (position < dockBeforeSize)
        return true;
    if (position > extent - dockAfterSize)
        return false;
    return std::nullopt;
}

std::optional<bool> doubleClickDock(qint64 doubleClickAction)
{
    if (doubleClickAction == 1)
        return true;
    if (doubleClickAction == 2)
        return false;
    return std::nullopt;
}

} // namespace cvxSplitterRules
