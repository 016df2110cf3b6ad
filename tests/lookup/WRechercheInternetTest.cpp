/*
 * Opens the internet lookup window on films of a test database, or on values being edited, then
 * acts on its widgets and checks what they show. Most tests go through ouvrirListe and
 * menuDesSites, and some set the window's session directly to stand for a search that has already
 * run. The session, the widgets and the stored preferences must agree, so tests often check more
 * than one of them. Rows of the detail list are addressed by fixed position, so a change in their
 * order breaks many checks. Modal boxes and menus block the click that opens them, which is why a
 * timer is started before such clicks.
 */
#include "WRechercheInternet.h"
#include "WMentionLegaleSite.h"
#include "WRechercheInternetFixture.h"
#include "cvxFakeAppServices.h"

#include "CommunGlobals.h"
#include "MPref2TestSupport.h"
#include "cvxButton.h"
#include "cvxDarkGrab.h"
#include "cvxDatabase.h"
#include "cvxTextArea.h"
#include "cvxTextField.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

// The keywords are not the plain title: "Nuit Blanche (Edition Collector)" loses its bracketed
// part to become "Nuit Blanche", while the title label keeps the whole text.
TEST_F(LookupWindow, OpensOnTheFilmWithKeywordsAndAnIdleForm)
{
    WRechercheInternet* w = ouvrirListe({premier});
    // Small screens get the minimum height.
    const int hauteurEcran = QApplication::primaryScreen()->availableGeometry().height();
    // An available height of 768 gives a window 660 high, and 769 or more gives 704. The screen
    // height is printed on failure because the result depends on the machine.
    EXPECT_EQ(w->size(), QSize(950, hauteurEcran < 769 ? 660 : 704)) << hauteurEcran;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Internet"));
    EXPECT_EQ(w->EFUrl->text(), QStringLiteral("Nuit Blanche"));
    EXPECT_EQ(w->STTitre->text(), QStringLiteral("Nuit Blanche (Edition Collector)"));
    EXPECT_EQ(w->PMSite->text(), QStringLiteral("TMDb [EN]"));
    EXPECT_EQ(w->PPOptions->currentIndex(), 2);

    // Other tests count on these positions: 0 is the poster, 1 the title, 7 the runtime, 8 the
    // actors and 9 the directors.
    ASSERT_EQ(w->LBDetail->topLevelItemCount(), 17);
    EXPECT_EQ(w->LBDetail->headerItem()->text(1), QStringLiteral("Field"));
    EXPECT_EQ(w->LBDetail->headerItem()->text(3), QStringLiteral("Database value"));
    EXPECT_EQ(w->LBDetail->topLevelItem(7)->text(3), QStringLiteral("95 mn"));
    EXPECT_EQ(w->LBDetail->topLevelItem(8)->text(3), QStringLiteral("Tomer Sisley, Joey Starr"));
    // The cell shows the names joined by commas, but the stored form, separated by carriage
    // returns, stays in the item's user data.
    EXPECT_EQ(w->LBDetail->topLevelItem(8)->data(3, Qt::UserRole).toString(),
              QStringLiteral("Tomer Sisley\rJoey Starr"));

    EXPECT_TRUE(w->STTailleImage->text().isEmpty());
    EXPECT_TRUE(w->STTailleImageActuelle->text().isEmpty());
    EXPECT_TRUE(w->PBGo->isDefault());
    EXPECT_FALSE(w->PBOK->isDefault());
    // Page 0 of this stack goes with the idle form and page 1 with a running search.
    EXPECT_EQ(w->PPGoStop->currentIndex(), 0);
    EXPECT_FALSE(w->PBStop->isEnabled());
    for (QWidget* cache : std::initializer_list<QWidget*>{w->ProgressBar1, w->ProgressBar2, w->PMListeAffiches,
                                                          w->PBFilmSuivant, w->PBFilmPrecedent, w->PBFilmMAJPrecedent,
                                                          w->PBFilmMAJSuivant, w->STCompteur, w->LBDecode}) {
        SCOPED_TRACE(cache->objectName().toStdString());
        EXPECT_FALSE(cache->isVisible());
    }
    // The bottom row ends 20 points above the window's bottom edge.
    EXPECT_EQ(w->PBOK->geometry().bottom() + 1, w->height() - 20);
}

