#include "CommunGlobals.h"
#include "MPref2.h"
#include "WPublier.h"
#include "cvxAddressShapes.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFakeBrowser.h"
#include "cvxHttpFixtureServer.h"
#include "cvxLBProcessing.h"
#include "cvxMariaDbServer.h"
#include "cvxPhpSite.h"
#include "cvxQStringPrinter.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace cvxPublishTest;

namespace {

QStringList processingLines(const cvxLBProcessing* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

using cvxTest::waitFor;

// The page as chromium builds it, with every address but the local one unreachable.
QString chromiumDom(const QString& url)
{
    const QStringList args = {QStringLiteral("--headless"),
                              QStringLiteral("--no-sandbox"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"),
                              QStringLiteral("--user-data-dir=") + cvxTest::tempPath(QStringLiteral("chromium/")),
                              QStringLiteral("--virtual-time-budget=3000"),
                              QStringLiteral("--dump-dom"),
                              url};
    return QString::fromUtf8(cvxTest::execute(QStringLiteral("chromium"), args).output);
}

// The default profile "Films" on a new SQLite film database, publishing to the address.
QString useProfile(const QString& address, const QString& code)
{
    EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    profile.insert(QStringLiteral("database/filename"), file);
    EXPECT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    const std::pair<const char*, QString> values[] = {
        {"publication/url_site_publication", address},
        {"publication/code_acces", code},
        {"publication/repertoire_affiches", QStringLiteral("posters")},
        {"publication/db_table_films", QStringLiteral("movies")},
        {"publication/taille_affiches", QStringLiteral("150")},
        {"preferences_generales/format_dates", QStringLiteral("MM/JJ/AAAA")},
    };
    for (const auto& [key, value] : values)
        MPref2::PreferencesSetProfilValue(QLatin1String(key), value);
    return file;
}

qint64 addFilm(cvxDatabase& db, const QString& title, bool poster)
{
    cvxDBRecord film;
    film.SetValue(QStringLiteral("TitreVF"), title);
    film.SetValue(QStringLiteral("Genre"), QStringLiteral("Drame"));
    film.SetValue(QStringLiteral("Duree"), 101);
    if (poster) {
        QImage picture(300, 450, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        film.SetValue(QStringLiteral("Affiche"), picture);
    }
    return db.AddRecord(film);
}

// One run of the window as a user drives it: the preparation, then Publish when there is
// something to publish. beforePublish runs between the comparison and the click.
void run(WPublier& w, const std::function<void()>& beforePublish = {}, const std::function<void()>& afterList = {})
{
    const qsizetype start = w.LBProcess->count();
    w.lancePublication();
    ASSERT_TRUE(waitFor([&] { return w.PBPublier->isEnabled() || w.PBModifierReglages->isEnabled(); }))
        << processingLines(w.LBProcess).mid(start).join(u'\n').toStdString();
    if (afterList)
        afterList();
    ASSERT_TRUE(w.PBPublier->isEnabled()) << processingLines(w.LBProcess).mid(start).join(u'\n').toStdString();
    if (beforePublish)
        beforePublish();
    w.PBPublier->click();
    ASSERT_TRUE(waitFor([&] { return w.PBPublier->text() == u"Close" || w.PBModifierReglages->isEnabled(); }))
        << processingLines(w.LBProcess).mid(start).join(u'\n').toStdString();
    EXPECT_EQ(w.PBPublier->text(), u"Close") << processingLines(w.LBProcess).mid(start).join(u'\n').toStdString();
    EXPECT_EQ(processingLines(w.LBProcess).last(), u"End of publishing!");
    EXPECT_FALSE(w.PBTraitement->isVisible());
    EXPECT_FALSE(w.PBModifierReglages->isEnabled());
}

// The test starts the next run itself, which a finished window offers no way to do.
void again(WPublier& w)
{
    w.PBPublier->setText(QStringLiteral("Publish"));
}

void publishEndToEnd(bool mysql)
{
    using cvxTest::MariaDb;
    cvxPublishFields fields = sqliteFields();
    QString base;
    QStringList phpOptions;
    if (mysql) {
        base = MariaDb::createDatabase(QStringLiteral("pub"));
        ASSERT_FALSE(base.isEmpty());
        const QString user = QStringLiteral("pub_") + base.right(6);
        ASSERT_TRUE(MariaDb::sql(QStringLiteral("CREATE OR REPLACE USER '%1'@'localhost' IDENTIFIED BY 'pw'; "
                                                "GRANT ALL ON `%2`.* TO '%1'@'localhost';")
                                     .arg(user, base),
                                 {}, MariaDb::Login::Root)
                        .ok);
        cvxTest::atTestEnd([user] {
            (void)MariaDb::sql(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost';").arg(user), {},
                               MariaDb::Login::Root);
        });
        fields.mysql = true;
        fields.dbHost = QStringLiteral("localhost");
        fields.dbUser = user;
        fields.dbPassword = QStringLiteral("pw");
        fields.dbDatabase = base;
        phpOptions = {QStringLiteral("-d"), QStringLiteral("pdo_mysql.default_socket=") + MariaDb::socketPath()};
    }
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = generator(root, fields);
    ASSERT_TRUE(g->GenererFichiers());
    PhpServer server(root, phpOptions);
    ASSERT_TRUE(server.running());
    QString address = server.url();
    address.chop(1);

    const QString file = useProfile(address, fields.codeAcces);
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    Commun::currentDB = &db;
    cvxTest::atTestEnd([] { Commun::currentDB = nullptr; });
    const qint64 a = addFilm(db, QStringLiteral("Keep one"), true);
    const qint64 b = addFilm(db, QStringLiteral("Keep two"), true);
    const qint64 c = addFilm(db, QStringLiteral("Other"), false);
    const qint64 d = addFilm(db, QStringLiteral("Keep four"), true);
    ASSERT_GT(a, 0);

    // What the site holds and what the profile holds, each read by its own client.
    const QString siteFile = sqliteFile(root);
    auto siteRows = [&]() -> QString {
        const QString sql = QStringLiteral("SELECT ID, DateHeureMAJ, TitreVF FROM cvx_movies ORDER BY ID;");
        if (!mysql)
            return cvxTest::sqliteShell(siteFile, sql);
        QString text;
        for (const QStringList& row : MariaDb::sql(sql, base).rows())
            text += row.join(u'|') + u'\n';
        return text;
    };
    auto localRows = [&](const QString& where) {
        return cvxTest::sqliteShell(
            file, QStringLiteral("SELECT ID, DateHeureMAJ, TitreVF FROM films %1 ORDER BY ID;").arg(where));
    };
    auto poster = [&](qint64 id) -> QString {
        return root + QStringLiteral("posters/Cinovaxel_%1.jpg").arg(id, 5, 10, QLatin1Char('0'));
    };
    auto today = [] {
        return QDate::currentDate().toString(u"MM/dd/yyyy").toUtf8();
    };

    auto keep = std::make_shared<cvxDBSearch>();
    ASSERT_TRUE(keep->AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                                  QStringLiteral("Keep"), {}));
    WPublier w;
    w.setRecherches({{QStringLiteral("All"), nullptr}, {QStringLiteral("Keep"), keep}}, 0);

    // First run: every film goes.
    run(w);
    EXPECT_EQ(siteRows(), localRows({}));
    EXPECT_TRUE(
        processingLines(w.LBProcess).contains(u"Analyse completed. Add : 4, Update : 0, Remove : 0, Up to date : 0 "));
    EXPECT_TRUE(processingLines(w.LBProcess).contains(u"Keep one -> added"));
    EXPECT_EQ(QImage(poster(a)).size(), QSize(150, 225));
    EXPECT_TRUE(QFile::exists(poster(b)));
    EXPECT_FALSE(QFile::exists(poster(c)));
    EXPECT_EQ(cvxTest::readFile(root + QStringLiteral("update.txt")), today());
    cvxTest::grabToPng(&w, mysql ? QStringLiteral("WPublier-finished-mariadb") : QStringLiteral("WPublier-finished"));

    // Second run on the "Keep" search: b changed, c out of the search, d changed and then deleted
    // here after the comparison.
    (void)cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET TitreVF = 'Keep two again', "
                                                    "DateHeureMAJ = '2031-01-02 03:04:05' WHERE ID IN (%1, %2);")
                                         .arg(b)
                                         .arg(d));
    const QString siteD = siteRows().split(u'\n').filter(QRegularExpression(QStringLiteral("^%1\\|").arg(d))).value(0);
    ASSERT_FALSE(siteD.isEmpty());
    w.setRecherches({{QStringLiteral("All"), nullptr}, {QStringLiteral("Keep"), keep}}, 1);
    again(w);
    run(w, [&] {
        EXPECT_TRUE(processingLines(w.LBProcess)
                        .contains(u"Analyse completed. Add : 0, Update : 2, Remove : 1, Up to date : 1 "));
        (void)cvxTest::sqliteShell(file, QStringLiteral("DELETE FROM films WHERE ID = %1;").arg(d));
    });
    const QStringList log = processingLines(w.LBProcess);
    EXPECT_TRUE(log.contains(u"Keep two again -> updated"));
    EXPECT_TRUE(log.contains(QStringLiteral("ID %1 -> deleted").arg(c)) || log.contains(u"Other -> deleted"));
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^SQL error : "))).size(), 1);
    EXPECT_EQ(siteRows(), localRows(QStringLiteral("WHERE TitreVF LIKE '%Keep%'")) + siteD + u'\n');
    EXPECT_FALSE(QFile::exists(poster(c)));

    // Third run, forced: every poster is written again, the stray one goes, and so does d.
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("posters/Cinovaxel_99999.jpg"), "stray"));
    again(w);
    run(w, {}, [&] {
        w.CBForcerMAJ->setChecked(true);
        EXPECT_EQ(processingLines(w.LBProcess).last(), u"Ready to publish!");
    });
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("posters/Cinovaxel_99999.jpg")));
    EXPECT_TRUE(QFile::exists(poster(a)));
    EXPECT_TRUE(QFile::exists(poster(b)));
    EXPECT_FALSE(QFile::exists(poster(d)));
    EXPECT_EQ(siteRows(), localRows(QStringLiteral("WHERE TitreVF LIKE '%Keep%'")));
    EXPECT_EQ(cvxTest::readFile(root + QStringLiteral("update.txt")), today());

    // The site's list page shows what was published.
    if (!mysql) {
        const QString dom = chromiumDom(server.url(QStringLiteral("index.php")));
        EXPECT_TRUE(dom.contains(u"Keep one"));
        EXPECT_TRUE(dom.contains(u"Keep two again"));
        EXPECT_FALSE(dom.contains(u"Keep four"));
        EXPECT_TRUE(dom.contains(u"Last updated on " + QString::fromUtf8(today())));
    }

    // Close ends the window and sends nothing.
    w.PBPublier->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

} // namespace

