#pragma once

#include "cvxProcessRun.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class CCProcess;
class LBProcess;
class QTimer;
class cvxRunGuard;

// The base of the windows that run one long operation: a strip of controls along the bottom
// (CCProcess), a worker per run, and a 100 ms timer that copies the worker's messages and progress
// into the controls. A subclass builds its form, then reacts to the events below.
//
// The work itself is what ProcessWillStart returns: a function built from copies of the inputs,
// run on the worker with only the reporter (messages, progress, the stop request). It must not
// capture the window.
class ProcessWindow : public QDialog
{
    Q_OBJECT

public:
    using ProcessThreadAction = cvxProcessRun::Work;

    explicit ProcessWindow(QWidget* parent = nullptr);
    ~ProcessWindow() override;

    // Captions and flags; see each setter.
    [[nodiscard]] QString ProcessButtonDefaultLabel() const { return mProcessButtonDefaultLabel; }
    void SetProcessButtonDefaultLabel(const QString& label); // PBOk's caption at once: from Open on
    QString ProcessButtonCancelLabel = QStringLiteral("Cancel");
    QString ProcessButtonCloseLabel = QStringLiteral("Close");
    QString ProcessButton3Label;
    QString ProcessButton4Label;
    bool ProcessCloseButtonOnCancel = true;
    bool ProcessCloseButtonOnFinish = true;
    // False for a work that never reads the stop and must run whole: its waits go on through Stop.
    bool ProcessStopEndsWaits = true;

    [[nodiscard]] LBProcess* ProcessListBox() const { return mProcessListBox; }
    void SetProcessListBox(LBProcess* list);

    [[nodiscard]] bool ProcessCancelled() const { return mRun.Cancelled(); }
    [[nodiscard]] bool ProcessStartButtonEnabled() const;
    void SetProcessStartButtonEnabled(bool enabled);

    // Main thread: queues a message (shown at once while no worker runs) and records progress.
    virtual void ProcessAddMessage(const QString& text, qint64 icon);
    virtual void ProcessEnableStartButton(bool enabled);
    virtual void ProcessSetProgression(qint64 value, qint64 max, const QString& text);
    // The start button's logic: start, stop, or close, as the state says.
    virtual void ProcessStart();

    [[nodiscard]] CCProcess* ProcessContainer() const { return mProcessContainer; }
    [[nodiscard]] bool ProcessFinished() const { return mProcessFinished; }
    [[nodiscard]] bool ProcessRunning() const { return mActive; }
    [[nodiscard]] cvxProcessProgress ProcessProgress() const { return mRun.Progress(); }
    [[nodiscard]] qsizetype MessageIndex() const { return mRun.MessageIndex(); }
    [[nodiscard]] qsizetype MessageCount() const { return mRun.MessageCount(); }

    static constexpr int kTimerPeriod = 100;

protected:
    // The events, all on the main thread; the base's versions do nothing.
    virtual void Open() {}
    virtual void Close() {}
    virtual ProcessThreadAction ProcessWillStart() { return {}; }
    virtual void ProcessUpdateUI() {}
    virtual void ProcessDidEnd() {}
    virtual void ProcessClosePushed() {}
    virtual void ProcessCancelPushed() {}
    virtual void ProcessButton3Pushed() {}
    virtual void ProcessButton4Pushed() {}
    // From ProcessDidEnd: the start button starts again instead of closing the window.
    void ProcessStartAgain();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void StartAction();
    void CancelPushed();
    void Button3Pushed();
    void Button4Pushed();
    void TimerAction();

private:
    void Event_Open();
    void UpdateListBox();
    void checkGuiThread() const;

    cvxProcessRun mRun;
    QPointer<CCProcess> mProcessContainer;
    QPointer<LBProcess> mProcessListBox;
    QTimer* mProcessTimer = nullptr;
    // While a run goes, it owns the program.
    std::unique_ptr<cvxRunGuard> mGuard;
    QString mProcessButtonDefaultLabel = QStringLiteral("OK");
    bool mProcessFinished = false;
    bool mActive = false; // from a start to the tick that sees its end
    bool mOpened = false;
};
