#include "WRechercheVersion.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "WNouvelleVersion.h"
#include "cvxAddressShapes.h"
#include "cvxDarkGrab.h"
#include "cvxFakeAppServices.h"
#include "cvxHttpFixtureServer.h"
#include "cvxPictureChecks.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxTinyProxy.h"
#include "cvxUpdateServer.h"
#include "cvxVersionCheck.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <vector>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

QByteArray versionFile(const char* version2)
{
    QByteArray file = "<?xml version=\"1.0\"?><cinovaxel><versioncomplete>x</versioncomplete>";
    if (version2)
        file += QByteArray("<version2>") + version2 + "</version2>";
    return file + "<informations_html_en>&lt;p&gt;Notes&lt;/p&gt;</informations_html_en></cinovaxel>";
}

class VersionWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kUrlServeurMiseAJour), server.baseUrl());
        app.mainWindow = &main;
    }
    void TearDown() override
    {
        WNouvelleVersion::instance()->close();
        cvxTexts::setInterfaceLanguage({});
    }

    // Version 3.10.0, as a final build or as the development build 2.
    static cvxBuildInfo build(bool beta)
    {
        return {QStringLiteral("3.10.0"), beta ? cvxBuildInfo::kStadeDeveloppement : 0, beta ? 2 : 0};
    }

    // Shows the window of a build and waits until it closes or shows its result page; true when it
    // closed.
    bool run(QPointer<WRechercheVersion>& window, const cvxBuildInfo& version = build(false))
    {
        // The window closed by the last run goes with the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = new WRechercheVersion(&main, version);
        window->show();
        EXPECT_TRUE(cvxTest::waitFor([&] { return !window || window->PagePanel1->currentIndex() != 0; }))
            << "neither closed nor showed a result";
        return !window;
    }

    HttpFixtureServer server;
    // The main window the check stands over, and the application that keeps what it found.
    QWidget main;
    cvxTest::FakeAppServices app;
};

} // namespace

TEST_F(VersionWindow, PublishedVersionsAgainstTheRunningOneInFinalAndBetaBuilds)
{
    const struct
    {
        const char* published;
        bool newer;
    } versions[] = {
        {"3.11.0", true}, {"3.10.0", false}, {"3.9.9", false}, {"4", true}, {"3.10.0.7", false}, {nullptr, false},
    };
    const struct
    {
        bool beta;
        const char* path;
        const char* referer;
        const char* userAgent;
    } builds[] = {
        {false, "/cvx_version.xml", "Cinovaxel_PC_3_10_0", "Windows; CINOVAXEL; 3.10.0"},
        {true, "/cvx_version_DEVELOPPEMENT.xml", "Cinovaxel_PC_3_10_0_2", "Windows; CINOVAXEL; 3.10.0.2"},
    };
    for (const auto& build : builds) {
        for (const auto& version : versions) {
            SCOPED_TRACE(std::string(build.path) + " " + (version.published ? version.published : "no version2"));
            server.clearRequests();
            server.on("GET", QLatin1String(build.path), HttpReply::ok(versionFile(version.published), "text/xml"));
            app.versionNews.VersionAffiche = true;
            QPointer<WRechercheVersion> window;
            EXPECT_EQ(run(window, VersionWindow::build(build.beta)), version.newer);
            EXPECT_EQ(app.versionNews.VersionAffiche, version.newer);
            EXPECT_EQ(app.versionNews.VersionDisponible, QString::fromLatin1(version.published));
            EXPECT_EQ(app.versionNews.VersionInfoHTML, QStringLiteral("<p>Notes</p>"));
            ASSERT_EQ(server.requests().size(), 1);
            const cvxTest::HttpRequest& request = server.requests().first();
            EXPECT_EQ(request.path, QByteArray(build.path));
            EXPECT_EQ(request.header("Referer"), QByteArray(build.referer));
            EXPECT_EQ(request.header("User-Agent"), QByteArray(build.userAgent));
            if (window) {
                EXPECT_EQ(window->STMessage->text(), QStringLiteral("Cinovaxel is up-to-date!"));
                EXPECT_TRUE(window->isVisible());
                if (!build.beta && version.published && QByteArray(version.published) == "3.10.0")
                    cvxTest::grabToPng(window, QStringLiteral("WRechercheVersion-uptodate"));
                window->close();
            }
        }
    }
    EXPECT_TRUE(QFile::exists(MPref2::PreferencesGetTemporaryFolder() + QStringLiteral("/cinovaxel_version.xml")));
}

