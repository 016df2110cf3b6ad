#include "cvxAnchors.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace cvxAnchors {
namespace {

// Position and length on one axis: locked at both ends it stretches, locked at the far end
// alone it moves, otherwise it stays.
std::pair<int, int> follow(int start, int length, int delta, bool nearLock, bool farLock)
{
    if (nearLock && farLock)
        return {start, std::max(0, length + delta)};
    if (farLock)
        return {start + delta, length};
    return {start, length};
}

// The inverse of follow: the design position and length that give these at the current delta.
std::pair<int, int> unfollow(int start, int length, int delta, bool nearLock, bool farLock)
{
    if (nearLock && farLock)
        return {start, length - delta};
    if (farLock)
        return {start - delta, length};
    return {start, length};
}

QRect geometryFor(const QRect& design, Locks locks, QSize designSize, QSize current)
{
    const auto [x, width] = follow(design.x(), design.width(), current.width() - designSize.width(),
                                   locks.testFlag(LockLeft), locks.testFlag(LockRight));
    const auto [y, height] = follow(design.y(), design.height(), current.height() - designSize.height(),
                                    locks.testFlag(LockTop), locks.testFlag(LockBottom));
    return {x, y, width, height};
}

// One per parent, owned by it: repositions the parent's anchored controls when it is resized.
class AnchorFilter : public QObject
{
    Q_OBJECT

public:
    AnchorFilter(QWidget* parent, QSize designSize)
        : QObject(parent)
        , mParent(parent)
        , mDesignSize(designSize)
    {
        parent->installEventFilter(this);
    }

    static AnchorFilter* of(const QWidget* parent)
    {
        return parent ? parent->findChild<AnchorFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    const QRect* designOf(const QWidget* control) const
    {
        for (const Anchored& a : mControls)
            if (a.control == control)
                return &a.design;
        return nullptr;
    }

    void add(QWidget* control, const QRect& design, Locks locks)
    {
        std::erase_if(mControls, [control](const Anchored& a) { return a.control.isNull() || a.control == control; });
        mControls.push_back({control, design, locks});
        control->setGeometry(geometryFor(design, locks, mDesignSize, mParent->size()));
    }

    bool moveTo(QWidget* control, const QRect& geometry)
    {
        const QSize current = mParent->size();
        for (Anchored& a : mControls) {
            if (a.control != control)
                continue;
            const auto [x, width] = unfollow(geometry.x(), geometry.width(), current.width() - mDesignSize.width(),
                                             a.locks.testFlag(LockLeft), a.locks.testFlag(LockRight));
            const auto [y, height] = unfollow(geometry.y(), geometry.height(), current.height() - mDesignSize.height(),
                                              a.locks.testFlag(LockTop), a.locks.testFlag(LockBottom));
            // Kept as numbers: a stretched control may be designed narrower than nothing.
            a.design = QRect(x, y, width, height);
            control->setGeometry(geometry);
            return true;
        }
        return false;
    }

    bool relock(QWidget* control, Locks locks)
    {
        for (Anchored& a : mControls) {
            if (a.control != control)
                continue;
            a.locks = locks;
            return moveTo(control, control->geometry());
        }
        return false;
    }

    void setDesignSize(QSize size)
    {
        mDesignSize = size;
        layout(mParent->size());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mParent && event->type() == QEvent::Resize)
            layout(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

private:
    struct Anchored
    {
        QPointer<QWidget> control;
        QRect design;
        Locks locks;
    };

    void layout(QSize current)
    {
        for (const Anchored& a : mControls)
            // A control moved to another parent since it was placed is no longer ours to move.
            if (a.control && a.control->parentWidget() == mParent)
                a.control->setGeometry(geometryFor(a.design, a.locks, mDesignSize, current));
    }

    QWidget* mParent;
    QSize mDesignSize;
    std::vector<Anchored> mControls;
};

// A parent that was itself placed was designed at the size it was placed with, whatever size it
// has by now.
AnchorFilter* filterFor(QWidget* parent)
{
    if (AnchorFilter* existing = AnchorFilter::of(parent))
        return existing;
    QSize designSize = parent->size();
    if (const AnchorFilter* outer = AnchorFilter::of(parent->parentWidget()))
        if (const QRect* design = outer->designOf(parent))
            designSize = design->size();
    return new AnchorFilter(parent, designSize);
}

// One per window, owned by it: places the controls given in window coordinates from where their
// parents stand, now and each time the window is shown, its containers laid out by then.
class WindowPlacer : public QObject
{
    Q_OBJECT

public:
    explicit WindowPlacer(QWidget* window)
        : QObject(window)
        , mWindow(window)
    {
        window->installEventFilter(this);
    }

    static WindowPlacer* of(QWidget* window)
    {
        if (auto* existing = window->findChild<WindowPlacer*>(QString(), Qt::FindDirectChildrenOnly))
            return existing;
        return new WindowPlacer(window);
    }

    void add(QWidget* control, const QRect& form, Locks locks)
    {
        std::erase_if(mControls, [control](const Placed& p) { return p.control.isNull() || p.control == control; });
        mControls.push_back({control, form, locks});
        placeOne(mControls.back());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWindow && event->type() == QEvent::Show)
            for (const Placed& p : mControls)
                placeOne(p);
        return false;
    }

private:
    struct Placed
    {
        QPointer<QWidget> control;
        QRect form;
        Locks locks;
    };

    void placeOne(const Placed& p) const
    {
        if (!p.control || !mWindow->isAncestorOf(p.control))
            return;
        const QPoint origin = p.control->parentWidget()->mapTo(mWindow, QPoint(0, 0));
        place(p.control, p.form.x() - origin.x(), p.form.y() - origin.y(), p.form.width(), p.form.height(), p.locks);
    }

    QWidget* mWindow;
    std::vector<Placed> mControls;
};

} // namespace

void placeInWindow(QWidget* control, const QRect& form, Locks locks)
{
    WindowPlacer::of(control->window())->add(control, form, locks);
}

void place(QWidget* control, int left, int top, int width, int height, Locks locks)
{
    QWidget* parent = control->parentWidget();
    if (!parent) {
        control->setGeometry(left, top, width, height);
        return;
    }
    filterFor(parent)->add(control, QRect(left, top, width, height), locks);
}

void setGeometry(QWidget* control, const QRect& geometry)
{
    AnchorFilter* filter = AnchorFilter::of(control->parentWidget());
    if (!filter || !filter->moveTo(control, geometry))
        control->setGeometry(geometry);
}

void setLocks(QWidget* control, Locks locks)
{
    if (AnchorFilter* filter = AnchorFilter::of(control->parentWidget()))
        filter->relock(control, locks);
}

void setDesignSize(QWidget* parent, QSize size)
{
    filterFor(parent)->setDesignSize(size);
}

} // namespace cvxAnchors

#include "cvxAnchors.moc"
