/*
 * Drives the main window's film list through its context menu and checks what the commands leave
 * in the window, in the SQLite files and in the preferences. The fixture builds two profiles and
 * three films, then shows the window on them. A test selects rows, arms timers that will answer
 * dialogs, and sends a right click that returns once the menu and its command are done. Stored
 * results are mostly read back by separate programs, the sqlite3 shell and xmllint, not through
 * the window's own connection. Two tests drive the shared wait window directly, without the menu.
 */
#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPref2Profils.h"
#include "MPrefsListe.h"
#include "WEditionMultiple.h"
#include "WImprimer.h"
#include "WJaquette.h"
#include "WMessageErreur.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxBuiltInSearches.h"
#include "cvxBusyWait.h"
#include "cvxButton.h"
#include "cvxComboBox.h"
#include "cvxDarkGrab.h"
#include "cvxDatabase.h"
#include "cvxOwnMariaDb.h"
#include "cvxProfileDatabase.h"
#include "cvxSegmentedControl.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <QTest>
#include <QTimer>
#include <vector>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cvxWindow1Parts;

namespace {

QImage smallLogo()
{
    QImage logo(4, 2, QImage::Format_ARGB32);
    // QImage allocates its pixels uninitialised, so the fill is what gives the logo a defined
    // content.
    logo.fill(Qt::darkGreen);
    return logo;
}

// The main window over a profile "Films" of three films, with a second profile "Autre".
class ListeMenu : public ::testing::Test
{
protected:
    // The order matters: preferences first, then the profiles written into them, then the database
    // the default profile names, then the window that reads all of these. A failed ASSERT leaves
    // SetUp early and skips the test body, but TearDown still runs.
    void SetUp() override
    {
        // The tests find menu entries by their English captions and compare English messages, so
        // the language is fixed before the window is built.
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(MPref2::PreferencesInit(smallLogo(), cvxTest::tempPath(QStringLiteral("program/"))).isEmpty());
        ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Films"), QStringLiteral("RealSQL")));
        ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Autre"), QStringLiteral("RealSQL")));
        // The connection below is made from the preferences, which is why the default profile is
        // named before it.
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        MPrefsListe::PrefsListeInit();
        MPrefsListe::PrefsListeCreateSetting(MPrefsListe::kNomDefaut());

        database = std::make_unique<cvxDatabase>();
        ASSERT_EQ(cvxProfileDatabase::FromPreferences().Connect(*database), cvxDatabase::DBOk);
        // This is a plain pointer to the object the fixture owns; TearDown clears it before that
        // object is destroyed.
        Commun::currentDB = database.get();
        // The titles are in alphabetical order, so rows 0, 1 and 2 of the list are Alpha, Beta and
        // Gamma. The tests select by row number and rely on this.
        for (const char* title : {"Alpha", "Beta", "Gamma"}) {
            cvxDBRecord rec;
            rec.TitreVF = QLatin1String(title);
            // The three flags are stored as the texts OUI and NON. Starting them all at NON gives
            // films that are not lent, not out and not seen.
            rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
            (void)database->AddRecord(rec);
            // The result of AddRecord is dropped, so the error code is what tells whether the film
            // was stored.
            ASSERT_EQ(database->errorCode(), 0);
        }

        window = Window1::instance();
        window->InitialiseLBListe();
        window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
        window->resize(1100, 760);
        window->show();
        // Popups and simulated input need a window that is really on screen, so the test waits for
        // its exposure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 3);
    }

    // The window goes first, while the database it works on is still open and still reachable
    // through currentDB. The database itself is destroyed later, with the fixture's members.
    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
    }

    // Path of the SQLite file a profile names, as its preferences hold it. The tests hand it to
    // the sqlite3 shell to read or write the file from outside the program.
    [[nodiscard]] QString file(const char* profil) const
    {
        return MPref2::AsText(
            MPref2::PreferencesGetProfilValue(QStringLiteral("database/filename"), QLatin1String(profil)));
    }

