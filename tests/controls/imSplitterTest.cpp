/*
 * Drives a splitter bar with synthetic mouse events and direct calls, then checks its position,
 * the geometry of the controls beside it and the order of its signals. A fixture builds a window
 * that is not shown, puts the bar and two controls in it and turns the signals into text lines, so
 * a test compares one list instead of many flags. Tests set the minimum areas first, call open(),
 * register controls if they need them, and clear the log before the action they measure. A last
 * group of checks covers the docking rule on its own and the painting.
 */
#include "imSplitter.h"
#include "cvxSplitterRules.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A window with a splitter and the controls on its two sides; every event of the splitter is
// written to a log, with what the controls look like at that moment.
class SplitterFixture
{
public:
    // Leaves open() to the test, which may first have to set minimum areas or a double-click
    // action. The two controls are not registered with the splitter here either: until a test
    // calls AddControl they stay where they are.
    SplitterFixture(QSize window, QRect bar)
    {
        mWindow.resize(window);
        // The window is the parent of the splitter and of both controls, so it deletes them; the
        // fixture's raw pointers own nothing.
        splitter = new imSplitter(&mWindow);
        splitter->setGeometry(bar);
        before = new QWidget(&mWindow);
        after = new QWidget(&mWindow);
        // Zero geometry keeps the log predictable: an untouched pair reads "[0,0 0x0 | 0,0 0x0]".
        before->setGeometry(0, 0, 0, 0);
        after->setGeometry(0, 0, 0, 0);
        QObject::connect(splitter, &imSplitter::Open, [this] { log << "Open"; });
        // Logs the position carried by the signal next to the controls as they stand. The two can
        // differ: in a drag from 550 to 450 the line shows 450 while the first control is still
        // 550 high, which proves the signal comes before the controls are moved.
        QObject::connect(splitter, &imSplitter::SplitterMoved, [this](qint64 left, qint64 top) {
            log << QStringLiteral("SplitterMoved %1,%2 %3").arg(left).arg(top).arg(controls());
        });
        QObject::connect(splitter, &imSplitter::Undocked, [this](bool wasBefore) {
            log << QStringLiteral("Undocked %1 %2").arg(wasBefore).arg(controls());
        });
        // Takes the bar's real position rather than the controls, to show that the bar has arrived
        // by the time docking is reported.
        QObject::connect(splitter, &imSplitter::Docked, [this](bool atBefore) {
            log << QStringLiteral("Docked %1 at %2").arg(atBefore).arg(position());
        });
        QObject::connect(splitter, &imSplitter::MouseDown, [this](int, int) { log << "MouseDown"; });
        QObject::connect(splitter, &imSplitter::MouseDrag,
                         [this](int, int) { log << QStringLiteral("MouseDrag %1").arg(controls()); });
        QObject::connect(splitter, &imSplitter::MouseUp,
                         [this](int, int) { log << QStringLiteral("MouseUp at %1").arg(position()); });
        QObject::connect(splitter, &imSplitter::DoubleClick, [this](int, int) { log << "DoubleClick"; });
    }

    [[nodiscard]] int position() const { return splitter->isHorizontalSplitter() ? splitter->y() : splitter->x(); }

    [[nodiscard]] QString controls() const
    {
        const auto r = [](const QWidget* w) {
            return QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
        };
        return QStringLiteral("[%1 | %2]").arg(r(before), r(after));
    }

    // The pointer at a screen position, as the splitter receives it.
    void mouse(QEvent::Type type, QPoint global)
    {
        // Mapped afresh for each event because the bar moves under the pointer: the same screen
        // point gives another local point after a step.
        const QPoint local = splitter->mapFromGlobal(global);
        // Qt's buttons() holds what is still down after the event, so a release of the left button
        // carries none.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers before it returns, so the log is complete on the next line of the
        // test.
        QCoreApplication::sendEvent(splitter, &event);
    }

    // A point inside the bar, computed from where the bar is now. A test that needs a fixed origin
    // has to keep the result before it starts dragging.
    [[nodiscard]] QPoint grip() const { return splitter->mapToGlobal(QPoint(5, 5)); }

    QWidget mWindow;
    imSplitter* splitter = nullptr;
    QWidget* before = nullptr;
    QWidget* after = nullptr;
    QStringList log;
};

} // namespace

