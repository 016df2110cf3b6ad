// An address as a message names it, beside Qt's own reading of the same text, at two lengths: an
// address Qt can't read, full of what Qt's message on it quotes, costs a few readings of it, and
// twice the length twice the time.
#include "cvxHttpGuard.h"

#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

QString quotedAddress(qsizetype kilobytes)
{
    return QStringLiteral("http://u:SEC30@h:80") + QStringLiteral("\";x").repeated(kilobytes * 1024 / 3) +
           QStringLiteral("/x");
}

void BM_PrintableOfAnAddressFullOfQuotes(benchmark::State& state)
{
    const QUrl url(quotedAddress(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cvxHttpGuard::Printable(url));
}
BENCHMARK(BM_PrintableOfAnAddressFullOfQuotes)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// The reference: Qt reads the text once and words its error.
void BM_QtReadsTheAddressOnce(benchmark::State& state)
{
    const QString text = quotedAddress(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(QUrl(text).errorString());
}
BENCHMARK(BM_QtReadsTheAddressOnce)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
