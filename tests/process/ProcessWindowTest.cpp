/*
 * Runs a process window through real runs, with a live event loop and a worker, and checks what
 * the user sees and which hooks are called. The demo window logs each hook by name and returns one
 * of several scripted works as the worker's action. A test starts a run by a click or
 * ProcessStart, makes the same call again to stop it, and turns the event loop until DidEnd is
 * logged. The worker shares just two atomic flags with the test; the rest of what it says goes
 * through its reporter. Open attaches the message list, so the rows expected later start with its
 * "ready" line.
 */
#include "ProcessWindow.h"
#include "CCProcess.h"
#include "LBProcess.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// Scripts for the worker. Completes and Throws end by themselves, and Floods ends at its count or
// at a stop. WaitsForStop and FloodsUntilStopped loop until a stop is seen, so a test that picks
// them has to ask for one or destroy the window.
enum class Work
{
    Completes,
    WaitsForStop,
    Throws,
    Floods,
    FloodsUntilStopped,
};

// A window that shows messages and runs one of the works above, recording its events.
class DemoWindow : public ProcessWindow
{
public:
    explicit DemoWindow(Work work)
        : work(work)
    {
        // The geometry checks count from this size: the strip's top from the height of 300, the
        // buttons' places back from the width of 600.
        resize(600, 300);
        // The list is made here because Open passes it on when the window opens. As a child of the
        // window it is deleted with it.
        LBMessages = new LBProcess(this);
        LBMessages->setGeometry(20, 20, 560, 230);
    }

    LBProcess* LBMessages = nullptr;
    Work work;
    // Open copies both flags into the window, so a test sets them before show(); a later change
    // here would have no effect.
    bool onFinish = true;
    bool onCancel = true;
    // Hook names in call order. Tests look at positions as well as counts, for instance the two
    // UpdateUI entries just before DidEnd.
    QStringList events;
    // Stays -1 until the end hook runs, so a run that never ended cannot pass for one that ended
    // with an empty list.
    int listRowsAtDidEnd = -1;
    bool cancelledAtDidEnd = false;
    // Shared pointers, because the worker's action holds its own references and a test still reads
    // the second flag after the window is deleted.
    std::shared_ptr<std::atomic<bool>> workerStarted = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> workerReturned = std::make_shared<std::atomic<bool>>(false);

    [[nodiscard]] int count(const QString& event) const { return static_cast<int>(events.count(event)); }

protected:
    void Open() override
    {
        events << QStringLiteral("Open");
        SetProcessButtonDefaultLabel(QStringLiteral("Go"));
        ProcessButtonCloseLabel = QStringLiteral("Done");
        ProcessCloseButtonOnFinish = onFinish;
        ProcessCloseButtonOnCancel = onCancel;
        // The list must be attached before the message below is added, since a message sent
        // without a list is dropped.
        SetProcessListBox(LBMessages);
        ProcessAddMessage(QStringLiteral("ready"), Process::Alert);
    }
    // Builds the action but runs none of it here: the chosen script is fixed at this moment, and
    // the switch inside is executed when the action is called.
    ProcessThreadAction ProcessWillStart() override
    {
        events << QStringLiteral("WillStart");
        // Local copies for the lambda to capture. It never captures this, so the worker touches
        // neither the widgets nor the members of a window that may be going away.
        auto started = workerStarted;
        auto returned = workerReturned;
        const Work w = work;
        return [w, started, returned](const cvxProcessReporter& r) {
            *started = true;
            switch (w) {
            case Work::Completes:
                r.ProcessSetProgression(0, 2, QStringLiteral("first"));
                r.ProcessAddMessage(QStringLiteral("one"), Process::Info);
                r.ProcessAddMessage(QStringLiteral("two"), Process::OK);
                break;
            case Work::WaitsForStop:
                // One of three steps gives the 33 that the bar test expects, and the text lets
                // that test know the progress has arrived.
                r.ProcessSetProgression(1, 3, QStringLiteral("a third"));
                // Polls about once a millisecond, so a stop is noticed quickly without keeping a
                // processor busy.
                while (!r.ProcessCancelled())
                    QThread::msleep(1);
                r.ProcessAddMessage(QStringLiteral("stopped"), Process::Alert);
                break;
            case Work::Throws:
                r.ProcessAddMessage(QStringLiteral("one"), Process::Info);
                // The exception leaves before the returned flag is set, so that flag stays false
                // for this work. Its text is expected as the last row, tagged as an error.
                throw std::runtime_error("broken pipe");
            case Work::Floods:
                // The stop is checked at each turn, so a run that is asked to end does not have to
                // send all 100000 messages first.
                for (int i = 0; i < 100000 && !r.ProcessCancelled(); ++i) {
                    // Message and progress are both sent at each turn, which loads both paths
                    // together.
                    r.ProcessAddMessage(QString::number(i), Process::None);
                    r.ProcessSetProgression(i, 100000, QString::number(i));
                }
                r.ProcessAddMessage(QStringLiteral("last"), Process::OK);
                break;
            case Work::FloodsUntilStopped:
                // Endless: however slow the test's thread, the stop comes mid-flood.
                for (int i = 0; !r.ProcessCancelled(); ++i)
                    r.ProcessAddMessage(QString::number(i), Process::None);
                // Sent once the stop has been seen: finding it at the bottom of the list proves
                // that late messages are still shown.
                r.ProcessAddMessage(QStringLiteral("last"), Process::OK);
                break;
            }
            *returned = true;
        };
    }
    void ProcessUpdateUI() override { events << QStringLiteral("UpdateUI"); }
    // Takes its snapshot at the moment of the end. A test later compares the row count with the
    // final one, and a difference would mean a message came in after the end.
    void ProcessDidEnd() override
    {
        events << QStringLiteral("DidEnd");
        listRowsAtDidEnd = LBMessages->count();
        cancelledAtDidEnd = ProcessCancelled();
    }
    void ProcessClosePushed() override { events << QStringLiteral("ClosePushed"); }
    void ProcessCancelPushed() override { events << QStringLiteral("CancelPushed"); }
    void Close() override { events << QStringLiteral("Close"); }
};