    // Replaces the selection with the given rows. The numbers are positions in the list as it is
    // sorted and filtered at that moment, not film IDs: {0, 2} is Alpha and Gamma on the full
    // list.
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        selection->clearSelection();
        // Select without a clearing flag adds to what is selected, so the rows accumulate; the
        // Rows flag widens the index of column 0 to the whole row.
        for (const int row : rows)
            selection->select(LBListe(window)->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A right click on the list; each step runs on the menu then open (a submenu once it is).
    void rightClick(std::vector<std::function<void(QMenu*)>> steps)
    {
        // The timers run copies of the polling function. Keeping the queue, the function and the
        // last menu behind shared pointers makes the copies work on one state, which also outlives
        // this call for the timer that fires after the last step.
        auto pending = std::make_shared<std::vector<std::function<void(QMenu*)>>>(std::move(steps));
        auto poll = std::make_shared<std::function<void()>>();
        // A QPointer turns null when its menu is deleted, so a later menu that happens to get the
        // same address is not taken for the one already handled.
        auto last = std::make_shared<QPointer<QMenu>>();
        *poll = [pending, poll, last] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // After the last step one more timer is pending; it finds the queue empty here and the
            // polling ends.
            if (pending->empty())
                return;
            // The step before may have asked for a submenu that is not up yet. While the active
            // popup is missing or still the one already handled, the queue is left alone and
            // looked at again 20 ms later.
            if (!menu || menu == *last) {
                QTimer::singleShot(20, *poll);
                return;
            }
            *last = menu;
            // The step is copied out because the erase destroys the element it came from.
            const auto step = pending->front();
            pending->erase(pending->begin());
            step(menu);
            // The next poll is armed only after the step has returned. A step that starts a
            // command with its own dialogs therefore never overlaps the following one.
            QTimer::singleShot(20, *poll);
        };
        // The first poll has to be armed before the event is sent: the open menu runs its own
        // event loop, and only a timer can act on it from there.
        QTimer::singleShot(20, *poll);
        QWidget* viewport = LBListe(window)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), viewport->mapToGlobal(QPoint(40, 10)));
        // sendEvent delivers directly and comes back when the handling is over, so callers can
        // check the outcome on the line after rightClick.
        QApplication::sendEvent(viewport, &event);
    }

    // The entries of the list menu's move submenu, as menuStructure writes them.
    QString moveTargets()
    {
        // Nothing is chosen in the submenu, so the films stay where they are. The first step opens
        // it and the second reads it.
        QString moves;
        rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Move movie(s) to")); },
                    [&moves](QMenu* menu) {
                        moves = cvxTest::menuStructure(*menu);
                        // The submenu, then the menu it opened from.
                        while (QWidget* popup = QApplication::activePopupWidget())
                            popup->close();
                    }});
        return moves;
    }

    // Chooses the entry of that caption in the open menu.
    static void choose(QMenu* menu, const QString& text)
    {
        // The caption must match exactly, with any doubled ampersand it shows. The first match is
        // used.
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                // An entry with a submenu opens it by becoming active, and the next queued step
                // works there. A plain entry needs the Return key to run its command.
                if (!action->menu())
                    QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // The menu is closed after a miss, since left open it would keep rightClick from
        // returning. The failure is recorded without stopping the test.
        ADD_FAILURE() << "no entry " << text.toStdString();
        menu->close();
    }

    // The selected films moved to the profile through the list's menu; the message the move told.
    QString moveSelectionTo(const char* profil)
    {
        QString message;
        // Armed before the click, because the box appears while rightClick is still running and
        // nothing after that call could answer it.
        acceptMessage(&message);
        rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Move movie(s) to")); },
                    [profil](QMenu* menu) {
                        choose(menu, QLatin1String(profil));
                    }});
        return message;
    }

    // Closes the next message box with its OK button, keeping its text.
    void acceptMessage(QString* text)
    {
        // Tries again every 50 ms until the active modal widget is a message box; other dialogs
        // are left untouched. With the window as context object, a pending try is dropped when the
        // window is deleted.
        QTimer::singleShot(50, window, [this, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                acceptMessage(text);
                return;
            }
            *text = box->text();
            // The text is taken before this call, as the box may be gone once it is accepted.
            box->accept();
        });
    }

    std::unique_ptr<cvxDatabase> database;
    // Null until SetUp gets that far, so the delete in TearDown does nothing after an early
    // failure.
    Window1* window = nullptr;
};

} // namespace

TEST_F(ListeMenu, RightClickShowsTheMenuOfTheSelection)
{
    select({0, 2});
    QString structure;
    QString picture;
    rightClick({[&](QMenu* menu) {
        // In the text built here, brackets mark a disabled entry, a vertical bar separates groups
        // and, in the Display submenu, a star marks the setting in use. It must be read while the
        // menu is open.
        structure = cvxTest::menuStructure(*menu);
        picture = cvxTest::grabToPng(menu, QStringLiteral("Window1ListeMenu-two-films"));
        menu->close();
    }});
    // Every command's window is in the program: only the heading line is disabled.
    EXPECT_EQ(structure, QStringLiteral("Display | Multiple edit | [With the 2 movie(s) selected:] Remove Print "
                                        "Export Internet Cover Mark as seen Rate movie(s) Lend today to "
                                        "Copy movie(s) to Move movie(s) to"));
    EXPECT_FALSE(picture.isEmpty());
    // The menu works on the rows it counted.
    EXPECT_EQ(Commun::currentDB->selectedID.size(), 2);
}

TEST_F(ListeMenu, CoverOpensTheCoverWindowOnTheSelectedFilms)
{
    select({0, 2});
    rightClick({[](QMenu* menu) {
        choose(menu, QStringLiteral("Cover"));
    }});
    // The cover window is not modal: the right click has returned and the window is still there.
    // The QPointer lets the end of the test see its deletion.
    QPointer<WJaquette> cover = window->findChild<WJaquette*>();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->STCompteur->text(), QStringLiteral("1/2"));
    EXPECT_EQ(cover->EFTitre->text(), QStringLiteral("Alpha"));
    // The next button walks the selected films, not the list, so it goes from Alpha to Gamma and
    // passes over Beta.
    QTest::mouseClick(cover->PBJaquetteSuivante, Qt::LeftButton);
    EXPECT_EQ(cover->EFTitre->text(), QStringLiteral("Gamma"));
    QTest::mouseClick(cover->PBFermer, Qt::LeftButton);
    // A deferred deletion waits for an event loop that the test does not run here, so its events
    // are delivered by hand before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cover.isNull());
}

TEST_F(ListeMenu, MarkAsSeenWritesTheSelectedFilmsOnly)
{
    select({0, 2});
    rightClick({[](QMenu* menu) {
        choose(menu, QStringLiteral("Mark as seen"));
    }});
    // Beta lies between the two selected rows; its NON shows that the command did not treat the
    // selection as a range.
    EXPECT_EQ(
        cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT TitreVF, FilmVu FROM films ORDER BY TitreVF;")),
        QStringLiteral("Alpha|OUI\nBeta|NON\nGamma|OUI\n"));
}