TEST(Splitter, OrientationIsDecidedOnceAtOpen)
{
    // The longer side decides: 10x232 is a vertical bar with a left-right cursor, 420x10 a
    // horizontal one. The square 20x20 settles the tie as vertical.
    struct Case
    {
        QSize size;
        bool horizontal;
        Qt::CursorShape cursor;
    };
    for (const Case c : {Case{{10, 232}, false, Qt::SplitHCursor}, Case{{420, 10}, true, Qt::SplitVCursor},
                         Case{{20, 20}, false, Qt::SplitHCursor}}) {
        SplitterFixture f({800, 600}, QRect(QPoint(100, 100), c.size));
        EXPECT_EQ(f.splitter->IsDockedPosition(), imSplitter::DockedBefore) << "until it opens";
        f.splitter->open();
        EXPECT_EQ(f.splitter->isHorizontalSplitter(), c.horizontal);
        EXPECT_EQ(f.splitter->cursor().shape(), c.cursor);
        EXPECT_EQ(f.splitter->IsDockedPosition(), imSplitter::NotDocked);
        EXPECT_FALSE(f.splitter->IsDocked());
        EXPECT_EQ(f.log, QStringList{"Open"});

        // Width and height are swapped, so 10x232 becomes 232x10; an orientation worked out again
        // from the size would flip here.
        f.splitter->resize(c.size.height(), c.size.width());
        EXPECT_EQ(f.splitter->isHorizontalSplitter(), c.horizontal) << "a later resize changes nothing";
    }
}

TEST(Splitter, AcceptsEveryPositionWithinTheMinimumAreasAndRefusesTheRestWhole)
{
    // With a height of 600 and minimum areas of 150 and 50, the allowed range is 150 to 600 - 50 =
    // 550, both ends included. The bar's own thickness of 10 is not subtracted. A target outside
    // is refused, not brought back to the nearest limit.
    struct Case
    {
        int target;
        bool accepted;
    };
    for (const Case c :
         {Case{150, true}, Case{550, true}, Case{151, true}, Case{149, false}, Case{551, false}, Case{-20, false}}) {
        // A fresh bar for each case, since an accepted move would shift the starting point of 300
        // that the displacement is computed from.
        SplitterFixture f({800, 600}, {0, 300, 800, 10});
        f.splitter->setMinBeforeArea(150);
        f.splitter->setMinAfterArea(50);
        f.splitter->open();
        f.splitter->AddControl(f.before, true);
        // The control ends where the bar begins, so its height must equal the bar's position after
        // a move and stay at 300 after a refusal.
        f.before->setGeometry(0, 0, 800, 300);
        f.log.clear();
        // MoveSplitter takes a displacement, not a position: target 149 is passed as -151.
        f.splitter->MoveSplitter(0, c.target - 300);
        EXPECT_EQ(f.splitter->y(), c.accepted ? c.target : 300) << c.target;
        EXPECT_EQ(f.before->height(), c.accepted ? c.target : 300);
        EXPECT_EQ(f.log.size(), c.accepted ? 1 : 0) << c.target;
    }
}

TEST(Splitter, MovesItsFourListsOfControlsByTheDisplacement)
{
    SplitterFixture f({1100, 700}, {500, 100, 10, 400});
    f.splitter->open();
    // These three live on the stack with the window as parent. Declared after the fixture, they
    // are destroyed first and leave the parent's child list, so the window does not try to delete
    // them.
    QWidget resizedBefore(&f.mWindow);
    QWidget movedBefore(&f.mWindow);
    QWidget movedAfter(&f.mWindow);
    for (QWidget* w : {f.before, &resizedBefore, &movedBefore, f.after, &movedAfter})
        w->setGeometry(300, 100, 200, 400);
    f.splitter->AddControl(&resizedBefore, true);
    f.splitter->AddControlNoResize(&movedBefore, true);
    f.splitter->AddControl(f.after, false);
    f.splitter->AddControl(f.after, false); // twice: moved and resized twice
    f.splitter->AddControlNoResize(&movedAfter, false);

    // By 20 to the right: a resized control before the bar grows from 200 to 220, and a moved one
    // goes from x 300 to 320. The control registered twice after the bar takes the step twice, so
    // x becomes 340 and the width 160.
    f.splitter->MoveSplitter(20, 0);
    EXPECT_EQ(f.splitter->geometry(), QRect(520, 100, 10, 400));
    EXPECT_EQ(resizedBefore.geometry(), QRect(300, 100, 220, 400));
    EXPECT_EQ(movedBefore.geometry(), QRect(320, 100, 200, 400));
    EXPECT_EQ(f.after->geometry(), QRect(340, 100, 160, 400));
    EXPECT_EQ(movedAfter.geometry(), QRect(320, 100, 200, 400));
    EXPECT_EQ(f.before->geometry(), QRect(300, 100, 200, 400)) << "not registered";
}

