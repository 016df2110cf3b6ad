/*
 * Checks the main window's film list against a real SQLite file: its columns, its rows and their
 * order, the counters, and what a failed read leaves behind. The fixture stores five films and the
 * column settings, then shows the window with the list set up but still empty. Tests fill it
 * through LBListeMiseAJour or RemplirListe and compare the model's IDs with those the sqlite3
 * shell returns for a query, so the expected order comes from outside the program. Commun's count
 * and error flag are globals, so several tests set a wrong value first to see that a fill rewrites
 * it.
 */
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxBuiltInSearches.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmsModel.h"
#include "cvxFilmsProfile.h"
#include "cvxLancement.h"
#include "cvxMenuAnswer.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace cvxWindow1Parts;

namespace {

// Films with titles in mixed case, durations that sort differently as text, one film out of the
// collection and one lent.
const char* const kListedFilms = R"(
INSERT INTO films (ID, TitreVF, Duree, Genre, EntreeDate, Sortie, PretEnCours, FilmVu) VALUES
 (1, 'zorro', 95, 'Action', '2009-12-31', 'NON', 'NON', 'OUI'),
 (2, 'Alien', 120, 'Horreur', '2010-01-01', 'NON', 'OUI', 'NON'),
 (3, 'brazil', 7, 'Comédie', '0000-00-00', 'OUI', 'NON', 'OUI'),
 (4, 'Casablanca', 95, 'Drame', '2005-06-15', 'NON', 'NON', 'NON'),
 (5, 'alien', 100, 'Horreur', '2009-12-31', 'NON', 'NON', 'OUI');
)";

// The main window over a profile whose SQLite database holds kListedFilms, listing four columns.
class FilmList : public ::testing::Test, protected cvxTest::FilmsProfile
{
protected:
    // The order matters: the profile is opened and the list's settings are stored before the
    // window is made, and InitialiseLBListe comes last to build the columns from them.
    void SetUp() override
    {
        // A fatal assertion inside open() only leaves open() itself; the wrapper makes SetUp stop
        // too, so no window is made over a profile that failed to open.
        ASSERT_NO_FATAL_FAILURE(open(kListedFilms, {{QStringLiteral("preferences_generales/afficher_sorties"), true}}));

        MPrefsListe::PrefsListeInit();
        MPrefsListe::PrefsListeCreateSetting(MPrefsListe::kNomDefaut());
        MPrefsListe::PrefsListeSetDefautSettingName(MPrefsListe::kNomDefaut());
        MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kColonnes,
                                               QStringList{QStringLiteral("TitreVF"), QStringLiteral("Duree"),
                                                           QStringLiteral("Genre"), QStringLiteral("EntreeDate")});
        // One width for the nameless first column, then one for each of the four fields. The
        // entries differ in form on purpose: a plain number, a negative one, one between blanks
        // and a starred one; ColumnsComeFromTheDefaultListSetting checks how each is read.
        MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes,
                                               QStringLiteral("20,200,-80, 90 ,1*"));

        // The flag is global and outlives a test, so an earlier failure must not be carried into
        // this window.
        Commun::gPreferencesIncorrectes = false;
        window = Window1::instance();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->InitialiseLBListe();
    }
    // Deleting a null pointer does nothing, so this also holds when SetUp stopped before the
    // window was made.
    void TearDown() override { delete window; }

    [[nodiscard]] QList<qint64> listed() const
    {
        // Reads the film IDs row by row from the first column's user data, so the result carries
        // the order shown and keeps duplicates.
        QList<qint64> ids;
        const QAbstractItemModel* model = LBListe(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->data(model->index(row, 0), Qt::UserRole).toLongLong();
        return ids;
    }
    // The IDs the sqlite3 shell gives for a query.
    [[nodiscard]] QList<qint64> shell(const char* sql) const
    {
        // The query must give one number per line. Empty parts are dropped, so the final line
        // break adds no ID and a query without rows gives an empty list; text that is no number
        // would count as 0.
        QList<qint64> ids;
        for (const QString& line : cvxTest::sqliteShell(file, QString::fromUtf8(sql)).split('\n', Qt::SkipEmptyParts))
            ids << line.toLongLong();
        return ids;
    }
    [[nodiscard]] QString counters() const { return StatusBar(window)->centerMessage(); }

    // Runs f while answering the error windows it opens; returns their titles and details.
    QStringList errorsWhile(const std::function<void()>& f)
    {
        // An error window is modal and holds f up in its own event loop, where the timer goes on
        // firing and presses its button. Each window adds two strings, title then detail, so a
        // size of 2 means exactly one window. The list stays empty if none opens.
        QStringList told;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == u"WMessageErreur") {
                told << MErreurs::ErreurTitre << MErreurs::ErreurDetail;
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            }
        });
        answer.start(20);
        f();
        return told;
    }

    // Made in SetUp and deleted in TearDown; tests only borrow it.
    Window1* window = nullptr;
};

} // namespace

