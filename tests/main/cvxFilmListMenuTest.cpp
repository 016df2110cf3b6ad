#include "cvxFilmListMenu.h"

#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPref2Profils.h"
#include "MPrefsListe.h"
#include "WEditionMultiple.h"
#include "WMessageErreur.h"
#include "WWaitUpdate.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxDialogAnswer.h"
#include "cvxFakeAppServices.h"
#include "cvxFilmList.h"
#include "cvxFilmTransfer.h"
#include "cvxFilmsModel.h"
#include "cvxListSettings.h"
#include "cvxMenuAnswer.h"
#include "cvxMySqlRelay.h"
#include "cvxProfileDatabase.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTransferTestSupport.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace {

QImage smallLogo()
{
    QImage logo(4, 2, QImage::Format_ARGB32);
    logo.fill(Qt::darkGreen);
    return logo;
}

// What the wait windows of a run showed, seen from outside: for each window shown, its maximum
// and message when it appeared, then the values its bar moved to until it closed.
class WaitWindowRecorder : public QObject
{
public:
    WaitWindowRecorder() { qApp->installEventFilter(this); }
    ~WaitWindowRecorder() override { qApp->removeEventFilter(this); }

    QStringList runs; // "max|message|v1,v2..."

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* wait = qobject_cast<WWaitUpdate*>(watched);
        if (!wait)
            return false;
        if (event->type() == QEvent::Show) {
            m_shown = QStringLiteral("%1|%2|").arg(wait->ProgressBar1->maximum()).arg(wait->STMessage->text());
            m_values.clear();
            m_connection = connect(wait->ProgressBar1, &QProgressBar::valueChanged, this,
                                   [this](int value) { m_values << QString::number(value); });
        } else if (event->type() == QEvent::Hide && !m_shown.isEmpty()) {
            disconnect(m_connection);
            runs << m_shown + m_values.join(QLatin1Char(','));
            m_shown.clear();
        }
        return false;
    }

private:
    QString m_shown;
    QStringList m_values;
    QMetaObject::Connection m_connection;
};

// The film list and its menu alone in a plain window, over a profile "Films" of three films, with a
// second profile "Autre"; no main window.
class ListMenuAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(MPref2::PreferencesInit(smallLogo(), cvxTest::tempPath(QStringLiteral("program/"))).isEmpty());
        ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Films"), QStringLiteral("RealSQL")));
        ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Autre"), QStringLiteral("RealSQL")));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        MPrefsListe::PrefsListeInit();
        MPrefsListe::PrefsListeCreateSetting(MPrefsListe::kNomDefaut());

        ASSERT_EQ(cvxProfileDatabase::FromPreferences().Connect(database), cvxDatabase::DBOk);
        Commun::currentDB = &database;
        addFilms(QStringLiteral("VALUES ('Alpha'), ('Beta'), ('Gamma')"));

        app.mainWindow = &host;
        list = new cvxFilmList(&host);
        status = new cvxStatusBar(&host);
        menu = new cvxFilmListMenu(list, status, &host);
        list->InitialiseColonnes({QStringLiteral("TitreVF")}, false, {}, 0, {});
        list->setGeometry(0, 0, 600, 360);
        status->setGeometry(0, 360, 600, 20);
        host.resize(600, 380);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        fill();
        ASSERT_EQ(list->model()->rowCount(), 3);
    }

    void TearDown() override { Commun::currentDB = nullptr; }

    [[nodiscard]] static QString file(const char* profil)
    {
        return MPref2::AsText(
            MPref2::PreferencesGetProfilValue(QStringLiteral("database/filename"), QLatin1String(profil)));
    }

    // Films of these titles into the open profile's file, behind the list's back.
    static void addFilms(const QString& titles)
    {
        int exit = -1;
        cvxTest::sqliteShell(file("Films"),
                             QStringLiteral("INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                                            "SELECT column1, 'NON', 'NON', 'NON' FROM (%1);")
                                 .arg(titles),
                             &exit);
        ASSERT_EQ(exit, 0);
    }

    void fill() { ASSERT_TRUE(list->Remplir(&database, nullptr, cvxListSettings::FromProfile(), {}, {})); }

    // The first rows of the list selected.
    void selectFirst(int count)
    {
        list->clearSelection();
        if (count > 0)
            list->selectionModel()->select(
                QItemSelection(list->model()->index(0, 0), list->model()->index(count - 1, 0)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A right click on the list, answered with the entry of that caption; the menu's outline.
    QString rightClick(const QString& entry)
    {
        return cvxTest::answerMenu(entry, [this] {
            QWidget* rows = list->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
            QApplication::sendEvent(rows, &event);
        });
    }

    // The IDs of the selected films, in order, as the sqlite3 shell lists them.
    [[nodiscard]] QString selectedIDs() const
    {
        QList<qint64> ids = list->SelectedIDs();
        std::sort(ids.begin(), ids.end());
        QStringList out;
        for (const qint64 id : ids)
            out << QString::number(id);
        return out.join(u',');
    }

    // A right click on the list, then its move entry and the profile's entry under it, by the keys
    // a user presses there.
    void moveByMenu(const QString& profil)
    {
        QPointer<QMenu> under;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &host, [&] {
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!shown)
                return;
            for (QAction* action : shown->actions()) {
                if (!under && action->menu() && action->text().startsWith(QLatin1String("Move movie(s) to"))) {
                    under = action->menu();
                    shown->setActiveAction(action);
                    QTest::keyClick(shown, Qt::Key_Right);
                    return;
                }
                if (under && shown == under && action->text() == profil) {
                    timer.stop();
                    // Queued: the move's windows must not wait inside this answer.
                    QTimer::singleShot(0, shown, [shown, action] {
                        shown->setActiveAction(action);
                        QTest::keyClick(shown, Qt::Key_Return);
                    });
                    return;
                }
            }
        });
        timer.start(10);
        QWidget* rows = list->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer.isActive(); }, 10000))
            << "no move entry for " << profil.toStdString();
    }

    // Closes the next message box with its OK button, keeping its text.
    void acceptMessage(QString* text)
    {
        QTimer::singleShot(50, &host, [this, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                acceptMessage(text);
                return;
            }
            *text = box->text();
            box->accept();
        });
    }

    [[nodiscard]] QString column(const char* profil, const char* sql) const
    {
        return cvxTest::sqliteShell(file(profil), QLatin1String(sql)).trimmed();
    }

    cvxTest::FakeAppServices app;
    cvxDatabase database;
    QWidget host;
    cvxFilmList* list = nullptr;
    cvxStatusBar* status = nullptr;
    cvxFilmListMenu* menu = nullptr;
};

} // namespace

