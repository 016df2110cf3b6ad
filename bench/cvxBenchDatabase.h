#pragma once

#include "cvxDBSearch.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

// A realistic profile database for the benchmarks: films with titles, genres, countries, actors,
// synopses, flags, loans (past and current) and small JPEG posters. Made once and kept in the
// build folder; a later run reuses the file.
namespace cvxBenchDatabase {

[[nodiscard]] QString filmDatabase(int films = 50000);

// The 50,000-film database, made on first use.
[[nodiscard]] QString collection();

// The main() of a benchmark over that database: makes it, runs setUp, then the benchmarks.
int runBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {});

// A measured benchmark and the reference it is held against, by their function names, with the
// most the ratio of their real times may be.
struct Ratio
{
    const char* measured;
    const char* reference;
    double goal;
};
// Runs the benchmarks asked for and prints, after them, each pair's ratio of real times taken in
// this same run (the median when repeated), with the load average at the start.
void runWithRatios(std::initializer_list<Ratio> ratios);

// A profile with the display settings of a new one, made the default: the cells get their dates
// and prices formed, titles sort without their articles.
void useListProfile();
// The columns of a usual list setting, the dot first.
[[nodiscard]] const QStringList& listColumns();
// The side panel's all-films entry.
[[nodiscard]] cvxDBSearch allFilms();

} // namespace cvxBenchDatabase
