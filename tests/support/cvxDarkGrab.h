#pragma once

#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace cvxTest {

// The desktop's light or dark appearance for the life of the object: the palette of such a
// desktop, from which the program judges the appearance.
class Appearance
{
public:
    explicit Appearance(bool dark)
        : m_saved(QApplication::palette())
    {
        if (dark) {
            QPalette palette(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
            palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
            palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
            palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
            palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
            QApplication::setPalette(palette);
        } else {
            QPalette palette = m_saved;
            palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
            palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
            QApplication::setPalette(palette);
        }
    }
    ~Appearance() { QApplication::setPalette(m_saved); }
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

private:
    QPalette m_saved;
};

class DarkAppearance : public Appearance
{
public:
    DarkAppearance()
        : Appearance(true)
    {
    }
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