TEST_F(ListMenuAlone, TheMenuWorksOnTheRowsItCountedAndWritesTheirFilms)
{
    QSignalSpy counters(menu, &cvxFilmListMenu::countersChanged);
    list->selectRow(0);
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString outline = rightClick(QStringLiteral("Mark as seen"));
    EXPECT_TRUE(outline.contains(QStringLiteral("[With the 2 movie(s) selected:]"))) << outline.toStdString();
    EXPECT_EQ(database.selectedID, list->SelectedIDs());
    EXPECT_EQ(column("Films", "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE FilmVu = 'OUI' ORDER BY ID);"),
              selectedIDs());
    EXPECT_EQ(counters.count(), 1) << "the rows read again, then the counters";

    using Action = cvxListContextMenu::Action;
    const struct
    {
        cvxListContextMenu::Choice choice;
        const char* sql;
    } cases[] = {
        {{Action::Noter, QStringLiteral("7")},
         "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE Note = 7 ORDER BY ID);"},
        {{Action::Emprunt, QStringLiteral("Max")},
         "SELECT group_concat(ID) FROM (SELECT f.ID FROM films f JOIN emprunteurs e ON e.IDFilm = f.ID "
         "WHERE e.Emprunteur = 'Max' AND f.PretEnCours = 'OUI' ORDER BY f.ID);"},
        {{Action::Vu, QStringLiteral("NON")},
         "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE FilmVu = 'NON' ORDER BY ID);"},
    };
    list->selectRow(1);
    menu->MemoriseSelection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        menu->MenuAction(c.choice);
        EXPECT_EQ(column("Films", c.sql), selectedIDs());
    }
    EXPECT_EQ(counters.count(), 4);
}

TEST_F(ListMenuAlone, EntriesOfTheWindowsToolsAreHandedOnAndASettingIsStoredFirst)
{
    selectFirst(1);
    QSignalSpy tools(menu, &cvxFilmListMenu::toolAsked);
    for (const char* entry : {"Remove", "Export", "Internet", "Cover"})
        (void)rightClick(QLatin1String(entry));
    ASSERT_EQ(tools.count(), 4);
    using Action = cvxListContextMenu::Action;
    const QList<Action> expected = {Action::Sortir, Action::Exporter, Action::RechercheInternet, Action::Jaquette};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tools.at(i).at(0).value<Action>(), expected.at(i)) << i;

    MPrefsListe::PrefsListeCreateSetting(QStringLiteral("Large"));
    QSignalSpy chosen(menu, &cvxFilmListMenu::settingChosen);
    menu->ChoisirReglage(QStringLiteral("Large"));
    EXPECT_EQ(chosen.count(), 1);
    MPrefsListe::PrefsListeInit();
    ASSERT_TRUE(MPrefsListe::PrefsListeRead());
    EXPECT_EQ(MPrefsListe::PrefsListeGetDefautSettingName(), QStringLiteral("Large"));
}

