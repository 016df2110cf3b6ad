/*
 * Drives the DVDfr legal notice through real clicks and key presses, alone and as a step of a
 * search in the lookup window. The fixture stores a profile whose source is DVDfr before a window
 * is created, and the fake browser records the addresses that clicks open. Acceptance is checked
 * in the preferences file on disk, so a value held only in memory would not pass. Modal notices
 * are answered by a timer, because the click that opens one does not return until it closes. The
 * last test needs no window and checks the lookup texts by themselves.
 */
#include "WMentionLegaleSite.h"
#include "WRechercheInternet.h"

#include "MPref2TestSupport.h"
#include "cvxFakeBrowser.h"
#include "cvxWidgetGrab.h"
#include "lsRechercheInternet.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

// The tests use these for their length as well as their text: start offset plus size minus one is
// the last character of the address.
const QString kInfosLegales = QStringLiteral("https://www.dvdfr.com/pages/infos_legales.html");
const QString kLicensing = QStringLiteral("https://www.dvdfr.com/pages/licences_partenariats.html");

class TermsNotice : public testing::Test
{
protected:
    // A failed assertion here ends SetUp, and googletest then skips the test body, so no test runs
    // on half-written preferences.
    void SetUp() override
    {
        cvxSettingsTest::initStore();
        // The source has to be in the profile before the window opens, since the window takes its
        // current source from there.
        cvxSettingsTest::addProfil(QStringLiteral("Films"), {{"preferences_generales/site_recherche_v2", "#DVDFR"}});
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("scripts_internet/DVDfr"), true);
        ASSERT_TRUE(MPref2::PreferencesWrite());

        navigateur = std::make_unique<cvxTest::FakeBrowser>();
    }

    void TearDown() override
    {
        navigateur.reset();
        // The window is reached through a shared instance, so one left open would be met again by
        // the next test. openInstance() can give null, as in the tests that never create the
        // window.
        if (WRechercheInternet* w = WRechercheInternet::openInstance())
            delete w;
    }

    // Reads the file with an outside program, so it shows what was really written. XPath's
    // string() of a missing element is empty, so a licence never accepted gives "" and not "OUI".
    [[nodiscard]] static QString licenceDansLeFichier()
    {
        return QString::fromUtf8(
            cvxTest::runProgram(
                QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("string(//licence_dvdfr_ok)"),
                 MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml")})
                .trimmed());
    }

    std::unique_ptr<cvxTest::FakeBrowser> navigateur;
};

// A click in the text area on the left half of the character at `offset` of the text.
void cliquerSur(QTextEdit* zone, int offset)
{
    // A caret rectangle stands at the left edge of its character, so the carets at offset and
    // offset + 1 enclose it. With lefts of 100 and 108 on one line, x is 100 + 8 / 4 = 102.
    QTextCursor curseur(zone->document());
    curseur.setPosition(offset);
    const QRect avant = zone->cursorRect(curseur);
    // Position offset + 1 must exist in the document. For the last character of the text it is the
    // end position, which is still valid.
    curseur.setPosition(offset + 1);
    const QRect apres = zone->cursorRect(curseur);
    // When the next character starts another line, its left edge says nothing about this one's
    // width, so the click lands one pixel inside instead.
    const int x = apres.top() == avant.top() ? (avant.left() + (apres.left() - avant.left()) / 4) : avant.left() + 1;
    // cursorRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the text area itself.
    QTest::mouseClick(zone->viewport(), Qt::LeftButton, {}, QPoint(x, avant.center().y()));
}

} // namespace

