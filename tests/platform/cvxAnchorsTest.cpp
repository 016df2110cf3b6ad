/*
 * Resizes real windows and checks where controls end up when their edges are locked to those of
 * the parent. A control's geometry is given for the design size of its parent, and the difference
 * between that and the present size moves or stretches it according to its locks. resizeShown
 * drives the window, so that Qt has handled the resize before positions are read. The later tests
 * change the starting point: parents nested in parents, controls moved by code, and coordinates
 * given relative to the window instead of the parent.
 */
#include "cvxAnchors.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using cvxAnchors::Locks;

namespace {

// Shows the window on the first call and waits until it is exposed. The last check stops on a
// platform that did not grant the size, since the positions expected afterwards are worked out
// from it. The ASSERTs leave this function, not the calling test.
void resizeShown(QWidget& window, int width, int height)
{
    window.resize(width, height);
    if (!window.isVisible()) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(window.size(), QSize(width, height));
}

struct LockCase
{
    const char* name;
    Locks locks;
    QSize parentSize;
    QRect expected;
};

// googletest finds this through the type's namespace and prints the name for a failed row instead
// of the raw bytes of the struct.
void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

// Designed at 10,20 100x50 in a 400x300 window.
const LockCase kLockCases[] = {
    {"left top, wider", cvxAnchors::LockLeft | cvxAnchors::LockTop, {500, 350}, {10, 20, 100, 50}},
    {"no lock, wider", {}, {500, 350}, {10, 20, 100, 50}},
    {"left right, wider",
     cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight,
     {500, 350},
     {10, 20, 200, 50}},
    {"right only, wider", cvxAnchors::LockRight | cvxAnchors::LockTop, {500, 350}, {110, 20, 100, 50}},
    {"bottom only, taller", cvxAnchors::LockLeft | cvxAnchors::LockBottom, {500, 350}, {10, 70, 100, 50}},
    {"top bottom, taller",
     cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockBottom,
     {500, 350},
     {10, 20, 100, 100}},
    {"right bottom, both", cvxAnchors::LockRight | cvxAnchors::LockBottom, {500, 350}, {110, 70, 100, 50}},
    {"all four, both",
     cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight | cvxAnchors::LockBottom,
     {500, 350},
     {10, 20, 200, 100}},
    {"right only, narrower", cvxAnchors::LockRight, {350, 300}, {-40, 20, 100, 50}},
    {"all four, below nothing",
     cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight | cvxAnchors::LockBottom,
     {250, 200},
     {10, 20, 0, 0}},
};

class AnchorLocks : public ::testing::TestWithParam<LockCase>
{
};

} // namespace

TEST_P(AnchorLocks, ControlFollowsTheParentEdgesItIsLockedTo)
{
    // To 500 x 350 the window grows by 100 and 50. Locked left and right, the width takes the 100
    // and becomes 200; locked right alone, x goes from 10 to 110. At 350 wide the change is -50
    // and x becomes -40. At 250 x 200 a width of 100 - 150 would be negative and is held at 0.
    const LockCase& c = GetParam();
    QWidget window;
    window.resize(400, 300);
    auto* control = new QWidget(&window);
    cvxAnchors::place(control, 10, 20, 100, 50, c.locks);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 100, 50));

    resizeShown(window, c.parentSize.width(), c.parentSize.height());
    EXPECT_EQ(control->geometry(), c.expected);

    // Even a control squeezed to nothing has to come back whole, so its last geometry is not
    // enough to work out the next one.
    resizeShown(window, 400, 300);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 100, 50)) << "back at the design size";
}

// Test names may hold letters, digits and underscores alone, so "left top, wider" becomes
// left_top__wider; names in the table must stay different after this change.
INSTANTIATE_TEST_SUITE_P(Anchors, AnchorLocks, ::testing::ValuesIn(kLockCases), [](const auto& row) {
    std::string name = row.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
    return name;
});

