#include "cvxDatabase.h"
#include "cvxHttpFixtureServer.h"
#include "cvxOwnMariaDb.h"
#include "cvxPorts.h"
#include "cvxPublishClient.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxTinyProxy.h"
#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;
using Line = std::pair<int, QString>;

namespace {

const QString kCode = QStringLiteral("k3y-Pub!c0de");

// Everything the client tells its window.
struct Recorder
{
    QList<Line> lines;
    int stops = 0;
    int lists = 0;
    int jsonErrors = 0;
    int finished = 0;
    bool progressShown = false;

    explicit Recorder(cvxPublishClient& client)
    {
        QObject::connect(&client, &cvxPublishClient::ligne, [this](int kind, const QString& text) {
            lines.append({kind, text});
        });
        QObject::connect(&client, &cvxPublishClient::arret, [this] {
            ++stops;
            progressShown = false;
        });
        QObject::connect(&client, &cvxPublishClient::listeRecue, [this] { ++lists; });
        QObject::connect(&client, &cvxPublishClient::erreurJSON, [this](const cvxError& error) {
            EXPECT_EQ(error.text(), u"Error in JSON file received");
            ++jsonErrors;
        });
        QObject::connect(&client, &cvxPublishClient::termine, [this] { ++finished; });
        QObject::connect(&client, &cvxPublishClient::progression, [this](bool shown) { progressShown = shown; });
    }
    [[nodiscard]] bool ended() const { return stops + lists + jsonErrors + finished > 0; }
};

using cvxTest::waitFor;

// A clock that reads 16 December 2023.
cvxClock dec16()
{
    return cvxClock([] { return QDateTime(QDate(2023, 12, 16), QTime(12, 0)); });
}

cvxPublishSettings settingsFor(const QString& url)
{
    cvxPublishSettings s;
    s.urlSite = url;
    s.codeAcces = kCode;
    s.repertoireAffiches = QStringLiteral("posters");
    s.dbTableFilms = QStringLiteral("movies");
    s.formatDates = QStringLiteral("JJ/MM/AAAA");
    return s;
}

QString service(const cvxTest::HttpRequest& request)
{
    const QByteArray path = request.path;
    const qsizetype at = path.indexOf("rquest=");
    return at < 0 ? QString() : QString::fromLatin1(path.mid(at + 7));
}

QJsonObject body(const cvxTest::HttpRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

const char* serviceOf(qint64 step)
{
    switch (step) {
    case 0:
        return "check_server";
    case 1:
        return "get_config";
    case 3:
        return "create_poster_directory";
    case 4:
        return "create_table";
    case 20:
        return "get_movie_list";
    case 100:
        return "publish";
    case 101:
        return "update_publishing_date";
    default:
        return "check_code";
    }
}

QString linesText(const QList<Line>& lines)
{
    QString text;
    for (const auto& [kind, line] : lines)
        text += QString::number(kind) + u' ' + line + u'\n';
    return text;
}

} // namespace

// Each row: the step whose request is out, the site's answer, then what the run does.
TEST(PublishClient, ScriptedAnswers)
{
    constexpr int E = 2;
    const QString mod = QStringLiteral("Change the settings and start publishing again");
    const QString ftp = QStringLiteral("Make sure your FTP software performs transfers in binary mode");
    const QString url = QStringLiteral("{url}");
    const QList<Line> refused = {{E, mod}, {E, ftp}};
    const QList<Line> rest424 = {{E, QStringLiteral("REST error (HTTP error 424 - Method failure)")}};
    auto config = [](const char* posters, const char* table, const char* api, const char* php) {
        QJsonObject o{{QStringLiteral("status"), QStringLiteral("OK")}};
        if (posters)
            o.insert(QStringLiteral("POSTERS_DIRECTORY"), QLatin1String(posters));
        if (table)
            o.insert(QStringLiteral("DB_TABLE"), QLatin1String(table));
        if (api)
            o.insert(QStringLiteral("API_VERSION"), QLatin1String(api));
        if (php)
            o.insert(QStringLiteral("PHP_VERSION"), QLatin1String(php));
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    const QList<Line> configOK = {{0, QStringLiteral("Creation of posters directory (if needed)")}};
    struct Row
    {
        const char* what;
        qint64 step;
        int status;
        QByteArray body;
        QList<Line> lines;
        const char* next; // the next service, or none
        bool stop;
        qint64 stepAfter;
        bool jsonError = false;
    };
    const Row rows[] = {
        // Access refused.
        {"401 code 100", 1, 401, R"({"error_code":"100"})",
         QList<Line>{{E, QStringLiteral("invalid REST method")}} + refused, nullptr, true, 1},
        {"401 number 101", 1, 401, R"({"error_code":101})",
         QList<Line>{{E, QStringLiteral("Access identifier not specified")}} + refused, nullptr, true, 1},
        {"401 code 102", 3, 401, R"({"error_code":"102"})",
         QList<Line>{{E, QStringLiteral("Access identifier incorrect.")}} + refused, nullptr, true, 3},
        {"401 code 103", 20, 401, R"({"error_code":"103"})",
         QList<Line>{{E, QStringLiteral("Access identifier incorrect.")}} + refused, nullptr, true, 20},
        {"401 without code", 100, 401, "",
         QList<Line>{{E, QStringLiteral("REST error (HTTP error 401 - Unauthorized)")}} + refused, nullptr, true, 100},
        {"401 web page", 1, 401, "<html><body>Authorization Required</body></html>", {}, nullptr, true, 1, true},
        // Database, unknown services and statuses.
        {"412 with its message",
         0,
         412,
         R"({"error_msg":"unable to open database file"})",
         {{E, QStringLiteral("Error connecting MySQL database")}, {E, QStringLiteral("unable to open database file")}},
         nullptr,
         true,
         0},
        {"412 with an empty message",
         4,
         412,
         R"({"error_msg":""})",
         {{E, QStringLiteral("Error connecting MySQL database")}, {E, QString()}},
         nullptr,
         true,
         4},
        {"412 without message",
         4,
         412,
         "{}",
         {{E, QStringLiteral("Error connecting MySQL database")},
          {E, QStringLiteral("REST error (HTTP error 412 - Precondition Failed)")}},
         nullptr,
         true,
         4},
        {"404",
         1,
         404,
         "",
         {{E, url}, {E, QStringLiteral("REST error (HTTP error 404 - Not Found)")}},
         nullptr,
         true,
         1},
        {"599",
         20,
         599,
         "{}",
         {{E, url}, {E, QStringLiteral("REST error (HTTP error 599 - (unknown))")}},
         nullptr,
         true,
         20},
        {"500 page",
         101,
         500,
         "<b>Fatal error</b>",
         {{E, url}, {E, QStringLiteral("REST error (HTTP error 500 - Internal Server Error)")}},
         nullptr,
         true,
         101},
        // 424 at each step.
        {"424 at check_server", 0, 424, R"({"error_code":"201"})", rest424, nullptr, true, 0},
        {"424 at get_config", 1, 424, "", rest424, nullptr, true, 1},
        {"424 at get_movie_list", 20, 424, R"({"error_code":"500"})", rest424, nullptr, true, 20},
        {"424 posters 201",
         3,
         424,
         R"({"error_code":"201"})",
         {{E, QStringLiteral("Error while creating posters directory")}},
         nullptr,
         true,
         3},
        {"424 posters, other code",
         3,
         424,
         R"({"error_code":"999"})",
         {{E, QStringLiteral("Error while creating posters directory")}},
         nullptr,
         true,
         3},
        {"424 posters, no code",
         3,
         424,
         "{}",
         {{E, QStringLiteral("Error while creating posters directory")}},
         nullptr,
         true,
         3},
        {"424 table 200 with its message",
         4,
         424,
         R"({"error_code":"200","error_msg":"Table exists"})",
         {{E, QStringLiteral("Error while creating table 'cvx_movies'")}},
         nullptr,
         true,
         4},
        {"424 film 300",
         100,
         424,
         R"({"error_code":"300","error_msg":"Duplicate"})",
         {{E, QStringLiteral("Error while adding/updating movie(300)")}},
         nullptr,
         true,
         100},
        {"424 film 500",
         100,
         424,
         R"({"error_code":500})",
         {{E, QStringLiteral("Error while adding/updating movie(500)")}},
         nullptr,
         true,
         100},
        {"424 film 301",
         100,
         424,
         R"({"error_code":"301"})",
         {{E, QStringLiteral("Error while adding poster (Open)")}},
         nullptr,
         true,
         100},
        {"424 film 302",
         100,
         424,
         R"({"error_code":"302"})",
         {{E, QStringLiteral("Error while adding poster (Write)")}},
         nullptr,
         true,
         100},
        {"424 film, other code", 100, 424, R"({"error_code":"201"})", {}, nullptr, true, 100},
        {"424 film, no code", 100, 424, "", {}, nullptr, true, 100},
        {"424 date 400",
         101,
         424,
         R"({"error_code":"400"})",
         {{E, QStringLiteral("Error while updating the publishing date (Open)")}},
         nullptr,
         true,
         101},
        {"424 date 401",
         101,
         424,
         R"({"error_code":"401"})",
         {{E, QStringLiteral("Error while updating the publishing date (Write)")}},
         nullptr,
         true,
         101},
        {"424 date, other code", 101, 424, R"({"error_code":"402"})", {}, nullptr, true, 101},
        {"424 not JSON", 3, 424, "Internal error", {}, nullptr, true, 3, true},
        // Empty and blank answers.
        {"empty 200",
         3,
         200,
         "",
         {{E, QStringLiteral("No data received from the server!")},
          {E, QStringLiteral("Make sure you have transferred all the files generated on your website")},
          {E, ftp},
          {E, mod}},
         nullptr,
         true,
         3},
        {"blank 200 at check_server",
         0,
         200,
         " ",
         {{1, QStringLiteral("The server is up and running!")}, {0, QStringLiteral("Checking configuration")}},
         "get_config",
         false,
         1},
        {"page at check_server",
         0,
         200,
         "<html>It works</html>",
         {{1, QStringLiteral("The server is up and running!")}, {0, QStringLiteral("Checking configuration")}},
         "get_config",
         false,
         1},
        {"blank 200 at get_config",
         1,
         200,
         " \r\n",
         {{E, QStringLiteral("Unable to determine the posters directory")}, {E, mod}},
         nullptr,
         true,
         1},
        // The site's configuration.
        {"config in another case", 1, 200, config("POSTERS", "CVX_Movies", "1.1.0", "7.4.33"), configOK,
         "create_poster_directory", false, 3},
        {"posters with a final /",
         1,
         200,
         config("posters/", "cvx_movies", "1.1.0", "8.2.7"),
         {{E, QStringLiteral("The posters directory is incorrect")},
          {E, QStringLiteral("Value in the settings: 'posters' - Value returned by the server: 'posters/'")},
          {E, mod}},
         nullptr,
         true,
         1},
        {"posters and API both wrong",
         1,
         200,
         config(" posters", "cvx_movies", "2.0", "8.2.7"),
         {{E, QStringLiteral("The posters directory is incorrect")},
          {E, QStringLiteral("Value in the settings: 'posters' - Value returned by the server: ' posters'")},
          {E, mod}},
         nullptr,
         true,
         1},
        {"table without prefix",
         1,
         200,
         config("posters", "movies", "1.1.0", "8.2.7"),
         {{E, QStringLiteral("The name of the MySQL table is incorrect")},
          {E, QStringLiteral("Value in the settings: 'cvx_movies' - Value returned by the server: 'movies'")},
          {E, mod}},
         nullptr,
         true,
         1},
        {"API 1.1",
         1,
         200,
         config("posters", "cvx_movies", "1.1", "8.2.7"),
         {{E, QStringLiteral("The API version is incorrect")},
          {E, QStringLiteral("Value in the settings: '1.1.0' - Value returned by the server: '1.1'")},
          {E, mod}},
         nullptr,
         true,
         1},
        {"PHP 4.4.9",
         1,
         200,
         config("posters", "cvx_movies", "1.1.0", "4.4.9"),
         {{E, QStringLiteral("Publishing requires PHP 5 or more")}, {E, mod}},
         nullptr,
         true,
         1},
        {"PHP without a number",
         1,
         200,
         config("posters", "cvx_movies", "1.1.0", "v8"),
         {{E, QStringLiteral("Publishing requires PHP 5 or more")}, {E, mod}},
         nullptr,
         true,
         1},
        {"PHP 10.0", 1, 200, config("posters", "cvx_movies", "1.1.0", "10.0"), configOK, "create_poster_directory",
         false, 3},
        {"no DB_TABLE",
         1,
         200,
         config("posters", nullptr, "1.1.0", "8.2.7"),
         {{E, QStringLiteral("Unable to determine the database table name")}, {E, mod}},
         nullptr,
         true,
         1},
        {"no API_VERSION",
         1,
         200,
         config("posters", "cvx_movies", nullptr, "8.2.7"),
         {{E, QStringLiteral("Could not determine the version of the API")}, {E, mod}},
         nullptr,
         true,
         1},
        {"no PHP_VERSION",
         1,
         200,
         config("posters", "cvx_movies", "1.1.0", nullptr),
         {{E, QStringLiteral("Could not determine the version of the API")}, {E, mod}},
         nullptr,
         true,
         1},
        {"members in another case",
         1,
         200,
         R"({"posters_directory":"posters"})",
         {{E, QStringLiteral("Unable to determine the posters directory")}, {E, mod}},
         nullptr,
         true,
         1},
        {"a notice before the JSON",
         1,
         200,
         "Notice: undefined\n" + config("posters", "cvx_movies", "1.1.0", "8.2.7"),
         {},
         nullptr,
         true,
         1,
         true},
        {"an array", 1, 200, "[1,2]", {}, nullptr, true, 1, true},
        // Posters folder and table.
        {"posters folder made",
         3,
         200,
         "done",
         {{0, QStringLiteral("Creation of the movie table (if needed)")}},
         "create_table",
         false,
         4},
        {"table made",
         4,
         200,
         R"({"status":"OK"})",
         {{0, QStringLiteral("Retrieving the list of movies")}},
         "get_movie_list",
         false,
         20},
        {"table KO",
         4,
         200,
         R"({"status":"KO"})",
         {{E, QStringLiteral("Error while creating table 'cvx_movies'")}},
         nullptr,
         true,
         4},
        // Films and date.
        {"film added",
         100,
         200,
         R"({"action":"ADD","TitreVF":"Alien","ID":"42"})",
         {{0, QStringLiteral("Alien -> added")}},
         "update_publishing_date",
         false,
         101},
        {"film updated",
         100,
         200,
         R"({"action":"UPDATE","TitreVF":"Alien","ID":"42"})",
         {{0, QStringLiteral("Alien -> updated")}},
         "update_publishing_date",
         false,
         101},
        {"film deleted without title",
         100,
         200,
         R"({"action":"DELETE","TitreVF":null,"ID":42})",
         {{0, QStringLiteral("ID 42 -> deleted")}},
         "update_publishing_date",
         false,
         101},
        {"other action",
         100,
         200,
         R"({"action":"MOVE","TitreVF":"Alien","ID":"42"})",
         {{0, QStringLiteral("Alien")}},
         "update_publishing_date",
         false,
         101},
        {"none of the members", 100, 200, R"({"status":"OK"})", {{0, QString()}}, "update_publishing_date", false, 101},
        {"film answer not JSON", 100, 200, "<br />Warning", {}, nullptr, true, 100, true},
        {"date recorded, whatever it says",
         101,
         200,
         R"({"status":"KO"})",
         {{3, QStringLiteral("End of publishing!")}},
         nullptr,
         false,
         101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HttpFixtureServer server;
        ASSERT_TRUE(server.isListening());
        const QString site = server.baseUrl() + QStringLiteral("/site");
        const QString target = QStringLiteral("/site/rest/api.php?rquest=") + QLatin1String(serviceOf(row.step));
        HttpReply reply;
        reply.status = row.status;
        reply.headers = {{"Content-Type", "application/json;charset=utf-8"}};
        reply.body = row.body;
        server.on(row.step == 0 ? "GET" : "POST", target, reply);
        // Whatever comes next stays unanswered while the row is looked at.
        server.setFallback(HttpReply{200, {}, "{}", 20000, HttpReply::Fault::None});

        cvxPublishClient client;
        Recorder rec(client);
        if (row.step == 0) {
            ASSERT_TRUE(client.lancePublication(settingsFor(site)));
        } else {
            client.setSettings(settingsFor(site));
            client.etapeControle = row.step;
            client.envoyerRequete(QLatin1String(serviceOf(row.step)));
        }
        ASSERT_TRUE(server.waitForRequests(1));
        rec.lines.clear();
        ASSERT_TRUE(waitFor([&] { return rec.ended() || server.requests().size() > 1; }));
        if (row.next) {
            ASSERT_TRUE(server.waitForRequests(2));
        }
        // Nothing more comes from this answer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        QList<Line> expected = row.lines;
        for (auto& line : expected)
            line.second.replace(QStringLiteral("{url}"),
                                site + QStringLiteral("/rest/api.php?rquest=") + QLatin1String(serviceOf(row.step)));
        EXPECT_EQ(linesText(rec.lines), linesText(expected));
        EXPECT_EQ(rec.stops, row.stop ? 1 : 0);
        EXPECT_EQ(rec.jsonErrors, row.jsonError ? 1 : 0);
        EXPECT_EQ(client.etapeControle, row.stepAfter);
        if (row.next) {
            ASSERT_EQ(server.requests().size(), 2);
            const auto& next = server.requests().at(1);
            EXPECT_EQ(next.method, "POST");
            EXPECT_EQ(service(next), QLatin1String(row.next));
            EXPECT_TRUE(rec.progressShown);
            EXPECT_TRUE(client.isBusy());
        } else {
            EXPECT_EQ(server.requests().size(), 1);
            EXPECT_FALSE(client.isBusy());
        }
        EXPECT_EQ(rec.finished, QByteArray(row.what).startsWith("date recorded") ? 1 : 0);
        client.Disconnect();
    }
}

TEST(PublishClient, FilmListIsKeptAsSentAndHandedToTheComparison)
{
    HttpFixtureServer server;
    server.on(
        "POST", QStringLiteral("/rest/api.php?rquest=get_movie_list"),
        HttpReply::ok(R"({"status":"OK","12":"2026-01-01 10:00:00","0012":"x","msg":"hi","7":7})", "application/json"));
    cvxPublishClient client;
    Recorder rec(client);
    client.setSettings(settingsFor(server.baseUrl()));
    // Left from an earlier comparison in the same run: the list only adds.
    client.remoteIDmem = {{QStringLiteral("12"), QStringLiteral("old")}};
    client.etapeControle = 20;
    client.envoyerRequete(QStringLiteral("get_movie_list"));
    ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
    EXPECT_EQ(rec.lists, 1);
    EXPECT_EQ(linesText(rec.lines), QStringLiteral("0 3 movie(s) in remote database.\n3 End of preprocessing.\n"
                                                   "0 Data comparisons\n"));
    auto sorted = [](cvxRemoteFilms films) {
        std::sort(films.begin(), films.end());
        return films;
    };
    const cvxRemoteFilms expected = {{QStringLiteral("0012"), QStringLiteral("x")},
                                     {QStringLiteral("12"), QStringLiteral("2026-01-01 10:00:00")},
                                     {QStringLiteral("7"), QStringLiteral("7")}};
    EXPECT_EQ(sorted(client.remoteID), expected);
    EXPECT_EQ(sorted(client.remoteIDmem), expected);

    // A new run starts from empty lists and the check of the server.
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"), HttpReply{424, {}, "{}", 0, {}});
    ASSERT_TRUE(client.lancePublication(settingsFor(server.baseUrl())));
    EXPECT_TRUE(client.remoteID.isEmpty());
    EXPECT_TRUE(client.remoteIDmem.isEmpty());
    EXPECT_EQ(client.etapeControle, 0);
}

// The films' database or the site goes for good once the site took two films of five: the run
// stops there with one error line that counts the films published and not, and sends no date.
TEST(PublishClient, AFilmStageThatLosesItsServerEndsWithOneLine)
{
    for (const bool siteGone : {false, true}) {
        SCOPED_TRACE(siteGone ? "site gone" : "database gone");
        cvxTest::OwnMariaDb films;
        ASSERT_TRUE(films.start().isEmpty());
        const QString base = QStringLiteral("publier");
        ASSERT_EQ(films.createFilmDatabase(base), QString());
        cvxDatabase db;
        ASSERT_EQ(films.profile(base).Connect(db), cvxDatabase::DBOk);
        cvxPublishClient client;
        for (int i = 1; i <= 5; ++i) {
            cvxDBRecord rec;
            rec.TitreVF = QStringLiteral("Film %1").arg(i);
            rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
            client.process.append({QString::number(db.AddRecord(rec)), QStringLiteral("ADD")});
            ASSERT_EQ(db.errorCode(), 0);
        }
        auto site = std::make_unique<HttpFixtureServer>();
        site->setFallback(HttpReply::ok(R"({"status":"OK","TitreVF":"Film","action":"ADD"})", "application/json"));
        Recorder rec(client);
        client.setSettings(settingsFor(site->baseUrl()));
        client.setDatabase(&db);
        qsizetype sent = 0;
        bool gone = false;
        // Told once the site has taken a film, before the next one is read.
        QObject::connect(&client, &cvxPublishClient::ligne, [&](int kind, const QString&) {
            if (kind != cvxPublishClient::Info || ++sent != 2)
                return;
            if (siteGone) {
                site.reset();
                gone = true;
            } else {
                gone = films.stop();
            }
        });
        client.etapeControle = cvxPublishClient::EtapeFilm;
        client.publier();
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
        ASSERT_TRUE(gone);
        EXPECT_EQ(rec.stops, 1);
        EXPECT_EQ(rec.finished, 0);
        QStringList errors;
        for (const auto& [kind, text] : rec.lines)
            if (kind == cvxPublishClient::Error)
                errors << text;
        ASSERT_EQ(errors.size(), 1) << linesText(rec.lines).toStdString();
        EXPECT_TRUE(errors.first().endsWith(QLatin1String(" - 2 movie(s) published, 3 not published")))
            << errors.first().toStdString();
        if (site) {
            qsizetype published = 0;
            for (const cvxTest::HttpRequest& request : site->requests())
                published += service(request) == u"publish" ? 1 : 0;
            EXPECT_EQ(published, 2);
            EXPECT_EQ(site->requests().size(), 2);
        }
    }
}

TEST(PublishClient, RunStartWithoutAddressSendsNothing)
{
    cvxPublishClient client;
    Recorder rec(client);
    client.etapeControle = 20;
    client.remoteIDmem = {{QStringLiteral("1"), QStringLiteral("x")}};
    EXPECT_FALSE(client.lancePublication(settingsFor({})));
    EXPECT_EQ(linesText(rec.lines),
              QStringLiteral("3 Start of Preprocessing\n0 Checking preferences\n"
                             "2 The website URL for publishing has not been specified. Change settings.\n"));
    EXPECT_FALSE(client.isBusy());
    EXPECT_EQ(client.etapeControle, 20);
    EXPECT_EQ(client.remoteIDmem.size(), 1);
    EXPECT_FALSE(rec.progressShown);
}

// The requests as the site receives them.
TEST(PublishClient, OnTheWire)
{
    HttpFixtureServer server;
    const QByteArray ok = "{\"status\":\"OK\"}";
    server.setFallback(HttpReply::ok(ok, "application/json"));
    server.on("POST", QStringLiteral("/rest/api.php?rquest=publish"),
              HttpReply::ok(R"({"action":"ADD","TitreVF":"x","ID":"1"})", "application/json"));

    struct Case
    {
        const char* what;
        QString address;
        QByteArray expectedPath;
    };
    const Case cases[] = {
        {"address as stored", server.baseUrl() + QStringLiteral("/films"), "/films/rest/api.php?rquest=check_server"},
        {"final slash kept", server.baseUrl() + QStringLiteral("/films/"), "/films//rest/api.php?rquest=check_server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        cvxPublishClient client;
        Recorder rec(client);
        server.on("GET", QString::fromLatin1(c.expectedPath), HttpReply{424, {}, "{}", 0, {}});
        ASSERT_TRUE(client.lancePublication(settingsFor(c.address)));
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
        ASSERT_EQ(server.requests().size(), 1);
        const auto& r = server.requests().at(0);
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, c.expectedPath);
        EXPECT_EQ(r.header("User-Agent"), "CINOVAXEL");
        EXPECT_TRUE(r.body.isEmpty());
        // A 424 where the step has no lines of its own still reaches the handler.
        EXPECT_EQ(rec.lines.last().second, u"REST error (HTTP error 424 - Method failure)");
    }

    // Three films: the force flag on the first request only, IDs as strings, a removal's keys.
    server.clearRequests();
    cvxPublishClient client(cvxPublishClient::kDefaultTimeoutMs, nullptr, dec16());
    Recorder rec(client);
    client.setSettings(settingsFor(server.baseUrl()));
    client.process = {{QStringLiteral("9"), QStringLiteral("DELETE")},
                      {QStringLiteral("10"), QStringLiteral("DELETE")},
                      {QStringLiteral("11"), QStringLiteral("DELETE")}};
    client.bForcerMAJ = true;
    client.publier();
    ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
    EXPECT_EQ(rec.finished, 1);
    EXPECT_FALSE(client.bForcerMAJ);
    ASSERT_EQ(server.requests().size(), 4);
    for (int i = 0; i < 3; ++i) {
        const auto& r = server.requests().at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(service(r), u"publish");
        EXPECT_EQ(r.header("User-Agent"), "CINOVAXEL");
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_FALSE(r.body.contains('\n'));
        EXPECT_FALSE(r.body.contains(": "));
        const QJsonObject o = body(r);
        EXPECT_TRUE(o.value(u"code").toString() == kCode);
        EXPECT_TRUE(o.value(u"ID").isString());
        EXPECT_EQ(o.value(u"ID").toString(), QString::number(9 + i));
        EXPECT_EQ(o.value(u"ACTION").toString(), u"DELETE");
        QStringList keys = o.keys();
        keys.sort();
        // No film can be read: a removal carries the ID alone.
        EXPECT_EQ(keys, i == 0 ? QStringList({"ACTION", "ForceUpdate", "ID", "code"})
                               : QStringList({"ACTION", "ID", "code"}));
        if (i == 0) {
            EXPECT_EQ(o.value(u"ForceUpdate").toString(), u"YES");
        }
    }
    const QJsonObject date = body(server.requests().at(3));
    EXPECT_EQ(service(server.requests().at(3)), u"update_publishing_date");
    EXPECT_EQ(date.keys(), (QStringList{"DateMAJ", "code"}));
    EXPECT_EQ(date.value(u"DateMAJ").toString(), u"16/12/2023");
    // An empty access code still goes, as the empty text.
    EXPECT_TRUE(server.requests().at(0).body.startsWith("{\"code\":\""));
}

TEST(PublishClient, PublishingDateInTheProfileFormat)
{
    const std::pair<const char*, const char*> formats[] = {
        {"JJ/MM/AAAA", "16/12/2023"}, {"MM/JJ/AAAA", "12/16/2023"}, {"AAAA-MM-JJ", "2023-12-16"}};
    for (const auto& [format, expected] : formats) {
        HttpFixtureServer server;
        server.setFallback(HttpReply::ok("{\"status\":\"OK\"}", "application/json"));
        cvxPublishClient client(cvxPublishClient::kDefaultTimeoutMs, nullptr, dec16());
        Recorder rec(client);
        cvxPublishSettings s = settingsFor(server.baseUrl());
        s.formatDates = QLatin1String(format);
        client.setSettings(s);
        client.publier();
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(body(server.requests().at(0)).value(u"DateMAJ").toString(), QLatin1String(expected)) << format;
    }
}

TEST(PublishClient, TransportFailuresReachOnlyTheErrorHandler)
{
    // A closed port.
    const cvxTest::RefusingPort refusing;
    const quint16 closed = refusing.port();
    ASSERT_NE(closed, 0);
    // A socket that accepts and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections())
            held.append(silent.nextPendingConnection());
    });
    // A TLS server whose certificate nobody signed.
    const QString key = cvxTest::tempPath(QStringLiteral("tls/key.pem"));
    const QString cert = cvxTest::tempPath(QStringLiteral("tls/cert.pem"));
    int code = -1;
    (void)cvxTest::runProgram(QStringLiteral("openssl"),
                              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                               "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                              &code);
    ASSERT_EQ(code, 0);
    cvxTest::Process tls;
    tls.start(QStringLiteral("openssl"),
              {"s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-www", "-quiet"});
    ASSERT_TRUE(tls.waitForStarted());
    // Stopped before the object goes: a test-end callback would run after it is gone.
    const auto stopTls = qScopeGuard([&tls] {
        tls.kill();
        tls.waitForFinished();
    });
    const quint16 tlsPort = cvxTest::listeningPort(tls);
    ASSERT_NE(tlsPort, 0);

    // A status line whose body breaks off is no whole answer either.
    HttpFixtureServer cut;
    cut.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"),
           HttpReply{200, {}, "{\"status\":\"OK\",\"padding\":\"0123456789\"}", 0, HttpReply::Fault::TruncatedBody});
    // A compressed one without a length, cut before its stream's end, is told as the same cut.
    HttpFixtureServer cutCompressed;
    const cvxTest::ProgramRun gzip =
        cvxTest::execute(QStringLiteral("gzip"), {"-n", "-c"}, "{\"status\":\"OK\",\"padding\":\"0123456789\"}");
    ASSERT_EQ(gzip.exitCode, 0);
    HttpReply cutStream{200, {{"Content-Encoding", "gzip"}}, gzip.output.chopped(8), 0, {}};
    cutStream.announceLength = false;
    cutCompressed.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"), cutStream);

    struct Case
    {
        const char* what;
        QString address;
        const char* start; // of the error line
    };
    const Case cases[] = {
        {"body cut short", cut.baseUrl(), "Error Connection closed"},
        {"compressed body cut short", cutCompressed.baseUrl(), "Error Incomplete answer: "},
        {"closed port", QStringLiteral("http://127.0.0.1:%1").arg(closed), "Error Connection refused"},
        {"silent socket", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()),
         "Error No answer from the server for 1 s"},
        {"self-signed certificate", QStringLiteral("https://127.0.0.1:%1").arg(tlsPort), "Error SSL handshake failed"},
        {"no web address", QStringLiteral("file:///etc"),
         "Error Only http and https addresses can be requested: file:///etc/rest/api.php"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cvxPublishClient client(1000);
        Recorder rec(client);
        ASSERT_TRUE(client.lancePublication(settingsFor(c.address)));
        const int before = int(rec.lines.size());
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }, 8000));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(rec.lines.size(), before + 1) << linesText(rec.lines).toStdString();
        EXPECT_EQ(rec.lines.last().first, 2);
        EXPECT_TRUE(rec.lines.last().second.startsWith(QLatin1String(c.start)))
            << rec.lines.last().second.toStdString();
        EXPECT_EQ(rec.stops, 1);
        EXPECT_EQ(client.etapeControle, 0);
        EXPECT_FALSE(client.isBusy());
    }
    qDeleteAll(held);

    // The run's own numbers: 103 names the site's address, any other is written as it comes.
    cvxPublishClient client;
    Recorder rec(client);
    client.setSettings(settingsFor(QStringLiteral("https://films.example.invalid/")));
    client.etapeControle = 100;
    client.URLConnectionREST_Error({103, {}, QStringLiteral("Host not found"), {}});
    client.URLConnectionREST_Error({-7, {}, {}, {}});
    EXPECT_EQ(linesText(rec.lines), QStringLiteral("2 DNS unresolved name Check the website URL for publishing ( "
                                                   "https://films.example.invalid/)\n2 Error -7 \n"));
    EXPECT_EQ(client.etapeControle, 100);
    EXPECT_EQ(rec.stops, 2);
}