// Turns the event loop until DidEnd has been logged often enough, and returns false after 60
// seconds. The count runs from the window's creation, so the wait for a second run passes 2, not
// 1.
bool waitForEnd(DemoWindow& w, int ends = 1)
{
    return QTest::qWaitFor([&w, ends] { return w.count(QStringLiteral("DidEnd")) >= ends; }, 60000);
}

// The window's own tick: while it is stopped, or gone, nothing more reaches the window.
QTimer* processTimer(const ProcessWindow& w)
{
    // Searches direct children only, so a timer of the same name deeper in the widget tree cannot
    // be taken for the window's own.
    auto* timer = w.findChild<QTimer*>(QStringLiteral("ProcessTimer"), Qt::FindDirectChildrenOnly);
    // Records a failure but does not stop the test, so a null pointer can still be returned.
    EXPECT_NE(timer, nullptr);
    return timer;
}

QStringList rows(const LBProcess& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

} // namespace

TEST(ProcessWindow, OpeningShowsTheStripAndTheOpeningMessage)
{
    DemoWindow w(Work::Completes);
    w.show();
    CCProcess* c = w.ProcessContainer();
    ASSERT_NE(c, nullptr);
    // The strip starts at 256 and is 45 high, so its last pixel row, 300, lies one below the
    // window's last row, 299.
    EXPECT_EQ(c->geometry(), QRect(0, 300 - 44, 600, 45));
    EXPECT_EQ(c->PBOk()->text(), QStringLiteral("Go"));
    EXPECT_EQ(c->PBCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(c->PBCancel()->isVisible());
    EXPECT_FALSE(c->PBButton3()->isVisible());
    EXPECT_FALSE(c->PBButton4()->isVisible());
    EXPECT_FALSE(c->PBProcess()->isVisible());
    EXPECT_FALSE(c->STProcess()->isVisible());
    EXPECT_EQ(rows(*w.LBMessages), QStringList{QStringLiteral("ready")});
    // The opening message is already a row of the list, and both counters read zero.
    EXPECT_EQ(w.MessageCount(), 0);
    EXPECT_EQ(w.MessageIndex(), 0);
    // Buttons keep their right margins at the window's width.
    EXPECT_EQ(c->PBOk()->x(), 600 - 120);
    EXPECT_EQ(c->PBCancel()->x(), 600 - 232);
    // At 1000 wide the start button sits at 1000 - 120 = 880 and the next at 1000 - 232 = 768. The
    // two hidden buttons follow in the same steps of 112, at 656 and 544, so they are placed even
    // while not shown.
    w.resize(1000, 300);
    EXPECT_EQ(c->geometry(), QRect(0, 300 - 44, 1000, 45));
    EXPECT_EQ(c->PBOk()->x(), 880);
    EXPECT_EQ(c->PBCancel()->x(), 768);
    EXPECT_EQ(c->PBButton3()->x(), 656);
    EXPECT_EQ(c->PBButton4()->x(), 544);
    // The bar is tied to the left edge: the wider window neither moves nor stretches it.
    EXPECT_EQ(c->PBProcess()->geometry(), QRect(20, 5, 181, 20));
}

// Goes through the twelve combinations of two flags and three works. The finish flag decides for a
// normal end and for an exception alike, the cancel flag for a stopped run. With finish false and
// cancel true, for example, a stopped run ends on "Done" while a completed one goes back to "Go".
TEST(ProcessWindow, EndStatesByOutcomeAndFlags)
{
    const struct
    {
        bool onFinish, onCancel;
        Work work;
        bool finished; // else back to idle
        const char* okCaption;
        bool cancelled;
        // Only the tail of the list is compared, so the "ready" row is left out of the table.
        QStringList lastRows;
    } cases[] = {
        {true, true, Work::Completes, true, "Done", false, {"one", "two"}},
        {true, true, Work::WaitsForStop, true, "Done", true, {"stopped"}},
        {true, true, Work::Throws, true, "Done", false, {"one", "broken pipe"}},
        {false, true, Work::Completes, false, "Go", false, {"one", "two"}},
        {false, true, Work::WaitsForStop, true, "Done", true, {"stopped"}},
        {false, true, Work::Throws, false, "Go", false, {"one", "broken pipe"}},
        {true, false, Work::Completes, true, "Done", false, {"one", "two"}},
        {true, false, Work::WaitsForStop, false, "Go", true, {"stopped"}},
        {true, false, Work::Throws, true, "Done", false, {"one", "broken pipe"}},
        {false, false, Work::Completes, false, "Go", false, {"one", "two"}},
        {false, false, Work::WaitsForStop, false, "Go", true, {"stopped"}},
        {false, false, Work::Throws, false, "Go", false, {"one", "broken pipe"}},
    };
    for (const auto& c : cases) {
        // Printed with failures. The work appears as its enum number, so work=2 is Throws.
        const QString label =
            QStringLiteral("finish=%1 cancel=%2 work=%3").arg(c.onFinish).arg(c.onCancel).arg(static_cast<int>(c.work));
        DemoWindow w(c.work);
        w.onFinish = c.onFinish;
        w.onCancel = c.onCancel;
        w.show();
        CCProcess* strip = w.ProcessContainer();
        QTest::mouseClick(strip->PBOk(), Qt::LeftButton);
        // No wait follows the click, so the strip must already show a run here, even for a work
        // that ends almost at once.
        EXPECT_EQ(strip->PBOk()->text(), QStringLiteral("Stop")) << label.toStdString();
        EXPECT_FALSE(strip->PBCancel()->isVisible());
        EXPECT_TRUE(strip->PBProcess()->isVisible());
        EXPECT_FALSE(w.ProcessCancelled());
        if (c.work == Work::WaitsForStop) {
            // Waits until the worker is inside its action, so that the stop reaches a run in
            // progress.
            ASSERT_TRUE(QTest::qWaitFor([&w] { return w.workerStarted->load(); }, 10000));
            // Stop pressed twice acts as once.
            QTest::mouseClick(strip->PBOk(), Qt::LeftButton);
            // A second press taken as anything else would show up below as an extra DidEnd or
            // ClosePushed.
            QTest::mouseClick(strip->PBOk(), Qt::LeftButton);
            EXPECT_TRUE(w.ProcessCancelled());
        }
        ASSERT_TRUE(waitForEnd(w)) << label.toStdString();
        // With the tick stopped nothing follows the end.
        EXPECT_FALSE(processTimer(w)->isActive()) << label.toStdString();

        EXPECT_EQ(w.ProcessFinished(), c.finished) << label.toStdString();
        EXPECT_EQ(strip->PBOk()->text(), QString::fromLatin1(c.okCaption)) << label.toStdString();
        // Cancel comes back only with the idle state; a finished window leaves just the closing
        // button.
        EXPECT_EQ(strip->PBCancel()->isVisible(), !c.finished) << label.toStdString();
        EXPECT_FALSE(strip->PBProcess()->isVisible());
        EXPECT_FALSE(strip->STProcess()->isVisible());
        EXPECT_EQ(w.cancelledAtDidEnd, c.cancelled) << label.toStdString();
        // The stop request is still readable after the end and is cleared by the next start, as
        // checked further down.
        EXPECT_EQ(w.ProcessCancelled(), c.cancelled) << label.toStdString();
        EXPECT_EQ(w.count(QStringLiteral("WillStart")), 1) << label.toStdString();
        EXPECT_EQ(w.count(QStringLiteral("DidEnd")), 1) << label.toStdString();
        const qsizetype end = w.events.indexOf(QStringLiteral("DidEnd"));
        // Guards the slice below. A missing DidEnd gives -1 and fails here, and 3 leaves room for
        // WillStart and two UpdateUI entries after Open.
        ASSERT_GE(end, 3);
        EXPECT_EQ(w.events.mid(end - 2, 2), (QStringList{QStringLiteral("UpdateUI"), QStringLiteral("UpdateUI")}));
        EXPECT_EQ(w.events.last(), QStringLiteral("DidEnd"));

        const QStringList shown = rows(*w.LBMessages);
        EXPECT_EQ(w.listRowsAtDidEnd, shown.size()) << "every message is in before the end";
        // With rows ready, one, two and two expected, the slice starts at 3 - 2 = 1 and gives one,
        // two.
        EXPECT_EQ(shown.mid(shown.size() - c.lastRows.size()), c.lastRows) << label.toStdString();
        if (c.work == Work::Throws) {
            EXPECT_EQ(w.LBMessages->item(w.LBMessages->count() - 1)->data(LBProcess::kTagRole).toLongLong(),
                      Process::Error);
        }

        // Finished: the button closes and starts nothing. Idle: the next run can start.
        QTest::mouseClick(strip->PBOk(), Qt::LeftButton);
        if (c.finished) {
            EXPECT_EQ(w.count(QStringLiteral("ClosePushed")), 1) << label.toStdString();
            EXPECT_EQ(w.count(QStringLiteral("WillStart")), 1);
        } else {
            EXPECT_EQ(w.count(QStringLiteral("WillStart")), 2) << label.toStdString();
            EXPECT_FALSE(w.ProcessCancelled()) << "a new run clears the stop request";
            // The click above began a second run, so this call is its stop. WaitsForStop would
            // otherwise never return and the wait below would run out.
            w.ProcessStart();
            ASSERT_TRUE(waitForEnd(w, 2));
        }
    }
}

TEST(ProcessWindow, TheBarShowsThePercentageAndTheText)
{
    DemoWindow w(Work::WaitsForStop);
    w.show();
    CCProcess* c = w.ProcessContainer();
    w.ProcessAddMessage(QStringLiteral("Reading the title list"), Process::Info);
    w.ProcessAddMessage(QStringLiteral("12 titles"), Process::None);
    w.ProcessAddMessage(QStringLiteral("Alien (1979)"), Process::OK);
    w.ProcessAddMessage(QStringLiteral("No match for \"Zardoz\""), Process::Error);
    w.ProcessStart();
    // The label's text is the signal to wait for: progress is sent by the worker and needs turns
    // of the event loop to reach the strip.
    ASSERT_TRUE(QTest::qWaitFor([c] { return c->STProcess()->text() == QStringLiteral("a third"); }, 10000));
    EXPECT_EQ(c->PBProcess()->maximum(), 100);
    // One of three is 33.3 percent, shown as a whole number.
    EXPECT_EQ(c->PBProcess()->value(), 33);
    // The label ends 20 pixels before the start button.
    EXPECT_EQ(c->STProcess()->x() + c->STProcess()->width(), c->PBOk()->x() - 20);
    cvxTest::grabToPng(&w, QStringLiteral("process-window-running"));
    // ProcessStart during a run acts as the Stop button; this work would not end without it.
    w.ProcessStart();
    ASSERT_TRUE(waitForEnd(w));
}

TEST(ProcessWindow, HundredThousandMessagesInOrderBeforeTheEnd)
{
    DemoWindow w(Work::Floods);
    w.show();
    w.ProcessStart();
    ASSERT_TRUE(waitForEnd(w));
    // The opening row, the 100000 numbers and "last" make 100002 rows. This is an ASSERT because
    // the loop below dereferences the items, and a missing one would be null.
    ASSERT_EQ(w.LBMessages->count(), 1 + 100000 + 1);
    EXPECT_EQ(w.listRowsAtDidEnd, w.LBMessages->count());
    // Number i stands at row i + 1, after the opening row, so a lost, doubled or swapped message
    // fails at its exact place.
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(w.LBMessages->item(1 + i)->text(), QString::number(i));
    EXPECT_EQ(w.LBMessages->item(100001)->text(), QStringLiteral("last"));
}

TEST(ProcessWindow, StopEndsAFloodPromptly)
{
    DemoWindow w(Work::FloodsUntilStopped);
    w.show();
    w.ProcessStart();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.workerStarted->load(); }, 10000));
    // This second call is the stop, and comes while the worker is still sending.
    w.ProcessStart();
    ASSERT_TRUE(waitForEnd(w));
    EXPECT_EQ(w.LBMessages->item(w.LBMessages->count() - 1)->text(), QStringLiteral("last"));
    EXPECT_TRUE(w.cancelledAtDidEnd);
}