TEST(PublishEndToEnd, SqliteSite)
{
    publishEndToEnd(false);
}

TEST(PublishEndToEnd, MariaDbSite)
{
    CVX_REQUIRE_MARIADB();
    publishEndToEnd(true);
}

TEST(PublishEndToEnd, FailedRunOffersTheSettingsAgain)
{
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = generator(root, sqliteFields());
    ASSERT_TRUE(g->GenererFichiers());
    PhpServer server(root);
    ASSERT_TRUE(server.running());
    QString address = server.url();
    address.chop(1);
    (void)useProfile(address, QStringLiteral("not-the-code"));
    WPublier w;
    w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
    w.lancePublication();
    ASSERT_TRUE(waitFor([&] { return w.PBModifierReglages->isEnabled(); }));
    EXPECT_EQ(processingLines(w.LBProcess).mid(processingLines(w.LBProcess).size() - 3),
              (QStringList{QStringLiteral("Access identifier incorrect."),
                           QStringLiteral("Change the settings and start publishing again"),
                           QStringLiteral("Make sure your FTP software performs transfers in binary mode")}));
    EXPECT_FALSE(w.PBTraitement->isVisible());
    EXPECT_EQ(w.client()->etapeControle, 1);
    EXPECT_EQ(w.STPubURLSite->text(), address);
    for (const QString& line : processingLines(w.LBProcess))
        EXPECT_FALSE(line.contains(u"not-the-code"));
    cvxTest::grabToPng(&w, QStringLiteral("WPublier-failed"));
    // Publish starts a new run, without opening the window again.
    const qsizetype lines = w.LBProcess->count();
    ASSERT_TRUE(w.PBPublier->isEnabled());
    w.PBPublier->click();
    ASSERT_TRUE(waitFor([&] { return w.PBPublier->isEnabled() && w.LBProcess->count() > lines; }));
    EXPECT_EQ(processingLines(w.LBProcess).mid(lines).count(u"Access identifier incorrect."), 1);
}