TEST(PublishClient, ThroughTheProxyOnlyWhenAsked)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"), HttpReply{424, {}, "{}", 0, {}});
    const cvxTest::TinyProxy proxy;
    ASSERT_TRUE(proxy.ready());

    for (const bool useProxy : {true, false}) {
        SCOPED_TRACE(useProxy);
        server.clearRequests();
        const QByteArray logBefore = proxy.log();
        cvxPublishClient client;
        Recorder rec(client);
        cvxPublishSettings s = settingsFor(server.baseUrl());
        s.utiliserProxy = useProxy;
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = proxy.port();
        ASSERT_TRUE(client.lancePublication(s));
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().at(0).header("Via").contains("tinyproxy"), useProxy);
        const auto added = [&] {
            return proxy.log().mid(logBefore.size());
        };
        // The proxy writes its log line in its own time; without the proxy it gets no request at all.
        if (useProxy) {
            EXPECT_TRUE(waitFor([&] { return added().contains("rquest=check_server"); }));
        }
        EXPECT_EQ(added().contains("rquest=check_server"), useProxy) << added().toStdString();
        EXPECT_EQ(rec.lines.last().second, u"REST error (HTTP error 424 - Method failure)");
    }
}

// A login typed before the proxy's name goes to the proxy, which lets nothing through without it;
// a proxy whose name does not resolve or whose port refuses is what the line names, without its
// login, never the site.
TEST(PublishClient, TheProxysLoginGoesToItAndItsUnknownNameIsTold)
{
    cvxTest::TinyProxy proxy(QStringLiteral("pxuser"), QStringLiteral("PXSECRET"));
    ASSERT_TRUE(proxy.ready());
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"), HttpReply{424, {}, "{}", 0, {}});
    const cvxTest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const struct
    {
        QString field;
        int port;
        QString told;
        bool reached;
    } cases[] = {
        {QStringLiteral("pxuser:PXSECRET@127.0.0.1"), proxy.port(),
         QStringLiteral("REST error (HTTP error 424 - Method failure)"), true},
        {QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("Error Proxy requires authentication"), false},
        {QStringLiteral("pxuser:PXSECRET@noproxy.invalid"), 3128,
         QStringLiteral("DNS unresolved name Check the name of the proxy in the preferences ( noproxy.invalid:3128)"),
         false},
        {QStringLiteral("http://pxuser:PXSECRET@noproxy.invalid:3128"), 0,
         QStringLiteral("DNS unresolved name Check the name of the proxy in the preferences ( noproxy.invalid:3128)"),
         false},
        {QStringLiteral("pxuser:PXSECRET@127.0.0.1"), closed.port(),
         QStringLiteral("Error Proxy 127.0.0.1:%1 refused the connection").arg(closed.port()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        server.clearRequests();
        cvxPublishClient client;
        Recorder rec(client);
        cvxPublishSettings s = settingsFor(server.baseUrl());
        s.utiliserProxy = true;
        s.proxyHost = c.field;
        s.proxyPort = c.port;
        ASSERT_TRUE(client.lancePublication(s));
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }, 30000));
        EXPECT_EQ(rec.lines.last().second, c.told) << linesText(rec.lines).toStdString();
        const QString all = linesText(rec.lines);
        EXPECT_FALSE(all.contains(u"PXSECRET") || all.contains(u"pxuser")) << all.toStdString();
        ASSERT_EQ(server.requests().size(), c.reached ? 1 : 0);
        if (c.reached) {
            EXPECT_TRUE(server.requests().first().header("Via").contains("tinyproxy"));
        }
    }
}

