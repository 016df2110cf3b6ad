/*
 * Times searches on the benchmark collection in two ways, each with a search for all films and one
 * of three criteria. fill() reads the matching films into list rows with the list's columns, while
 * selectID() only has the connection select their IDs. Both open their own connection before the
 * loop, so connecting is not timed, and both report the size of the last result as a counter.
 */
#include "MPref2.h"
#include "cvxBenchDatabase.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmListRow.h"

#include <benchmark/benchmark.h>

namespace {

// Mixes three kinds of test: part of a text, a range of numbers and a boolean.
cvxDBSearch threeCriteria()
{
    cvxDBSearch search;
    (void)search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("Genre"), QStringLiteral("Contient"),
                             QStringLiteral("dram"), {});
    (void)search.AddCriteria(QStringLiteral("Numerique"), QStringLiteral("Annee"), QStringLiteral("Est entre"),
                             QStringLiteral("1980"), QStringLiteral("2000"));
    (void)search.AddCriteria(QStringLiteral("Booléen"), QStringLiteral("FilmVu"), QStringLiteral("Est faux"), {}, {});
    return search;
}

// On false the benchmark is already marked as skipped, and the caller must return before its timed
// loop.
bool connect(cvxDatabase& db, benchmark::State& state)
{
    if (db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {}) ==
        cvxDatabase::DBOk)
        return true;
    state.SkipWithError("connection failed");
    return false;
}

// The list settings are read from the profile again in each iteration, so that cost is part of the
// time. The search is passed on by address and must live until the loop ends; a temporary in the
// caller's call does.
void fill(benchmark::State& state, const cvxDBSearch& search)
{
    cvxDatabase db;
    if (!connect(db, state))
        return;
    QList<cvxFilmListRow> rows;
    for (auto _ : state) {
        db.SelectAndFillList(rows, cvxBenchDatabase::listColumns(), &search, cvxListSettings::FromProfile());
        if (db.errorCode() != 0)
            state.SkipWithError("fill failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(rows.size());
}

void selectID(benchmark::State& state, const cvxDBSearch& search)
{
    cvxDatabase db;
    if (!connect(db, state))
        return;
    for (auto _ : state) {
        if (!db.SelectID(&search))
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(db.IDList().data());
    }
    state.counters["films"] = double(db.Count());
}

} // namespace

static void BM_FillListAllFilms(benchmark::State& state)
{
    fill(state, cvxBenchDatabase::allFilms());
}
BENCHMARK(BM_FillListAllFilms)->Unit(benchmark::kMillisecond);

static void BM_FillListThreeCriteria(benchmark::State& state)
{
    fill(state, threeCriteria());
}
BENCHMARK(BM_FillListThreeCriteria)->Unit(benchmark::kMillisecond);

static void BM_SelectIDAllFilms(benchmark::State& state)
{
    selectID(state, cvxBenchDatabase::allFilms());
}
BENCHMARK(BM_SelectIDAllFilms)->Unit(benchmark::kMillisecond);

static void BM_SelectIDThreeCriteria(benchmark::State& state)
{
    selectID(state, threeCriteria());
}
BENCHMARK(BM_SelectIDThreeCriteria)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // fill() takes its settings from the current profile, so the list benchmarks depend on this
    // step. It has no failure to report, hence the plain true.
    return cvxBenchDatabase::runBenchmarks(argc, argv, [] {
        cvxBenchDatabase::useListProfile();
        return true;
    });
}
