/*
 * Runs a search, a detail request and a poster download against a local HTTP server, with the real
 * request and reader objects joined as in the program. The server answers three fixed paths from
 * test data and a generated picture. Results are read from the session, from a window callback and
 * from the signals of the request object. Afterwards the server's own log shows which addresses
 * were asked for, and in which order. The whole run is done twice, with plain service addresses
 * and with addresses that have a query and a fragment.
 */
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

namespace {

void searchThenDetailAndFirstPoster(const QString& tmdb, const QString& images, const QByteArray& query)
{
    // The cache is shared by both runs. It is cleared so that the second run asks its own server
    // again, which the list of paths at the end relies on.
    ScriptRecherche::FileCache.clear();
    HttpFixtureServer server;
    // The movie's picture paths point at the same server.
    QByteArray movie = cvxTest::readFile(data("tmdb_movie.json"));
    server.on("GET", QStringLiteral("/tmdb/3/search/movie"),
              HttpReply::ok(cvxTest::readFile(data("tmdb_search.json")), "application/json"));
    server.on("GET", QStringLiteral("/tmdb/3/movie/603"), HttpReply::ok(movie, "application/json"));
    // The odd little size is what the size text is checked against later: it must begin with
    // "40x60".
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
    settings.urlTMDb = server.baseUrl() + tmdb;
    settings.cleTMDb = QStringLiteral("0123456789abcdef0123456789abcdef");
    settings.dossierTemporaire = cvxTest::tempPath(QStringLiteral("temp/"));
    settings.dossierCache = cvxTest::tempPath(QStringLiteral("cache/"));
    settings.dossierScripts = cvxTest::tempPath(QStringLiteral("scripts/"));
    QDir().mkpath(settings.dossierTemporaire);
    QDir().mkpath(settings.dossierCache);
    cvxLookupRequests requests(session);
    requests.setSettings(settings);

    // Starts at -1, so that a callback that never ran differs from one that reported zero posters.
    qsizetype affiches = -1;
    cvxSourceReaders::Window fenetre;
    // Holds references to the server and to the images address, so both must outlive the readers;
    // here all of them live until the helper returns.
    fenetre.reglages = [&server, &images] {
        cvxSourceReaders::DetailSettings s;
        s.langueInterface = QStringLiteral("English");
        s.urlImagesTMDb = server.baseUrl() + images;
        return s;
    };
    fenetre.montrerAffiches = [&](qsizetype n) {
        affiches = n;
    };
    cvxLookupReaders readers;
    cvxSourceReaders::Installer(requests, readers, fenetre);
    requests.setReaders(readers);

    // The spies are set up before the first request, since they record only the signals sent after
    // their creation.
    QSignalSpy etatListe(&requests, &cvxLookupRequests::etatListe);
    QSignalSpy image(&requests, &cvxLookupRequests::imageAffichee);
    QSignalSpy echec(&requests, &cvxLookupRequests::echec);

    session.siteDeRechercheCourant = QStringLiteral("#TMDB_FR");
    cvxLookupRequests::Formulaire f;
    f.motsCles = QStringLiteral("matrix");
    ASSERT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Envoyee);
    (void)cvxTest::waitFor([&] { return session.candidats.size() >= 5; });
    // The result of the wait is dropped on purpose: if the rows never came, this check stops the
    // helper before first() is used on an empty list.
    ASSERT_EQ(session.candidats.size(), 5);
    EXPECT_EQ(session.candidats.first().titre, QStringLiteral("The Matrix (1999)"));
    EXPECT_EQ(etatListe.last().at(0).toString(), QStringLiteral("5 title(s) found"));

    requests.LanceRechercheDetail(0);
    (void)cvxTest::waitFor([&] { return !image.isEmpty() || !echec.isEmpty(); });
    // The wait ends on a picture or on a failure, whichever comes first, so a failure is reported
    // here at once instead of as a timeout.
    EXPECT_TRUE(echec.isEmpty());
    ASSERT_EQ(image.size(), 1);
    EXPECT_TRUE(image.first().at(0).toString().startsWith(QStringLiteral("40x60")))
        << image.first().at(0).toString().toStdString();
    EXPECT_EQ(affiches, 3);
    ASSERT_TRUE(session.tempRecord.has_value());
    EXPECT_EQ(session.tempRecord->GetValue(QStringLiteral("TitreVO")).toString(), QStringLiteral("The Matrix"));

    QList<QByteArray> paths;
    for (const cvxTest::HttpRequest& r : server.requests()) {
        // Splits at the first question mark: "/img/a.jpg?sig=K3Y" gives "/img/a.jpg" and
        // "sig=K3Y". Without a mark the whole text is the path and the query is empty.
        const qsizetype mark = r.path.indexOf('?');
        paths << r.path.left(mark < 0 ? r.path.size() : mark);
        // With an empty expected query this holds for any request, so the check has an effect only
        // in the second run.
        EXPECT_TRUE(r.path.mid(mark < 0 ? r.path.size() : mark + 1).startsWith(query)) << r.path.toStdString();
        EXPECT_FALSE(r.path.contains("F7AG")) << r.path.toStdString();
    }
    // The exact list also shows that one poster is downloaded although three are offered.
    EXPECT_EQ(paths, (QList<QByteArray>{"/tmdb/3/search/movie", "/tmdb/3/movie/603", "/img/t/p/original/poster1.jpg"}));
}

} // namespace

// A TMDb search and its first candidate against the loopback server, through the real requests
// and readers: the candidates, the review values and the first poster with its size. The services'
// addresses may hold a query and a fragment of their own: the request's path goes into the path
// and the address's query stays its query.
TEST(SourceReadersEndToEnd, TmdbSearchThenDetailAndFirstPoster)
{
    const struct
    {
        const char* tmdb;
        const char* images;
        QByteArray query; // what each request's query begins with
    } shapes[] = {
        {"/tmdb/", "/img", {}},
        {"/tmdb?sig=K3Y#F7AG", "/img?sig=K3Y#F7AG", "sig=K3Y"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.tmdb);
        // The ASSERTs inside leave the helper only, so the second address shape is tried even if
        // the first one fails.
        searchThenDetailAndFirstPoster(QLatin1String(shape.tmdb), QLatin1String(shape.images), shape.query);
    }
}
