#pragma once

#include <QImage>

namespace Commun {

// Holds a new poster to the current profile's maximum poster width
// ("preferences_generales/reduire_affiches_taille_max"), asking through the poster-shrink window
// when the profile says so. A poster that can't be reduced is kept, and the user told.
void ControleTailleImage(QImage& image);

} // namespace Commun
