#pragma once

#include "cvxTexts.h"

// Texts of the take-out run and the link path run that report what the runs themselves decide.
namespace lsSortieFilm {

CVX_TEXT(lsSortieFilm, kRienConserve, "An error stopped the run; no change was kept: %1")
CVX_TEXT(lsSortieFilm, kLectureImpossible, "Unable to read the movie %1: %2")
CVX_TEXT(lsSortieFilm, kEcritureImpossible, "Unable to write the movie '%1': %2")
CVX_TEXT(lsSortieFilm, kConnexionImpossible, "Unable to open the database: %1")
CVX_TEXT(lsSortieFilm, kFilmsPasSortis, "%1 movie(s) not marked as 'out'")
CVX_TEXT(lsSortieFilm, kFilmsPasSupprimes, "%1 movie(s) not removed")
CVX_TEXT(lsSortieFilm, kFilmsSupprimes, "%1 movie(s) removed")

} // namespace lsSortieFilm
