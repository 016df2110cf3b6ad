#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

// How the poster box composes its picture: fitted and centred, with an optional background,
// border and mirrored reflection. Pictures made here are 32-bit and start white; their alpha
// channel is the opacity mask (255 opaque).
namespace cvxPictureRules {

// A reflection percentage of 0 stands for one third.
inline constexpr float kOneThird = 0.33333334f;

// The picture over its reflection: w x (h + R) with R the integer part of h x percentage, a blank
// row h, the mirrored rows fading from startingOpacity to nothing, and a &hAAAAAA outline around
// the picture's own area.
[[nodiscard]] QImage reflection(const QImage& picture, float percentage, float startingOpacity);

// The opacity greys of the band (row i from start to start + length), from c1 to c2; a length of
// 0 draws the single row start in c1. Rows outside the mask draw nothing.
void gradient(QImage& mask, qint64 start, qint64 length, QColor c1, QColor c2);

struct Settings
{
    QColor backgroundColor{0xFF, 0xFF, 0xFF};
    QColor borderColor{0, 0, 0};
    bool hasBackground = false;
    bool hasBorder = false;
    bool reflection = false;
    float reflectionPercentage = 0;
    float startingOpacity = 0;
};

struct Composition
{
    enum Outcome
    {
        Composed,
        NoMemory,       // stopped: the buffer holds what was composed so far
        NoMemoryForCopy // the fitted copy could not be made: composed as without a picture
    };
    Outcome outcome = Composed;
    QImage buffer;      // the control's size, transparent where nothing is drawn
    QImage image;       // the picture that was fitted: the given one or its reflection composite
    QRectF pictureRect; // where it was drawn, at half pixels when centring leaves an odd difference
};

// The whole composition for a control of this size: the picture (or its reflection composite) is
// fitted by Commun::ModifierEchelleImage. A control without area composes nothing.
[[nodiscard]] Composition compose(const QImage& picture, QSize size, const Settings& settings);

} // namespace cvxPictureRules
