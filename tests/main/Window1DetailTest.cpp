/*
 * Drives the main window over a fresh database of three films and checks what its detail page
 * shows and what the page's buttons and links do. A test picks films with select(), which waits
 * for the page to load, reads the page through js(), presses its buttons through click(), and
 * checks the outcome in the database file with sqlite(). The application acts on a page click some
 * time after click() returns, so results are polled with waitFor. Dialogs block the code that
 * opens them, so a timer or a watch that answers them is set up before the click. The window and
 * Commun::currentDB are shared by the whole program, so the fixture sets them up and takes them
 * down around each test.
 */
#include "CommunGlobals.h"
#include "MPref2.h"
#include "MenuBar1.h"
#include "WAffiche.h"
#include "WEmprunts.h"
#include "WPreterFilm.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxAppearanceGuard.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmListMenu.h"
#include "cvxJobAnswers.h"
#include "cvxListContextMenu.h"
#include "cvxPictureChecks.h"
#include "cvxSQLiteHolder.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxStatusBar.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

namespace {

// Accent, angle brackets, quotes and ampersand together: a step that leaves one of them unescaped,
// or escapes it twice, changes the heading the tests compare with this text.
const QString kTitle = QStringLiteral("L'été <à> \"Paris\" & co");
// Holds the names of two page buttons, imprimer and preter, besides markup. Two of the three films
// carry this actor, so a search for the name has a result that differs from the full list.
const QString kHostileActor = QStringLiteral("imprimer preter=oui & <b>co</b>");

// The main window over a SQLite profile of three films: one lent (with an older returned loan),
// one with a media link, one plain.
class DetailView : public ::testing::Test
{
protected:
    // The order matters: preferences, then the profile, then the database and its films, and the
    // window last, when all it shows is in place. A failed ASSERT here skips the test's body, but
    // TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        cvxSettingsTable profile;
        // These two formats decide the texts expected later: 2011-03-04 is shown as 04/03/2011,
        // and 12.5 as 12,50.
        profile.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
        profile.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        // Turns on the optional blocks of the film page. The film page test finds five blocks for
        // these six settings: the lent film has Sortie at NON and is expected without a block for
        // afficher_sortie.
        for (const char* box : {"afficher_infos_support", "afficher_langues", "afficher_sous_titres", "afficher_audio",
                                "afficher_entree", "afficher_sortie"})
            MPref2::PreferencesSetProfilValue(QLatin1String("preferences_generales/") + QLatin1String(box), true);
        // The currency comes from the preferences and not from a film, and has to reach the page
        // as text as well: "12,50 <€>".
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("<€>"));
        file = cvxDatabaseTest::newFilmDatabase();
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        // Points at the fixture's own member, so it must be cleared before the fixture goes;
        // TearDown() does that.
        Commun::currentDB = &db;

        cvxDBRecord lent;
        lent.TitreVF = kTitle;
        // Closes an element and opens a script. Put into the page unescaped, it would add a script
        // element, which the film page test counts, and could set the title, which that test
        // expects to be empty.
        lent.TitreVO = QStringLiteral("Summer </span><script>document.title='x'</script>");
        lent.Genre = QStringLiteral("Drame & <i>noir</i>");
        lent.Annee = QStringLiteral("1999");
        lent.Duree = 120;
        lent.Pays = QStringLiteral("France");
        lent.Note = 7;
        // A carriage return separates the people of one field, and the parentheses follow the
        // actor's name: the page is expected to link "Ann Lee" without "(Mary)", then the second
        // actor as a link of its own.
        lent.Acteurs = QStringLiteral("Ann Lee (Mary)\r") + kHostileActor;
        lent.Realisateurs = QStringLiteral("Renée O'Brien");
        lent.Synopsis = QStringLiteral("Première ligne\r\nSeconde <ligne>");
        // The running loan is given in the film's own fields, and the zero return date means that
        // the film is still out. The returned loan goes to AddRecord() in a separate list; both
        // end up as rows of emprunteurs, the running one with the lower ID.
        lent.PretEnCours = QStringLiteral("OUI");
        lent.Emprunteur = QStringLiteral("Max \"M\" <&>");
        lent.DateEmprunt = QStringLiteral("2024-02-01");
        lent.DateRetour = QStringLiteral("0000-00-00");
        lent.FilmVu = QStringLiteral("NON");
        lent.Reference = QStringLiteral("<b>ref</b>");
        lent.Langues = QStringLiteral("Français\rEnglish");
        lent.EntreePrix = 12.5;
        lent.EntreeDate = QStringLiteral("2011-03-04");
        lent.NombreSupport = 2;
        lent.Sortie = QStringLiteral("NON");
        cvxDBBorrowerList history;
        cvxDBBorrower old;
        old.setEmprunteur(QStringLiteral("Zoé"));
        old.setDateEmprunt(QStringLiteral("2011-03-04"));
        old.setDateRetour(QStringLiteral("2011-04-01"));
        history.setValue(QStringLiteral("old"), old);
        lentID = db.AddRecord(lent, &history);

