#pragma once

class QWidget;

// A widget that draws through the GPU (the detail's web view) needs its window's native window made
// for it. Joining a window already shown, it has Qt make that window again on the display: the
// window flickers, and on X with no window manager the keyboard falls to the root, where nobody
// gives it back, with the keys typed meanwhile. A window reserved before it first shows is made so
// from the start.
namespace cvxGpuWindow {

// A hidden stand-in child of `host`, which reserves it for such a widget until that widget is in;
// delete it then. Null where there is nothing to reserve: off X11, and where such widgets draw in
// software, Qt decides as it always has. On an X display with no OpenGL, Qt Quick is told to draw
// in software, unless the user chose how: call it before the web view's module loads.
[[nodiscard]] QWidget* Reserve(QWidget* host);

} // namespace cvxGpuWindow
