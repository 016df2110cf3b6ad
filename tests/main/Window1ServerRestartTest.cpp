#include "CCProcess.h"
#include "CommunGlobals.h"
#include "LBProcess.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "WEdition.h"
#include "WImporter.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxButton.h"
#include "cvxDatabase.h"
#include "cvxFilmList.h"
#include "cvxJobAnswers.h"
#include "cvxMenuAnswer.h"
#include "cvxOwnMariaDb.h"
#include "cvxPaintCount.h"
#include "cvxRowHolder.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

namespace {

// Notes the text of a message box or error window as it shows, and closes it; false for any
// other window.
bool noteAndClose(QStringList& told, QWidget* shown)
{
    if (shown->objectName() == u"WMessageErreur") {
        told << MErreurs::ErreurDetail;
        QTimer::singleShot(0, shown, [shown] { static_cast<QDialog*>(shown)->accept(); });
    } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
        told << box->text();
        QTimer::singleShot(0, box, &QDialog::accept);
    } else {
        return false;
    }
    return true;
}

// The main window over a profile on a MariaDB server of the test's own, which it restarts while
// the program is idle: "Film 1" lent to Zoé, "Film 2" rated 7, "Film 3".
class ServerRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
        const QString failed = server.startWith(kBase);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        ASSERT_TRUE(server.sql(QStringLiteral("UPDATE p_films SET Note = 7 WHERE ID = 2;"), kBase));
        ASSERT_TRUE(
            MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxTest::profileTable(server.profile(kBase))));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(server.profile(kBase).Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        Commun::currentDB = &db;
        Commun::gPreferencesIncorrectes = false;

        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        LBLibrarie(window)->selectRow(1);
        window->LBListeMiseAJour(*window->LibrarieSearch(1));
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 3);
    }

    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
    }

    inline static const QString kBase = QStringLiteral("menu_restart");
    cvxTest::OwnMariaDb server;
    cvxDatabase db;
    Window1* window = nullptr;
};

} // namespace

// The first right click after the server restarted reads what the menu needs on a new connection,
// and tells nothing: the lend submenu names the borrower, the rating of one film is ticked.
TEST_F(ServerRestart, TheListsMenuReadsAgainOnceAndTellsNothing)
{
    const struct
    {
        int first;
        int count;
        const char* rating; // the rating submenu as it shows, a ticked entry starred
    } cases[] = {
        {1, 1, "0 1 2 3 4 5 6 *7 8 9 10"},
        {1, 2, "0 1 2 3 4 5 6 7 8 9 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count);
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        const QAbstractItemModel* model = LBListe(window)->model();
        selection->select(QItemSelection(model->index(c.first, 0), model->index(c.first + c.count - 1, 0)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(server.stop());
        ASSERT_TRUE(server.startAgain());

        QStringList told;
        const cvxTest::ShowWatch watch([&told](QWidget* shown) { (void)noteAndClose(told, shown); });
        QString lend;
        QString rating;
        const QString outline = cvxTest::answerMenu(
            [this] {
                QWidget* rows = LBListe(window)->viewport();
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
                QApplication::sendEvent(rows, &event);
            },
            [&](const QAction* action) {
                if (action->menu() && action->text() == u"Lend today to")
                    lend = cvxTest::menuStructure(*action->menu());
                if (action->menu() && action->text() == u"Rate movie(s)")
                    rating = cvxTest::menuStructure(*action->menu());
                return false;
            });
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(lend, QStringLiteral("Zoé")) << outline.toStdString();
        EXPECT_EQ(rating, QString::fromUtf8(c.rating)) << outline.toStdString();
    }
}

namespace {

constexpr int kServerFilms = 30;

// The same window over thirty films, all of them listed and selected.
class ServerRun : public ServerRestart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerRestart::SetUp());
        ASSERT_TRUE(server.sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                              "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < %1) SELECT i, CONCAT('Film ', i), 'NON', 'NON', 'NON' "
                                              "FROM n;")
                                   .arg(kServerFilms),
                               kBase));
        window->LBListeMiseAJour(*window->LibrarieSearch(1));
        const QAbstractItemModel* model = LBListe(window)->model();
        ASSERT_EQ(model->rowCount(), kServerFilms);
        LBListe(window)->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(kServerFilms - 1, 0)),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Mark as seen from the list's menu, its wait window handed to `waiting` as it shows; every
    // box and error window is counted with its text, and closed.
    QStringList markAsSeen(const std::function<void(WWaitUpdate*)>& waiting)
    {
        QStringList told;
        QPointer<WWaitUpdate> wait;
        const cvxTest::ShowWatch watch([&](QWidget* shown) {
            if (noteAndClose(told, shown))
                return;
            if (auto* w = qobject_cast<WWaitUpdate*>(shown); w && !wait) {
                wait = w;
                waiting(w);
            }
        });
        choose(QStringLiteral("Mark as seen"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return told;
    }

    // That entry of the list's menu, the run it starts going inside.
    void choose(const QString& entry)
    {
        (void)cvxTest::answerMenu(entry, [this] {
            QWidget* rows = LBListe(window)->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
            QApplication::sendEvent(rows, &event);
        });
    }

    [[nodiscard]] int seen() const
    {
        return server.query(QStringLiteral("SELECT count(*) FROM p_films WHERE FilmVu = 'OUI';"), kBase).toInt();
    }
};

} // namespace

