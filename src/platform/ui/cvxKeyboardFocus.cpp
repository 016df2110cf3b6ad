#include "cvxKeyboardFocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace cvxKeyboardFocus {

namespace {

// The hand-overs as they happen (never the keys themselves: they may be a password).
Q_LOGGING_CATEGORY(lcKeys, "cvx.platform.keyboard", QtWarningMsg)

xcb_connection_t* display()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The window that has the keyboard on the display, asked now: XCB_NONE, PointerRoot (1), the
// root or a client's window.
xcb_window_t focusOnDisplay(xcb_connection_t* connection)
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

// A window the display does not show (unmapped, on another desktop) can't take the keyboard, and
// the request would be an error.
bool viewable(xcb_connection_t* connection, xcb_window_t id)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool shown = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

// Our top-level window of that X id that Qt shows, or null.
QWindow* ourWindow(xcb_window_t id)
{
    if (id == XCB_NONE)
        return nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() != nullptr && xcb_window_t(window->winId()) == id)
            return window;
    return nullptr;
}

// X times wrap around; the later of two is the one less than half the range ahead.
bool later(std::uint32_t a, std::uint32_t b)
{
    return std::int32_t(a - b) > 0;
}

bool takesTheKeyboard(const QWidget* widget)
{
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false; // menus, tooltips, the splash screen
    }
}

class Watch;
Watch* theWatch = nullptr;

// One top-level window of ours as it shows and goes.
class WindowWatch : public QObject
{
public:
    static constexpr const char* kName = "cvxKeyboardWindowWatch";

    WindowWatch(QWindow* window, QWidget* widget)
        : QObject(window)
        , window(window)
        , widget(widget)
    {
        setObjectName(QLatin1String(kName));
    }

    QPointer<QWindow> window;
    QPointer<QWidget> widget;
    // The window that had the keyboard when this one showed.
    QPointer<QWidget> opener;
};

