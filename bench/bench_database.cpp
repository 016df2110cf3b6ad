#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"

#include <benchmark/benchmark.h>

namespace {

cvxDatabase::ErrorCodes connect(cvxDatabase& db)
{
    return db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {});
}

// The ID list is filled by the searches; this one lists the whole collection in title order.
class AllFilms : public cvxDatabase
{
public:
    bool Fill() { return FillIDList(QStringLiteral("SELECT ID FROM films ORDER BY TitreVF")); }
};

} // namespace

// Opening a profile: open, version check, flag check over every film, highest ID.
static void BM_ConnectVersionIntegrity(benchmark::State& state)
{
    for (auto _ : state) {
        cvxDatabase db;
        if (connect(db) != cvxDatabase::DBOk)
            state.SkipWithError("connection failed");
        benchmark::DoNotOptimize(db.lastID);
    }
}
BENCHMARK(BM_ConnectVersionIntegrity)->Unit(benchmark::kMillisecond);

static void BM_DBCount(benchmark::State& state)
{
    cvxDatabase db;
    if (connect(db) != cvxDatabase::DBOk)
        state.SkipWithError("connection failed");
    for (auto _ : state) {
        qint64 films = 0, posters = 0, loans = 0, bytes = 0;
        db.DBCount(films, posters, loans, bytes);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_DBCount)->Unit(benchmark::kMillisecond);

static void BM_IDList(benchmark::State& state)
{
    AllFilms db;
    if (connect(db) != cvxDatabase::DBOk)
        state.SkipWithError("connection failed");
    for (auto _ : state) {
        if (!db.Fill())
            state.SkipWithError("search failed");
        qint64 sum = 0;
        for (const qint64 id : db.IDList())
            sum += id;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["films"] = double(db.Count());
}
BENCHMARK(BM_IDList)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