// Another client holds every film's row in an open transaction while Mark as seen goes over the
// thirty: the wait window shows and paints, Stop is taken during the first row's wait, the end is
// told in one box, and its counts are the server's.
TEST_F(ServerRun, MarkAsSeenOnRowsAnotherClientHoldsTakesStop)
{
    // Let go before the server stops, which would wait for the rows.
    struct Holder
    {
        QSqlDatabase link;
        void release()
        {
            if (link.isOpen())
                link.rollback();
            link.close();
        }
        ~Holder() { release(); }
    } other{QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("holder"))};
    const cvxProfileDatabase p = server.profile(kBase);
    other.link.setHostName(p.host);
    other.link.setPort(int(p.port));
    other.link.setUserName(p.user);
    other.link.setPassword(p.password);
    other.link.setDatabaseName(kBase);
    ASSERT_TRUE(other.link.open()) << other.link.lastError().text().toStdString();
    ASSERT_TRUE(other.link.transaction());
    {
        QSqlQuery hold(other.link);
        ASSERT_TRUE(hold.exec(QStringLiteral("SELECT * FROM p_films FOR UPDATE")));
    }

    QElapsedTimer clock;
    clock.start();
    qint64 clicked = -1;
    int paints = 0;
    QString grabbed;
    const QStringList told = markAsSeen([&](WWaitUpdate* w) {
        w->installEventFilter(new cvxTest::PaintCount(paints, w));
        // Runs only if the events are handled while the run waits for the rows.
        QTimer::singleShot(300, w, [&, w] {
            grabbed = cvxTest::grabToPng(w, QStringLiteral("held-rows-wait-window"));
            clicked = clock.elapsed();
            QTest::mouseClick(w->PBArreter, Qt::LeftButton);
        });
    });
    const qint64 ended = clock.elapsed();
    other.release();

    ASSERT_GE(clicked, 0) << "Stop was never pressed: the wait window showed no turn";
    EXPECT_GT(paints, 0);
    EXPECT_FALSE(grabbed.isEmpty());
    // Pressed while the first row's wait was still on (the answer timeout less two seconds), and
    // taken there.
    EXPECT_LT(clicked, (cvxDatabase::kUserWaits - 2) * 1000 / 2) << clicked;
    EXPECT_LT(ended - clicked, 1000) << clicked << " " << ended;
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("%1 movie(s) not updated").arg(kServerFilms - seen())))
        << told.first().toStdString() << " " << seen();
}

// The server stops answering (its process stopped, as kill -STOP does) once the wait window shows:
// the run waits out the film's answer timeout once, not a wait for each film left nor another for
// the look after it or the list's read after the run, and ends told once with the counts the
// server holds once it answers again.
TEST_F(ServerRun, MarkAsSeenOnAServerThatStopsAnsweringEndsAfterOneWait)
{
    QElapsedTimer clock;
    bool paused = false;
    const QStringList told = markAsSeen([&](WWaitUpdate* w) {
        QTimer::singleShot(0, w, [&] {
            paused = server.pause();
            clock.start();
        });
    });
    const qint64 took = clock.elapsed();
    server.resume();
    ASSERT_TRUE(paused);
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_LT(took, 2 * cvxDatabase::kUserWaits * 1000 - 2000) << took;
    EXPECT_TRUE(told.first().contains(QStringLiteral("%1 movie(s) not updated").arg(kServerFilms - seen())))
        << told.first().toStdString() << " " << seen();
}

