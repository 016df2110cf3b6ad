/*
 * Times a search for three keywords in a generated list of film names, once through
 * cvxMovieCoversParser::ScanFile and once through a chain of greps. Both read the one file that
 * dataFile makes on first need and keeps in the cache folder.
 */
#include "cvxMovieCoversParser.h"
#include "cvxShellWord.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdlib>

// A 200,000-line data file shaped like the site's: upper-case names, some with a final article or
// year in parentheses, some with "%26" and Latin-1 accents.
static QString dataFile()
{
    const QString path = QStringLiteral(CVX_BENCH_CACHE_DIR "/moviecovers-200k.txt");
    // A file already there is used as it is: a change to the words, tails or seed below takes
    // effect only once the cached file is deleted.
    if (QFile::exists(path)) {
        return path;
    }
    QDir().mkpath(QStringLiteral(CVX_BENCH_CACHE_DIR));
    const char* words[] = {"GRAND", "BLEU",  "NUIT", "ETOILE",    "CITY", "AMANT", "RETOUR", "MER",   "VILLE", "SOLEIL",
                           "JOUR",  "OMBRE", "FEU",  "\xC9T\xC9", "VIE",  "COEUR", "ROUTE",  "PORTE", "TEMPS", "LUNE"};
    const char* tails[] = {"", "", "", " (THE)", " (LE)", " (L')", " (1995)", " (2)"};
    // The fixed seed gives the same lines at each generation, as long as the order and bounds of
    // the draws stay the same.
    QRandomGenerator rng(42);
    QByteArray out;
    out.reserve(200000 * 24);
    for (int i = 0; i < 200000; ++i) {
        const int n = 1 + int(rng.bounded(4));
        for (int w = 0; w < n; ++w) {
            if (w > 0) {
                out += (rng.bounded(20) == 0) ? " %26 " : " ";
            }
            out += words[rng.bounded(20)];
        }
        // Three of the eight tails are empty, so about five names in eight get a suffix.
        out += tails[rng.bounded(8)];
        out += '\n';
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(out);
    }
    return path;
}

static void BM_MovieCoversScan(benchmark::State& state)
{
    const QString path = dataFile();
    const QStringList keywords{QStringLiteral("grand"), QStringLiteral("bleu"), QStringLiteral("nuit")};
    qint64 rows = 0;
    for (auto _ : state) {
        const cvxListReading reading = cvxMovieCoversParser::ScanFile(path, keywords);
        rows = reading.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MovieCoversScan)->Unit(benchmark::kMillisecond);

// The same search with grep, chained over the three keywords.
static void BM_GrepChained(benchmark::State& state)
{
    const QString path = dataFile();
    // Chaining keeps the lines that hold all three words, in any order. LC_ALL=C compares bytes,
    // and -a makes grep treat the Latin-1 file as text.
    const QByteArray command = "LC_ALL=C grep -aiF grand " + cvxShellWord(path) +
                               " | LC_ALL=C grep -aiF bleu | LC_ALL=C grep -aiF nuit > /dev/null";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.constData()));
    }
}
BENCHMARK(BM_GrepChained)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
