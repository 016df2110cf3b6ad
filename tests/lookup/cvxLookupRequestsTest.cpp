/*
 * Drives cvxLookupRequests through the event loop against a local HTTP server and checks what is
 * sent, what the readers get, what is shown and what stays on disk. The readers of the fixture
 * parse nothing: they append their name and the bytes to read, and the tests wait on that list or
 * on a signal before they look further. The source of a search comes from
 * session.siteDeRechercheCourant, which has to be set before the call. ScriptRecherche::FileCache
 * is shared by the whole process and its entries rely on files in the temporary folder, so tests
 * check both together.
 */
#include "cvxLookupRequests.h"
#include "cvxHttpFixtureServer.h"
#include "cvxLookupSession.h"
#include "cvxPictureFaults.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxWaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpHeaders;
using cvxTest::HttpReply;
using Lancement = cvxLookupRequests::Lancement;
using SocketType = ScriptRecherche::SocketType;

namespace {

// A fixed today, so that the age of the film list copy does not depend on the day the tests run.
// The touch calls further down date the copy relative to it.
const QDate kAujourdhui(2026, 3, 10);

// A lookup against the fixture server, with readers that record what they were given.
class LookupRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache belongs to the class and outlives requests, so entries left by one test would
        // still be there in the next and spoil the checks that it is empty.
        ScriptRecherche::FileCache.clear();
        session.Ouvrir();
        // Sized once the session is open, with one review row for each name in champs_base. The
        // tests rely on this when they use the position of "Affiche" or "TitreVF" in champs_base
        // as an index into revue.
        session.revue.resize(session.champs_base.size());
        // Each service gets its own path on the one server, so a recorded path tells which service
        // was asked. The MovieCovers address is given without a final slash, yet requests must
        // arrive at "/mc/DATA/movies.txt" and "/mc/getfilm.html", so the joining has to add it.
        settings.urlDVDfr = server.baseUrl() + QStringLiteral("/dvdfr/");
        settings.urlMovieCovers = server.baseUrl() + QStringLiteral("/mc");
        settings.urlTMDb = server.baseUrl() + QStringLiteral("/tmdb/");
        settings.cleTMDb = QStringLiteral("0123456789abcdef0123456789abcdef");
        settings.dossierTemporaire = cvxTest::tempPath(QStringLiteral("temp/"));
        settings.dossierCache = cvxTest::tempPath(QStringLiteral("cache/"));
        settings.dossierScripts = cvxTest::tempPath(QStringLiteral("scripts/"));
        QDir().mkpath(settings.dossierTemporaire);
        QDir().mkpath(settings.dossierCache);
        QDir().mkpath(settings.dossierScripts + QStringLiteral("Actifs"));
        settings.aujourdhui = [] {
            return kAujourdhui;
        };
        requests.setSettings(settings);

        // Makes a reader that notes its call and reports success with an empty cvxError. The name
        // is held as a bare pointer until the reader runs, so pass a string literal, as below.
        const auto recorder = [this](const char* name) {
            return [this, name](const QByteArray& bytes, cvxLookupSession&) -> cvxError {
                read.append({QString::fromLatin1(name), bytes});
                return {};
            };
        };
        readers.dvdfrListe = recorder("dvdfrListe");
        readers.dvdfrDetail = recorder("dvdfrDetail");
        readers.movieCoversListe = recorder("movieCoversListe");
        readers.movieCoversDetail = recorder("movieCoversDetail");
        readers.tmdbListe = recorder("tmdbListe");
        readers.tmdbDetail = recorder("tmdbDetail");
        readers.scriptListe = recorder("scriptListe");
        readers.scriptDetail = recorder("scriptDetail");
        requests.setReaders(readers);
    }

    // Runs the event loop until the readers have been given count answers in all, or a while.
    bool waitForReads(qsizetype count)
    {
        // The count runs from the start of the test, so a third search waits for 3. False means
        // the time ran out; callers wrap this in ASSERT_TRUE before they index read.
        return cvxTest::waitFor([&] { return read.size() >= count; });
    }

    // Starts a search from the given source and insists on Envoyee. That result does not prove
    // that a request left, as a search answered from the cache returns it too. A film list copy of
    // today returns ChercheeIci instead, so that case cannot go through this helper.
    void search(const QString& site, const QString& keywords = QStringLiteral("Alien"), const QString& year = {})
    {
        session.siteDeRechercheCourant = site;
        cvxLookupRequests::Formulaire f;
        f.motsCles = keywords;
        f.annee = year;
        EXPECT_EQ(requests.LancerRecherche(f), Lancement::Envoyee);
    }

    [[nodiscard]] QStringList filesIn(const QString& folder) const
    {
        // Hidden files are listed too, so that a leftover under a name starting with a dot would
        // also be counted.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }

    HttpFixtureServer server;
    cvxLookupSession session;
    cvxLookupRequestSettings settings;
    cvxLookupReaders readers;
    // Built on session, which therefore has to be declared before it: members are constructed in
    // order and destroyed in reverse, so the session outlives its user.
    cvxLookupRequests requests{session};
    // One pair for each answer handed over, in order of arrival: the name of the reader, then the
    // bytes it was given.
    QList<std::pair<QString, QByteArray>> read;
};

} // namespace

