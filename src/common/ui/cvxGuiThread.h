#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace cvxGuiThread {

// Dialogs are shown on the GUI thread only. Called from another thread, this queues the call
// there and returns true at once (the worker does not wait for the user); on the GUI thread it
// returns false and the caller goes on.
template <typename Call> bool queueFromWorker(Call&& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return false;
    QMetaObject::invokeMethod(app, std::forward<Call>(call), Qt::QueuedConnection);
    return true;
}

} // namespace cvxGuiThread
