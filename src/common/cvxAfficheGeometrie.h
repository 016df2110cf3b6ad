#pragma once

#include <QRect>
#include <QSize>

// The poster viewer's sizing: the window is the picture plus the vertical bar (16 pixels) and the
// top strip and horizontal bar (35 + 16), held 100 pixels inside the main screen and centred on it.
namespace cvxAfficheGeometrie {

inline constexpr int kLargeurBarre = 16;
inline constexpr int kHauteurBandeau = 35;
inline constexpr int kSupplementLargeur = kLargeurBarre;
inline constexpr int kSupplementHauteur = kHauteurBandeau + kLargeurBarre;
inline constexpr int kMargeEcran = 100;
inline constexpr int kTailleMinimale = 64;

struct Placement
{
    QRect fenetre; // size and place on the screen
    QSize maximum; // the window's maximum size
};

// For a picture and the main screen's full size.
[[nodiscard]] Placement Placer(QSize image, QSize ecran);

// The canvas inside a window of that size.
[[nodiscard]] QSize Toile(QSize fenetre);

// How far each bar can scroll: what the picture has beyond the canvas; 0 or less when it fits.
[[nodiscard]] QSize MaximaDefilement(QSize image, QSize toile);

} // namespace cvxAfficheGeometrie
