#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"

#include <benchmark/benchmark.h>

// Reading one film with its loan and its poster, as the detail view and the edit window do,
// walking the collection so that each read finds a different film.
static void BM_ReadIDWithPoster(benchmark::State& state)
{
    cvxDatabase db;
    if (db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {}) !=
        cvxDatabase::DBOk) {
        state.SkipWithError("connection failed");
        return;
    }
    const qint64 films = db.CountAll();
    qint64 id = 0;
    qint64 posters = 0;
    for (auto _ : state) {
        id = (id + 7919) % films + 1;
        const cvxDBRecord& rec = db.ReadID(id, true);
        if (db.errorCode() != 0)
            state.SkipWithError("read failed");
        posters += rec.IDAffiche > 0 ? 1 : 0;
        benchmark::DoNotOptimize(rec.Affiche.constBits());
    }
    state.counters["with poster"] = benchmark::Counter(double(posters), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadIDWithPoster)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
