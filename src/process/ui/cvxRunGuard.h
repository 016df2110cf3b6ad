#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
namespace cvxBusyWait {
class TurnScope;
}

// While a run over films goes, it owns the program. Held for the whole run by the window that
// shows it (the wait window, or the job window the run belongs to): the user's input (mouse,
// keys, wheel, shortcuts, a close box) reaches that window and the windows the run opens itself
// (a box it tells, a pick list of its window), and nothing else: not what was up before, nor a
// window that came on its own meanwhile; the close box of the run's window and Escape
// in it are its Stop, and no key typed ahead (Return, a space, text) stops it; a wait for a held file gives it its
// turn, so that it paints and its Stop ends the wait; and everything that would start work of its own (a profile
// switch, quit, the list's menu, another run, a timer's job) asks Going() first. docs/decisions/film-run.md
class cvxRunGuard : public QObject
{
public:
    // own: the run's window; stop: asks the run to stop (its close box); stopAsked: the run's Stop,
    // read by the waits.
    cvxRunGuard(QWidget* own, std::function<void()> stop, std::function<bool()> stopAsked);
    ~cvxRunGuard() override;
    cvxRunGuard(const cvxRunGuard&) = delete;
    cvxRunGuard& operator=(const cvxRunGuard&) = delete;

    // A wait of its own outside a run, not a run: a quit asked meanwhile (the Quit key, the close
    // box of a window that was up) stops the wait, and is asked again once the guard has gone.
    void QuitEndsTheWait() { mQuitEnds = true; }

    // A quit asked from outside the windows (a termination request): when a wait that a quit ends
    // holds the program, the wait stops as at the Quit key, and once the guard has gone the quit
    // is asked again and then runs (true). False when no such wait holds it.
    [[nodiscard]] static bool QuitEndsAWait(std::function<void()> then);

    // A run goes: whatever would start work of its own waits or refuses.
    [[nodiscard]] static bool Going();
    // Work that waits for the run's end: at once when no run goes and no box is up, otherwise from
    // the event loop once the last guard and the boxes up then (the run's end box) have gone;
    // dropped when context goes first.
    static void AfterRun(QObject* context, std::function<void()> then);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool admits(QObject* receiver) const;
    // What a key pressed in the run's own window is to the run.
    enum class Key
    {
        Other,
        Stop,
        Dropped,
    };
    [[nodiscard]] Key ownKey(QObject* receiver, QEvent* event) const;
    // A quit asked of a wait that a quit ends: noted, to be asked again after it.
    [[nodiscard]] bool quitAsked(QObject* receiver, QEvent* event);

    QPointer<QWidget> mOwn;
    std::function<void()> mStop;
    // The windows up when the run began, other than its own: they take no input until it ends.
    QList<QPointer<QWidget>> mBefore;
    std::unique_ptr<cvxBusyWait::TurnScope> mTurn;
    bool mQuitEnds = false;
    bool mQuitAfter = false;
    std::function<void()> mThenQuit;
    QList<QPointer<QWidget>> mCloseAfter;
};
