/*
 * Drives the taking out of films from the main window end to end and compares three views of the
 * result: the rows listed, the database read through a separate SQLite shell, and the counts shown
 * or kept in globals. A test calls open(), then select(), then whenTakeOutShows(), and last
 * triggers the button or the menu entry. That order matters because the trigger runs modal windows
 * and returns when the run is over, so the timer that answers them must already be ticking. The
 * parameterised fixtures reuse the same steps for lists with different searches and for a database
 * file locked by someone else.
 */
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WSortirFilm.h"
#include "WSuppDefinitive.h"
#include "Window1.h"
#include "cvxButton.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxListContextMenu.h"
#include "cvxMenuAnswer.h"
#include "cvxSQLiteHolder.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWindow1Start.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace cvxWindow1Parts;

namespace {

// The main window over a SQLite profile of n films, the side panel's all-films row listed.
class MainWindowSortie : public ::testing::Test
{
protected:
    void open(int films, bool confirmer)
    {
        ASSERT_NO_FATAL_FAILURE(startSettings());
        file = cvxTest::tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        // Gives IDs 1 to n with none marked out. The number in the title is padded to three
        // digits, so titles and IDs sort alike up to 999 films: 'Film 002' comes before 'Film
        // 010', where unpadded titles would put 10 before 2.
        cvxTest::sqliteShell(
            file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO films (ID, TitreVF, Sortie, PretEnCours) "
                                 "SELECT i, printf('Film %03d', i), 'NON', 'NON' FROM n;")
                      .arg(films));
        cvxSettingsTable table;
        table.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        table.insert(QStringLiteral("database/filename"), file);
        table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
        // When this is true a deletion may also go through WSuppDefinitive, which the responder
        // answers by itself; the steps a test passes need not deal with it.
        table.insert(QStringLiteral("preferences_generales/confirmer_suppression"), confirmer);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), table));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        openAsCurrent(db);

        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        chooseQuickSearchField(window, QStringLiteral("TitreVF"));
        listAllFilms(window);
        // The tests name films by row and check them by ID, counting on row r holding ID r + 1; a
        // list short of films would break that.
        ASSERT_EQ(LBListe(window)->model()->rowCount(), films);
    }

    void TearDown() override
    {
        // The timer goes first so that it can't click in a modal window while the main window is
        // being destroyed. The global is cleared last because db is a member of the fixture and
        // dies with it, after this method. When open() stopped early, window is still null and the
        // delete does nothing.
        responder.reset();
        delete window;
        Commun::currentDB = nullptr;
    }

    // Rows count from 0 and the last one is first + count - 1, so select(3, 3) takes rows 3 to 5,
    // the films with IDs 4 to 6. The count must be at least 1. Any earlier selection is dropped.
    void select(int first, int count)
    {
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        selection->clearSelection();
        const QAbstractItemModel* model = LBListe(window)->model();
        selection->select(QItemSelection(model->index(first, 0), model->index(first + count - 1, 0)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Does what the user does in the take-out window, and in the confirmation when it shows.
    void whenTakeOutShows(const std::function<void(WSortirFilm*)>& steps)
    {
        // Kept until the test ends: the end of a run may show an error window after the window hid.
        responder = std::make_unique<QTimer>();
        // The modal windows run their own event loops, in which this timer keeps firing and looks
        // at whichever modal window is active. The connection keeps the lambda, so done holds its
        // value from one tick to the next; steps is copied for the same reason. With no modal
        // window open, the casts give null and the tick does nothing.
        QObject::connect(responder.get(), &QTimer::timeout, [steps, done = false]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* confirm = qobject_cast<WSuppDefinitive*>(modal)) {
                confirm->PBSupprimer->click();
            } else if (modal && modal->objectName() == u"WMessageErreur") {
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            } else if (auto* w = qobject_cast<WSortirFilm*>(modal); w && !done) {
                // Set before the steps are queued: the next tick comes 10 ms later, may find the
                // same window still open, and would queue them again.
                done = true;
                // Out of this timer's call: the steps may open a modal of their own.
                QTimer::singleShot(0, w, [steps, w] { steps(w); });
            }
        });
        responder->start(10);
    }

    // The films of the list, by ID, in row order.
    [[nodiscard]] QList<qint64> listed() const
    {
        // The ID is read from the user role of column 0, not from the text shown there.
        QList<qint64> out;
        const QAbstractItemModel* model = LBListe(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(Qt::UserRole).toLongLong();
        return out;
    }

    // Outlives the window, which TearDown() deletes while this connection still exists.
    cvxDatabase db;
    QString file;
    Window1* window = nullptr;
    // A new call of whenTakeOutShows() replaces the timer, and with it the previous steps.
    std::unique_ptr<QTimer> responder;
};

} // namespace