TEST(PublishEndToEnd, OneWindowAtATime)
{
    QWidget parent;
    QPointer<WPublier> first = WPublier::instance(&parent);
    EXPECT_EQ(WPublier::instance(&parent), first.data());
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    WPublier* second = WPublier::instance(&parent);
    EXPECT_NE(second, nullptr);
    delete second;
}

TEST(PublishEndToEnd, OpeningStartsOneRunAndCancelDropsIt)
{
    cvxTest::HttpFixtureServer server;
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"),
              cvxTest::HttpReply{200, {}, "{\"status\":\"OK\"}", 0, {}});
    // The configuration is late: Cancel comes while it is out.
    server.on("POST", QStringLiteral("/rest/api.php?rquest=get_config"),
              cvxTest::HttpReply{200, {}, "<html>not JSON</html>", 600, {}});
    (void)useProfile(server.baseUrl(), QStringLiteral("c0de"));
    WPublier w;
    w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
    w.show();
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().at(0).path, "/rest/api.php?rquest=check_server");
    EXPECT_FALSE(w.TimerLancement->isActive());
    w.PBAnnuler->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.client()->isBusy());
    const QStringList before = processingLines(w.LBProcess);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One run only, and the late answer is never read: no message box, no line.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(processingLines(w.LBProcess), before);
    EXPECT_EQ(before.count(u"Checking webserver access."), 1);
    EXPECT_EQ(before.last(), u"Checking configuration");
}