// The close box during a run is its Stop: the window stays, the run ends as a stopped run does
// (its end once, told in the window), and the window's thread never waits for the worker. The
// close box once the run is over closes the window.
TEST(ProcessWindow, TheCloseBoxMidRunIsStop)
{
    auto returned = std::make_shared<std::atomic<bool>>(false);
    {
        auto* w = new DemoWindow(Work::WaitsForStop);
        // Shares the worker's flag, so it can still be read once the window is gone.
        returned = w->workerReturned;
        w->show();
        w->ProcessStart();
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->workerStarted->load(); }, 10000));
        // A QPointer turns null when its object is destroyed, which is how the test sees that the
        // timer went with the window.
        const QPointer<QTimer> tick = processTimer(*w);
        ASSERT_TRUE(tick);
        // close() returns false when the window refuses to close; here that refusal doubles as the
        // stop request.
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->count(QStringLiteral("Close")), 0);
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->count(QStringLiteral("DidEnd")) > 0; }, 10000));
        // The worker had finished its action by the time the end was told.
        EXPECT_TRUE(returned->load());
        EXPECT_TRUE(w->cancelledAtDidEnd);
        EXPECT_TRUE(w->close());
        // The refused attempt did not call the hook, so the count is one after two calls to
        // close().
        EXPECT_EQ(w->count(QStringLiteral("Close")), 1);
        EXPECT_EQ(w->count(QStringLiteral("DidEnd")), 1);
        EXPECT_FALSE(tick->isActive());
        delete w;
        EXPECT_TRUE(tick.isNull()) << "no tick is left to touch the window";
    }
    EXPECT_TRUE(returned->load());

    // Destroyed mid-run: the worker may not outlive the window it reports to.
    auto* w = new DemoWindow(Work::WaitsForStop);
    returned = w->workerReturned;
    w->show();
    w->ProcessStart();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->workerStarted->load(); }, 10000));
    const QPointer<QTimer> tick = processTimer(*w);
    ASSERT_TRUE(tick);
    // No event loop turns between this and the checks, so the destructor itself must ask the
    // worker to stop and wait until it has returned.
    delete w;
    EXPECT_TRUE(returned->load());
    EXPECT_TRUE(tick.isNull()) << "no tick is left to touch the window";
}