        // Has media fields but no trailer, so offered() is expected to give true and false for it.
        // It shares the second actor with the lent film and isn't lent, which makes it the film
        // for the lend tests.
        cvxDBRecord media;
        media.TitreVF = QStringLiteral("Media film");
        media.MediaType = QStringLiteral("Fichier");
        media.MediaChemin = QStringLiteral("/nowhere/film.mkv");
        media.Acteurs = kHostileActor;
        media.Sortie = QStringLiteral("NON");
        mediaID = db.AddRecord(media);

        cvxDBRecord plain;
        plain.TitreVF = QStringLiteral("Plain film");
        plain.Sortie = QStringLiteral("NON");
        plainID = db.AddRecord(plain);
        ASSERT_GT(plainID, mediaID);

        window = Window1::instance();
        window->InitialiseLBListe();
        // The profile has no list columns yet: the state and the title.
        if (LBListe(window)->ChampsModeListe.isEmpty())
            LBListe(window)->ChampsModeListe = QStringList{QString(), QStringLiteral("TitreVF")};
        window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
        // rowOf() can find a film only if the list shows it, so the tests start from a list that
        // is known to hold all three.
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 3);
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        // The window goes first, while the database it works on is still there: db is a member and
        // outlives this method. If SetUp() stopped early, window is still null and the delete does
        // nothing.
        delete window;
        Commun::currentDB = nullptr;
    }

    // Whether the Movies menu offers the film's media and its trailer, as it is enabled when it opens.
    [[nodiscard]] std::pair<bool, bool> offered() const
    {
        MenuBar1::instance()->EnableMenuItems();
        return {cvxTest::part<QAction>(window, "FilmsVoirlefilm")->isEnabled(),
                cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->isEnabled()};
    }

    [[nodiscard]] int rowOf(qint64 id) const
    {
        // The film's ID is kept under Qt::UserRole in the first column. Rows are looked up afresh
        // on each call, as a search or a reload can move them. A film that isn't listed gives -1,
        // for which select() gets an invalid index and fails with the ID.
        const QAbstractItemModel* model = LBListe(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::UserRole).toLongLong() == id)
                return row;
        return -1;
    }

    // Selects the films' rows, the first one current, and waits for the view to show the result.
    void select(const QList<qint64>& ids)
    {
        // The view opens once the window is on screen.
        ASSERT_TRUE(cvxTest::waitFor([&] { return web(); }));
        // QSignalSpy::wait() answers for a signal that arrives during the wait, not for one
        // already recorded. It therefore relies on the page finishing its load from the event
        // loop, after AfficherDetail() has returned.
        QSignalSpy loaded(web(), &QWebEngineView::loadFinished);
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        selection->clearSelection();
        // Select adds to the selection without clearing it, so several IDs build up a multiple
        // selection; an empty list leaves nothing selected.
        for (const qint64 id : ids) {
            const QModelIndex index = LBListe(window)->model()->index(rowOf(id), 0);
            ASSERT_TRUE(index.isValid()) << id;
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // NoUpdate moves the current row and leaves the selection alone. A flag that clears would
        // reduce two selected films to one, and the page for several films would never be tested.
        if (!ids.isEmpty())
            selection->setCurrentIndex(LBListe(window)->model()->index(rowOf(ids.first()), 0),
                                       QItemSelectionModel::NoUpdate);
        // Asks for the page outright, so a test can select the same film twice and get a newly
        // built page, as after a change of appearance or a deletion in the database.
        window->AfficherDetail();
        ASSERT_TRUE(loaded.wait(20000));
    }

    // The web view that draws the detail view's page, once the view has opened.
    [[nodiscard]] QWebEngineView* web() const { return HTMLViewerDetail(window)->findChild<QWebEngineView*>(); }

    // What the browser makes of the page: the value of a script of the test's own, run beside the
    // page's (which runs none).
    QVariant js(const QString& script)
    {
        // A missing view is reported with EXPECT and an empty value is returned: ASSERT can't be
        // used in a method that returns something.
        QVariant result;
        bool done = false;
        EXPECT_TRUE(cvxTest::waitFor([&] { return web(); }));
        if (!web())
            return result;
        // The answer comes later through the event loop. The flag done, and not the value, tells
        // that it has come, since an empty or null value is a valid answer. The script's world
        // shares the page's elements but not its variables.
        web()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(cvxTest::waitFor([&] { return done; })) << script.toStdString();
        return result;
    }

    // Reads the file rather than asking db, so a change that exists only in the program's memory
    // doesn't pass. The trimming takes off the line end, which lets a single value be compared as
    // it is; rows are still separated by line breaks.
    [[nodiscard]] QString sqlite(const QString& sql) const { return cvxDatabaseTest::sqliteShell(file, sql).trimmed(); }

    // Clicks an element of the page (a script expression) as a user would, through its own event.
    // How many Return and Lend buttons the page shows, in that order.
    QString buttons()
    {
        // "1 0" stands for a film that is out, which can be returned, and "0 1" for one that can
        // be lent. Both counts together also catch a page with the two buttons at once, or with
        // neither.
        return js(QStringLiteral("document.querySelectorAll('button[name=restituer]').length + ' ' + "
                                 "document.querySelectorAll('button[name=preter]').length"))
            .toString();
    }

    // The expression is evaluated once and tested for null, so a missing element fails here with
    // its selector instead of as a script error. The ASSERT leaves only this helper: the calling
    // test goes on and fails again at its own checks.
    void click(const QString& element)
    {
        ASSERT_TRUE(js(QLatin1String("(function(){var e=") + element +
                       QLatin1String("; if(!e) return false; e.click(); return true;})()"))
                        .toBool())
            << element.toStdString();
    }

    cvxDatabase db;
    QString file;
    // 0 until AddRecord() has returned the film's ID.
    qint64 lentID = 0, mediaID = 0, plainID = 0;
    Window1* window = nullptr;
};

} // namespace

