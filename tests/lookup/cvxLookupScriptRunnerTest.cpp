/*
 * Runs a complete search script against a local HTTP server, from the list pages to the detail
 * page and the poster. The fixture joins the request engine and the script runner both ways: the
 * engine calls the runner's hooks and readers, and the script's commands come back as new requests
 * on the engine. Results gather in the shared session, while status texts arrive as signals and
 * errors through a callback. The script must be installed before a search starts, and the failure
 * cases check that no request leaves.
 */
#include "cvxLookupScriptRunner.h"
#include "cvxHttpFixtureServer.h"
#include "cvxLookupSession.h"
#include "cvxTestEnvironment.h"
#include "cvxWaitFor.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

// A search script in the file format, written against the context's names. Its pages come in
// ISO-8859-1, which source 0 announces.
const char* const kRunnerScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<script>
  <informations_site><nom>Films Locaux</nom><url>http://127.0.0.1/</url></informations_site>
  <informations_script><langue>Français</langue><version_mini_cinovaxel>2.0.0</version_mini_cinovaxel></informations_script>
  <options_script><radio_bouton_1>VF</radio_bouton_1><radio_bouton_2>VO</radio_bouton_2><roles>OUI</roles></options_script>
  <scripts>
    <script_0><![CDATA[cvx_HeaderListe "X-Script", "films"
cvx_EncodagePage "ISO-8859-1"
cvx_RequeteListe "GET", "BASE/cherche?q=" + cvx_EncodeURL(cvx_SansAccent(Trim(cvx_MotsCles)))]]></script_0>
    <script_1><![CDATA[Dim i As Integer = 1
While i > 0
  i = cvx_Recherche("<a href=", i, False)
  If i > 0 Then
    cvx_MemoriseTitre NthField(NthField(cvx_ValeurLigne(i), "id=", 2), """", 1), Trim(cvx_ValeurLigne(i + 1))
    i = i + 1
  End If
Wend
If cvx_Recherche("Page suivante", 1, False) > 0 Then
  cvx_RequetePageSuivanteListe "GET", "BASE/cherche?page=2", "2"
End If]]></script_1>
    <script_2><![CDATA[cvx_HeaderDetail "X-Choix", cvx_Valeur("RadioBouton")
cvx_RequeteDetail "GET", "BASE/film?id=" + cvx_IdentifiantDetail]]></script_2>
    <script_3><![CDATA[Dim i As Integer
i = cvx_Recherche("<h1", 1, False)
If i > 0 Then cvx_MemoriseValeur "TitreVF", cvx_ValeurLigne(i + 1)
i = cvx_Recherche("Durée", 1, "</table>", False)
If i > 0 Then cvx_MemoriseValeur "Duree", cvx_ValeurLigne(i + 3)
cvx_MemoriseValeur "Sous-Titres", "Français"
cvx_MemoriseValeur "BandeAnnonce", "BASE/ba/" + cvx_IdentifiantDetail
cvx_RequeteImage "GET", "BASE/affiche/" + cvx_IdentifiantDetail + ".jpg"]]></script_3>
  </scripts>
</script>
)";

// The conversion is done by iconv, so the page bytes do not depend on the decoder under test.
// Input must fit ISO-8859-1; the exit code starts at -1 so that one left unset cannot pass for
// success.
QByteArray latin1Bytes(const char* utf8)
{
    int code = -1;
    const QByteArray out = cvxTest::runProgram(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("ISO-8859-1")}, &code,
        QByteArray(utf8));
    EXPECT_EQ(code, 0);
    return out;
}

// JPEG is lossy, so the test relies on the 40x60 size and not on the pixels.
QByteArray smallJpeg()
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class LookupScriptRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache is static and outlives a test, while the tests install different scripts under
        // one file name. Without this, a test could run the script of the one before.
        ScriptRecherche::FileCache.clear();
        session.Ouvrir();
        // One row per entry of champs_base lets an index found in that list be used on revue as it
        // is.
        session.revue.resize(session.champs_base.size());
        settings.dossierTemporaire = cvxTest::tempPath(QStringLiteral("temp/"));
        settings.dossierCache = cvxTest::tempPath(QStringLiteral("cache/"));
        settings.dossierScripts = cvxTest::tempPath(QStringLiteral("scripts/"));
        QDir().mkpath(settings.dossierTemporaire);
        QDir().mkpath(settings.dossierCache);
        requests.setSettings(settings);
        // The two script readers come from the runner and must be handed over, with its hooks,
        // before a search is launched.
        readers.scriptListe = runner.lecteurListe();
        readers.scriptDetail = runner.lecteurDetail();
        requests.setReaders(readers);
        requests.setScripts(runner.hooks());
        // The outer blanks, accents and inner space each exercise one step of source 0: Trim gives
        // "Été 85", cvx_SansAccent gives "Ete 85" and cvx_EncodeURL gives "Ete%2085".
        runner.motsCles = [] {
            return QStringLiteral(" Été 85 ");
        };
        // The last member is what the script reads with cvx_Valeur("RadioBouton"); it ends up in
        // the X-Choix header.
        runner.choix = [] {
            return cvxLookupScriptRunner::Choix{true, false, QStringLiteral("VO")};
        };
        runner.versionCompatible = [](const QString&) {
            return true;
        };
        // The sentence carries just the code, so a test can check which error was raised without
        // depending on its wording.
        runner.phraseErreur = [](qint64 code) {
            return QStringLiteral("sentence %1").arg(code);
        };
        runner.alerte = [this](const QString& m) {
            alertes << m;
        };
    }

    // The script comes by value because BASE is replaced in it with the server's address, known
    // only at run time. A test that alters the script does so before calling this.
    void installScript(QByteArray contenu)
    {
        contenu.replace("BASE", QByteArray(server.baseUrl().toUtf8() + "/site"));
        ASSERT_TRUE(cvxTest::writeFile(settings.dossierScripts + QStringLiteral("Actifs/films_locaux.XML"), contenu));
        session.siteDeRechercheCourant = QStringLiteral("films_locaux.XML");
    }

    // No transfer under way on any socket: none can reach the server later.
    [[nodiscard]] bool idle() const
    {
        return !requests.ZekoSocketListe->isBusy() && !requests.ZekoSocketDetail->isBusy() &&
               !requests.ZekoSocketImage->isBusy();
    }

    // The order of declaration matters: requests refers to session, and runner to both, so each is
    // built after what it uses and destroyed before it.
    HttpFixtureServer server;
    cvxLookupSession session;
    cvxLookupRequestSettings settings;
    cvxLookupReaders readers;
    cvxLookupRequests requests{session};
    cvxLookupScriptRunner runner{session, requests};
    QStringList alertes;
};

} // namespace

TEST_F(LookupScriptRunner, AScriptListsTwoPagesThenFillsTheReviewAndAsksForThePoster)
{
    server.on("GET", QStringLiteral("/site/cherche?q=Ete%2085"),
              HttpReply::ok(latin1Bytes("<html><a href=\"/film?id=11\">L'&Eacute;t&eacute; meurtrier</a>"
                                        "<a href=\"/film?id=12\">Été 85</a><span>Page suivante</span></html>"),
                            "text/html; charset=ISO-8859-1"));
    // This reply names no charset, so its accents come out right only through the encoding that
    // source 0 announced.
    server.on("GET", QStringLiteral("/site/cherche?page=2"),
              HttpReply::ok(latin1Bytes("<a href=\"/film?id=13\">L'Été de Kikujiro</a>"), "text/html"));
    server.on(
        "GET", QStringLiteral("/site/film?id=12"),
        HttpReply::ok(latin1Bytes("<h1>Été 85</h1><table><tr><td>Durée</td><td>101</td></tr></table>"), "text/html"));
    server.on("GET", QStringLiteral("/site/affiche/12.jpg"), HttpReply::ok(smallJpeg(), "image/jpeg"));
    installScript(kRunnerScript);
    // The spies are set up before the launch, as a status may be emitted during the call itself.
    QSignalSpy etatsListe(&requests, &cvxLookupRequests::etatListe);
    QSignalSpy etats(&requests, &cvxLookupRequests::etat);
    QSignalSpy image(&requests, &cvxLookupRequests::imageAffichee);

    cvxLookupRequests::Formulaire f;
    ASSERT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Envoyee);
    // Two titles come from the first page and one from the second, so a count of three proves that
    // "Page suivante" was found and followed.
    ASSERT_TRUE(cvxTest::waitFor([&] { return session.candidats.size() == 3; }));
    ASSERT_TRUE(cvxTest::waitFor(
        [&] { return !etatsListe.isEmpty() && etatsListe.last().first().toString() == u"3 title(s) found"; }));
    // The page is searched line by line, with a tag and its text on separate lines. For the first
    // link, the part after "id=" is cut at the next quote, which leaves 11, and the title is read
    // one line below.
    EXPECT_EQ(session.candidats[0].cle, QStringLiteral("11"));
    // Character references are replaced whatever their letter case: "&Eacute;" reads as "&eacute;".
    EXPECT_EQ(session.candidats[0].titre, QStringLiteral("L'été meurtrier"));
    EXPECT_EQ(session.candidats[1].titre, QStringLiteral("Été 85"));
    EXPECT_EQ(session.candidats[2].titre, QStringLiteral("L'Été de Kikujiro"));
    // The page number is the last argument the script gave to cvx_RequetePageSuivanteListe.
    EXPECT_EQ(session.NumeroPage, 2);
    ASSERT_GE(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header("X-Script"), QByteArray("films"));
    EXPECT_EQ(server.requests()[1].header("X-Script"), QByteArray("films")) << "headers stay on the list socket";

    // The argument counts from 0, so 1 picks the second candidate, whose key 12 goes into the
    // detail, trailer and poster addresses.
    requests.LanceRechercheDetail(1);
    // The poster is requested by the last line of source 3, so once it is shown the detail page
    // has been read too.
    ASSERT_TRUE(cvxTest::waitFor([&] { return !image.isEmpty(); }));
    // Four in all: two list pages, the detail page and the poster, indexed in that order below.
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests()[2].path, QByteArray("/site/film?id=12"));
    EXPECT_EQ(server.requests()[2].header("X-Choix"), QByteArray("VO"));
    EXPECT_EQ(server.requests()[3].path, QByteArray("/site/affiche/12.jpg"));
    ASSERT_TRUE(session.tempRecord);
    EXPECT_EQ(session.tempRecord->TitreVF, QStringLiteral("Été 85"));
    // The script finds "Durée" and reads three lines on: past the closing td and the next opening
    // one to the text 101.
    EXPECT_EQ(session.tempRecord->Duree, 101);
    EXPECT_EQ(session.tempRecord->SousTitres, QStringLiteral("Français"));
    EXPECT_EQ(session.tempRecord->BAChemin, server.baseUrl() + QStringLiteral("/site/ba/12"));
    // The whole list of statuses is searched, since others may come after the end of analysis.
    bool finAnalyse = false;
    for (const auto& e : etats)
        finAnalyse = finAnalyse || e.first().toString() == u"End of analysis.";
    EXPECT_TRUE(finAnalyse);
    const qsizetype ligneTitre = session.champs_base.indexOf(QStringLiteral("TitreVF"));
    ASSERT_GE(ligneTitre, 0);
    EXPECT_EQ(session.revue[ligneTitre].valeurInternet, QStringLiteral("Été 85"));
    EXPECT_EQ(session.image.size(), QSize(40, 60));
    EXPECT_TRUE(alertes.isEmpty()) << alertes.join(u'|').toStdString();
}

TEST_F(LookupScriptRunner, ACompileErrorIsShownOnceAndNothingIsRequested)
{
    QByteArray script(kRunnerScript);
    script.replace("cvx_HeaderListe \"X-Script\", \"films\"", "cvx_HeaderListe \"X-Script\"\ncvx_Inconnue");
    installScript(script);
    QSignalSpy etatsListe(&requests, &cvxLookupRequests::etatListe);
    cvxLookupRequests::Formulaire f;
    // The launch still returns Envoyee after a script error; the alert and the last status are
    // what tell the failure.
    EXPECT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Envoyee);
    EXPECT_EQ(alertes, QStringList{QStringLiteral("Line 1 : Script error sentence 7")});
    ASSERT_FALSE(etatsListe.isEmpty());
    EXPECT_EQ(etatsListe.last().first().toString(), QStringLiteral("Error running script"));
    EXPECT_TRUE(idle());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LookupScriptRunner, ARuntimeErrorIsShownAndTheSearchGoesOn)
{
    QByteArray script(kRunnerScript);
    // The array is declared without elements, so reading a(2) fails while running, not while
    // compiling. The statement stands before cvx_RequeteListe, which is therefore never reached.
    script.replace("cvx_EncodagePage \"ISO-8859-1\"", "Dim a() As String\ncvx_EncodagePage a(2)");
    installScript(script);
    cvxLookupRequests::Formulaire f;
    EXPECT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Envoyee);
    EXPECT_EQ(alertes, QStringList{QStringLiteral("Script runtime error in line  : Index 2 is out of bounds.")});
    EXPECT_TRUE(idle());
    EXPECT_TRUE(server.requests().isEmpty()) << "the request after the error never left";
}

TEST_F(LookupScriptRunner, AVersionRefusalStopsTheSearchBeforeTheSource)
{
    installScript(kRunnerScript);
    QString versionVue;
    // This replaces the fixture's callback, which accepts any version, and keeps the text it was
    // given: the version_mini_cinovaxel value of the script.
    runner.versionCompatible = [&](const QString& v) {
        versionVue = v;
        return false;
    };
    cvxLookupRequests::Formulaire f;
    // A refusal returns Arretee, unlike the script errors above, which return Envoyee.
    EXPECT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Arretee);
    EXPECT_EQ(versionVue, QStringLiteral("2.0.0"));
    EXPECT_TRUE(idle());
    EXPECT_TRUE(server.requests().isEmpty());
}

// A script that sends its key under a name of its own keeps to its server; one that only asks for a
// language follows its service to where it moved.
TEST_F(LookupScriptRunner, AScriptsOwnHeaderKeepsItsRedirectsToItsServer)
{
    // A second loopback address makes the host itself differ, not just the port.
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(otherHost.isListening());
    // The fallback answers whatever path the redirect leads to. Its page has one link and no "Page
    // suivante", so a followed redirect ends with one title.
    otherHost.setFallback(HttpReply::ok("<html><a href=\"/film?id=21\">Ailleurs</a></html>", "text/html"));
    server.on("GET", QStringLiteral("/site/cherche"),
              HttpReply{302, {{"Location", otherHost.baseUrl().toUtf8() + "/moved"}}, {}, 0, {}});
    struct Case
    {
        const char* header;
        const char* value;
        bool followed;
    };
    const Case cases[] = {
        {"X-Api-Key", "USERKEY", false},
        {"Accept-Language", "fr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Each turn rewrites the same script file, so the cached one has to go first.
        ScriptRecherche::FileCache.clear();
        QByteArray script(kRunnerScript);
        script.replace("cvx_HeaderListe \"X-Script\", \"films\"",
                       QByteArray("cvx_HeaderListe \"%1\", \"%2\"").replace("%1", c.header).replace("%2", c.value));
        installScript(script);
        // Both servers keep their requests from turn to turn, so the counts are taken here and
        // compared as differences.
        const qsizetype asked = server.requests().size();
        const qsizetype elsewhere = otherHost.requests().size();
        QSignalSpy etatsListe(&requests, &cvxLookupRequests::etatListe);
        cvxLookupRequests::Formulaire f;
        ASSERT_EQ(requests.LancerRecherche(f), cvxLookupRequests::Lancement::Envoyee);
        // Either ending stops the wait, so a wrong outcome fails at once on the checks below
        // instead of running into the time limit.
        const auto ended = [&] {
            for (const QList<QVariant>& e : etatsListe) {
                const QString text = e.first().toString();
                if (text.endsWith(u"title(s) found") || text.startsWith(u"Redirect to another server refused: "))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(cvxTest::waitFor(ended));
        ASSERT_EQ(server.requests().size(), asked + 1);
        EXPECT_EQ(server.requests().last().header(c.header), QByteArray(c.value));
        if (c.followed) {
            ASSERT_EQ(otherHost.requests().size(), elsewhere + 1);
            // When the redirect is followed, the script's header goes along to the new host.
            EXPECT_EQ(otherHost.requests().last().header(c.header), QByteArray(c.value));
            ASSERT_EQ(session.candidats.size(), 1);
            EXPECT_EQ(session.candidats[0].titre, QStringLiteral("Ailleurs"));
        } else {
            EXPECT_EQ(otherHost.requests().size(), elsewhere) << "the other host never heard the key";
            EXPECT_TRUE(session.candidats.isEmpty());
        }
        // The sockets must be at rest before the next turn, or a late transfer could disturb its
        // counts.
        EXPECT_TRUE(cvxTest::waitFor([&] { return idle(); }));
    }
}