TEST_F(MainWindowSortie, ThreeSelectedFilmsLeaveTheListAndTheDatabase)
{
    open(10, true);
    select(3, 3);
    whenTakeOutShows([](WSortirFilm* w) {
        EXPECT_EQ(w->STTitre->text(), QStringLiteral("Removing 3 movie(s)"));
        w->RBSupprimerDefinitivement->click();
        w->PBOK->click();
    });
    emit cvxButtonSupprimer(window)->Action();
    EXPECT_EQ(listed(), QList<qint64>({1, 2, 3, 7, 8, 9, 10}));
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT group_concat(ID, ',') FROM films;")).trimmed(),
              QStringLiteral("1,2,3,7,8,9,10"));
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("3 movie(s) removed"));
    // 10 films less the 3 deleted.
    EXPECT_EQ(Commun::gNbDVDBase, 7);
}

TEST_F(MainWindowSortie, AFilmThatCannotBeDeletedKeepsItsRow)
{
    open(10, false);
    // The trigger refuses the deletion of film 5 alone. Of the selected films 4, 5 and 6, the
    // first and last still go, so the run has to carry on past a failure; the message then counts
    // 2 and the base keeps 10 - 2 = 8.
    cvxTest::sqliteShell(file, QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON films WHEN old.ID = 5 "
                                              "BEGIN SELECT RAISE(ABORT, 'kept by the test'); END;"));
    select(3, 3);
    whenTakeOutShows([](WSortirFilm* w) {
        w->RBSupprimerDefinitivement->click();
        w->PBOK->click();
    });
    QTest::mouseClick(cvxButtonSupprimer(window), Qt::LeftButton);
    EXPECT_EQ(listed(), QList<qint64>({1, 2, 3, 5, 7, 8, 9, 10}));
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("2 movie(s) removed"));
    EXPECT_EQ(Commun::gNbDVDBase, 8);
}

// Past 100 selected rows, or with every row selected, the list is refilled from the side panel's
// search; up to 100, the rows of the deleted films are taken out one by one.
TEST_F(MainWindowSortie, MoreThanAHundredSelectedRowsRefillTheList)
{
    open(150, false);
    // Added behind the list's back: only a refill shows it.
    cvxTest::sqliteShell(file, QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie) VALUES (500, 'Zulu', 'NON');"));
    select(0, 101);
    whenTakeOutShows([](WSortirFilm* w) {
        w->RBSupprimerDefinitivement->click();
        w->PBOK->click();
    });
    QTest::mouseClick(cvxButtonSupprimer(window), Qt::LeftButton);
    // Films 102 to 150 are 49, and the one added afterwards makes 50. The next test also ends with
    // 50 rows, so the size alone can't tell a refill from a removal row by row; the presence of
    // film 500 does.
    EXPECT_EQ(listed().size(), 50);
    EXPECT_TRUE(listed().contains(500));
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("101 movie(s) removed"));
}

TEST_F(MainWindowSortie, AHundredSelectedRowsAreRemovedOneByOne)
{
    open(150, false);
    cvxTest::sqliteShell(file, QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie) VALUES (500, 'Zulu', 'NON');"));
    // Exactly at the limit: one row more and the list would be refilled.
    select(0, 100);
    whenTakeOutShows([](WSortirFilm* w) {
        w->RBSupprimerDefinitivement->click();
        w->PBOK->click();
    });
    QTest::mouseClick(cvxButtonSupprimer(window), Qt::LeftButton);
    EXPECT_EQ(listed().size(), 50);
    EXPECT_FALSE(listed().contains(500));
    EXPECT_EQ(listed().first(), 101);
    // The 50 films still listed and film 500, which the list hasn't seen.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QStringLiteral("51"));
}