TEST_F(LookupRequests, RepeatedUrlIsFetchedOnceAndServedLaterFromTheCache)
{
    // Registered by its path alone, this reply also answers the request that carries
    // "?title=Alien".
    server.on("GET", QStringLiteral("/dvdfr/api/search.php"), HttpReply::ok("<dvds/>"));
    QSignalSpy running(&requests, &cvxLookupRequests::rechercheListeEnCours);

    search(QStringLiteral("#DVDFR"));
    EXPECT_EQ(session.NumeroPage, 1);
    ASSERT_TRUE(waitForReads(1));
    EXPECT_EQ(read[0], (std::pair<QString, QByteArray>{"dvdfrListe", "<dvds/>"}));

    search(QStringLiteral("#DVDFR"));
    // No event loop runs between the search and this check, so a count of 2 would mean that the
    // reader was called from inside LancerRecherche.
    EXPECT_EQ(read.size(), 1) << "a cached answer is handed over later, never inside the request";
    ASSERT_TRUE(waitForReads(2));
    EXPECT_EQ(read[1], read[0]);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, QByteArray("/dvdfr/api/search.php?title=Alien"));
    EXPECT_EQ(server.requests()[0].header("User-Agent"), QByteArray("CINOVAXEL"));
    ASSERT_FALSE(running.isEmpty());
    // The latest search was answered from the cache and still has to end with false, as one
    // answered by the network does.
    EXPECT_FALSE(running.last().first().toBool());

    // The file of the entry is gone: fetched again into a new file.
    const QStringList before = filesIn(settings.dossierTemporaire);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before[0].size(), 36);
    QFile::remove(settings.dossierTemporaire + before[0]);
    search(QStringLiteral("#DVDFR"));
    ASSERT_TRUE(waitForReads(3));
    EXPECT_EQ(server.requests().size(), 2);
    const QStringList after = filesIn(settings.dossierTemporaire);
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after[0], before[0]);
}

TEST_F(LookupRequests, HeadersOfOneSearchNeverReachTheNext)
{
    server.setFallback(HttpReply::ok("{}"));
    // Thirteen digits are taken for an EAN code, so the address must carry "title=EAN:" before
    // them instead of a plain title.
    search(QStringLiteral("#DVDFR"), QStringLiteral("3333297205215"));
    ASSERT_TRUE(waitForReads(1));
    // A header set by hand on the list socket, which the next search uses again. If the headers
    // were not cleared between searches, the second request would carry both this one and the
    // User-Agent of the first.
    requests.ZekoSocketListe->SetRequestHeader(QStringLiteral("X-Script"), QStringLiteral("un"));
    // The year 2100 is not accepted and is left out of the address, while 1851 in the next search
    // goes out as "year=1851". The search itself is sent in both cases.
    search(QStringLiteral("#TMDB_ZH"), QStringLiteral("Le Parrain"), QStringLiteral("2100"));
    ASSERT_TRUE(waitForReads(2));
    search(QStringLiteral("#TMDB_FR"), QStringLiteral("Le Parrain"), QStringLiteral("1851"));
    ASSERT_TRUE(waitForReads(3));

    const auto& r = server.requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].path, QByteArray("/dvdfr/api/search.php?title=EAN:3333297205215"));
    EXPECT_EQ(r[0].header("User-Agent"), QByteArray("CINOVAXEL"));
    EXPECT_EQ(r[1].path, QByteArray("/tmdb/3/search/movie?language=zh&api_key=0123456789abcdef0123456789abcdef"
                                    "&query=Le%20Parrain"));
    EXPECT_NE(r[1].header("User-Agent"), QByteArray("CINOVAXEL"));
    EXPECT_TRUE(r[1].header("X-Script").isEmpty());
    EXPECT_EQ(r[2].path, QByteArray("/tmdb/3/search/movie?language=fr&api_key=0123456789abcdef0123456789abcdef"
                                    "&query=Le%20Parrain&year=1851"));
    EXPECT_EQ(read[1].first, QStringLiteral("tmdbListe"));
}

TEST_F(LookupRequests, FailedAnswersShowTheirStatusAndLeaveNoEntry)
{
    // These replies are registered with their query, so that each title meets its own kind of
    // failure on the same path.
    server.on("GET", QStringLiteral("/dvdfr/api/search.php?title=absent"), HttpReply{404, {}, "not here", 0, {}});
    server.on("GET", QStringLiteral("/dvdfr/api/search.php?title=panne"), HttpReply{500, {}, "trouble", 0, {}});
    server.on("GET", QStringLiteral("/dvdfr/api/search.php?title=coupe"),
              HttpReply{200, {}, QByteArray(4000, 'x'), 0, HttpReply::Fault::TruncatedBody});
    server.on("GET", QStringLiteral("/dvdfr/api/search.php?title=ferme"),
              HttpReply{200, {}, "x", 0, HttpReply::Fault::CloseWithoutAnswer});
    server.on("GET", QStringLiteral("/dvdfr/api/search.php?title=lent"), HttpReply{200, {}, "late", 3000, {}});
    // The slow reply is held back for 3000 ms, six times this limit, so "lent" has to end as a
    // timeout.
    requests.ZekoSocketListe->setTransferTimeout(500);
    QSignalSpy status(&requests, &cvxLookupRequests::etatListe);

    // A null text marks the failures whose wording the test leaves open. For those, the last
    // status must only be something other than an empty text or the "Loading" progress text.
    const std::pair<const char*, const char*> cases[] = {
        {"absent", "Page not found"},
        {"panne", "Error (HTTP Status = 500)"},
        {"coupe", nullptr},
        {"ferme", nullptr},
        {"lent", nullptr},
    };
    for (const auto& [keywords, text] : cases) {
        // The second round catches a failure that was kept: an entry left by the first would be
        // served again and the server would see no new request. The number sent is therefore taken
        // anew before each search.
        for (int round = 0; round < 2; ++round) {
            const qsizetype sent = server.requests().size();
            status.clear();
            // A new spy for each round, since the wait needs both signals of this search: the one
            // that starts it and the false that ends it.
            QSignalSpy running(&requests, &cvxLookupRequests::rechercheListeEnCours);
            search(QStringLiteral("#DVDFR"), QString::fromLatin1(keywords));
            (void)cvxTest::waitFor([&] { return running.size() >= 2 && !running.last().first().toBool(); });
            ASSERT_GE(running.size(), 2) << keywords;
            EXPECT_FALSE(running.last().first().toBool()) << keywords;
            // A closed connection may be tried twice by the client: what matters is that it left.
            EXPECT_GT(server.requests().size(), sent) << keywords << ": nothing was kept to serve again";
            ASSERT_FALSE(status.isEmpty()) << keywords;
            const QString shown = status.last().first().toString();
            if (text)
                EXPECT_EQ(shown, QString::fromLatin1(text));
            else
                EXPECT_FALSE(shown.isEmpty() || shown.startsWith(u"Loading")) << keywords << shown.toStdString();
        }
    }
    // Looked at once, after ten failed searches (5 cases, 2 rounds): one reader call, cache entry
    // or partial file from any of them would show here.
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(ScriptRecherche::FileCache.isEmpty());
    EXPECT_TRUE(filesIn(settings.dossierTemporaire).isEmpty());
}

