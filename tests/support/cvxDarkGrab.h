#pragma once

#include "cvxAppearance.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace cvxTest {

// The desktop's dark appearance for the life of the object: a dark palette and the answer of the
// appearance query.
class DarkAppearance
{
public:
    DarkAppearance()
        : m_light(QApplication::palette())
    {
        QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
        dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        QApplication::setPalette(dark);
        cvxAppearance::setDarkModeOverride(true);
    }
    ~DarkAppearance()
    {
        cvxAppearance::setDarkModeOverride(std::nullopt);
        QApplication::setPalette(m_light);
    }
    DarkAppearance(const DarkAppearance&) = delete;
    DarkAppearance& operator=(const DarkAppearance&) = delete;

private:
    QPalette m_light;
};

// grabToPng in the dark appearance.
// The window's own palette is set too: a shown window keeps the palette it was polished with.
inline QString grabDarkToPng(QWidget* widget, const QString& name)
{
    const DarkAppearance dark;
    QWidget* window = widget->window();
    const QPalette own = window->palette();
    const bool hadOwn = window->testAttribute(Qt::WA_SetPalette);
    window->setPalette(QApplication::palette());
    const QString path = grabToPng(widget, name);
    window->setPalette(hadOwn ? own : QPalette());
    return path;
}

// The widget in the light appearance, then in the dark one, as "<name>-light" and "<name>-dark".
// True when both pictures were written.
[[nodiscard]] inline bool grabLightAndDark(QWidget* widget, const QString& name)
{
    const bool light = !grabToPng(widget, name + QStringLiteral("-light")).isEmpty();
    const bool dark = !grabDarkToPng(widget, name + QStringLiteral("-dark")).isEmpty();
    return light && dark;
}

} // namespace cvxTest