class Watch : public QObject, public QAbstractNativeEventFilter
{
public:
    Watch()
        : QObject(qApp)
    {
        qApp->installEventFilter(this);
        if (xcb_connection_t* connection = display()) {
            qApp->installNativeEventFilter(this);
            const char name[] = "XInputExtension";
            xcb_query_extension_reply_t* reply =
                xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof(name) - 1, name), nullptr);
            if (reply != nullptr && reply->present)
                m_xinput = reply->major_opcode;
            std::free(reply);
        }
        // The hand-over outlasts a change of the keyboard: the display sends the going window no
        // more keys, but those it sent before may still be unread (a wait that reads no input
        // leaves them for later) and are the window under's all the same.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            // The keys held for the window that now has the keyboard go to it.
            if (m_told != nullptr)
                QTimer::singleShot(0, this, &Watch::heard);
            else if (now != nullptr && !m_held.empty())
                QTimer::singleShot(0, this, &Watch::settle);
        });
        m_toldBound.setSingleShot(true);
        QObject::connect(&m_toldBound, &QTimer::timeout, this, [this] { heard(); });
        m_handOverBound.setSingleShot(true);
        QObject::connect(&m_handOverBound, &QTimer::timeout, this, [this] { endHandOver(); });
    }
    ~Watch() override
    {
        qApp->removeNativeEventFilter(this);
        theWatch = nullptr;
    }

    std::uint32_t userTime = 0;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // A sent event (0x80) is no user's: its time is whatever the sender wrote.
        const bool sent = (event->response_type & 0x80) != 0;
        const auto bytes = static_cast<const char*>(message);
        const auto timeAt = [bytes](int offset) {
            std::uint32_t time = 0;
            std::memcpy(&time, bytes + offset, sizeof time);
            return time;
        };
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            // Press and release share one layout.
            auto* key = static_cast<xcb_key_press_event_t*>(message);
            if (!sent)
                noteUserTime(key->time);
            // Straight to the window under once nothing blocks it, and either Qt has it active
            // and none are held before, or Qt has been told it has the keyboard (the key is then
            // held for it, after those held, until Qt has heard): else Qt would drop the key (its
            // window deleted) or miss its shortcut, and the key is held as the going window's.
            const QWidget* modal = QApplication::activeModalWidget();
            if (going(key->event) && m_forwardTo != nullptr && (modal == nullptr || modal == m_forwardTo->window()) &&
                ((m_held.empty() && QApplication::activeWindow() == m_forwardTo->window()) ||
                 (m_told != nullptr && m_told == m_forwardTo->window()->windowHandle()))) {
                key->event = m_to;
                key->child = XCB_NONE;
            }
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            if (!sent)
                noteUserTime(static_cast<xcb_button_press_event_t*>(message)->time);
            break;
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            if (!sent)
                noteTime(timeAt(4));
            break;
        case XCB_PROPERTY_NOTIFY:
            if (!sent)
                noteTime(timeAt(12));
            break;
        case XCB_FOCUS_IN: {
            auto* in = static_cast<xcb_focus_in_event_t*>(message);
            // The display's time when the window took the keyboard is at most the last one seen:
            // a later request for it must not be older, or the server turns it down.
            if (!sent && in->detail != XCB_NOTIFY_DETAIL_POINTER)
                m_focus = {in->event, m_latest};
            break;
        }
        case XCB_GE_GENERIC: {
            // The input extension's device events (Qt reads the mouse through them): the event's
            // kind at byte 8, its time at byte 12.
            auto* generic = static_cast<xcb_ge_generic_event_t*>(message);
            if (m_xinput == 0 || generic->extension != m_xinput || sent)
                break;
            std::uint16_t kind = 0;
            std::memcpy(&kind, bytes + 8, sizeof kind);
            // Key press and release, button press and release, touch begin and end; the others
            // (motion, crossing) are the display's time only.
            if ((kind >= 2 && kind <= 5) || kind == 18 || kind == 20)
                noteUserTime(timeAt(12));
            else if (kind == 6 || kind == 7 || kind == 8)
                noteTime(timeAt(12));
            break;
        }
        default:
            break;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys Qt read as the going window's, before it heard that the window under has the
        // keyboard: they are the window under's, given to it (shortcuts first, as Qt gives its
        // own) once Qt has it active.
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && m_forwardTo != nullptr && isGoing(watched)) {
            hold(m_forwardTo, event);
            QTimer::singleShot(0, this, &Watch::settle);
            return true;
        }
        // Keys Qt read for the window it has been told has the keyboard, before it has heard.
        if (key && beforeQtHeard(watched)) {
            if (QWidget* window = widgetOf(m_told)) {
                hold(window, event);
                return true;
            }
        }
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !takesTheKeyboard(widget) || widget->windowHandle() == nullptr)
            return false;
        WindowWatch* watch = watchOf(widget->windowHandle(), widget);
        // Shown, not yet active: the window that has the keyboard is the one under.
        if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != widget)
            watch->opener = active;
        else if (active == nullptr)
            watch->opener = nullptr;
        return false;
    }

