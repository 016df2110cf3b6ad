#include "cvxHttpFixtureServer.h"
#include "cvxReaderTestSupport.h"
#include "cvxSourceReadersHook.h"
#include "cvxTestEnvironment.h"
#include "cvxWaitFor.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using cvxReaderTest::data;
using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

// A TMDb search and its first candidate against the loopback server, through the real requests
// and readers: the candidates, the review values and the first poster with its size.
TEST(SourceReadersEndToEnd, TmdbSearchThenDetailAndFirstPoster)
{
    ScriptRecherche::FileCache.clear();
    HttpFixtureServer server;
    // The movie's picture paths point at the same server.
    QByteArray movie = cvxTest::readFile(data("tmdb_movie.json"));
    server.on("GET", QStringLiteral("/tmdb/3/search/movie"),
              HttpReply::ok(cvxTest::readFile(data("tmdb_search.json")), "application/json"));
    server.on("GET", QStringLiteral("/tmdb/3/movie/603"), HttpReply::ok(movie, "application/json"));
    QImage poster(40, 60, QImage::Format_RGB32);
    poster.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    poster.save(&buffer, "PNG");
    server.on("GET", QStringLiteral("/img/t/p/original/poster1.jpg"), HttpReply::ok(png, "image/png"));

    cvxLookupSession session;
    session.Ouvrir();
    cvxLookupRequestSettings settings;
    settings.urlTMDb = server.baseUrl() + QStringLiteral("/tmdb/");
    settings.cleTMDb = QStringLiteral("0123456789abcdef0123456789abcdef");
    settings.dossierTemporaire = cvxTest::tempPath(QStringLiteral("temp/"));
    settings.dossierCache = cvxTest::tempPath(QStringLiteral("cache/"));
    settings.dossierScripts = cvxTest::tempPath(QStringLiteral("scripts/"));
    QDir().mkpath(settings.dossierTemporaire);
    QDir().mkpath(settings.dossierCache);
    cvxLookupRequests requests(session);
    requests.setSettings(settings);

    qsizetype affiches = -1;
    cvxSourceReaders::Window fenetre;
    fenetre.reglages = [&server] {
        cvxSourceReaders::DetailSettings s;
        s.langueInterface = QStringLiteral("English");
        s.urlImagesTMDb = server.baseUrl() + QStringLiteral("/img");
        return s;
    };
    fenetre.montrerAffiches = [&](qsizetype n) {
        affiches = n;
    };
    cvxLookupReaders readers;
    cvxSourceReaders::Installer(requests, readers, fenetre);
    requests.setReaders(readers);

    QSignalSpy etatListe(&requests, &cvxLookupRequests::etatListe);
    QSignalSpy image(&requests, &cvxLookupRequests::imageAffichee);
    QSignalSpy echec(&requests, &cvxLookupRequests::echec);

    session.siteDeRechercheCourant = QStringLiteral("#TMDB_FR");
    cvxLookupRequests::Formulaire f;
    f.motsCles = QStringLiteral("matrix");
    ASSERT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Envoyee);
    (void)cvxTest::waitFor([&] { return session.candidats.size() >= 5; });
    ASSERT_EQ(session.candidats.size(), 5);
    EXPECT_EQ(session.candidats.first().titre, QStringLiteral("The Matrix (1999)"));
    EXPECT_EQ(etatListe.last().at(0).toString(), QStringLiteral("5 title(s) found"));

    requests.LanceRechercheDetail(0);
    (void)cvxTest::waitFor([&] { return !image.isEmpty() || !echec.isEmpty(); });
    EXPECT_TRUE(echec.isEmpty());
    ASSERT_EQ(image.size(), 1);
    EXPECT_TRUE(image.first().at(0).toString().startsWith(QStringLiteral("40x60")))
        << image.first().at(0).toString().toStdString();
    EXPECT_EQ(affiches, 3);
    ASSERT_TRUE(session.tempRecord.has_value());
    EXPECT_EQ(session.tempRecord->GetValue(QStringLiteral("TitreVO")).toString(), QStringLiteral("The Matrix"));

    QList<QByteArray> paths;
    for (const cvxTest::HttpRequest& r : server.requests())
        paths << r.path.left(r.path.indexOf('?') < 0 ? r.path.size() : r.path.indexOf('?'));
    EXPECT_EQ(paths, (QList<QByteArray>{"/tmdb/3/search/movie", "/tmdb/3/movie/603", "/img/t/p/original/poster1.jpg"}));
}