TEST_F(LookupRequests, StopInMidTransferKeepsNothing)
{
    // The answer is held back for 600 ms, which leaves time to stop while the request is still
    // pending.
    server.on("GET", QStringLiteral("/tmdb/3/search/movie"), HttpReply{200, {}, "[]", 600, {}});
    search(QStringLiteral("#TMDB_EN"));
    // Stopping earlier, before the server has the request, would test a search that was not yet
    // under way.
    ASSERT_TRUE(server.waitForRequests(1));
    requests.Arreter();
    // Once the connection is closed, the late answer can never be read.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(ScriptRecherche::FileCache.isEmpty());
    EXPECT_TRUE(filesIn(settings.dossierTemporaire).isEmpty());
    // The same search again: the stop must leave the object usable, and with nothing in the cache
    // the server has to be asked a second time.
    search(QStringLiteral("#TMDB_EN"));
    ASSERT_TRUE(waitForReads(1));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(LookupRequests, OnlyWebAddressesLeaveAndTheKeyHoldsMethodAndAddress)
{
    QSignalSpy status(&requests, &cvxLookupRequests::etatListe);
    requests.SocketOrCache(QStringLiteral("GET"), QStringLiteral("file:///etc/passwd"), SocketType::Liste);
    // The refused address still produces a status text, so the user is told, but no reader is
    // called.
    ASSERT_TRUE(cvxTest::waitFor([&] { return !status.isEmpty(); }));
    EXPECT_FALSE(status.last().first().toString().isEmpty());
    EXPECT_TRUE(read.isEmpty());

    server.setFallback(HttpReply::ok("page"));
    // A source that is not one of the built-in "#" names sends its answers to the script readers.
    session.siteDeRechercheCourant = QStringLiteral("script.xml");
    const QString url = server.url(QStringLiteral("/page")).toString();
    requests.SocketOrCache(QStringLiteral("GET"), url, SocketType::Liste);
    ASSERT_TRUE(waitForReads(1));
    // The same address with another method is another entry, so this one goes to the server.
    requests.SocketOrCache(QStringLiteral("POST"), url, SocketType::Liste);
    ASSERT_TRUE(waitForReads(2));
    // Method and address match the first request, so its file is used again although the kind is
    // now Detail. The kind is not part of the key, it only picks the reader: three reads, two
    // requests.
    requests.SocketOrCache(QStringLiteral("GET"), url, SocketType::Detail);
    ASSERT_TRUE(waitForReads(3));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(read[2].first, QStringLiteral("scriptDetail"));
    EXPECT_EQ(read[2].second, QByteArray("page"));
}

TEST_F(LookupRequests, MovieCoversListIsFetchedOnlyWhenNotOfToday)
{
    server.on("GET", QStringLiteral("/mc/DATA/movies.txt"), HttpReply::ok("ALIEN (1979)\nBRAZIL (1985)\n"));
    // The list is kept under a fixed name in the cache folder, apart from the download in the
    // temporary folder. The date of this copy decides whether a later search needs the server.
    const QString copy = settings.dossierCache + QStringLiteral("moviecovers.txt");

    search(QStringLiteral("#MOVIECOVERS"));
    ASSERT_TRUE(waitForReads(1));
    EXPECT_EQ(read[0], (std::pair<QString, QByteArray>{"movieCoversListe", "ALIEN (1979)\nBRAZIL (1985)\n"}));
    EXPECT_EQ(cvxTest::readFile(copy), QByteArray("ALIEN (1979)\nBRAZIL (1985)\n"));
    EXPECT_EQ(filesIn(settings.dossierTemporaire).size(), 1) << "the download stays where it was";

    const auto touch = [&copy](const char* when) {
        int exitCode = -1;
        (void)cvxTest::runProgram(QStringLiteral("touch"), {QStringLiteral("-d"), QString::fromLatin1(when), copy},
                                  &exitCode);
        // Inside a lambda, ASSERT_EQ returns from the lambda only: a failing touch is reported,
        // but the test goes on.
        ASSERT_EQ(exitCode, 0);
    };
    touch("2026-03-10 00:01");
    cvxTest::writeFile(copy, "OLD COPY\n");
    // Writing the copy gives it the current time, so its date has to be set after the write.
    touch("2026-03-10 00:01");
    // Called directly and not through search(), which expects Envoyee. With a copy of today
    // nothing is sent and the reader runs inside the call, so read is checked without waiting.
    session.siteDeRechercheCourant = QStringLiteral("#MOVIECOVERS");
    EXPECT_EQ(requests.LancerRecherche({}), Lancement::ChercheeIci);
    ASSERT_EQ(read.size(), 2) << "searched at once";
    EXPECT_EQ(read[1].second, QByteArray("OLD COPY\n"));
    EXPECT_EQ(server.requests().size(), 1);

    // Only two minutes older than before, but on the previous day: the calendar day counts, not
    // the number of hours.
    touch("2026-03-09 23:59");
    // The first download is still in the cache. Without this line it would answer the search, and
    // the request count would stay at 1.
    ScriptRecherche::FileCache.clear();
    search(QStringLiteral("#MOVIECOVERS"));
    ASSERT_TRUE(waitForReads(3));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(cvxTest::readFile(copy), QByteArray("ALIEN (1979)\nBRAZIL (1985)\n"));
}

TEST_F(LookupRequests, DetailRequestsOfEachSource)
{
    server.setFallback(HttpReply::ok("detail"));
    // The first candidate is asked for by its id. The second has none, as MovieCovers finds a film
    // by a key made from its title.
    session.candidats = {{QStringLiteral("12345"), QStringLiteral("Alien")},
                         {QString(), QStringLiteral("FAST & FURIOUS (THE)")}};
    // Plays the part of the reader that turns a listed title into that key: the first 14
    // characters of "FAST & FURIOUS (THE)" are "FAST & FURIOUS", which gives "THE FAST & FURIOUS".
    // In the body of the post, its spaces and "&" have to be percent-encoded.
    readers.decodeIDMC = [](const QString& titre) -> QString {
        return QStringLiteral("THE ") + titre.left(14);
    };
    // SetUp handed the readers over before decodeIDMC was filled in, so they are passed again.
    requests.setReaders(readers);
    QSignalSpy sent(&requests, &cvxLookupRequests::detailEnvoye);
    QSignalSpy done(&requests, &cvxLookupRequests::detailTermine);

    session.siteDeRechercheCourant = QStringLiteral("#DVDFR");
    // Set on the list socket only. The detail request must not carry it, which the check on r[0]
    // confirms.
    requests.ZekoSocketListe->SetRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("CINOVAXEL"));
    requests.LanceRechercheDetail(0);
    ASSERT_TRUE(waitForReads(1));
    // The same detail again comes from the cache: a second read, but no second request.
    requests.LanceRechercheDetail(0);
    ASSERT_TRUE(waitForReads(2));
    session.siteDeRechercheCourant = QStringLiteral("#TMDB_PT");
    requests.LanceRechercheDetail(0);
    ASSERT_TRUE(waitForReads(3));
    session.siteDeRechercheCourant = QStringLiteral("#MOVIECOVERS");
    requests.LanceRechercheDetail(1);
    ASSERT_TRUE(waitForReads(4));
    // Asking this source for a detail also switches the decoding to ISO-8859-1.
    EXPECT_EQ(requests.Encodage, QStringLiteral("ISO-8859-1"));
    // Unlike the repeated GET above, a repeated post goes to the server again. That makes five
    // reads for four requests.
    requests.LanceRechercheDetail(1);
    ASSERT_TRUE(waitForReads(5));
    // With two candidates, -1 and 2 lie just outside the valid rows 0 and 1. Both calls must do
    // nothing, so the two signal counts below stay at 5.
    requests.LanceRechercheDetail(-1);
    requests.LanceRechercheDetail(2);

    const auto& r = server.requests();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].path, QByteArray("/dvdfr/api/dvd.php?id=12345"));
    EXPECT_TRUE(r[0].header("User-Agent") != "CINOVAXEL");
    EXPECT_EQ(r[1].path, QByteArray("/tmdb/3/movie/12345?api_key=0123456789abcdef0123456789abcdef&language=pt"
                                    "&append_to_response=credits,videos,images"));
    for (int i : {2, 3}) {
        EXPECT_EQ(r[i].method, QByteArray("POST"));
        EXPECT_EQ(r[i].path, QByteArray("/mc/getfilm.html"));
        EXPECT_EQ(r[i].body, QByteArray("idmc=THE%20FAST%20%26%20FURIOUS"));
        EXPECT_EQ(r[i].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }
    EXPECT_EQ(read[1].first, QStringLiteral("dvdfrDetail"));
    EXPECT_EQ(read[2].first, QStringLiteral("tmdbDetail"));
    EXPECT_EQ(read[4].first, QStringLiteral("movieCoversDetail"));
    EXPECT_EQ(sent.size(), 5);
    EXPECT_EQ(done.size(), 5);
    EXPECT_EQ(filesIn(settings.dossierTemporaire).size(), 4) << "each post into a file of its own";
}

