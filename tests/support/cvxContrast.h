#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>

#include <algorithm>
#include <cmath>

namespace cvxTest {

// A colour's relative luminance, as the web's accessibility guidelines reckon it (0 black, 1 white).
inline double luminance(const QColor& colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The contrast ratio of two colours: 1 for the same lightness, 21 for black on white. Text wants
// 4.5 and a control's glyph 3.
inline double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast between the area's ground (the colour most of its pixels have) and what is drawn on
// it: the contrast that at least `pixels` pixels reach, so that a stray pixel (a text cursor, a
// frame's corner) does not stand for a text or a glyph.
inline double inkContrast(const QImage& picture, int pixels, QRect area = {})
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    QList<std::pair<double, int>> byContrast;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byContrast.append({contrast(QColor::fromRgb(ground), QColor::fromRgb(it.key())), it.value()});
    std::sort(byContrast.begin(), byContrast.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int seen = 0;
    for (const auto& [ratio, count] : byContrast) {
        seen += count;
        if (seen >= pixels)
            return ratio;
    }
    return 1.0;
}

} // namespace cvxTest
