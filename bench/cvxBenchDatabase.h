#pragma once

#include <QString>

#include <functional>

// A realistic profile database for the benchmarks: films with titles, genres, countries, actors,
// synopses, flags, loans (past and current) and small JPEG posters. Made once and kept in the
// build folder; a later run reuses the file.
namespace cvxBenchDatabase {

[[nodiscard]] QString filmDatabase(int films = 50000);

// The 50,000-film database, made on first use.
[[nodiscard]] QString collection();

// The main() of a benchmark over that database: makes it, runs setUp, then the benchmarks.
int runBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {});

} // namespace cvxBenchDatabase
