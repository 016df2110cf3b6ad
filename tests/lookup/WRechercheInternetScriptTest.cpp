// A search script chosen in the lookup window, run from its buttons against the loopback server.
#include "WRechercheInternetFixture.h"
#include "cvxWaitFor.h"

#include "ScriptRecherche.h"
#include "cvxHttpFixtureServer.h"
#include "cvxTextField.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

// Two list pages, a detail page with a poster; the pages come in ISO-8859-1.
const char* const kScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<script>
  <informations_site><nom>Films Locaux</nom><url>http://127.0.0.1/</url></informations_site>
  <informations_script><langue>Français</langue><version_mini_cinovaxel>2.0.0</version_mini_cinovaxel></informations_script>
  <options_script><radio_bouton_1>VF</radio_bouton_1><radio_bouton_2>VO</radio_bouton_2><roles>OUI</roles></options_script>
  <scripts>
    <script_0><![CDATA[cvx_EncodagePage "ISO-8859-1"
cvx_HeaderListe "X-Roles", cvx_Valeur("InclureRoles")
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
cvx_RequeteImage "GET", "BASE/affiche/" + cvx_IdentifiantDetail + ".jpg"]]></script_3>
  </scripts>
</script>
)";

// Runs the text through the iconv program, since the literals here are UTF-8 and the served pages
// must not be. "É" goes in as the two bytes C3 89 and comes out as the single byte C9. A failed
// conversion marks the test as failed, but the output is still returned.
QByteArray latin1(const char* utf8)
{
    int code = -1;
    const QByteArray out = cvxTest::runProgram(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("ISO-8859-1")}, &code,
        QByteArray(utf8));
    EXPECT_EQ(code, 0);
    return out;
}

// The 40 by 60 size matters: the review test expects the poster row to begin with "40x60 - ".
QByteArray jpeg()
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class LookupWindowScript : public LookupWindow
{
protected:
    // Installs the script with BASE replaced by the address of this test's own server, so the
    // requests it builds reach the loopback replies. The base SetUp runs first, before the script
    // folder is asked for.
    void SetUp() override
    {
        LookupWindow::SetUp();
        QByteArray contenu(kScript);
        contenu.replace("BASE", QByteArray(server.baseUrl().toUtf8() + "/site"));
        ASSERT_TRUE(
            cvxTest::writeFile(MPref2::PreferencesGetScriptFolder() + QStringLiteral("/Actifs/Locaux.XML"), contenu));
        // Cleared after the write, so that a copy kept from an earlier test, with another server
        // address, can't stand in for the new file.
        ScriptRecherche::FileCache.clear();
    }

    // The keywords carry outer spaces and an accent on purpose, to give each call in script_0 some
    // work: " Été 85 " is trimmed, becomes "Ete 85" without accents, then "Ete%2085" in the URL
    // the tests register.
    WRechercheInternet* ouvrirSurLeScript()
    {
        WRechercheInternet* w = ouvrirListe({premier});
        (void)menuDesSites(w, QStringLiteral("Locaux.XML"));
        EXPECT_EQ(w->PMSite->text(), QStringLiteral("Films Locaux [FR]"));
        w->EFUrl->setText(QStringLiteral(" Été 85 "));
        return w;
    }

    HttpFixtureServer server;
};

// Flattens the list to one "identifier|title" string per row, so that content and order are
// compared in a single check.
QStringList titres(const QTreeWidget* liste)
{
    QStringList t;
    for (int i = 0; i < liste->topLevelItemCount(); ++i)
        t << liste->topLevelItem(i)->text(0) + u'|' + liste->topLevelItem(i)->text(1);
    return t;
}

} // namespace

