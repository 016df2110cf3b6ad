#pragma once

#include <QEvent>
#include <QObject>

namespace cvxTest {

// Counts the paints the object it is installed on is handed: a window that waits with its events
// handled paints, one stuck under a blocking call does not.
class PaintCount : public QObject
{
public:
    PaintCount(int& count, QObject* parent)
        : QObject(parent)
        , mCount(count)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++mCount;
        return false;
    }

private:
    int& mCount;
};

} // namespace cvxTest
