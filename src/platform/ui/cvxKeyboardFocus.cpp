#include "cvxKeyboardFocus.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// The rules, all of them (why, and what they rule out: docs/decisions/keyboard-focus.md):
// 1. The window under a going one is the window that had the keyboard when it showed, else its
//    parent's window (under()).
// 2. As a window goes, before Qt unmaps it, and only while the keyboard on the display is no
//    program's (its own, going, counts as none), the window under asks the display for it, stamped
//    with the user's last key or click on a window of ours: never CurrentTime, never a motion's or
//    a property's time, so that the display turns it down after a click into another program or
//    after a window that took the keyboard on its own. Turned down while the going window has the
//    keyboard (Qt's own request for it, granted late), it asks again at once at the display's time:
//    the keyboard is no other program's. The going window is then unmapped, the display held from
//    the look to the unmap, so that no late grant takes the keyboard to the root with it. With no
//    key yet, nothing is asked (gone()).
// 3. A key the display sent a window gone is the window under's for as long as that one shows, or
//    the modal window's over it that reads keys; a key Qt would drop because a modal window came
//    over its window after it was typed (a wait) is set aside, and the display sends it again once
//    the window is free, the keys behind it with it (aside()).
// 4. A key Qt reads for a window gone, for a window the keyboard is on its way to that Qt has not
//    made active, or behind keys held, is held (holdsFor()). Held keys go in their order, shortcuts
//    first, once their window, or the modal window over it that reads keys, is active; they wait
//    while the keyboard is on its way to a window of ours, however long, and go as Qt would have
//    given them once it is another program's (give()).
// 5. Once the windows settle, a window of ours with the keyboard on the display has it in Qt: Qt
//    hands a FocusIn that comes while a modal window is up to the modal window, and is not told
//    again. It is told by a FocusIn sent to ourselves, as the display tells it: Qt takes its focus
//    window from the display's FocusIn alone, and its public calls ask the window manager instead
//    (requestActivate), which grants them past a click into another program. With the keyboard no
//    program's and the request turned down, the window under asks once as Qt does; on a window of
//    ours that a modal window to type in blocks, that modal window asks so (settle()).
// 6. Off X11, the window under asks Qt once the going one has gone and nothing blocks it.
// 7. While a wait holds the keys (HoldKeysWhile), every key typed into a window of ours is the
//    window under's but Escape in the wait or a box that tells its end, Return and Enter in such a
//    box, and Quit: held, and given in their order once the wait and its boxes have gone and the
//    program waits for the user again (resting()), never from a pump of events inside a command.
//    The keys Qt took from the display before the wait came and has not read yet, which it would
//    drop with their window blocked, the display sends again after it (holdWhile()); a shortcut's
//    key, which Qt reads without a key press, is read (read()). A key the display sends a window
//    the wait blocks while Qt has no window with the keyboard goes to the wait or its box, where
//    the hold takes it (aside()). A window manager's close of a window the wait blocks, which Qt
//    drops too, is asked of that window (closeDuringTheWait()).
// No timer: on a loaded machine each step takes its time.
namespace cvxKeyboardFocus {

namespace {

// The hand-overs as they happen (never the keys themselves: they may be a password).
Q_LOGGING_CATEGORY(lcKeys, "cvx.platform.keyboard", QtWarningMsg)

template <typename Reply> std::unique_ptr<Reply, void (*)(void*)> owned(Reply* reply)
{
    return {reply, std::free};
}

xcb_connection_t* display()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether a key as the display sent it is the quit's, read through the display's own keyboard map
// (the key's first symbol, a letter or a digit, and its modifiers): Qt reads no key for a window
// a modal one blocks.
bool asksToQuit(xcb_connection_t* connection, const xcb_key_press_event_t* key)
{
    const auto reply = owned(
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, key->detail, 1), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return false;
    const xcb_keysym_t symbol = xcb_get_keyboard_mapping_keysyms(reply.get())[0];
    int pressed = 0;
    if (symbol >= 'a' && symbol <= 'z')
        pressed = Qt::Key_A + int(symbol - 'a');
    else if (symbol >= '0' && symbol <= '9')
        pressed = Qt::Key_0 + int(symbol - '0');
    else
        return false;
    Qt::KeyboardModifiers modifiers;
    if ((key->state & XCB_MOD_MASK_SHIFT) != 0)
        modifiers |= Qt::ShiftModifier;
    if ((key->state & XCB_MOD_MASK_CONTROL) != 0)
        modifiers |= Qt::ControlModifier;
    if ((key->state & XCB_MOD_MASK_1) != 0)
        modifiers |= Qt::AltModifier;
    if ((key->state & XCB_MOD_MASK_4) != 0)
        modifiers |= Qt::MetaModifier;
    return AsksToQuit(QKeyEvent(QEvent::KeyPress, pressed, modifiers));
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the event is a window manager's close of its window (WM_DELETE_WINDOW): its close box,
// Alt+F4, a pager's or wmctrl's _NET_CLOSE_WINDOW.
bool closeAsked(xcb_connection_t* connection, const xcb_client_message_event_t* message)
{
    static const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    static const xcb_atom_t close = atom(connection, "WM_DELETE_WINDOW");
    return message->format == 32 && protocols != XCB_ATOM_NONE && message->type == protocols &&
           message->data.data32[0] == close;
}

xcb_window_t focusOnDisplay(xcb_connection_t* connection)
{
    const auto reply = owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_NONE);
}

// Unmapped, it can't take the keyboard, and the request would be an error.
bool viewable(xcb_connection_t* connection, xcb_window_t id)
{
    const auto attributes =
        owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QWindow* ourWindow(xcb_window_t id)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (id != XCB_NONE && window->handle() != nullptr && xcb_window_t(window->winId()) == id)
            return window;
    return nullptr;
}

QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (window != nullptr && widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// Whether the keyboard is no program's: none, the pointer's, the root's, a window of ours gone, or
// the window manager's (a frame, or its own window where it parks the keyboard: the same client,
// the same resource base).
bool nobodys(xcb_connection_t* connection, xcb_window_t focus)
{
    if (const QWindow* ours = ourWindow(focus))
        return !ours->isVisible();
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Interned once: a window manager that starts later sets it on the root then.
    static const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it)) {
        if (it.data->root == focus)
            return true;
        if (check == XCB_ATOM_NONE)
            continue;
        const auto property = owned(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, it.data->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        xcb_window_t manager = XCB_NONE;
        if (property && xcb_get_property_value_length(property.get()) >= int(sizeof manager))
            std::memcpy(&manager, xcb_get_property_value(property.get()), sizeof manager);
        if (manager != XCB_NONE && (manager & ~setup->resource_id_mask) == (focus & ~setup->resource_id_mask))
            return true;
    }
    return false;
}

// X times wrap around; the later of two is the one less than half the range ahead.
bool later(std::uint32_t a, std::uint32_t b)
{
    return std::int32_t(a - b) > 0;
}

// Not menus, tooltips or the splash screen.
bool takesTheKeyboard(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Drawer || type == Qt::Tool;
}

bool blocked(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != widget->window();
}

// Qt gives a key to its focus window, whatever window the display sent it to: it drops the key
// while either is blocked.
bool routedBlocked(const QWidget* to)
{
    const QWidget* focus = widgetOf(QGuiApplication::focusWindow());
    return blocked(to) || (focus != nullptr && blocked(focus));
}

// A wait that only shows takes no keys: those typed meanwhile are the window's under it.
bool readsKeys(const QWidget* window)
{
    return window != nullptr && window->windowHandle() != nullptr &&
           !window->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

template <typename Field> bool typedInto(const QWidget* window)
{
    const QList<Field*> fields = window->template findChildren<Field*>();
    return std::any_of(fields.begin(), fields.end(), [](const Field* field) {
        return field->isVisibleTo(field->window()) && field->isEnabled() && !field->isReadOnly();
    });
}

// A window with a field to type in: no box. Keys typed across a wait are the window's it opens.
bool takesText(const QWidget* window)
{
    return typedInto<QLineEdit>(window) || typedInto<QTextEdit>(window) || typedInto<QPlainTextEdit>(window) ||
           typedInto<QAbstractSpinBox>(window);
}

bool modal(const QWidget* window)
{
    return window->isModal() || window->windowModality() != Qt::NonModal;
}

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

constexpr const char* kOpener = "cvxKeyboardOpener";

// What the log tells of a key: its kind and modifiers, never which key it is.
QByteArray kindOf(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    QByteArray kind = event->type() == QEvent::KeyPress ? "press" : "release";
    if (key->key() >= Qt::Key_Shift && key->key() <= Qt::Key_Meta)
        kind += " of a modifier";
    if (key->modifiers().testFlag(Qt::ControlModifier))
        kind += " with Ctrl";
    if (key->modifiers().testFlag(Qt::AltModifier))
        kind += " with Alt";
    return kind;
}

class Watch : public QObject, public QAbstractNativeEventFilter
{
public:
    Watch()
    {
        qApp->installEventFilter(this);
        if (display() != nullptr)
            qApp->installNativeEventFilter(this);
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, &Watch::settleSoon);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Watch::resting);
    }
    std::uint32_t userTime = 0;