TEST(PublishClient, CancelAndRestartLeaveNoAnswerBehind)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"),
              HttpReply{200, {}, "{\"status\":\"OK\"}", 300, {}});
    server.on("POST", QStringLiteral("/rest/api.php?rquest=get_config"), HttpReply{424, {}, "{}", 0, {}});
    server.on("POST", QStringLiteral("/rest/api.php?rquest=publish"),
              HttpReply{200, {}, R"({"action":"ADD","TitreVF":"x","ID":"1"})", 300, {}});

    // A restarted run: the first start's answer is never read.
    cvxPublishClient client;
    Recorder rec(client);
    ASSERT_TRUE(client.lancePublication(settingsFor(server.baseUrl())));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(client.lancePublication(settingsFor(server.baseUrl())));
    ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
    // The first start's request was dropped with its connection: its answer can't come in now.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.lines.count({1, QStringLiteral("The server is up and running!")}), 1);
    const auto configs = std::count_if(server.requests().begin(), server.requests().end(),
                                       [](const auto& r) { return service(r) == u"get_config"; });
    EXPECT_EQ(configs, 1);

    // Cancel while a film is out: nothing more is sent or logged.
    server.clearRequests();
    cvxPublishClient publishing;
    Recorder films(publishing);
    publishing.setSettings(settingsFor(server.baseUrl()));
    publishing.process = {{QStringLiteral("1"), QStringLiteral("DELETE")},
                          {QStringLiteral("2"), QStringLiteral("DELETE")}};
    publishing.publier();
    ASSERT_TRUE(server.waitForRequests(1));
    publishing.Disconnect();
    const QList<Line> before = films.lines;
    ASSERT_TRUE(server.waitForAbandonedRequests(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(films.lines, before);
    EXPECT_EQ(publishing.process.size(), 1);
}

TEST(PublishClient, LoginIsGivenOncePerRequest)
{
    // The site behind a login: a router in front of a tiny API that logs each request it sees.
    // Each answer states its length. Without it the body ends when the server closes, and Qt then
    // sometimes sends the request it repeated with the login once more, on a new connection, as the
    // client's next request starts: the log would show a second login the client never gave.
    const QString root = cvxTest::tempPath(QStringLiteral("protected/"));
    const QString seen = cvxTest::tempPath(QStringLiteral("protected-log/requests.txt"));
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("router.php"), QStringLiteral(R"(<?php
function answer($status, $body) {
    http_response_code($status);
    header('Content-Length: ' . strlen($body));
    echo $body;
    exit;
}
file_put_contents('%1', $_SERVER['REQUEST_METHOD'] . ' ' . (isset($_SERVER['PHP_AUTH_USER']) ? 'auth' : 'none') . "\n", FILE_APPEND);
if (!isset($_SERVER['PHP_AUTH_USER']) || $_SERVER['PHP_AUTH_USER'] !== 'webuser' || $_SERVER['PHP_AUTH_PW'] !== 'p4ss:word') {
    header('WWW-Authenticate: Basic realm="Films"');
    answer(401, '');
}
header('Content-Type: application/json;charset=utf-8');
if ($_GET['rquest'] === 'check_server') answer(200, '{"status":"OK"}');
answer(424, '{}');
)")
                                                                            .arg(seen)
                                                                            .toUtf8()));
    cvxTest::Process php;
    php.start(QStringLiteral("php"), {"-S", "127.0.0.1:0", "-t", root, root + QStringLiteral("router.php")});
    ASSERT_TRUE(php.waitForStarted());
    const auto stopPhp = qScopeGuard([&php] {
        php.terminate();
        if (!php.waitForFinished(3000))
            php.kill();
    });
    const int port = cvxTest::listeningPort(php);
    ASSERT_NE(port, 0);

    struct Case
    {
        const char* what;
        bool htaccess;
        const char* password;
        QStringList requests;
        // The requests the client itself made, each answered once.
        int replies;
        QList<Line> lines;
    };
    const QList<Line> refused = {{2, QStringLiteral("REST error (HTTP error 401 - Unauthorized)")},
                                 {2, QStringLiteral("Change the settings and start publishing again")},
                                 {2, QStringLiteral("Make sure your FTP software performs transfers in binary mode")}};
    const Case cases[] = {
        {"right login",
         true,
         "p4ss:word",
         {"GET none", "GET auth", "POST auth"},
         2,
         {{1, QStringLiteral("The server is up and running!")},
          {0, QStringLiteral("Checking configuration")},
          {2, QStringLiteral("REST error (HTTP error 424 - Method failure)")}}},
        {"wrong login", true, "wrong", {"GET none", "GET auth"}, 1, refused},
        {"no login set", false, "p4ss:word", {"GET none"}, 1, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(seen);
        cvxPublishClient client;
        Recorder rec(client);
        // Tells a request the client sent again from one its network layer repeated on the wire.
        int replies = 0;
        auto* network = client.findChild<QNetworkAccessManager*>();
        ASSERT_NE(network, nullptr);
        QObject::connect(network, &QNetworkAccessManager::finished, [&replies] { ++replies; });
        cvxPublishSettings s = settingsFor(QStringLiteral("http://127.0.0.1:%1").arg(port));
        s.htaccess = c.htaccess;
        s.htIdentifiant = QStringLiteral("webuser");
        s.htMotDePasse = QLatin1String(c.password);
        ASSERT_TRUE(client.lancePublication(s));
        rec.lines.clear();
        ASSERT_TRUE(waitFor([&] { return rec.ended(); }));
        // The router logs a request before it answers it; the network layer counts it once read.
        const auto logged = [&] {
            return QString::fromUtf8(cvxTest::readFile(seen)).split(u'\n', Qt::SkipEmptyParts).size();
        };
        EXPECT_TRUE(waitFor([&] { return logged() >= c.requests.size() && replies >= c.replies; }));
        EXPECT_EQ(linesText(rec.lines), linesText(c.lines));
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(seen)).split(u'\n', Qt::SkipEmptyParts), c.requests);
        for (const auto& line : rec.lines)
            EXPECT_FALSE(line.second.contains(QLatin1String(c.password)) || line.second.contains(kCode));
    }

    // The handler itself: declined without the option, the stored texts otherwise, even empty.
    cvxPublishClient client;
    cvxPublishSettings s = settingsFor(QStringLiteral("http://127.0.0.1"));
    QString login = QStringLiteral("untouched");
    QString password = QStringLiteral("untouched");
    client.setSettings(s);
    EXPECT_FALSE(client.URLConnectionREST_AuthenticationRequested(QStringLiteral("Films"), login, password));
    EXPECT_EQ(login, u"untouched");
    s.htaccess = true;
    client.setSettings(s);
    EXPECT_TRUE(client.URLConnectionREST_AuthenticationRequested(QStringLiteral("Films"), login, password));
    EXPECT_EQ(login, QString());
    EXPECT_TRUE(password.isEmpty());
}

