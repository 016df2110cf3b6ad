// What the GUI thread handles of the program's own accord, with no key or click of the user's
// inside it: its waits for a held file or row end at once.

#include "cvxBusyWait.h"
#include "cvxBusyWaitDetail.h"

#include <QCoreApplication>
#include <QEvent>

#include <vector>

namespace cvxBusyWait {

using detail::onGuiThread;
using detail::ownWaitFor;

namespace {

// What the GUI thread is handling, as far as a wait is concerned: a delivery of the program's own
// (a focus given, a window shown or made active, a timer), and whether the user's own key or click
// came inside it (a test's timer that clicks, say). Outermost first.
struct OwnDelivery
{
    bool userInside = false;
};

std::vector<OwnDelivery>& ownDeliveries()
{
    static std::vector<OwnDelivery> deliveries;
    return deliveries;
}

bool ownKind(QEvent::Type type)
{
    switch (type) {
    case QEvent::FocusIn:
    case QEvent::Show:
    case QEvent::Timer:
    case QEvent::WindowActivate:
    case QEvent::ActivationChange:
        return true;
    default:
        return false;
    }
}

bool userKind(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Every delivery starts here, on every thread, before any filter: the GUI thread's deliveries of
// its own kind are made from here, so that a wait inside one knows it (there is no hook for the end
// of a delivery). Qt's own notify does the rest, its filters called once.
bool deliverOwnKind(void** data)
{
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!ownKind(event->type()) || !onGuiThread())
        return false;
    ownDeliveries().push_back({});
    *static_cast<bool*>(data[2]) = QCoreApplication::instance()->notify(receiver, event);
    ownDeliveries().pop_back();
    return true;
}

// The user's keys and clicks, wherever they come from (a test hands them to notify itself).
class UserInput : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (userKind(event->type()) && !ownDeliveries().empty())
            ownDeliveries().back().userInside = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace detail {

void watchDeliveries()
{
    static bool watching = false;
    if (watching || !onGuiThread())
        return;
    watching = true;
    // Goes with the application.
    auto* input = new UserInput;
    input->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(input);
    QInternal::registerCallback(QInternal::EventNotifyCallback, deliverOwnKind);
}

} // namespace detail

bool OwnAccord()
{
    if (!ownWaitFor(For::HeldFile))
        return false;
    const std::vector<OwnDelivery>& deliveries = ownDeliveries();
    return !deliveries.empty() && !deliveries.back().userInside;
}

} // namespace cvxBusyWait
