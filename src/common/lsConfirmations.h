#pragma once

#include "cvxTexts.h"

// Texts of the picture-size reduction dialog.
namespace lsConfirmations {

CVX_TEXT(lsConfirmations, kApres, "After")
CVX_TEXT(lsConfirmations, kAvant, "Before")
CVX_TEXT(lsConfirmations, kMemoriserReglage, "Save this setting")

} // namespace lsConfirmations
