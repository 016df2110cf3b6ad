#include "CommunGlobals.h"
#include "MPref2.h"
#include "WEdition.h"
#include "WEmprunts.h"
#include "WRechercheInternet.h"
#include "WRenommerEmprunteur.h"
#include "WStatistiques.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxBusyWait.h"
#include "cvxComboBox.h"
#include "cvxDatabase.h"
#include "cvxFilmsProfile.h"
#include "cvxJobAnswers.h"
#include "cvxOwnMariaDb.h"
#include "cvxRowHolder.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWindow1Start.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace cvxWindow1Parts;

namespace {

// Films 2, 4 and 6 lent (to two borrowers), and a borrower of a film given back; a genre for each
// film but the last. The list shows them by title, "Film 1" first.
constexpr const char* kCommandFilms =
    "INSERT INTO films (ID, TitreVF, Genre, Sortie, FilmVu, PretEnCours) VALUES "
    "(1, 'Film 1', 'Drame', 'NON', 'NON', 'NON'), (2, 'Film 2', 'Western', 'NON', 'NON', "
    "'OUI'), (3, 'Film 3', 'Drame', 'NON', 'NON', 'NON'), (4, 'Film 4', 'Policier', "
    "'NON', 'NON', 'OUI'), (5, 'Film 5', 'Western', 'NON', 'NON', 'NON'), (6, 'Film 6', "
    "'', 'NON', 'NON', 'OUI');"
    "INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) VALUES "
    "(2, 'Max', '2026-01-02', NULL), (4, 'Zoé', '2026-02-03', NULL), "
    "(6, 'Max', '2026-03-04', NULL), (1, 'Ada', '2025-05-06', '2025-06-07');";

// What the user does in the wait window of the command's read.
enum class AtTheWait
{
    Stop,
    // The other program lets the file go: the read goes on.
    Release,
    // The user waits until the wait runs out.
    Sit,
};

// A command the user gives from the main window, whose read meets the held file.
struct CommandCase
{
    const char* name;
    // Starts the command as the user does: a toolbar button, a menu entry.
    void (*give)(Window1* window);
    // The window the command opens.
    const QMetaObject* opens;
    // What that window shows of the catalogue, once it is up.
    QString (*shows)(QWidget* opened);
    // The same, as the sqlite3 shell reads the file.
    const char* truth;
    // And as the MariaDB client reads the server's database (tables under the prefix "p_").
    const char* serverTruth;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

QString sortedItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).isEmpty())
            items << box->itemText(i);
    items.sort();
    return items.join(u'|');
}

void lookup(Window1* window)
{
    QTest::mouseClick(cvxButtonInternet(window), Qt::LeftButton);
}

QString lookupShows(QWidget* opened)
{
    auto* w = static_cast<WRechercheInternet*>(opened);
    const QTreeWidgetItem* title = w->LBDetail->topLevelItem(int(w->session.IndexChamp(QStringLiteral("TitreVF"))));
    return title ? title->data(WRechercheInternet::kColActuelle, Qt::UserRole).toString() : QString();
}

void statistics(Window1* window)
{
    QTest::mouseClick(cvxButtonStats(window), Qt::LeftButton);
}

QString statisticsShow(QWidget* opened)
{
    return static_cast<WStatistiques*>(opened)->STNombreFilms->text();
}

void lent(Window1* window)
{
    QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
}

QString lentShows(QWidget* opened)
{
    const QTreeWidget* loans = static_cast<WEmprunts*>(opened)->LBemprunts;
    QStringList rows;
    for (int i = 0; i < loans->topLevelItemCount(); ++i)
        rows << loans->topLevelItem(i)->text(1);
    rows.sort();
    return rows.join(u'|');
}

void renameBorrower(Window1* window)
{
    cvxTest::part<QAction>(window, "FilmsRenommerEmprunteur")->trigger();
}

QString renameShows(QWidget* opened)
{
    return sortedItems(static_cast<WRenommerEmprunteur*>(opened)->PMEmprunteurs);
}

void add(Window1* window)
{
    QTest::mouseClick(cvxButtonAjouter(window), Qt::LeftButton);
}

QString addShows(QWidget* opened)
{
    return sortedItems(static_cast<WEdition*>(opened)->CBGenre);
}

void edit(Window1* window)
{
    QTest::mouseClick(cvxButtonEditer(window), Qt::LeftButton);
}