private:
    // A window gone may be deleted already (a box on the stack of its caller): the display's keys
    // for it are the window under's all the same.
    bool going(xcb_window_t id) const
    {
        return std::any_of(m_going.begin(), m_going.end(), [id](const Going& g) { return g.id == id; });
    }

    bool isGoing(const QObject* watched) const
    {
        return std::any_of(m_going.begin(), m_going.end(),
                           [watched](const Going& g) { return g.window == watched && !g.window->isVisible(); });
    }

    void shownAgain(const QWindow* window)
    {
        if (std::erase_if(m_going, [window](const Going& g) { return g.window == window; }) > 0 && m_going.empty())
            endHandOver();
    }

    void noteUserTime(std::uint32_t time)
    {
        if (time != XCB_CURRENT_TIME && (userTime == 0 || later(time, userTime)))
            userTime = time;
        noteTime(time);
    }

    void noteTime(std::uint32_t time)
    {
        if (time != XCB_CURRENT_TIME && (m_latest == 0 || later(time, m_latest)))
            m_latest = time;
    }

    // The time a request for the keyboard carries: the user's last key or click, or, when the
    // going window took the keyboard after it (a window that came on its own, given the keyboard
    // by Qt or the window manager with the display's time then), the latest time read when it took
    // it, or since when that is still on its way. 0 when there is none. A click into another
    // program after these is later still: the display then gives that program the keyboard.
    [[nodiscard]] std::uint32_t requestTime(xcb_window_t from) const
    {
        std::uint32_t time = userTime;
        const std::uint32_t since = m_focus.window == from ? m_focus.since : m_latest;
        if (since != 0 && (time == 0 || later(since, time)))
            time = since;
        return time;
    }

    WindowWatch* watchOf(QWindow* window, QWidget* widget)
    {
        if (auto* watch =
                window->findChild<WindowWatch*>(QLatin1String(WindowWatch::kName), Qt::FindDirectChildrenOnly))
            return watch;
        auto* watch = new WindowWatch(window, widget);
        QObject::connect(window, &QWindow::visibleChanged, watch, [this, watch](bool visible) {
            if (!visible)
                gone(*watch);
            // Shown again, its keys are its own.
            else
                shownAgain(watch->window);
        });
        return watch;
    }

    // The window under the going one: the one that had the keyboard when it showed, else its
    // parent's window.
    static QWidget* under(const WindowWatch& watch)
    {
        const auto usable = [&watch](QWidget* w) {
            return w != nullptr && w != watch.widget && w->isVisible() && !w->isMinimized() &&
                   w->windowHandle() != nullptr;
        };
        if (usable(watch.opener))
            return watch.opener;
        QWidget* parent =
            watch.widget && watch.widget->parentWidget() ? watch.widget->parentWidget()->window() : nullptr;
        return usable(parent) ? parent : nullptr;
    }

    // The going window's keys are its own again; those held are given on, or dropped when what
    // they were for is blocked or gone.
    void endHandOver()
    {
        qCDebug(lcKeys) << "end of hand-over, held" << m_held.size();
        m_going.clear();
        m_to = XCB_NONE;
        m_handOverBound.stop();
        giveHeld(false);
    }

    // The keys held for a window go to it once it is active and nothing blocks it. When no longer
    // waiting (no hand-over left, Qt told nothing more), they go as Qt would have given them: to the
    // window's focus widget, active or not, unless a modal window blocks it.
    void giveHeld(bool waiting)
    {
        std::vector<Held> held;
        held.swap(m_held);
        const QWidget* modal = QApplication::activeModalWidget();
        for (auto& [target, key] : held) {
            if (target == nullptr || !target->isVisible())
                continue;
            const bool blocked = modal != nullptr && modal != target->window();
            if (target->window() != QApplication::activeWindow() || blocked) {
                if (waiting)
                    m_held.push_back({target, std::move(key)});
                if (waiting || blocked)
                    continue;
            }
            QCoreApplication::sendEvent(target, key.get());
        }
    }

    // Holds a key Qt read, for the focus widget of the window it is for.
    void hold(QWidget* window, const QEvent* event)
    {
        QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
        qCDebug(lcKeys) << "held for" << target;
        m_held.push_back({target, std::unique_ptr<QEvent>(event->clone())});
    }

    // Called as the window goes, before the display unmaps it.
    void gone(const WindowWatch& watch)
    {
        QTimer::singleShot(0, this, &Watch::settle);
        xcb_connection_t* connection = display();
        QWidget* next = under(watch);
        // Off X11, the window under asks Qt once the going window has gone, when the keyboard was
        // the going window's, the window under's or no window's.
        if (const QWindow* now = QGuiApplication::focusWindow();
            connection == nullptr && next != nullptr &&
            (now == nullptr || now == watch.window || now == next->windowHandle()))
            m_pending = next;
        if (connection == nullptr || next == nullptr || watch.window == nullptr || watch.window->handle() == nullptr)
            return;
        const auto from = xcb_window_t(watch.window->winId());
        const std::uint32_t time = requestTime(from);
        if (time == 0)
            return;
        const auto to = xcb_window_t(next->windowHandle()->winId());
        // Only a keyboard that is the going window's on the display, or no program's: a window of
        // ours that went before it and whose own hand-over has not come yet, or none (with no
        // window manager, it reverts to the root). Another program's, or another window of ours
        // that the user went to, is left where it is.
        const xcb_window_t focus = focusOnDisplay(connection);
        const QWindow* holder = ourWindow(focus);
        const bool itsOwn = focus == from || (holder != nullptr && !holder->isVisible()) ||
                            (holder == nullptr && nobodys(connection, focus));
        if (!itsOwn || !viewable(connection, to))
            return;
        // The request goes out now: what Qt sends next (the unmap of the going window) follows it,
        // so the display never reverts the keyboard to no window in between. Stamped with the
        // user's own time, it loses to a click into another program since.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, to, time);
        if (xcb_flush(connection) <= 0)
            return;
        qCDebug(lcKeys) << "hand-over" << from << "to" << to << next << "time" << time;
        // A window that comes and goes during a hand-over (a wait after a box) adds to it: the
        // keys the display sent the window before it are still on their way, and are the keys of
        // the window under as well.
        m_going.push_back({from, watch.window});
        m_to = to;
        m_pending = next;
        m_pendingFrom = from;
        m_forwardTo = next;
        // On a loaded machine the display and the window manager may take seconds to settle.
        m_handOverBound.start(5000);
    }

    // The window's parent on the display: the window manager's frame around a window of ours,
    // where the keyboard reverts when the window goes.
    static xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t id)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
        const xcb_window_t parent = tree != nullptr ? tree->parent : XCB_NONE;
        std::free(tree);
        return parent;
    }

    // A keyboard that is no program's: none, the pointer's, the root's, or the window manager's
    // own window, where it parks the keyboard when it gives it to no window (openbox).
    static bool nobodys(xcb_connection_t* connection, xcb_window_t focus)
    {
        if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return true;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
        const xcb_atom_t check = atom != nullptr ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it)) {
            if (it.data->root == focus)
                return true;
            if (check == XCB_ATOM_NONE)
                continue;
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, it.data->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            xcb_window_t manager = XCB_NONE;
            if (property != nullptr && xcb_get_property_value_length(property) >= int(sizeof manager))
                std::memcpy(&manager, xcb_get_property_value(property), sizeof manager);
            std::free(property);
            // The same client: the same resource base.
            const std::uint32_t client = ~setup->resource_id_mask;
            if (manager != XCB_NONE && (manager & client) == (focus & client))
                return true;
        }
        return false;
    }

    // Once the windows are settled: a window of ours that has the keyboard on the display has it
    // in Qt. Qt refuses a focus that comes while a modal window is up, and then has no active
    // window: the keys reach the window's focus widget but its shortcuts do nothing. The display
    // is the judge, told again what it said, as its own event: Qt reads it as it reads the display's.
    void settle()
    {
        qCDebug(lcKeys) << "settle: qtfocus" << QGuiApplication::focusWindow() << "active"
                        << QApplication::activeWindow() << "modal" << QApplication::activeModalWidget() << "held"
                        << m_held.size();
        // Qt hands the keyboard to the modal window that blocks the others; settled when it goes.
        QWidget* modal = QApplication::activeModalWidget();
        const auto blocked = [modal](const QWidget* w) {
            return modal != nullptr && modal != w->window();
        };
        if (display() == nullptr && m_pending != nullptr && !blocked(m_pending)) {
            QWindow* now = QGuiApplication::focusWindow();
            if (m_pending->isVisible() && (now == nullptr || !now->isVisible()))
                m_pending->activateWindow();
            m_pending = nullptr;
        }
        if (xcb_connection_t* connection = display(); connection != nullptr) {
            const xcb_window_t focus = focusOnDisplay(connection);
            QWindow* window = ourWindow(focus);
            const QWidget* widget = widgetOf(window);
            if (window != nullptr && window->isVisible() && widget != nullptr) {
                if (QGuiApplication::focusWindow() != window && !blocked(widget)) {
                    qCDebug(lcKeys) << "Qt told of the keyboard at" << focus;
                    tellQt(connection, window);
                }
                m_pending = nullptr;
            } else if (m_pending != nullptr && m_pending->isVisible() && !blocked(m_pending) &&
                       (window != nullptr || nobodys(connection, focus) ||
                        focus == parentOf(connection, m_pendingFrom))) {
                // The display turned the request down and the keyboard is nobody's (a window that
                // took it after the user's last key, by the window manager's time, has gone): Qt
                // asks for it as it does, through the window manager where there is one.
                qCDebug(lcKeys) << "asked through Qt, the keyboard being at" << focus;
                m_pending->activateWindow();
                m_pending = nullptr;
            }
        }
        giveHeld(!m_going.empty() || m_told != nullptr);
    }

    // Qt is told what the display said, as the display's own event: Qt reads it as it reads the
    // display's, after the keys already on their way, which are held until it has (below). Made
    // active before it has, Qt would ask the window manager for the keyboard itself (its focus
    // window not being this one), with a time the window manager does not weigh against a click
    // into another program meanwhile: the keyboard was taken back from that program.
    void tellQt(xcb_connection_t* connection, QWindow* window)
    {
        xcb_focus_in_event_t in{};
        in.response_type = XCB_FOCUS_IN;
        in.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        in.event = xcb_window_t(window->winId());
        in.mode = XCB_NOTIFY_MODE_NORMAL;
        char bytes[32] = {};
        static_assert(sizeof in <= sizeof bytes);
        std::memcpy(bytes, &in, sizeof in);
        // With no event mask, the event goes to the window's own client: this one.
        xcb_send_event(connection, 0, in.event, XCB_EVENT_MASK_NO_EVENT, bytes);
        xcb_flush(connection);
        m_told = window;
        // Qt hears it within a round of its loop; a bound, should it not, so that no key stays held.
        m_toldBound.start(2000);
    }

    // Whether a key Qt read for this window comes before Qt has heard what it was told, or after
    // keys held for it still to be given: held, so that the keys reach it in their order, with
    // their shortcuts.
    bool beforeQtHeard(const QObject* watched) const
    {
        return m_told != nullptr && watched == m_told && (QGuiApplication::focusWindow() != m_told || !m_held.empty());
    }

    // Qt has heard (or the bound is up): the keys held for the window told are given on.
    void heard()
    {
        m_told = nullptr;
        m_toldBound.stop();
        settle();
    }

    static QWidget* widgetOf(const QWindow* window)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (window != nullptr && widget->windowHandle() == window)
                return widget;
        return nullptr;
    }

    struct Held
    {
        QPointer<QWidget> target;
        std::unique_ptr<QEvent> key;
    };

    struct Focus
    {
        xcb_window_t window = XCB_NONE;
        std::uint32_t since = 0;
    };

    std::uint8_t m_xinput = 0;
    std::uint32_t m_latest = 0;
    Focus m_focus;
    struct Going
    {
        xcb_window_t id;
        QPointer<QWindow> window;
    };
    // The windows gone whose keys are the window under's, until the hand-over ends.
    std::vector<Going> m_going;
    xcb_window_t m_to = XCB_NONE;
    // The window under that the keyboard was asked for, until it has it.
    QPointer<QWidget> m_pending;
    xcb_window_t m_pendingFrom = XCB_NONE;
    QPointer<QWidget> m_forwardTo;
    std::vector<Held> m_held;
    QTimer m_handOverBound;
    // The window Qt was told has the keyboard, until Qt has heard it.
    QPointer<QWindow> m_told;
    QTimer m_toldBound;
};

} // namespace

void Install()
{
    if (theWatch == nullptr && qobject_cast<QApplication*>(qApp) != nullptr)
        theWatch = new Watch;
}

std::uint32_t LastUserTime()
{
    return theWatch != nullptr ? theWatch->userTime : 0;
}

} // namespace cvxKeyboardFocus