TEST_F(ListMenuAlone, RewrittenRowsKeepTheirFilmAndShowItsNewValues)
{
    // Gamma becomes "Aaa": it moves to the top, its selection with it.
    selectFirst(0);
    list->selectRow(2);
    cvxTest::sqliteShell(file("Films"), QStringLiteral("UPDATE films SET TitreVF = 'Aaa' WHERE TitreVF = 'Gamma';"));
    QSignalSpy counters(menu, &cvxFilmListMenu::countersChanged);
    menu->MettreAJourSelection();
    EXPECT_EQ(counters.count(), 1);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("Aaa"));
    EXPECT_EQ(list->SelectedRows(), QList<int>{0});
    menu->MemoriseSelection();
    EXPECT_EQ(database.selectedID,
              QList<qint64>{column("Films", "SELECT ID FROM films WHERE TitreVF = 'Aaa';").toLongLong()});
}

// A run shows its wait window whatever its count, one film too.
TEST_F(ListMenuAlone, CopyShowsItsWaitWindowForOneFilmToo)
{
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill();
    const struct
    {
        int films;
        QStringList runs;
    } cases[] = {
        {1, {QStringLiteral("1|Copying\u2026|")}},
        {2, {QStringLiteral("1|Copying\u2026|")}},
        {12, {QStringLiteral("11|Copying\u2026|10")}},
    };
    QSignalSpy copied(menu, &cvxFilmListMenu::filmsCopied);
    int total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.films);
        selectFirst(c.films);
        menu->MemoriseSelection();
        WaitWindowRecorder recorder;
        QString message;
        acceptMessage(&message);
        menu->CopierSelection(QStringLiteral("Autre"));
        total += c.films;
        EXPECT_EQ(recorder.runs, c.runs);
        EXPECT_EQ(message, QStringLiteral("%1 movie data(s) copied to Autre").arg(c.films));
        EXPECT_EQ(status->leftMessage(), message);
        EXPECT_EQ(column("Autre", "SELECT count(*) FROM films;").toInt(), total);
    }
    ASSERT_EQ(copied.count(), 3);
    EXPECT_FALSE(copied.at(0).at(0).toBool()) << "another database";
}

TEST_F(ListMenuAlone, MoveCopiesThenWalksTheRowsOnASecondWindow)
{
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill(); // 15 rows
    ASSERT_TRUE(cvxTransferTest::addResidents(file("Autre")));
    selectFirst(10);
    menu->MemoriseSelection();
    QSignalSpy moved(menu, &cvxFilmListMenu::filmsMoved);
    QSignalSpy counters(menu, &cvxFilmListMenu::countersChanged);
    WaitWindowRecorder recorder;
    QString message;
    acceptMessage(&message);
    menu->DeplacerSelection(QStringLiteral("Autre"));
    EXPECT_EQ(message, QStringLiteral("10 movie(s) moved to Autre"));
    // The tenth film fills the bar of nine; the walk over the 15 rows passes at 10.
    EXPECT_EQ(recorder.runs, (QStringList{QStringLiteral("9|Moving...|9"), QStringLiteral("15|Updating list|10")}));
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(column("Films", "SELECT count(*) FROM films;"), QStringLiteral("5"));
    EXPECT_EQ(column("Autre", "SELECT count(*) FROM films;"), QStringLiteral("30"));
    EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(counters.count(), 1);
}