// Windows place their controls before they get their own size; the design size says what the
// coordinates mean meanwhile.
TEST(Anchors, ControlsPlacedBeforeTheWindowHasItsSize)
{
    QWidget window;
    window.resize(640, 480);
    // From here on the coordinates are measured against 950 x 650, not the 640 x 480 the window
    // has. ok, at 850 and 600, would lie outside the smaller size.
    cvxAnchors::setDesignSize(&window, {950, 650});
    auto* list = new QWidget(&window);
    auto* ok = new QWidget(&window);
    cvxAnchors::place(list, 20, 60, 910, 520,
                      cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight | cvxAnchors::LockBottom);
    cvxAnchors::place(ok, 850, 600, 80, 30, cvxAnchors::LockRight | cvxAnchors::LockBottom);

    resizeShown(window, 950, 650);
    EXPECT_EQ(list->geometry(), QRect(20, 60, 910, 520));
    EXPECT_EQ(ok->geometry(), QRect(850, 600, 80, 30));

    resizeShown(window, 1000, 700);
    EXPECT_EQ(list->geometry(), QRect(20, 60, 960, 570));
    EXPECT_EQ(ok->geometry(), QRect(900, 650, 80, 30));

    // Placing again replaces the recorded geometry.
    cvxAnchors::place(ok, 800, 600, 80, 30, cvxAnchors::LockLeft | cvxAnchors::LockTop);
    resizeShown(window, 1100, 700);
    EXPECT_EQ(ok->geometry(), QRect(800, 600, 80, 30));
}

TEST(Anchors, NestedParentsFollowTheirOwnDesignSize)
{
    QWidget window;
    cvxAnchors::setDesignSize(&window, {600, 400});
    resizeShown(window, 700, 500); // already larger when the controls are placed

    auto* group = new QGroupBox(&window);
    cvxAnchors::place(group, 20, 20, 560, 360,
                      cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight | cvxAnchors::LockBottom);
    auto* field = new QWidget(group);
    auto* note = new QWidget(group);
    // The group's own design size is the 560 x 360 it was placed with; no setDesignSize call is
    // made for it. It stands 100 larger both ways, so the field widens to 300 and the note drops
    // to 400.
    cvxAnchors::place(field, 10, 20, 200, 30, cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight);
    cvxAnchors::place(note, 10, 300, 100, 30, cvxAnchors::LockLeft | cvxAnchors::LockBottom);
    // A child made after its parent was shown stays hidden until it is shown itself.
    group->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(group->geometry(), QRect(20, 20, 660, 460));
    EXPECT_EQ(field->geometry(), QRect(10, 20, 300, 30));
    EXPECT_EQ(note->geometry(), QRect(10, 400, 100, 30));

    resizeShown(window, 600, 400);
    EXPECT_EQ(group->geometry(), QRect(20, 20, 560, 360));
    EXPECT_EQ(field->geometry(), QRect(10, 20, 200, 30));
    EXPECT_EQ(note->geometry(), QRect(10, 300, 100, 30));
}

