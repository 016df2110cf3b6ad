// The comparison of the local films with the site's list, and the site's get_movie_list under
// php -S, each beside the sqlite3 shell reading the same ID and stamp columns.
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxPublication.h"
#include "cvxSiteGenerator.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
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

// The site generated into a temporary folder, its table filled from the collection, served by php -S.
void BM_SiteMovieList(benchmark::State& state)
{
    QTemporaryDir root;
    cvxSiteGenerator g;
    g.dossierSite = root.path();
    g.fields.dbDatabase = QStringLiteral("films");
    g.fields.dbTableFilms = QStringLiteral("movies");
    g.fields.codeAcces = QStringLiteral("bench");
    g.ConfirmationEcrasement = [](const QString&) { return int(cvxSiteGenerator::ReplaceAll); };
    if (!g.GenererFichiers()) {
        state.SkipWithError("the site could not be generated");
        return;
    }
    run(QStringLiteral("sqlite3"),
        {root.filePath(QStringLiteral("include/films.sqlite3")),
         QStringLiteral("ATTACH '%1' AS c; CREATE TABLE cvx_movies AS SELECT ID, DateHeureMAJ FROM c.films;")
             .arg(cvxBenchDatabase::collection())});
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start(QStringLiteral("php"), {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port),
                                         QStringLiteral("-t"), root.path()});
    server.waitForStarted();
    const QStringList request = {QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"),
                                 QStringLiteral("--retry-connrefused"), QStringLiteral("--retry"), QStringLiteral("20"),
                                 QStringLiteral("-d"), QStringLiteral("{\"code\":\"bench\"}"),
                                 QStringLiteral("http://127.0.0.1:%1/rest/api.php?rquest=get_movie_list").arg(port)};
    if (run(QStringLiteral("curl"), request).size() < 1000)
        state.SkipWithError("the site does not answer its list");
    for (auto _ : state)
        benchmark::DoNotOptimize(run(QStringLiteral("curl"), request));
    server.terminate();
    server.waitForFinished();
}

} // namespace

BENCHMARK(BM_SiteMovieList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Shell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDB)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
