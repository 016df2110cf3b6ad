#pragma once

#include "cvxTexts.h"

#include <QString>

namespace Commun {

CVX_TEXT(Commun, kDateSaisieRAZ, "Date entered : %1\nThe date has been reset")
CVX_TEXT(Commun, kFichierEnvironnementIncorrect, "The configuration file is incorrect.")
// Names the interface language in that language: "English", or "Français" in a French interface.
CVX_TEXT(Commun, kLangueInterface, "English")
CVX_TEXT(Commun, kSelectionnerCeDossier, "Select this folder")

// Fills the markers "%1" to "%4" of a text, one marker after the other: what a value brings in is
// seen by the later passes only, so "%10" reads as the first value followed by "0".
[[nodiscard]] QString LibelleDynamique(const QString& texte, const QString& valeur1 = {}, const QString& valeur2 = {},
                                       const QString& valeur3 = {}, const QString& valeur4 = {});

} // namespace Commun