TEST_F(LookupRequests, ScriptSearchRunsOnlyAnExistingScriptOfTheActiveFolder)
{
    QStringList ran;
    cvxLookupScripts scripts;
    // Notes the path it is asked to run and reports a failed compilation, so the test sees which
    // script was chosen without running one.
    scripts.requeteListe = [&ran](const QString& file) {
        ran.append(file);
        return cvxScriptRun{cvxScriptRun::Issue::CompilationEchouee, cvxError{}};
    };
    requests.setScripts(scripts);
    QSignalSpy status(&requests, &cvxLookupRequests::etatListe);
    QSignalSpy running(&requests, &cvxLookupRequests::rechercheListeEnCours);

    cvxLookupRequests::Formulaire f;
    // None of these names an existing file of the active folder: one is absent, one climbs out of
    // the folder, one is empty and one is the parent folder itself.
    for (const char* site : {"absent.xml", "../Inactifs/autre.xml", "", ".."}) {
        session.siteDeRechercheCourant = QString::fromLatin1(site);
        EXPECT_EQ(requests.LancerRecherche(f), Lancement::PasDeSource) << site;
    }
    // The same path was refused above while no such file existed. Now the file is there, so the
    // refusal has to come from its place outside the active folder.
    cvxTest::writeFile(settings.dossierScripts + QStringLiteral("Inactifs/autre.xml"), "<script/>");
    session.siteDeRechercheCourant = QStringLiteral("../Inactifs/autre.xml");
    EXPECT_EQ(requests.LancerRecherche(f), Lancement::PasDeSource);
    EXPECT_TRUE(ran.isEmpty());
    // A refused search does not announce a start either.
    EXPECT_TRUE(running.isEmpty());

    const QString script = settings.dossierScripts + QStringLiteral("Actifs/Mon site.xml");
    cvxTest::writeFile(script, "<script/>");
    // An old candidate, there to show that a search which starts empties the list even when its
    // script then fails.
    session.candidats = {{QStringLiteral("1"), QStringLiteral("old")}};
    session.siteDeRechercheCourant = QStringLiteral("Mon site.xml");
    // Envoyee tells that the search was started, not that it succeeded: the failure of the script
    // is reported through etatListe.
    EXPECT_EQ(requests.LancerRecherche(f), Lancement::Envoyee);
    EXPECT_EQ(ran, QStringList{script});
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().first().toString(), QStringLiteral("Error running script"));
    EXPECT_TRUE(session.candidats.isEmpty());
    ASSERT_EQ(running.size(), 1);
    EXPECT_TRUE(running[0].first().toBool());
}