    void holdWhile(QWidget* wait)
    {
        m_wait.wait = wait;
        m_wait.under = under(wait);
        m_wait.boxes.clear();
        m_wait.on = m_wait.under != nullptr;
        // The keys Qt took from the display before the wait came, not read yet: Qt drops them, their
        // window being blocked now. The display sends them again once the wait is over.
        if (m_wait.on)
            for (const std::array<char, 32>& bytes : std::exchange(m_passing, {}))
                m_aside.push_back({m_wait.under, bytes});
        // Ahead of the wait's own guard, installed as it showed, which drops what the window under
        // is sent.
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }

    // Held across a wait, set aside for the display to send again to a window free to take them,
    // or sent again and held until their window has the keyboard: typed into the command under
    // way, whose reads they meet as it left them. One a modal window of its own blocks (a key left
    // for the main window as an edit window opened) is no key of a command under way.
    [[nodiscard]] bool keysHeld() const
    {
        return !m_wait.keys.empty() || m_resent > 0 || std::any_of(m_aside.begin(), m_aside.end(), [](const Aside& a) {
            return a.window != nullptr && !blocked(a.window);
        }) || std::any_of(m_held.begin(), m_held.end(), [](const Held& h) { return h.window != nullptr; });
    }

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
            auto* key = static_cast<xcb_key_press_event_t*>(message); // one layout for both
            if (!sent)
                noteUserTime(key->time);
            const bool ours = sent && m_resent > 0;
            m_resent -= ours ? 1 : 0;
            if (aside(key, ours))
                return true;
            passing(key);
            return false;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            if (!sent)
                noteUserTime(static_cast<xcb_button_press_event_t*>(message)->time);
            break;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            if (!sent)
                settleSoon();
            break;
        case XCB_CLIENT_MESSAGE:
            return closeDuringTheWait(static_cast<xcb_client_message_event_t*>(message));
        case XCB_GE_GENERIC: {
            // The input extension's device events (Qt reads the mouse through them): their kind at
            // byte 8, their time at byte 12. Key and button press and release, touch begin and end
            // are the user's; motion and crossing are not.
            static xcb_extension_t xinput{"XInputExtension", 0};
            const xcb_query_extension_reply_t* extension = xcb_get_extension_data(display(), &xinput);
            if (sent || extension == nullptr || !extension->present ||
                static_cast<xcb_ge_generic_event_t*>(message)->extension != extension->major_opcode)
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
        if (key && event->spontaneous() && heldForTheWait(watched, static_cast<const QKeyEvent*>(event))) {
            qCDebug(lcKeys) << "held across a wait" << kindOf(event);
            m_wait.keys.push_back(std::unique_ptr<QEvent>(event->clone()));
            return true;
        }
        // A key Qt reads as a shortcut is told to the window as a ShortcutOverride alone: read too.
        if ((key || event->type() == QEvent::ShortcutOverride) && event->spontaneous() && watched->isWindowType())
            read(static_cast<const QKeyEvent*>(event));
        if (key && event->spontaneous() && watched->isWindowType()) {
            if (QWidget* window = holdsFor(static_cast<QWindow*>(watched))) {
                qCDebug(lcKeys) << "held for" << window << kindOf(event);
                m_held.push_back({window, std::unique_ptr<QEvent>(event->clone())});
                settleSoon();
                return true;
            }
            if (event->type() == QEvent::KeyPress)
                qCDebug(lcKeys) << "a key Qt gives:" << kindOf(event) << "to" << watched << "active"
                                << QApplication::activeWindow();
        }
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !takesTheKeyboard(widget) || widget->windowHandle() == nullptr)
            return false;
        QObject::connect(widget->windowHandle(), &QWindow::visibleChanged, this, &Watch::visibilityChanged,
                         Qt::UniqueConnection);
        // Shown, not yet active: the window that has the keyboard is the one under.
        if (QWidget* active = QApplication::activeWindow(); active != widget)
            widget->setProperty(kOpener, QVariant::fromValue(QPointer<QWidget>(active)));
        // A box that tells the wait's end holds the keys with it, and hands the keyboard back to
        // the window under the wait as it goes: the window that had it as the box showed is the
        // wait, going (icewm then gave it to the main window, under an edit window's own). A window
        // to type in takes the keys.
        if (m_wait.on && widget != m_wait.wait && modal(widget)) {
            if (takesText(widget)) {
                m_wait.on = false;
            } else {
                m_wait.boxes.push_back(widget);
                if (m_wait.under != nullptr)
                    widget->setProperty(kOpener, QVariant::fromValue(QPointer<QWidget>(m_wait.under)));
            }
        }
        return false;
    }

private:
    // A window gone, whose keys are the window under's for as long as that one shows. Its X id
    // is the one it had: Qt may have dropped its X window since.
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