TEST(PublishEndToEnd, AnswerThatIsNoJsonIsShownThenTheRunStops)
{
    cvxTest::HttpFixtureServer server;
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"),
              cvxTest::HttpReply{200, {}, "{\"status\":\"OK\"}", 0, {}});
    server.on("POST", QStringLiteral("/rest/api.php?rquest=get_config"),
              cvxTest::HttpReply{200, {}, "Warning: something\n{\"status\":\"OK\"}", 0, {}});
    (void)useProfile(server.baseUrl(), QStringLiteral("c0de"));
    WPublier w;
    w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
    QString shown;
    auto* watch = new QTimer(&w);
    QObject::connect(watch, &QTimer::timeout, [&shown, watch] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                shown = box->text();
                watch->stop();
                box->accept();
            }
        }
    });
    watch->start(20);
    w.lancePublication();
    ASSERT_TRUE(waitFor([&] { return w.PBModifierReglages->isEnabled(); }));
    EXPECT_EQ(shown, u"Error in JSON file received");
    EXPECT_EQ(processingLines(w.LBProcess).last(), u"Checking configuration");
    EXPECT_FALSE(w.PBTraitement->isVisible());
    EXPECT_EQ(w.client()->etapeControle, 1);
}

namespace {

// A site that answers the preparation, with no film of its own.
void answerThePreparation(cvxTest::HttpFixtureServer& server)
{
    const auto json = [](const QByteArray& body) {
        return cvxTest::HttpReply::ok(body, "application/json");
    };
    server.on("GET", QStringLiteral("/rest/api.php?rquest=check_server"), json("{\"status\":\"OK\"}"));
    server.on("POST", QStringLiteral("/rest/api.php?rquest=get_config"),
              json("{\"POSTERS_DIRECTORY\":\"posters\",\"DB_TABLE\":\"cvx_movies\",\"API_VERSION\":\"1.1.0\","
                   "\"PHP_VERSION\":\"8.2.7\"}"));
    server.on("POST", QStringLiteral("/rest/api.php?rquest=create_poster_directory"), json("{\"status\":\"OK\"}"));
    server.on("POST", QStringLiteral("/rest/api.php?rquest=create_table"), json("{\"status\":\"OK\"}"));
    server.on("POST", QStringLiteral("/rest/api.php?rquest=get_movie_list"), json("{\"status\":\"OK\"}"));
}

qsizetype requestsOf(const cvxTest::HttpFixtureServer& server, const QByteArray& service)
{
    qsizetype n = 0;
    for (const cvxTest::HttpRequest& request : server.requests())
        n += request.path.endsWith(QByteArray(QByteArray("rquest=") + service)) ? 1 : 0;
    return n;
}

} // namespace