QString editShows(QWidget* opened)
{
    auto* w = static_cast<WEdition*>(opened);
    return w->EFTitreVF->text() + u'/' + sortedItems(w->CBGenre);
}

const CommandCase kCommands[] = {
    {"InternetLookup", lookup, &WRechercheInternet::staticMetaObject, lookupShows,
     "SELECT TitreVF FROM films WHERE ID = 1;", "SELECT TitreVF FROM p_films WHERE ID = 1;"},
    {"Statistics", statistics, &WStatistiques::staticMetaObject, statisticsShow,
     "SELECT count(*) || ' movie(s)' FROM films;", "SELECT CONCAT(count(*), ' movie(s)') FROM p_films;"},
    {"Lent", lent, &WEmprunts::staticMetaObject, lentShows,
     "SELECT group_concat(ID, '|') FROM (SELECT ID FROM films WHERE PretEnCours = 'OUI' ORDER BY ID);",
     "SELECT GROUP_CONCAT(ID ORDER BY ID SEPARATOR '|') FROM p_films WHERE PretEnCours = 'OUI';"},
    {"RenameBorrower", renameBorrower, &WRenommerEmprunteur::staticMetaObject, renameShows,
     "SELECT group_concat(Emprunteur, '|') FROM (SELECT DISTINCT Emprunteur FROM emprunteurs ORDER BY Emprunteur);",
     "SELECT GROUP_CONCAT(DISTINCT Emprunteur ORDER BY Emprunteur SEPARATOR '|') FROM p_emprunteurs;"},
    {"Add", add, &WEdition::staticMetaObject, addShows,
     "SELECT group_concat(Genre, '|') FROM (SELECT DISTINCT Genre FROM films WHERE Genre <> '' ORDER BY Genre);",
     "SELECT GROUP_CONCAT(DISTINCT Genre ORDER BY Genre SEPARATOR '|') FROM p_films WHERE Genre <> '';"},
    {"Edit", edit, &WEdition::staticMetaObject, editShows,
     "SELECT TitreVF || '/' || (SELECT group_concat(Genre, '|') FROM (SELECT DISTINCT Genre FROM films "
     "WHERE Genre <> '' ORDER BY Genre)) FROM films WHERE ID = 1;",
     "SELECT CONCAT(TitreVF, '/', (SELECT GROUP_CONCAT(DISTINCT Genre ORDER BY Genre SEPARATOR '|') FROM p_films "
     "WHERE Genre <> '')) FROM p_films WHERE ID = 1;"},
};

// The main window over a SQLite profile of six films, the first one selected.
class HeldCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startSettings());
        ASSERT_NO_FATAL_FAILURE(profile.open(kCommandFilms));
        file = profile.file;
        openAsCurrent(*profile.database);
        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        listAllFilms(window);
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 6);
        LBListe(window)->selectRow(0);
        ASSERT_EQ(profile.database->selectedID, QList<qint64>{1});
    }

    void TearDown() override
    {
        holder.Release();
        delete window;
    }

    [[nodiscard]] QString truth(const char* sql) const
    {
        return cvxTest::sqliteShell(file, QLatin1String(sql)).trimmed();
    }

    cvxTest::FilmsProfile profile;
    QString file;
    Window1* window = nullptr;
    cvxTest::SQLiteHolder holder;
};

class HeldCommandStop : public HeldCommand, public ::testing::WithParamInterface<CommandCase>
{
};

class HeldCommandRelease : public HeldCommand, public ::testing::WithParamInterface<CommandCase>
{
};

class HeldCommandTimeout : public HeldCommand, public ::testing::WithParamInterface<CommandCase>
{
};

// The command is given on the held file; at its wait window the user does what `atTheWait` says.
// Each box is counted and answered; the command's window, if it opens, is read and closed.
struct Given
{
    bool waited = false;
    QStringList told;
    QStringList opened;
    QString shown;
};

// A command whose read was stopped in its one wait: the Stop told once in its own words, no window
// opened, the list as it was.
void expectStoppedAndNothingOpened(const Given& given, Window1* window)
{
    EXPECT_TRUE(given.waited) << "no wait window came";
    EXPECT_EQ(given.told, QStringList{QStringLiteral("box: Process cancelled by user")})
        << given.told.join(u'|').toStdString();
    EXPECT_TRUE(given.opened.isEmpty()) << "opened on " << given.shown.toStdString();
    EXPECT_EQ(LBListe(window)->model()->rowCount(), 6);
}

