#include "cvxFichierDeTravail.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

static void BM_SystemLogCaptured(benchmark::State& state)
{
    cvxSystemLog::Capture capture;
    for (auto _ : state)
        cvxSystemLog::debug(QStringLiteral("line"));
}
BENCHMARK(BM_SystemLogCaptured);

namespace {

// A poster's worth of bytes, as an export writes thousands of them into one folder.
const QByteArray& poster()
{
    static const QByteArray bytes(24 * 1024, 'p');
    return bytes;
}

// Posters written one after the other through the writer, with the record of items made noted
// (argument 1) or with no record (0): the record's cost is the difference. Its size on disk after
// the run is told, as the file system sees it.
void BM_WorkingFilesInSeries(benchmark::State& state)
{
    QTemporaryDir data;
    QTemporaryDir folder;
    const bool noted = state.range(0) != 0;
    cvxFichierDeTravail::Registre(noted ? data.path() : QString());
    qint64 n = 0;
    for (auto _ : state) {
        const QString target = folder.filePath(QStringLiteral("Cinovaxel_%1.JPG").arg(n++ % 500, 5, 10, QChar(u'0')));
        if (cvxFichierDeTravail::Ecrire(target, poster(), cvxFichierDeTravail::Mode::EnSerie))
            state.SkipWithError("a poster could not be written");
    }
    state.counters["record_bytes"] = double(QFileInfo(data.filePath(QStringLiteral("Cinovaxel_items/record"))).size());
    cvxFichierDeTravail::Registre({});
}
BENCHMARK(BM_WorkingFilesInSeries)->Arg(0)->Arg(1)->UseRealTime();

// The record's share of a poster's write on a busy machine: blocks of posters written with the
// record and without it in turn, so that what else the machine does falls on both alike. Counters:
// the mean time of a poster with the record and without, and the record's share of the first.
void BM_RecordShareOfAPoster(benchmark::State& state)
{
    QTemporaryDir data;
    QTemporaryDir folder;
    constexpr int kBloc = 64;
    double avec = 0;
    double sans = 0;
    qint64 n = 0;
    for (auto _ : state) {
        for (const bool noted : {true, false}) {
            cvxFichierDeTravail::Registre(noted ? data.path() : QString());
            const auto debut = std::chrono::steady_clock::now();
            for (int i = 0; i < kBloc; ++i) {
                const QString target =
                    folder.filePath(QStringLiteral("Cinovaxel_%1.JPG").arg(n++ % 500, 5, 10, QChar(u'0')));
                if (cvxFichierDeTravail::Ecrire(target, poster(), cvxFichierDeTravail::Mode::EnSerie))
                    state.SkipWithError("a poster could not be written");
            }
            const double ns =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - debut).count();
            (noted ? avec : sans) += ns / kBloc;
        }
    }
    cvxFichierDeTravail::Registre({});
    const double tours = double(state.iterations());
    state.counters["with_record_ns"] = avec / tours;
    state.counters["without_ns"] = sans / tours;
    state.counters["record_share"] = (avec - sans) / avec;
}
BENCHMARK(BM_RecordShareOfAPoster)->Iterations(200)->UseRealTime();

// The reference beside them: the same bytes written and renamed over their name by hand, as a
// program with no working files of its own would.
void BM_PlainWriteAndRename(benchmark::State& state)
{
    QTemporaryDir folder;
    qint64 n = 0;
    for (auto _ : state) {
        const QString target = folder.filePath(QStringLiteral("Cinovaxel_%1.JPG").arg(n++ % 500, 5, 10, QChar(u'0')));
        QFile file(target + QStringLiteral(".part"));
        if (!file.open(QIODevice::WriteOnly) || file.write(poster()) != poster().size())
            state.SkipWithError("a poster could not be written");
        file.close();
        if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
            state.SkipWithError("a poster could not be renamed");
    }
}
BENCHMARK(BM_PlainWriteAndRename)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