// However the films' run ends, Publish and the options come back without opening the window again;
// Publish then starts over from the site's list, which the run left unknown, and a changed option
// waits for that list.
TEST(PublishEndToEnd, AFailedPublishingRunGivesPublishAndTheOptionsBack)
{
    const auto filmAnswer = cvxTest::HttpReply::ok("{\"action\":\"ADD\",\"TitreVF\":\"One\",\"ID\":\"1\"}");
    cvxTest::HttpReply cut;
    cut.fault = cvxTest::HttpReply::Fault::CloseWithoutAnswer;
    const cvxTest::HttpReply refusal{424, {}, "{\"error_code\":\"300\"}", 0, {}};
    const struct
    {
        const char* name;
        std::optional<cvxTest::HttpReply> secondFilm; // none: the site is gone before Publish
    } ends[] = {{"the connection cut", cut}, {"the site refuses the film", refusal}, {"the site gone", std::nullopt}};
    const QString file = useProfile(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("c0de"));
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    Commun::currentDB = &db;
    cvxTest::atTestEnd([] { Commun::currentDB = nullptr; });
    ASSERT_GT(addFilm(db, QStringLiteral("One"), false), 0);
    ASSERT_GT(addFilm(db, QStringLiteral("Two"), false), 0);
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        auto server = std::make_unique<cvxTest::HttpFixtureServer>();
        answerThePreparation(*server);
        if (end.secondFilm)
            server->onSequence("POST", QStringLiteral("/rest/api.php?rquest=publish"), {filmAnswer, *end.secondFilm});
        MPref2::PreferencesSetProfilValue(QStringLiteral("publication/url_site_publication"), server->baseUrl());
        WPublier w;
        w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
        w.lancePublication();
        ASSERT_TRUE(waitFor([&] { return w.PBPublier->isEnabled(); }))
            << processingLines(w.LBProcess).join(u'\n').toStdString();
        if (!end.secondFilm)
            server.reset();
        w.PBPublier->click();
        ASSERT_TRUE(waitFor([&] { return w.PBModifierReglages->isEnabled(); }))
            << processingLines(w.LBProcess).join(u'\n').toStdString();

        const QStringList log = processingLines(w.LBProcess);
        EXPECT_EQ(w.PBPublier->text(), u"Publish");
        EXPECT_TRUE(w.PBPublier->isEnabled()) << log.join(u'\n').toStdString();
        EXPECT_TRUE(w.CBForcerMAJ->isEnabled());
        EXPECT_TRUE(w.PBRecherche->isEnabled());
        EXPECT_TRUE(w.STPublier->isEnabled());
        EXPECT_FALSE(w.PBTraitement->isVisible());
        cvxTest::grabToPng(&w, QStringLiteral("WPublier-failed-publishing"));

        // The option is kept for the next run, compared with a list that is no longer the site's.
        w.CBForcerMAJ->setChecked(true);
        EXPECT_EQ(processingLines(w.LBProcess), log);
        EXPECT_TRUE(w.PBPublier->isEnabled());

        const qsizetype published = server ? requestsOf(*server, "publish") : 0;
        w.PBPublier->click();
        EXPECT_FALSE(w.PBPublier->isEnabled());
        ASSERT_TRUE(waitFor([&] { return w.PBPublier->isEnabled(); }))
            << processingLines(w.LBProcess).join(u'\n').toStdString();
        const QStringList next = processingLines(w.LBProcess).mid(log.size());
        ASSERT_FALSE(next.isEmpty());
        EXPECT_EQ(next.first(), u"Start of Preprocessing");
        if (server) {
            // The new run asked the site again and waits for the user's go.
            EXPECT_EQ(next.last(), u"Ready to publish!") << next.join(u'\n').toStdString();
            EXPECT_EQ(requestsOf(*server, "check_server"), 2);
            EXPECT_EQ(requestsOf(*server, "get_movie_list"), 2);
            EXPECT_EQ(requestsOf(*server, "publish"), published);
        }
        // On a site still gone, that run's end gives Publish back too.
        EXPECT_TRUE(w.CBForcerMAJ->isEnabled());
    }
}