TEST_F(FilmList, ColumnsComeFromTheDefaultListSetting)
{
    // Nothing has been filled yet, so this sees just what InitialiseLBListe built: the four
    // configured fields preceded by a column without a field, five in all, and no row.
    const QAbstractItemModel* model = LBListe(window)->model();
    EXPECT_EQ(LBListe(window)->ChampsModeListe,
              QStringList({QString(), QStringLiteral("TitreVF"), QStringLiteral("Duree"), QStringLiteral("Genre"),
                           QStringLiteral("EntreeDate")}));
    ASSERT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    const QHeaderView* header = LBListe(window)->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 20);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionSize(1), 200);
    EXPECT_EQ(header->sectionSize(2), 80); // "-80"
    EXPECT_EQ(header->sectionSize(3), 90); // " 90 "
    // "1*" is no pixel count, so only a minimum width can be expected here.
    EXPECT_GE(header->sectionSize(4), 50);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(FilmList, FillListsEveryFilmInTitleOrderAndHeaderClicksSortByValue)
{
    // Case is ignored and equal titles go by ID, so the five films come as 2, 5, 3, 4, 1: Alien,
    // alien, brazil, Casablanca, zorro. Film 3 is out of the collection and is listed as well.
    window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
    EXPECT_EQ(listed(), shell("SELECT ID FROM films ORDER BY lower(TitreVF), ID;"));
    cvxTest::grabToPng(LBListe(window), QStringLiteral("films-list-window"));

    // A click on the duration heading sorts by minutes, a second click the other way.
    QHeaderView* header = LBListe(window)->horizontalHeader();
    // The middle of the heading, in the coordinates of the header's viewport, well away from the
    // section's borders where a press would start a resize. With the widths set above this is 20 +
    // 200 + 80 / 2 = 260 across.
    const QPoint durationHeading(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, durationHeading);
    // By value the durations 7, 95, 95, 100, 120 give the films 3, 4, 1, 5, 2, the two of 95
    // minutes going by title. Sorted as text, 100 and 120 would come before 7. The descending
    // query reverses the title and ID too, so it is the exact mirror.
    const QList<qint64> ascending = shell("SELECT ID FROM films ORDER BY Duree, lower(TitreVF), ID;");
    const QList<qint64> descending = shell("SELECT ID FROM films ORDER BY Duree DESC, lower(TitreVF) DESC, ID DESC;");
    const QList<qint64> first = listed();
    // Either direction is accepted for the first click; the second must then give the other one.
    EXPECT_TRUE(first == ascending || first == descending);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, durationHeading);
    EXPECT_EQ(listed(), first == ascending ? descending : ascending);
}

