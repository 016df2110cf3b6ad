#pragma once

#include "cvxDBSearch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

#include <benchmark/benchmark.h>

// A realistic profile database for the benchmarks: films with titles, genres, countries, actors,
// synopses, flags, loans (past and current) and small JPEG posters. Made once and kept in the
// build folder; a later run reuses the file.
namespace cvxBenchDatabase {

[[nodiscard]] QString filmDatabase(int films = 50000);

// The 50,000-film database, made on first use.
[[nodiscard]] QString collection();

// A measured benchmark and the reference it is held against, by their function names, with the
// most the ratio of their times may be. Every pair is held to the time the user waits, its real time.
// A pair whose work computes on one thread (cpuGoal) is held to its real time less what a load of
// other programs took of it, which the kernel tells apart (the time its thread stood ready for a
// core others held; for a program its iterations ran through runProgram, that program's time off
// the cores: a reference program is taken to compute, not to wait), and also to its CPU time (both
// sides registered with ->MeasureProcessCPUTime(), which counts every thread of the process, with
// the programs' through runProgram), which a busy machine leaves nearly alone. A sleep, a lock wait
// or an fsync stays in the first, a busy loop on every core mostly does not. A pair spread over
// threads or waiting on the disk is held to its real time as it stands: what a load takes of threads
// that start and end within a run is not told.
struct Ratio
{
    const char* measured;
    const char* reference;
    double goal;        // of their real times
    double cpuGoal = 0; // of their CPU times, for work on one thread
};

// Runs the command through the shell, as std::system does, inside a benchmark's timed loop, and
// counts the CPU time of the programs it ran into the benchmark's CPU time, which counts none of
// them, and their time off the cores out of the time the user waits.
int runProgram(benchmark::State& state, const QByteArray& command);

// Runs the benchmarks the command line asks for (read by benchmark::Initialize) in the format it
// asks for, and answers the program's exit status; with --pairs, the two sides of every pair and
// nothing else. The collection is made and setUp run just before the first benchmark starts, never
// for a list of their names; when either fails, none runs. Each pair with a side that ran is then
// run again, its two sides in turn, until each has five runs (three, of over half a second), and
// gets the ratios of their fastest times, with the load average at the start and the end: after the
// console's report, on the error output beside a csv or json document (with the message of each
// benchmark that failed, which the console's report shows itself). A pair over a goal, or a side of
// it that failed or did not run (named), ends the program with 1: a run of a pair holds its goals or
// fails. The runs again are not reported, and leave a --benchmark_out document as the report wrote it.
int run(const std::function<bool()>& setUp = {}, std::initializer_list<Ratio> ratios = {});

// The main() of a benchmark over that database that needs no display: run() in a core application.
int runBenchmarks(int argc, char** argv, const std::function<bool()>& setUp = {});

// A profile with the display settings of a new one, made the default: the cells get their dates
// and prices formed, titles sort without their articles.
void useListProfile();
// The columns of a usual list setting, the dot first.
[[nodiscard]] const QStringList& listColumns();
// The side panel's all-films entry.
[[nodiscard]] cvxDBSearch allFilms();

// The memory this process has resident now, in MB.
[[nodiscard]] double residentMB();

} // namespace cvxBenchDatabase
