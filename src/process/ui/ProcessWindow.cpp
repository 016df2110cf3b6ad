/*
 * Runs one long work at a time from a dialog and shows its messages and progress. ProcessStart
 * gets the work from ProcessWillStart, hands it to mRun and starts a single-shot timer. At each
 * tick TimerAction moves queued messages to the list, then either refreshes the bar and arms the
 * timer again or, once the work is over, resets the strip and calls ProcessDidEnd. mActive holds
 * from the start to that last tick; mProcessFinished means that the start button now closes. The
 * strip and the timer exist only from the first showing on.
 */
#include "ProcessWindow.h"

#include "CCProcess.h"
#include "CommunUI.h"
#include "LBProcess.h"
#include "cvxAnchors.h"
#include "cvxRunGuard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

ProcessWindow::ProcessWindow(QWidget* parent)
    : QDialog(parent)
{
    // There is no list yet to take messages; SetProcessListBox turns this off when one is given.
    mRun.SetDiscardMessages(true);
}

// The guard's callbacks use mRun, so the guard goes first. Wait then blocks until the work has
// returned, however long it takes to notice the stop, so no worker outlives the window.
ProcessWindow::~ProcessWindow()
{
    mGuard.reset();
    if (mProcessTimer)
        mProcessTimer->stop();
    mRun.Cancel();
    mRun.Wait();
}

void ProcessWindow::checkGuiThread() const
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

void ProcessWindow::SetProcessButtonDefaultLabel(const QString& label)
{
    mProcessButtonDefaultLabel = label;
    // Before opening there is no strip yet: the caption is applied when it is built.
    if (mProcessContainer && !mActive && !mProcessFinished)
        mProcessContainer->PBOk()->setText(label);
}

void ProcessWindow::SetProcessListBox(LBProcess* list)
{
    mProcessListBox = list;
    mRun.SetDiscardMessages(list == nullptr);
}

bool ProcessWindow::ProcessStartButtonEnabled() const
{
    return mProcessContainer && mProcessContainer->PBOk()->isEnabled();
}

// Before the first showing this does nothing and, unlike the default label, the value is not kept
// for later.
void ProcessWindow::SetProcessStartButtonEnabled(bool enabled)
{
    if (mProcessContainer)
        mProcessContainer->PBOk()->setEnabled(enabled);
}

void ProcessWindow::ProcessEnableStartButton(bool enabled)
{
    SetProcessStartButtonEnabled(enabled);
}

void ProcessWindow::ProcessAddMessage(const QString& text, qint64 icon)
{
    if (!mProcessListBox)
        return;
    mRun.AddMessage(text, icon);
    // During a run the next tick shows the message. A call from the worker stays away from the
    // widgets here, as Running is true until the work has returned; with no run, no tick may be
    // coming, so the list is filled at once.
    if (!mRun.Running())
        UpdateListBox();
}

void ProcessWindow::ProcessSetProgression(qint64 value, qint64 max, const QString& text)
{
    mRun.SetProgression(value, max, text);
}

void ProcessWindow::showEvent(QShowEvent* event)
{
    // Only the first showing builds the strip; a window hidden and shown again keeps it and its
    // connections.
    if (!mOpened)
        Event_Open();
    QDialog::showEvent(event);
}

void ProcessWindow::Event_Open()
{
    checkGuiThread();
    mOpened = true;
    mProcessContainer = new CCProcess(this);
    mProcessContainer->setObjectName(QStringLiteral("ProcessContainer"));
    cvxAnchors::place(mProcessContainer, 0, height() - 44, CCProcess::kDesignWidth, CCProcess::kDesignHeight,
                      cvxAnchors::LockLeft | cvxAnchors::LockBottom);
    // The strip takes the window's real width before the right lock is added. In a window 500 high
    // its top is at 456.
    cvxAnchors::setGeometry(mProcessContainer, QRect(0, height() - 44, width(), CCProcess::kDesignHeight));
    cvxAnchors::setLocks(mProcessContainer, cvxAnchors::LockLeft | cvxAnchors::LockRight | cvxAnchors::LockBottom);
    mProcessContainer->show();

    // Called with the strip already built, so its buttons can be reached, and before the captions
    // are set, so labels changed in Open are the ones shown.
    Open();

    mProcessContainer->PBCancel()->setText(ProcessButtonCancelLabel);
    mProcessContainer->PBOk()->setText(mProcessButtonDefaultLabel);
    mProcessContainer->PBButton3()->setText(ProcessButton3Label);
    mProcessContainer->PBButton3()->setVisible(!ProcessButton3Label.isEmpty());
    mProcessContainer->PBButton4()->setText(ProcessButton4Label);
    mProcessContainer->PBButton4()->setVisible(!ProcessButton4Label.isEmpty());

    connect(mProcessContainer, &CCProcess::Start, this, &ProcessWindow::StartAction);
    connect(mProcessContainer, &CCProcess::Cancel, this, &ProcessWindow::CancelPushed);
    connect(mProcessContainer, &CCProcess::Button3Action, this, &ProcessWindow::Button3Pushed);
    connect(mProcessContainer, &CCProcess::Button4Action, this, &ProcessWindow::Button4Pushed);

    mProcessTimer = new QTimer(this);
    mProcessTimer->setObjectName(QStringLiteral("ProcessTimer"));
    // Each tick arms the next one itself, so a slow tick never has others piling up behind it.
    mProcessTimer->setSingleShot(true);
    mProcessTimer->setInterval(kTimerPeriod);
    connect(mProcessTimer, &QTimer::timeout, this, &ProcessWindow::TimerAction);

    // Messages queued by Open are in the list already.
    mRun.ClearMessages();
}