// Films moved through the list's menu into a profile of 20 films, whose new IDs there are not
// theirs here, then the program started again: the record of the moves is gone, the start tells
// nothing and deletes nothing, and each profile holds what the sqlite3 shell counts. Films that
// look alike (one title, one change stamp: copies brought in by one import) are no exception.
TEST_F(ListMenuAlone, AMoveIntoAProfileInUseLeavesNothingForTheStartToDo)
{
    const struct
    {
        const char* what;
        int added; // to the three films of the profile
        bool alike;
        int moved;
    } cases[] = {
        // New IDs 21 to 23 in the other profile, IDs of films left here.
        {"3 films of one title and one stamp", 37, true, 3},
        {"450 films of 459", 456, false, 450},
    };
    ASSERT_TRUE(cvxTransferTest::addResidents(file("Autre")));
    int inAutre = cvxTransferTest::kResidents;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)cvxTest::sqliteShell(file("Films"), QStringLiteral("DELETE FROM films;"));
        addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
                 QString::number(c.added + 3) + QStringLiteral(") SELECT printf('F%03d', i) AS column1 FROM n"));
        if (c.alike)
            (void)cvxTest::sqliteShell(file("Films"),
                                       QStringLiteral("UPDATE films SET TitreVF = 'Zzdup', DateHeureMAJ = "
                                                      "'2026-11-02 09:00:00';"));
        fill();
        const int films = c.added + 3;
        ASSERT_EQ(list->model()->rowCount(), films);
        selectFirst(c.moved);

        QString message;
        acceptMessage(&message);
        moveByMenu(QStringLiteral("Autre"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 300000));
        EXPECT_EQ(message, QStringLiteral("%1 movie(s) moved to Autre").arg(c.moved));
        inAutre += c.moved;
        EXPECT_EQ(column("Films", "SELECT count(*) FROM films;").toInt(), films - c.moved);
        EXPECT_EQ(column("Autre", "SELECT count(*) FROM films;").toInt(), inAutre);
        EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);

        // The start.
        cvxDatabase started;
        const cvxProfileDatabase profile = cvxProfileDatabase::FromPreferences(QStringLiteral("Films"));
        ASSERT_EQ(profile.Connect(started), cvxDatabase::DBOk);
        const cvxError told = cvxFilmTransfer::FinishCutMoves(started, profile).Message();
        EXPECT_FALSE(told) << told.text().toStdString();
        EXPECT_EQ(column("Films", "SELECT count(*) FROM films;").toInt(), films - c.moved);
        EXPECT_EQ(column("Autre", "SELECT count(*) FROM films;").toInt(), inAutre);
        EXPECT_EQ(cvxTransferTest::movesRecorded(), 0);
    }
}

TEST_F(ListMenuAlone, RefreshShowsItsWaitWindowOnlyAbove500RowsAndMovesEveryFiftieth)
{
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 498) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill();
    ASSERT_EQ(list->model()->rowCount(), 501);
    {
        SCOPED_TRACE("500 rows");
        selectFirst(500);
        WaitWindowRecorder recorder;
        menu->MettreAJourSelection();
        EXPECT_TRUE(recorder.runs.isEmpty()) << recorder.runs.join(u' ').toStdString();
    }
    {
        SCOPED_TRACE("501 rows");
        selectFirst(501);
        WaitWindowRecorder recorder;
        menu->MettreAJourSelection();
        EXPECT_EQ(recorder.runs,
                  QStringList{QStringLiteral("501|Updating list|50,100,150,200,250,300,350,400,450,500")});
    }
}

