#pragma once

#include "cvxTexts.h"

// Labels of the film table's columns.
namespace lsDB {
CVX_TEXT(lsDB, kDBSorti, "Mark as 'Out'")
CVX_TEXT(lsDB, kDBPretEnCours, "Currently lend")
CVX_TEXT(lsDB, kDBFilmVu, "Movie seen")
} // namespace lsDB