TEST_F(DetailView, FilmPageRendersLightAndDarkWithEveryFieldAsText)
{
    // The appearance is set before select(), so the page it waits for is drawn in that appearance.
    // The second turn repeats every check on the same film, which shows that the dark page differs
    // in its colours alone.
    for (const bool dark : {false, true}) {
        const cvxAppearanceGuard appearance(dark);
        select({lentID});
        // The page normally goes through this file. Its name is also how other tests recognise
        // that the view still shows the detail page and hasn't followed a button or link
        // elsewhere.
        const QString tempFile = QDir(MPref2::PreferencesGetTemporaryFolder()).filePath(QStringLiteral("temp.html"));
        EXPECT_EQ(web()->url(), QUrl::fromLocalFile(tempFile));
        EXPECT_TRUE(QFileInfo(tempFile).isFile());

        EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(), kTitle);
        // Both checks are about the original title's markup: no script element was made of it, and
        // none has run.
        EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('script').length")).toInt(), 0);
        EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QString());
        // textContent drops tags, so unescaped text would read "Drame & noir" here; finding the
        // tags in it proves that they arrived as text.
        EXPECT_EQ(js(QStringLiteral("document.querySelector('.text-warning').textContent")).toString(),
                  QStringLiteral("Drame & <i>noir</i>"));
        // The buttons follow the film's state: it is lent, so there is restituer and no preter; it
        // isn't seen, so there is marquervu; it has no poster, so there is no affiche.
        EXPECT_EQ(
            js(QStringLiteral("Array.from(document.querySelectorAll('button')).map(b=>b.name).join(' ')")).toString(),
            QStringLiteral("restituer marquervu imprimer"));
        // The director comes before the actors.
        // PeopleLinksListThePersonsFilmsThroughTheLastSearchRow counts on this order when it
        // clicks the third link.
        EXPECT_EQ(
            js(QStringLiteral("Array.from(document.querySelectorAll('a')).map(a=>a.textContent).join('|')")).toString(),
            QStringLiteral("Renée O'Brien|Ann Lee|") + kHostileActor);
        // The running loan first (lower row ID), in red; then the returned one.
        EXPECT_EQ(js(QStringLiteral("Array.from(document.querySelectorAll('table.row-fluid tr')).map(r=>r.innerText."
                                    "replace(/\\s+/g,' ').trim()).join('|')"))
                      .toString(),
                  QStringLiteral("Lent to Lent date Return date|Max \"M\" <&> 01/02/2024|Zoé 04/03/2011 01/04/2011"));
        // The heading is the table's first row, so the second is the running loan.
        EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.querySelector('table.row-fluid tr:nth-child(2) td'))"
                                    ".color"))
                      .toString(),
                  QStringLiteral("rgb(185, 74, 72)"));
        // A label stays when its value is empty, as Edition and Region show. The two languages,
        // stored with a carriage return between them, are joined by a comma.
        EXPECT_EQ(js(QStringLiteral("Array.from(document.querySelectorAll('.span4 .alert')).map(d=>d.innerText."
                                    "replace(/\\s+/g,' ').trim()).join('|')"))
                      .toString(),
                  QStringLiteral("Reference : <b>ref</b> Medias : # of medias : 2 Edition : Region :|"
                                 "Languages : Français, English|Subtitles :|Audio :|"
                                 "In : Type : Source : Date : 04/03/2011 Price : 12,50 <€>"));
        // The icon sprites are inline: the lend button's icon has its picture.
        EXPECT_TRUE(js(QStringLiteral("getComputedStyle(document.querySelector('i.icon-user')).backgroundImage"))
                        .toString()
                        .startsWith(QLatin1String("url(\"data:image/png;base64,")));
        EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
                  dark ? QStringLiteral("rgb(34, 34, 34)") : QStringLiteral("rgb(255, 255, 255)"));
        EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.querySelector('h3')).color")).toString(),
                  dark ? QStringLiteral("rgb(255, 255, 255)") : QStringLiteral("rgb(51, 51, 51)"));

        // The whole page at once, to look at.
        const QSize shown = HTMLViewerDetail(window)->size();
        // The new size reaches the browser after a delay. Without the wait for the inner height,
        // the picture could be taken of the old, smaller layout.
        HTMLViewerDetail(window)->resize(900, 1100);
        EXPECT_TRUE(cvxTest::waitFor([&] { return js(QStringLiteral("window.innerHeight")).toInt() == 1100; }));
        const QString png = cvxTest::grabToPng(HTMLViewerDetail(window), dark ? QStringLiteral("detail-film-dark")
                                                                              : QStringLiteral("detail-film-light"));
        EXPECT_FALSE(png.isEmpty());
        // Back to the former size, so that the dark turn starts from the same layout as the light
        // one.
        HTMLViewerDetail(window)->resize(shown);
        // The lent film has neither media nor trailer. The list must also still have the keyboard:
        // loading a page may not take it away from a user moving through the films.
        EXPECT_EQ(offered(), std::make_pair(false, false));
        EXPECT_TRUE(LBListe(window)->hasFocus());
    }
}