// Edit mode takes its values from the caller. They must fill the "Database value" column, and the
// film held in the session must stay empty.
TEST_F(LookupWindow, EditModeShowsTheEditedValuesNotTheStoredFilm)
{
    cvxLookupEdition valeurs;
    valeurs.textes.insert(QStringLiteral("TitreVF"), QStringLiteral("Mission: Finale"));
    valeurs.textes.insert(QStringLiteral("Realisateurs"), QStringLiteral("Une\rDeux"));
    WRechercheInternet* w = WRechercheInternet::instance();
    // The mode and the values are given before show(), and the checks follow at once without a
    // wait.
    w->setModeRecherche(QStringLiteral("Edition"));
    w->setValeursActuelles(valeurs);
    w->show();
    // The colon is dropped from the keywords only; the title label below still has it.
    EXPECT_EQ(w->EFUrl->text(), QStringLiteral("Mission Finale"));
    EXPECT_EQ(w->STTitre->text(), QStringLiteral("Mission: Finale"));
    EXPECT_EQ(w->LBDetail->topLevelItem(9)->text(3), QStringLiteral("Une, Deux"));
    ASSERT_TRUE(w->session.tempFilm.has_value());
    EXPECT_TRUE(w->session.tempFilm->TitreVF.isEmpty());
}

TEST_F(LookupWindow, BatchOfTwoShowsTheCounterAndItsButtons)
{
    WRechercheInternet* w = ouvrirListe({premier, second});
    EXPECT_TRUE(w->STCompteur->isVisible());
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("1/2"));
    for (QPushButton* bouton : {w->PBFilmSuivant, w->PBFilmPrecedent, w->PBFilmMAJPrecedent, w->PBFilmMAJSuivant})
        EXPECT_TRUE(bouton->isVisible());
    EXPECT_EQ(w->PBFilmMAJPrecedent->text(), QStringLiteral("Mettre à jour et précédent"));

    // An empty identifier chooses nothing and just returns the menu as text: sources grouped by
    // language, with a star before the current one.
    const QString outline = menuDesSites(w, {}, QStringLiteral("lookup-site-menu-light"));
    EXPECT_EQ(outline.toStdString(), "[English] *TMDb | [French] DVDfr MovieCovers TMDb | [German] Kino | "
                                     "Manage scripts");
    cvxTest::grabToPng(w, QStringLiteral("lookup-window-two-films-light"));
    // The palette belongs to the whole application, so it is kept here and put back at the end.
    // Otherwise the tests that follow would run with dark colours.
    const QPalette clair = QApplication::palette();
    QPalette sombre(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
    sombre.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    sombre.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    sombre.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(sombre);
    w->setPalette(sombre);
    // The actors row is selected so that the dark picture also shows a selection and the filled
    // value areas.
    w->LBDetail->setCurrentItem(w->LBDetail->topLevelItem(8));
    cvxTest::grabToPng(w, QStringLiteral("lookup-window-two-films-dark"));
    QApplication::setPalette(clair);
    w->setPalette(clair);
}

TEST_F(LookupWindow, TheManageItemOpensTheScriptsPageOfThePreferences)
{
    WRechercheInternet* w = ouvrirListe({premier});
    cvxTest::FakeAppServices app;
    QString etat;
    QTimer timer;
    // The open menu holds up the click on PMSite, so the timer finds it from inside the menu's own
    // event loop and picks the last entry by keyboard.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        timer.stop();
        QAction* derniere = menu->actions().constLast();
        // The caption and state are read before Return is sent, since the menu closes on the
        // choice and its actions may go with it.
        etat = derniere->text() + (derniere->isEnabled() ? u" on" : u" off");
        menu->setActiveAction(derniere);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer.start(10);
    QTest::mouseClick(w->PMSite, Qt::LeftButton);
    EXPECT_EQ(etat, QStringLiteral("Manage scripts on"));
    EXPECT_EQ(app.pagesOpened, QList{cvxAppServices::PreferencesPage::Scripts});
}