TEST(PublishClient, TheCodeAndTheLoginKeepToTheSiteAndItsWaitIsHonouredOnce)
{
    HttpFixtureServer site;
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    otherHost.setFallback(HttpReply{401, {{"WWW-Authenticate", "Basic realm=\"x\""}}, "{}", 0, {}});
    const QByteArray away = otherHost.baseUrl().toUtf8() + "/rest/api.php?rquest=get_config";
    const QString checkServer = QStringLiteral("/rest/api.php?rquest=check_server");
    const QString getConfig = QStringLiteral("/rest/api.php?rquest=get_config");
    const HttpReply ok = HttpReply::ok("{\"status\":\"OK\"}", "application/json");
    const HttpReply config = HttpReply::ok("{\"POSTERS_DIRECTORY\":\"posters\",\"DB_TABLE\":\"cvx_movies\",\"API_"
                                           "VERSION\":\"1.1.0\",\"PHP_VERSION\":\"8.2\"}",
                                           "application/json");
    const QString refused = QStringLiteral("Error Redirect to another server refused: ") + otherHost.baseUrl() +
                            QStringLiteral("/rest/api.php");

    struct Case
    {
        const char* what;
        QList<HttpReply> checks;  // answers to check_server
        QList<HttpReply> configs; // answers to get_config
        int configRequests;       // how many get_config requests the site sees
        QString last;             // the last line
    };
    const Case cases[] = {
        {"code sent on a 307", {ok}, {HttpReply{307, {{"Location", away}}, {}, 0, {}}}, 1, refused},
        {"login asked after a 302", {HttpReply{302, {{"Location", away}}, {}, 0, {}}}, {config}, 0, refused},
        {"a 307 on the site itself",
         {ok},
         {HttpReply{307, {{"Location", getConfig.toUtf8()}}, {}, 0, {}}, config},
         2,
         QStringLiteral("Creation of posters directory (if needed)")},
        {"a wait within the bound",
         {ok},
         {HttpReply{429, {{"Retry-After", "1"}}, {}, 0, {}}, config},
         2,
         QStringLiteral("Creation of posters directory (if needed)")},
        {"a second wait",
         {ok},
         {HttpReply{429, {{"Retry-After", "1"}}, {}, 0, {}}},
         2,
         QStringLiteral("The site asks the program to wait 1 s before its next request. Start publishing again "
                        "later.")},
        {"a wait past the bound",
         {ok},
         {HttpReply{429, {{"Retry-After", "3600"}}, {}, 0, {}}},
         1,
         QStringLiteral("The site asks the program to wait 3600 s before its next request. Start publishing again "
                        "later.")},
        {"a wait of no length",
         {ok},
         {HttpReply{429, {}, {}, 0, {}}},
         1,
         QStringLiteral("The site asks the program to wait before its next request. Start publishing again later.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        site.onSequence("GET", checkServer, c.checks);
        site.onSequence("POST", getConfig, c.configs);
        cvxPublishClient client;
        Recorder rec(client);
        cvxPublishSettings settings = settingsFor(site.baseUrl());
        settings.htaccess = true;
        settings.htIdentifiant = QStringLiteral("admin");
        settings.htMotDePasse = QStringLiteral("s3cret");
        ASSERT_TRUE(client.lancePublication(settings));
        ASSERT_TRUE(
            waitFor([&] { return rec.ended() || (!rec.lines.isEmpty() && rec.lines.last().second == c.last); }));
        ASSERT_FALSE(rec.lines.isEmpty());
        EXPECT_EQ(rec.lines.last().second, c.last) << linesText(rec.lines).toStdString();
        qsizetype configs = 0;
        for (const cvxTest::HttpRequest& request : site.requests()) {
            if (service(request) == u"get_config") {
                ++configs;
                EXPECT_EQ(body(request).value(u"code").toString(), kCode);
            }
        }
        EXPECT_EQ(configs, c.configRequests) << linesText(rec.lines).toStdString();
        client.Disconnect();
    }
    EXPECT_TRUE(otherHost.requests().isEmpty()) << "neither the code nor the login left for another host";
}

TEST(PublishClient, TheRetryAfterA429GoesNoEarlierThanTheSiteAsked)
{
    // A coarse timer is rounded to a whole second when it can be, up to a twentieth early: runs that
    // start across a second meet that rounding at every point of it. Every other run is told a date,
    // a whole second as HTTP writes it: wherever in its second a run starts, it waits until then.
    constexpr int kRuns = 20;
    constexpr int kSeconds = 3;
    HttpFixtureServer site;
    const HttpReply ok = HttpReply::ok("{\"status\":\"OK\"}", "application/json");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime date = now.addMSecs(1000 - now.time().msec()).addSecs(kSeconds);
    const QByteArray imfDate = QLocale::c().toString(date, u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
    const auto toldDate = [](int run) {
        return run % 2 == 1;
    };
    std::vector<std::unique_ptr<cvxPublishClient>> clients;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < kRuns; ++i) {
        const QByteArray retryAfter = toldDate(i) ? imfDate : QByteArray::number(kSeconds);
        site.onSequence("GET", QStringLiteral("/run%1/rest/api.php?rquest=check_server").arg(i),
                        {HttpReply{429, {{"Retry-After", retryAfter}}, {}, 0, {}}, ok});
        clients.push_back(std::make_unique<cvxPublishClient>());
        recorders.push_back(std::make_unique<Recorder>(*clients.back()));
        QTimer::singleShot(i * 1000 / kRuns, clients.back().get(), [&site, client = clients.back().get(), i] {
            EXPECT_TRUE(client->lancePublication(settingsFor(site.baseUrl() + QStringLiteral("/run%1").arg(i))));
        });
    }
    const auto requestsOf = [&site](int run) {
        const QByteArray path = "/run" + QByteArray::number(run) + "/rest/api.php?rquest=check_server";
        QList<cvxTest::HttpRequest> heard;
        for (const cvxTest::HttpRequest& r : site.requests()) {
            if (r.path == path)
                heard.append(r);
        }
        return heard;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            for (int i = 0; i < kRuns; ++i) {
                if (requestsOf(i).size() < 2)
                    return false;
            }
            return true;
        },
        30000));
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(toldDate(i) ? "Retry-After: " + imfDate.toStdString() : "Retry-After: 3");
        SCOPED_TRACE(i);
        const QList<cvxTest::HttpRequest> heard = requestsOf(i);
        ASSERT_EQ(heard.size(), 2);
        // Timed where the site sees it: the 429 goes out as soon as its request is in.
        if (toldDate(i))
            EXPECT_GE(heard[1].receivedAt, date) << heard[1].receivedAt.toString(Qt::ISODateWithMs).toStdString();
        else
            EXPECT_GE(heard[1].receivedMs - heard[0].receivedMs, kSeconds * 1000);
        EXPECT_TRUE(waitFor([&] {
            return recorders[i]->lines.contains(Line{1, QStringLiteral("The server is up and running!")});
        })) << linesText(recorders[i]->lines).toStdString();
        clients[i]->Disconnect();
    }
}