TEST_F(DetailView, MessagePagesFollowTheSelection)
{
    // Right after opening: the no-selection page.
    ASSERT_TRUE(cvxTest::waitFor([&] {
        // Until the page has loaded, the element is missing; the empty string keeps the polling
        // going where a bare textContent would raise a script error.
        return js(QStringLiteral("document.querySelector('.text-info') ? "
                                 "document.querySelector('.text-info').textContent : ''"))
                   .toString() == QStringLiteral("No selection");
    }));

    select({mediaID});
    EXPECT_EQ(offered(), std::make_pair(true, false));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(), QStringLiteral("Media film"));
    EXPECT_EQ(db.selectedID, QList<qint64>{mediaID});

    // A message is planted first, so that finding it empty below shows that the multiple selection
    // cleared it.
    StatusBar(window)->setLeftMessage(QStringLiteral("left"));
    select({mediaID, plainID});
    EXPECT_EQ(js(QStringLiteral("document.body.innerText.replace(/\\s+/g,' ').trim()")).toString(),
              QStringLiteral("Multiple selection No details to display"));
    // The film with media is one of the two selected, yet its media is no longer offered: the menu
    // entry needs a single film.
    EXPECT_EQ(offered().first, false);
    EXPECT_EQ(StatusBar(window)->leftMessage(), QString());
    EXPECT_EQ(db.selectedID.size(), 2);
    // The page's text is there before the view has painted it.
    EXPECT_TRUE(cvxTest::waitFor([&] {
        // One pixel that differs from the background is enough: the page has been painted and the
        // picture below won't be blank.
        const QImage shown = HTMLViewerDetail(window)->grab().toImage();
        return cvxTest::pixelsOffGround(shown, cvxTest::groundColour(shown)) > 0;
    }));
    cvxTest::grabToPng(HTMLViewerDetail(window), QStringLiteral("detail-multiple"));

    {
        // The block ends the guard's life with these checks. An empty selection must bring its own
        // page, also in the dark, and empty selectedID, which held two films before.
        const cvxAppearanceGuard dark(true);
        select({});
        EXPECT_EQ(js(QStringLiteral("document.body.innerText.replace(/\\s+/g,' ').trim()")).toString(),
                  QStringLiteral("No selection Select a movie from the list"));
        EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
                  QStringLiteral("rgb(34, 34, 34)"));
        EXPECT_TRUE(db.selectedID.isEmpty());
        EXPECT_TRUE(LBListe(window)->hasFocus());
    }
}

TEST_F(DetailView, FilmThatCannotBeReadGivesAnEmptyPage)
{
    // The film is shown once, then deleted in the file behind the window's back. The list still
    // has its row, so it can be selected again, but there is no record left to read.
    select({mediaID});
    (void)sqlite(QStringLiteral("DELETE FROM films WHERE ID = %1;").arg(mediaID));
    select({mediaID});
    EXPECT_EQ(js(QStringLiteral("document.body.innerHTML")).toString(), QString());
    // The same film gave true for its media while it could be read, so this shows that the old
    // menu state doesn't linger.
    EXPECT_EQ(offered(), std::make_pair(false, false));
}

