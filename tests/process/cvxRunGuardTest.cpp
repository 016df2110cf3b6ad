#include "cvxRunGuard.h"

#include "cvxBusyWait.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QShortcutEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a line edit, shown: what a key typed into it leaves there tells whether the
// guard let it through.
class TypedWindow
{
public:
    TypedWindow()
        : window(std::make_unique<QWidget>())
        , edit(new QLineEdit(window.get()))
    {
        window->resize(200, 60);
        window->show();
    }
    // Typed into the window; true when it got there.
    [[nodiscard]] bool Takes(char key) const
    {
        const QString before = edit->text();
        QTest::keyClick(edit, key);
        return edit->text() == before + QLatin1Char(key);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* edit;
};

// A guard whose close box and Stop are counted.
struct GuardedRun
{
    explicit GuardedRun(QWidget* own)
        : guard(std::make_unique<cvxRunGuard>(
              own, [this] { ++stops; }, [this] { return stopAsked; }))
    {
    }
    int stops = 0;
    bool stopAsked = false;
    std::unique_ptr<cvxRunGuard> guard;
};

} // namespace

// The run's own window takes input, a window up before it takes none; of the windows shown during
// the run, a box it tells (modal) and a window of its own window take input as usual, and one that
// came on its own (a late answer's window) takes none. Once the guard is gone, every window takes
// input again.
TEST(cvxRunGuard, OnlyTheRunsWindowAndThoseItOpensTakeInput)
{
    TypedWindow before;
    TypedWindow own;
    ASSERT_TRUE(before.Takes('a'));
    std::unique_ptr<TypedWindow> cameOnItsOwn;
    {
        GuardedRun run(own.window.get());
        EXPECT_TRUE(cvxRunGuard::Going());
        TypedWindow box;
        box.window->hide();
        box.window->setWindowModality(Qt::ApplicationModal);
        box.window->show();
        auto* pickList = new QLineEdit(own.window.get());
        pickList->setWindowFlag(Qt::Tool);
        pickList->show();
        cameOnItsOwn = std::make_unique<TypedWindow>();
        EXPECT_TRUE(own.Takes('b'));
        EXPECT_FALSE(before.Takes('c'));
        EXPECT_TRUE(box.Takes('d'));
        QTest::keyClick(pickList, 'p');
        EXPECT_EQ(pickList->text(), QStringLiteral("p"));
        EXPECT_FALSE(cameOnItsOwn->Takes('o'));
    }
    EXPECT_FALSE(cvxRunGuard::Going());
    EXPECT_TRUE(before.Takes('e'));
    EXPECT_TRUE(cameOnItsOwn->Takes('f'));
}

// close() from code is no window system event and passes any modality: the guard refuses it for a
// window up before the run, and takes it on the run's own window as its Stop, the window kept.
TEST(cvxRunGuard, ACloseFromCodeIsRefusedOrTheRunsStop)
{
    TypedWindow before;
    TypedWindow own;
    GuardedRun run(own.window.get());
    EXPECT_FALSE(before.window->close());
    EXPECT_TRUE(before.window->isVisible());
    EXPECT_EQ(run.stops, 0);
    EXPECT_FALSE(own.window->close());
    EXPECT_TRUE(own.window->isVisible());
    EXPECT_EQ(run.stops, 1);
}

// A shortcut of an action that belongs to no window (the application's own) starts nothing while
// the run goes, and works once it is over.
TEST(cvxRunGuard, AnActionWithNoWindowIsNotTriggered)
{
    TypedWindow own;
    QObject owner;
    auto* action = new QAction(&owner);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    const auto shortcut = [action] {
        QShortcutEvent event(QKeySequence(QStringLiteral("Ctrl+K")), 0);
        QCoreApplication::sendEvent(action, &event);
    };
    {
        GuardedRun run(own.window.get());
        shortcut();
        EXPECT_EQ(triggered, 0);
    }
    shortcut();
    EXPECT_EQ(triggered, 1);
}