TEST_F(FilmList, CountersShowTheListAndTheWholeDatabase)
{
    // Films 2 and 4 are the unseen ones, so the list holds 2 rows while the database count stays
    // 5. Different numbers show that the two counters are not mixed up.
    window->LBListeMiseAJour(cvxBuiltInSearches::FilmsNonVus(true));
    window->MaJCompteurs();
    const qint64 notSeen = shell("SELECT count(*) FROM films WHERE FilmVu = 'NON';").value(0);
    const qint64 all = shell("SELECT count(*) FROM films;").value(0);
    EXPECT_EQ(counters(), QStringLiteral("%1 movie(s) in list - %2 movie(s) in database").arg(notSeen).arg(all));
    EXPECT_EQ(Commun::gNbDVDBase, all);
    // The side panel's entries with a search get their own counts.
    const QTableWidget* panel = LBLibrarie(window);
    QStringList counts;
    // A row without a count cell is kept as an empty string, so that an index in counts is still
    // the row in the panel. Row 0 is such a row.
    for (int row = 0; row < panel->rowCount(); ++row)
        counts << (panel->item(row, 1) ? panel->item(row, 1)->text() : QString());
    EXPECT_EQ(counts.value(1), QString::number(all));
    EXPECT_EQ(counts.value(2), QString::number(notSeen));
    EXPECT_EQ(counts.value(0), QString());
}

TEST_F(FilmList, AFailedFillOrCountIsReportedNeverShownAsAnEmptyDatabase)
{
    window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
    ASSERT_EQ(LBListe(window)->model()->rowCount(), 5);
    int exit = -1;
    // The table is renamed from outside while the window keeps its database open, so its next
    // query fails. The exit code is checked because a rename that failed would leave nothing to
    // test.
    cvxTest::sqliteShell(file, QStringLiteral("ALTER TABLE films RENAME TO films_gone;"), &exit);
    ASSERT_EQ(exit, 0);

    const QStringList fill = errorsWhile([&] { window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true)); });
    ASSERT_EQ(fill.size(), 2);
    EXPECT_EQ(fill[0], QStringLiteral("SQL error"));
    EXPECT_TRUE(fill[1].contains(QStringLiteral("no such table"))) << fill[1].toStdString();

    const QStringList count = errorsWhile([&] { window->MaJCompteurs(); });
    ASSERT_EQ(count.size(), 2);
    EXPECT_TRUE(count[1].contains(QStringLiteral("no such table"))) << count[1].toStdString();
    // The rows read before stay: a failed read is no empty list.
    EXPECT_EQ(counters(), QStringLiteral("5 movie(s) in list - ? movie(s) in database"));
    // Cells without a count are passed over; in the others a 0 would claim an empty database where
    // the count is in fact unknown.
    for (int row = 0; row < LBLibrarie(window)->rowCount(); ++row) {
        if (const QTableWidgetItem* cell = LBLibrarie(window)->item(row, 1)) {
            EXPECT_NE(cell->text(), QStringLiteral("0")) << row;
        }
    }
}

TEST_F(FilmList, RewrittenRowsKeepTheirFilmAndShowItsNewValues)
{
    window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
    // Film 4 starts at row 3. The shell then changes its title and duration behind the window's
    // back, so the list shows old values until its rows are read again.
    const int row = int(listed().indexOf(4));
    ASSERT_GE(row, 0);
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET Duree = 61, TitreVF = 'Aaa' WHERE ID = 4;"));
    LBListe(window)->selectRow(row);
    // Any command of the list's menu reads its rows again.
    (void)cvxTest::answerMenu(QStringLiteral("Mark as seen"), [this] {
        // The event goes straight to the viewport without a mouse press before it, so the row
        // selected above is still the one the command works on.
        QWidget* rows = LBListe(window)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
    });
    const QList<qint64> ids = listed();
    EXPECT_EQ(ids, shell("SELECT ID FROM films ORDER BY lower(TitreVF), ID;"));
    // With the title 'Aaa' the film moves from row 3 to row 0, so its row has to be looked up
    // again before its cells are read.
    const int now = int(ids.indexOf(4));
    const QAbstractItemModel* model = LBListe(window)->model();
    EXPECT_EQ(model->data(model->index(now, 2)).toString(), QStringLiteral("61 mn "));
    EXPECT_EQ(model->data(model->index(now, 1)).toString(), QStringLiteral("Aaa"));
    // The selection followed the film to its new place.
    EXPECT_EQ(LBListe(window)->SelectedIDs(), QList<qint64>({4}));

    // Row -1 stands for no existing row: the record is added at the end, unsorted, even though
    // film 2 is listed already, which makes six rows.
    LBListe(window)->MettreAJourFilm(Commun::currentDB->ReadID(2, false), -1);
    EXPECT_EQ(listed().last(), 2);
    EXPECT_EQ(model->rowCount(), 6);
}