// The message says why, never a code alone.
TEST_F(VersionWindow, EveryFailedAnswerShowsTheErrorAndEmptiesTheAvailableVersion)
{
    const struct
    {
        const char* name;
        HttpReply reply;
        const char* reason;
    } failures[] = {
        {"404", HttpReply{404, {}, "<html>none</html>", 0, {}}, "HTTP status 404"},
        {"500", HttpReply{500, {}, versionFile("9.0.0"), 0, {}}, "HTTP status 500"},
        {"cut-off body", HttpReply{200, {}, versionFile("9.0.0"), 0, HttpReply::Fault::TruncatedBody}, nullptr},
        {"closed connection", HttpReply{200, {}, {}, 0, HttpReply::Fault::CloseWithoutAnswer}, nullptr},
        {"HTML page", HttpReply::ok("<html><body>Hello<br></body>", "text/html"), nullptr},
        {"empty body", HttpReply::ok({}, "text/xml"), nullptr},
    };
    const QRegularExpression shape(QStringLiteral("^Unable to check the version \\((.+)\\)$"));
    const QRegularExpression number(QStringLiteral("^[-0-9 ]*$"));
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        server.on("GET", QStringLiteral("/cvx_version.xml"), failure.reply);
        app.versionNews.VersionDisponible = QStringLiteral("2.0.0");
        QPointer<WRechercheVersion> window;
        ASSERT_FALSE(run(window));
        const QString message = window->STMessage->text();
        const QRegularExpressionMatch parts = shape.match(message);
        ASSERT_TRUE(parts.hasMatch()) << message.toStdString();
        EXPECT_FALSE(number.match(parts.captured(1)).hasMatch()) << message.toStdString();
        if (failure.reason) {
            EXPECT_EQ(parts.captured(1).toStdString(), failure.reason);
        }
        EXPECT_TRUE(app.versionNews.VersionDisponible.isEmpty());
        EXPECT_FALSE(app.versionNews.VersionAffiche);
        if (QByteArray(failure.name) == "404")
            cvxTest::grabToPng(window, QStringLiteral("WRechercheVersion-error"));
        if (QByteArray(failure.name) == "HTML page")
            cvxTest::grabToPng(window, QStringLiteral("WRechercheVersion-error-long"));
        window->close();
    }
}

TEST_F(VersionWindow, CancelAbandonsTheRequestAndASecondNewerCheckRaisesTheSameWindow)
{
    // The menu command checks the running program's version.
    const QString path = QLatin1Char('/') + cvxVersionCheck::RemoteFileName(cvxBuildInfo().Developpement());
    server.on("GET", path, HttpReply{200, {}, versionFile("9.0.0"), 1500, {}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPointer<WRechercheVersion> window = WRechercheVersion::instance();
    window->show();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(window->PagePanel1->currentIndex(), 0);
    cvxTest::grabToPng(window, QStringLiteral("WRechercheVersion-searching"));
    window->PBAnnuler_Action();
    // Once the connection is closed, the late answer can never be read.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    EXPECT_FALSE(app.versionNews.VersionAffiche);
    EXPECT_TRUE(app.versionNews.VersionDisponible.isEmpty() ||
                app.versionNews.VersionDisponible != QStringLiteral("9.0.0"));

    server.on("GET", path, HttpReply::ok(versionFile("9.0.0"), "text/xml"));
    ASSERT_TRUE(WRechercheVersion::AideVerifierMisesAJour());
    WNouvelleVersion* first = WNouvelleVersion::instance();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->StaticText3->text(), QStringLiteral("Cinovaxel v9.0.0 is avalaible."));

    server.on("GET", path, HttpReply::ok(versionFile("9.1.0"), "text/xml"));
    ASSERT_TRUE(WRechercheVersion::AideVerifierMisesAJour());
    EXPECT_EQ(WNouvelleVersion::instance(), first);
    EXPECT_EQ(first->StaticText3->text(), QStringLiteral("Cinovaxel v9.0.0 is avalaible.")) << "kept its content";
    EXPECT_EQ(app.versionNews.VersionDisponible, QStringLiteral("9.1.0"));
}

TEST(NewVersionLine, AlwaysShowsThreeFieldsOfThePublishedVersion)
{
    const struct
    {
        const char* published;
        const char* shown;
    } cases[] = {{"3.11.0", "v3.11.0"}, {"3.11", "v3.11."}, {"3.11.0.2", "v3.11.0"}, {"", "v.."}, {"4", "v4.."}};
    for (const auto& c : cases)
        EXPECT_EQ(WNouvelleVersion::VersionLabel(QLatin1String(c.published)), QLatin1String(c.shown)) << c.published;
}

// The proxy settings are read from the global settings just before the request.
TEST_F(VersionWindow, TheCheckGoesThroughTheProxyTheSettingsName)
{
    cvxTest::TinyProxy proxy;
    ASSERT_TRUE(proxy.ready());
    server.on("GET", QStringLiteral("/cvx_version.xml"), HttpReply::ok(versionFile("99.0.0"), "text/xml"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/URL"), QStringLiteral("127.0.0.1"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/port"), qint64(proxy.port()));

    for (const bool useProxy : {true, false}) {
        SCOPED_TRACE(useProxy ? "proxy" : "direct");
        MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/utiliser_proxy"), useProxy);
        server.clearRequests();
        const qsizetype logBefore = proxy.log().size();
        app.versionNews.VersionAffiche = false;
        QPointer<WRechercheVersion> window;
        EXPECT_TRUE(run(window)) << "a newer version closes the window";
        EXPECT_TRUE(app.versionNews.VersionAffiche);
        EXPECT_EQ(app.versionNews.VersionDisponible, QStringLiteral("99.0.0"));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().first().path, QByteArray("/cvx_version.xml"));
        EXPECT_EQ(server.requests().first().header("Via").contains("tinyproxy"), useProxy);
        EXPECT_EQ(proxy.log().mid(logBefore).contains("/cvx_version.xml"), useProxy);
        WNouvelleVersion::instance()->close();
    }
}

