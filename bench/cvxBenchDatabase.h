#pragma once

#include <QString>

// A realistic profile database for the benchmarks: films with titles, genres, countries, actors,
// synopses, flags, loans (past and current) and small JPEG posters. Made once and kept in the
// build folder; a later run reuses the file.
namespace cvxBenchDatabase {

[[nodiscard]] QString filmDatabase(int films = 50000);

} // namespace cvxBenchDatabase
