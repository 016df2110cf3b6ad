// The comparison of the local films with the site's list, and the site's get_movie_list under
// php -S, each beside the sqlite3 shell reading the same ID and stamp columns. Publishing 1,000
// films with their posters beside curl sending the same bodies in one process.
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxPorts.h"
#include "cvxPublication.h"
#include "cvxPublishClient.h"
#include "cvxSiteGenerator.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// A generated site under php -S, on a port of the system's choosing; the port, 0 when it does not listen.
quint16 serve(QProcess& server, const QString& root)
{
    // php -S logs every request: with nobody reading, a full pipe would stop it.
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral("php"),
                 {QStringLiteral("-S"), QStringLiteral("127.0.0.1:0"), QStringLiteral("-t"), root});
    server.waitForStarted();
    return cvxTest::listeningPort(server);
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
        benchmark::DoNotOptimize(
            run(QStringLiteral("sqlite3"),
                {cvxBenchDatabase::collection(), QStringLiteral("SELECT ID, DateHeureMAJ FROM films;")}));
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
    g.ConfirmationEcrasement = [](const QString&) {
        return int(cvxSiteGenerator::ReplaceAll);
    };
    if (!g.GenererFichiers()) {
        state.SkipWithError("the site could not be generated");
        return;
    }
    QProcess server;
    const quint16 port = serve(server, root.path());
    const QString api = QStringLiteral("http://127.0.0.1:%1/rest/api.php?rquest=").arg(port);
    const QString code = QStringLiteral("{\"code\":\"bench\"}");
    // The site makes its tables (the failures one too, without which it judges no code), then gets the
    // collection's films.
    (void)run(QStringLiteral("curl"),
              {QStringLiteral("-s"), QStringLiteral("-d"), code, api + QStringLiteral("create_table")});
    // The database's name is the site's own secret: the one file of its kind there.
    const QStringList databases =
        QDir(root.filePath(QStringLiteral("include"))).entryList({QStringLiteral("*.sqlite3")}, QDir::Files);
    if (databases.size() != 1)
        return state.SkipWithError("the site made no database");
    run(QStringLiteral("sqlite3"),
        {root.filePath(QStringLiteral("include/") + databases.first()),
         QStringLiteral(
             "ATTACH '%1' AS c; INSERT INTO cvx_movies (ID, DateHeureMAJ) SELECT ID, DateHeureMAJ FROM c.films;")
             .arg(cvxBenchDatabase::collection())});
    const QStringList request = {QStringLiteral("-s"),
                                 QStringLiteral("-X"),
                                 QStringLiteral("POST"),
                                 QStringLiteral("-d"),
                                 code,
                                 api + QStringLiteral("get_movie_list")};
    if (run(QStringLiteral("curl"), request).size() < 1000)
        state.SkipWithError("the site does not answer its list");
    for (auto _ : state)
        benchmark::DoNotOptimize(run(QStringLiteral("curl"), request));
    server.terminate();
    server.waitForFinished();
}

// A site on SQLite under php -S with its table and posters folder made, kept for the whole run.
struct PublishSite
{
    QTemporaryDir root;
    QProcess server;
    int port = 0;
    bool ok = false;
    QList<qint64> ids;