// Code that asks for no displacement gets none: a restore to the current position, or a dock
// where the bar already stands, must not follow wherever the pointer happens to be.
TEST(Splitter, ZeroAskedByCodeMovesNothing)
{
    SplitterFixture f({800, 600}, {0, 300, 800, 10});
    f.splitter->open();
    // The press gives the splitter a pointer position it could wrongly follow; without it the zero
    // move would prove little.
    f.mouse(QEvent::MouseButtonPress, f.grip());
    f.log.clear();
    f.splitter->MoveSplitter(0, 0);
    EXPECT_EQ(f.splitter->y(), 300);
    EXPECT_TRUE(f.log.isEmpty());
}

TEST(Splitter, DragStepsFollowThePointerAndRaiseTheirEventsInOrder)
{
    SplitterFixture f({800, 600}, {0, 300, 800, 10});
    f.splitter->setMinBeforeArea(150);
    f.splitter->setMinAfterArea(50);
    f.splitter->open();
    f.before->setGeometry(0, 0, 800, 300);
    f.after->setGeometry(0, 310, 800, 290);
    f.splitter->AddControl(f.before, true);
    f.splitter->AddControl(f.after, false);
    // Docking at the far end puts the bar at 600 - 50 = 550. The controls follow by 250: the first
    // becomes 550 high, the second starts at 560 and keeps 40.
    f.splitter->Dock(false);
    ASSERT_EQ(f.splitter->y(), 550);
    f.log.clear();

    // Kept once, after docking, so the offsets below count from the bar at 550: -100 leads to 450
    // and -200 to 350, whatever happened in between.
    const QPoint start = f.grip();
    f.mouse(QEvent::MouseButtonPress, start);
    f.mouse(QEvent::MouseMove, start + QPoint(0, -100));  // frees the docked bar
    f.mouse(QEvent::MouseMove, start + QPoint(0, -100));  // the pointer did not move
    f.mouse(QEvent::MouseMove, start + QPoint(30, -100)); // sideways only: a move of zero
    // This would put the bar at 50, under the minimum of 150. It stays at 450 and the step still
    // reports MouseDrag, without SplitterMoved.
    f.mouse(QEvent::MouseMove, start + QPoint(30, -500)); // past the limit: refused
    f.mouse(QEvent::MouseMove, start + QPoint(30, -200));
    f.mouse(QEvent::MouseButtonRelease, start + QPoint(30, -200));

    // SplitterMoved and Undocked come before the controls change, MouseDrag after. A repeated
    // point gives MouseDrag alone, while the sideways step also raises SplitterMoved with the
    // unchanged 450. The release at 350 is far from both ends, so nothing docks.
    const QStringList expected = {
        "MouseDown",
        "SplitterMoved 0,450 [0,0 800x550 | 0,560 800x40]",
        "Undocked 0 [0,0 800x550 | 0,560 800x40]",
        "MouseDrag [0,0 800x450 | 0,460 800x140]",
        "MouseDrag [0,0 800x450 | 0,460 800x140]",
        "SplitterMoved 0,450 [0,0 800x450 | 0,460 800x140]",
        "MouseDrag [0,0 800x450 | 0,460 800x140]",
        "MouseDrag [0,0 800x450 | 0,460 800x140]",
        "SplitterMoved 0,350 [0,0 800x450 | 0,460 800x140]",
        "MouseDrag [0,0 800x350 | 0,360 800x240]",
        "MouseUp at 350",
    };
    EXPECT_EQ(f.log, expected);
    EXPECT_FALSE(f.splitter->IsDocked());
    EXPECT_EQ(f.splitter->IsDockedPosition(), imSplitter::NotDocked);
}

TEST(Splitter, ReleaseNearAnEdgeDocksAfterTheWindowHearsOfTheRelease)
{
    SplitterFixture f({800, 600}, {0, 300, 800, 10});
    f.splitter->open();
    const QPoint start = f.grip();
    f.mouse(QEvent::MouseButtonPress, start);
    // Takes the bar from 300 to 30, close enough to the top for the release to dock it.
    f.mouse(QEvent::MouseMove, start + QPoint(0, -270));
    f.log.clear();
    f.mouse(QEvent::MouseButtonRelease, start + QPoint(0, -270));
    // MouseUp still sees the bar at 30; only then does it move to 0 and report docking.
    EXPECT_EQ(f.log, (QStringList{"MouseUp at 30", "SplitterMoved 0,0 [0,0 0x0 | 0,0 0x0]", "Docked 1 at 0"}));
    EXPECT_TRUE(f.splitter->IsDocked());
    EXPECT_EQ(f.splitter->IsDockedPosition(), imSplitter::DockedBefore);

    // Docked, it ignores releases, double-clicks and docks.
    f.log.clear();
    f.mouse(QEvent::MouseButtonPress, f.grip());
    f.mouse(QEvent::MouseButtonRelease, f.grip());
    f.mouse(QEvent::MouseButtonDblClick, f.grip());
    f.splitter->Dock(false);
    EXPECT_EQ(f.log, (QStringList{"MouseDown", "MouseUp at 0"}));
}

