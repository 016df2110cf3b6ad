#pragma once

#include "cvxTexts.h"

// Texts of the take-out run and the link path run that report what the runs themselves decide.
namespace lsSortieFilm {

CVX_TEXT(lsSortieFilm, kRienConserve, "An error stopped the run; no change was kept: %1")
CVX_TEXT(lsSortieFilm, kLectureImpossible, "Unable to read the movie %1: %2")
CVX_TEXT(lsSortieFilm, kEcritureImpossible, "Unable to write the movie '%1': %2")
CVX_TEXT(lsSortieFilm, kConnexionImpossible, "Unable to open the database: %1")
CVX_TEXT(lsSortieFilm, kFilmsNonSortis, "%1 movie(s) could not be marked as 'out'. First error: %2")
CVX_TEXT(lsSortieFilm, kFilmsNonSupprimes, "%1 movie(s) could not be removed. First error: %2")

} // namespace lsSortieFilm