TEST_F(LookupWindow, EachSourceShowsItsOptionsPage)
{
    WRechercheInternet* w = ouvrirListe({premier});
    // Set before DVDfr is chosen, because its keyword caption, "EAN code", is expected with this
    // option on. The other sources must show "Keywords" all the same.
    w->RBDVDfrEAN->setChecked(true);
    struct Case
    {
        const char* identifiant;
        const char* legende;
        int page;
        const char* motCle;
    };
    const Case cases[] = {
        {"#DVDFR", "DVDfr [FR]", 1, "EAN code"},
        {"#TMDB_FR", "TMDb [FR]", 2, "Keywords"},
        {"Kino.XML", "Kino [DE]", 3, "Keywords"},
        {"#MOVIECOVERS", "MovieCovers [FR]", 0, "Keywords"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifiant);
        // A row is added before each choice so that the zero count below proves that changing the
        // source empties the list.
        w->LBTitres->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("1"), QStringLiteral("A title")}));
        (void)menuDesSites(w, QString::fromLatin1(c.identifiant));
        EXPECT_EQ(w->PMSite->text(), QString::fromLatin1(c.legende));
        EXPECT_EQ(w->PPOptions->currentIndex(), c.page);
        EXPECT_EQ(w->STMotCle->text(), QString::fromLatin1(c.motCle));
        EXPECT_EQ(w->LBTitres->topLevelItemCount(), 0);
        cvxTest::grabToPng(w->GBRecherche, QStringLiteral("lookup-options-page-%1").arg(c.page));
    }
    // The script's page: both boxes in their places, its two radio captions on both pairs.
    (void)menuDesSites(w, QStringLiteral("Kino.XML"));
    EXPECT_EQ(w->CBInclure1->text(), QStringLiteral("Include roles"));
    EXPECT_EQ(w->CBInclure2->text(), QStringLiteral("Include rating"));
    EXPECT_EQ(w->RBRadio1->text(), QStringLiteral("Filme"));
    EXPECT_EQ(w->RBRadio12->text(), QStringLiteral("Serien"));
    // The indexes tell which of the two boxes holds each option: roles in CBInclure1, rating in
    // CBInclure2.
    EXPECT_EQ(w->session.inclureRoleIndex, 1);
    EXPECT_EQ(w->session.inclureNoteIndex, 2);
    // The pairs don't interact.
    QTest::mouseClick(w->RBRadio2, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(w->RBRadio2->isChecked());
    EXPECT_FALSE(w->RBRadio1->isChecked());
    // The click on RBRadio2 may only uncheck RBRadio1. The second pair and the DVDfr choice, on
    // other pages, must keep their state.
    EXPECT_TRUE(w->RBRadio11->isChecked());
    EXPECT_TRUE(w->RBDVDfrEAN->isChecked());
    // Its home page is no web address: the browser is not called.
    QTest::mouseClick(w->cvxButton1, Qt::LeftButton);
    (void)menuDesSites(w, QStringLiteral("#DVDFR"));
    QTest::mouseClick(w->cvxButton1, Qt::LeftButton);
    // Kino's button was clicked first, so an address opened for it would come first here and break
    // the comparison with the single DVDfr address.
    EXPECT_EQ(navigateur->opened(1), QStringList{QStringLiteral("https://www.dvdfr.com/")});
}

TEST_F(LookupWindow, RunningAndIdleForms)
{
    WRechercheInternet* w = ouvrirListe({premier});
    struct Case
    {
        bool running;
        int page;
        bool stop, go, titres, motsCles;
    };
    // The running form comes first, so the second case checks the way back from it and not just
    // the state at opening.
    const Case cases[] = {{true, 1, true, false, false, false}, {false, 0, false, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        w->RechercheListeEnCours(c.running);
        EXPECT_EQ(w->PPGoStop->currentIndex(), c.page);
        EXPECT_EQ(w->PBStop->isEnabled(), c.stop);
        EXPECT_EQ(w->PBGo->isEnabled(), c.go);
        EXPECT_EQ(w->LBTitres->isEnabled(), c.titres);
        EXPECT_EQ(w->EFUrl->isEnabled(), c.motsCles);
        // The source menu, its home page button and the options stay usable during a search; only
        // the keywords, the list and Go are locked.
        EXPECT_TRUE(w->PMSite->isEnabled());
        EXPECT_TRUE(w->cvxButton1->isEnabled());
        EXPECT_TRUE(w->PPOptions->isEnabled());
    }

    w->LBTitres->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("1"), QStringLiteral("Kept")}));
    w->RechercheListeEnCours(true);
    QTest::mouseClick(w->PBStop, Qt::LeftButton);
    EXPECT_EQ(w->STEtat->text(), QStringLiteral("Search canceled by user."));
    EXPECT_EQ(w->PPGoStop->currentIndex(), 0);
    EXPECT_TRUE(w->PBGo->isEnabled());
    // Stop puts back the idle form but keeps the titles already listed.
    EXPECT_EQ(w->LBTitres->topLevelItemCount(), 1);
    EXPECT_EQ(w->STEtat->x() + w->GBRecherche->x() * 0, w->ProgressBar1->x());
}

