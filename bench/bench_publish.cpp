// The comparison of the local films with the site's list, and the site's get_movie_list under
// php -S, each beside the sqlite3 shell reading the same ID and stamp columns.
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxPublication.h"

#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

cvxRemoteFilms siteList(bool sameStamps)
{
    const QByteArray rows = run(QStringLiteral("sqlite3"), {cvxBenchDatabase::collection(),
                                                            QStringLiteral("SELECT ID, DateHeureMAJ FROM films;")});
    cvxRemoteFilms remote;
    for (const QByteArray& line : rows.split('\n')) {
        const qsizetype bar = line.indexOf('|');
        if (bar > 0)
            remote.append({QString::fromUtf8(line.left(bar)),
                           sameStamps ? QString::fromUtf8(line.mid(bar + 1)) : QStringLiteral("x")});
    }
    return remote;
}

void BM_Sqlite3Shell(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(run(QStringLiteral("sqlite3"), {cvxBenchDatabase::collection(),
                                                                  QStringLiteral("SELECT ID, DateHeureMAJ FROM films;")}));
}

void BM_CompareDB(benchmark::State& state)
{
    cvxDatabase db;
    db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {});
    const cvxRemoteFilms remote = siteList(state.range(0) != 0);
    for (auto _ : state) {
        cvxRemoteFilms copy = remote;
        benchmark::DoNotOptimize(cvxPublication::CompareDB(db, nullptr, copy, false));
    }
}

} // namespace

BENCHMARK(BM_Sqlite3Shell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDB)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