void ProcessWindow::closeEvent(QCloseEvent* event)
{
    // During a run the guard takes the close box as Stop: the run ends as a stopped run does,
    // told in the window, and the window's thread never waits for the worker.
    Close();
    QDialog::closeEvent(event);
}

void ProcessWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the cancel button, as Return presses the default one; after a run that left
    // Close alone, it presses Close.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        QPushButton* cancel = nullptr;
        if (mProcessContainer)
            cancel = mProcessFinished ? mProcessContainer->PBOk() : mProcessContainer->PBCancel();
        if (cancel && cancel->isVisible() && cancel->isEnabled())
            cancel->click();
        // Taken even when no button was pressed, as during a run, when Cancel is hidden: QDialog
        // would otherwise reject the dialog on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProcessWindow::StartAction()
{
    ProcessStart();
}

void ProcessWindow::CancelPushed()
{
    ProcessCancelPushed();
}

void ProcessWindow::Button3Pushed()
{
    ProcessButton3Pushed();
}

void ProcessWindow::Button4Pushed()
{
    ProcessButton4Pushed();
}

// The one button has three roles: it closes after a finished run, asks for a stop during a run,
// and starts one otherwise.
void ProcessWindow::ProcessStart()
{
    checkGuiThread();
    if (mProcessFinished) {
        ProcessClosePushed();
        return;
    }
    // Until the tick that sees the end, the button reads "Stop": pressing it again only asks again.
    if (mActive) {
        mRun.Cancel();
        return;
    }
    ProcessThreadAction work = ProcessWillStart();
    // With nothing to do, an empty work still runs, so the end goes through the same steps up to
    // ProcessDidEnd.
    if (!work)
        work = [](const cvxProcessReporter&) {
        };

    CCProcess* c = mProcessContainer;
    // A range of 0 to 1 at value 0 shows an empty bar; 0 to 0 would show Qt's busy bar, which a
    // progress record with Max 0 gives at a tick.
    c->PBProcess()->setRange(0, 1);
    c->PBProcess()->setValue(0);
    c->PBProcess()->show();
    c->STProcess()->setText(QString());
    c->STProcess()->show();
    c->PBCancel()->hide();
    c->PBButton3()->hide();
    c->PBButton4()->hide();
    QRect label = c->STProcess()->geometry();
    // With the other buttons hidden, the text may reach to 20 pixels before "Stop": at the design
    // places 726 - 213 - 20 = 493 wide instead of 165.
    label.setWidth(c->PBOk()->x() - label.x() - 20);
    cvxAnchors::setGeometry(c->STProcess(), label);
    c->PBOk()->setText(QStringLiteral("Stop"));
    mProcessTimer->start();
    mProcessFinished = false;
    // Set before the work starts, so a press from now on is taken as a stop and not as a second
    // start.
    mActive = true;
    mGuard = std::make_unique<cvxRunGuard>(
        this, [this] { mRun.Cancel(); }, [this] { return mRun.Cancelled(); });
    mRun.SetStopEndsWaits(ProcessStopEndsWaits);
    // No worker is left once a run's end tick has passed.
    [[maybe_unused]] const bool started = mRun.Start(std::move(work));
    Q_ASSERT(started);
}

void ProcessWindow::UpdateListBox()
{
    checkGuiThread();
    if (!mProcessListBox)
        return;
    for (const cvxProcessMessage& m : mRun.TakeMessages())
        mProcessListBox->AddLine(m.Message, m.Icon);
}

void ProcessWindow::TimerAction()
{
    checkGuiThread();
    UpdateListBox();
    ProcessUpdateUI();
    CCProcess* c = mProcessContainer;
    if (mRun.Running()) {
        mProcessTimer->start();
        const cvxProcessProgress p = mRun.Progress();
        // The bar cannot show more than full; the record keeps the true percentage.
        c->PBProcess()->setRange(0, static_cast<int>(std::clamp<qint64>(p.Max, 0, 100)));
        // A value of 130 out of 100 shows as 100, and -5 as 0. The inner max keeps the upper bound
        // from falling below the lower one, which std::clamp does not allow.
        c->PBProcess()->setValue(static_cast<int>(std::clamp<qint64>(p.Value, 0, std::max<qint64>(p.Max, 0))));
        c->STProcess()->setText(p.Message);
        return;
    }
    mRun.Wait();
    // The work may have queued messages between the first take and the Running test; this second
    // take gets them before the end is shown.
    UpdateListBox();
    ProcessUpdateUI();
    c->PBProcess()->hide();
    c->STProcess()->hide();
    c->STProcess()->setText(QString());
    // The stop request stays set until the next Start, so a stop asked just as the work finished
    // also counts as a cancelled run.
    const bool closeButton = mRun.Cancelled() ? ProcessCloseButtonOnCancel : ProcessCloseButtonOnFinish;
    if (closeButton) {
        c->PBOk()->setText(ProcessButtonCloseLabel);
        mProcessFinished = true;
    } else {
        ProcessStartAgain();
    }
    mProcessTimer->stop();
    // Cleared before ProcessDidEnd, so a default label set from there reaches the button at once
    // if the window is ready to start again.
    mActive = false;
    ProcessDidEnd();
    // The guard goes last and so still stands while ProcessDidEnd runs.
    mGuard.reset();
}

// Brings back the buttons that ProcessStart hid; an extra button with an empty label stays hidden.
void ProcessWindow::ProcessStartAgain()
{
    if (!mProcessContainer)
        return;
    mProcessFinished = false;
    CCProcess* c = mProcessContainer;
    c->PBButton3()->setVisible(!ProcessButton3Label.isEmpty());
    c->PBButton4()->setVisible(!ProcessButton4Label.isEmpty());
    c->PBCancel()->show();
    c->PBOk()->setText(mProcessButtonDefaultLabel);
}
