#include "cvxKeyboardFocus.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace cvxKeyboardFocus {

// Takes the key events for one window as the other's, before Qt reads them.
class HandOver::Filter : public QAbstractNativeEventFilter
{
public:
    Filter(xcb_window_t from, xcb_window_t to)
        : m_from(from)
        , m_to(to)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Press and release share one layout.
        auto* key = static_cast<xcb_key_press_event_t*>(message);
        if (key->event == m_from) {
            key->event = m_to;
            key->child = XCB_NONE;
        }
        return false;
    }

private:
    xcb_window_t m_from;
    xcb_window_t m_to;
};

HandOver::HandOver(std::unique_ptr<Filter> filter)
    : m_filter(std::move(filter))
{
    qApp->installNativeEventFilter(m_filter.get());
}

HandOver::~HandOver()
{
    qApp->removeNativeEventFilter(m_filter.get());
}

std::unique_ptr<HandOver> GiveNow(QWindow* from, QWindow* to)
{
    if (from == nullptr || from->handle() == nullptr || to == nullptr || !to->isVisible() || to->handle() == nullptr ||
        to->windowState() == Qt::WindowMinimized)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return nullptr;
    const auto id = xcb_window_t(to->winId());
    // A window the display does not show (unmapped on another desktop) can't take the keyboard,
    // and the request would be an error.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return nullptr;
    // The request goes out now: what Qt sends next (the unmap of the window that had the keyboard)
    // follows it, so the display never reverts the keyboard to no window in between.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    if (xcb_flush(connection) <= 0)
        return nullptr;
    return std::unique_ptr<HandOver>(new HandOver(std::make_unique<HandOver::Filter>(xcb_window_t(from->winId()), id)));
}

} // namespace cvxKeyboardFocus
