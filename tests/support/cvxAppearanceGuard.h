#pragma once

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include <cstdlib>

// Puts the desktop in the light or the dark appearance for the life of the guard: a palette of
// that appearance, from which the program judges it.
class cvxAppearanceGuard
{
public:
    explicit cvxAppearanceGuard(bool dark)
        : mSaved(QApplication::palette())
    {
        QPalette p = mSaved;
        if (dark) {
            p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
            p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
            p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
            p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
            p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
            p.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
            p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        } else {
            p.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
            p.setColor(QPalette::WindowText, QColor(0, 0, 0));
        }
        QApplication::setPalette(p);
    }
    ~cvxAppearanceGuard() { QApplication::setPalette(mSaved); }
    cvxAppearanceGuard(const cvxAppearanceGuard&) = delete;
    cvxAppearanceGuard& operator=(const cvxAppearanceGuard&) = delete;

private:
    QPalette mSaved;
};

namespace cvxPixels {

// What the control paints by itself, over a fully transparent image.
inline QImage renderAlone(QWidget& control)
{
    QImage image(control.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The bounds of the pixels within `area` that are close to `ink`.
inline QRect inkBounds(const QImage& image, QColor ink, int tolerance = 40, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 0 && near(image.pixelColor(x, y), ink, tolerance))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace cvxPixels
