#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WJaquette.h"
#include "WRechercheInternet.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxBusyWait.h"
#include "cvxDatabase.h"
#include "cvxFakeAppServices.h"
#include "cvxJobAnswers.h"
#include "cvxPaintCount.h"
#include "cvxPictureChecks.h"
#include "cvxSQLiteHolder.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Start.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTestEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace cvxWindow1Parts;

namespace {

constexpr int kFilms = 12;
// Film 12 is lent to Max; the first seven rows are selected.
constexpr int kSelected = 7;

// The main window over a SQLite profile "Films" of twelve films, the side panel's all-films row
// listed, and a second profile "Autre" of its own file.
class HeldFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startSettings());
        file = newProfile(QStringLiteral("Films"));
        other = newProfile(QStringLiteral("Autre"));
        cvxTest::sqliteShell(
            file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                 "SELECT i, printf('Film %03d', i), 'NON', 'NON', 'NON' FROM n;"
                                 "UPDATE films SET PretEnCours = 'OUI' WHERE ID = %1;"
                                 "INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt) "
                                 "VALUES (%1, 'Max', '2026-01-02');")
                      .arg(films()));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        openAsCurrent(db);

        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        listAllFilms(window);
        ASSERT_EQ(LBListe(window)->model()->rowCount(), films());
    }

    [[nodiscard]] virtual int films() const { return kFilms; }

    void TearDown() override
    {
        holder.Release();
        delete window;
        Commun::currentDB = nullptr;
    }

    static QString newProfile(const QString& name)
    {
        const QString path = cvxTest::tempPath(name + QStringLiteral(".data"));
        const cvxError created = cvxDatabase::CreateSQLiteDatabase(path);
        EXPECT_EQ(created.code, 0) << created.message.toStdString();
        cvxSettingsTable table;
        table.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        table.insert(QStringLiteral("database/filename"), path);
        table.insert(QStringLiteral("preferences_generales/confirmer_suppression"), false);
        EXPECT_TRUE(MPref2::PreferencesAddProfilTable(name, table));
        return path;
    }

    void selectFirst(int count)
    {
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        const QAbstractItemModel* model = LBListe(window)->model();
        selection->select(QItemSelection(model->index(0, 0), model->index(count - 1, 0)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // A right click on the list's first row, then each caption in turn in the menu then open (a
    // submenu once it is; an empty one closes it); shown runs as the first menu shows. Answers the
    // entries of the menus as they showed.
    QStringList rightClick(const QStringList& path, const std::function<void()>& shown = {})
    {
        QStringList seen;
        auto left = std::make_shared<QStringList>(path);
        QPointer<QMenu> last;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (left->isEmpty() || !menu || menu == last)
                return;
            if (!last && shown)
                shown();
            last = menu;
            const QString caption = left->takeFirst();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    seen << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
                if (action->text() == caption) {
                    menu->setActiveAction(action);
                    if (!action->menu())
                        QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
                }
            }
            if (caption.isEmpty())
                menu->close();
        });
        poll.start(10);
        QWidget* rows = LBListe(window)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
        return seen;
    }

    // The films the file holds that meet the condition, as the sqlite3 shell counts them.
    [[nodiscard]] static int count(const QString& file, const QString& where)
    {
        return cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE %1;").arg(where))
            .trimmed()
            .toInt();
    }

    // The side panel's counts, row by row.
    [[nodiscard]] QStringList libraryCounts() const
    {
        QStringList counts;
        const QTableWidget* panel = LBLibrarie(window);
        for (int row = 0; row < panel->rowCount(); ++row)
            counts << (panel->item(row, 1) ? panel->item(row, 1)->text() : QStringLiteral("<none>"));
        return counts;
    }

    cvxDatabase db;
    QString file;
    QString other;
    Window1* window = nullptr;
    cvxTest::SQLiteHolder holder;
};