    // The keys the display sent that Qt took, until Qt reads them (a few at most).
    void passing(const xcb_key_press_event_t* key)
    {
        std::array<char, 32> bytes;
        std::memcpy(bytes.data(), key, bytes.size());
        m_passing.push_back(bytes);
        if (m_passing.size() > 64)
            m_passing.erase(m_passing.begin());
    }

    // Qt reads a key: it and those before it are no longer on their way.
    void read(const QKeyEvent* event)
    {
        const auto it = std::find_if(m_passing.begin(), m_passing.end(), [event](const std::array<char, 32>& bytes) {
            xcb_key_press_event_t key;
            std::memcpy(&key, bytes.data(), sizeof key);
            const bool press = (key.response_type & 0x7f) == XCB_KEY_PRESS;
            return key.time == event->timestamp() && key.detail == event->nativeScanCode() &&
                   press == (event->type() != QEvent::KeyRelease);
        });
        if (it != m_passing.end())
            m_passing.erase(m_passing.begin(), it + 1);
    }

    // The keys typed while a wait holds them, for the window under, and the boxes of its end.
    struct WaitHold
    {
        bool on = false;
        QPointer<QWidget> wait;
        QPointer<QWidget> under;
        std::vector<QPointer<QWidget>> boxes;
        std::vector<std::unique_ptr<QEvent>> keys;
    };