// Twelve films copied to a server profile through a relay that cuts the commit of the fifth film's
// add: the commit never reaches the server, which answers again after; or the server keeps it,
// its answer is lost and the server can't be reached any more (the copy ends there). Only the
// films the server lacks stay selected, named in the run's end, and the film kept is named apart;
// the same copy again, straight to the server, leaves each film there once (its own client counts).
TEST_F(ListMenuAlone, AfterACopyOnlyTheFilmsNotCopiedStaySelectedAndTheCopyAgainDoublesNothing)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill();
    ASSERT_EQ(list->model()->rowCount(), 12);
    const struct
    {
        const char* what;
        Relay::Cut cut;
        Relay::Afterwards afterwards;
        const char* errorWindows; // then the run's end: a message box, or the error window itself
        bool stops;
    } cases[] = {
        {"the fifth commit never reaches the server", Relay::Cut::LoseCommit, Relay::Afterwards::Reachable,
         "WMessageErreur", false},
        {"the fifth kept, the server gone after", Relay::Cut::LoseAnswer, Relay::Afterwards::Unreachable, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString profil = QStringLiteral("Serveur%1").arg(int(&c - cases));
        const cvxProfileDatabase server = cvxTest::serverFilmDatabase(profil, QStringLiteral("p_"));
        ASSERT_FALSE(server.base.isEmpty());
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        cvxProfileDatabase relayed = server;
        relayed.port = relay.port();
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(profil, cvxTest::profileTable(relayed)));
        const auto onServer = [&server](const char* sql) {
            return cvxTest::serverOutput(server, QLatin1String(sql));
        };

        // Every window the copy opens is closed, its class and text kept.
        QStringList windows;
        QString text;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                windows << QStringLiteral("QMessageBox");
                text = box->text();
                box->accept();
            } else if (auto* error = qobject_cast<WMessageErreur*>(modal)) {
                windows << QStringLiteral("WMessageErreur");
                text = error->STDetail->text();
                error->accept();
            }
        });
        closer.start(20);
        selectFirst(12);
        menu->MemoriseSelection();
        relay.cutCommits(4, 1, c.cut, c.afterwards);
        menu->CopierSelection(profil);
        closer.stop();
        EXPECT_EQ(relay.cuts(), 1);
        EXPECT_EQ(windows.join(u' '),
                  QLatin1String(c.errorWindows) + QLatin1String(c.stops ? "WMessageErreur" : " QMessageBox"));

        // The films the server lacks, as the two clients read them, are the ones selected.
        const QString copied = onServer("SELECT group_concat(QUOTE(TitreVF) ORDER BY TitreVF) FROM p_films;");
        const QString notCopied =
            column("Films", qPrintable(QStringLiteral("SELECT group_concat(TitreVF) FROM (SELECT TitreVF FROM films "
                                                      "WHERE TitreVF NOT IN (%1) ORDER BY TitreVF);")
                                           .arg(copied)));
        const QString selected =
            column("Films", qPrintable(QStringLiteral("SELECT group_concat(TitreVF) FROM (SELECT TitreVF FROM films "
                                                      "WHERE ID IN (%1) ORDER BY TitreVF);")
                                           .arg(selectedIDs())));
        EXPECT_EQ(selected, notCopied);
        EXPECT_EQ(notCopied.split(u',').size(), c.stops ? 7 : 1) << notCopied.toStdString();
        if (!c.stops) {
            EXPECT_TRUE(text.contains(QStringLiteral("1 movie(s) not copied: \"%1\"").arg(notCopied)))
                << text.toStdString();
        } else {
            const QString last = onServer("SELECT TitreVF FROM p_films ORDER BY ID DESC LIMIT 1;");
            EXPECT_TRUE(
                text.contains(QStringLiteral("1 movie(s) to check, left out of the selection: \"%1\"").arg(last)))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("7 movie(s) not copied"))) << text.toStdString();
        }

        // The same command again, on what stays selected, with the server reachable.
        MPref2::PreferencesSetProfilValue(QStringLiteral("database/port"), server.port, profil);
        closer.start(20);
        windows.clear();
        menu->CopierSelection(profil);
        closer.stop();
        EXPECT_EQ(windows, QStringList{QStringLiteral("QMessageBox")});
        EXPECT_EQ(onServer("SELECT count(*), count(DISTINCT TitreVF) FROM p_films;"), QStringLiteral("12\t12"));
    }
}

// A copy onto a profile another program holds from the start: its wait window is up at once,
// through the wait for the file, until the box that tells the refusal.
TEST_F(ListMenuAlone, ACopyOntoAHeldProfileShowsItsWaitWindowAtOnce)
{
    selectFirst(3);
    menu->MemoriseSelection();
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(file("Autre")));
    QString waiting;
    const bool answered = cvxTest::answerDialog<WMessageErreur>([&] { menu->CopierSelection(QStringLiteral("Autre")); },
                                                                [&](WMessageErreur* error) {
                                                                    for (QWidget* w : QApplication::topLevelWidgets())
                                                                        if (auto* wait = qobject_cast<WWaitUpdate*>(w);
                                                                            wait && wait->isVisible())
                                                                            waiting = wait->STMessage->text();
                                                                    holder.Release();
                                                                    error->accept();
                                                                },
                                                                {}, 30);
    ASSERT_TRUE(answered);
    EXPECT_EQ(waiting, QStringLiteral("Copying\u2026"));
    EXPECT_EQ(column("Autre", "SELECT count(*) FROM films;"), QStringLiteral("0"));
}