TEST_F(LookupWindow, TheKeywordsFieldForgetsTheCandidate)
{
    WRechercheInternet* w = ouvrirListe({premier});
    // Focus changes reach the widgets only in an active window, so the test waits for activation
    // before it gives the focus to Go.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->PBGo->setFocus();
    w->LBTitres->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("1"), QStringLiteral("A title")}));
    // These lines set by hand what a finished search leaves behind: a record, a picture, two
    // status texts and OK as the default button. Each is then checked to be undone by the click in
    // the keywords field.
    w->session.tempRecord->TitreVF = QStringLiteral("Found");
    w->session.image = QImage(4, 4, QImage::Format_RGB32);
    w->STEtatListe->setText(QStringLiteral("1 title(s) found"));
    w->STEtat->setText(QStringLiteral("End of analysis."));
    w->PBOK->setDefault(true);

    QTest::mouseClick(w->EFUrl, Qt::LeftButton);
    EXPECT_EQ(w->LBTitres->topLevelItemCount(), 0);
    EXPECT_TRUE(w->session.tempRecord->TitreVF.isEmpty());
    EXPECT_TRUE(w->session.image.isNull());
    EXPECT_TRUE(w->STEtatListe->text().isEmpty());
    EXPECT_TRUE(w->STEtat->text().isEmpty());
    EXPECT_TRUE(w->PBGo->isDefault());
    EXPECT_FALSE(w->PBOK->isDefault());
}

TEST_F(LookupWindow, AReopenedWindowStartsFresh)
{
    // A QPointer turns null when its object is deleted, so it can show below that closing destroys
    // the window and doesn't just hide it.
    QPointer<WRechercheInternet> premiere = ouvrirListe({premier});
    EXPECT_EQ(WRechercheInternet::instance(), premiere.data());
    (void)menuDesSites(premiere, QStringLiteral("#DVDFR"));
    premiere->EFUrl->setText(QStringLiteral("typed"));
    // Both values differ from the 0 expected in the second window, so a session carried over would
    // show.
    premiere->session.indiceImageXBMC = 3;
    premiere->session.NumeroPage = 2;
    premiere->LBTitres->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("1"), QStringLiteral("A title")}));
    premiere->move(40, 30);

    QTest::keyClick(premiere, Qt::Key_Escape);
    // The window is deleted through a deferred delete event, which processing ordinary events in a
    // test may leave pending. Sending it here makes the deletion happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(premiere.isNull());
    EXPECT_EQ(WRechercheInternet::openInstance(), nullptr);
    // Closing leaves the window's size in these globals.
    EXPECT_EQ(Commun::gPositionFenetreInternet_width, 950);
    EXPECT_EQ(Commun::gPositionFenetreInternet_height, 704);
    // The choice made in the window was not stored.
    EXPECT_EQ(
        MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/site_recherche_v2"))),
        QStringLiteral("#TMDB_EN"));

    // Opens on another film: the source is again the stored preference, not the DVDfr choice made
    // in the first window, and the typed keywords are gone.
    WRechercheInternet* seconde = ouvrirListe({second});
    EXPECT_EQ(seconde->PMSite->text(), QStringLiteral("TMDb [EN]"));
    EXPECT_EQ(seconde->EFUrl->text(), QStringLiteral("Coeur Vaillant"));
    EXPECT_EQ(seconde->LBTitres->topLevelItemCount(), 0);
    EXPECT_EQ(seconde->session.indiceImageXBMC, 0);
    EXPECT_EQ(seconde->session.NumeroPage, 0);
}

TEST_F(LookupWindow, CancelAndEscapeCloseWithoutTouchingTheFilm)
{
    WRechercheInternet* w = ouvrirListe({premier});
    QPointer<WRechercheInternet> fenetre = w;
    QTest::mouseClick(w->PBCancelDebug, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre.isNull());
    // The film is read with the sqlite shell, apart from the window's own data, so this shows what
    // is really in the database. The shell joins columns with "|".
    EXPECT_EQ(cvxTest::sqliteShell(base, QStringLiteral("SELECT TitreVF, Duree FROM films WHERE ID = %1;").arg(premier))
                  .trimmed(),
              QStringLiteral("Nuit Blanche (Edition Collector)|95"));
}