// With the keyboard in the page, deep inside the detail view, the edit menu offers to copy and to
// select all, and its Select all selects the page's text.
TEST_F(DetailView, EditMenuSelectsAndCopiesInThePage)
{
    select({plainID});
    HTMLViewerDetail(window)->setFocus();
    // The web view hands the keyboard to a widget inside it, so the test looks for a focus widget
    // below the view and not for the view itself.
    ASSERT_TRUE(cvxTest::waitFor([&] {
        const QWidget* focus = QApplication::focusWidget();
        return focus && web() && web()->isAncestorOf(focus);
    }));
    QMenu* films = MenuBar1::instance()->findChild<QMenu*>(QStringLiteral("FilmsMenu"));
    ASSERT_TRUE(films);
    // Stands for opening the menu: the entries take the state a user would find, without a popup
    // on screen that would have to be closed.
    emit films->aboutToShow();
    QString states;
    // One sign for each entry in this order: "-+--+" means that Copy and Select all are enabled,
    // and Cut, Paste and Clear are not, since the page can't be edited.
    for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
        states += MenuBar1::instance()->Item(QLatin1String(name))->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
    EXPECT_EQ(states, QStringLiteral("-+--+"));

    MenuBar1::instance()->Item(QStringLiteral("EditSelectAll"))->trigger();
    // The selection is made in the browser and takes a moment. Copying before it is there would
    // copy nothing.
    EXPECT_TRUE(cvxTest::waitFor([&] {
        return js(QStringLiteral("window.getSelection().toString()")).toString().contains(QLatin1String("Plain film"));
    }));
    // Emptied first, so that the text found afterwards can only come from this copy.
    QApplication::clipboard()->clear();
    MenuBar1::instance()->Item(QStringLiteral("EditCopy"))->trigger();
    EXPECT_TRUE(cvxTest::waitFor([] {
        return QApplication::clipboard()->text().contains(QLatin1String("Plain film"));
    })) << QApplication::clipboard()->text().toStdString();
}

// A page file that can't be written never leaves the previous film on show.
TEST_F(DetailView, UnwritablePageFileShowsThePageFromMemory)
{
    // Shows another film first, so that there is an older page which could wrongly stay on show.
    select({plainID});
    const QString tempFile = QDir(MPref2::PreferencesGetTemporaryFolder()).filePath(QStringLiteral("temp.html"));
    ASSERT_TRUE(QFile::remove(tempFile));
    // A directory now stands where the page file should be. It can't be opened for writing, and as
    // it has an entry of its own, a plain remove doesn't clear it away either.
    ASSERT_TRUE(QDir().mkpath(tempFile + QLatin1String("/blocked")));
    select({lentID});
    EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(), kTitle);
}

TEST_F(DetailView, ReturnButtonClosesTheLoanInTheDatabase)
{
    select({lentID});
    click(QStringLiteral("document.querySelector('button[name=restituer]')"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(cvxTest::waitFor([&] {
        return sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(lentID)) ==
               QStringLiteral("NON");
    }));
    // The running loan gets today's date, and the older one keeps 2011-04-01: the return must
    // close the open loan alone, not all the loans of the film.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT Emprunteur || '|' || DateRetour FROM emprunteurs WHERE IDFilm = %1 "
                                    "ORDER BY ID;")
                         .arg(lentID)),
              QStringLiteral("Max \"M\" <&>|") + today + QStringLiteral("\nZoé|2011-04-01"));
    // The page follows at once: a Lend button in the Return button's place.
    EXPECT_TRUE(cvxTest::waitFor([&] { return buttons() == QStringLiteral("0 1"); })) << buttons().toStdString();
    EXPECT_EQ(web()->url().fileName(), QStringLiteral("temp.html"));
}

// A lend from the list's menu shows on the page at once: its button returns the film, never lends
// it a second time.
TEST_F(DetailView, ALendFromTheListShowsTheReturnButtonAtOnce)
{
    select({plainID});
    ASSERT_EQ(buttons(), QStringLiteral("0 1"));
    auto* menu = LBListe(window)->findChild<cvxFilmListMenu*>();
    ASSERT_NE(menu, nullptr);
    // Calls the menu's action directly with the borrower's name, so no popup is involved. The
    // database is read right after it without polling: the lend must be finished when the call
    // returns.
    menu->MenuAction({cvxListContextMenu::Action::Emprunt, QStringLiteral("Bob")});
    ASSERT_EQ(sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(plainID)),
              QStringLiteral("OUI"));
    EXPECT_TRUE(cvxTest::waitFor([&] { return buttons() == QStringLiteral("1 0"); })) << buttons().toStdString();
    cvxTest::grabToPng(window, QStringLiteral("Window1Detail-lent-from-the-list"));

    click(QStringLiteral("document.querySelector('button[name=restituer]')"));
    ASSERT_TRUE(cvxTest::waitFor([&] {
        return sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(plainID)) ==
               QStringLiteral("NON");
    }));
    // The comparison yields 1 once a return date is set. A single row also proves that the page's
    // button returned the film: a second lend would have left another row for Bob.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT Emprunteur || '|' || (DateRetour <> '0000-00-00') FROM emprunteurs "
                                    "WHERE IDFilm = %1;")
                         .arg(plainID)),
              QStringLiteral("Bob|1"));
}