    // The hold ends once the wait and the boxes of its end have gone.
    void waitOverWhenGone()
    {
        if (m_wait.on && (m_wait.wait == nullptr || !m_wait.wait->isVisible()) &&
            std::none_of(m_wait.boxes.begin(), m_wait.boxes.end(),
                         [](const QPointer<QWidget>& box) { return box != nullptr && box->isVisible(); }))
            m_wait.on = false;
    }

    bool heldForTheWait(QObject* watched, const QKeyEvent* key)
    {
        waitOverWhenGone();
        if (!m_wait.on || QApplication::activePopupWidget() != nullptr)
            return false;
        QWidget* window = nullptr;
        if (watched->isWindowType())
            window = widgetOf(static_cast<QWindow*>(watched));
        else if (watched->isWidgetType())
            window = static_cast<QWidget*>(watched)->window();
        if (window == nullptr || AsksToQuit(*key))
            return false;
        const bool box = std::find(m_wait.boxes.begin(), m_wait.boxes.end(), window) != m_wait.boxes.end();
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && (box || window == m_wait.wait))
            return false;
        return !(box && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter));
    }

    // A window manager's close of a window the wait blocks, which Qt drops, is asked of that
    // window as a close from the program's own code (QWindow::close), which passes a modal window:
    // the wait's guard takes it as it takes the Quit key.
    bool closeDuringTheWait(const xcb_client_message_event_t* message)
    {
        waitOverWhenGone();
        if (!m_wait.on || m_wait.wait == nullptr || !m_wait.wait->isVisible() || !closeAsked(display(), message))
            return false;
        QWindow* window = ourWindow(message->window);
        const QWidget* widget = widgetOf(window);
        if (widget == nullptr || !blocked(widget))
            return false;
        qCDebug(lcKeys) << "a window manager's close during a wait asked of" << window;
        QTimer::singleShot(0, window, [window = QPointer<QWindow>(window)] {
            if (window != nullptr)
                window->close();
        });
        return true;
    }

    // The program waits for the user again: the keys typed across a wait go to the window under,
    // behind the keys the display is to send again, which were typed first.
    void resting()
    {
        if (m_giving || m_wait.keys.empty() || QApplication::activePopupWidget() != nullptr || m_resent > 0)
            return;
        waitOverWhenGone();
        if (m_wait.on)
            return;
        QPointer<QWidget> to = m_wait.under;
        if (to == nullptr || !to->isVisible()) {
            m_wait.keys.clear();
            return;
        }
        if (blocked(to)) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!readsKeys(modal))
                return;
            to = modal;
        }
        // Behind the keys for that window that the display is to send again, typed first; not
        // behind those of a window that stays blocked meanwhile, whose own they are.
        const auto its = [&](const QPointer<QWidget>& window) {
            return window != nullptr && (window == m_wait.under || window == to);
        };
        if (std::any_of(m_aside.begin(), m_aside.end(), [&](const Aside& a) { return its(a.window); }))
            return;
        m_giving = true;
        // Those sent again and held until the window has the keyboard were typed first too: they go
        // first, whether the keyboard has come or not.
        std::vector<std::unique_ptr<QEvent>> keys;
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (its(it->window)) {
                keys.push_back(std::move(it->key));
                it = m_held.erase(it);
            } else {
                ++it;
            }
        }
        for (std::unique_ptr<QEvent>& key : m_wait.keys)
            keys.push_back(std::move(key));
        m_wait.keys.clear();
        for (const std::unique_ptr<QEvent>& key : keys) {
            if (to == nullptr)
                break;
            QCoreApplication::sendEvent(to->focusWidget() != nullptr ? to->focusWidget() : to.data(), key.get());
        }
        qCDebug(lcKeys) << keys.size() << "keys typed across a wait given to" << to;
        m_giving = false;
    }

    void noteUserTime(std::uint32_t time)
    {
        if (time != XCB_CURRENT_TIME && (userTime == 0 || later(time, userTime)))
            userTime = time;
    }

    const HandOver* goneWith(xcb_window_t id) const
    {
        const auto it =
            std::find_if(m_going.rbegin(), m_going.rend(), [id](const HandOver& h) { return h.from == id; });
        return it != m_going.rend() ? &*it : nullptr;
    }

    // A key as the display sent it, before Qt reads it: true when it is set aside. Ours, sent
    // again, go on.
    bool aside(xcb_key_press_event_t* key, bool ours)
    {
        const HandOver* handOver = goneWith(key->event);
        QWidget* to = nullptr;
        if (handOver != nullptr && handOver->under != nullptr && handOver->under->windowHandle() != nullptr) {
            to = handOver->under;
        } else {
            QWindow* focus = QGuiApplication::focusWindow();
            to = widgetOf(focus != nullptr ? focus : ourWindow(key->event));
        }
        // Qt drops a key for a window deleted: until the window under has the keyboard, its keys
        // are addressed to it, or to the modal window over it that reads keys.
        if (to != nullptr && (to == m_pending || handOver != nullptr)) {
            if (QWidget* modal = QApplication::activeModalWidget(); blocked(to) && readsKeys(modal))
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
        // The quit typed while a wait comes over its window, the display's keyboard still there: it
        // goes to the wait, which it stops, as it would once the wait has the keyboard.
        if (QWidget* modal = QApplication::activeModalWidget(); m_wait.on && modal != nullptr &&
                                                                modal->windowHandle() != nullptr &&
                                                                display() != nullptr && asksToQuit(display(), key)) {
            qCDebug(lcKeys) << "the quit given to" << modal;
            key->event = xcb_window_t(modal->windowHandle()->winId());
            key->child = XCB_NONE;
            return false;
        }
        // While a wait holds the keys, a key Qt would drop for want of a window with the keyboard
        // (a window manager that gave it to another window of ours as the wait went, which the wait
        // or its box blocks) is the hold's: sent on to the wait or its box, where the hold takes it
        // in its order. Set aside, it would wait for that window, which a window's own modal loop
        // (an edit window's) keeps blocked, and every key held behind it with it.
        waitOverWhenGone();
        if (QWidget* modal = QApplication::activeModalWidget();
            m_wait.on && !ours && readsKeys(modal) && QGuiApplication::focusWindow() == nullptr) {
            qCDebug(lcKeys) << "a key for a window the wait blocks given to" << modal;
            key->event = xcb_window_t(modal->windowHandle()->winId());
            key->child = XCB_NONE;
            return false;
        }
        qCDebug(lcKeys) << "a key sent to" << key->event << "set aside for" << to;
        Aside raw{to, {}};
        std::memcpy(raw.bytes.data(), key, raw.bytes.size());
        m_aside.push_back(raw);
        return true;
    }

    // The keys set aside go again in their order, once the last sent again have come back, sent by
    // the display to this client behind any key on its way, which waits behind them.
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

    // The window a key Qt read for this one is held for, or null when Qt gives it as it should.
    QWidget* holdsFor(QWindow* window) const
    {
        for (auto it = m_going.rbegin(); it != m_going.rend(); ++it)
            if (it->window == window && !window->isVisible())
                return it->under;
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
                       (window->handle() != nullptr && focusOnDisplay(connection) == window->winId())
                   ? widget
                   : nullptr;
    }

    static QWidget* under(QWidget* going)
    {
        const auto usable = [going](QWidget* w) {
            return w != nullptr && w != going && w->isVisible() && !w->isMinimized() && w->windowHandle() != nullptr;
        };
        if (auto opener = going->property(kOpener).value<QPointer<QWidget>>(); usable(opener))
            return opener;
        QWidget* parent = going->parentWidget() != nullptr ? going->parentWidget()->window() : nullptr;
        return usable(parent) ? parent : nullptr;
    }

    void visibilityChanged(bool visible)
    {
        auto* window = static_cast<QWindow*>(sender());
        if (visible) // shown again, its keys are its own
            std::erase_if(m_going, [window](const HandOver& h) { return h.window == window; });
        else
            gone(window);
    }

    // As the window goes, before Qt unmaps it: the request goes out first, and the display never
    // reverts the keyboard to no window in between.
    void gone(QWindow* window)
    {
        settleSoon();
        std::erase_if(m_going, [](const HandOver& h) { return h.under == nullptr || !h.under->isVisible(); });
        QWidget* const going = widgetOf(window);
        QWidget* const next = going != nullptr ? under(going) : nullptr;
        xcb_connection_t* connection = display();
        if (const QWindow* now = QGuiApplication::focusWindow();
            connection == nullptr && next != nullptr &&
            (now == nullptr || now == window || now == next->windowHandle()))
            m_pending = next;
        if (connection == nullptr || next == nullptr || window->handle() == nullptr ||
            !nobodys(connection, focusOnDisplay(connection)))
            return;
        const auto from = xcb_window_t(window->winId());
        const auto to = xcb_window_t(next->windowHandle()->winId());
        if (!viewable(connection, to))
            return;
        if (userTime != 0) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, to, userTime);
            // Turned down with the keyboard still the going window's, or given it back since (the
            // window manager granting late a request of Qt's for it, after the user's key), the
            // keyboard is no other program's: asked again at the display's time. The going window
            // leaves the display at once after, so that no late grant gives it the keyboard to take
            // to the root as it goes, the keys typed meanwhile with it. The display is held from the
            // look to the unmap: no other program's request comes in between.
            xcb_grab_server(connection);
            const bool again = focusOnDisplay(connection) == from;
            if (again)
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, to, XCB_CURRENT_TIME);
            xcb_unmap_window(connection, from);
            xcb_ungrab_server(connection);
            xcb_flush(connection);
            if (again)
                qCDebug(lcKeys) << "turned down, the going window having the keyboard: asked again";
        }
        qCDebug(lcKeys) << "hand-over" << from << "to" << to << next << "time" << userTime;
        // A window that comes and goes during a hand-over (a wait after a box) adds to it.
        m_going.push_back({from, window, next});
        m_pending = next;
        m_asked = false;
    }

    void settle()
    {
        xcb_connection_t* connection = display();
        if (connection == nullptr) {
            // Once nothing blocks it, and unless another window has the keyboard.
            if (m_pending != nullptr && !blocked(m_pending)) {
                const QWindow* now = QGuiApplication::focusWindow();
                if (m_pending->isVisible() && (now == nullptr || !now->isVisible()))
                    m_pending->activateWindow();
                m_pending = nullptr;
            }
            return;
        }
        const xcb_window_t focus = focusOnDisplay(connection);
        QWindow* const window = ourWindow(focus);
        qCDebug(lcKeys) << "settle: keyboard at" << focus << window << "Qt's" << QGuiApplication::focusWindow()
                        << "modal" << QApplication::activeModalWidget() << "held" << m_held.size();
        // The window of ours the keyboard is, or will be, with: the keys held for it wait.
        QWidget* coming = window != nullptr && window->isVisible() ? widgetOf(window) : nullptr;
        // The window manager's own choice of a window of ours that a modal window to type in blocks
        // (icewm gave the main window the keyboard as the box over an edit window went, or a moment
        // after) leaves the keyboard where no key can go: the modal window asks for it through Qt,
        // as Qt does when the display says such a window has it, once for each time it lands there.
        QWidget* modal = QApplication::activeModalWidget();
        if (coming != nullptr && blocked(coming) && readsKeys(modal) && takesText(modal) && modal->isVisible()) {
            if (m_askedFromBlocked != focus) {
                qCDebug(lcKeys) << "asked through Qt for" << modal << "the keyboard being at a window it blocks";
                modal->activateWindow();
                m_askedFromBlocked = focus;
            }
            coming = modal;
        } else if (coming != nullptr) {
            m_askedFromBlocked = XCB_NONE;
            if (QGuiApplication::focusWindow() != window && !blocked(coming)) {
                qCDebug(lcKeys) << "Qt told of the keyboard at" << focus;
                tellQt(connection, window);
            }
            if (QGuiApplication::focusWindow() == window)
                m_pending = nullptr;
        } else if (m_pending != nullptr && m_pending->isVisible() && nobodys(connection, focus)) {
            coming = m_pending;
            if (!blocked(m_pending) && !m_asked) {
                qCDebug(lcKeys) << "asked through Qt, the keyboard being at" << focus;
                m_pending->activateWindow();
                m_asked = true;
            }
        } else {
            m_pending = nullptr; // another program's
        }
        sendAside(connection);
        give(coming);
    }

    void give(const QWidget* coming)
    {
        while (!m_held.empty()) {
            Held& held = m_held.front();
            QWidget* window = held.window;
            QWidget* active = QApplication::activeWindow();
            QWidget* modal = QApplication::activeModalWidget();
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
            const bool taken =
                QCoreApplication::sendEvent(to->focusWidget() != nullptr ? to->focusWidget() : to, key.get());
            qCDebug(lcKeys) << "a key held given to" << to << kindOf(key.get()) << "active" << active
                            << (taken ? "taken" : "not taken");
        }
    }

    std::vector<HandOver> m_going;
    // The window under that the keyboard was asked for, until it has it, and whether it asked Qt.
    QPointer<QWidget> m_pending;
    bool m_asked = false;
    // The window of ours, blocked by a modal window to type in, where the keyboard was when that
    // window last asked for it.
    xcb_window_t m_askedFromBlocked = XCB_NONE;
    std::vector<Held> m_held;
    // The keys set aside, and how many sent again are on their way.
    std::vector<Aside> m_aside;
    int m_resent = 0;
    WaitHold m_wait;
    bool m_giving = false;
    std::vector<std::array<char, 32>> m_passing;
};