// `letGo` is what the other program does to let the database go (AtTheWait::Release).
Given give(Window1* window, const CommandCase& c, AtTheWait atTheWait, const std::function<void()>& letGo = {})
{
    Given given;
    QPointer<QWidget> opened;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(w); wait && !given.waited) {
            given.waited = true;
            QTimer::singleShot(100, wait, [&, wait] {
                if (atTheWait == AtTheWait::Stop)
                    QTest::mouseClick(wait->PBArreter, Qt::LeftButton);
                else if (atTheWait == AtTheWait::Release)
                    letGo();
            });
        } else if (w->metaObject() == c.opens && !opened) {
            given.opened << QLatin1String(c.name);
            opened = w;
        }
    });
    // The command's window is read and closed once it is in front, its own loop running (a wait
    // inside its opening would take the close as the user's, and drop it).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (opened && QApplication::activeModalWidget() == opened && opened->isVisible()) {
            given.shown = c.shows(opened);
            opened->close();
            opened = nullptr;
        }
    });
    closer.start(50);
    cvxTest::JobAnswers answers;
    c.give(window);
    (void)QTest::qWaitFor([&] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); },
                          2 * cvxBusyWait::kMilliseconds);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    given.told = answers.told;
    return given;
}

} // namespace

// Another program holds the profile's file as the user gives the command; the command's read waits
// once in the wait window, whatever event carries it (the show of the window it opens among them),
// and the user presses Stop: the Stop is told once in its own words, and the window the command
// would have opened on what it did not read does not open.
TEST_P(HeldCommandStop, IsToldOnceAndOpensNothing)
{
    ASSERT_TRUE(holder.Hold(file));
    const Given given = give(window, GetParam(), AtTheWait::Stop);
    holder.Release();

    expectStoppedAndNothingOpened(given, window);
}

// The same, the other program letting the file go while the wait window is up: the command's
// window opens once, with what the file holds.
TEST_P(HeldCommandRelease, OpensOnWhatTheFileHolds)
{
    const QString truth = this->truth(GetParam().truth);
    ASSERT_FALSE(truth.isEmpty());
    ASSERT_TRUE(holder.Hold(file));
    const Given given = give(window, GetParam(), AtTheWait::Release, [this] { holder.Release(); });

    EXPECT_TRUE(given.waited) << "no wait window came";
    EXPECT_TRUE(given.told.isEmpty()) << given.told.join(u'|').toStdString();
    EXPECT_EQ(given.opened, QStringList{QLatin1String(GetParam().name)});
    EXPECT_EQ(given.shown, truth);
}

// The same, the user sitting the wait out: its end is told once as the held file, and nothing
// opens on what was not read.
TEST_P(HeldCommandTimeout, IsToldOnceAsTheHeldFileAndOpensNothing)
{
    ASSERT_TRUE(holder.Hold(file));
    const Given given = give(window, GetParam(), AtTheWait::Sit);
    holder.Release();

    EXPECT_TRUE(given.waited) << "no wait window came";
    ASSERT_EQ(given.told.size(), 1) << given.told.join(u'|').toStdString();
    EXPECT_TRUE(given.told.first().contains(QStringLiteral("database is locked"))) << given.told.first().toStdString();
    EXPECT_TRUE(given.opened.isEmpty()) << "opened on " << given.shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldCommandStop, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Commands, HeldCommandRelease, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Commands, HeldCommandTimeout, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

namespace {

class HeldSave : public HeldCommand, public ::testing::WithParamInterface<AtTheWait>
{
};

} // namespace

// The edit window of a film is open when another program takes the file; the user's OK waits once
// in the wait window. Stopped, it is told once in the Stop's own words, as every Stop is, and
// nothing is written; let go, the title typed is what the file holds, told by no box.
TEST_P(HeldSave, OKIsToldOnceInTheStopsWords)
{
    const bool stop = GetParam() == AtTheWait::Stop;
    bool waited = false;
    bool saved = false;
    bool closedBySave = false;
    QPointer<WEdition> left;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(w); wait && !waited) {
            waited = true;
            QTimer::singleShot(100, wait, [&, wait] {
                if (stop)
                    QTest::mouseClick(wait->PBArreter, Qt::LeftButton);
                else
                    holder.Release();
            });
        } else if (auto* edit = qobject_cast<WEdition*>(w)) {
            QTimer::singleShot(50, edit, [&, edit = QPointer<WEdition>(edit)] {
                edit->EFTitreVF->setText(QStringLiteral("Film 1 bis"));
                ASSERT_TRUE(holder.Hold(file));
                QTest::mouseClick(edit->PBOk, Qt::LeftButton);
                saved = true;
                // Kept, the film's window closes; refused, it stays for another try.
                closedBySave = !edit || !edit->isVisible();
                left = edit;
            });
        }
    });
    // A window left open is closed once no wait is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (left && left->isVisible() && QApplication::activeModalWidget() == left)
            left->done(QDialog::Rejected);
    });
    closer.start(50);
    cvxTest::JobAnswers answers;
    edit(window);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 2 * cvxBusyWait::kMilliseconds));
    holder.Release();

    ASSERT_TRUE(saved) << "the edit window did not open";
    EXPECT_TRUE(waited) << "no wait window came";
    EXPECT_EQ(answers.told, stop ? QStringList{QStringLiteral("box: Process cancelled by user")} : QStringList())
        << answers.told.join(u'|').toStdString();
    EXPECT_EQ(truth("SELECT TitreVF FROM films WHERE ID = 1;"),
              stop ? QStringLiteral("Film 1") : QStringLiteral("Film 1 bis"));
    EXPECT_EQ(closedBySave, !stop);
}