// A return from the loans window shows on the page at once.
TEST_F(DetailView, AReturnFromTheLoansWindowShowsTheLendButtonAtOnce)
{
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/filename"), file);
    select({lentID});
    ASSERT_EQ(buttons(), QStringLiteral("1 0"));
    QTimer driver;
    // The click on the loans button doesn't return while the modal window is open, so the timer
    // does the user's part from inside that window's event loop. Ticks before the window is
    // visible do nothing.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* loans = qobject_cast<WEmprunts*>(QApplication::activeModalWidget());
        if (!loans || !loans->isVisible())
            return;
        // Stopped before the window is touched: the clicks below can run events, and another tick
        // would fill in the window a second time.
        driver.stop();
        for (int i = 0; i < loans->LBemprunts->topLevelItemCount(); ++i)
            loans->LBemprunts->topLevelItem(i)->setCheckState(0, Qt::Checked);
        // Typed in the profile's date format, day first.
        loans->EFDateRetour->setText(QStringLiteral("15/01/2025"));
        QTest::mouseClick(loans->PBValider, Qt::LeftButton);
    });
    driver.start(20);
    QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
    // No polling is needed here, because mouseClick() returned only after the modal window had
    // closed.
    ASSERT_EQ(sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(lentID)),
              QStringLiteral("NON"));
    EXPECT_TRUE(cvxTest::waitFor([&] { return buttons() == QStringLiteral("0 1"); })) << buttons().toStdString();
}

TEST_F(DetailView, SeenButtonsMarkTheRememberedFilms)
{
    const struct
    {
        const char* button;
        const char* stored;
    } cases[] = {{"marquervu", "OUI"}, {"marquernonvu", "NON"}};
    // The cases depend on each other: marquernonvu is on the page only when the film is seen,
    // which the first case brings about. Selecting the film again loads the page with the changed
    // button.
    for (const auto& c : cases) {
        select({lentID});
        click(QStringLiteral("document.querySelector('button[name=%1]')").arg(QLatin1String(c.button)));
        ASSERT_TRUE(cvxTest::waitFor([&] {
            return sqlite(QStringLiteral("SELECT FilmVu FROM films WHERE ID = %1;").arg(lentID)) ==
                   QLatin1String(c.stored);
        }));
        // The two other films must stay at NON, so a click that marked the whole list would fail
        // here.
        EXPECT_EQ(sqlite(QStringLiteral("SELECT group_concat(FilmVu) FROM films WHERE ID <> %1;").arg(lentID)),
                  QStringLiteral("NON,NON"));
    }
}

// An actor's name holding other commands' markers lists that actor's films and does nothing else.
TEST_F(DetailView, PeopleLinksListThePersonsFilmsThroughTheLastSearchRow)
{
    select({lentID});
    QStringList modals;
    QTimer closer;
    // Notes each modal window and closes it. An unwanted dialog then fails the test at its end
    // instead of blocking it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals << QLatin1String(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(50);

    // "OUINON" for this film, lent and not seen. A command wrongly read out of the actor's name,
    // such as a return, would change it.
    const QString before = sqlite(QStringLiteral("SELECT PretEnCours || FilmVu FROM films WHERE ID = %1;").arg(lentID));
    // Links are counted from 0: the director, Ann Lee, then the actor with the markers.
    click(QStringLiteral("document.querySelectorAll('a')[2]"));
    // instr() compares literally, so no character of the name acts as a wildcard. The ASSERT below
    // makes sure that the expected answer itself holds the lent and the media film, and isn't
    // empty.
    const QString expected =
        sqlite(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE "
                              "instr(Acteurs, 'imprimer preter=oui & <b>co</b>') > 0 ORDER BY ID);"));
    ASSERT_EQ(expected, QStringLiteral("%1,%2").arg(lentID).arg(mediaID));
    ASSERT_TRUE(cvxTest::waitFor([&] { return LBListe(window)->model()->rowCount() == 2; }));
    QStringList ids;
    for (int row = 0; row < 2; ++row)
        ids << QString::number(LBListe(window)->model()->index(row, 0).data(Qt::UserRole).toLongLong());
    // The list has an order of its own; only which films it shows matters here.
    ids.sort();
    EXPECT_EQ(ids.join(QLatin1Char(',')), expected);

    // The link leaves its search in the library's row for the last search. Item, operator and
    // value are compared with the raw name, which shows that it came through the link undamaged.
    const std::shared_ptr<cvxDBSearch> search =
        window->LibrarieSearch(int(LBLibrarie(window)->indiceDerniereRecherche));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->item[0], QStringLiteral("Acteurs"));
    EXPECT_EQ(search->itemOperator[0], QStringLiteral("Contient"));
    EXPECT_EQ(search->firstValue[0], kHostileActor);
    EXPECT_EQ(LBLibrarie(window)->currentRow(), int(LBLibrarie(window)->indiceDerniereRecherche));

    // The link's one request has been handled: the list above is its search. A dialog that request
    // opened would have run its own loop inside the handling, and the closer would have noted it.
    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT PretEnCours || FilmVu FROM films WHERE ID = %1;").arg(lentID)), before);
}