// A file that is no picture leaves the poster shown as it was, the one OK stores.
TEST_F(LookupRequests, PicturesShowTheirSizeAndAFileThatIsNoPictureLeavesTheShownOne)
{
    QImage poster(300, 450, QImage::Format_RGB32);
    poster.fill(Qt::darkRed);
    const QString png = cvxTest::tempPath(QStringLiteral("poster.png"));
    ASSERT_TRUE(poster.save(png));
    server.on("GET", QStringLiteral("/poster.png"), HttpReply::ok(cvxTest::readFile(png), "image/png"));
    server.on("GET", QStringLiteral("/broken.png"), HttpReply::ok("not a picture", "image/png"));
    QSignalSpy shown(&requests, &cvxLookupRequests::imageAffichee);
    QSignalSpy ended(&requests, &cvxLookupRequests::imageTerminee);
    const qsizetype row = session.champs_base.indexOf(QStringLiteral("Affiche"));
    // indexOf gives -1 for a name it does not find, which must not reach revue as an index.
    ASSERT_GE(row, 0);

    // The first round downloads the poster and the second takes it from the cache. Both must show
    // it in the same way, with a single request counted after the loop.
    for (int round = 0; round < 2; ++round) {
        requests.SocketOrCache(QStringLiteral("GET"), server.url(QStringLiteral("/poster.png")).toString(),
                               SocketType::Image);
        (void)cvxTest::waitFor([&] { return ended.size() > round; });
        ASSERT_EQ(shown.size(), round + 1);
        const QString size = shown.last().first().toString();
        EXPECT_TRUE(size.startsWith(u"300x450 - ")) << size.toStdString();
        EXPECT_EQ(session.revue[row].valeurInternet, size);
        EXPECT_EQ(session.image.size(), QSize(300, 450));
    }
    EXPECT_EQ(server.requests().size(), 1);

    requests.SocketOrCache(QStringLiteral("GET"), server.url(QStringLiteral("/broken.png")).toString(),
                           SocketType::Image);
    // Read before the event loop runs again, so this is still the text of the poster shown. After
    // the bad answer it has to be unchanged.
    const QString size = session.revue[row].valeurInternet;
    (void)cvxTest::waitFor([&] { return ended.size() >= 3; });
    // The third imageTerminee has come, but imageAffichee stays at 2: the end of a request is
    // signalled even when there is no new picture to show.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(session.image.size(), QSize(300, 450));
    EXPECT_EQ(session.revue[row].valeurInternet, size);
}

// A poster that came is read by the poster codec, as every picture: a PNG of 64 bytes whose text
// tells 256 MB costs Qt's reader, measured beside it, that much, and the look-up no more than a
// small file. It is no picture, and the one shown stays.
TEST_F(LookupRequests, APosterThatCameCostsNoMoreThanItsPicture)
{
    // The shift gives 268,435,456 bytes, that is 256 MB, claimed by a file of a few dozen bytes.
    const QByteArray bomb = cvxTest::pngWithATextClaiming(256u << 20);
    server.on("GET", QStringLiteral("/bomb.png"), HttpReply::ok(bomb, "image/png"));
    QSignalSpy shown(&requests, &cvxLookupRequests::imageAffichee);
    QSignalSpy ended(&requests, &cvxLookupRequests::imageTerminee);
    long ours = 0;
    {
        // Each measurement lives in a block of its own, so that the memory used by one is not
        // counted in the other. The value is read before the block ends.
        const cvxTest::PeakSinceNow peak;
        requests.SocketOrCache(QStringLiteral("GET"), server.url(QStringLiteral("/bomb.png")).toString(),
                               SocketType::Image);
        ASSERT_TRUE(cvxTest::waitFor([&] { return !ended.isEmpty(); }));
        ours = peak.mb();
    }
    EXPECT_TRUE(shown.isEmpty());
    long qts = 0;
    {
        const cvxTest::PeakSinceNow peak;
        EXPECT_TRUE(QImage::fromData(bomb).isNull());
        qts = peak.mb();
    }
    // This lower bound gives the next one its meaning: if Qt's reader stayed small as well, the
    // file would cost nobody anything and a low figure for the look-up would prove nothing.
    EXPECT_GE(qts, 200) << "Qt's reader held " << qts << " MB";
    EXPECT_LE(ours, 48) << "the look-up held " << ours << " MB";
}

