#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

namespace cvxTest {

// Hands each widget to `shown` as it shows, before anything else runs.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(std::function<void(QWidget*)> shown)
        : mShown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            mShown(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> mShown;
};

} // namespace cvxTest