TEST_F(TermsNotice, TextLinksAndOffsets)
{
    QPointer<WMentionLegaleSite> notice = WMentionLegaleSite::instance();
    notice->show();
    EXPECT_EQ(notice->size(), QSize(640, 318));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Legals"));
    const QString texte = notice->EFLicence->toPlainText();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Legal notice of DVDfr website\n\n")));
    EXPECT_EQ(texte.count(QStringLiteral("http")), 2);
    // toPlainText() counts one character per paragraph break, as document positions do, so the
    // same offsets serve for mid() here and for the cursor below.
    EXPECT_EQ(texte.mid(int(notice->beginLienInfosLegales), kInfosLegales.size()), kInfosLegales);
    EXPECT_EQ(notice->endLienInfosLegales - notice->beginLienInfosLegales, kInfosLegales.size());
    EXPECT_EQ(texte.mid(int(notice->beginLienLicensing), kLicensing.size()), kLicensing);
    EXPECT_TRUE(texte.endsWith(kLicensing));

    // The intro is bold, the addresses blue and underlined, the text between them plain.
    QTextCursor c(notice->EFLicence->document());
    // charFormat() describes the character before the cursor: position 3 reads the third character
    // of the intro, and begin + 2 reads the second character of the address.
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(int(notice->beginLienInfosLegales) + 2);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(c.charFormat().fontUnderline());
    // Three before the start falls in the label, which shows that the link format does not spill
    // over to the left.
    c.setPosition(int(notice->beginLienInfosLegales) - 3);
    EXPECT_FALSE(c.charFormat().fontUnderline());

    // Typing changes nothing.
    QTest::keyClicks(notice->EFLicence, QStringLiteral("xyz"));
    EXPECT_EQ(notice->EFLicence->toPlainText(), texte);
    cvxTest::grabToPng(notice, QStringLiteral("terms-notice-light"));
    // The application palette is shared by every test of the process, so it is kept here and put
    // back after the dark picture.
    const QPalette clair = QApplication::palette();
    QPalette sombre(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
    sombre.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    sombre.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(sombre);
    notice->setPalette(sombre);
    cvxTest::grabToPng(notice, QStringLiteral("terms-notice-dark"));
    QApplication::setPalette(clair);
    notice->setPalette(clair);
    notice->close();
}

TEST_F(TermsNotice, ClicksAtBothEndsOfEachAddressOpenIt)
{
    QPointer<WMentionLegaleSite> notice = WMentionLegaleSite::instance();
    notice->show();
    QTextEdit* zone = notice->EFLicence;
    const int a = int(notice->beginLienInfosLegales);
    const int b = int(notice->beginLienLicensing);
    // The first two clicks must open nothing. The list is compared whole below, so an address
    // opened by either of them would shift or lengthen it.
    cliquerSur(zone, 2);                            // the intro
    cliquerSur(zone, a - 3);                        // the label before the first address
    cliquerSur(zone, a);                            // first character
    // One further would be past the address; together with the click on its first character this
    // catches a range that is off by one at either end.
    cliquerSur(zone, a + kInfosLegales.size() - 1); // last character
    cliquerSur(zone, b);
    cliquerSur(zone, b + kLicensing.size() - 1);
    EXPECT_EQ(navigateur->opened(4), (QStringList{kInfosLegales, kInfosLegales, kLicensing, kLicensing}));
    notice->close();
}

TEST_F(TermsNotice, ShownBeforeADvdfrSearchUntilAccepted)
{
    WRechercheInternet* w = WRechercheInternet::instance();
    w->setModeRecherche(QStringLiteral("Edition"));
    w->show();
    // The rest means nothing with another source selected, hence an assertion that stops the test.
    ASSERT_EQ(w->session.siteDeRechercheCourant, QStringLiteral("#DVDFR"));

    int vues = 0;
    QTimer timer;
    // The click on the go button stays inside the notice's own event loop until the notice closes.
    // Only something run by that loop, such as this timer, can press its button.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The cast gives null both when no modal window is up and when it is some other one;
        // either way the next tick looks again.
        auto* notice = qobject_cast<WMentionLegaleSite*>(QApplication::activeModalWidget());
        if (notice == nullptr)
            return;
        ++vues;
        QTest::mouseClick(notice->PBOK, Qt::LeftButton);
    });
    timer.start(10);
    // Checked before the click, so that the "OUI" read afterwards can only come from accepting the
    // notice.
    EXPECT_NE(licenceDansLeFichier(), QStringLiteral("OUI"));
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    EXPECT_EQ(vues, 1);
    EXPECT_EQ(licenceDansLeFichier(), QStringLiteral("OUI"));
    // The notice comes within the click, as above: once the click is over, it did not come.
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    // The timer is still running, so a second notice would have been counted and the total would
    // be 2.
    EXPECT_EQ(vues, 1);
}

TEST_F(TermsNotice, OtherSourcesNeverShowIt)
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("scripts_internet/MovieCovers"), true);
    // Replaces the source stored by SetUp, and has to come before the window is created.
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/site_recherche_v2"),
                                      QStringLiteral("#MOVIECOVERS"));
    WRechercheInternet* w = WRechercheInternet::instance();
    w->show();
    ASSERT_EQ(w->session.siteDeRechercheCourant, QStringLiteral("#MOVIECOVERS"));
    bool vue = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* notice = qobject_cast<WMentionLegaleSite*>(QApplication::activeModalWidget())) {
            vue = true;
            // An unexpected notice is closed as well as noted; left open, it would block the click
            // and the test would hang instead of failing.
            notice->close();
        }
    });
    timer.start(10);
    // The notice for DVDfr comes within the click (see above); the click is over.
    QTest::mouseClick(w->PBGo, Qt::LeftButton);
    EXPECT_FALSE(vue);
}

TEST(LookupTexts, DefaultsAndFilling)
{
    // "xx" is no language code, so the texts compared below are the defaults, one of which is in
    // French.
    cvxTexts::setInterfaceLanguage(QStringLiteral("xx"));
    EXPECT_EQ(lsRechercheInternet::kFilmMAJPrecedent(), QStringLiteral("Mettre à jour et précédent"));
    EXPECT_EQ(lsRechercheInternet::kErreurDVDfr(), QStringLiteral("Error searching DVDfr :"));
    // The text carries a %1 that the caller fills; with 0 it reads "0 title(s) found".
    EXPECT_EQ(lsRechercheInternet::kTitresTrouves().replace(QStringLiteral("%1"), QString::number(0)),
              QStringLiteral("0 title(s) found"));
    const QStringList paragraphes = lsRechercheInternet::kLicenceDVDfr().split(QStringLiteral("\n\n"));
    // Three blank lines separate four paragraphs. The assertion guards the at() calls below, which
    // need indexes up to 3.
    ASSERT_EQ(paragraphes.size(), 4);
    EXPECT_TRUE(paragraphes.at(0).contains(QStringLiteral("\"reasonable\"")));
    EXPECT_EQ(paragraphes.at(2), u"Disclaimer: " + kInfosLegales);
    EXPECT_EQ(paragraphes.at(3), u"Licensing and Partnerships: " + kLicensing);
    EXPECT_FALSE(lsRechercheInternet::kLicenceDVDfr().endsWith(u'\n'));
    // The interface language is global, so it is set back for the tests that follow.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
}