INSTANTIATE_TEST_SUITE_P(AtTheWait, HeldSave, ::testing::Values(AtTheWait::Stop, AtTheWait::Release),
                         [](const ::testing::TestParamInfo<AtTheWait>& p) {
                             return std::string(p.param == AtTheWait::Stop ? "Stop" : "Release");
                         });

namespace {

class HeldLookupMove : public HeldCommand, public ::testing::WithParamInterface<AtTheWait>
{
};

struct Moved
{
    bool opened = false;
    bool waited = false;
    QStringList told;
    // The lookup window's counter, and the title it shows of the film under review.
    QString counter;
    QString shown;
    QString title;
};

// The lookup window opens on the films selected; `take` takes the database away from the program
// (false when it could not), and the user presses Next.
Moved nextInLookup(Window1* window, AtTheWait atTheWait, const std::function<bool()>& take,
                   const std::function<void()>& letGo)
{
    Moved moved;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(w); wait && !moved.waited) {
            moved.waited = true;
            QTimer::singleShot(100, wait, [&, wait] {
                if (atTheWait == AtTheWait::Stop)
                    QTest::mouseClick(wait->PBArreter, Qt::LeftButton);
                else if (atTheWait == AtTheWait::Release)
                    letGo();
            });
        } else if (auto* lookup = qobject_cast<WRechercheInternet*>(w)) {
            QTimer::singleShot(50, lookup, [&, lookup] {
                moved.opened = take();
                if (moved.opened) {
                    QTest::mouseClick(lookup->PBFilmSuivant, Qt::LeftButton);
                    moved.counter = lookup->STCompteur->text();
                    moved.shown = lookupShows(lookup);
                    moved.title = lookup->STTitre->text();
                }
                letGo();
                lookup->reject();
            });
        }
    });
    cvxTest::JobAnswers answers;
    lookup(window);
    (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 4 * cvxBusyWait::kMilliseconds);
    letGo();
    moved.told = answers.told;
    return moved;
}

// Stopped: the Stop told in its words; waited out: one box with the words of what held it up; let
// go: none, the window on the next film. `truth` is the title of the film it should show.
void expectMoved(const Moved& moved, AtTheWait atTheWait, const QString& sitWords, const QString& truth)
{
    EXPECT_TRUE(moved.waited) << "no wait window came";
    const bool read = atTheWait == AtTheWait::Release;
    if (atTheWait == AtTheWait::Stop) {
        EXPECT_EQ(moved.told, QStringList{QStringLiteral("box: Process cancelled by user")})
            << moved.told.join(u'|').toStdString();
    } else if (read) {
        EXPECT_TRUE(moved.told.isEmpty()) << moved.told.join(u'|').toStdString();
    } else {
        ASSERT_EQ(moved.told.size(), 1) << moved.told.join(u'|').toStdString();
        EXPECT_TRUE(moved.told.first().contains(sitWords)) << moved.told.first().toStdString();
    }
    EXPECT_EQ(moved.counter, read ? QStringLiteral("2/2") : QStringLiteral("1/2"));
    EXPECT_EQ(moved.shown, truth);
    EXPECT_EQ(moved.title, truth);
}

