/*
 * Computes rectangles and locks from a Frame and moves no control itself. Vertical and Horizontal
 * lay out all the panes afresh, while the remaining functions adjust an existing layout after the
 * height or the splitter has changed.
 */
#include "cvxPaneLayout.h"

#include <QString>

namespace cvxPaneLayout {

bool IsHorizontal(const QString& orientation)
{
    return orientation.compare(QLatin1String("Horizontal"), Qt::CaseInsensitive) == 0;
}

Arrangement Vertical(const Frame& f)
{
    Arrangement a;
    a.vertical = true;
    // A width of 1210 with a side panel of 200 gives 500 to the list and 500 to the detail view;
    // at 1211 the odd point goes to the detail view.
    const int listeWidth = int((f.width - f.librarieWidth - kGap) / 2.0);
    const int listeHeight = f.statusBarTop - kTop - f.zoneHeight;
    a.liste = QRect(f.listeLeft, f.zoneHeight + kTop, listeWidth, listeHeight);
    a.zone = QRect(f.zone.left(), kTop, listeWidth, f.zone.height());
    a.splitter = QRect(f.listeLeft + listeWidth, kTop, f.splitterV.width(), listeHeight);
    a.detail = QRect(f.listeLeft + listeWidth + kGap, kTop, f.width - listeWidth - f.librarieWidth - kGap,
                     listeHeight + f.zoneHeight);
    // Only the detail view is locked on the right, so it alone takes up a change of width.
    a.zoneLocks = LockLeft | LockTop;
    a.listeLocks = LockLeft | LockTop | LockBottom;
    a.detailLocks = LockLeft | LockTop | LockRight | LockBottom;
    return a;
}

Arrangement Horizontal(const Frame& f)
{
    Arrangement a;
    const int listeWidth = f.width - f.librarieWidth;
    // The list ends halfway down the height above the status bar: with 820, a status bar of 20 and
    // a zone of 40 it is 325 high and ends at 400.
    const int listeHeight = int((f.height - f.statusBarHeight) / 2.0 - kTop - f.zoneHeight);
    a.liste = QRect(f.listeLeft, f.zoneHeight + kTop, listeWidth, listeHeight);
    a.zone = QRect(f.zone.left(), kTop, listeWidth, f.zone.height());
    a.splitter = QRect(f.listeLeft, listeHeight + f.zoneHeight + kTop, listeWidth, f.splitterH.height());
    // The detail view starts 2 points right of the list and keeps the list's width.
    a.detail = QRect(f.listeLeft + 2, f.zoneHeight + listeHeight + kTop + kGap, listeWidth,
                     f.height - f.statusBarHeight - listeHeight - f.zoneHeight - kTop - kGap);
    a.zoneLocks = LockLeft | LockTop | LockRight;
    a.listeLocks = LockLeft | LockTop | LockRight;
    a.detailLocks = LockLeft | LockRight | LockBottom;
    return a;
}

int SplitterFollowsHeight(int height, int lastHeight, int splitterTop)
{
    // At height 500, down from 520, a splitter at 395 moves by -20, since 400 < 405; one at 380
    // stays.
    return height - 100 < splitterTop + 10 ? height - lastHeight : 0;
}

QRect DetailBelow(const Frame& f, const QRect& liste, const QRect& detail)
{
    QRect r = detail;
    // setTop keeps the bottom edge and so changes the height; the height must be set after it.
    r.setTop(liste.top() + liste.height() + kGap);
    r.setHeight(f.height - f.statusBarHeight - liste.height() - f.zoneHeight - kTop - kGap);
    return r;
}

Beside FitBeside(const Frame& f, const QRect& liste, const QRect& detail, const QRect& splitter)
{
    Beside b;
    b.liste = liste;
    b.liste.setWidth(splitter.left() - f.librarieWidth);
    b.zone = f.zone;
    b.zone.setWidth(b.liste.width());
    b.detail = detail;
    // Not QRect::right(), which is one less than left plus width.
    const int right = splitter.left() + splitter.width();
    // As with setTop, setLeft alters the width, which is therefore set last.
    b.detail.setLeft(right);
    b.detail.setWidth(f.width - right);
    return b;
}

} // namespace cvxPaneLayout