TEST_F(FilmList, FillingFilmByFilmAddsTheSearchsFilmsAfterTheRowsThereAndSorts)
{
    const auto out = [](bool shown) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/afficher_sorties"), shown);
    };
    const cvxDBSearch notSeen = cvxBuiltInSearches::FilmsNonVus(true);
    const struct
    {
        const char* name;
        // Null asks for every film; it is then the preference set by out() that decides whether
        // films taken out are listed.
        const cvxDBSearch* search;
        bool outShown;
        const char* sql; // the films the list holds afterwards, in its order
    } cases[] = {
        {"every film, taken out ones shown", nullptr, true, "SELECT ID FROM films ORDER BY lower(TitreVF), ID;"},
        {"every film, taken out ones left out", nullptr, false,
         "SELECT ID FROM films WHERE Sortie <> 'OUI' ORDER BY lower(TitreVF), ID;"},
        {"a search leaves out only what it leaves out", &notSeen, false,
         "SELECT ID FROM films WHERE FilmVu = 'NON' ORDER BY lower(TitreVF), ID;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->InitialiseLBListe();
        out(c.outShown);
        // Wrong values beforehand, so that the checks below prove the fill sets the count, clears
        // the flag and empties the message. The count is 5 even where the list leaves out film 3,
        // since it covers the whole database.
        Commun::gNbDVDBase = 0;
        Commun::gPreferencesIncorrectes = true;
        StatusBar(window)->setLeftMessage(QStringLiteral("earlier"));
        window->RemplirListe(c.search, false, false);
        EXPECT_EQ(listed(), shell(c.sql));
        EXPECT_EQ(Commun::gNbDVDBase, 5);
        EXPECT_FALSE(Commun::gPreferencesIncorrectes);
        EXPECT_TRUE(StatusBar(window)->leftMessage().isEmpty());
    }

    // The rows there stay: a second fill adds its films after them, then the whole list is sorted.
    window->InitialiseLBListe();
    out(true);
    window->RemplirListe(&notSeen, false, false);
    window->RemplirListe(&notSeen, false, false);
    // Films 2 and 4 listed twice and sorted as a whole give 2, 2, 4, 4; rows merely appended would
    // read 2, 4, 2, 4.
    QList<qint64> twice;
    for (const qint64 id : shell("SELECT ID FROM films WHERE FilmVu = 'NON' ORDER BY lower(TitreVF), ID;"))
        twice << id << id;
    EXPECT_EQ(listed(), twice);

    // Counting only: no row, but the database's count and state.
    window->InitialiseLBListe();
    Commun::gNbDVDBase = 0;
    Commun::gPreferencesIncorrectes = true;
    window->RemplirListe(nullptr, true, false);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(Commun::gNbDVDBase, 5);
    EXPECT_FALSE(Commun::gPreferencesIncorrectes);
}

