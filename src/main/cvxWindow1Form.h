#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <span>

// The main window's form as data: each control in creation order with its class, parent, place,
// locks and tab position, and the toolbar's buttons. The window builds itself from it.
namespace cvxWindow1Form {

// The parent's edges a control keeps its distance to (the values of the anchors helper's locks).
enum Lock
{
    LockLeft = 1,
    LockTop = 2,
    LockRight = 4,
    LockBottom = 8
};

// The form is drawn for a window of this size, which is also its smallest.
inline constexpr QSize kDesignSize{1100, 700};

struct Control
{
    const char* name;
    const char* kind;   // the class of the control
    const char* parent; // nullptr: the window itself
    QRect geometry;     // in the window's coordinates at creation; none for non-visual controls
    int locks;
    int tabIndex; // within the parent; -1 for non-visual controls
};

[[nodiscard]] std::span<const Control> controls();
[[nodiscard]] const Control* find(const QString& name);

// The names of the controls that carry a tab index, in the order the Tab key visits them: by
// the tab index of the window's control that holds them, then by their own.
[[nodiscard]] QStringList tabOrder();

struct ToolbarButton
{
    const char* name;
    bool rounded;
    QPixmap (*lightModeIcon)();
    QPixmap (*darkModeIcon)();
    QString (*helpTag)(const QString& language);
};

inline constexpr int kToolbarTop = 5;
inline constexpr QSize kToolbarButtonSize{32, 21};

// The twelve toolbar buttons in creation order.
[[nodiscard]] std::span<const ToolbarButton> toolbar();

} // namespace cvxWindow1Form