// In the films not seen, the films marked seen leave the list, and its count follows.
TEST_F(ListeMenu, FilmsMarkedSeenLeaveTheFilmsNotSeen)
{
    // All three films start as not seen, so this search lists the same rows as before and {0, 2}
    // is still Alpha and Gamma.
    window->LBListeMiseAJour(cvxBuiltInSearches::FilmsNonVus(true));
    select({0, 2});
    rightClick({[](QMenu* menu) {
        choose(menu, QStringLiteral("Mark as seen"));
    }});
    // Built as the sqlite3 shell prints a column, one ID per line with a final newline, so the two
    // texts compare directly. Once Alpha and Gamma are seen, both hold the single ID of Beta.
    QString listed;
    for (int row = 0; row < LBListe(window)->model()->rowCount(); ++row)
        listed += QString::number(LBListe(window)->RowID(row)) + u'\n';
    EXPECT_EQ(listed,
              cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT ID FROM films WHERE FilmVu = 'NON';")));
    EXPECT_TRUE(StatusBar(window)->centerMessage().startsWith(QStringLiteral("1 movie(s) in list")))
        << StatusBar(window)->centerMessage().toStdString();
}

TEST_F(ListeMenu, CopyToAnotherProfileReportsTheFilmsCopied)
{
    select({1, 2});
    QString message;
    // The report box comes up inside the right click, so its answer is armed first.
    acceptMessage(&message);
    rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Copy movie(s) to")); },
                [](QMenu* menu) {
                    choose(menu, QStringLiteral("Autre"));
                }});
    EXPECT_EQ(message, QStringLiteral("2 movie data(s) copied to Autre"));
    EXPECT_EQ(StatusBar(window)->leftMessage(), message);
    EXPECT_EQ(cvxTest::sqliteShell(file("Autre"), QStringLiteral("SELECT TitreVF FROM films ORDER BY TitreVF;")),
              QStringLiteral("Beta\nGamma\n"));
    // A copy leaves its source alone: Films still holds three films while Autre has gained two.
    EXPECT_EQ(cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT count(*) FROM films;")),
              QStringLiteral("3\n"));
}

TEST_F(ListeMenu, MoveTakesTheRowsOfTheFilmsMoved)
{
    // Moves Alpha. The list must drop the row by itself, since the test does not reload it before
    // counting two rows.
    select({0});
    EXPECT_EQ(moveSelectionTo("Autre"), QStringLiteral("1 movie(s) moved to Autre"));
    EXPECT_EQ(LBListe(window)->model()->rowCount(), 2);
    EXPECT_EQ(cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT TitreVF FROM films ORDER BY TitreVF;")),
              QStringLiteral("Beta\nGamma\n"));
    EXPECT_EQ(cvxTest::sqliteShell(file("Autre"), QStringLiteral("SELECT TitreVF FROM films;")),
              QStringLiteral("Alpha\n"));
}