// A proxy whose name does not resolve is what the message names, without the login typed before it.
TEST_F(VersionWindow, AnUnknownProxyIsNamedWithoutItsLogin)
{
    server.on("GET", QStringLiteral("/cvx_version.xml"), HttpReply::ok(versionFile("99.0.0"), "text/xml"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/utiliser_proxy"), true);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/URL"), QStringLiteral("pxuser:PXSECRET@noproxy.invalid"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/port"), qint64(3128));
    QPointer<WRechercheVersion> window;
    ASSERT_FALSE(run(window));
    EXPECT_EQ(window->STMessage->text(), u"Unable to check the version (Proxy noproxy.invalid:3128 not found)");
    EXPECT_TRUE(server.requests().isEmpty());
    window->close();
}

TEST_F(VersionWindow, DarkScreenshotsOfTheSearchResultAndError)
{
    const cvxTest::DarkAppearance dark;
    const struct
    {
        const char* name;
        HttpReply reply;
    } shots[] = {
        {"WRechercheVersion-uptodate-dark", HttpReply::ok(versionFile("3.10.0"), "text/xml")},
        {"WRechercheVersion-error-dark", HttpReply{404, {}, "<html>none</html>", 0, {}}},
    };
    for (const auto& shot : shots) {
        server.on("GET", QStringLiteral("/cvx_version.xml"), shot.reply);
        QPointer<WRechercheVersion> window;
        ASSERT_FALSE(run(window));
        EXPECT_FALSE(cvxTest::grabToPngChecked(window, QLatin1String(shot.name), true).isEmpty());
        window->close();
    }
}

// An update address that can't be read is named in the message by no more than its host: nothing
// tells where its login ends. One typed without its "//" is named by no more than its scheme.
TEST_F(VersionWindow, AMalformedAddressIsNamedWithoutItsLogin)
{
    const QString port = QString::number(server.port());
    struct Case
    {
        QString address;
        QString named;
    };
    std::vector<Case> cases = {
        {"http://updater:s3cret@127.0.0.1:99999/maj", QStringLiteral("http://127.0.0.1")},
        {QStringLiteral("http://[::1/maj"), QStringLiteral("http://[::1")},
        {"https://updater:s3/cret@127.0.0.1:" + port + "/maj", QStringLiteral("https://127.0.0.1")},
        {"http://updater:s3cret%40127.0.0.1:" + port + "/maj", QStringLiteral("http://127.0.0.1")},
    };
    for (const cvxTest::AddressShape& shape : cvxTest::AddressesWithoutAuthority("127.0.0.1:" + port + "/maj"))
        cases.push_back({shape.typed, shape.named});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kUrlServeurMiseAJour), c.address);
        QPointer<WRechercheVersion> window;
        ASSERT_FALSE(run(window));
        EXPECT_EQ(window->STMessage->text(),
                  "Unable to check the version (Only http and https addresses can be requested: " + c.named + ")");
        EXPECT_FALSE(window->STMessage->text().contains(cvxTest::kShapePassword));
        if (&c == &cases.front())
            cvxTest::grabToPng(window, QStringLiteral("WRechercheVersion-malformed"));
        window->close();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// Once the check has its result, Escape closes the window, as Close does.
TEST_F(VersionWindow, EscapeClosesTheResult)
{
    const struct
    {
        const char* name;
        HttpReply reply;
    } results[] = {
        {"up to date", HttpReply::ok(versionFile("3.10.0"), "text/xml")},
        {"error", HttpReply{404, {}, "<html>none</html>", 0, {}}},
    };
    for (const auto& result : results) {
        SCOPED_TRACE(result.name);
        server.on("GET", QStringLiteral("/cvx_version.xml"), result.reply);
        QPointer<WRechercheVersion> window;
        ASSERT_FALSE(run(window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_EQ(window->PagePanel1->currentIndex(), 1);
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Escape);
        EXPECT_TRUE(cvxTest::waitFor([&] { return !window || !window->isVisible(); }));
    }
}