// A splitter or a layout routine moves controls while the window is larger than designed; the
// moved controls must go on following their locks from there, not jump back to the design.
TEST(Anchors, ControlMovedByCodeFollowsItsLocksFromWhereItStands)
{
    QWidget window;
    cvxAnchors::setDesignSize(&window, {400, 300});
    resizeShown(window, 500, 350);
    auto* stretched = new QWidget(&window);
    auto* pinnedRight = new QWidget(&window);
    auto* free = new QWidget(&window);
    cvxAnchors::place(stretched, 10, 20, 100, 50,
                      cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight | cvxAnchors::LockBottom);
    cvxAnchors::place(pinnedRight, 300, 20, 50, 50, cvxAnchors::LockRight | cvxAnchors::LockTop);
    EXPECT_EQ(stretched->geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(pinnedRight->geometry(), QRect(400, 20, 50, 50));

    cvxAnchors::setGeometry(stretched, {30, 20, 180, 60});
    cvxAnchors::setGeometry(pinnedRight, {380, 40, 50, 50});
    cvxAnchors::setGeometry(free, {5, 6, 7, 8});
    EXPECT_EQ(stretched->geometry(), QRect(30, 20, 180, 60));
    EXPECT_EQ(free->geometry(), QRect(5, 6, 7, 8));

    // From the 500 x 350 at which they were moved, the window loses 100 and 50: 180 x 60 becomes
    // 80 x 10, and an x of 380 becomes 280.
    resizeShown(window, 400, 300);
    EXPECT_EQ(stretched->geometry(), QRect(30, 20, 80, 10));
    EXPECT_EQ(pinnedRight->geometry(), QRect(280, 40, 50, 50));
    EXPECT_EQ(free->geometry(), QRect(5, 6, 7, 8)) << "never placed: left alone";

    // Shrunk below its design, a stretched control stays empty, and grows back the same way.
    resizeShown(window, 350, 260);
    // 60 - 90 is below 0, so the height shows as 0; the missing 30 isn't lost, or the way back to
    // 500 x 350 would not end at 60.
    EXPECT_EQ(stretched->geometry(), QRect(30, 20, 30, 0));
    resizeShown(window, 500, 350);
    EXPECT_EQ(stretched->geometry(), QRect(30, 20, 180, 60));
}

// Forms give window coordinates; a control in a group is placed from the group's form position.
TEST(Anchors, NamedControlInAGroupStandsWhereTheFormSays)
{
    QWidget window;
    window.resize(400, 300);
    auto* group = cvxAnchors::place(new QGroupBox(&window), "Group", {}, {20, 40, 300, 200});
    // The third argument is the group's form position, so the label stands at 50 - 20 and 70 - 40,
    // which is 30, 30 inside the group.
    auto* label = cvxAnchors::place(new QLabel(group), "Label", {20, 40}, {50, 70, 100, 20},
                                    cvxAnchors::LockRight | cvxAnchors::LockTop);
    EXPECT_EQ(group->objectName(), QStringLiteral("Group"));
    EXPECT_EQ(label->objectName(), QStringLiteral("Label"));
    resizeShown(window, 400, 300);
    EXPECT_EQ(label->mapTo(&window, QPoint(0, 0)), QPoint(50, 70));
    EXPECT_EQ(label->size(), QSize(100, 20));
    // Locks still hold: the group does not stretch, so the label keeps its place in it.
    resizeShown(window, 500, 350);
    EXPECT_EQ(label->mapTo(&window, QPoint(0, 0)), QPoint(50, 70));
}

// A tab page has its place in the window only once the tab widget is laid out, when it is shown.
TEST(Anchors, ControlOnATabPageStandsAtItsWindowPosition)
{
    QWidget window;
    window.resize(400, 300);
    auto* tabs = cvxAnchors::place(new QTabWidget(&window), "Tabs", {}, {20, 30, 360, 250});
    QWidget* pages[2] = {new QWidget, new QWidget};
    tabs->addTab(pages[0], QStringLiteral("One"));
    tabs->addTab(pages[1], QStringLiteral("Two"));
    auto* first = cvxAnchors::placeInWindow(new QLabel(pages[0]), "First", {60, 100, 80, 20});
    auto* second = cvxAnchors::placeInWindow(new QLabel(pages[1]), "Second", {70, 120, 90, 22});
    EXPECT_EQ(second->objectName(), QStringLiteral("Second"));
    resizeShown(window, 400, 300);
    EXPECT_GT(pages[0]->mapTo(&window, QPoint(0, 0)).y(), 30) << "below the tab bar";
    EXPECT_EQ(first->mapTo(&window, QPoint(0, 0)), QPoint(60, 100));
    EXPECT_EQ(first->size(), QSize(80, 20));
    // The second page is hidden until it is current, so its label is checked after the switch and
    // the events it causes.
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(second->mapTo(&window, QPoint(0, 0)), QPoint(70, 120));
    EXPECT_EQ(second->size(), QSize(90, 22));
}
