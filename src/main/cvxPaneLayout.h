#pragma once

#include <QRect>
#include <QString>

// The main window's list and detail view, side by side ("Vertical") or one above the other
// ("Horizontal"), right of the side panel and below the quick search zone, with the splitter
// between them. All in the window's coordinates.
namespace cvxPaneLayout {

inline constexpr int kTop = 35;        // the panes' top line, below the toolbar band
inline constexpr int kGap = 10;        // room of the splitter between list and detail view
inline constexpr int kLiveFloor = 300; // least left of the vertical splitter while resizing
inline constexpr int kEndFloor = 500;  // ... once the resize ends

// Edges a control keeps its distance to (the anchors helper's locks).
enum Lock
{
    LockLeft = 1,
    LockTop = 2,
    LockRight = 4,
    LockBottom = 8
};

// What the arrangements read from the window and its controls.
struct Frame
{
    int width = 0;           // W
    int height = 0;          // H
    int librarieWidth = 0;   // side panel
    int listeLeft = 0;       // the list's left, never changed
    int zoneHeight = 0;      // quick search zone
    int statusBarTop = 0;    // status bar
    int statusBarHeight = 0; //
    QRect zone;              // the quick search zone as it stands
    QRect splitterV;         // the splitters as they stand
    QRect splitterH;
};

struct Arrangement
{
    bool vertical = false;
    QRect zone;
    QRect liste;
    QRect splitter; // the one shown; the other is hidden where it stands
    QRect detail;
    int zoneLocks = 0;
    int listeLocks = 0;
    int detailLocks = 0;
};

// Any orientation other than "Horizontal" (in any letter case) is the vertical one.
[[nodiscard]] bool IsHorizontal(const QString& orientation);

[[nodiscard]] Arrangement Vertical(const Frame& f);
[[nodiscard]] Arrangement Horizontal(const Frame& f);

// Horizontal: how far the splitter follows a change of height (0: it stays) when it would come
// too close to the bottom.
[[nodiscard]] int SplitterFollowsHeight(int height, int lastHeight, int splitterTop);
// Horizontal: the detail view between the list and the status bar.
[[nodiscard]] QRect DetailBelow(const Frame& f, const QRect& liste, const QRect& detail);

// Vertical: the list ends at the splitter, the detail view starts right of it.
struct Beside
{
    QRect zone;
    QRect liste;
    QRect detail;
};
[[nodiscard]] Beside FitBeside(const Frame& f, const QRect& liste, const QRect& detail, const QRect& splitter);

} // namespace cvxPaneLayout