// A compressed poster cut short is never shown: what came is judged as sent, not as unpacked.
TEST_F(LookupRequests, ACompressedPosterIsShownOnlyWhenItCameWhole)
{
    // A JPEG shows what came of it, the rest grey: a cut one would pass for a poster.
    QImage poster(400, 300, QImage::Format_RGB32);
    // The three channels vary from pixel to pixel, so that the JPEG does not shrink to almost
    // nothing before it is cut.
    for (int y = 0; y < poster.height(); ++y) {
        for (int x = 0; x < poster.width(); ++x)
            poster.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    }
    const QString jpeg = cvxTest::tempPath(QStringLiteral("poster.jpg"));
    ASSERT_TRUE(poster.save(jpeg, "JPEG", 90));
    // With -c the compressed data goes to the output, which becomes the body of the reply; -n
    // leaves the file name and time out of it.
    const cvxTest::ProgramRun gzip = cvxTest::execute(QStringLiteral("gzip"), {"-n", "-c", jpeg});
    ASSERT_EQ(gzip.exitCode, 0);
    struct Case
    {
        const char* encoding;
        QByteArray body;
    };
    // qCompress puts four bytes of length before the zlib stream. The "deflate" encoding of HTTP
    // is that stream alone, so mid(4) drops them.
    const Case cases[] = {{"gzip", gzip.output}, {"deflate", qCompress(cvxTest::readFile(jpeg)).mid(4)}};
    const qsizetype row = session.champs_base.indexOf(QStringLiteral("Affiche"));
    ASSERT_GE(row, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const HttpHeaders headers = {{"Content-Type", "image/jpeg"}, {"Content-Encoding", c.encoding}};
        const QString cut = QStringLiteral("/cut-%1.jpg").arg(QLatin1String(c.encoding));
        const QString whole = QStringLiteral("/whole-%1.jpg").arg(QLatin1String(c.encoding));
        server.on("GET", cut, HttpReply{200, headers, c.body, 0, HttpReply::Fault::TruncatedBody});
        server.on("GET", whole, HttpReply{200, headers, c.body, 0, {}});
        QSignalSpy shown(&requests, &cvxLookupRequests::imageAffichee);
        QSignalSpy failed(&requests, &cvxLookupRequests::imageEchouee);
        QSignalSpy ended(&requests, &cvxLookupRequests::imageTerminee);
        QSignalSpy status(&requests, &cvxLookupRequests::etat);
        // The round before left its whole poster here. Emptied, the image shows by isNull that the
        // cut poster did not get in.
        session.image = QImage();
        // In the second round the folder still holds the file of the first whole poster, so the
        // cut one is judged against this list and not against an empty folder.
        const QStringList before = filesIn(settings.dossierTemporaire);

        requests.SocketOrCache(QStringLiteral("GET"), server.url(cut).toString(), SocketType::Image);
        // Waits for either ending, so that a cut poster wrongly accepted fails the checks below at
        // once and does not use up the waiting time.
        ASSERT_TRUE(cvxTest::waitFor([&] { return !failed.isEmpty() || !ended.isEmpty(); }));
        EXPECT_EQ(failed.size(), 1);
        EXPECT_TRUE(shown.isEmpty()) << "a cut poster is not shown";
        ASSERT_FALSE(status.isEmpty());
        // As the same cut of a poster sent as it is.
        EXPECT_EQ(status.last().first().toString(), QStringLiteral("Connection closed"));
        EXPECT_TRUE(session.image.isNull());
        EXPECT_EQ(filesIn(settings.dossierTemporaire), before) << "nothing of the cut poster is kept";
        EXPECT_TRUE(ScriptRecherche::FileCache.isEmpty());

        requests.SocketOrCache(QStringLiteral("GET"), server.url(whole).toString(), SocketType::Image);
        ASSERT_TRUE(cvxTest::waitFor([&] { return !ended.isEmpty(); }));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.last().first().toString().startsWith(u"400x300 - "))
            << shown.last().first().toString().toStdString();
        EXPECT_EQ(session.image.size(), QSize(400, 300));
        EXPECT_EQ(session.revue[row].valeurInternet, shown.last().first().toString());
        // Removes the entry of the whole poster, because the next round expects an empty cache
        // after its cut one.
        ScriptRecherche::FileCache.clear();
    }
}