    PublishSite()
    {
        cvxSiteGenerator g;
        g.dossierSite = root.path();
        g.fields.dbDatabase = QStringLiteral("films");
        g.fields.dbTableFilms = QStringLiteral("movies");
        g.fields.codeAcces = QStringLiteral("bench");
        g.fields.repertoireAffiches = QStringLiteral("posters");
        g.ConfirmationEcrasement = [](const QString&) {
            return int(cvxSiteGenerator::ReplaceAll);
        };
        if (!g.GenererFichiers())
            return;
        port = serve(server, root.path());
        if (port == 0)
            return;
        for (const char* service : {"create_poster_directory", "create_table"}) {
            run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-d"),
                                         QStringLiteral("{\"code\":\"bench\"}"), url(QLatin1String(service))});
        }
        // The first thousand films that have a poster.
        const QByteArray rows =
            run(QStringLiteral("sqlite3"),
                {cvxBenchDatabase::collection(),
                 QStringLiteral("SELECT DISTINCT IDFilm FROM affiches ORDER BY IDFilm LIMIT 1000;")});
        for (const QByteArray& line : rows.split('\n')) {
            if (!line.isEmpty())
                ids.append(line.toLongLong());
        }
        ok = ids.size() == 1000;
    }
    ~PublishSite()
    {
        server.terminate();
        server.waitForFinished();
    }
    [[nodiscard]] QString url(const QString& service) const
    {
        return QStringLiteral("http://127.0.0.1:%1/rest/api.php?rquest=%2").arg(port).arg(service);
    }
    [[nodiscard]] cvxPublishSettings settings() const
    {
        cvxPublishSettings s;
        s.urlSite = QStringLiteral("http://127.0.0.1:%1").arg(port);
        s.codeAcces = QStringLiteral("bench");
        s.formatDates = QStringLiteral("JJ/MM/AAAA");
        s.prepare.tailleAffiches = 150;
        return s;
    }
};

PublishSite& publishSite()
{
    static PublishSite site;
    return site;
}

qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4;
}

// The whole film stage of a run: 1,000 updates read from the 50,000-film database, then the date.
void BM_PublishThousandFilms(benchmark::State& state)
{
    PublishSite& site = publishSite();
    if (!site.ok) {
        state.SkipWithError("the site could not be set up");
        return;
    }
    cvxDatabase db;
    db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {});
    cvxPublishClient client;
    client.setSettings(site.settings());
    client.setDatabase(&db);
    qint64 stops = 0;
    QEventLoop loop;
    QObject::connect(&client, &cvxPublishClient::termine, &loop, &QEventLoop::quit);
    QObject::connect(&client, &cvxPublishClient::arret, &loop, [&] {
        ++stops;
        loop.quit();
    });
    const qint64 before = residentKb();
    qint64 after = before;
    for (auto _ : state) {
        client.process.clear();
        for (const qint64 id : site.ids)
            client.process.append({QString::number(id), QStringLiteral("UPDATE")});
        client.publier();
        loop.exec();
        after = residentKb();
    }
    if (stops > 0)
        state.SkipWithError("the run stopped");
    state.counters["rss_growth_kb"] = double(after - before);
}

// The same 1,000 request bodies, recorded once, sent by one curl process (curl -K).
void BM_CurlSameBodies(benchmark::State& state)
{
    PublishSite& site = publishSite();
    if (!site.ok) {
        state.SkipWithError("the site could not be set up");
        return;
    }
    cvxDatabase db;
    db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {});
    QTemporaryDir bodies;
    QByteArray config;
    const cvxPublishSettings settings = site.settings();
    for (const qint64 id : site.ids) {
        cvxPublishRequest request;
        request.insert(QStringLiteral("code"), settings.codeAcces);
        request.insert(QStringLiteral("ID"), QString::number(id));
        request.insert(QStringLiteral("ACTION"), QStringLiteral("UPDATE"));
        (void)cvxPublication::prepareData(db, QString::number(id), request, false, settings.prepare);
        const QString path = bodies.filePath(QStringLiteral("%1.json").arg(id));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return state.SkipWithError("no room for the bodies");
        file.write(request.toJson());
        // No "Expect: 100-continue": php -S never answers it, and curl would wait a second each time.
        if (!config.isEmpty())
            config += "next\n";
        config += "url = \"" + site.url(QStringLiteral("publish")).toUtf8() + "\"\ndata-binary = \"@" + path.toUtf8() +
                  "\"\nheader = \"Content-Type: application/json\"\nheader = \"Expect:\"\n"
                  "user-agent = \"CINOVAXEL\"\noutput = \"/dev/null\"\n";
    }
    const QString configFile = bodies.filePath(QStringLiteral("curl.conf"));
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly))
        return state.SkipWithError("no room for the configuration");
    file.write(config);
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-K"), configFile}));
}

} // namespace

BENCHMARK(BM_PublishThousandFilms)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlSameBodies)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SiteMovieList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Shell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDB)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