// The server stops answering once the wait window shows, and Stop is pressed a second into the
// first film's wait for its answer: the window's events are handled during that wait (the press is
// made by a timer of the window's thread), Stop is taken there, not at the answer timeout, and the
// run ends told once, with the counts the server holds.
TEST_F(ServerRun, StopDuringTheWaitForAServerThatStopsAnsweringIsTaken)
{
    QElapsedTimer clock;
    bool paused = false;
    qint64 clicked = -1;
    QString grabbed;
    const QStringList told = markAsSeen([&](WWaitUpdate* w) {
        QTimer::singleShot(0, w, [&, w] {
            paused = server.pause();
            clock.start();
            QTimer::singleShot(1000, w, [&, w] {
                grabbed = cvxTest::grabToPng(w, QStringLiteral("silent-server-wait-window"));
                clicked = clock.elapsed();
                QTest::mouseClick(w->PBArreter, Qt::LeftButton);
            });
        });
    });
    const qint64 ended = clock.elapsed();
    server.resume();
    ASSERT_TRUE(paused);
    ASSERT_GE(clicked, 0) << "Stop was never pressed";
    EXPECT_FALSE(grabbed.isEmpty());
    EXPECT_LT(clicked, cvxDatabase::kUserWaits * 1000 / 2) << clicked;
    EXPECT_LT(ended - clicked, 1500) << clicked << " " << ended;
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("%1 movie(s) not updated").arg(kServerFilms - seen())))
        << told.first().toStdString() << " " << seen();
    // Stopped, not timed out.
    EXPECT_TRUE(told.first().contains(QStringLiteral("Process cancelled by user"))) << told.first().toStdString();
    EXPECT_FALSE(told.first().contains(QStringLiteral("did not answer"))) << told.first().toStdString();
}

