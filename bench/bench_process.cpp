/*
 * Times three parts of a long run's reporting: messages passed from a worker to the thread that
 * polls it, lines added to the LBProcess list, and a log turned into RTF. Each takes its number of
 * lines from the benchmark's argument and reports items per second.
 */
#include "LBProcess.h"
#include "cvxLogExport.h"
#include "cvxProcessRun.h"

#include <QApplication>
#include <QThread>

#include <benchmark/benchmark.h>

// A worker reporting a message and its progress per film of a 50,000-film run, drained as the
// window's timer does.
static void BM_RunReportsPerFilm(benchmark::State& state)
{
    const int films = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cvxProcessRun run;
        (void)run.Start([films](const cvxProcessReporter& r) {
            for (int i = 0; i < films && !r.ProcessCancelled(); ++i) {
                r.ProcessSetProgression(i, films, QStringLiteral("Film"));
                r.ProcessAddMessage(QStringLiteral("Film %1").arg(i), Process::OK);
            }
        });
        size_t taken = 0;
        for (;;) {
            // Running is read before the messages are taken. In the opposite order, a worker
            // adding its last messages and ending between the two calls would leave them
            // uncollected.
            const bool running = run.Running();
            taken += run.TakeMessages().size();
            if (!running)
                break;
            QThread::msleep(1);
        }
        run.Wait();
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunReportsPerFilm)->Arg(50000)->Unit(benchmark::kMillisecond);

// One flush of a whole run's messages into the message list.
static void BM_MessageListFlush(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        LBProcess list;
        list.resize(600, 300);
        list.show();
        for (int i = 0; i < lines; ++i)
            list.AddLine(QStringLiteral("Film %1").arg(i), i % 5);
        // Handles the events that showing and filling the list left pending, so that their cost is
        // timed too.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MessageListFlush)->Arg(50000)->Unit(benchmark::kMillisecond);

// The RTF of a 50,000-line export log with accents.
static void BM_LogToRtf(benchmark::State& state)
{
    QList<cvxLogLine> log;
    for (int i = 0; i < state.range(0); ++i)
        log.append({QStringLiteral("2024-03-05 14:07:09 : Crédit {%1} exporté").arg(i), i % 3});
    for (auto _ : state)
        benchmark::DoNotOptimize(cvxLogExport::Rtf(log));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LogToRtf)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Set before QApplication is built, which is when Qt picks its platform; a value already in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
