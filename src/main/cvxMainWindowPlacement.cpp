#include "cvxMainWindowPlacement.h"

namespace cvxMainWindowPlacement {

Splitters DefaultSplitters(QSize window, int statusBarHeight, int librarieWidth)
{
    // Halves are truncated toward zero, as the positions are whole points.
    Splitters s;
    s.listeH = 35 + qint64((window.height() - statusBarHeight - 45) / 2.0);
    s.listeV = qint64((window.width() - librarieWidth - 10) / 2.0) + librarieWidth;
    return s;
}

Placement Place(const Bounds& saved, const QRect& available, QSize outer)
{
    Placement p;
    if (saved.width == 0) {
        p.bounds.left = qint64((available.width() - outer.width()) / 2.0);
        p.bounds.top = qint64((available.height() - outer.height()) / 2.0);
        p.bounds.width = outer.width();
        p.bounds.height = outer.height();
        return p;
    }
    // Each rule sees the results of the ones before it. The far edges are the available area's
    // own right and bottom, wherever the area starts.
    Bounds b = saved;
    if (b.top < available.top())
        b.top = available.top();
    if (b.left < available.left())
        b.left = available.left();
    if (b.width > available.width())
        b.width = available.width();
    if (b.height > available.height())
        b.height = available.height();
    if (b.left + b.width > qint64(available.left()) + available.width())
        b.left = available.left();
    if (b.top + b.height > qint64(available.top()) + available.height())
        b.top = available.top();
    p.bounds = b;
    p.centred = false;
    return p;
}

} // namespace cvxMainWindowPlacement
