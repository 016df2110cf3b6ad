// A search script's page on its way to the script: references replaced, then cut into lines.
#include "cvxPageDecoder.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A result page of about the given size, rows of a table with accents and references.
QString page(qsizetype bytes)
{
    const QString row =
        QStringLiteral("<tr class=\"film\">\n\t<td><a href=\"/film.php?id=42&amp;p=1\">L&#39;&eacute;t&eacute; "
                       "meurtrier</a></td><td>1983</td><td>Jean Becker &amp; S&eacute;bastien Japrisot"
                       "</td>\r\n</tr>\n");
    QString text = QStringLiteral("<html><body><table>");
    while (text.size() < bytes)
        text += row;
    return text + QStringLiteral("</table></body></html>");
}

void BM_TransformeAccents(benchmark::State& state)
{
    const QString text = page(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(cvxPageDecoder::TransformeAccents(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_TransformeAccents)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_DecodePageHTML(benchmark::State& state)
{
    const QString text = cvxPageDecoder::TransformeAccents(page(state.range(0)));
    for (auto _ : state) {
        QList<cvxPageDecoder::Ligne> rows;
        cvxPageDecoder::DecodePageHTML(text, rows);
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_DecodePageHTML)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