namespace {

struct ServerJobCase
{
    const char* name;
    const char* menu;
    bool deleteForGood;
    // The films the run changed, as the server holds them; those it left, for a delete.
    const char* changed;
    const char* told;
};

void PrintTo(const ServerJobCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerJobStop : public ServerRun, public ::testing::WithParamInterface<ServerJobCase>
{
};

} // namespace

// The server stops answering once a job window's run has begun, and Stop is pressed a second
// later by a timer of the window's thread: it is taken in the wait for the server, not at the
// answer timeout, and the run ends told once, with the count the server holds once it answers.
TEST_P(ServerJobStop, IsTakenDuringTheWaitForTheServer)
{
    QElapsedTimer clock;
    bool paused = false;
    qint64 clicked = -1;
    cvxTest::JobAnswers answers(GetParam().deleteForGood, {}, [&](QWidget* job) {
        paused = server.pause();
        clock.start();
        QTimer::singleShot(1000, job, [job, &clicked, &clock] {
            clicked = clock.elapsed();
            QTest::mouseClick(job->findChild<QPushButton*>(QStringLiteral("PBArreter")), Qt::LeftButton);
        });
    });
    choose(QString::fromUtf8(GetParam().menu));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.told.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << answers.told.join(u'|').toStdString();
    const qint64 ended = clock.elapsed();
    server.resume();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    ASSERT_TRUE(paused);
    ASSERT_GE(clicked, 0) << "Stop was never pressed";
    // Pressed a second into the wait: the window's events were handled meanwhile.
    EXPECT_LT(clicked, cvxDatabase::kUserWaits * 1000 / 2) << clicked;
    EXPECT_LT(ended - clicked, 1500) << clicked << " " << ended;
    ASSERT_EQ(answers.told.size(), 1) << answers.told.join(u'|').toStdString();
    const int held =
        server
            .query(QStringLiteral("SELECT count(*) FROM p_films WHERE %1;").arg(QLatin1String(GetParam().changed)),
                   kBase)
            .toInt();
    const int changed = GetParam().deleteForGood ? kServerFilms - held : held;
    EXPECT_LT(changed, kServerFilms);
    EXPECT_TRUE(answers.told.first().contains(QString::fromUtf8(GetParam().told).arg(changed)))
        << answers.told.first().toStdString() << " " << changed;
    // Stopped, not timed out.
    EXPECT_FALSE(answers.told.first().contains(QStringLiteral("did not answer"))) << answers.told.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, ServerJobStop,
                         ::testing::Values(ServerJobCase{"MultipleEdit", "Multiple edit", false, "Reference = 'held'",
                                                         "%1 movie(s) updated"},
                                           ServerJobCase{"TakeOut", "Remove", false, "Sortie = 'OUI'",
                                                         "%1 movie(s) updated"},
                                           ServerJobCase{"DeleteForGood", "Remove", true, "1", "%1 movie(s) removed"}),
                         [](const ::testing::TestParamInfo<ServerJobCase>& p) { return std::string(p.param.name); });

// The server stops answering once an import into it has begun, and Stop is pressed a second later:
// the worker's wait for the server ends there, not at the long run's answer timeout; the import
// tells its failure once in its list and in no box, and counts as imported what the server holds.
TEST_F(ServerRun, StopDuringAnImportIntoAServerThatStopsAnsweringIsTaken)
{
    constexpr int kToImport = 300;
    QByteArray xml = "<Cinovaxel_Films>";
    for (int i = 1; i <= kToImport; ++i)
        xml += QStringLiteral("<Film><ID>%1</ID><TitreVF>Imported %1</TitreVF></Film>").arg(100 + i).toUtf8();
    xml += "</Cinovaxel_Films>";
    const QString source = cvxTest::tempPath(QStringLiteral("import/films.xml"));
    ASSERT_TRUE(cvxTest::writeFile(source, xml));

    QStringList boxes;
    const cvxTest::ShowWatch watch([&boxes](QWidget* shown) { (void)noteAndClose(boxes, shown); });
    QElapsedTimer clock;
    bool paused = false;
    qint64 clicked = -1;
    qint64 ended = -1;
    QStringList errors;
    QString imported;
    int step = 0;
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* importer = qobject_cast<WImporter*>(QApplication::activeModalWidget());
        if (!importer || !importer->isVisible())
            return;
        QPushButton* start = importer->ProcessContainer()->PBOk();
        if (step == 0 && !importer->ProcessRunning()) {
            step = 1;
            importer->STXMLImporterFilms->setText(source);
            importer->SetProcessStartButtonEnabled(importer->CheckPreProcess());
            start->click();
        } else if (step == 1 && !importer->ProcessRunning() && importer->ImportStep == cvxImport::ReviewReady) {
            step = 2;
            start->click();
            paused = server.pause();
            clock.start();
            QTimer::singleShot(1000, importer, [&clicked, &clock, start] {
                clicked = clock.elapsed();
                QTest::mouseClick(start, Qt::LeftButton);
            });
        } else if (step == 2 && clicked >= 0 && !importer->ProcessRunning()) {
            step = 3;
            ended = clock.elapsed();
            server.resume();
            for (int i = 0; i < importer->LBMessages->count(); ++i) {
                const QListWidgetItem* row = importer->LBMessages->item(i);
                if (row->data(LBProcess::kTagRole).toLongLong() == cvxImport::IconError)
                    errors << row->text();
                if (row->text().endsWith(QLatin1String(" movie(s) imported")))
                    imported = row->text();
            }
            // Its button would import the films left again.
            importer->close();
        } else if (step == 2 && clicked >= 0 && clock.elapsed() > clicked + 5000) {
            // Not taken: the worker ends once the server answers again.
            server.resume();
        }
    });
    drive.start();
    QTimer::singleShot(60000, &drive, &QTimer::stop);
    QTest::mouseClick(cvxButtonImporter(window), Qt::LeftButton);
    drive.stop();
    server.resume();

    ASSERT_EQ(step, 3) << "the import window was not driven to its end";
    ASSERT_TRUE(paused);
    EXPECT_LT(ended - clicked, 1500) << clicked << " " << ended;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    const int held =
        server.query(QStringLiteral("SELECT count(*) FROM p_films WHERE TitreVF LIKE 'Imported %';"), kBase).toInt();
    EXPECT_LT(held, kToImport);
    EXPECT_EQ(imported, QStringLiteral("%1 movie(s) imported").arg(held));
}