namespace {

// A write over the selection and the films it wrote, as the sqlite3 shell finds them.
struct HeldCase
{
    const char* name;
    cvxListContextMenu::Choice choice;
    const char* written;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldOpenProfile : public ListMenuAlone, public ::testing::WithParamInterface<HeldCase>
{
};

} // namespace

// Seven films selected; once the first is written, another program holds the profile's file. The
// run waits once for the file, tells that failure with the counts and names the first five films
// not written, and leaves exactly those selected.
TEST_P(HeldOpenProfile, AWriteOverTheSelectionEndsOnceAndLeavesTheFilmsNotDoneSelected)
{
    addFilms(QStringLiteral("VALUES ('Des'), ('Des'), ('Delta'), ('Epsilon')"));
    fill();
    selectFirst(7);
    menu->MemoriseSelection();
    cvxTest::SQLiteHolder holder;
    bool held = false;
    QString detail;
    QElapsedTimer clock;
    clock.start();
    const bool answered = cvxTest::answerDialog<WMessageErreur>(
        [&] {
            // Due at the first turn of the events, which the run takes after its first film.
            QTimer::singleShot(0, &host, [&] { held = holder.Hold(file("Films")); });
            menu->MenuAction(GetParam().choice);
        },
        [&](WMessageErreur* error) {
            detail = error->STDetail->text().replace(u'\r', u'\n');
            holder.Release();
            error->accept();
        },
        {}, 30);
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(held);
    ASSERT_TRUE(answered);
    // One wait of the file's 5 s, where one a film would take 30.
    EXPECT_LT(took, 15000) << took;

    const QString written = column("Films", GetParam().written);
    const QString notWritten = column(
        "Films", qPrintable(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE ID NOT IN (%1) "
                                           "ORDER BY ID);")
                                .arg(written)));
    EXPECT_EQ(written.split(u',').size(), 1) << written.toStdString();
    EXPECT_EQ(selectedIDs(), notWritten);
    const QString names = column(
        "Films", qPrintable(QStringLiteral("SELECT group_concat('\"' || TitreVF || '\"', ', ') FROM (SELECT TitreVF "
                                           "FROM films WHERE ID IN (%1) ORDER BY TitreVF LIMIT 5);")
                                .arg(notWritten)));
    EXPECT_TRUE(detail.contains(QStringLiteral("database is locked"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("1 movie(s) updated\n6 movie(s) not updated: %1, \u2026").arg(names)))
        << detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Writes, HeldOpenProfile,
    ::testing::Values(
        HeldCase{"Seen",
                 {cvxListContextMenu::Action::Vu, QStringLiteral("OUI")},
                 "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE FilmVu = 'OUI' ORDER BY ID);"},
        HeldCase{"Rated",
                 {cvxListContextMenu::Action::Noter, QStringLiteral("7")},
                 "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE Note = 7 ORDER BY ID);"},
        HeldCase{"Lent",
                 {cvxListContextMenu::Action::Emprunt, QStringLiteral("Max")},
                 "SELECT group_concat(ID) FROM (SELECT f.ID FROM films f JOIN emprunteurs e ON e.IDFilm = f.ID "
                 "WHERE e.Emprunteur = 'Max' AND f.PretEnCours = 'OUI' ORDER BY f.ID);"}),
    [](const ::testing::TestParamInfo<HeldCase>& p) { return std::string(p.param.name); });

// The multiple edit of seven films, the profile's file held once the first is written: the edit
// ends once, tells the failure with the films not written, and only those stay selected.
TEST_F(ListMenuAlone, AMultipleEditOnAHeldFileEndsOnceAndLeavesTheFilmsNotDoneSelected)
{
    addFilms(QStringLiteral("VALUES ('Des'), ('Des'), ('Delta'), ('Epsilon')"));
    fill();
    selectFirst(7);
    cvxTest::SQLiteHolder holder;
    bool held = false;
    QStringList told;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (auto* edit = qobject_cast<WEditionMultiple*>(shown)) {
            QTimer::singleShot(0, edit, [&, edit] {
                // The bar moves to 1 as the second film's turn begins.
                QObject::connect(edit->PBEtat, &QProgressBar::valueChanged, edit, [&](int value) {
                    if (value == 1 && !held)
                        held = holder.Hold(file("Films"));
                });
                edit->EFReference->setText(QStringLiteral("held"));
                edit->PBOK->click();
            });
        } else if (auto* error = qobject_cast<WMessageErreur*>(shown)) {
            told << error->STDetail->text().replace(u'\r', u'\n');
            holder.Release();
            QTimer::singleShot(0, error, &QDialog::accept);
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            told << QStringLiteral("a message box: ") + box->text();
            QTimer::singleShot(0, box, &QDialog::accept);
        }
    });
    QElapsedTimer clock;
    clock.start();
    menu->EditionMultiple();
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(held);
    // One wait of the file's 5 s, where one a film would take 30.
    EXPECT_LT(took, 15000) << took;
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();

    const QString notWritten = column(
        "Films", "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE Reference IS NOT 'held' ORDER BY ID);");
    EXPECT_EQ(column("Films", "SELECT count(*) FROM films WHERE Reference = 'held';"), QStringLiteral("1"));
    EXPECT_EQ(selectedIDs(), notWritten);
    const QString names = column(
        "Films", qPrintable(QStringLiteral("SELECT group_concat('\"' || TitreVF || '\"', ', ') FROM (SELECT TitreVF "
                                           "FROM films WHERE ID IN (%1) ORDER BY TitreVF LIMIT 5);")
                                .arg(notWritten)));
    EXPECT_TRUE(told.first().contains(QStringLiteral("database is locked"))) << told.first().toStdString();
    EXPECT_TRUE(
        told.first().contains(QStringLiteral("1 movie(s) updated\n6 movie(s) not updated: %1, \u2026").arg(names)))
        << told.first().toStdString();
}