// Both profiles in WAL, the program marks films and moves one while the sqlite3 shell, another
// program, writes both files between the user's commands: the WAL of the profile the program has
// open stays, and every film either of them wrote is in the files, which SQLite finds sound.
TEST_F(ListeMenu, AProfileInWalThatAnotherProgramWritesKeepsEveryFilm)
{
    for (const char* profil : {"Films", "Autre"})
        ASSERT_EQ(cvxTest::sqliteShell(file(profil), QStringLiteral("PRAGMA journal_mode=WAL;")),
                  QStringLiteral("wal\n"));
    // The program's connection is opened anew on files already in WAL, and the list is read again
    // through it.
    database->Disconnect();
    ASSERT_EQ(cvxProfileDatabase::FromPreferences().Connect(*database), cvxDatabase::DBOk);
    window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
    // Adds one film from the sqlite3 shell. The timeout lets the shell wait up to ten seconds for
    // a lock instead of failing at once, and its exit code tells whether the statements passed.
    const auto otherProgramWrites = [this](const char* profil, const QString& title) {
        int exit = -1;
        (void)cvxTest::sqliteShell(
            file(profil),
            QStringLiteral(".timeout 10000\nINSERT INTO films (TitreVF, PretEnCours, Sortie, FilmVu) "
                           "VALUES ('%1', 'NON', 'NON', 'NON');\n"
                           "SELECT count(*) FROM films;")
                .arg(title),
            &exit);
        EXPECT_EQ(exit, 0) << title.toStdString();
        // SQLite removes the WAL file when the last connection to the database closes. Finding it
        // after the shell has exited shows that the program still holds Films open, which is
        // checked even when the write went to Autre.
        EXPECT_TRUE(QFileInfo::exists(file("Films") + QStringLiteral("-wal"))) << "after " << title.toStdString();
    };
    // Row 0 is Alpha in all four rounds, since the films added are titled Theirs and sort later.
    // Rounds 1 and 3 mark it seen, 2 and 4 not seen, so it ends at NON. The menu must offer the
    // opposite entry each time, or choose records a failure.
    for (int round = 1; round <= 4; ++round) {
        otherProgramWrites("Films", QStringLiteral("Theirs %1").arg(round));
        select({0});
        rightClick({[round](QMenu* menu) {
            choose(menu, round % 2 == 1 ? QStringLiteral("Mark as seen") : QStringLiteral("Mark as not seen"));
        }});
    }
    // A file let go of shows before the move, whose failure would wait on its box.
    ASSERT_FALSE(HasFailure());
    otherProgramWrites("Autre", QStringLiteral("Theirs before"));
    select({0});
    EXPECT_EQ(moveSelectionTo("Autre"), QStringLiteral("1 movie(s) moved to Autre"));
    otherProgramWrites("Autre", QStringLiteral("Theirs after"));
    // This write also checks that the program still has Films open after the move, which worked on
    // both files.
    otherProgramWrites("Films", QStringLiteral("Theirs after"));

    // Expects Beta, Gamma and the five films the shell added. Alpha is missing because it was
    // moved, and appears in Autre between no duplicates, with the NON of the fourth round.
    EXPECT_EQ(
        cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT TitreVF, FilmVu FROM films ORDER BY TitreVF;")),
        QStringLiteral("Beta|NON\nGamma|NON\nTheirs 1|NON\nTheirs 2|NON\nTheirs 3|NON\nTheirs 4|NON\n"
                       "Theirs after|NON\n"));
    EXPECT_EQ(
        cvxTest::sqliteShell(file("Autre"), QStringLiteral("SELECT TitreVF, FilmVu FROM films ORDER BY TitreVF;")),
        QStringLiteral("Alpha|NON\nTheirs after|NON\nTheirs before|NON\n"));
    for (const char* profil : {"Films", "Autre"})
        EXPECT_EQ(cvxTest::sqliteShell(file(profil), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok\n"))
            << profil;
}

// The seen and lend entries follow the dots the rows show, as the list last read them.
TEST_F(ListeMenu, SeenAndLendEntriesFollowTheRows)
{
    const QString films = file("Films");
    (void)cvxTest::sqliteShell(films, QStringLiteral("UPDATE films SET FilmVu = 'OUI' WHERE TitreVF = 'Beta';"));
    // The cases run in order on one database and build on each other: Gamma, lent in the fourth,
    // is still lent when the fifth also takes it out of the collection. Beta is already marked
    // seen before the first.
    const struct
    {
        const char* what;
        const char* sql; // run before the click
        std::initializer_list<int> rows;
        const char* seen; // the seen entry shown, or ""
        bool lendEnabled;
    } cases[] = {
        {"not seen", "", {0}, "Mark as seen", true},
        {"seen", "", {1}, "Mark as not seen", true},
        {"mixed", "", {0, 1}, "", true},
        {"lent", "UPDATE films SET PretEnCours = 'OUI' WHERE TitreVF = 'Gamma';", {2}, "Mark as seen", false},
        // Out of the collection shows as seen and not lent.
        {"lent and out", "UPDATE films SET Sortie = 'OUI' WHERE TitreVF = 'Gamma';", {2}, "Mark as not seen", true},
        // Written behind the list's back: the rows still show it not seen.
        {"seen unread", "UPDATE films SET FilmVu = 'OUI' WHERE TitreVF = 'Alpha';", {0}, "Mark as seen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)cvxTest::sqliteShell(films, QLatin1String(c.sql));
        // The last case skips the reload on purpose: the database then says Alpha is seen while
        // its row does not, and the menu must follow the row.
        if (qstrcmp(c.what, "seen unread") != 0)
            window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 3);
        select(c.rows);
        QString structure;
        rightClick({[&](QMenu* menu) {
            structure = cvxTest::menuStructure(*menu);
            menu->close();
        }});
        // The mixed selection expects neither entry, so both are looked for in each case and the
        // one not named must be absent.
        for (const char* entry : {"Mark as seen", "Mark as not seen"}) {
            const bool expected = qstrcmp(entry, c.seen) == 0;
            // The word that follows is part of the text searched for, so a disabled entry does not
            // count: it would have a closing bracket between its caption and Rate.
            EXPECT_EQ(structure.contains(QLatin1String(entry) + QLatin1String(" Rate")), expected) << entry;
        }
        EXPECT_EQ(structure.contains(QStringLiteral("[Lend today to]")), !c.lendEnabled) << structure.toStdString();
    }
}

TEST_F(ListeMenu, LendingToAKnownBorrowerRecordsTheLoans)
{
    (void)cvxTest::sqliteShell(file("Films"),
                               QStringLiteral("INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, "
                                              "DateRetour) SELECT ID, 'Bob & Co', '2020-01-01', '2020-02-01' "
                                              "FROM films WHERE TitreVF = 'Gamma';"));
    // Alpha and Beta are lent. Gamma is left out and only supplies the borrower's name, through a
    // loan already returned.
    select({0, 1});
    QString borrowers;
    rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Lend today to")); },
                [&](QMenu* menu) {
                    borrowers = cvxTest::menuStructure(*menu);
                    // Qt reads a single ampersand in a menu caption as a shortcut mark, so the
                    // name is shown with two. The database keeps Bob & Co with one, as the query
                    // below checks.
                    choose(menu, QStringLiteral("Bob && Co"));
                }});
    EXPECT_EQ(borrowers, QStringLiteral("Bob && Co"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Both new loans carry today's date and set the lent flag. Gamma keeps its NON and its single
    // old loan, so the join gives three lines.
    EXPECT_EQ(
        cvxTest::sqliteShell(file("Films"),
                             QStringLiteral("SELECT f.TitreVF, f.PretEnCours, e.Emprunteur, e.DateEmprunt FROM films f "
                                            "JOIN emprunteurs e ON e.IDFilm = f.ID ORDER BY f.TitreVF;")),
        QStringLiteral("Alpha|OUI|Bob & Co|%1\nBeta|OUI|Bob & Co|%1\nGamma|NON|Bob & Co|2020-01-01\n").arg(today));
}

TEST_F(ListeMenu, ChoosingASettingStoresTheListIntoTheOldDefaultThenShowsTheNewOne)
{
    // The two settings get different orientations, and the sizes will differ as well, so that a
    // value stored into or read from the wrong setting shows.
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kOrientation, MPrefsListe::kVertical);
    MPrefsListe::PrefsListeCreateSetting(QStringLiteral("Large"));
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kOrientation, QStringLiteral("horizontal"),
                                           QStringLiteral("Large"));
    SCOrientation(window)->setSelectedIndex(1);
    EFRechercheListe(window)->setText(QStringLiteral("a"));
    // A count unlike the three films listed, so that the status message at the end shows which
    // number comes from where.
    Commun::gNbDVDBase = 450;

    // Three menus deep: the step for a submenu waits until the one before it has opened it.
    rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Display")); },
                [](QMenu* menu) { choose(menu, QStringLiteral("Size")); },
                [](QMenu* menu) {
                    choose(menu, QStringLiteral("13"));
                }});
    EXPECT_EQ(LBListe(window)->font().pixelSize(), 13);
    const QString path = QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(MPrefsListe::kNomFichier);
    // The size already applies to the list here, but the file is written only when a setting is
    // chosen further down.
    EXPECT_FALSE(QFileInfo::exists(path)) << "a size alone is not stored";

    QString display;
    rightClick({[&](QMenu* menu) { choose(menu, QStringLiteral("Display")); },
                [&](QMenu* menu) {
                    display = cvxTest::menuStructure(*menu);
                    choose(menu, QStringLiteral("Large"));
                }});
    EXPECT_EQ(display, QStringLiteral("*Default Large | Modify columns... | Font Size"));
    // Reads one value from the settings file with xmllint, without going through the program's own
    // reader. An XPath string() of a missing node is empty, so an absent setting fails the
    // comparison with its expected value.
    const auto xpath = [&path](const char* query) {
        return QString::fromUtf8(cvxTest::runProgram(QStringLiteral("xmllint"),
                                                     {QStringLiteral("--xpath"), QLatin1String(query), path}))
            .trimmed();
    };
    EXPECT_EQ(xpath("string(/mode_liste/reglage_defaut)"), QStringLiteral("Large"));
    // The 13 chosen above goes to Default, the setting being left, while Large keeps its own 12.
    EXPECT_EQ(xpath("string(//reglage[nom_reglage='Default']/taille)"), QStringLiteral("13"));
    EXPECT_FALSE(xpath("string(//reglage[nom_reglage='Default']/largeurs_colonnes)").isEmpty());
    EXPECT_EQ(xpath("string(//reglage[nom_reglage='Large']/taille)"), QStringLiteral("12"));
    // Index 1 was selected before; 0 is the horizontal orientation of Large. The search text and
    // the three rows must survive the change.
    EXPECT_EQ(SCOrientation(window)->selectedIndex(), 0);
    EXPECT_EQ(EFRechercheListe(window)->text(), QStringLiteral("a"));
    EXPECT_EQ(StatusBar(window)->centerMessage(), QStringLiteral("3 movie(s) in list - 450 movie(s) in database"));
}