namespace {

// What a command showed: its wait window (when, after the command began, its words, whether it
// offered Stop) and the boxes it told, the first one's time noted. The wait window's Stop is
// pressed a moment after it shows, by a timer of the window's thread: only a window whose events
// are handled during the wait takes it.
class CommandWatch
{
public:
    explicit CommandWatch(bool pressStop)
        : mWatch([this, pressStop](QWidget* shown) {
            if (auto* w = qobject_cast<WWaitUpdate*>(shown)) {
                if (waitShown >= 0)
                    return;
                waitShown = clock.elapsed();
                waitLabel = w->STMessage->text();
                offersStop = w->PBArreter->isVisibleTo(w);
                if (pressStop)
                    QTimer::singleShot(200, w, [this, w] {
                        (void)cvxTest::grabToPng(w, QStringLiteral("WWaitUpdate-outside-a-run"));
                        stopped = clock.elapsed();
                        QTest::mouseClick(w->PBArreter, Qt::LeftButton);
                    });
                return;
            }
            if (noteAndClose(boxes, shown) && told < 0)
                told = clock.elapsed();
        })
    {
        clock.start();
    }

    QElapsedTimer clock;
    qint64 waitShown = -1;
    QString waitLabel;
    bool offersStop = false;
    qint64 stopped = -1;
    qint64 told = -1;
    QStringList boxes;

private:
    cvxTest::ShowWatch mWatch;
};

struct ReadCase
{
    const char* name;
    // Runs the command as the user does, a film row given.
    void (*command)(Window1* window, int row);
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

void clickFilm(Window1* window, int row)
{
    const QRect cell = LBListe(window)->visualRect(LBListe(window)->model()->index(row, 0));
    QTest::mouseClick(LBListe(window)->viewport(), Qt::LeftButton, {}, cell.center());
}

// Types one more letter of the film's title into the quick search.
void typeInQuickSearch(Window1* window, int row)
{
    QLineEdit* field = EFRechercheListe(window);
    field->setFocus();
    QTest::keyClick(field, QString::number(row + 1).at(0).toLatin1());
}

class ServerWait : public ServerRestart, public ::testing::WithParamInterface<ReadCase>
{
};

int rows(Window1* window)
{
    return LBListe(window)->model()->rowCount();
}

} // namespace

// With the server paused, a read outside a run (a click on a film, a letter typed in the quick
// search) paints a wait window with Stop once it has waited half a second, Stop ends the wait and
// the box says it was stopped, not timed out; the next command asks the server again and, the
// server still silent, waits once more in the same window with Stop; the quick search keeps its
// text and the list it had; once the server answers again the command reads as usual.
TEST_P(ServerWait, AReadWaitsInAWindowWithStopAndTheNextWaitsAgain)
{
    const ReadCase& c = GetParam();
    // The quick search types its film's title: "Film " first, which every film holds.
    if (c.command == typeInQuickSearch) {
        chooseQuickSearchField(window, QStringLiteral("TitreVF"));
        EFRechercheListe(window)->setFocus();
        QTest::keyClicks(EFRechercheListe(window), QStringLiteral("Film "));
        ASSERT_EQ(rows(window), 3);
    }
    ASSERT_TRUE(server.pause());
    {
        CommandWatch first(true);
        c.command(window, 1);
        EXPECT_GE(first.waitShown, 400) << "shown before the half second";
        EXPECT_LT(first.waitShown, 2000) << "no wait window within two seconds";
        EXPECT_TRUE(first.offersStop);
        ASSERT_GE(first.stopped, 0) << "Stop never pressed: the wait window's events were not handled";
        EXPECT_LT(first.told - first.stopped, 1500) << first.stopped << " " << first.told;
        ASSERT_EQ(first.boxes.size(), 1) << first.boxes.join(u'|').toStdString();
        EXPECT_TRUE(first.boxes.first().contains(QStringLiteral("Process cancelled by user")))
            << first.boxes.first().toStdString();
        EXPECT_FALSE(first.boxes.first().contains(QStringLiteral("did not answer")))
            << first.boxes.first().toStdString();
    }
    cvxTest::untilResting();
    {
        CommandWatch next(true);
        c.command(window, 2);
        EXPECT_GE(next.waitShown, 400) << "the next command was refused without asking the server";
        EXPECT_LT(next.waitShown, 2000) << "no wait window within two seconds";
        ASSERT_GE(next.stopped, 0) << "Stop never pressed";
        ASSERT_EQ(next.boxes.size(), 1) << next.boxes.join(u'|').toStdString();
        EXPECT_TRUE(next.boxes.first().contains(QStringLiteral("Process cancelled by user")))
            << next.boxes.first().toStdString();
    }
    if (c.command == typeInQuickSearch) {
        EXPECT_EQ(EFRechercheListe(window)->text(), QStringLiteral("Film 23"));
        EXPECT_EQ(rows(window), 3);
    }
    cvxTest::untilResting();
    server.resume();
    {
        CommandWatch resumed(false);
        c.command(window, 0);
        EXPECT_TRUE(resumed.boxes.isEmpty()) << resumed.boxes.join(u'|').toStdString();
        EXPECT_LT(resumed.waitShown, 0);
    }
    if (c.command == typeInQuickSearch)
        EXPECT_EQ(rows(window), 0) << "no film is titled \"Film 231\"";
    else
        EXPECT_EQ(LBListe(window)->selectionModel()->selectedRows().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Reads, ServerWait,
                         ::testing::Values(ReadCase{"ClickOnAFilm", clickFilm},
                                           ReadCase{"QuickSearch", typeInQuickSearch}),
                         [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// The edit window's OK on a film whose row another client holds: the save waits in a wait window
// with Stop from half a second on, Stop ends the wait at once (not at the lock wait's bound, eight
// seconds on), and the box tells the user's Stop, not the server's timeout; the server leaves the
// movie as it was.
TEST_F(ServerRestart, TheEditsOKOnARowAnotherClientHoldsWaitsInAWindowWithStop)
{
    cvxTest::RowHolder holder(QStringLiteral("edit-holder"));
    const QString failed = holder.Hold(server.profile(kBase), QStringLiteral("p_films"), 2);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    qint64 ok = -1;
    qint64 saved = -1;
    CommandWatch seen(true);
    const cvxTest::ShowWatch edits([&](QWidget* shown) {
        auto* edit = qobject_cast<WEdition*>(shown);
        if (!edit || ok >= 0)
            return;
        QTimer::singleShot(0, edit, [&, edit] {
            edit->EFTitreVF->setText(QStringLiteral("Changed"));
            ok = seen.clock.elapsed();
            QTest::mouseClick(edit->PBOk, Qt::LeftButton);
            saved = seen.clock.elapsed();
            // A save the database refused keeps the window.
            if (edit->isVisible())
                edit->PBAnnuler->click();
        });
    });
    clickFilm(window, 1);
    QTest::mouseClick(cvxButtonEditer(window), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_GE(ok, 0) << "the edit window never showed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved >= 0 && !QApplication::activeModalWidget(); }, 30000));

    EXPECT_GE(seen.waitShown - ok, 400);
    EXPECT_LT(seen.waitShown - ok, 2000) << "no wait window within two seconds of OK";
    EXPECT_TRUE(seen.offersStop);
    ASSERT_GE(seen.stopped, 0) << "Stop never pressed: the wait window's events were not handled";
    EXPECT_LT(seen.told - seen.stopped, 1000)
        << seen.stopped << " " << seen.told << " " << seen.waitLabel.toStdString();
    ASSERT_FALSE(seen.boxes.isEmpty());
    EXPECT_TRUE(seen.boxes.first().contains(QStringLiteral("Process cancelled by user")))
        << seen.boxes.join(u'|').toStdString();
    EXPECT_FALSE(seen.boxes.first().contains(QStringLiteral("1205"))) << seen.boxes.join(u'|').toStdString();
    EXPECT_EQ(seen.waitLabel, QStringLiteral("Waiting for a movie another connection to the MySQL server holds…"));
    holder.Release();
    EXPECT_EQ(server.query(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;"), kBase),
              QStringLiteral("Film 2"));
}

// On a server paused while the edit window is open, Stop in the wait of OK is told as the Stop and
// the window stays; a second OK, a command of its own, asks the server again and, the server still
// silent, waits once more with Stop, told as the Stop again, not as a connection lost at the
// transaction's start nor as a server known silent; the server then answers, and a third OK saves.
TEST_F(ServerRestart, TheEditsSecondOKOnASilentServerWaitsAgainWithStop)
{
    QStringList first;
    QStringList second;
    qint64 secondWait = -1;
    QStringList third;
    bool done = false;
    bool opened = false;
    QPointer<WEdition> edit;
    const cvxTest::ShowWatch edits([&](QWidget* shown) {
        if (auto* e = qobject_cast<WEdition*>(shown); e && !opened) {
            opened = true;
            edit = e;
            // Each OK from the window's own loop, as the user clicks it, once the one before is over.
            cvxTest::whenResting([&] {
                edit->EFTitreVF->setText(QStringLiteral("Changed"));
                if (!server.pause())
                    return;
                {
                    const CommandWatch seen(true);
                    QTest::mouseClick(edit->PBOk, Qt::LeftButton);
                    first = seen.boxes;
                }
                cvxTest::whenResting([&] {
                    {
                        const CommandWatch seen(true);
                        QTest::mouseClick(edit->PBOk, Qt::LeftButton);
                        second = seen.boxes;
                        secondWait = seen.waitShown;
                    }
                    server.resume();
                    cvxTest::whenResting([&] {
                        const CommandWatch seen(false);
                        QTest::mouseClick(edit->PBOk, Qt::LeftButton);
                        third = seen.boxes;
                        done = true;
                        if (edit && edit->isVisible())
                            edit->PBAnnuler->click();
                    });
                });
            });
        }
    });
    clickFilm(window, 1);
    QTest::mouseClick(cvxButtonEditer(window), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(opened) << "the edit window never showed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, 30000));
    server.resume();

    ASSERT_EQ(first.size(), 1) << first.join(u'|').toStdString();
    EXPECT_TRUE(first.first().contains(QStringLiteral("Process cancelled by user"))) << first.first().toStdString();
    EXPECT_GE(secondWait, 400) << "the second OK was refused without asking the server";
    ASSERT_EQ(second.size(), 1) << second.join(u'|').toStdString();
    EXPECT_TRUE(second.first().contains(QStringLiteral("Process cancelled by user"))) << second.first().toStdString();
    EXPECT_TRUE(third.isEmpty()) << third.join(u'|').toStdString();
    EXPECT_EQ(server.query(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;"), kBase),
              QStringLiteral("Changed"));
}

// The Menu key opens the list's menu under the current row, wherever the mouse pointer is.
TEST_F(ServerRestart, TheMenuKeyOpensTheListsMenuAtTheCurrentRow)
{
    cvxFilmList* list = LBListe(window);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 1));
    const QRect row = list->visualRect(list->currentIndex());
    const QRect rowOnScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    QCursor::setPos(list->window()->mapToGlobal(QPoint(5, 5)));
    QPoint opened;
    const QString outline = cvxTest::answerMenu(
        [list] {
            // As the window hands the Menu key to the widget that has the keyboard.
            const QPoint middle(list->width() / 2, list->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, list->mapToGlobal(middle));
            QApplication::sendEvent(list, &event);
        },
        [&opened](const QAction* entry) {
            if (const QWidget* menu = qobject_cast<const QWidget*>(entry->parent()); menu && opened.isNull())
                opened = menu->geometry().topLeft();
            return false;
        });
    ASSERT_NE(outline, QStringLiteral("<no menu>"));
    // Its corner at the row's bottom left, give or take the style's margin.
    EXPECT_LE(std::abs(opened.x() - rowOnScreen.left()), 8) << opened.x() << " " << rowOnScreen.left();
    EXPECT_LE(std::abs(opened.y() - rowOnScreen.bottom()), 8) << opened.y() << " " << rowOnScreen.bottom();
}

// With the server paused and no Stop, a click on a film waits no longer than the answer timeout,
// painting its wait window throughout, and is told once: the reads that follow it in the command
// (the loans, the counts) meet the server at once instead of waiting as long again.
TEST_F(ServerRestart, WithoutStopAReadEndsAtItsAnswerTimeoutToldOnce)
{
    ASSERT_TRUE(server.pause());
    int paints = 0;
    qint64 lastPaint = -1;
    CommandWatch seen(false);
    const cvxTest::ShowWatch painted([&](QWidget* shown) {
        if (auto* w = qobject_cast<WWaitUpdate*>(shown))
            QTimer::singleShot(0, w, [&, w] {
                w->installEventFilter(new cvxTest::PaintCount(paints, w));
                // Runs only while the window's events are handled during the wait.
                auto* ticks = new QTimer(w);
                QObject::connect(ticks, &QTimer::timeout, w, [&, w] {
                    lastPaint = seen.clock.elapsed();
                    w->update();
                });
                ticks->start(200);
            });
    });
    clickFilm(window, 1);
    const qint64 took = seen.clock.elapsed();
    server.resume();
    EXPECT_GE(seen.waitShown, 0) << "no wait window";
    EXPECT_GT(paints, 0);
    EXPECT_GT(lastPaint, took - 1500) << "the window stopped painting at " << lastPaint << " of " << took;
    EXPECT_LT(took, (cvxDatabase::kUserWaits + 2) * 1000) << took;
    ASSERT_EQ(seen.boxes.size(), 1) << seen.boxes.join(u'|').toStdString();
    EXPECT_TRUE(seen.boxes.first().contains(QStringLiteral("did not answer within 10 seconds")))
        << seen.boxes.first().toStdString();
}

// The side panel's counts, left unknown by a command that met the server paused (the edit button,
// whose rows are read again after it), come back once the server answers the next command.
TEST_F(ServerRestart, TheCountsASilentServerLeftUnknownComeBackOnceItAnswers)
{
    const auto count = [this] {
        return LBLibrarie(window)->item(1, 1)->text();
    };
    // As the profile's opening counts them.
    window->MaJCompteurs();
    ASSERT_EQ(count(), QStringLiteral("3"));
    clickFilm(window, 1);
    ASSERT_TRUE(server.pause());
    {
        const CommandWatch seen(true);
        QTest::mouseClick(cvxButtonEditer(window), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_FALSE(seen.boxes.isEmpty()) << "the edit met no silent server";
    }
    ASSERT_EQ(count(), QString()) << "the count stayed as it was";
    cvxTest::untilResting();
    server.resume();
    clickFilm(window, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count() == u"3"; }, 10000))
        << "the count shows \"" << count().toStdString() << "\"";
}

// With the server paused, the list menu's reads of what its rows don't show (the borrowers, a
// film's rating) wait in a wait window with Stop from half a second on; Stop ends them, told once
// as the Stop, and the menu does not open on what it could not read.
TEST_F(ServerRestart, TheListsMenuReadsOfASilentServerWaitInAWindowWithStop)
{
    clickFilm(window, 1);
    ASSERT_TRUE(server.pause());
    CommandWatch seen(true);
    const QString outline = cvxTest::answerMenu(
        [this] {
            QWidget* rows = LBListe(window)->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 30), rows->mapToGlobal(QPoint(40, 30)));
            QApplication::sendEvent(rows, &event);
        },
        [](const QAction*) { return false; });
    server.resume();
    EXPECT_EQ(outline, QStringLiteral("<no menu>"));
    EXPECT_GE(seen.waitShown, 400);
    EXPECT_LT(seen.waitShown, 2000) << "no wait window within two seconds";
    ASSERT_GE(seen.stopped, 0) << "Stop never pressed: the wait window's events were not handled";
    EXPECT_LT(seen.told - seen.stopped, 1500) << seen.stopped << " " << seen.told;
    ASSERT_EQ(seen.boxes.size(), 1) << seen.boxes.join(u'|').toStdString();
    EXPECT_EQ(seen.boxes.first(), QStringLiteral("Process cancelled by user"));
}

// The server stops answering as Mark as seen's wait window goes, its films all written: what the
// window reads after the run (the rows of the films done, the counts) waits once, no longer than
// the answer timeout, in a wait window that paints, and is told once.
TEST_F(ServerRun, AServerThatStopsAnsweringAfterTheRunIsWaitedForOnce)
{
    QElapsedTimer clock;
    bool paused = false;
    QPointer<WWaitUpdate> run;
    int waitsAfter = 0;
    QStringList told;
    struct Hidden : QObject
    {
        std::function<void()> then;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && then)
                std::exchange(then, nullptr)();
            return false;
        }
    } hidden;
    hidden.then = [&] {
        paused = server.pause();
        clock.start();
    };
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (noteAndClose(told, shown))
            return;
        auto* w = qobject_cast<WWaitUpdate*>(shown);
        if (!w)
            return;
        if (!run) {
            run = w;
            w->installEventFilter(&hidden);
        } else if (paused) {
            ++waitsAfter;
        }
    });
    choose(QStringLiteral("Mark as seen"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const qint64 took = clock.elapsed();
    server.resume();
    ASSERT_TRUE(paused);
    EXPECT_EQ(seen(), kServerFilms);
    EXPECT_LT(took, (cvxDatabase::kUserWaits + 2) * 1000) << took;
    EXPECT_GE(waitsAfter, 1) << "no wait window after the run";
    EXPECT_LE(told.size(), 1) << told.join(u'|').toStdString();
}