TEST_F(LookupRequests, DecodedLinesAndTheReviewColumn)
{
    QSignalSpy status(&requests, &cvxLookupRequests::etat);
    requests.DecodePageHTML(QStringLiteral("<b>Alien</b>"));
    // One text when the decoding starts and an empty one to clear it at the end.
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[0].first().toString(), QStringLiteral("Decoding page"));
    EXPECT_TRUE(status[1].first().toString().isEmpty());
    // Tags and text are split into lines of their own: "<b>", "Alien" and "</b>".
    ASSERT_EQ(requests.LBDecode.size(), 3);
    EXPECT_EQ(requests.LBDecode[1].texte, QStringLiteral("Alien"));

    // A page in ISO-8859-1, as iconv writes it, read in the encoding the script context follows.
    QStringList told;
    cvxLookupScripts scripts;
    // Collects the encodings passed on to the script context, in order. The search further down
    // must add "UTF-8" to them.
    scripts.encodage = [&told](const QString& e) {
        told.append(e);
    };
    requests.setScripts(scripts);
    requests.SetEncodage(QStringLiteral("iso-8859-1"));
    int exitCode = -1;
    const QByteArray latin1 = cvxTest::runProgram(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "ISO-8859-1"},
                                                  &exitCode, "<p>Été&nbsp;&amp;\nHiver</p>");
    ASSERT_EQ(exitCode, 0);
    requests.DecoderReponse(latin1);
    // The second page is added after the first. In its text "&amp;" becomes "&", and the line feed
    // goes without leaving a space.
    EXPECT_EQ(requests.LignesPage(), (QStringList{"<b>", "Alien", "</b>", "<p>", "Été &Hiver", "</p>"}));
    // Numbers start at 0 and run on from one page to the next, so the text of the second page, the
    // fifth line in all, shows "4".
    EXPECT_EQ(requests.LBDecode[4].numero, QStringLiteral("4"));
    session.siteDeRechercheCourant = QStringLiteral("#TMDB_FR");
    // Starting a search sets the encoding back to UTF-8 and drops the decoded lines before any
    // answer has come, which is why the checks below need no wait.
    EXPECT_EQ(requests.LancerRecherche({}), Lancement::Envoyee);
    EXPECT_EQ(told, (QStringList{"iso-8859-1", "UTF-8"}));
    EXPECT_TRUE(requests.LignesPage().isEmpty());
    EXPECT_TRUE(requests.LBDecode.isEmpty());

    session.tempRecord->SetValue(QStringLiteral("TitreVF"), QStringLiteral("Le Huitième Passager"));
    // Copies the record being filled into the review rows, where each value lands in
    // valeurInternet at the position of its column.
    requests.RemplirDetail();
    const qsizetype row = session.champs_base.indexOf(QStringLiteral("TitreVF"));
    EXPECT_EQ(session.revue[row].valeurInternet, QStringLiteral("Le Huitième Passager"));
}

TEST_F(LookupRequests, ProgressTexts)
{
    QSignalSpy liste(&requests, &cvxLookupRequests::etatListe);
    QSignalSpy detail(&requests, &cvxLookupRequests::etat);
    QSignalSpy image(&requests, &cvxLookupRequests::progressionImage);
    session.NumeroPage = 2;
    // The signals of the sockets are emitted by hand, so the texts are checked without a transfer.
    // A total of 0 means that the size is not known, and only the amount received is shown.
    emit requests.ZekoSocketListe->ReceiveProgress(8192, 0);
    emit requests.ZekoSocketListe->ReceiveProgress(4096, 20480);
    // Progress in sending is shown in the list status even when it comes from the detail socket,
    // so the detail spy below counts two texts and not three.
    emit requests.ZekoSocketDetail->SendProgress(10, 20);
    emit requests.ZekoSocketListe->SendProgress(7, 0);
    emit requests.ZekoSocketDetail->ReceiveProgress(4096, 0);
    emit requests.ZekoSocketDetail->ReceiveProgress(4096, 20480);
    emit requests.ZekoSocketImage->ReceiveProgress(1500, 2500000);
    emit requests.ZekoSocketImage->ReceiveProgress(999, 999);

    QStringList lignes;
    for (const auto& args : liste)
        lignes.append(args.first().toString());
    EXPECT_EQ(lignes, (QStringList{"Loading page 2 (8192)", "Loading page 2 (4096/20480)", "Sending query (10/20)",
                                   "Sending query (7)"}));
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[0].first().toString(), QStringLiteral("Loading (4096)"));
    EXPECT_EQ(detail[1].first().toString(), QStringLiteral("Loading (4096/20480)"));
    ASSERT_EQ(image.size(), 2);
    // Amounts are shown in thousands: 1500 bytes give 1.5, and a total of 2,500,000 gives 2500.
    // The total is cut to a whole number, so 999 gives 0.
    EXPECT_DOUBLE_EQ(image[0][0].toDouble(), 1.5);
    EXPECT_EQ(image[0][1].toLongLong(), 2500);
    EXPECT_EQ(image[1][1].toLongLong(), 0);
}

// Requests made without the store and those made from a fresh one go to the same, real services.
TEST(LookupRequestSettings, ServicesDefaultToTheirRealAddresses)
{
    const cvxLookupRequestSettings made;
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    // Read after the store has been started. The addresses set by the struct and those used when
    // nothing is stored are two defaults, and checking both keeps them from drifting apart.
    const cvxLookupRequestSettings stored = cvxLookupRequestSettings::FromPreferences();
    for (const cvxLookupRequestSettings& s : {made, stored}) {
        EXPECT_EQ(s.urlDVDfr, QStringLiteral("https://www.dvdfr.com/"));
        EXPECT_EQ(s.urlMovieCovers, QStringLiteral("https://www.moviecovers.com/"));
        EXPECT_EQ(s.urlTMDb, QStringLiteral("https://api.themoviedb.org/"));
    }
}