TEST_F(ListeMenu, WaitWindowShowsAboveItsMinimumAndMovesEveryPeriod)
{
    WWaitUpdate* wait = WWaitUpdate::instance();
    // The arguments are the maximum, the message and the minimum. The window shows only when the
    // maximum exceeds the minimum: 500 over 500 stays hidden, 501 over 500 shows.
    wait->Init(500, {}, 500);
    EXPECT_FALSE(wait->isVisible());
    const int before = wait->ProgressBar1->value();
    wait->Display(50, 50);
    EXPECT_EQ(wait->ProgressBar1->value(), before) << "a run without window moves nothing";

    wait->Init(501, {}, 500);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->STMessage->text(), QStringLiteral("Updating list"));
    const struct
    {
        qint64 step;
        qint64 period;
        int value;
    } steps[] = {{49, 50, 0}, {50, 50, 50}, {99, 50, 50}, {100, 50, 100}, {7, 0, 7}, {502, 0, 501}};
    // The bar moves when the step is a multiple of the period: 49 leaves it at 0, 50 sets 50, 99
    // keeps 50, 100 sets 100. A period of 0 lets any step through, so 7 sets 7, and 502 stops at
    // the maximum of 501.
    for (const auto& s : steps) {
        wait->Display(s.step, s.period);
        EXPECT_EQ(wait->ProgressBar1->value(), s.value) << s.step << '/' << s.period;
    }
    cvxTest::grabToPng(wait, QStringLiteral("WWaitUpdate"));
    wait->Release();
    EXPECT_FALSE(wait->isVisible());

    // The window is asked for again after Release, which ends the life of the one used so far.
    wait = WWaitUpdate::instance();
    wait->Init(3, QStringLiteral("Moving..."), 0);
    EXPECT_EQ(wait->STMessage->text(), QStringLiteral("Moving..."));
    EXPECT_EQ(wait->ProgressBar1->value(), 0);
    wait->Release();
}