namespace {

// Stop in the wait windows that show, once their bar reaches the value.
std::unique_ptr<cvxTest::ShowWatch> stopWhenTheBarReaches(int reached)
{
    return std::make_unique<cvxTest::ShowWatch>([reached](QWidget* shown) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(shown))
            QObject::connect(wait->ProgressBar1, &QProgressBar::valueChanged, wait, [wait, reached](int value) {
                if (value == reached)
                    wait->PBArreter->click();
            });
    });
}

} // namespace

// Stop in the wait window of a copy of 25 films, as the bar reaches 10: the copy ends after that
// film, and its end counts and names the films not copied, those never reached too, with "…" for
// more than five; exactly those stay selected.
TEST_F(ListMenuAlone, AStoppedCopyNamesTheFilmsItDidNotReach)
{
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 22) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill();
    selectFirst(25);
    menu->MemoriseSelection();
    const auto watch = stopWhenTheBarReaches(10);
    QString message;
    acceptMessage(&message);
    menu->CopierSelection(QStringLiteral("Autre"));
    const QString copied = column("Autre", "SELECT count(*) FROM films;");
    EXPECT_EQ(copied, QStringLiteral("11"));
    const QString notCopied = column(
        "Films",
        "SELECT group_concat(ID) FROM (SELECT ID FROM (SELECT ID FROM films ORDER BY TitreVF LIMIT -1 OFFSET 11) "
        "ORDER BY ID);");
    EXPECT_EQ(selectedIDs(), notCopied);
    const QString names =
        column("Films", "SELECT group_concat('\"' || TitreVF || '\"', ', ') FROM (SELECT TitreVF FROM "
                        "films ORDER BY TitreVF LIMIT 5 OFFSET 11);");
    EXPECT_EQ(message, QStringLiteral("11 movie data(s) copied to Autre\n14 movie(s) not copied: %1, \u2026\n"
                                      "They are left selected in the list.")
                           .arg(names));
}

// A mark as seen over 600 films shows its wait window with Stop; stopped as the bar reaches 100,
// it ends there, counts and names the films not marked, and leaves exactly those selected.
TEST_F(ListMenuAlone, AStoppedMarkLeavesTheFilmsItDidNotReachSelected)
{
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 597) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill();
    selectFirst(600);
    menu->MemoriseSelection();
    const auto watch = stopWhenTheBarReaches(100);
    QString message;
    acceptMessage(&message);
    menu->MenuAction({cvxListContextMenu::Action::Vu, QStringLiteral("OUI")});
    EXPECT_EQ(column("Films", "SELECT count(*) FROM films WHERE FilmVu = 'OUI';"), QStringLiteral("100"));
    EXPECT_EQ(selectedIDs(),
              column("Films", "SELECT group_concat(ID) FROM (SELECT ID FROM films WHERE FilmVu = 'NON' ORDER BY ID);"));
    const QString names =
        column("Films", "SELECT group_concat('\"' || TitreVF || '\"', ', ') FROM (SELECT TitreVF FROM "
                        "films WHERE FilmVu = 'NON' ORDER BY TitreVF LIMIT 5);");
    EXPECT_EQ(message, QStringLiteral("100 movie(s) updated\n500 movie(s) not updated: %1, \u2026\n"
                                      "They are left selected in the list.")
                           .arg(names));
}

