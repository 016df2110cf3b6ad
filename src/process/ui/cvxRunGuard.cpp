#include "cvxRunGuard.h"

#include "cvxBusyWait.h"
#include "cvxKeyboardFocus.h"
#include "cvxQuitAsked.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

// The guards alive, the latest last.
std::vector<cvxRunGuard*>& guards()
{
    static std::vector<cvxRunGuard*> alive;
    return alive;
}

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> then;
};

// The work that waits for the run's end, in the order it came.
std::vector<Waiting>& waiting()
{
    static std::vector<Waiting> works;
    return works;
}

void runWaiting();

// A run tells its end in boxes once its guard has gone (the end box, the error box): the work
// waits for the box up to go, or it would open its window inside the box's loop, over the box.
bool waitForTheBox()
{
    static QPointer<QObject> watch;
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || box->windowHandle() == nullptr)
        return false;
    if (watch == nullptr) {
        watch = new QObject(box);
        QObject::connect(box->windowHandle(), &QWindow::visibleChanged, watch, [](bool visible) {
            if (visible)
                return;
            watch->deleteLater();
            watch = nullptr;
            QTimer::singleShot(0, qApp, &runWaiting);
        });
    }
    return true;
}

void runWaiting()
{
    // What a work does may start a run: the rest waits for that one.
    while (!waiting().empty() && !cvxRunGuard::Going() && !waitForTheBox()) {
        const Waiting work = waiting().front();
        waiting().erase(waiting().begin());
        if (work.context)
            work.then();
    }
}

bool userInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The window of a widget, or of the widget an action or a shortcut belongs to.
QWidget* windowOf(QObject* receiver)
{
    for (QObject* o = receiver; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
    return nullptr;
}

} // namespace

cvxRunGuard::cvxRunGuard(QWidget* own, std::function<void()> stop, std::function<bool()> stopAsked)
    : mOwn(own)
    , mStop(std::move(stop))
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != own)
            mBefore << w;
    guards().push_back(this);
    // The keyboard goes to the window itself, off its Stop: a space typed ahead presses nothing.
    // Tab takes it to Stop, as a user who means it does.
    if (own)
        own->setFocus(Qt::OtherFocusReason);
    qApp->installEventFilter(this);
    mTurn = std::make_unique<cvxBusyWait::TurnScope>([stop = std::move(stopAsked)] {
        QCoreApplication::processEvents();
        return !(stop && stop());
    });
}

cvxRunGuard::~cvxRunGuard()
{
    mTurn.reset();
    // Not inside the run's own call, which may still tell its end.
    std::erase(guards(), this);
    if (guards().empty() && !waiting().empty())
        QTimer::singleShot(0, qApp, &runWaiting);
    // From the event loop, out of the wait's call: the stopped read told no box (cvxQuitAsked); a
    // window its command went on to open goes first, as a quit ends every window.
    if (!mQuitAfter && mCloseAfter.isEmpty())
        return;
    QTimer::singleShot(0, qApp, [all = mQuitAfter, windows = mCloseAfter, then = std::move(mThenQuit)] {
        cvxQuitAsked::End();
        while (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->done(QDialog::Rejected);
            else
                box->close();
            if (QApplication::activeModalWidget() == box)
                break;
        }
        if (all)
            QApplication::closeAllWindows();
        for (const QPointer<QWidget>& window : windows)
            if (window)
                window->close();
        if (then)
            then();
    });
}

bool cvxRunGuard::QuitEndsAWait(std::function<void()> then)
{
    if (guards().empty() || !guards().back()->mQuitEnds)
        return false;
    cvxRunGuard* wait = guards().back();
    wait->mQuitAfter = true;
    wait->mThenQuit = std::move(then);
    cvxQuitAsked::Begin();
    if (wait->mStop)
        wait->mStop();
    return true;
}

bool cvxRunGuard::Going()
{
    return !guards().empty();
}

void cvxRunGuard::AfterRun(QObject* context, std::function<void()> then)
{
    waiting().push_back({context, std::move(then)});
    if (!Going())
        runWaiting();
}

bool cvxRunGuard::admits(QObject* receiver) const
{
    // Qt's own windows hand the event on to their widget, which is judged.
    if (receiver->isWindowType())
        return true;
    QWidget* window = windowOf(receiver);
    if (!window)
        return false;
    if (window == mOwn)
        return true;
    for (const QPointer<QWidget>& before : mBefore)
        if (before == window)
            return false;
    // A window shown since the run began: one of a run's window (a pick list, the window of a run
    // inside the run), a box some code waits on (the run's own, which tells or asks) and a pop-up,
    // which opens only from input a window took (a completer's list has no parent), take input;
    // one that came on its own and waits on nothing (a late answer's window) takes none until the
    // run's end.
    for (const QWidget* w = window; w; w = w->parentWidget())
        for (const cvxRunGuard* guard : guards())
            if (w == guard->mOwn)
                return true;
    return window->windowModality() != Qt::NonModal || window->isModal() || window->windowType() == Qt::Popup;
}

cvxRunGuard::Key cvxRunGuard::ownKey(QObject* receiver, QEvent* event) const
{
    if (event->type() != QEvent::KeyPress || !mOwn || receiver->isWindowType() || windowOf(receiver) != mOwn)
        return Key::Other;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        return Key::Stop;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return Key::Dropped;
    return Key::Other;
}

bool cvxRunGuard::quitAsked(QObject* receiver, QEvent* event)
{
    if (!mQuitEnds)
        return false;
    // The Quit item's shortcut, where the display hands it to the item.
    if (const auto* item = qobject_cast<QAction*>(receiver);
        item && event->type() == QEvent::Shortcut && item->menuRole() == QAction::QuitRole) {
        mQuitAfter = true;
        return true;
    }
    if (!receiver->isWidgetType())
        return false;
    if (event->type() == QEvent::KeyPress && cvxKeyboardFocus::AsksToQuit(*static_cast<QKeyEvent*>(event))) {
        mQuitAfter = true;
        return true;
    }
    auto* window = static_cast<QWidget*>(receiver);
    if (event->type() != QEvent::Close || !window->isWindow() || !mBefore.contains(window))
        return false;
    if (!mCloseAfter.contains(window))
        mCloseAfter << window;
    return true;
}

bool cvxRunGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!userInput(event->type()))
        return false;
    if (quitAsked(watched, event)) {
        cvxQuitAsked::Begin();
        if (mStop)
            mStop();
        event->ignore();
        return true;
    }
    // The run's own close box and Escape: its Stop, the window kept until the run's end is told.
    // Return typed ahead would press the default button, Stop in some windows: it presses nothing.
    const bool ownClose = event->type() == QEvent::Close && watched == mOwn;
    const Key key = ownKey(watched, event);
    if ((ownClose || key == Key::Stop) && mStop)
        mStop();
    else if (key == Key::Other && admits(watched))
        return false;
    // A close refused: close() answers false, and a window manager's close box does nothing.
    event->ignore();
    return true;
}
