#pragma once

#include <QRect>
#include <QSize>

// Where the main window opens: the splitter positions it starts from before the saved ones are
// read, and its bounds from the saved ones and the screen's available area.
namespace cvxMainWindowPlacement {

struct Splitters
{
    qint64 listeH = 0; // top of the horizontal splitter
    qint64 listeV = 0; // left of the vertical splitter
};

// The half splits of a window of this size (the form's, before any saved bounds apply).
[[nodiscard]] Splitters DefaultSplitters(QSize window, int statusBarHeight, int librarieWidth);

struct Bounds
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
};

struct Placement
{
    Bounds bounds;       // the window's outer rectangle, frame included
    bool centred = true; // no usable saved bounds: the saved values stay as they are
};

// Saved width 0 centres a window of its current outer size in the available area; any other
// saved bounds are pulled inside the available area, one edge after the other.
[[nodiscard]] Placement Place(const Bounds& saved, const QRect& available, QSize outer);

} // namespace cvxMainWindowPlacement
