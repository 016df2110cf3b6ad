/*
 * Fetches the profile's width rule as an integer and passes it, with the shrink window as a
 * callback, to the three-argument overload, whose false result brings up the alert.
 */
#include "CommunImagesProfil.h"

#include "CommunImages.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "WReduireTailleImage.h"
#include "lsCommuns.h"

namespace Commun {

void ControleTailleImage(QImage& image)
{
    const qint64 regle = MPref2::AsInteger(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/reduire_affiches_taille_max")));
    if (!ControleTailleImage(image, regle,
                             [](const QImage& affiche) { return WReduireTailleImage::ReductionImage(affiche); }))
        AlertBox(lsCommuns::kPlusDeMemoire());
}

} // namespace Commun