struct RunCase
{
    const char* name;
    QStringList menu;
    bool deleteForGood = false;
    // The run has a window of its own, whose pick lists are read as it opens: held from then on.
    bool window = false;
    // One film: the detail pane reads it after the run.
    int selected = kSelected;
    // Past a hundred films deleted for good, the list is read again.
    int films = kFilms;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldRun : public HeldFile, public ::testing::WithParamInterface<RunCase>
{
protected:
    [[nodiscard]] int films() const override { return GetParam().films; }
};

// What a run left queued (a deferred call, a late box) runs before its boxes are counted.
void runWhatTheRunLeftQueued()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

// Another program holds the profile's file from the menu on to after the run. The run
// tells its end once; what reads after it (the detail pane, the counts, the status bar) finds the
// file held, says nothing and keeps what it showed.
TEST_P(HeldRun, IsToldOnceAndTheCountsStay)
{
    selectFirst(GetParam().selected);
    const QString counters = StatusBar(window)->centerMessage();
    const QStringList library = libraryCounts();
    ASSERT_FALSE(library.join(QString()).isEmpty());

    QElapsedTimer clock;
    bool held = false;
    const auto hold = [&] {
        held = holder.Hold(file);
        clock.start();
    };
    cvxTest::JobAnswers answers(GetParam().deleteForGood, GetParam().window ? std::function<void()>(hold) : nullptr);
    // The run, its end and the reads after it all go inside the menu's handler, its windows modal.
    (void)rightClick(GetParam().menu, GetParam().window ? std::function<void()>() : std::function<void()>(hold));
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(held);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    runWhatTheRunLeftQueued();

    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    EXPECT_TRUE(answers.told.first().contains(QStringLiteral("database is locked")))
        << answers.told.first().toStdString();
    EXPECT_EQ(StatusBar(window)->centerMessage(), counters);
    EXPECT_EQ(libraryCounts(), library);
    // One wait of the file's 5 s: not one for the menu, nor for each read after the run.
    EXPECT_LT(took, 2 * cvxBusyWait::kMilliseconds) << took;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HeldRun,
    ::testing::Values(RunCase{"MarkSeen", {QStringLiteral("Mark as seen")}},
                      RunCase{"MarkSeenOfOne", {QStringLiteral("Mark as seen")}, false, false, 1},
                      RunCase{"Rate", {QStringLiteral("Rate movie(s)"), QStringLiteral("7")}},
                      RunCase{"Lend", {QStringLiteral("Lend today to"), QStringLiteral("Max")}},
                      RunCase{"MultipleEdit", {QStringLiteral("Multiple edit")}, false, true},
                      RunCase{"TakeOut", {QStringLiteral("Remove")}, false, true},
                      RunCase{"DeleteForGood", {QStringLiteral("Remove")}, true, true},
                      RunCase{"DeleteForGoodOfMany", {QStringLiteral("Remove")}, true, true, 101, 120},
                      RunCase{"Copy", {QStringLiteral("Copy movie(s) to"), QStringLiteral("Autre")}},
                      RunCase{"Move", {QStringLiteral("Move movie(s) to"), QStringLiteral("Autre")}}),
    [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

namespace {

// Hands the events on until the program has waited for the user with nothing of a command up (its
// event loop blocks, which qWaitFor's never does): what the command before found held is forgotten.
void untilTheCommandIsOver(const QString& file)
{
    QTestEventLoop idle;
    QTimer over;
    QObject::connect(&over, &QTimer::timeout, [&] {
        if (!cvxBusyWait::KnownHeld(file))
            idle.exitLoop();
    });
    over.start(10);
    idle.enterLoopMSecs(5000);
    EXPECT_FALSE(idle.timeout()) << "the command before is not over";
}

} // namespace

// The list's menu while another program holds the file: seen and lent come from the rows' dots,
// unread. What the rows don't show, the rating of one film and the borrowers of a lend, is read as
// any command reads: it waits once in the wait window. Stopped or sat out, its end is told once and
// the menu does not open on what it could not read; let go, it opens on what the file holds.
TEST_F(HeldFile, TheMenuOnAHeldFileWaitsOnceForWhatItsRowsDontShow)
{
    enum class At
    {
        Stop,
        LetGo,
        Sit,
    };
    const struct
    {
        int first;
        int count;
        At at;
        // What the menu shows, with its lend submenu; empty when it does not open.
        const char* lend;
        const char* told;
    } cases[] = {
        // Film 12, the last row, is lent: the lend submenu stays shut and nothing is read.
        {kFilms - kSelected, kSelected, At::Sit, "Lend today to (disabled)", nullptr},
        {0, kSelected, At::Stop, nullptr, "box: Process cancelled by user"},
        {0, kSelected, At::LetGo, "Lend today to", nullptr},
        {0, 1, At::Stop, nullptr, "box: Process cancelled by user"},
        {0, 1, At::Sit, nullptr, "database is locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count << " " << int(c.at));
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        const QAbstractItemModel* model = LBListe(window)->model();
        selection->select(QItemSelection(model->index(c.first, 0), model->index(c.first + c.count - 1, 0)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        untilTheCommandIsOver(file);
        ASSERT_TRUE(holder.Hold(file));
        int waits = 0;
        const cvxTest::ShowWatch watch([&](QWidget* w) {
            if (auto* wait = qobject_cast<WWaitUpdate*>(w)) {
                ++waits;
                if (c.at == At::Stop)
                    QTimer::singleShot(100, wait, [wait] { QTest::mouseClick(wait->PBArreter, Qt::LeftButton); });
                else if (c.at == At::LetGo)
                    QTimer::singleShot(100, wait, [this] { holder.Release(); });
            }
        });
        cvxTest::JobAnswers answers;
        // Let go, the lend submenu is opened too, then both closed: it names the borrowers the file holds.
        const QStringList path = c.at == At::LetGo ? QStringList{QStringLiteral("Lend today to"), QString(), QString()}
                                                   : QStringList{QString()};
        const QStringList entries = rightClick(path, [&] {
            (void)cvxTest::grabToPng(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                     QStringLiteral("held-menu-%1-%2").arg(c.first).arg(c.count));
        });
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
        holder.Release();

        EXPECT_EQ(waits, c.first == kFilms - kSelected ? 0 : 1);
        if (c.told) {
            ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
            EXPECT_TRUE(answers.told.first().contains(QString::fromUtf8(c.told))) << answers.told.first().toStdString();
        } else {
            EXPECT_TRUE(answers.told.isEmpty()) << answers.told.join(u'|').toStdString();
        }
        if (!c.lend) {
            EXPECT_TRUE(entries.isEmpty()) << "the menu opened on " << entries.join(u'|').toStdString();
            continue;
        }
        EXPECT_TRUE(entries.contains(QStringLiteral("Mark as seen"))) << entries.join(u'|').toStdString();
        EXPECT_FALSE(entries.contains(QStringLiteral("Mark as not seen"))) << entries.join(u'|').toStdString();
        EXPECT_TRUE(entries.contains(QString::fromUtf8(c.lend))) << entries.join(u'|').toStdString();
        if (c.at == At::LetGo) {
            const QString borrowers =
                cvxTest::sqliteShell(file, QStringLiteral("SELECT DISTINCT Emprunteur FROM emprunteurs;")).trimmed();
            ASSERT_FALSE(borrowers.isEmpty());
            EXPECT_TRUE(entries.contains(borrowers)) << entries.join(u'|').toStdString();
        }
    }
}

namespace {

struct StopCase
{
    const char* name;
    const char* entry;
    const char* message;
    const char* notDone;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldStop : public HeldFile, public ::testing::WithParamInterface<StopCase>
{
};

} // namespace

// While a copy or a move waits for the open profile's file, which another program holds, its wait
// window paints and takes Stop: the run ends soon after the click, not after the file's wait, told
// as the Stop it was (the films not done counted), not as the file's failure.
TEST_P(HeldStop, AWaitOnAHeldFileTakesStop)
{
    selectFirst(kSelected);
    cvxTest::JobAnswers answers;
    QElapsedTimer clock;
    qint64 clicked = -1;
    int paintsAfterClick = 0;
    QString grabbed;
    QString message;
    bool held = false;
    QPointer<WWaitUpdate> wait;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        auto* w = qobject_cast<WWaitUpdate*>(shown);
        if (!w || wait)
            return;
        wait = w;
        // Runs only if the events are handled while the copy waits for the file.
        QTimer::singleShot(300, w, [&, w] {
            message = w->STMessage->text();
            grabbed = cvxTest::grabToPng(w, QStringLiteral("held-wait-window"));
            QObject::connect(w->PBArreter, &QPushButton::clicked, w, [&] { clicked = clock.elapsed(); });
            QTest::mouseClick(w->PBArreter, Qt::LeftButton);
            // The button greys: a paint the loop must deliver.
            w->PBArreter->installEventFilter(new cvxTest::PaintCount(paintsAfterClick, w->PBArreter));
        });
    });
    (void)rightClick({QLatin1String(GetParam().entry), QStringLiteral("Autre")}, [&] {
        held = holder.Hold(file);
        clock.start();
    });
    const qint64 ended = clock.elapsed();
    ASSERT_TRUE(held);
    ASSERT_TRUE(wait.isNull() || !wait->isVisible());
    EXPECT_EQ(message, QString::fromUtf8(GetParam().message));
    EXPECT_FALSE(grabbed.isEmpty());
    ASSERT_GE(clicked, 0) << "Stop was never pressed";
    // Pressed while the file's wait was still on, and taken there.
    EXPECT_LT(clicked, cvxBusyWait::kMilliseconds) << clicked;
    EXPECT_LT(ended - clicked, cvxBusyWait::kMilliseconds / 2) << clicked << " " << ended;
    EXPECT_GT(paintsAfterClick, 0);
    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    const QString told = answers.told.first();
    EXPECT_TRUE(told.contains(QStringLiteral("%1 movie(s) not ").arg(kSelected) + QLatin1String(GetParam().notDone)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("database is locked"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("SQL error"))) << told.toStdString();
    EXPECT_EQ(cvxTest::sqliteShell(other, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QStringLiteral("0"));
    holder.Release();
    EXPECT_EQ(count(file, QStringLiteral("1")), kFilms);
}

INSTANTIATE_TEST_SUITE_P(Runs, HeldStop,
                         ::testing::Values(StopCase{"Copy", "Copy movie(s) to", "Copying\u2026", "copied"},
                                           StopCase{"Move", "Move movie(s) to", "Moving...", "moved"}),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

namespace {

struct OwnCase
{
    const char* name;
    int films;
    bool held;
};

void PrintTo(const OwnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Twenty films of their own in the second profile, which the application's profile switch would
// connect the open database to.
class RunOwns : public HeldFile, public ::testing::WithParamInterface<OwnCase>
{
protected:
    void SetUp() override
    {
        HeldFile::SetUp();
        cvxTest::sqliteShell(other,
                             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                            "WHERE i < 20) INSERT INTO films (ID, TitreVF, Sortie, PretEnCours, "
                                            "FilmVu) SELECT i, printf('Second %03d', i), 'NON', 'NON', 'NON' FROM n;"));
        app.mainWindow = window;
        app.openProfile = [this](const QString& profile) {
            ++switches;
            if (profile == u"Autre")
                (void)db.ConnectDatabase(QStringLiteral("RealSQL"), other, {}, 0, {}, {}, {}, {});
        };
    }
    [[nodiscard]] int films() const override { return GetParam().films; }

    cvxTest::FakeAppServices app;
    int switches = 0;
};

} // namespace

// While a mark as seen goes, whatever its count and whether the file is held, its wait window is
// up and the user reaches only its Stop: a right click on the list, the profile button and the main
// window's close box do nothing; Escape stops the run, which ends told once, its counts those the
// file holds, and no row of the other profile changed.
TEST_P(RunOwns, OnlyItsStopIsReached)
{
    const int n = GetParam().films;
    selectFirst(n);
    bool inRun = false;
    int menusInRun = 0;
    bool closed = true;
    QElapsedTimer clock;
    qint64 escaped = -1;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (auto* menu = qobject_cast<QMenu*>(shown); menu && inRun) {
            ++menusInRun;
            // The profile menu of a click that got through chooses the other profile.
            QTimer::singleShot(0, menu, [menu] {
                for (QAction* action : menu->actions())
                    if (action->text() == u"Autre")
                        menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            });
        }
        auto* wait = qobject_cast<WWaitUpdate*>(shown);
        if (!wait || inRun)
            return;
        inRun = true;
        QTimer::singleShot(0, wait, [&, wait] {
            (void)cvxTest::grabToPng(wait, QStringLiteral("run-owns-") + QLatin1String(GetParam().name));
            (void)rightClick({QStringLiteral("Mark as seen")});
            QTest::mouseClick(PBSelectionProfil(window), Qt::LeftButton);
            closed = window->close();
            escaped = clock.elapsed();
            QTest::keyClick(wait, Qt::Key_Escape);
        });
    });
    cvxTest::JobAnswers answers;
    clock.start();
    (void)rightClick({QStringLiteral("Mark as seen")}, [&] {
        if (GetParam().held) {
            ASSERT_TRUE(holder.Hold(file));
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << answers.told.join(u'|').toStdString();
    const qint64 ended = clock.elapsed();
    holder.Release();
    runWhatTheRunLeftQueued();

    ASSERT_GE(escaped, 0) << "no wait window came";
    EXPECT_EQ(menusInRun, 0);
    EXPECT_EQ(switches, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    EXPECT_EQ(count(other, QStringLiteral("FilmVu = 'OUI'")), 0);
    EXPECT_EQ(count(other, QStringLiteral("1")), 20);
    const int seen = count(file, QStringLiteral("FilmVu = 'OUI'"));
    EXPECT_LT(seen, n);
    // Told as the Stop it was, the file's wait too.
    EXPECT_TRUE(answers.told.first().contains(QStringLiteral("%1 movie(s) updated").arg(seen)))
        << answers.told.first().toStdString();
    EXPECT_TRUE(answers.told.first().contains(QStringLiteral("%1 movie(s) not updated").arg(n - seen)))
        << answers.told.first().toStdString();
    EXPECT_FALSE(answers.told.first().contains(QStringLiteral("database is locked")))
        << answers.told.first().toStdString();
    if (GetParam().held) {
        // Stop was taken inside the file's wait.
        EXPECT_LT(ended - escaped, cvxBusyWait::kMilliseconds / 2) << escaped << " " << ended;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunOwns,
                         ::testing::Values(OwnCase{"SixHeld", 6, true}, OwnCase{"FourHundredFifty", 450, false}),
                         [](const ::testing::TestParamInfo<OwnCase>& p) { return std::string(p.param.name); });

namespace {

class CutRun : public HeldFile
{
protected:
    [[nodiscard]] int films() const override { return 200; }

    // The side panel's count of the films not seen.
    [[nodiscard]] QString notSeenShown() const
    {
        const QTableWidget* panel = LBLibrarie(window);
        for (int row = 0; row < panel->rowCount(); ++row)
            if (panel->item(row, 0) && panel->item(row, 0)->text() == u"Movies not seen")
                return panel->item(row, 1) ? panel->item(row, 1)->text() : QString();
        ADD_FAILURE() << "no row of the films not seen";
        return {};
    }
};

} // namespace

// Another program takes the file once Mark as seen has written some of the films, and Stop ends
// the wait: the run ends told once, and the side panel's count of the films not seen, which can't
// be read then, is not left at the count from before the run.
TEST_F(CutRun, TheLibraryNeverShowsTheCountFromBeforeIt)
{
    selectFirst(films());
    ASSERT_EQ(notSeenShown(), QString::number(films()));
    bool held = false;
    QTimer poll;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        auto* wait = qobject_cast<WWaitUpdate*>(shown);
        if (!wait)
            return;
        QObject::connect(&poll, &QTimer::timeout, wait, [&, wait] {
            if (held || wait->ProgressBar1->value() < 50)
                return;
            // Taken between two films' writes; tried again if a write had it.
            held = holder.Hold(file);
            if (!held) {
                holder.Release();
                return;
            }
            QTest::mouseClick(wait->PBArreter, Qt::LeftButton);
        });
        poll.start(5);
    });
    cvxTest::JobAnswers answers;
    (void)rightClick({QStringLiteral("Mark as seen")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << answers.told.join(u'|').toStdString();
    poll.stop();
    runWhatTheRunLeftQueued();
    const QString shown = notSeenShown();
    holder.Release();

    ASSERT_TRUE(held);
    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    const int notSeen = count(file, QStringLiteral("FilmVu = 'NON'"));
    ASSERT_LT(notSeen, films());
    EXPECT_TRUE(shown.isEmpty() || shown == QString::number(notSeen)) << shown.toStdString() << " " << notSeen;
}

namespace {

struct JobCase
{
    const char* name;
    QStringList menu;
    bool deleteForGood;
    // The films the run changed, as the file holds them; those it left, for a delete.
    const char* changed;
    const char* told;
};

void PrintTo(const JobCase& c, std::ostream* os)
{
    *os << c.name;
}

// How the user stops a job window's run: its close box, as a window manager sends it, or Escape,
// pressed in the widget that has the keyboard.
enum class Way
{
    CloseBox,
    Escape,
};

void PrintTo(Way way, std::ostream* os)
{
    *os << (way == Way::CloseBox ? "close box" : "Escape");
}

class JobCloseBox : public HeldFile, public ::testing::WithParamInterface<std::tuple<JobCase, Way>>
{
protected:
    [[nodiscard]] int films() const override { return 450; }
};

// The widget a key typed now reaches: the one with the keyboard, else the window.
QWidget* keyboardOf(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

} // namespace

// A job window's close box or Escape during its run is its Stop: the run ends told once, with the
// count the file holds, and the list shows what is stored.
TEST_P(JobCloseBox, IsItsStop)
{
    const auto& [job, way] = GetParam();
    selectFirst(films());
    bool closed = true;
    cvxTest::JobAnswers answers(job.deleteForGood, [&, way = way] {
        QWidget* w = QApplication::activeModalWidget();
        QTimer::singleShot(0, w, [w, way, &closed] {
            if (way == Way::CloseBox)
                closed = w->close();
            else
                QTest::keyClick(keyboardOf(w), Qt::Key_Escape);
        });
    });
    (void)rightClick(job.menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << answers.told.join(u'|').toStdString();
    runWhatTheRunLeftQueued();

    if (way == Way::CloseBox) {
        EXPECT_FALSE(closed);
    }
    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    const int held = cvxTest::sqliteShell(
                         file, QStringLiteral("SELECT count(*) FROM films WHERE %1;").arg(QLatin1String(job.changed)))
                         .trimmed()
                         .toInt();
    const int changed = job.deleteForGood ? films() - held : held;
    EXPECT_LT(changed, films());
    EXPECT_TRUE(answers.told.first().contains(QString::fromUtf8(job.told).arg(changed)))
        << answers.told.first().toStdString() << " " << changed;
    if (job.deleteForGood) {
        EXPECT_EQ(LBListe(window)->model()->rowCount(), films() - changed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, JobCloseBox,
    ::testing::Combine(
        ::testing::Values(
            JobCase{
                "MultipleEdit", {QStringLiteral("Multiple edit")}, false, "Reference = 'held'", "%1 movie(s) updated"},
            JobCase{"TakeOut", {QStringLiteral("Remove")}, false, "Sortie = 'OUI'", "%1 movie(s) updated"},
            JobCase{"DeleteForGood", {QStringLiteral("Remove")}, true, "1", "%1 movie(s) removed"}),
        ::testing::Values(Way::CloseBox, Way::Escape)),
    [](const ::testing::TestParamInfo<std::tuple<JobCase, Way>>& p) {
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) == Way::CloseBox ? "ByTheCloseBox" : "ByEscape");
    });

namespace {

struct TypedCase
{
    const char* name;
    QStringList menu;
    // The keys, one after the other, each to the widget that has the keyboard then.
    QList<QKeyCombination> keys;
    bool stops;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

QList<QKeyCombination> typed(const char* text)
{
    QList<QKeyCombination> keys;
    for (const char* c = text; *c; ++c)
        keys << QKeyCombination(*c == ' ' ? Qt::Key_Space : Qt::Key(QChar::toUpper(char32_t(*c))));
    return keys;
}

class TypedAhead : public HeldFile, public ::testing::WithParamInterface<TypedCase>
{
protected:
    [[nodiscard]] int films() const override { return 120; }
};

} // namespace

// Keys typed while a run goes, in its wait window or its job window: text and Return never stop
// it; the space bar stops it once the user has moved the keyboard to Stop.
TEST_P(TypedAhead, StopOnlyWhenMeant)
{
    selectFirst(films());
    bool typing = false;
    bool done = false;
    const auto type = [&typing, &done](QWidget* run) {
        typing = true;
        // Typed once the window has the keyboard, as a user does.
        auto* poll = new QTimer(run);
        QObject::connect(poll, &QTimer::timeout, run, [run, poll, &done] {
            if (QApplication::activeWindow() != run)
                return;
            poll->stop();
            for (const QKeyCombination key : GetParam().keys)
                QTest::keyClick(keyboardOf(run), key.key(), key.keyboardModifiers());
            done = true;
        });
        poll->start(5);
    };
    QString waitTitle;
    QString waitLabel;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(shown); wait && !typing) {
            waitTitle = wait->windowTitle();
            waitLabel = wait->STMessage->text();
            type(wait);
        }
    });
    cvxTest::JobAnswers answers(false, {}, [&](QWidget* job) { type(job); });
    (void)rightClick(GetParam().menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 60000));
    runWhatTheRunLeftQueued();

    ASSERT_TRUE(done) << "the run ended before its window had the keyboard";
    const bool edit = GetParam().menu.first() == u"Multiple edit";
    const int changed = count(file, edit ? QStringLiteral("Reference = 'held'") : QStringLiteral("FilmVu = 'OUI'"));
    // The wait window is named after its run, and says what the run does.
    if (!edit) {
        EXPECT_EQ(waitTitle, GetParam().menu.first());
        EXPECT_EQ(waitLabel, GetParam().menu.first());
    }
    if (GetParam().stops) {
        EXPECT_LT(changed, films());
        ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
        // The films not done, and they alone, stay selected, as the end said.
        EXPECT_TRUE(answers.told.first().contains(QStringLiteral("They are left selected in the list.")))
            << answers.told.first().toStdString();
        EXPECT_EQ(LBListe(window)->selectionModel()->selectedRows().size(), films() - changed);
    } else {
        EXPECT_EQ(changed, films());
        EXPECT_TRUE(answers.told.isEmpty()) << answers.told.join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TypedAhead,
    ::testing::Values(
        TypedCase{"MarkAsSeenText", {QStringLiteral("Mark as seen")}, typed("star wars") << Qt::Key_Return, false},
        TypedCase{"MultipleEditText", {QStringLiteral("Multiple edit")}, typed("star wars") << Qt::Key_Return, false},
        TypedCase{"MarkAsSeenTabSpace", {QStringLiteral("Mark as seen")}, {Qt::Key_Tab, Qt::Key_Space}, true},
        TypedCase{"MultipleEditTabSpace", {QStringLiteral("Multiple edit")}, {Qt::Key_Tab, Qt::Key_Space}, true}),
    [](const ::testing::TestParamInfo<TypedCase>& p) { return std::string(p.param.name); });

namespace {

class JobStop : public HeldFile, public ::testing::WithParamInterface<JobCase>
{
};

} // namespace

// Stop pressed in a job window while its run waits for the file another program holds is taken
// inside that wait: the run ends told once, soon after the click, not after the file's 5 s.
TEST_P(JobStop, IsTakenDuringTheHeldWait)
{
    selectFirst(kSelected);
    QElapsedTimer clock;
    qint64 clicked = -1;
    bool held = false;
    cvxTest::JobAnswers answers(GetParam().deleteForGood, [&] {
        QWidget* job = QApplication::activeModalWidget();
        held = holder.Hold(file);
        clock.start();
        QTimer::singleShot(300, job, [job, &clicked, &clock] {
            clicked = clock.elapsed();
            QTest::mouseClick(job->findChild<QPushButton*>(QStringLiteral("PBArreter")), Qt::LeftButton);
        });
    });
    (void)rightClick(GetParam().menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << answers.told.join(u'|').toStdString();
    const qint64 ended = clock.elapsed();
    holder.Release();
    runWhatTheRunLeftQueued();

    ASSERT_TRUE(held);
    ASSERT_GE(clicked, 0) << "Stop was never pressed";
    EXPECT_LT(clicked, cvxBusyWait::kMilliseconds) << clicked;
    EXPECT_LT(ended - clicked, cvxBusyWait::kMilliseconds / 2) << clicked << " " << ended;
    EXPECT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QString::number(kFilms));
}

INSTANTIATE_TEST_SUITE_P(Runs, JobStop,
                         ::testing::Values(JobCase{"MultipleEdit", {QStringLiteral("Multiple edit")}, false, "", ""},
                                           JobCase{"TakeOut", {QStringLiteral("Remove")}, false, "", ""},
                                           JobCase{"DeleteForGood", {QStringLiteral("Remove")}, true, "", ""}),
                         [](const ::testing::TestParamInfo<JobCase>& p) { return std::string(p.param.name); });

namespace {

struct StoppedRead
{
    const char* name;
    // What the user does, as a user does it.
    void (*act)(Window1* window);
    // The read that waits is the list's: the list keeps its rows and the status bar its counts.
    bool list;
};

void PrintTo(const StoppedRead& c, std::ostream* os)
{
    *os << c.name;
}

void clickAFilm(Window1* window)
{
    const QRect cell = LBListe(window)->visualRect(LBListe(window)->model()->index(3, 0));
    QTest::mouseClick(LBListe(window)->viewport(), Qt::LeftButton, {}, cell.center());
}

void clickTheFilmsNotSeen(Window1* window)
{
    cvxSidePanel* panel = LBLibrarie(window);
    for (int row = 0; row < panel->rowCount(); ++row)
        if (panel->item(row, 0) && panel->item(row, 0)->text() == u"Movies not seen") {
            const QRect cell = panel->visualItemRect(panel->item(row, 0));
            QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    ADD_FAILURE() << "no row of the films not seen";
}

void typeInTheQuickSearch(Window1* window)
{
    QLineEdit* field = EFRechercheListe(window);
    field->setFocus();
    QTest::keyClick(field, 'F');
}

class HeldReadStop : public HeldFile, public ::testing::WithParamInterface<StoppedRead>
{
};

} // namespace

// A read outside a run on a file another program holds waits in a window of its own; its Stop is
// told once as the user's Stop, in the program's words, not as the database's refusal, and the
// window is left as it was: the list's rows, the status bar, the side panel's mark.
TEST_P(HeldReadStop, IsToldAsTheUsersStopAndLeavesTheWindowAsItWas)
{
    const QString counters = StatusBar(window)->centerMessage();
    const int marked = LBLibrarie(window)->SelectedRow();
    bool stopped = false;
    QPointer<WWaitUpdate> wait;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        auto* w = qobject_cast<WWaitUpdate*>(shown);
        if (!w || wait)
            return;
        wait = w;
        QTimer::singleShot(200, w, [&, w] {
            stopped = true;
            QTest::mouseClick(w->PBArreter, Qt::LeftButton);
        });
    });
    cvxTest::JobAnswers answers;
    ASSERT_TRUE(holder.Hold(file));
    GetParam().act(window);
    (void)QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); },
                          2 * cvxBusyWait::kMilliseconds);
    runWhatTheRunLeftQueued();
    holder.Release();

    ASSERT_TRUE(stopped) << "no wait window came";
    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    EXPECT_EQ(answers.told.first(), QStringLiteral("box: Process cancelled by user"));
    EXPECT_EQ(LBListe(window)->model()->rowCount(), kFilms);
    EXPECT_EQ(LBLibrarie(window)->SelectedRow(), marked);
    if (GetParam().list) {
        EXPECT_EQ(StatusBar(window)->centerMessage(), counters);
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, HeldReadStop,
                         ::testing::Values(StoppedRead{"ClickOnAFilm", clickAFilm, false},
                                           StoppedRead{"SidePanel", clickTheFilmsNotSeen, true},
                                           StoppedRead{"QuickSearch", typeInTheQuickSearch, true}),
                         [](const ::testing::TestParamInfo<StoppedRead>& p) { return std::string(p.param.name); });

namespace {

// The pixels of the field, as it draws itself, in the warning red its text takes while the list
// does not show what it asks.
qsizetype warningPixels(QWidget* field)
{
    return cvxTest::warningRedPixels(cvxTest::grab(field));
}

} // namespace

// The quick search beside a file another program holds: a key whose read is stopped leaves the
// list as it was, and the field says so, in red with its words for why, for as long as the list
// does not show what it asks; once the side panel's entry empties it and fills the list, and once
// its text is read, it reads as ever.
TEST_F(HeldFile, TheQuickSearchSaysWhileTheListDoesNotShowWhatItAsks)
{
    QLineEdit* field = EFRechercheListe(window);
    chooseQuickSearchField(window, QStringLiteral("TitreVF"));
    field->setFocus();
    const auto rows = [this] {
        return LBListe(window)->model()->rowCount();
    };
    const auto holding = [this](const char* text) {
        return count(file, QStringLiteral("TitreVF LIKE '%%1%'").arg(QLatin1String(text)));
    };
    QTest::keyClicks(field, QStringLiteral("Film 00"));
    EXPECT_EQ(rows(), holding("Film 00"));
    EXPECT_EQ(warningPixels(field), 0);
    EXPECT_TRUE(field->toolTip().isEmpty());

    const cvxTest::ShowWatch stopper([](QWidget* w) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(w))
            QTimer::singleShot(100, wait, [wait] { QTest::mouseClick(wait->PBArreter, Qt::LeftButton); });
    });
    cvxTest::JobAnswers answers;
    ASSERT_TRUE(holder.Hold(file));
    QTest::keyClick(field, '1');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); },
                                2 * cvxBusyWait::kMilliseconds));
    runWhatTheRunLeftQueued();
    holder.Release();
    EXPECT_EQ(answers.told, QStringList{QStringLiteral("box: Process cancelled by user")})
        << answers.told.join(u'|').toStdString();
    EXPECT_EQ(field->text(), QStringLiteral("Film 001"));
    EXPECT_EQ(rows(), holding("Film 00"));
    EXPECT_GT(warningPixels(field), 20);
    EXPECT_FALSE(field->toolTip().isEmpty());

    // The side panel's entry empties the field and fills the list: it reads as ever.
    listAllFilms(window);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(rows(), films());
    EXPECT_EQ(warningPixels(field), 0);

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Film 001"));
    EXPECT_EQ(rows(), holding("Film 001"));
    EXPECT_EQ(warningPixels(field), 0);
    EXPECT_TRUE(field->toolTip().isEmpty());
}

// A command whose window reads its pick lists as it opens, on a file another program holds: the
// failure is told once, and the window the command would have opened on it does not open.
TEST_F(HeldFile, ACommandWhoseReadFailedOpensNothing)
{
    for (const char* entry : {"Multiple edit", "Remove"}) {
        SCOPED_TRACE(entry);
        selectFirst(kSelected);
        untilTheCommandIsOver(file);
        QStringList opened;
        const cvxTest::ShowWatch watch([&](QWidget* shown) {
            if (qobject_cast<WEditionMultiple*>(shown) || qobject_cast<WSortirFilm*>(shown))
                opened << QString::fromLatin1(shown->metaObject()->className());
        });
        cvxTest::JobAnswers answers;
        bool held = false;
        (void)rightClick({QLatin1String(entry)}, [&] { held = holder.Hold(file); });
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 4 * cvxBusyWait::kMilliseconds));
        runWhatTheRunLeftQueued();
        holder.Release();

        ASSERT_TRUE(held);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u'|').toStdString();
        ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
        EXPECT_TRUE(answers.told.first().contains(QStringLiteral("database is locked")))
            << answers.told.first().toStdString();
        EXPECT_EQ(count(file, QStringLiteral("Sortie = 'OUI' OR Reference = 'held'")), 0);
    }
}

