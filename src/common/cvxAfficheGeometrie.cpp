/*
 * Computes the viewer window's place and size, its canvas and its scroll ranges from sizes alone,
 * without touching a window.
 */
#include "cvxAfficheGeometrie.h"

#include <algorithm>

namespace cvxAfficheGeometrie {

Placement Placer(QSize image, QSize ecran)
{
    // A picture of 800 x 600 on a 1920 x 1080 screen gives 816 x 651, placed at left 552, top 214;
    // one 3000 wide is held to 1820, at left 50.
    const int maxLargeur = std::min(image.width() + kSupplementLargeur, ecran.width() - kMargeEcran);
    const int maxHauteur = std::min(image.height() + kSupplementHauteur, ecran.height() - kMargeEcran);
    const int largeur = std::min(image.width() + kSupplementLargeur, maxLargeur);
    const int hauteur = std::min(image.height() + kSupplementHauteur, maxHauteur);
    // Halves truncated toward zero, as integer division does.
    const int haut = (ecran.height() - hauteur) / 2;
    const int gauche = (ecran.width() - largeur) / 2;
    return {QRect(gauche, haut, largeur, hauteur), QSize(maxLargeur, maxHauteur)};
}

QSize Toile(QSize fenetre)
{
    return {fenetre.width() - kSupplementLargeur, fenetre.height() - kSupplementHauteur};
}

QSize MaximaDefilement(QSize image, QSize toile)
{
    return {image.width() - toile.width(), image.height() - toile.height()};
}

} // namespace cvxAfficheGeometrie
