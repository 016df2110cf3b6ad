#pragma once

#include "cvxTexts.h"

// Texts of the version check and of the new-version window.
namespace lsVersion {
CVX_TEXT(lsVersion, kCinovaxelVersionDisponible, "Cinovaxel %1 is avalaible.")
CVX_TEXT(lsVersion, kMessageRecherche, "Searching updates...")
CVX_TEXT(lsVersion, kNouvelleVersionDispo, "A new version is available!")
CVX_TEXT(lsVersion, kTelecharger, "Download...")
CVX_TEXT(lsVersion, kVerificationImpossible, "Unable to check the version (%1)")
CVX_TEXT(lsVersion, kVersionAJour, "Cinovaxel is up-to-date!")
} // namespace lsVersion
