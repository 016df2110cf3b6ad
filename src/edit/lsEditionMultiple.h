#pragma once

#include "cvxTexts.h"

// Texts of the multiple-film edit's own refusals and run outcome.
namespace lsEditionMultiple {

CVX_TEXT(lsEditionMultiple, kValeurIncorrecte, "Incorrect value.")
CVX_TEXT(lsEditionMultiple, kNombreSupportErrone, "The number of medias must be between 0 and 99")

} // namespace lsEditionMultiple