// Once the print dialog is gone the main window has the keyboard again, without a click.
TEST_F(DetailView, PrintButtonShowsThePrintDialogAndKeepsThePageAndTheKeyboard)
{
    select({lentID});
    // The window must be active before the dialog opens; otherwise the checks at the end couldn't
    // tell a keyboard that came back from one that was never there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QStringList modals;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals << QLatin1String(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(50);
    click(QStringLiteral("document.querySelector('button[name=imprimer]')"));
    ASSERT_TRUE(cvxTest::waitFor([&] { return !modals.isEmpty(); }));
    // By the time the wait is over, the dialog has to be closed, so it must no longer be the
    // active modal window.
    EXPECT_TRUE(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()) == nullptr);
    EXPECT_EQ(modals.first(), QStringLiteral("QPrintDialog"));
    EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(), kTitle);
    EXPECT_EQ(web()->url().fileName(), QStringLiteral("temp.html"));
    EXPECT_TRUE(cvxTest::waitFor([this] { return QApplication::activeWindow() == window; }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Any widget of the main window will do; what counts is that keys reach this window again.
    EXPECT_EQ(QApplication::focusWidget()->window(), window);
}

// Another program holds the file as the user presses the page's Lend: the borrowers' read waits
// in the wait window, whatever event carries the page's click; Stop there is told once, in the
// Stop's words, and no lend dialog opens with an empty list of borrowers.
TEST_F(DetailView, LendOnAHeldFileWaitsAndItsStopOpensNothing)
{
    select({mediaID});
    bool waited = false;
    QStringList opened;
    // Reacts to windows as they are shown. Stop is pressed in the first wait window only, and a
    // moment later, once it is up; with wait as the context, the click is dropped if the window
    // has gone by then.
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(w); wait && !waited) {
            waited = true;
            QTimer::singleShot(100, wait, [wait] { QTest::mouseClick(wait->PBArreter, Qt::LeftButton); });
        } else if (auto* lend = qobject_cast<WPreterFilm*>(w)) {
            opened << lend->windowTitle();
            // Should the lend dialog open after all, it is closed on the next turn of the event
            // loop, so the test fails on opened rather than hanging.
            QTimer::singleShot(0, lend, &QDialog::reject);
        }
    });
    cvxTest::JobAnswers answers;
    cvxTest::SQLiteHolder holder;
    // Taken before the click, so that the borrowers' read meets the lock from its start.
    ASSERT_TRUE(holder.Hold(file));
    click(QStringLiteral("document.querySelector('button[name=preter]')"));
    (void)cvxTest::waitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); });
    // Lets what is still queued run, so that a dialog opened late is noted in opened. The file is
    // released after that, as sqlite() below has to read it.
    QCoreApplication::processEvents();
    holder.Release();

    EXPECT_TRUE(waited) << "no wait window came";
    // Comparing with a list of one entry checks the wording and also that the message came just
    // once.
    EXPECT_EQ(answers.told, QStringList{QStringLiteral("box: Process cancelled by user")})
        << answers.told.join(u'|').toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(mediaID)),
              QStringLiteral("NON"));
}

TEST_F(DetailView, LendButtonOpensTheLendDialogForTheShownFilm)
{
    select({mediaID});
    bool seen = false;
    QTimer filler;
    QObject::connect(&filler, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<WPreterFilm*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        // Set before the dialog is filled in, since typing and clicking can run events and with
        // them another tick of this timer.
        seen = true;
        QTest::keyClicks(dialog->CBEmprunteur->lineEdit(), kHostileActor);
        // 5 March in the profile's format; the database must hold it as 2024-03-05, with the zero
        // return date of a running loan.
        dialog->EFDateEmprunt->setText(QStringLiteral("05/03/2024"));
        QTest::mouseClick(dialog->PBOK, Qt::LeftButton);
    });
    filler.start(50);
    click(QStringLiteral("document.querySelector('button[name=preter]')"));
    ASSERT_TRUE(cvxTest::waitFor([&] { return seen; }));
    ASSERT_TRUE(cvxTest::waitFor([&] {
        return sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(mediaID)) ==
               QStringLiteral("OUI");
    }));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT Emprunteur || '|' || DateEmprunt || '|' || DateRetour FROM emprunteurs "
                                    "WHERE IDFilm = %1;")
                         .arg(mediaID)),
              kHostileActor + QStringLiteral("|2024-03-05|0000-00-00"));
    EXPECT_TRUE(cvxTest::waitFor([&] { return buttons() == QStringLiteral("1 0"); })) << buttons().toStdString();
    // The film that wasn't shown stays in, so the lend applied to the page's film alone.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(plainID)),
              QStringLiteral("NON"));
}