TEST_F(MainWindowSortie, TheListsRemoveEntryMarksTheSelectedFilmsOut)
{
    open(5, false);
    select(1, 2);
    // No radio button is clicked, so OK acts on the window's initial choice, which marks films out
    // instead of deleting them.
    whenTakeOutShows([](WSortirFilm* w) { w->PBOK->click(); });
    (void)cvxTest::answerMenu(QStringLiteral("Remove"), [this] {
        // The event goes to the viewport, where a table view receives its mouse and menu events;
        // the position is in the viewport's coordinates and the global one is mapped from it.
        QWidget* rows = LBListe(window)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
    });
    EXPECT_EQ(
        cvxTest::sqliteShell(file, QStringLiteral("SELECT group_concat(ID, ',') FROM films WHERE Sortie = 'OUI';"))
            .trimmed(),
        QStringLiteral("2,3"));
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("2 movie(s) updated"));
}

namespace {

struct OutCase
{
    const char* name;
    int films;
    int first;
    int count;
    // Handed to SetIncludeOut(): true keeps films marked out in the list.
    bool showOut;
};

// Lets GoogleTest print the case's name in a failure instead of the bytes of the struct.
void PrintTo(const OutCase& c, std::ostream* os)
{
    *os << c.name;
}

class TakenOut : public MainWindowSortie, public ::testing::WithParamInterface<OutCase>
{
};

} // namespace

// Films marked out leave a list whose search leaves such films aside, and the counts follow; a
// list that shows them keeps their rows. Every film taken out leaves "All my movies" empty.
TEST_P(TakenOut, FilmsMarkedOutLeaveAListThatLeavesThemAside)
{
    const OutCase& c = GetParam();
    open(c.films, false);
    window->LibrarieSearch(1)->SetIncludeOut(c.showOut);
    // Lists again with the changed search, so that the rows selected next come from it.
    window->LBListeMiseAJour(*window->LibrarieSearch(1));
    select(c.first, c.count);
    whenTakeOutShows([](WSortirFilm* w) { w->PBOK->click(); });
    (void)cvxTest::answerMenu(QStringLiteral("Remove"), [this] {
        QWidget* rows = LBListe(window)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
    });
    const QString where = c.showOut ? QString() : QStringLiteral(" WHERE Sortie = 'NON'");
    // The inner SELECT puts the IDs in order before they are joined. With five films and 2 and 3
    // marked out, this gives "1,4,5" when such films are left aside and "1,2,3,4,5" when shown.
    // With all 600 out, no row matches, the shell's output trims to an empty text, and that equals
    // the join of an empty list.
    const QString expected =
        cvxTest::sqliteShell(
            file, QStringLiteral("SELECT group_concat(ID, ',') FROM (SELECT ID FROM films%1 ORDER BY ID);").arg(where))
            .trimmed();
    QStringList ids;
    for (const qint64 id : listed())
        ids << QString::number(id);
    EXPECT_EQ(ids.join(u','), expected);
    const QString inList =
        cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films%1;").arg(where)).trimmed();
    EXPECT_TRUE(StatusBar(window)->centerMessage().startsWith(inList + QStringLiteral(" movie(s) in list")))
        << StatusBar(window)->centerMessage().toStdString();
    // Row 1 of the side panel is the row whose search was changed above; its column 1 shows the
    // count.
    EXPECT_EQ(LBLibrarie(window)->item(1, 1)->text(), inList);
}

INSTANTIATE_TEST_SUITE_P(List, TakenOut,
                         ::testing::Values(OutCase{"OutLeftAside", 5, 1, 2, false}, OutCase{"OutShown", 5, 1, 2, true},
                                           OutCase{"AllOut", 600, 0, 600, false}),
                         [](const ::testing::TestParamInfo<OutCase>& p) { return std::string(p.param.name); });

namespace {

class HeldTakeOut : public MainWindowSortie, public ::testing::WithParamInterface<bool>
{
};

} // namespace