// Each run starts on a fresh window; after its steps the window's state is checked.
TEST_F(ListeMenu, WaitWindowRunsFollowInitDisplayAndRelease)
{
    struct Step
    {
        // For 'I' the numbers are the maximum and the minimum, for 'D' the step and the period.
        // 'R' uses none of them.
        char op; // 'I' Init(a, text, b), 'D' Display(a, b), 'R' Release
        qint64 a;
        qint64 b;
        const char* text;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        bool visible;
        const char* label;
        // 100 is the maximum of a bar that no shown Init has set. A hidden Init leaves label,
        // maximum and value alone: 500 with a minimum of 500 keeps 100 and 0, whatever its
        // message.
        int maximum;
        int value;
    } runs[] = {
        {"max 1, empty message", {{'I', 1, 0, ""}}, true, "Updating list", 1, 0},
        {"max 0 stays hidden", {{'I', 0, 0, "Copying…"}}, false, "Updating list", 100, 0},
        {"max equal to minimum stays hidden", {{'I', 500, 500, "Copying…"}}, false, "Updating list", 100, 0},
        {"negative max stays hidden", {{'I', -1, 0, ""}}, false, "Updating list", 100, 0},
        {"step on the period", {{'I', 600, 500, ""}, {'D', 50, 50, nullptr}}, true, "Updating list", 600, 50},
        {"step off the period",
         {{'I', 600, 500, ""}, {'D', 50, 50, nullptr}, {'D', 75, 50, nullptr}},
         true,
         "Updating list",
         600,
         50},
        {"step 0", {{'I', 600, 500, ""}, {'D', 50, 50, nullptr}, {'D', 0, 50, nullptr}}, true, "Updating list", 600, 0},
        {"period 0 passes every step", {{'I', 600, 500, ""}, {'D', 7, 0, nullptr}}, true, "Updating list", 600, 7},
        {"display before any init", {{'D', 10, 10, nullptr}}, false, "Updating list", 100, 0},
        {"display after a hidden init", {{'I', 5, 5, ""}, {'D', 10, 10, nullptr}}, false, "Updating list", 100, 0},
        {"every shown init sets the label", {{'I', 20, 0, "Copying…"}, {'I', 20, 0, ""}}, true, "Updating list", 20, 0},
        {"a second init puts the bar back to 0",
         {{'I', 20, 0, "Moving..."}, {'D', 10, 10, nullptr}, {'I', 30, 0, "Moving..."}},
         true,
         "Moving...",
         30,
         0},
        // The minimum changes, the maximum stays: the window is still in use.
        {"a hidden init keeps the shown run",
         {{'I', 600, 500, "Copying…"}, {'I', 100, 500, ""}, {'D', 60, 10, nullptr}},
         true,
         "Copying…",
         600,
         60},
        {"release gives a new window",
         {{'I', 600, 0, "Copying…"}, {'D', 60, 10, nullptr}, {'R', 0, 0, nullptr}},
         false,
         "Updating list",
         100,
         0},
        {"the new window ignores display",
         {{'I', 600, 0, ""}, {'R', 0, 0, nullptr}, {'D', 10, 10, nullptr}},
         false,
         "Updating list",
         100,
         0},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        // Drops what the previous run left, so that no run depends on the one before it.
        WWaitUpdate::instance()->Release();
        for (const Step& step : run.steps) {
            // Fetched for each step, because an 'R' step makes the next call return another
            // window. The checks after the loop fetch it again for the same reason.
            WWaitUpdate* wait = WWaitUpdate::instance();
            if (step.op == 'I')
                wait->Init(step.a, QString::fromUtf8(step.text), step.b);
            else if (step.op == 'D')
                wait->Display(step.a, step.b);
            else
                wait->Release();
        }
        WWaitUpdate* wait = WWaitUpdate::instance();
        EXPECT_EQ(wait->isVisible(), run.visible);
        EXPECT_EQ(wait->STMessage->text(), QString::fromUtf8(run.label));
        EXPECT_EQ(wait->ProgressBar1->maximum(), run.maximum);
        EXPECT_EQ(wait->ProgressBar1->value(), run.value);
    }
    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(600, QStringLiteral("Copying…"), 0);
    // 300 of 600 fills half the bar, so both pictures show the filled and the empty part.
    wait->Display(300, 10);
    // Titled with what it does.
    EXPECT_EQ(wait->windowTitle(), QStringLiteral("Copying…"));
    EXPECT_EQ(wait->size(), QSize(527, 117));
    cvxTest::grabToPng(wait, QStringLiteral("WWaitUpdate-run"));
    cvxTest::grabDarkToPng(wait, QStringLiteral("WWaitUpdate-run-dark"));
    // The wait window is shared by the whole program; released here, it is not left on screen for
    // the next test.
    wait->Release();
}

TEST_F(ListeMenu, ATargetThatDoesNotOpenIsRefusedWithOneErrorWindow)
{
    const QString broken = QStringLiteral("Cassé");
    ASSERT_TRUE(MPref2::PreferencesCreateProfil(broken, QStringLiteral("RealSQL")));
    // Only the file is removed. The profile stays in the preferences, so the menus still offer it
    // and the failure comes when the copy tries to open it.
    ASSERT_TRUE(
        QFile::remove(MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("database/filename"), broken))));
    select({0});

    // The open profile's own database takes no move.
    EXPECT_EQ(moveTargets(), QStringLiteral("Autre Cassé [Films]"));

    QStringList dialogs;
    QTimer closer;
    // Answers whatever modal dialog is up every 50 ms and notes its class. A second error window
    // would add a second name, so the comparison with a one-entry list proves there was just one.
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogs << QLatin1String(dialog->metaObject()->className());
            dialog->accept();
        }
    });
    closer.start(50);
    rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Copy movie(s) to")); },
                [&](QMenu* menu) {
                    choose(menu, broken);
                }});
    closer.stop();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("WMessageErreur")});
    // No copy took place, so none is reported in the status bar, and the films in the source are
    // still three.
    EXPECT_TRUE(StatusBar(window)->leftMessage().isEmpty());
    EXPECT_EQ(cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT count(*) FROM films;")),
              QStringLiteral("3\n"));
}

// A profile naming the open profile's file through a link is the open database: the menu takes no
// move into it, as into the open profile itself.
TEST_F(ListeMenu, AProfileNamingTheOpenFileThroughALinkTakesNoMove)
{
    const QString link = cvxTest::tempPath(QStringLiteral("link-films.data"));
    ASSERT_TRUE(QFile::link(file("Films"), link));
    // The profile is added from a table instead of being created, so its file name can point at
    // the link.
    cvxSettingsTable table;
    table.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    table.insert(QStringLiteral("database/filename"), link);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Lien"), table));
    select({0});
    const QString moves = moveTargets();
    // Split at the spaces so that a whole entry is compared: the bracketed form means the profile
    // is listed but disabled. Autre, which has a file of its own, stays enabled.
    EXPECT_TRUE(moves.split(QLatin1Char(' ')).contains(QStringLiteral("[Lien]"))) << moves.toStdString();
    EXPECT_TRUE(moves.split(QLatin1Char(' ')).contains(QStringLiteral("Autre"))) << moves.toStdString();
}