TEST_F(DetailView, PosterButtonShowsThePosterInTheViewer)
{
    // Changes the record through the reference that ReadID() returns and writes it back. The film
    // is selected after that, because the page has its poster button only when the stored record
    // has a poster.
    cvxDBRecord& film = db.ReadID(plainID, true);
    QImage poster(90, 120, QImage::Format_RGB32);
    poster.fill(QColor(200, 30, 30));
    film.Affiche = poster;
    db.UpdateRecord(film);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    select({plainID});
    QStringList seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* viewer = qobject_cast<WAffiche*>(QApplication::activeModalWidget())) {
            // Stored as a JPEG: the colour comes back close to the one written.
            const QColor middle = viewer->image.pixelColor(45, 60);
            // The written colour is 200, 30, 30; the limits leave room for the JPEG's rounding and
            // still reject a blank or wrongly coloured picture.
            const bool red = middle.red() > 170 && middle.green() < 60 && middle.blue() < 60;
            // Puts title, size and colour in one text, such as "Plain film 90x120 red". If the
            // colour is off, its actual value stands in place of "red".
            seen << QStringLiteral("%1 %2x%3 %4")
                        .arg(viewer->windowTitle())
                        .arg(viewer->image.width())
                        .arg(viewer->image.height())
                        .arg(red ? QStringLiteral("red") : middle.name());
            viewer->close();
        }
    });
    closer.start(50);
    click(QStringLiteral("document.querySelector('button[name=affiche]')"));
    ASSERT_TRUE(cvxTest::waitFor([&] { return seen == QStringList{QStringLiteral("Plain film 90x120 red")}; }));
    // The page stays as it was.
    EXPECT_EQ(js(QStringLiteral("document.querySelector('h3').textContent")).toString(), QStringLiteral("Plain film"));
}

// What a printout of the page holds, read back from the PDF by poppler.
TEST_F(DetailView, PrintoutLeavesOutTheButtonsAndTheLinksAddresses)
{
    select({lentID});
    const QString pdf = cvxTest::tempPath(QStringLiteral("detail.pdf"));
    QSignalSpy printed(web()->page(), &QWebEnginePage::pdfPrintingFinished);
    web()->page()->printToPdf(pdf);
    ASSERT_TRUE(printed.wait(20000));
    // The signal's second argument tells whether the PDF was written; its arrival alone would also
    // fit a failed print.
    ASSERT_TRUE(printed.first().at(1).toBool());
    int exitCode = -1;
    const QString text = QString::fromUtf8(cvxTest::runProgram(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &exitCode));
    ASSERT_EQ(exitCode, 0);
    for (const QString& shown : {kTitle, QStringLiteral("Ann Lee"), QStringLiteral("Renée O'Brien"),
                                 QStringLiteral("List of the last lent for this movie")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
    // "Return date" heads the loans' table; the button says "Return" alone.
    for (const QString& hidden : {QStringLiteral("Return(?! date)"), QStringLiteral("Movie not seen"),
                                  QStringLiteral("Print"), QStringLiteral("voir_"), QStringLiteral("http")})
        EXPECT_FALSE(text.contains(QRegularExpression(hidden))) << hidden.toStdString();
}

// Printed to a file, the page keeps its text, as the web engine lays it out for paper, instead of
// becoming one picture of each page at the printer's resolution.
TEST_F(DetailView, PrintToAFileKeepsThePagesText)
{
    select({lentID});
    ASSERT_TRUE(cvxTest::waitFor([this] { return web() != nullptr; }));
    const QString pdf = cvxTest::tempPath(QStringLiteral("detail-printed.pdf"));
    // Watches both ways a print can end, through the printer or straight to a file; the test goes
    // on with whichever comes first.
    QSignalSpy toPrinter(web(), &QWebEngineView::printFinished);
    QSignalSpy toFile(web()->page(), &QWebEnginePage::pdfPrintingFinished);
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        // The fields are found by their object names inside Qt's own dialog. A missing one is
        // passed over, and the test then fails when pdftotext finds no file.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        for (int i = 0; printers && i < printers->count(); ++i)
            if (printers->itemText(i).contains(QLatin1String("PDF")))
                printers->setCurrentIndex(i);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(pdf);
        // Queued, so this handler returns before the dialog closes and its loop ends.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start(50);
    click(QStringLiteral("document.querySelector('button[name=imprimer]')"));
    ASSERT_TRUE(cvxTest::waitFor([&] { return !toPrinter.isEmpty() || !toFile.isEmpty(); }, 60000));
    // Shows that the print went through the dialog, where the file's path was entered.
    ASSERT_TRUE(answered);
    int exitCode = -1;
    const QString text = QString::fromUtf8(cvxTest::runProgram(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &exitCode));
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(text.contains(kTitle)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Renée O'Brien"))) << text.toStdString();
    const QString info = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("pdfinfo"), {pdf}));
    // Reads the count from a line such as "Pages: 2". One to three pages are accepted, as the
    // exact number depends on the fonts and the paper.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_GE(pages.captured(1).toInt(), 1);
    EXPECT_LE(pages.captured(1).toInt(), 3);
    // Text and a poster-less page's drawing: far below a page-sized picture.
    EXPECT_LT(QFileInfo(pdf).size(), 1024 * 1024);
}