// A mark as seen over a server's films whose second commit's answer is lost, though the server
// kept it: that film is named as one to check and left out of the selection, and its row shows
// what the server holds, as the rows of the films marked do.
TEST_F(ListMenuAlone, AMarkWhoseAnswerWasLostShowsTheFilmAsStoredAndNamesItToCheck)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    cvxProfileDatabase server = cvxTest::serverFilmDatabase(QStringLiteral("listkept"), QStringLiteral("p_"));
    ASSERT_FALSE(server.base.isEmpty());
    (void)cvxTest::serverOutput(server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                                       "VALUES (1, 'Un', 'NON', 'NON', 'NON'), (2, 'Deux', 'NON', "
                                                       "'NON', 'NON'), (3, 'Trois', 'NON', 'NON', 'NON');"));
    Relay relay(quint16(server.port));
    ASSERT_NE(relay.port(), 0);
    cvxDatabase served;
    ASSERT_EQ(served.ConnectDatabase(QStringLiteral("MySQL"), {}, server.host, relay.port(), server.base, server.user,
                                     server.password, server.prefix),
              cvxDatabase::DBOk)
        << served.errorMessage().toStdString();
    Commun::currentDB = &served;
    // Column 0 is the list's own, without text.
    list->InitialiseColonnes({QStringLiteral("TitreVF"), QStringLiteral("FilmVu")}, false, {}, 0, {});
    ASSERT_TRUE(list->Remplir(&served, nullptr, cvxListSettings::FromProfile(), {}, {}));
    ASSERT_EQ(list->model()->rowCount(), 3);
    const auto seenCells = [this] {
        QStringList cells;
        for (const qint64 id : {1, 2, 3})
            for (int row = 0; row < list->model()->rowCount(); ++row)
                if (list->RowID(row) == id)
                    cells << list->model()->index(row, 2).data().toString();
        return cells;
    };
    const QStringList before = seenCells();
    // The run goes in the list's order: the second row's film is the one whose answer is lost.
    const QString second = list->model()->index(1, 1).data().toString();

    QString text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text += box->text();
            cvxTest::grabToPng(box, QStringLiteral("ListMenu-mark-answer-lost-end"));
            box->accept();
        } else if (auto* error = qobject_cast<WMessageErreur*>(modal)) {
            text += error->STDetail->text();
            cvxTest::grabToPng(error, QStringLiteral("ListMenu-mark-answer-lost-end"));
            error->accept();
        }
    });
    closer.start(20);
    selectFirst(3);
    menu->MemoriseSelection();
    relay.cutCommits(1, 1, Relay::Cut::LoseAnswer);
    menu->MenuAction({cvxListContextMenu::Action::Vu, QStringLiteral("OUI")});
    closer.stop();
    EXPECT_EQ(relay.cuts(), 1);

    EXPECT_EQ(cvxTest::serverOutput(server, QStringLiteral("SELECT group_concat(FilmVu ORDER BY ID) FROM p_films;")),
              QStringLiteral("OUI,OUI,OUI"));
    const QStringList after = seenCells();
    ASSERT_EQ(after.size(), 3);
    EXPECT_NE(after.at(0), before.at(0));
    EXPECT_EQ(after, QStringList(3, after.at(0))) << after.join(u'|').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 movie(s) to check, left out of the selection: \"%1\"").arg(second)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the change of \"%1\": it may have been done").arg(second)))
        << text.toStdString();
    EXPECT_EQ(selectedIDs(), QString());
}

// Mark as seen over 450 films of a profile in WAL that another program writes one short commit
// after the other: each write waits its turn for the file, as beside a file in a rollback journal,
// and every film is marked, as the sqlite3 shell counts them; nothing is told.
TEST_F(ListMenuAlone, AMarkBesideAnotherWriterOfAWalProfileMarksEveryFilm)
{
    ASSERT_EQ(column("Films", "PRAGMA journal_mode = WAL;"), QStringLiteral("wal"));
    addFilms(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 447) "
                            "SELECT printf('F%03d', i) AS column1 FROM n"));
    fill();
    selectFirst(450);
    menu->MemoriseSelection();
    QStringList told;
    const cvxTest::ShowWatch watch([&told](QWidget* shown) {
        if (auto* error = qobject_cast<WMessageErreur*>(shown)) {
            told << error->STDetail->text();
            QTimer::singleShot(0, error, [error] { error->accept(); });
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            told << box->text();
            QTimer::singleShot(0, box, [box] { box->accept(); });
        }
    });
    std::atomic<int> commits = 0;
    {
        std::jthread other([path = file("Films"), &commits](const std::stop_token& stop) {
            QString script = QStringLiteral(".timeout 5000\n");
            for (int i = 0; i < 20; ++i)
                script += QStringLiteral("UPDATE films SET Note = Note + 1 WHERE TitreVF = 'Alpha';\n");
            while (!stop.stop_requested()) {
                int code = -1;
                (void)cvxTest::sqliteShell(path, script, &code);
                if (code == 0)
                    ++commits;
            }
        });
        menu->MenuAction({cvxListContextMenu::Action::Vu, QStringLiteral("OUI")});
    }
    EXPECT_GT(commits, 0);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(column("Films", "SELECT count(*) FROM films WHERE FilmVu = 'OUI';"), QStringLiteral("450"));
}