// Selects the second film beside the first.
void selectTwo(Window1* window)
{
    LBListe(window)->selectionModel()->select(LBListe(window)->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// The lookup window is open on two films when another program takes the file, and the user
// presses Next: the move's read waits once. Stopped or waited out, it is told once and the window
// stays on the film it showed, with that film's values, never the next one's counter over empty
// values; let go, the window moves to the next film as the file holds it.
TEST_P(HeldLookupMove, NextStaysOnTheFilmShownUnlessItReads)
{
    const AtTheWait atTheWait = GetParam();
    selectTwo(window);
    ASSERT_EQ(profile.database->selectedID, (QList<qint64>{1, 2}));
    const Moved moved = nextInLookup(
        window, atTheWait, [this] { return holder.Hold(file); }, [this] { holder.Release(); });

    ASSERT_TRUE(moved.opened) << "the lookup window did not open, or the file was not taken";
    const bool read = atTheWait == AtTheWait::Release;
    expectMoved(
        moved, atTheWait, QStringLiteral("database is locked"),
        this->truth(read ? "SELECT TitreVF FROM films WHERE ID = 2;" : "SELECT TitreVF FROM films WHERE ID = 1;"));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheWait, HeldLookupMove, ::testing::Values(AtTheWait::Stop, AtTheWait::Release, AtTheWait::Sit),
    [](const ::testing::TestParamInfo<AtTheWait>& p) {
        return std::string(p.param == AtTheWait::Stop ? "Stop" : p.param == AtTheWait::Release ? "Release" : "Sit");
    });

namespace {

// The same main window and films over a MariaDB server of the test's own, which it pauses (as
// kill -STOP does) or on which another client holds a film's row. Its statements wait for an
// answer kAnswerSeconds, as the user's own command does for kUserWaits.
class ServerWindow : public ::testing::Test
{
protected:
    static constexpr int kAnswerSeconds = 3;
    inline static const QString kBase = QStringLiteral("commands");

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startSettings());
        if (const QString failed = server.start(); !failed.isEmpty())
            FAIL() << failed.toStdString();
        if (const QString failed = server.createFilmDatabase(kBase); !failed.isEmpty())
            FAIL() << failed.toStdString();
        // A loan not given back has the server's default return date.
        ASSERT_TRUE(server.sql(QString::fromUtf8(kCommandFilms)
                                   .replace(QStringLiteral("INTO films"), QStringLiteral("INTO p_films"))
                                   .replace(QStringLiteral("INTO emprunteurs"), QStringLiteral("INTO p_emprunteurs"))
                                   .replace(QStringLiteral("NULL)"), QStringLiteral("DEFAULT)")),
                               kBase));
        ASSERT_TRUE(
            MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxTest::profileTable(server.profile(kBase))));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(server.profile(kBase).Connect(db, kAnswerSeconds), cvxDatabase::DBOk)
            << db.errorMessage().toStdString();
        openAsCurrent(db);
        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        listAllFilms(window);
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 6);
        LBListe(window)->selectRow(0);
        ASSERT_EQ(db.selectedID, QList<qint64>{1});
    }

    void TearDown() override
    {
        server.resume();
        delete window;
        Commun::currentDB = nullptr;
    }

    cvxTest::OwnMariaDb server;
    cvxDatabase db;
    Window1* window = nullptr;
};

class ServerCommand : public ServerWindow, public ::testing::WithParamInterface<CommandCase>
{
protected:
    [[nodiscard]] QString truth() const { return server.query(QLatin1String(GetParam().serverTruth), kBase); }
};

class ServerPausedStop : public ServerCommand
{
};

class ServerPausedSit : public ServerCommand
{
};

class ServerRowHeld : public ServerCommand
{
};

class ServerTablesLocked : public ServerCommand
{
};

class ServerLookupMove : public ServerWindow, public ::testing::WithParamInterface<AtTheWait>
{
};

} // namespace

// The server stops answering before the user gives the command; its read waits once in the wait
// window, and the user presses Stop: told once in the Stop's words, and nothing opens.
TEST_P(ServerPausedStop, IsToldOnceAndOpensNothing)
{
    ASSERT_TRUE(server.pause());
    const Given given = give(window, GetParam(), AtTheWait::Stop);
    server.resume();

    expectStoppedAndNothingOpened(given, window);
}