// Seven films taken out while another program holds the profile's file: marked out, it is held
// once the first film is written; deleted for good, from OK on. The run waits once for the
// file, tells that failure once with the counts and the first five films not done, and leaves
// exactly those selected.
TEST_P(HeldTakeOut, ARunOnAHeldFileEndsOnceAndLeavesTheFilmsNotDoneSelected)
{
    const bool deletion = GetParam();
    open(9, false);
    select(1, 7);
    // This and the next two locals are captured by reference. That holds because the steps run
    // once, inside the mouseClick below, while the locals still exist.
    cvxTest::SQLiteHolder holder;
    bool held = false;
    QStringList told;
    whenTakeOutShows([&](WSortirFilm* w) {
        if (deletion) {
            w->RBSupprimerDefinitivement->click();
            // Taken before OK is clicked, so not even the first deletion can be written.
            held = holder.Hold(file);
        } else {
            // The bar moves to 1 as the second film's turn begins.
            QObject::connect(w->PBEtat, &QProgressBar::valueChanged, w, [&](int value) {
                // The first film is written by then and the second is not. Checking held keeps a
                // later signal from taking the file twice.
                if (value == 1 && !held)
                    held = holder.Hold(file);
            });
        }
        w->PBOK->click();
    });
    // The error window's text as it shows, and the file let go then; a message box is not the end
    // of a run stopped by a failure.
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (shown->objectName() == u"WMessageErreur") {
            // Read while the window is being shown; the responder closes it on a later tick.
            told << MErreurs::ErreurDetail;
            holder.Release();
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            told << QStringLiteral("a message box: ") + box->text();
            // Queued, since the box is only just being shown. Its text has already been added to
            // told, so a box in addition to the error window fails the size check below.
            QTimer::singleShot(0, box, &QMessageBox::accept);
        }
    });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(cvxButtonSupprimer(window), Qt::LeftButton);
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(held);
    // One wait of the file's 5 s, where one a film would take 35.
    EXPECT_LT(took, 15000) << took;
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();

    const QString done =
        cvxTest::sqliteShell(file, deletion ? QStringLiteral("SELECT 9 - count(*) FROM films;")
                                            : QStringLiteral("SELECT count(*) FROM films WHERE Sortie = 'OUI';"))
            .trimmed();
    EXPECT_EQ(done, deletion ? QStringLiteral("0") : QStringLiteral("1"));
    // Rows 1 to 7 hold IDs 2 to 8. After a deletion that could not start, all seven are left;
    // after marking, film 2 is out and 3 to 8 remain.
    const QString notDone =
        cvxTest::sqliteShell(
            file, QStringLiteral("SELECT group_concat(ID, ',') FROM (SELECT ID FROM films WHERE ID BETWEEN 2 AND 8 AND "
                                 "Sortie = 'NON' ORDER BY ID);"))
            .trimmed();
    QList<qint64> ids = LBListe(window)->SelectedIDs();
    // Sorted to match the query's order, as only which films are selected matters here, not in
    // what order they are returned.
    std::sort(ids.begin(), ids.end());
    QStringList selected;
    for (const qint64 id : ids)
        selected << QString::number(id);
    EXPECT_EQ(selected.join(u','), notDone);
    // The limit sits in the inner SELECT, since the outer one joins everything into a single row,
    // which a limit there would not shorten.
    const QString names =
        cvxTest::sqliteShell(
            file,
            QStringLiteral("SELECT group_concat('\"' || TitreVF || '\"', ', ') FROM (SELECT TitreVF FROM films WHERE "
                           "ID IN (%1) ORDER BY ID LIMIT 5);")
                .arg(notDone))
            .trimmed();
    const QString detail = told.first().replace(u'\r', u'\n');
    EXPECT_TRUE(detail.contains(QStringLiteral("database is locked"))) << detail.toStdString();
    // For the marking case the text reads "1 movie(s) updated", then "6 movie(s) not marked as
    // 'out':" with the titles from "Film 003" to "Film 007" and an ellipsis for the sixth. For the
    // deletion it is 0 and 7, with "Film 002" to "Film 006".
    EXPECT_TRUE(
        detail.contains(QStringLiteral("%1 movie(s) %2\n%3 movie(s) not %4: %5, \u2026")
                            .arg(done, deletion ? QStringLiteral("removed") : QStringLiteral("updated"),
                                 QString::number(notDone.split(u',').size()),
                                 deletion ? QStringLiteral("removed") : QStringLiteral("marked as 'out'"), names)))
        << detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TakeOut, HeldTakeOut, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "DeletedForGood" : "MarkedOut");
                         });