TEST_F(FilmList, StartUpFillPutsTheSearchsRowsInAtOnce)
{
    // The start-up as the application runs it: the splash's steps, noted.
    struct Lancement : cvxLancement
    {
        // Both callbacks append here, so the list also tells how many calls there were.
        QList<qint64> etapes; // the splash's bar: its end, then each move
        bool LancementEnCours() const override { return true; }
        void SplashOuvertureBase(qint64 films) override { etapes << films; }
        void SplashProgression(qint64 films) override { etapes << films; }
    };
    const struct
    {
        bool outShown;
        const char* ids;
    } cases[] = {
        {true, "SELECT ID FROM films ORDER BY lower(TitreVF), ID;"},
        {false, "SELECT ID FROM films WHERE Sortie <> 'OUI' ORDER BY lower(TitreVF), ID;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outShown);
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/afficher_sorties"), c.outShown);
        window->InitialiseLBListe();
        Lancement lancement;
        window->setLancement(&lancement);
        // The spies are made after InitialiseLBListe, so that what it does to the model is not
        // counted with the fill.
        QSignalSpy inserted(LBListe(window)->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(LBListe(window)->model(), &QAbstractItemModel::modelReset);
        window->RemplirListe(nullptr, false, false);
        // The object lives for one pass of the loop only, so the window must let go of it before
        // the pass ends.
        window->setLancement(nullptr);

        EXPECT_EQ(listed(), shell(c.ids));
        const QAbstractItemModel* model = LBListe(window)->model();
        EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Alien"));
        EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("Horreur"));
        // The list is hidden until the start-up ends: one reset, no insertion per step.
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(reset.count(), 1);
        // A single entry means one call, with the database's 5 films, even in the pass that lists
        // only 4; so few films bring no further move.
        EXPECT_EQ(lancement.etapes, QList<qint64>({5}));
        EXPECT_EQ(Commun::gNbDVDBase, 5);
    }
}

TEST_F(FilmList, FillingFilmByFilmThatFailsIsToldAndKeepsTheRows)
{
    window->RemplirListe(nullptr, false, false);
    ASSERT_EQ(listed().size(), 5);
    Commun::gNbDVDBase = 5;
    int exit = -1;
    cvxTest::sqliteShell(file, QStringLiteral("ALTER TABLE films RENAME TO films_gone;"), &exit);
    ASSERT_EQ(exit, 0);
    const QStringList told = errorsWhile([&] { window->RemplirListe(nullptr, false, false); });
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("SQL error"));
    EXPECT_TRUE(told[1].contains(QStringLiteral("no such table"))) << told[1].toStdString();
    EXPECT_TRUE(Commun::gPreferencesIncorrectes);
    // Five rows still: the failed fill neither emptied the list nor added to it.
    EXPECT_EQ(listed().size(), 5);
    EXPECT_EQ(Commun::gNbDVDBase, 5);
    Commun::gPreferencesIncorrectes = false;
}

TEST_F(FilmList, FillingFilmByFilmShowsTheWaitWindowPastFiveHundredFilmsInStepsOfFifty)
{
    const struct
    {
        int films; // in the database, the five of every test among them
        bool shown;
    } cases[] = {{500, false}, {1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.films);
        // Removes what the case before added, so that each case starts again from the five films
        // of the fixture.
        QString sql = QStringLiteral("DELETE FROM films WHERE ID > 5;");
        // IDs 6 to 500 add 495 films to the five there, which makes exactly 500.
        for (int i = 6; i <= c.films; ++i)
            sql += QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie) VALUES (%1, 'Film %1', 'NON');").arg(i);
        int exit = -1;
        cvxTest::sqliteShell(file, sql, &exit);
        ASSERT_EQ(exit, 0);
        window->InitialiseLBListe();

        // The wait window's bar, each time it moves, while the window is on screen.
        QList<int> moves;
        bool seen = false;
        // With an interval of 0 the timer fires whenever events are processed. RemplirListe does
        // not return until it is done, so the watch can only run where the fill itself yields.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // The window of an earlier fill may linger closed until its deletion.
                auto* wait = qobject_cast<WWaitUpdate*>(top);
                // Once connected, the bar must not be connected again, or each move would be noted
                // twice.
                if (!wait || seen || !wait->isVisible())
                    continue;
                seen = true;
                QObject::connect(wait->ProgressBar1, &QProgressBar::valueChanged, [&moves](int v) { moves << v; });
            }
        });
        watch.start(0);
        // The window is made as the fill starts: the watch connects at the first yield, after the
        // first film.
        window->RemplirListe(nullptr, false, false);
        watch.stop();
        EXPECT_EQ(listed().size(), c.films);
        if (c.shown) {
            QList<int> expected;
            // For 1000 films the bar goes 50, 100 and so on up to 1000, twenty moves; a step
            // missed or repeated with another value breaks the match.
            for (int step = 50; step <= c.films; step += 50)
                expected << step;
            EXPECT_EQ(moves, expected);
        } else {
            EXPECT_TRUE(moves.isEmpty());
        }
    }
}