// The target's server stops for good once the first of three films is copied: one window says so,
// with the films copied and not copied, instead of one window for each film left; the two not
// copied are left selected, so that the copy again would not copy the first twice.
TEST_F(ListeMenu, ACopyToAServerThatStopsEndsWithOneMessage)
{
    cvxTest::OwnMariaDb server;
    ASSERT_TRUE(server.start().isEmpty());
    ASSERT_EQ(server.createFilmDatabase(QStringLiteral("cible")), QString());
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Serveur"),
                                                  cvxTest::profileTable(server.profile(QStringLiteral("cible")))));
    select({0, 1, 2});

    // The wait window shows before the first film; the copy yields after each film, and the
    // server stops at the first yield: not inside a wait for one of its answers, which gives the
    // run its turn too when the answer is slow to come.
    QString title;
    // Set by the deferred stop below and asserted after the copy, since the later counts mean
    // nothing if the server never stopped.
    bool stopped = false;
    std::function<void()> stopBetweenFilms = [&] {
        if (cvxBusyWait::InsideCall())
            QTimer::singleShot(0, stopBetweenFilms);
        else
            stopped = server.stop();
    };
    cvxTest::ShowWatch watch([&](QWidget* shown) {
        // The title is filled the first time the wait window shows, and doubles as the mark that
        // the stop has already been scheduled.
        if (!qobject_cast<WWaitUpdate*>(shown) || !title.isEmpty())
            return;
        title = shown->windowTitle();
        // The stop is left to the event loop instead of being done while the window is being
        // shown, so it runs when the copy next yields.
        QTimer::singleShot(0, stopBetweenFilms);
    });
    QStringList dialogs;
    QString text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The wait window asks nothing: it stays while the copy runs.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && !qobject_cast<WWaitUpdate*>(dialog)) {
            dialogs << QLatin1String(dialog->metaObject()->className());
            // The detail text is copied while the dialog exists; accepting it may destroy it.
            if (auto* error = qobject_cast<WMessageErreur*>(dialog))
                text = error->STDetail->text();
            dialog->accept();
        }
    });
    closer.start(50);
    rightClick({[](QMenu* menu) { choose(menu, QStringLiteral("Copy movie(s) to")); },
                [&](QMenu* menu) {
                    choose(menu, QStringLiteral("Serveur"));
                }});
    closer.stop();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(title, QStringLiteral("Copy movie(s) to Serveur"));
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("WMessageErreur")});
    EXPECT_TRUE(text.contains(QLatin1String("1 movie data(s) copied to Serveur"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("2 movie(s) not copied"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("They are left selected in the list."))) << text.toStdString();
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("1 movie data(s) copied to Serveur"));
    QList<qint64> selected = LBListe(window)->SelectedIDs();
    // The selection has no promised order, so the IDs are sorted as numbers to match the ORDER BY
    // of the query.
    std::sort(selected.begin(), selected.end());
    QStringList ids;
    for (const qint64 id : selected)
        ids << QString::number(id);
    EXPECT_EQ(
        QString(ids.join(u'\n') + u'\n'),
        cvxTest::sqliteShell(file("Films"),
                             QStringLiteral("SELECT ID FROM films WHERE TitreVF IN ('Beta', 'Gamma') ORDER BY ID;")));
    // The database's own list of selected films must shrink with the selection in the view, from
    // three to the two not copied, as the commands work on it.
    EXPECT_EQ(Commun::currentDB->selectedID.size(), 2);
    // The server has to run again before its content can be read. Only Alpha got there before the
    // stop.
    ASSERT_TRUE(server.startAgain());
    EXPECT_EQ(server.query(QStringLiteral("SELECT TitreVF FROM p_films;"), QStringLiteral("cible")),
              QStringLiteral("Alpha"));
}

TEST_F(ListeMenu, PrintStoresTheColumnWidthsIntoTheDefaultSetting)
{
    // The width is changed in the header alone; it is the Print command that must store it.
    LBListe(window)->horizontalHeader()->resizeSection(0, 137);
    select({0});
    // The command returns once the print window it opens has closed.
    bool printShown = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The window is looked up among the main window's children and must also be visible, as a
        // child can exist before it is shown. Closing it lets the command, and with it the right
        // click, return.
        if (auto* print = window->findChild<WImprimer*>(); print && print->isVisible()) {
            printShown = true;
            print->close();
        }
    });
    closer.start();
    rightClick({[](QMenu* menu) {
        choose(menu, QStringLiteral("Print"));
    }});
    closer.stop();
    EXPECT_TRUE(printShown);
    const QString path = QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(MPrefsListe::kNomFichier);
    const QString widths =
        QString::fromUtf8(
            cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                                            QStringLiteral("string(//reglage[nom_reglage='Default']/"
                                                                           "largeurs_colonnes)"),
                                                            path}))
            .trimmed();
    EXPECT_TRUE(widths.startsWith(QStringLiteral("137"))) << widths.toStdString();
    // The widths are joined by commas, so the number of commas plus one must equal the number of
    // columns.
    EXPECT_EQ(widths.count(QLatin1Char(',')) + 1, LBListe(window)->horizontalHeader()->count());
}

