#pragma once

#include "cvxAnchors.h"

#include <QHash>
#include <QPoint>
#include <QWidget>

// The preferences form gives every control's place in the window's content coordinates, also
// inside group boxes, tabs and pages. This keeps each container's origin in those coordinates
// and places a new control relative to its container.
class WPrefs3Forme
{
public:
    void origine(QWidget* container, QPoint windowOrigin) { m_origines.insert(container, windowOrigin); }
    [[nodiscard]] QPoint origineDe(QWidget* container) const { return m_origines.value(container); }

    template <class T>
    T* creer(QWidget* container, const char* name, int left, int top, int width, int height,
             cvxAnchors::Locks locks = cvxAnchors::LockLeft | cvxAnchors::LockTop)
    {
        auto* control = new T(container);
        placer(control, name, left, top, width, height, locks);
        return control;
    }

    void placer(QWidget* control, const char* name, int left, int top, int width, int height,
                cvxAnchors::Locks locks = cvxAnchors::LockLeft | cvxAnchors::LockTop)
    {
        control->setObjectName(QLatin1String(name));
        const QPoint o = m_origines.value(control->parentWidget());
        cvxAnchors::place(control, left - o.x(), top - o.y(), width, height, locks);
        m_origines.insert(control, QPoint(left, top));
    }

private:
    QHash<QWidget*, QPoint> m_origines;
};
