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
#include <array>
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

// The window that has the keyboard in Qt: the window of its focus widget, as it is told.
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (window != nullptr && widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// Qt hands the keyboard to the modal window that blocks the others.
bool blocked(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != widget->window();
}

// A wait that only shows takes no keys: those typed meanwhile are the window's under it.
bool readsKeys(const QWidget* window)
{
    return window != nullptr && window->windowHandle() != nullptr &&
           !window->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// The window's parent on the display: the window manager's frame around a window of ours, where
// the keyboard reverts when the window goes.
xcb_window_t parentOf(xcb_connection_t* connection, xcb_window_t id)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    const xcb_window_t parent = tree != nullptr ? tree->parent : XCB_NONE;
    std::free(tree);
    return parent;
}

// A keyboard that is no program's: none, the pointer's, the root's, or the window manager's own
// window, where it parks the keyboard when it gives it to no window (openbox).
bool nobodys(xcb_connection_t* connection, xcb_window_t focus)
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

// Qt is told what the display said, as the display's own event: Qt reads it as it reads the
// display's, after the keys already on their way (held until it has). Made active before it has,
// Qt would ask the window manager for the keyboard itself, with a time the window manager does not
// weigh against a click into another program meanwhile: the keyboard was taken back from it.
void tellQt(xcb_connection_t* connection, const QWindow* window)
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

// The rules, all of them:
// - A window going hands the keyboard to the window under (under()), asked of the display with the
//   user's last key or click time, as it goes and only when the keyboard is its own (gone()).
// - A key the display sent a window gone is the window under's, or, until Qt has a window active,
//   the window's over it that takes keys (one a command opened after a box). A key Qt would drop,
//   its window blocked by a modal window that came after it was typed (a wait), is set aside and
//   sent again once it is not, the keys behind it with it (aside()).
// - A key Qt reads for a window gone, for a window not active yet that the keyboard is on its way
//   to, or behind keys held, is held (holdsFor()); held keys are given in their order once their
//   window, or the modal window over it that takes keys, is active (give()).
// - When the windows settle, Qt is told what the display says; with the keyboard no one's, the
//   window under asks as Qt does (settle()).
// No timer: on a loaded machine every step takes its time, and a key is given to a window that
// can't take it only when no window of ours will have the keyboard.
class Watch : public QObject, public QAbstractNativeEventFilter
{
public:
    Watch()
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
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, &Watch::settleSoon);
    }
    // The native filter's own destructor takes it off the event dispatcher.
    ~Watch() override { theWatch = nullptr; }

    std::uint32_t userTime = 0;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // A sent event (0x80) is no user's: its time is whatever the sender wrote.
        const bool sent = (event->response_type & 0x80) != 0;
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            // Press and release share one layout.
            auto* key = static_cast<xcb_key_press_event_t*>(message);
            if (!sent)
                noteUserTime(key->time);
            const bool ours = sent && m_resent > 0;
            m_resent -= ours ? 1 : 0;
            return aside(key, ours);
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            if (!sent)
                noteUserTime(static_cast<xcb_button_press_event_t*>(message)->time);
            break;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            // The display moved the keyboard: the keys held may go. (What Qt was told, it says by
            // a change of its focus window.)
            if (!sent)
                settleSoon();
            break;
        case XCB_GE_GENERIC: {
            // The input extension's device events (Qt reads the mouse through them): the event's
            // kind at byte 8, its time at byte 12. Key press and release, button press and release,
            // touch begin and end are the user's; motion and crossing are not.
            auto* generic = static_cast<xcb_ge_generic_event_t*>(message);
            if (m_xinput == 0 || generic->extension != m_xinput || sent)
                break;
            std::uint16_t kind = 0;
            std::uint32_t time = 0;
            std::memcpy(&kind, static_cast<const char*>(message) + 8, sizeof kind);
            std::memcpy(&time, static_cast<const char*>(message) + 12, sizeof time);
            if ((kind >= 2 && kind <= 5) || kind == 18 || kind == 20)
                noteUserTime(time);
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
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && event->spontaneous() && watched->isWindowType()) {
            if (QWidget* window = holdsFor(static_cast<QWindow*>(watched))) {
                qCDebug(lcKeys) << "held for" << window;
                m_held.push_back({window, std::unique_ptr<QEvent>(event->clone())});
                settleSoon();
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
        if (QWidget* active = QApplication::activeWindow(); active != widget)
            watch->opener = active;
        return false;
    }

private:
    // A window gone whose keys are the window under's, for as long as that one shows. A window
    // gone may be deleted already (a box on the stack of its caller).
    struct HandOver
    {
        xcb_window_t from;
        QPointer<QWindow> window;
        QPointer<QWidget> under;
    };

    struct Aside
    {
        QPointer<QWidget> window;
        std::array<char, 32> bytes;
    };

    struct Held
    {
        QPointer<QWidget> window;
        std::unique_ptr<QEvent> key;
    };

    void settleSoon() { QTimer::singleShot(0, this, &Watch::settle); }

    const HandOver* goneWith(xcb_window_t id) const
    {
        const auto it =
            std::find_if(m_going.rbegin(), m_going.rend(), [id](const HandOver& h) { return h.from == id; });
        return it != m_going.rend() ? &*it : nullptr;
    }

    // A key as the display sent it, before Qt reads it: true when it is set aside. Qt drops a key
    // for a window deleted or blocked by a modal window. A key for a window gone is the window
    // under's, or the window's over it that takes keys (one a command opened after a box); one Qt
    // gives a window that a modal window came over (a wait) is that window's: typed before the
    // wait showed, it waits for the wait to go, as do the keys behind it. Ours, sent again, go on.
    bool aside(xcb_key_press_event_t* key, bool ours)
    {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* to = nullptr;
        if (const HandOver* handOver = goneWith(key->event);
            handOver != nullptr && handOver->under != nullptr && handOver->under->windowHandle() != nullptr) {
            to = handOver->under;
        } else {
            QWindow* focus = QGuiApplication::focusWindow();
            to = widgetOf(focus != nullptr ? focus : ourWindow(key->event));
        }
        // Until the window under has the keyboard, the keys are for the window that takes it over.
        if (to != nullptr && (to == m_pending || goneWith(key->event) != nullptr)) {
            if (blocked(to) && readsKeys(modal))
                to = modal;
            qCDebug(lcKeys) << "a key for" << key->event << "given to" << to;
            key->event = xcb_window_t(to->windowHandle()->winId());
            key->child = XCB_NONE;
        }
        const bool behind = !ours && (m_resent > 0 || std::any_of(m_aside.begin(), m_aside.end(),
                                                                  [to](const Aside& a) { return a.window == to; }));
        if (to == nullptr || !takesTheKeyboard(to) || (!behind && !routedBlocked(to))) {
            if (ours && m_resent == 0 && !m_aside.empty())
                settleSoon();
            return false;
        }
        qCDebug(lcKeys) << "a key set aside for" << to;
        Aside raw{to, {}};
        std::memcpy(raw.bytes.data(), key, raw.bytes.size());
        m_aside.push_back(raw);
        return true;
    }

    // Qt gives a key to its focus window, whatever window the display sent it (or we made it): a
    // key for this window is dropped while it, or that one, is blocked by a modal window.
    static bool routedBlocked(const QWidget* to)
    {
        const QWidget* focus = widgetOf(QGuiApplication::focusWindow());
        return blocked(to) || (focus != nullptr && blocked(focus));
    }

    // The keys set aside go again, in their order, once their window is not blocked: sent by the
    // display to this client, behind any key on its way, which waits behind them.
    void sendAside(xcb_connection_t* connection)
    {
        if (m_resent != 0)
            return;
        std::vector<Aside> waiting;
        for (Aside& raw : m_aside) {
            if (raw.window == nullptr || raw.window->windowHandle() == nullptr)
                continue;
            if (routedBlocked(raw.window) || std::any_of(waiting.begin(), waiting.end(),
                                                         [&raw](const Aside& a) { return a.window == raw.window; })) {
                waiting.push_back(raw);
                continue;
            }
            xcb_key_press_event_t key;
            std::memcpy(&key, raw.bytes.data(), sizeof key);
            key.response_type &= 0x7f;
            key.event = xcb_window_t(raw.window->windowHandle()->winId());
            key.child = XCB_NONE;
            std::memcpy(raw.bytes.data(), &key, sizeof key);
            xcb_send_event(connection, 0, key.event, XCB_EVENT_MASK_NO_EVENT, raw.bytes.data());
            ++m_resent;
        }
        m_aside.swap(waiting);
        xcb_flush(connection);
    }

    // The window a key Qt read for this one is held for, or null when Qt gives it as it should:
    // the window under one gone; the window itself while keys are held (they go first), when the
    // display gave it the keyboard and Qt has not heard of it yet (its shortcuts would do nothing),
    // or when the keyboard is on its way to it.
    QWidget* holdsFor(QWindow* window) const
    {
        for (auto it = m_going.rbegin(); it != m_going.rend(); ++it)
            if (it->window == window && !window->isVisible())
                return it->under;
        // Off X11, no key is on its way while Qt's keyboard changes.
        xcb_connection_t* connection = display();
        QWidget* widget = widgetOf(window);
        if (connection == nullptr || widget == nullptr || !takesTheKeyboard(widget) ||
            QApplication::activePopupWidget() != nullptr)
            return nullptr;
        if (!m_held.empty())
            return widget;
        if (QGuiApplication::focusWindow() == window)
            return nullptr;
        // A modal window that just showed has no focus widget yet: the keys would go nowhere.
        return widget == m_pending || (widget == QApplication::activeModalWidget() && readsKeys(widget)) ||
                       focusOnDisplay(connection) == window->winId()
                   ? widget
                   : nullptr;
    }

    void noteUserTime(std::uint32_t time)
    {
        if (time != XCB_CURRENT_TIME && (userTime == 0 || later(time, userTime)))
            userTime = time;
    }

    WindowWatch* watchOf(QWindow* window, QWidget* widget)
    {
        if (auto* watch =
                window->findChild<WindowWatch*>(QLatin1String(WindowWatch::kName), Qt::FindDirectChildrenOnly))
            return watch;
        auto* watch = new WindowWatch(window, widget);
        // The windows outlive the watch as the application goes.
        QObject::connect(window, &QWindow::visibleChanged, watch, [watch](bool visible) {
            if (theWatch == nullptr)
                return;
            if (!visible)
                theWatch->gone(*watch);
            else
                // Shown again, its keys are its own.
                std::erase_if(theWatch->m_going, [watch](const HandOver& h) { return h.window == watch->window; });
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

    // Called as the window goes, before the display unmaps it.
    void gone(const WindowWatch& watch)
    {
        settleSoon();
        // A hand-over lasts while its window under shows.
        std::erase_if(m_going, [](const HandOver& h) { return h.under == nullptr || !h.under->isVisible(); });
        QWidget* next = under(watch);
        xcb_connection_t* connection = display();
        // Off X11, the window under asks Qt once the going window has gone, when the keyboard was
        // the going window's, the window under's or no window's.
        if (const QWindow* now = QGuiApplication::focusWindow();
            connection == nullptr && next != nullptr &&
            (now == nullptr || now == watch.window || now == next->windowHandle()))
            m_pending = next;
        if (connection == nullptr || next == nullptr || watch.window == nullptr || watch.window->handle() == nullptr)
            return;
        const auto from = xcb_window_t(watch.window->winId());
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
        // user's own time, it loses to a click into another program since, and to a window that
        // took the keyboard after the user's last key; with no key or click yet, none is made. The
        // window under then asks as Qt does once the keyboard is no one's (settle()).
        if (userTime != 0) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, to, userTime);
            xcb_flush(connection);
        }
        qCDebug(lcKeys) << "hand-over" << from << "to" << to << next << "time" << userTime;
        // A window that comes and goes during a hand-over (a wait after a box) adds to it: the
        // keys the display sent the window before it are still on their way.
        m_going.push_back({from, watch.window, next});
        m_pending = next;
        m_asked = false;
    }

    // Once the windows are settled: a window of ours that has the keyboard on the display has it
    // in Qt. Qt refuses a focus that comes while a modal window is up, and then has no active
    // window: the keys reach the window's focus widget but its shortcuts do nothing.
    void settle()
    {
        qCDebug(lcKeys) << "settle: qtfocus" << QGuiApplication::focusWindow() << "active"
                        << QApplication::activeWindow() << "modal" << QApplication::activeModalWidget() << "held"
                        << m_held.size();
        xcb_connection_t* connection = display();
        // Whether the keyboard is, or will be, a window's of ours: the keys held for it wait.
        QWidget* coming = nullptr;
        if (connection == nullptr) {
            if (m_pending != nullptr && !blocked(m_pending)) {
                QWindow* now = QGuiApplication::focusWindow();
                if (m_pending->isVisible() && (now == nullptr || !now->isVisible()))
                    m_pending->activateWindow();
                m_pending = nullptr;
            }
        } else {
            const xcb_window_t focus = focusOnDisplay(connection);
            QWindow* window = ourWindow(focus);
            QWidget* widget = window != nullptr && window->isVisible() ? widgetOf(window) : nullptr;
            // Still the going window's, or reverted to its frame.
            const bool going = (window != nullptr && !window->isVisible()) ||
                               (!m_going.empty() && focus == parentOf(connection, m_going.back().from));
            if (widget != nullptr) {
                if (QGuiApplication::focusWindow() != window && !blocked(widget)) {
                    qCDebug(lcKeys) << "Qt told of the keyboard at" << focus;
                    tellQt(connection, window);
                }
                coming = widget;
                // A hand-over lasts until Qt has a window active: the keys the display sent before
                // are the window under's, or the window's over it.
                if (QGuiApplication::focusWindow() == window)
                    m_pending = nullptr;
            } else if (m_pending != nullptr && m_pending->isVisible() && (going || nobodys(connection, focus))) {
                // The display turned the request down and the keyboard is nobody's (a window that
                // took it after the user's last key, by the window manager's time, has gone): Qt
                // asks for it as it does, through the window manager where there is one.
                coming = m_pending;
                if (!blocked(m_pending) && !m_asked) {
                    qCDebug(lcKeys) << "asked through Qt, the keyboard being at" << focus;
                    m_pending->activateWindow();
                    m_asked = true;
                }
            } else {
                // Another program's.
                m_pending = nullptr;
            }
        }
        if (connection != nullptr)
            sendAside(connection);
        give(coming);
    }

    // The keys held go in their order to their window once it is active, or to the window that
    // has the keyboard over it (one a command opened after the box); they wait while a wait that
    // reads no keys is over their window, or while the keyboard is on its way to a window of ours,
    // and go as Qt would have given them when it is another program's.
    void give(const QWidget* coming)
    {
        while (!m_held.empty()) {
            Held& held = m_held.front();
            QWidget* window = held.window;
            QWidget* active = QApplication::activeWindow();
            QWidget* modal = QApplication::activeModalWidget();
            // Their window, or the modal window over it that takes keys.
            QWidget* const dest = readsKeys(modal) ? modal : window;
            QWidget* to = nullptr;
            if (window != nullptr && window->isVisible()) {
                if (active != nullptr && active == dest)
                    to = active;
                else if ((modal != nullptr && !readsKeys(modal)) ||
                         (coming != nullptr && (dest == coming || dest == modal)))
                    return;
                else if (!blocked(window))
                    to = window;
            }
            const std::unique_ptr<QEvent> key = std::move(held.key);
            m_held.erase(m_held.begin());
            if (to == nullptr) {
                qCDebug(lcKeys) << "a key held for" << window << "dropped";
                continue;
            }
            QCoreApplication::sendEvent(to->focusWidget() != nullptr ? to->focusWidget() : to, key.get());
        }
    }

    std::uint8_t m_xinput = 0;
    std::vector<HandOver> m_going;
    // The window under that the keyboard was asked for, until it has it.
    QPointer<QWidget> m_pending;
    bool m_asked = false;
    std::vector<Held> m_held;
    // The keys the display sent that wait for their window, and how many sent again are on their way.
    std::vector<Aside> m_aside;
    int m_resent = 0;
};

} // namespace

void Install()
{
    if (theWatch != nullptr || qobject_cast<QApplication*>(qApp) == nullptr)
        return;
    theWatch = new Watch;
    // The watch goes before the application: ~QApplication calls this before it takes the windows
    // down, and ends with no application for the watch to take its filters off.
    qAddPostRoutine([] { delete theWatch; });
}

std::uint32_t LastUserTime()
{
    return theWatch != nullptr ? theWatch->userTime : 0;
}

} // namespace cvxKeyboardFocus