namespace {

// Types a genre into the multiple edit once it shows and runs OK; notes the header it showed.
void genreDansEditionMultiple(const QString& genre, QString* entete)
{
    // To be called before the command that opens the window. It tries again every 50 ms until the
    // active modal widget is the multiple edit, then fills it in from inside that window's event
    // loop.
    QTimer::singleShot(50, [genre, entete] {
        auto* w = qobject_cast<WEditionMultiple*>(QApplication::activeModalWidget());
        if (!w) {
            genreDansEditionMultiple(genre, entete);
            return;
        }
        *entete = w->STMessageEntete->text();
        // Sets the text of the editable combo box, so the genre need not be among its entries.
        w->CBGenre->setEditText(genre);
        w->PBOK->click();
    });
}

// The Genre cell of each row as the list shows it, or the database's when the list has no such column.
QStringList genres(Window1* window, const QString& file)
{
    QAbstractItemModel* model = LBListe(window)->model();
    // The column is found by its header text, because its position depends on the columns the list
    // shows.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != u"Genre")
            continue;
        QStringList l;
        for (int r = 0; r < model->rowCount(); ++r)
            l << model->index(r, c).data().toString();
        return l;
    }
    // Trimming drops the final newline, which would otherwise add an empty entry at the end of the
    // split list.
    return cvxTest::sqliteShell(file, QStringLiteral("SELECT Genre FROM films ORDER BY ID;")).trimmed().split(u'\n');
}

} // namespace

TEST_F(ListeMenu, MultipleEditFromTheMenuAndTheEditButton)
{
    select({0, 2});
    QString entete;
    genreDansEditionMultiple(QStringLiteral("Drame"), &entete);
    rightClick({[](QMenu* menu) {
        choose(menu, QStringLiteral("Multiple edit"));
    }});
    // Waits up to ten seconds for the edit window to be gone before its effects are read.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_EQ(entete, u"With the 2 movie(s) selected:");
    // The empty line in the middle is Beta, which was not selected and has no genre.
    EXPECT_EQ(cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT Genre FROM films ORDER BY ID;")),
              QStringLiteral("Drame\n\nDrame\n"));

    // Three films and the toolbar's edit button: the three rows show the genre afterwards.
    select({0, 1, 2});
    genreDansEditionMultiple(QStringLiteral("Western"), &entete);
    QTest::mouseClick(cvxButtonEditer(window), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(entete, u"With the 3 movie(s) selected:");
    EXPECT_EQ(genres(window, file("Films")), (QStringList{"Western", "Western", "Western"}));
    EXPECT_EQ(cvxTest::sqliteShell(file("Films"), QStringLiteral("SELECT Genre FROM films ORDER BY ID;")),
              QStringLiteral("Western\nWestern\nWestern\n"));
}

// A multiple edit of the column the quick search matches: the films that no longer hold its text
// leave the list, and the count follows; an empty quick search keeps every row.
TEST_F(ListeMenu, FilmsEditedOutOfTheQuickSearchLeaveTheList)
{
    // Typing dra matches the three films reset to Drame but not Delta. Writing Western to two of
    // them leaves one row; Melodrame still contains dra, so all three stay. The last case lists
    // Delta as well, so its third row is Delta and not Gamma.
    const struct
    {
        const char* what;
        const char* typed;
        const char* genre; // written to the first and third rows
    } cases[] = {
        {"edited out", "dra", "Western"},
        {"still matching", "dra", "Melodrame"},
        {"no quick search", "", "Western"},
    };
    const QString films = file("Films");
    (void)cvxTest::sqliteShell(films, QStringLiteral("INSERT INTO films (TitreVF, Genre, Sortie, PretEnCours, FilmVu) "
                                                     "VALUES ('Delta', 'Comedie', 'NON', 'NON', 'NON');"));
    // Makes the quick search compare with the genre, the column the multiple edit changes.
    chooseQuickSearchField(window, QStringLiteral("Genre"));
    const auto listed = [this] {
        QString ids;
        for (int row = 0; row < LBListe(window)->model()->rowCount(); ++row)
            ids += QString::number(LBListe(window)->RowID(row)) + u'\n';
        return ids;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same condition as the quick search, in SQL. SQLite's LIKE ignores the case of ASCII
        // letters, so dra finds Drame.
        const QString matching =
            QStringLiteral("FROM films WHERE Genre LIKE '%") + QLatin1String(c.typed) + QStringLiteral("%'");
        // A function and not a stored text, because the query has to run twice: before the edit
        // and again once the genres have changed.
        const auto expected = [&] {
            return cvxTest::sqliteShell(films, QStringLiteral("SELECT ID %1 ORDER BY TitreVF;").arg(matching));
        };
        (void)cvxTest::sqliteShell(films, QStringLiteral("UPDATE films SET Genre = 'Drame' WHERE TitreVF != 'Delta';"));
        // Puts the list back on a library search after the genres were reset from outside, so the
        // rows show the new values before anything is typed.
        LBLibrarie(window)->selectRow(1);
        window->LBListeMiseAJour(*window->LibrarieSearch(1));
        EFRechercheListe(window)->setFocus();
        QTest::keyClicks(EFRechercheListe(window), QLatin1String(c.typed));
        // Makes sure that the quick search is in force before the edit; without it the row numbers
        // selected next would point at other films.
        ASSERT_EQ(listed(), expected());
        select({0, 2});
        QString entete;
        genreDansEditionMultiple(QLatin1String(c.genre), &entete);
        rightClick({[](QMenu* menu) {
            choose(menu, QStringLiteral("Multiple edit"));
        }});
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));

        EXPECT_EQ(listed(), expected());
        const QString inList =
            cvxTest::sqliteShell(films, QStringLiteral("SELECT count(*) %1;").arg(matching)).trimmed();
        EXPECT_TRUE(StatusBar(window)->centerMessage().startsWith(inList + QStringLiteral(" movie(s) in list")))
            << StatusBar(window)->centerMessage().toStdString();
    }
}