// A run inside a run (a run's window opens another): each guard keeps the windows up before it,
// the waits give the latest one's turn, and a run goes on while either guard lives.
TEST(cvxRunGuard, TwoGuardsNestedEachKeepTheirWindowsAndTheLatestTurnIsGiven)
{
    TypedWindow before;
    TypedWindow outerWindow;
    GuardedRun outer(outerWindow.window.get());
    TypedWindow innerWindow;
    auto inner = std::make_unique<GuardedRun>(innerWindow.window.get());
    EXPECT_TRUE(innerWindow.Takes('a'));
    EXPECT_FALSE(outerWindow.Takes('b'));
    EXPECT_FALSE(before.Takes('c'));
    inner->stopAsked = true;
    EXPECT_FALSE(cvxBusyWait::GiveTurn());
    EXPECT_FALSE(innerWindow.window->close());
    EXPECT_EQ(inner->stops, 1);
    EXPECT_EQ(outer.stops, 0);

    inner.reset();
    EXPECT_TRUE(cvxRunGuard::Going());
    EXPECT_TRUE(cvxBusyWait::GiveTurn());
    EXPECT_TRUE(outerWindow.Takes('d'));
    EXPECT_FALSE(before.Takes('e'));
    outer.stopAsked = true;
    EXPECT_FALSE(cvxBusyWait::GiveTurn());
}

// The run's window goes before its guard (deleted by its owner): the windows up before still take
// nothing until the guard goes, and then everything does again.
TEST(cvxRunGuard, TheRunsWindowDeletedBeforeItsGuard)
{
    TypedWindow before;
    auto own = std::make_unique<TypedWindow>();
    auto run = std::make_unique<GuardedRun>(own->window.get());
    own.reset();
    EXPECT_FALSE(before.Takes('a'));
    EXPECT_FALSE(before.window->close());
    EXPECT_EQ(run->stops, 0);
    EXPECT_TRUE(cvxBusyWait::GiveTurn());
    run.reset();
    EXPECT_FALSE(cvxRunGuard::Going());
    EXPECT_TRUE(before.Takes('b'));
    EXPECT_TRUE(before.window->close());
}

// Work that waits for a run's end (a late answer's window) waits for the run's last boxes too: the
// end box the run shows once its guard has gone, and a box shown while the work waits, run their
// loops without it; it runs once the last of them is answered.
TEST(cvxRunGuard, WorkAfterTheRunWaitsForTheRunsLastBox)
{
    TypedWindow main;
    int ran = 0;
    bool ranInsideABox = false;
    const auto box = [&](const QString& text) {
        QMessageBox end(QMessageBox::Information, QStringLiteral("Copy"), text, QMessageBox::Ok, main.window.get());
        // Answered once the events the box's loop runs first have run.
        QTimer::singleShot(50, &end, &QDialog::accept);
        end.exec();
    };
    auto run = std::make_unique<GuardedRun>(main.window.get());
    cvxRunGuard::AfterRun(main.window.get(), [&] {
        ++ran;
        ranInsideABox = QApplication::activeModalWidget() != nullptr;
    });
    run.reset();
    box(QStringLiteral("2 films copied."));
    EXPECT_EQ(ran, 0) << "the work ran inside the end box";
    // Came with no run going, while a box is up: it waits for the box.
    QMessageBox second(QMessageBox::Information, QStringLiteral("Copy"), QStringLiteral("1 film kept."),
                       QMessageBox::Ok, main.window.get());
    QTimer::singleShot(0, &second, [&] {
        cvxRunGuard::AfterRun(main.window.get(), [&] {
            ++ran;
            ranInsideABox = ranInsideABox || QApplication::activeModalWidget() != nullptr;
        });
        QTimer::singleShot(50, &second, &QDialog::accept);
    });
    second.exec();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, 5000)) << ran << " of 2 ran";
    EXPECT_FALSE(ranInsideABox);
}