// The same, the user sitting the wait out: the answer timeout ends it, told once as a server that
// did not answer, and nothing opens on what was not read.
TEST_P(ServerPausedSit, IsToldOnceAsTheSilentServerAndOpensNothing)
{
    ASSERT_TRUE(server.pause());
    const Given given = give(window, GetParam(), AtTheWait::Sit);
    server.resume();

    EXPECT_TRUE(given.waited) << "no wait window came";
    ASSERT_EQ(given.told.size(), 1) << given.told.join(u'|').toStdString();
    EXPECT_TRUE(given.told.first().contains(QStringLiteral("did not answer within")))
        << given.told.first().toStdString();
    EXPECT_TRUE(given.opened.isEmpty()) << "opened on " << given.shown.toStdString();
}

// Another client holds the first film's row FOR UPDATE: the command only reads, which the row's
// lock does not hold up, so it opens at once, with what the server holds, and tells nothing.
TEST_P(ServerRowHeld, OpensOnWhatTheServerHoldsWithoutAWait)
{
    const QString truth = this->truth();
    ASSERT_FALSE(truth.isEmpty());
    cvxTest::RowHolder holder;
    const QString failed = holder.Hold(server.profile(kBase), QStringLiteral("p_films"), 1);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const Given given = give(window, GetParam(), AtTheWait::Sit);

    EXPECT_FALSE(given.waited) << "a wait window for a read";
    EXPECT_TRUE(given.told.isEmpty()) << given.told.join(u'|').toStdString();
    EXPECT_EQ(given.opened, QStringList{QLatin1String(GetParam().name)});
    EXPECT_EQ(given.shown, truth);
}

// Another client locks the films' and the loans' tables (LOCK TABLES ... WRITE) and the user sits
// the wait out: the server gives up on the read first, and the command is told once that another
// connection locked the table, not that the server did not answer; nothing opens, and the reads
// after the first in the same command do not wait again.
TEST_P(ServerTablesLocked, IsToldOnceAsTheLockAndOpensNothing)
{
    cvxTest::RowHolder locker;
    const QString failed =
        locker.LockTables(server.profile(kBase), {QStringLiteral("p_films"), QStringLiteral("p_emprunteurs")});
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    int waits = 0;
    const cvxTest::ShowWatch watch([&waits](QWidget* w) { waits += qobject_cast<WWaitUpdate*>(w) ? 1 : 0; });
    const Given given = give(window, GetParam(), AtTheWait::Sit);
    locker.Release();

    EXPECT_EQ(waits, 1);
    ASSERT_EQ(given.told.size(), 1) << given.told.join(u'|').toStdString();
    EXPECT_TRUE(given.told.first().contains(QStringLiteral("Another connection to the MySQL server has locked")))
        << given.told.first().toStdString();
    EXPECT_TRUE(given.opened.isEmpty()) << "opened on " << given.shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, ServerPausedStop, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Commands, ServerPausedSit, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Commands, ServerRowHeld, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Commands, ServerTablesLocked, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

// The lookup window's Next on a server that stops answering as it is pressed: stopped or waited
// out, told once, and the window stays on the film it showed; answering again during the wait, the
// window moves on to the next film as the server holds it.
TEST_P(ServerLookupMove, NextStaysOnTheFilmShownUnlessItReads)
{
    const AtTheWait atTheWait = GetParam();
    selectTwo(window);
    ASSERT_EQ(db.selectedID, (QList<qint64>{1, 2}));
    const Moved moved = nextInLookup(
        window, atTheWait, [this] { return server.pause(); }, [this] { server.resume(); });

    ASSERT_TRUE(moved.opened) << "the lookup window did not open, or the server was not paused";
    const bool read = atTheWait == AtTheWait::Release;
    expectMoved(moved, atTheWait, QStringLiteral("did not answer within"),
                server.query(read ? QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;")
                                  : QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 1;"),
                             kBase));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheWait, ServerLookupMove, ::testing::Values(AtTheWait::Stop, AtTheWait::Release, AtTheWait::Sit),
    [](const ::testing::TestParamInfo<AtTheWait>& p) {
        return std::string(p.param == AtTheWait::Stop ? "Stop" : p.param == AtTheWait::Release ? "Release" : "Sit");
    });