Watch* theWatch = nullptr;

} // namespace

void Install()
{
    if (theWatch != nullptr || qobject_cast<QApplication*>(qApp) == nullptr)
        return;
    theWatch = new Watch;
    // The watch goes before the application: ~QApplication calls this before it takes the windows
    // down, and ends with no application for the watch to take its filters off (the native
    // filter's own destructor takes it off the event dispatcher).
    qAddPostRoutine([] { delete std::exchange(theWatch, nullptr); });
}

void HoldKeysWhile(QWidget* wait)
{
    if (theWatch != nullptr && wait != nullptr)
        theWatch->holdWhile(wait);
}

bool KeysHeld()
{
    return theWatch != nullptr && theWatch->keysHeld();
}

bool AsksToQuit(const QKeyEvent& key)
{
    const QKeySequence pressed(key.keyCombination());
    for (QWidget* window : QApplication::topLevelWidgets())
        for (const QAction* action : window->findChildren<QAction*>())
            // Off or not while a modal window is in front (the menu bar's rule): the key is still the
            // user's quit.
            if (action->menuRole() == QAction::QuitRole && !action->shortcut().isEmpty() &&
                action->shortcut() == pressed)
                return true;
    return false;
}

std::uint32_t LastUserTime()
{
    return theWatch != nullptr ? theWatch->userTime : 0;
}

} // namespace cvxKeyboardFocus