TEST(Splitter, ReleaseDockingTestsAreStrictAndTheBeforeEndWins)
{
    struct Case
    {
        qint64 position;
        qint64 extent;
        // True docks at the before end, false at the after end, and no value leaves the bar where
        // it was released.
        std::optional<bool> dock;
    };
    // With zones of 40 and an extent of 600, 39 docks but 40 does not, and 561 docks but 560 = 600
    // - 40 does not. In an extent of 60, position 30 is both below 40 and above 20, and the before
    // end takes it.
    const Case cases[] = {
        {39, 600, true},   {40, 600, std::nullopt}, {560, 600, std::nullopt},
        {561, 600, false}, {30, 60, true}, // both zones at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(cvxSplitterRules::releaseDock(c.position, 40, 40, c.extent), c.dock) << c.position;
}

TEST(Splitter, DoubleClickDocksAsItsActionSaysThenReportsTheClick)
{
    struct Case
    {
        qint64 action;
        QStringList log;
    };
    // Action 1 docks at the minimum before area, 150, and action 2 at 600 - 50 = 550. Both 0 and
    // the unknown 7 just report the click.
    const Case cases[] = {
        {0, {"DoubleClick"}},
        {1, {"SplitterMoved 0,150 [0,0 0x0 | 0,0 0x0]", "Docked 1 at 150", "DoubleClick"}},
        {2, {"SplitterMoved 0,550 [0,0 0x0 | 0,0 0x0]", "Docked 0 at 550", "DoubleClick"}},
        {7, {"DoubleClick"}},
    };
    for (const Case& c : cases) {
        SplitterFixture f({800, 600}, {0, 300, 800, 10});
        f.splitter->setMinBeforeArea(150);
        f.splitter->setMinAfterArea(50);
        f.splitter->setDoubleClickAction(c.action);
        f.splitter->open();
        f.log.clear();
        f.mouse(QEvent::MouseButtonDblClick, f.grip());
        EXPECT_EQ(f.log, c.log) << c.action;
    }
}

// Docked is only reported where the bar really is.
TEST(Splitter, DockThatCannotMoveReportsNothingAndDockInPlaceMovesNothing)
{
    // A window 100 high cannot hold both minimum areas: the range would run from 150 to 50.
    // Docking before aims at 150, which is refused, so the bar stays at 60.
    SplitterFixture f({800, 100}, {0, 60, 800, 10});
    f.splitter->setMinBeforeArea(150);
    f.splitter->setMinAfterArea(50);
    f.splitter->open();
    f.log.clear();
    f.splitter->Dock(true);
    EXPECT_TRUE(f.log.isEmpty());
    EXPECT_FALSE(f.splitter->IsDocked());
    EXPECT_EQ(f.splitter->y(), 60);

    // Here the bar already stands at 600 - 50 = 550, so docking is reported without a
    // SplitterMoved line.
    SplitterFixture g({800, 600}, {0, 550, 800, 10});
    g.splitter->setMinAfterArea(50);
    g.splitter->open();
    g.log.clear();
    g.splitter->Dock(false);
    EXPECT_EQ(g.log, QStringList{"Docked 0 at 550"});
    EXPECT_EQ(g.splitter->IsDockedPosition(), imSplitter::DockedAfter);
}

TEST(Splitter, PaintsOnlyItsBackColourWhenAsked)
{
    SplitterFixture f({800, 600}, {0, 300, 800, 10});
    f.splitter->open();
    EXPECT_EQ(f.splitter->BackColor(), QColor(0xC0, 0xC0, 0xC0));
    QImage image(800, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the ordinary widget background out of the
    // image, so a pixel that is not transparent comes from the splitter's own painting.
    f.splitter->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(400, 5).alpha(), 0);
    f.splitter->setHasBackColor(true);
    f.splitter->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(400, 5), QColor(0xC0, 0xC0, 0xC0));
}