TEST_F(LookupRequests, AnswersKeepToTheirServerTheirSizeAndTheirTime)
{
    // A second loopback address counts as another host, so a redirect to it leaves the first
    // server without leaving the machine.
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    // It answers whatever it is asked, so a redirect that was followed would succeed and show up
    // in its requests.
    otherHost.setFallback(HttpReply::ok("{}"));
    const QByteArray elsewhere = otherHost.baseUrl().toUtf8() + "/catch";
    // This local name hides the search method of the fixture, hence this->search in the loop.
    const QString search = QStringLiteral("/tmdb/3/search/movie");
    // One megabyte more than the 16 MB an answer may have.
    const HttpReply huge = HttpReply::streamed("{\"results\":[", 17 * 1024 * 1024, false);
    // Something keeps coming every 100 ms, well within the 1000 ms of silence allowed below, so
    // only the limit on the total time can end this answer.
    const HttpReply trickle = HttpReply::trickled(QByteArray(400, ' '), 100);
    struct Case
    {
        const char* name;
        HttpReply reply;
        QString shown;
    };
    const Case cases[] = {
        {"elsewhere", HttpReply{302, {{"Location", elsewhere}}, {}, 0, {}},
         QStringLiteral("Redirect to another server refused: ") + otherHost.baseUrl() + "/catch"},
        {"loop", HttpReply{302, {{"Location", search.toUtf8()}}, {}, 0, {}},
         QStringLiteral("Too many redirects: the server sends the request round in a loop")},
        {"file", HttpReply{302, {{"Location", "file:///etc/passwd"}}, {}, 0, {}},
         QStringLiteral("Redirect to an address other than http or https refused: file:///etc/passwd")},
        {"silent", HttpReply{200, {}, "late", 30000, {}}, QStringLiteral("No answer from the server for 1 s")},
        {"trickle", trickle, QStringLiteral("The answer did not come in full within 2 s")},
        {"huge", huge, QStringLiteral("The answer is too large (more than 16 MB)")},
    };
    requests.ZekoSocketListe->setTransferTimeout(1000);
    QSignalSpy status(&requests, &cvxLookupRequests::etatListe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", search, c.reply);
        // Only the trickled answer gets a limit on its total time. The other cases run with 0 and
        // must end through their own fault, which their expected texts tell apart.
        requests.ZekoSocketListe->setTotalTimeout(c.reply.trickleMs > 0 ? 2000 : 0);
        status.clear();
        QSignalSpy running(&requests, &cvxLookupRequests::rechercheListeEnCours);
        this->search(QStringLiteral("#TMDB_EN"));
        ASSERT_TRUE(cvxTest::waitFor([&] { return running.size() >= 2 && !running.last().first().toBool(); }));
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.last().first().toString(), c.shown);
        EXPECT_TRUE(filesIn(settings.dossierTemporaire).isEmpty()) << "no partial answer is left";
    }
    EXPECT_TRUE(otherHost.requests().isEmpty()) << "the service key never left for another host";
    EXPECT_TRUE(read.isEmpty());

    // A poster too large, or no picture, is told and kept nowhere.
    server.on("GET", QStringLiteral("/huge.png"), HttpReply::streamed("\x89PNG", 17 * 1024 * 1024, true));
    // Announced as image/png although the body is HTML, so the bytes have to be judged and not the
    // header.
    server.on("GET", QStringLiteral("/text.png"), HttpReply::ok("<html>no poster here</html>", "image/png"));
    QSignalSpy detail(&requests, &cvxLookupRequests::etat);
    QSignalSpy failed(&requests, &cvxLookupRequests::imageEchouee);
    QSignalSpy ended(&requests, &cvxLookupRequests::imageTerminee);
    requests.SocketOrCache(QStringLiteral("GET"), server.url(QStringLiteral("/huge.png")).toString(),
                           SocketType::Image);
    // The two posters end differently: one too large breaks off and gives imageEchouee, while the
    // text came in full and gives imageTerminee, with the reason in the status.
    ASSERT_TRUE(cvxTest::waitFor([&] { return !failed.isEmpty(); }));
    ASSERT_FALSE(detail.isEmpty());
    EXPECT_EQ(detail.last().first().toString(), QStringLiteral("The answer is too large (more than 16 MB)"));
    requests.SocketOrCache(QStringLiteral("GET"), server.url(QStringLiteral("/text.png")).toString(),
                           SocketType::Image);
    ASSERT_TRUE(cvxTest::waitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(detail.last().first().toString(), QStringLiteral("The poster received is not a picture"));
    EXPECT_TRUE(session.image.isNull());
    // The text had come whole, so its file and its cache entry must be gone as well; otherwise the
    // same answer would be served again.
    EXPECT_TRUE(filesIn(settings.dossierTemporaire).isEmpty());
    EXPECT_TRUE(ScriptRecherche::FileCache.isEmpty());
}

// A service that moves (to https, from www. to its bare name) keeps its keyless look-ups working; the
// key of TMDb never follows it.
TEST_F(LookupRequests, KeylessLookUpsFollowAServiceThatMovedAndTheKeyStaysBehind)
{
    HttpFixtureServer moved(QHostAddress(QStringLiteral("127.0.0.2")));
    // Stops here if the second address cannot be used on this machine, since the redirects below
    // would then fail for another reason.
    ASSERT_TRUE(moved.isListening());
    moved.setFallback(HttpReply::ok("<dvds/>"));
    const QByteArray away = moved.baseUrl().toUtf8() + "/moved";
    // Both services answer with the same redirect, so the difference in outcome can only come from
    // the request: the TMDb address carries api_key in its query, the DVDfr one has no key.
    server.on("GET", QStringLiteral("/dvdfr/api/search.php"), HttpReply{301, {{"Location", away}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/tmdb/3/search/movie"), HttpReply{301, {{"Location", away}}, {}, 0, {}});

    search(QStringLiteral("#DVDFR"));
    ASSERT_TRUE(waitForReads(1));
    EXPECT_EQ(read[0], (std::pair<QString, QByteArray>{"dvdfrListe", "<dvds/>"}));
    ASSERT_EQ(moved.requests().size(), 1);

    QSignalSpy status(&requests, &cvxLookupRequests::etatListe);
    QSignalSpy running(&requests, &cvxLookupRequests::rechercheListeEnCours);
    search(QStringLiteral("#TMDB_EN"));
    ASSERT_TRUE(cvxTest::waitFor([&] { return running.size() >= 2 && !running.last().first().toBool(); }));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().first().toString(),
              QStringLiteral("Redirect to another server refused: ") + moved.baseUrl() + "/moved");
    EXPECT_EQ(moved.requests().size(), 1) << "the key never left for the other host";
    // Still the one answer of the DVDfr search: the refused redirect hands nothing to the TMDb
    // reader.
    EXPECT_EQ(read.size(), 1);
}