// A site's address may hold a login and a key, typed as they are: neither shows in the window, in
// its label or any line, and the settings file keeps them sealed. Each address fails where its
// line names it; the site gets the service's path inside its own address, its query kept; a click
// on the label opens the address as stored, without its login, never the label's text.
TEST(PublishEndToEnd, TheSitesLoginAndKeyShowNowhere)
{
    cvxTest::HttpFixtureServer server;
    server.setFallback(cvxTest::HttpReply{404, {}, {}, 0, {}});
    cvxTest::FakeBrowser browser;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString site = "http://" + host;
    const QStringList secrets = {QStringLiteral("pguser"), QStringLiteral("SECRET1"), QStringLiteral("K3Y"),
                                 QStringLiteral("PAGE"),   QStringLiteral("CR#E"),    QStringLiteral("SEC12"),
                                 QStringLiteral("F7AG"),   cvxTest::kShapePassword};
    const QString notFound = QStringLiteral("REST error (HTTP error 404 - Not Found)");
    const QString refused = QStringLiteral("Error Only http and https addresses can be requested: ");
    struct Case
    {
        QString address;
        QString shown;  // the label
        QString told;   // the last line
        QString asked;  // what the site got, when a request reached it
        QString opened; // what a click on the label opens, when anything
    };
    std::vector<Case> cases;
    // Typed without their "//", they name no site: no more than their scheme shows.
    for (const cvxTest::AddressShape& shape : cvxTest::AddressesWithoutAuthority(host + "/site"))
        cases.push_back({shape.typed, shape.shown, refused + shape.named, {}, {}});
    cases.insert(
        cases.end(),
        {
            // The site answers 404: the line names the request, without the site's login and key.
            {"http://pguser:SECRET1@" + host + "/site?key=K3Y", site + "/site", notFound,
             "/site/rest/api.php?key=K3Y&rquest=check_server", site + "/site?key=K3Y"},
            // A password with a '/' makes no address Qt can read: no more than its host shows.
            {"http://pguser:PAGE/SECRET1@" + host + "/site", "http://127.0.0.1", refused + "http://127.0.0.1", {}, {}},
            {QStringLiteral("http://pguser:SECRET1@nohost.invalid/site?key=K3Y"),
             QStringLiteral("http://nohost.invalid/site"),
             QStringLiteral("DNS unresolved name Check the website URL for publishing ( http://nohost.invalid/site)"),
             {},
             QStringLiteral("http://nohost.invalid/site?key=K3Y")},
            // '?', '#' and '@' in the password, as typed: where its host begins can't be told.
            {"https://pguser:SE?CR#E@T1@" + host + "/site#K3Y", "https://", refused + "https://", {}, {}},
            {site + "/x?key=K3Y#F7AG", site + "/x", notFound, "/x/rest/api.php?key=K3Y&rquest=check_server",
             site + "/x?key=K3Y#F7AG"},
            // A scheme counts only at the start.
            {"u:SEC12@" + host + "/x?r=http://y", host + "/x", refused + host + "/x/rest/api.php", {}, {}},
            {"http://pguser:SECRET1%40" + host + "/site", "http://127.0.0.1", refused + "http://127.0.0.1", {}, {}},
            {"http://pguser:SECRET1\uFF20" + host + "/site", "http://127.0.0.1", refused + "http://127.0.0.1", {}, {}},
            // A '@' in the path is no login; it comes last, so that an address opened by a row
            // before that opens none would show here.
            {site + "/@me/site", site + "/@me/site", notFound, "/@me/site/rest/api.php?rquest=check_server",
             site + "/@me/site"},
        });
    (void)useProfile(QString(), QStringLiteral("c0de"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        server.clearRequests();
        browser.forget();
        MPref2::PreferencesSetProfilValue(QStringLiteral("publication/url_site_publication"), c.address);
        WPublier w;
        w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
        w.lancePublication();
        ASSERT_TRUE(waitFor([&] { return w.PBModifierReglages->isEnabled(); }, 30000));
        const QStringList lines = processingLines(w.LBProcess);
        EXPECT_EQ(w.STPubURLSite->text(), c.shown);
        EXPECT_EQ(lines.last(), c.told) << lines.join(u'\n').toStdString();
        for (const QString& secret : secrets) {
            EXPECT_FALSE(w.STPubURLSite->text().contains(secret));
            for (const QString& line : lines)
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
        QStringList asked;
        for (const auto& request : server.requests())
            asked << QString::fromUtf8(request.path);
        EXPECT_EQ(asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        if (!c.asked.isEmpty()) {
            // The line names the request by the site's address as shown, then the service.
            const QString named = c.shown.section(u'?', 0, 0) + "/rest/api.php?rquest=check_server";
            EXPECT_TRUE(lines.contains(named)) << lines.join(u'\n').toStdString();
        }
        QTest::mouseClick(w.STPubURLSite, Qt::LeftButton, {}, QPoint(5, 5));
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(browser.opened(1), QStringList{c.opened});
        }
        if (c.address.contains(u"PAGE/"))
            cvxTest::grabToPng(&w, QStringLiteral("WPublier-no-login"));

        // Kept sealed in the file, and read back as set.
        ASSERT_TRUE(MPref2::PreferencesWrite());
        const QByteArray file =
            cvxTest::readFile(MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml"));
        // Sealed, a value is random text in base64's letters, where a short secret shows now and then
        // by chance: the file without its sealed values holds no secret, and the address's value is
        // not the address.
        const qsizetype from = file.indexOf("<url_site_publication>");
        const qsizetype to = file.indexOf("</url_site_publication>", from);
        ASSERT_TRUE(from >= 0 && to > from);
        const QByteArray sealed = file.mid(from, to - from);
        const QByteArray rest =
            QString::fromUtf8(file)
                .replace(QRegularExpression(QStringLiteral("cvxs1:[A-Za-z0-9+/=]*")), QStringLiteral("cvxs1:"))
                .toUtf8();
        for (const QString& secret : secrets)
            EXPECT_FALSE(rest.contains(secret.toUtf8())) << secret.toStdString();
        EXPECT_FALSE(sealed.contains(c.address.toUtf8())) << sealed.toStdString();
        ASSERT_TRUE(MPref2::PreferencesRead());
        EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")), c.address);
    }
}
