#pragma once

#include <QColor>
#include <QImage>

// What both sides' drawing tests paint with.
namespace cvxCoverDrawingTest {

const QColor kAffiche(255, 0, 255); // magenta posters

inline QImage plein(int w, int h, const QColor& c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

} // namespace cvxCoverDrawingTest
