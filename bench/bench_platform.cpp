#include "cvxSystemLog.h"

#include <benchmark/benchmark.h>

static void BM_SystemLogCaptured(benchmark::State& state)
{
    cvxSystemLog::Capture capture;
    for (auto _ : state)
        cvxSystemLog::debug(QStringLiteral("line"));
}
BENCHMARK(BM_SystemLogCaptured);

BENCHMARK_MAIN();