// Follows a whole search: Go runs script_0 and script_1 over two list pages, then selecting a row
// runs script_2 and script_3 for the details and the poster.
TEST_F(LookupWindowScript, GoListsBothPagesAndACandidateFillsTheReview)
{
    // The first title is written with entities and is expected with a small é, while the raw É of
    // the other titles is kept. "Page suivante" is what makes script_1 ask for page 2.
    server.on("GET", QStringLiteral("/site/cherche?q=Ete%2085"),
              HttpReply::ok(latin1("<html><a href=\"/film?id=11\">L'&Eacute;t&eacute; meurtrier</a>"
                                   "<a href=\"/film?id=12\">Été 85</a><span>Page suivante</span></html>"),
                            "text/html; charset=ISO-8859-1"));
    // Without "Page suivante" in this answer, script_1 asks for no further page and the search
    // ends.
    server.on("GET", QStringLiteral("/site/cherche?page=2"),
              HttpReply::ok(latin1("<a href=\"/film?id=13\">L'Été de Kikujiro</a>"), "text/html"));
    // The offsets in script_3 count tags and texts as separate lines: after "Durée" come "</td>",
    // "<td>" and "101", so i + 3 is the runtime, and the line after "<h1>" is the title.
    server.on("GET", QStringLiteral("/site/film?id=12"),
              HttpReply::ok(latin1("<h1>Été 85</h1><table><tr><td>Durée</td><td>101</td></tr></table>"), "text/html"));
    server.on("GET", QStringLiteral("/site/affiche/12.jpg"), HttpReply::ok(jpeg(), "image/jpeg"));
    WRechercheInternet* w = ouvrirSurLeScript();
    w->CBInclure1->setChecked(true);
    // The click is aimed near the left edge, on the radio mark, because a radio button ignores
    // clicks in the empty space beyond its caption.
    QTest::mouseClick(w->RBRadio2, Qt::LeftButton, {}, QPoint(6, 10));

    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    // The row count alone could be reached while the search is still finishing, so the wait also
    // needs Go to be enabled again.
    ASSERT_TRUE(cvxTest::waitFor([&] { return w->LBTitres->topLevelItemCount() == 3 && w->PBGo->isEnabled(); }))
        << w->STEtatListe->text().toStdString();
    EXPECT_EQ(titres(w->LBTitres), (QStringList{QStringLiteral("11|L'été meurtrier"), QStringLiteral("12|Été 85"),
                                                QStringLiteral("13|L'Été de Kikujiro")}));
    EXPECT_EQ(w->STEtatListe->text(), QStringLiteral("3 title(s) found"));
    ASSERT_GE(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("X-Roles"), QByteArray("OUI")) << "the roles box is the script's option";

    w->LBTitres->setCurrentItem(w->LBTitres->topLevelItem(1));
    // The size text depends on the poster, the last thing script_3 requests, so the detail values
    // can be checked once it is filled.
    ASSERT_TRUE(cvxTest::waitFor([&] { return !w->STTailleImage->text().isEmpty(); }));
    EXPECT_EQ(w->LBDetail->topLevelItem(1)->text(2), QStringLiteral("Été 85"));
    EXPECT_EQ(w->LBDetail->topLevelItem(7)->text(2), QStringLiteral("101 mn"));
    EXPECT_TRUE(w->LBDetail->topLevelItem(0)->text(2).startsWith(u"40x60 - "));
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("End of analysis."));
    // Two list pages, one detail page and one poster make four. The count is asserted first
    // because the next line reads index 2, the detail request.
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests()[2].header("X-Choix"), QByteArray("VO")) << "the radio chosen in the window";
    cvxTest::grabToPng(w, QStringLiteral("lookup-window-script-review"));
}

TEST_F(LookupWindowScript, StopEndsTheSearchUnderWay)
{
    HttpReply lente = HttpReply::ok(latin1("<a href=\"/film?id=11\">Trop tard</a>"), "text/html");
    // The delay keeps the answer pending long enough for Stop to be clicked during the search.
    lente.delayMs = 800;
    server.on("GET", QStringLiteral("/site/cherche?q=Ete%2085"), lente);
    WRechercheInternet* w = ouvrirSurLeScript();

    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    // Stop is clicked only once the request has reached the server, so there is an open connection
    // to abandon.
    ASSERT_TRUE(cvxTest::waitFor([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(w->PBStop->isEnabled());
    QTest::mouseClick(w->PBStop, Qt::LeftButton);
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("Search canceled by user."));
    EXPECT_TRUE(w->PBGo->isEnabled());
    // The connection is closed: the answer the server would send is never read.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    EXPECT_EQ(w->LBTitres->topLevelItemCount(), 0);
    EXPECT_TRUE(w->session.candidats.isEmpty());
}

TEST_F(LookupWindowScript, AScriptThatDoesNotCompileIsReportedWithItsLineAndSentence)
{
    QByteArray contenu(kScript);
    contenu.replace("cvx_HeaderListe \"X-Roles\", cvx_Valeur(\"InclureRoles\")", "cvx_HeaderListe \"X-Roles\"");
    ASSERT_TRUE(
        cvxTest::writeFile(MPref2::PreferencesGetScriptFolder() + QStringLiteral("/Actifs/Locaux.XML"), contenu));
    ScriptRecherche::FileCache.clear();
    WRechercheInternet* w = ouvrirSurLeScript();
    QString message;
    QTimer timer;
    // The message box runs its own event loop inside the click on Go, so the test can't go on
    // until it closes. The timer, started beforehand, looks for the box every 10 ms, notes its
    // text and accepts it.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (boite == nullptr)
            return;
        timer.stop();
        message = boite->text();
        boite->accept();
    });
    timer.start(10);
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    EXPECT_EQ(message, QStringLiteral("Line 2 : Script error Not enough parameters for this function call."));
    EXPECT_EQ(w->STEtatListe->text(), QStringLiteral("Error running script"));
    EXPECT_TRUE(server.requests().isEmpty());
}