// A command asked for from the list's menu, taken while the menu is up, waits once as the same
// command from the toolbar or its key does: Stop in that wait is told once, in the Stop's words,
// and its window does not open, even when it is asked for again within the same command (a key
// given again after the wait); sat out, the held file is told once, in the same words wherever the
// command was asked from.
TEST_F(HeldFile, ACommandWaitsOnceAndTellsItsEndOnceWhereverItIsAskedFrom)
{
    const struct
    {
        const char* name;
        // The list menu's entry; none: `give` asks for it, the file taken first.
        const char* entry;
        void (*give)(Window1* window);
        const QMetaObject* opens;
    } cases[] = {
        {"MultipleEditFromTheListMenu", "Multiple edit", nullptr, &WEditionMultiple::staticMetaObject},
        {"CoverFromTheListMenu", "Cover", nullptr, &WJaquette::staticMetaObject},
        {"LookupFromTheListMenu", "Internet", nullptr, &WRechercheInternet::staticMetaObject},
        {"CoverFromTheToolbar", nullptr, [](Window1* w) { QTest::mouseClick(cvxButtonJaquette(w), Qt::LeftButton); },
         &WJaquette::staticMetaObject},
        {"CoverByItsKey", nullptr,
         [](Window1* w) { QTest::keyClick(w->windowHandle(), Qt::Key_J, Qt::ControlModifier); },
         &WJaquette::staticMetaObject},
        {"LookupByItsKey", nullptr,
         [](Window1* w) { QTest::keyClick(w->windowHandle(), Qt::Key_I, Qt::ControlModifier); },
         &WRechercheInternet::staticMetaObject},
    };
    // The words of a held file sat out, by where the cover was asked from.
    QHash<QString, QString> satOut;
    for (const bool stop : {true, false}) {
        for (const auto& c : cases) {
            // Sat out, the cover alone is asked from each place.
            if (!stop && c.opens != &WJaquette::staticMetaObject)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << (stop ? " Stop" : " sat out"));
            selectFirst(kSelected);
            untilTheCommandIsOver(file);
            ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window; }));
            int waits = 0;
            QStringList opened;
            const cvxTest::ShowWatch watch([&](QWidget* w) {
                if (auto* wait = qobject_cast<WWaitUpdate*>(w)) {
                    ++waits;
                    if (stop)
                        QTimer::singleShot(100, wait, [wait] { QTest::mouseClick(wait->PBArreter, Qt::LeftButton); });
                } else if (w->metaObject() == c.opens) {
                    opened << QLatin1String(c.name);
                    QTimer::singleShot(0, w, [w] { w->close(); });
                }
            });
            cvxTest::JobAnswers answers;
            bool held = false;
            if (c.entry) {
                (void)rightClick({QLatin1String(c.entry)}, [&] { held = holder.Hold(file); });
            } else {
                held = holder.Hold(file);
                c.give(window);
                if (stop)
                    c.give(window);
            }
            ASSERT_TRUE(
                QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 4 * cvxBusyWait::kMilliseconds));
            runWhatTheRunLeftQueued();
            holder.Release();

            ASSERT_TRUE(held);
            EXPECT_EQ(waits, 1);
            EXPECT_TRUE(opened.isEmpty()) << opened.join(u'|').toStdString();
            ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
            if (stop)
                EXPECT_EQ(answers.told.first(), QStringLiteral("box: Process cancelled by user"));
            else
                satOut.insert(QLatin1String(c.name), answers.told.first());
        }
    }
    ASSERT_EQ(satOut.size(), 3);
    for (const QString& told : satOut) {
        EXPECT_TRUE(told.contains(QStringLiteral("database is locked"))) << told.toStdString();
        EXPECT_EQ(told, satOut.value(QStringLiteral("CoverFromTheToolbar")));
    }
}