// During a run started by a click on its button, now Stop, keys typed ahead to the widget that has
// the keyboard (text, Return, the space bar) never stop it; Escape does, as its close box does.
TEST(ProcessWindow, OnlyEscapeOfTheKeysTypedAheadStopsARun)
{
    DemoWindow w(Work::WaitsForStop);
    w.show();
    w.activateWindow();
    // Without an active window there may be no focus widget, and the keys would not take the route
    // a user's keys take.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QPushButton* go = w.ProcessContainer()->PBOk();
    QTest::mouseClick(go, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.workerStarted->load(); }, 10000));
    EXPECT_EQ(go->text(), QStringLiteral("Stop"));
    // Looked up again for each key, since a key may move the focus. The window itself stands in
    // when nothing in it has the focus.
    const auto keyboard = [&w]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == &w ? focus : &w;
    };
    for (const Qt::Key key : {Qt::Key_S, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(keyboard(), key);
    // A key that pressed Stop would have asked the worker to stop at once.
    EXPECT_FALSE(w.ProcessCancelled());
    // Had one of the keys ended the run, its end could already be logged here.
    EXPECT_EQ(w.count(QStringLiteral("DidEnd")), 0);
    QTest::keyClick(keyboard(), Qt::Key_Escape);
    ASSERT_TRUE(waitForEnd(w));
    EXPECT_TRUE(w.cancelledAtDidEnd);
}

TEST(ProcessWindow, MessagesWithoutAListAreDiscardedForGood)
{
    DemoWindow w(Work::Completes);
    w.show();
    w.SetProcessListBox(nullptr);
    w.ProcessAddMessage(QStringLiteral("lost"), Process::Info);
    w.SetProcessListBox(w.LBMessages);
    w.ProcessAddMessage(QStringLiteral("shown at once"), Process::Info);
    // No wait comes before this check: with a list attached the message is a row when the call
    // returns, and attaching it again does not bring back "lost".
    EXPECT_EQ(rows(*w.LBMessages), (QStringList{QStringLiteral("ready"), QStringLiteral("shown at once")}));
}

TEST(ProcessWindow, ExtraButtonsShowOnlyWhileIdle)
{
    class Extra : public DemoWindow
    {
    public:
        Extra()
            : DemoWindow(Work::Completes)
        {
            // With the closing button off, a completed run returns to idle, the state in which the
            // extra buttons must come back.
            onFinish = false;
        }

    protected:
        void Open() override
        {
            DemoWindow::Open();
            // A caption is what makes an extra button appear: the third gets one and shows, the
            // fourth has none and stays hidden.
            ProcessButton3Label = QStringLiteral("Options");
        }
    } w;
    w.show();
    CCProcess* c = w.ProcessContainer();
    EXPECT_TRUE(c->PBButton3()->isVisible());
    EXPECT_EQ(c->PBButton3()->text(), QStringLiteral("Options"));
    EXPECT_FALSE(c->PBButton4()->isVisible());
    w.ProcessStart();
    EXPECT_FALSE(c->PBButton3()->isVisible());
    ASSERT_TRUE(waitForEnd(w));
    EXPECT_TRUE(c->PBButton3()->isVisible());
    EXPECT_FALSE(c->PBButton4()->isVisible());
    // Escape presses Cancel while it shows.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.count(QStringLiteral("CancelPushed")), 1);
}

TEST(ProcessWindow, CaptionSetBeforeOpeningOrDuringARun)
{
    DemoWindow w(Work::WaitsForStop);
    // Both flags are off so that the stopped run goes back to idle, where the default caption is
    // shown; otherwise the button would read "Done".
    w.onFinish = false;
    w.onCancel = false;
    EXPECT_FALSE(w.ProcessStartButtonEnabled()) << "no strip before opening";
    // Called while there is no strip yet, to check that the window still opens normally
    // afterwards.
    w.SetProcessStartButtonEnabled(true);
    w.show();
    CCProcess* c = w.ProcessContainer();
    w.SetProcessButtonDefaultLabel(QStringLiteral("Next"));
    EXPECT_EQ(c->PBOk()->text(), QStringLiteral("Next")) << "at once while idle";
    w.ProcessEnableStartButton(false);
    EXPECT_FALSE(c->PBOk()->isEnabled());
    w.ProcessEnableStartButton(true);
    w.ProcessStart();
    // During a run the new caption is only kept: the button goes on reading "Stop" and takes
    // "Import" when the window is idle again.
    w.SetProcessButtonDefaultLabel(QStringLiteral("Import"));
    EXPECT_EQ(c->PBOk()->text(), QStringLiteral("Stop"));
    w.ProcessStart();
    ASSERT_TRUE(waitForEnd(w));
    EXPECT_EQ(c->PBOk()->text(), QStringLiteral("Import"));
}