TEST_F(LookupWindow, GoWithoutSourceAsksForOne)
{
    // Must come before the window opens, which is when the source is picked. With the preferred
    // source switched off, no other active source takes its place: the current source is empty,
    // though the options page remains 2.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("scripts_internet/TMDB_EN"), false);
    WRechercheInternet* w = ouvrirListe({premier});
    EXPECT_EQ(w->PMSite->text(), QStringLiteral("(aucun script actif)"));
    EXPECT_TRUE(w->session.siteDeRechercheCourant.isEmpty());
    EXPECT_EQ(w->PPOptions->currentIndex(), 2);

    QString message;
    QTimer timer;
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
    // The click returns only after the timer has accepted the box, so the message is already
    // filled.
    EXPECT_EQ(message, QStringLiteral("You need to select a search script in the popup menu."));
}

TEST_F(LookupWindow, CheckingTheRolesBoxWritesTheSettingsFileAtOnce)
{
    WRechercheInternet* w = ouvrirListe({premier});
    ASSERT_EQ(w->PPOptions->currentIndex(), 2);
    // Aimed at the check mark near the left edge, as a click beyond the caption would not toggle
    // the box.
    QTest::mouseClick(w->CBRoles, Qt::LeftButton, {}, QPoint(6, 10));
    const QString fichier = MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    // The file is read by an outside program while the window is still open, so the value can't
    // come from memory or from a save made on closing. A checked box is stored as the text "OUI".
    const QByteArray valeur =
        cvxTest::runProgram(QStringLiteral("xmllint"),
                            {QStringLiteral("--xpath"),
                             QStringLiteral("string(//preferences_generales/recherche_internet_roles)"), fichier});
    EXPECT_EQ(valeur.trimmed(), "OUI");
}

// Needs no window, since the function is static. Names are matched with their case, so "Open" is
// answered and "open" is not.
TEST(LookupWindowEvents, AnswersForItsFourWindowEvents)
{
    struct Case
    {
        const char* evenement;
        bool traite;
    };
    const Case cases[] = {{"Open", true},      {"Close", true},        {"Resized", true}, {"Resizing", true},
                          {"Activate", false}, {"CancelClose", false}, {"open", false},   {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(WRechercheInternet::IsEventImplemented(QString::fromLatin1(c.evenement)), c.traite) << c.evenement;
}

TEST_F(LookupWindow, CandidateRowsArePaintedWithTheirSeparatorAndSelection)
{
    WRechercheInternet* w = ouvrirListe({premier});
    for (const char* titre : {"First title", "Second title"})
        w->LBTitres->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("1"), QString::fromLatin1(titre)}));
    w->LBTitres->setCurrentItem(w->LBTitres->topLevelItem(0));
    const QRect ligne0 = w->LBTitres->visualItemRect(w->LBTitres->topLevelItem(0));
    const QRect ligne1 = w->LBTitres->visualItemRect(w->LBTitres->topLevelItem(1));
    struct Case
    {
        bool sombre;
        QRgb separateur;
    };
    // The separator colour depends on the appearance, while the selection colour is expected to be
    // the same in both.
    for (const Case& c : {Case{false, 0xEEEEEE}, Case{true, 0x333333}}) {
        SCOPED_TRACE(c.sombre);
        const cvxTest::Appearance appearance(c.sombre);
        const QImage image = cvxTest::grab(w->LBTitres->viewport());
        const int x = ligne0.right() - 10; // right of any text
        // The mask removes the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(image.pixel(x, ligne0.center().y()) & 0xFFFFFF, 0x336EBDu);
        // The bottom line of the selected row has the selection colour too: the separator must not
        // cut through it.
        EXPECT_EQ(image.pixel(x, ligne0.bottom()) & 0xFFFFFF, 0x336EBDu);
        EXPECT_EQ(image.pixel(x, ligne1.bottom()) & 0xFFFFFF, c.separateur);
        // Inside the unselected row there must be neither colour, which shows that the separator
        // is only a line at the bottom and not a fill.
        EXPECT_NE(image.pixel(x, ligne1.center().y()) & 0xFFFFFF, 0x336EBDu);
        EXPECT_NE(image.pixel(x, ligne1.center().y()) & 0xFFFFFF, c.separateur);
        // The selected title is written in white.
        bool blanc = false;
        // Looks for one pure white pixel in the first 80 columns, where the title begins, and
        // stops at the first one found. No exact glyph position is assumed, as that varies with
        // the font.
        for (int px = ligne0.left(); px < ligne0.left() + 80 && !blanc; ++px)
            for (int py = ligne0.top(); py < ligne0.bottom() && !blanc; ++py)
                blanc = (image.pixel(px, py) & 0xFFFFFF) == 0xFFFFFFu;
        EXPECT_TRUE(blanc);
    }
    // A dismissed site menu still empties the titles list and its status line.
    w->STEtatListe->setText(QStringLiteral("2 title(s) found"));
    (void)menuDesSites(w, {});
    EXPECT_EQ(w->LBTitres->topLevelItemCount(), 0);
    EXPECT_TRUE(w->STEtatListe->text().isEmpty());
}

