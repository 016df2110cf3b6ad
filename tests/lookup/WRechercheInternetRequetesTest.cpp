/*
 * Runs searches from the lookup window in edit mode against a local HTTP server, and checks both
 * the request sent and what the form shows afterwards. The service's address is a preference, so
 * pointing it at the server is enough to redirect the window. Delayed answers keep a request open
 * long enough to look at the buttons or to press Stop. The go button doubles as the idle signal:
 * it is disabled while a search runs and enabled again when it ends.
 */
#include "WRechercheInternet.h"

#include "MPref2.h"
#include "MPref2TestSupport.h"
#include "cvxHttpFixtureServer.h"
#include "cvxLookupRequests.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

// The lookup window in edit mode on TMDb in English, whose address is the fixture server's.
class LookupWindowRequests : public testing::Test
{
protected:
    void SetUp() override
    {
        cvxSettingsTest::initStore();
        // The cache is static and outlives a test; an answer kept from an earlier one could spare
        // the request that the server is meant to count.
        ScriptRecherche::FileCache.clear();
        MPref2::PreferencesSetGlobalValue(QStringLiteral("recherche_internet/url_tmdb"), server.baseUrl());
        MPref2::PreferencesSetGlobalValue(QStringLiteral("recherche_internet/cle_api_tmdb"),
                                          QStringLiteral("0123456789abcdef0123456789abcdef"));
        w = WRechercheInternet::instance();
        w->setModeRecherche(QStringLiteral("Edition"));
        cvxLookupEdition film;
        film.textes.insert(QStringLiteral("TitreVF"), QStringLiteral("Alien"));
        w->setValeursActuelles(film);
        w->show();
        // No profile is added in this fixture, so the source is set straight on the session once
        // the window is up.
        w->session.siteDeRechercheCourant = QStringLiteral("#TMDB_EN");
    }

    void TearDown() override
    {
        // Asks for the open instance and does not use w, which would dangle if the window had
        // already been destroyed.
        if (WRechercheInternet* ouverte = WRechercheInternet::openInstance())
            delete ouverte;
    }

    // Presses the go button and waits until the form is idle again.
    void chercher()
    {
        // While a search runs the button is disabled and the click does nothing, so the call then
        // only waits for that search to end.
        QTest::mouseClick(w->PBGo, Qt::LeftButton);
        EXPECT_TRUE(cvxTest::waitFor([&] { return w->PBGo->isEnabled(); })) << "the search never ended";
    }

    HttpFixtureServer server;
    WRechercheInternet* w = nullptr;
};

} // namespace

TEST_F(LookupWindowRequests, GoButtonSendsTheSearchAndTheStatusLineShowsItsAnswer)
{
    // The answer is held back for 300 ms, which leaves time to see the form in its running state.
    server.on("GET", QStringLiteral("/3/search/movie"), HttpReply{404, {}, "{}", 300, {}});
    w->EFUrl->setText(QStringLiteral("Alien"));
    w->EFAnnee->setText(QStringLiteral("1979"));
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    EXPECT_FALSE(w->PBGo->isEnabled()) << "the form runs while the request is out";
    EXPECT_TRUE(w->PBStop->isEnabled());
    // The search is still out, so this waits for it and starts no other; the single request
    // counted below confirms it.
    chercher();
    ASSERT_EQ(server.requests().size(), 1);
    // The whole path is compared, so the order of the parameters counts as well as their values.
    EXPECT_EQ(server.requests()[0].path,
              QByteArray("/3/search/movie?language=en&api_key=0123456789abcdef0123456789abcdef&query=Alien&year=1979"));
    EXPECT_TRUE(w->PBGo->isEnabled());
    EXPECT_FALSE(w->PBStop->isEnabled());
    EXPECT_EQ(w->STEtatListe->text(), QStringLiteral("Page not found"));
    cvxTest::grabToPng(w, QStringLiteral("lookup-window-404"));
}

TEST_F(LookupWindowRequests, StopEndsTheTransferAndASocketErrorIsShown)
{
    server.on("GET", QStringLiteral("/3/search/movie"), HttpReply{200, {}, "{}", 2000, {}});
    w->EFUrl->setText(QStringLiteral("Alien"));
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    // Stop must hit a transfer that is under way, so the test waits until the server has the
    // request. The 2000 ms delay keeps the answer from coming first.
    ASSERT_TRUE(server.waitForRequests(1));
    QTest::mouseClick(w->PBStop, Qt::LeftButton);
    EXPECT_TRUE(w->PBGo->isEnabled());
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("Search canceled by user."));
    // Once the connection is closed, the late answer can never be read.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    // A stopped search must leave nothing behind that a later one could take for its answer.
    EXPECT_TRUE(ScriptRecherche::FileCache.isEmpty());

    // Nothing listens on the address any more: the socket's own reason is the status.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("recherche_internet/url_tmdb"),
                                      QStringLiteral("http://127.0.0.1:1/"));
    // The form is idle here, so this call does start a new search.
    chercher();
    EXPECT_TRUE(w->PBGo->isEnabled());
    // The wording of a socket error varies with the system, so the test asks only for some text
    // other than the loading message.
    EXPECT_FALSE(w->STEtatListe->text().isEmpty());
    EXPECT_FALSE(w->STEtatListe->text().startsWith(u"Loading"));
}