namespace {

// How the wait that the first key of the quick search meets ends, and when the rest is typed.
struct TypedAcross
{
    const char* name;
    enum class End
    {
        LetGo,
        Stop,
        RunsOut,
    } end;
    // The rest typed at once after Stop, not while the wait stands.
    bool afterStop;
    // What the user is told, in one box; empty for none.
    const char* told;
};

void PrintTo(const TypedAcross& c, std::ostream* os)
{
    *os << c.name;
}

class TypedAcrossAWait : public HeldFile, public ::testing::WithParamInterface<TypedAcross>
{
};

} // namespace

// The user types "m 01" into the quick search at 60 ms a key beside a file another program holds:
// the first key meets the wait, the rest comes while it stands (or at once after its Stop, into
// whatever has the keyboard: the wait, then the box that tells the Stop). Every key reaches the
// field, in order, once the wait is over; the typing waits once and is told at most once; the list
// shows what the file holds for that text once it is let go, and otherwise stays as it was.
TEST_P(TypedAcrossAWait, GoesWhereItWasTypedWholeAndInOrder)
{
    const TypedAcross& c = GetParam();
    QLineEdit* field = EFRechercheListe(window);
    const QString rest = QStringLiteral(" 01");
    qsizetype typed = 0;
    int waits = 0;
    QStringList told;
    QTimer typist;
    typist.setInterval(60);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        // A wait per key: the rest would wait as many times again.
        if (typed == rest.size() || waits > 1) {
            typist.stop();
            if (c.end == TypedAcross::End::LetGo)
                holder.Release();
            return;
        }
        QWidget* keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_TRUE(keyboard);
        QTest::keyClick(keyboard, rest.at(typed++).toLatin1());
    });
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        auto* wait = qobject_cast<WWaitUpdate*>(shown);
        if (!wait)
            return;
        ++waits;
        if (waits > 1)
            return;
        if (c.end == TypedAcross::End::Stop)
            QTimer::singleShot(200, wait, [&, wait] {
                QTest::mouseClick(wait->PBArreter, Qt::LeftButton);
                if (c.afterStop)
                    typist.start();
            });
        if (!c.afterStop)
            typist.start();
    });
    // A box is answered once the typing is over, with Return where it takes one.
    QTimer answer;
    QPointer<QWidget> answered;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if ((typist.isActive() && waits == 1) || !box || box == answered || qobject_cast<WWaitUpdate*>(box))
            return;
        answered = box;
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            told << QStringLiteral("box: ") + message->text();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
        } else {
            told << QStringLiteral("error: ") + MErreurs::ErreurDetail;
            box->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    answer.start(10);

    chooseQuickSearchField(window, QStringLiteral("TitreVF"));
    ASSERT_TRUE(holder.Hold(file));
    field->setFocus();
    QTest::keyClick(field, 'm');
    const QString expected = QStringLiteral("m 01");
    (void)cvxTest::waitResting([&] { return field->text() == expected && !QApplication::activeModalWidget(); },
                               4 * cvxBusyWait::kMilliseconds);
    typist.stop();
    answer.stop();
    runWhatTheRunLeftQueued();
    holder.Release();

    EXPECT_EQ(field->text(), expected);
    EXPECT_EQ(waits, 1);
    if (*c.told) {
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_TRUE(told.first().contains(QLatin1String(c.told))) << told.first().toStdString();
        EXPECT_EQ(LBListe(window)->model()->rowCount(), kFilms);
    } else {
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(LBListe(window)->model()->rowCount(),
                  count(file, QStringLiteral("TitreVF LIKE '%1'").arg(QStringLiteral("%m 01%"))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TypedAcrossAWait,
    ::testing::Values(TypedAcross{"FileLetGo", TypedAcross::End::LetGo, false, ""},
                      TypedAcross{"Stopped", TypedAcross::End::Stop, false, "Process cancelled by user"},
                      TypedAcross{"RunsOut", TypedAcross::End::RunsOut, false, "database is locked"},
                      TypedAcross{"TypedAfterStop", TypedAcross::End::Stop, true, "Process cancelled by user"}),
    [](const ::testing::TestParamInfo<TypedAcross>& p) { return std::string(p.param.name); });