TEST_F(LookupWindow, TheDetailAreasShowTheSelectedRowsRawValuesAndTakeCorrections)
{
    WRechercheInternet* w = ouvrirListe({premier});
    w->session.tempRecord->Acteurs = QStringLiteral("A\rB\rC");
    // A runtime of 0 means that none was found, so the row stays empty instead of showing "0 mn".
    w->session.tempRecord->Duree = 0;
    // Fills the rows again from the record changed just above. The items are fetched after this
    // call, in case it replaces them.
    w->RemplirDetail();
    QTreeWidgetItem* acteurs = w->LBDetail->topLevelItem(8);
    QTreeWidgetItem* duree = w->LBDetail->topLevelItem(7);
    EXPECT_EQ(acteurs->text(2), QStringLiteral("A, B, C"));
    EXPECT_TRUE(duree->text(2).isEmpty());

    w->LBDetail->setCurrentItem(acteurs);
    // The areas show one name per line where the list shows commas; the carriage returns of the
    // raw value become line breaks.
    EXPECT_EQ(w->STDetailLigne->toPlainText(), QStringLiteral("A\nB\nC"));
    EXPECT_EQ(w->STDetailLigneActuelle->text(), QStringLiteral("Tomer Sisley\nJoey Starr"));
    EXPECT_TRUE(w->STDetailLigne->isEnabled());
    // Selecting the absent runtime writes its raw 0 back with the unit; clearing it leaves the unit.
    w->LBDetail->setCurrentItem(duree);
    EXPECT_EQ(duree->text(2), QStringLiteral("0 mn"));
    w->STDetailLigne->clear();
    EXPECT_EQ(duree->text(2), QStringLiteral(" mn"));
    // The unit belongs to the display only. The review entry, at the same index as the row,
    // receives the bare text, empty here.
    EXPECT_EQ(w->session.revue[7].valeurInternet, QString());
    // The poster row leaves both areas as they were.
    w->STDetailLigne->setPlainText(QStringLiteral("95"));
    w->LBDetail->setCurrentItem(w->LBDetail->topLevelItem(0));
    EXPECT_EQ(w->STDetailLigne->toPlainText(), QStringLiteral("95"));
    // This 95 is the film's own runtime, left from the row selected before. The 95 in the other
    // area was typed two lines earlier.
    EXPECT_EQ(w->STDetailLigneActuelle->text(), QStringLiteral("95"));
    w->LBDetail->clearSelection();
    EXPECT_TRUE(w->STDetailLigne->toPlainText().isEmpty());
    EXPECT_TRUE(w->STDetailLigneActuelle->text().isEmpty());
    EXPECT_FALSE(w->STDetailLigne->isEnabled());

    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    // PushButton1 is clicked last, and afterwards no row may be ticked, neither in the list nor in
    // the session's review entries.
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    for (int i = 0; i < w->LBDetail->topLevelItemCount(); ++i) {
        EXPECT_EQ(w->LBDetail->topLevelItem(i)->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(w->session.revue[i].coche) << "the merge reads the same marks";
    }
    // Moving the selection and emptying the areas must not have written anything back to the
    // actors row.
    EXPECT_EQ(acteurs->text(2), QStringLiteral("A, B, C"));

    // The internet value is spell checked while it is corrected.
    w->LBDetail->setCurrentItem(acteurs);
    w->STDetailLigne->moveCursor(QTextCursor::End);
    // The leading space keeps the made-up word apart from the last name, so it alone is expected
    // to be underlined.
    QTest::keyClicks(w->STDetailLigne, QStringLiteral(" zzqvx"));
    EXPECT_EQ(cvxTest::wavyUnderlined(*w->STDetailLigne), QStringList{QStringLiteral("zzqvx")});
}
