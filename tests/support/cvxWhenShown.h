#pragma once

#include "cvxDialogAnswer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace cvxTest {

// Runs f, once, on the next top-level window of that class that shows (a modal dialog's answer is
// set up before the call that opens it). A modal one is taken once its own event loop runs.
template <class T> void whenShown(std::function<void(T*)> f)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f, readiness = DialogReadiness()] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && readiness.ready(t)) {
                timer->stop();
                timer->deleteLater();
                f(t);
                return;
            }
        }
    });
    timer->start();
}

} // namespace cvxTest
