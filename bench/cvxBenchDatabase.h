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

// What a pair's ratio is taken of: the CPU time of each run, for work that computes on one thread,
// which a busy machine leaves alone (both sides registered with ->MeasureProcessCPUTime(), which
// counts every thread of the process, and a program the iterations start run through runProgram);
// the real time, for work that waits (the disk, a server) or is spread over threads, where what
// counts is the time the user waits. The export's real-time ratio beside a busy loop on every core
// came out anywhere from 0.9 to 2.1, its CPU-time ratio from 1.3 to 1.5 (1.3 to 1.4 on a quiet
// machine), and 1.5 to 1.9 with the export made 30 % slower.
enum class Clock
{
    Cpu,
    Real
};

// A measured benchmark and the reference it is held against, by their function names, with the
// most the ratio of their times may be.
struct Ratio
{
    const char* measured;
    const char* reference;
    double goal;
    Clock clock = Clock::Cpu;
};

// Runs the command through the shell, as std::system does, inside a benchmark's timed loop, and
// counts the CPU time of the programs it ran into the benchmark's CPU time, which counts none of them.
int runProgram(benchmark::State& state, const QByteArray& command);

// Runs the benchmarks the command line asks for (read by benchmark::Initialize) in the format it
// asks for, and answers the program's exit status. The collection is made and setUp run just before
// the first benchmark starts, never for a list of their names; when either fails, none runs. Each
// pair whose two benchmarks ran is then run again, its two sides in turn, until each has five runs,
// and gets the ratio of their fastest times on its clock, with the load average at the start and the
// end: after the console's report, on the error output beside a csv or json document (with the
// message of each benchmark that failed, which the console's report shows itself). A pair over its goal, or
// one of them failed, ends the program with 1: a run of a pair holds its goal or fails. The runs
// again are not reported: a --benchmark_out file would be written again by each.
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
