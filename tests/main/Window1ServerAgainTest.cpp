#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WEdition.h"
#include "WRechercheInternet.h"
#include "WStatistiques.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxMySqlRelay.h"
#include "cvxOwnMariaDb.h"
#include "cvxRowHolder.h"
#include "cvxServerProfile.h"
#include "cvxShowWatch.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWindow1Start.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cvxWindow1Parts;

namespace {

// What keeps the program's commands from their answer.
enum class Fault
{
    // The server's process stopped, as kill -STOP does.
    PausedServer,
    // The link to the server: nothing passes either way, old connections or new.
    SilentLink,
    // Another session of the server holds the films' table, LOCK TABLES ... WRITE.
    LockedTable,
};

// What the user does at the wait the fault brings.
enum class AtTheWait
{
    Stop,
    Sit,
};

struct AgainCase
{
    const char* name;
    Fault fault;
    AtTheWait atTheWait;
    // What the box says when the wait is sat out.
    const char* sitWords;
};

void PrintTo(const AgainCase& c, std::ostream* os)
{
    *os << c.name;
}

const AgainCase kCases[] = {
    {"PausedServerStop", Fault::PausedServer, AtTheWait::Stop, ""},
    {"PausedServerSit", Fault::PausedServer, AtTheWait::Sit, "did not answer within"},
    {"SilentLinkStop", Fault::SilentLink, AtTheWait::Stop, ""},
    {"SilentLinkSit", Fault::SilentLink, AtTheWait::Sit, "did not answer within"},
    {"LockedTableStop", Fault::LockedTable, AtTheWait::Stop, ""},
    {"LockedTableSit", Fault::LockedTable, AtTheWait::Sit, "Another connection to the MySQL server"},
};

const QString kStopWords = QStringLiteral("Process cancelled by user");

// Every wait window and box of one command, counted; the boxes' words noted and the boxes
// answered; Stop pressed in its wait window when told.
class CommandSeen
{
public:
    explicit CommandSeen(bool stop)
        : mWatch([this, stop](QWidget* w) {
            if (auto* wait = qobject_cast<WWaitUpdate*>(w)) {
                ++waits;
                if (stop)
                    QTimer::singleShot(100, wait, [wait] { QTest::mouseClick(wait->PBArreter, Qt::LeftButton); });
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                told << box->text();
                QTimer::singleShot(0, box, &QDialog::accept);
            } else if (w->objectName() == u"WMessageErreur") {
                told << MErreurs::ErreurDetail;
                QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->accept(); });
            }
        })
    {
    }
    int waits = 0;
    QStringList told;

private:
    cvxTest::ShowWatch mWatch;
};

using cvxTest::whenResting;

// The same, from the main window's own loop.
// The main window over three films on a MariaDB server reached through a relay, the first film
// selected. A paused server is the test's own; the other faults use a database of the run's server.
// Statements wait kAnswerSeconds for their answer.
class ServerAgain : public ::testing::TestWithParam<AgainCase>
{
protected:
    static constexpr int kAnswerSeconds = 3;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startSettings());
        const QString films = QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, FilmVu, PretEnCours) VALUES "
                                             "(1, 'Film 1', 'NON', 'NON', 'NON'), (2, 'Film 2', 'NON', 'NON', 'NON'), "
                                             "(3, 'Film 3', 'NON', 'NON', 'NON');");
        if (GetParam().fault == Fault::PausedServer) {
            own = std::make_unique<cvxTest::OwnMariaDb>();
            if (const QString failed = own->startWith(QStringLiteral("again")); !failed.isEmpty())
                FAIL() << failed.toStdString();
            ASSERT_TRUE(own->sql(QStringLiteral("DELETE FROM p_films; DELETE FROM p_emprunteurs;") + films,
                                 QStringLiteral("again")));
            direct = own->profile(QStringLiteral("again"));
        } else {
            CVX_REQUIRE_MARIADB();
            direct = cvxTest::serverFilmDatabase(QStringLiteral("again"), QStringLiteral("p_"));
            ASSERT_FALSE(direct.base.isEmpty());
            ASSERT_EQ(cvxTest::serverOutput(direct, films), QString());
        }
        relay = std::make_unique<cvxTest::MySqlRelay>(quint16(direct.port));
        ASSERT_NE(relay->port(), 0);
        cvxProfileDatabase profile = direct;
        profile.port = relay->port();
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxTest::profileTable(profile)));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(profile.Connect(db, kAnswerSeconds), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        openAsCurrent(db);
        window = Window1::instance();
        ASSERT_TRUE(showWithTitles(window));
        listAllFilms(window);
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 3);
        LBListe(window)->selectRow(0);
        ASSERT_EQ(db.selectedID, QList<qint64>{1});
    }

    void TearDown() override
    {
        giveBack();
        delete window;
        Commun::currentDB = nullptr;
    }

    // The fault begins; false when it could not.
    [[nodiscard]] bool take()
    {
        switch (GetParam().fault) {
        case Fault::PausedServer:
            return own->pause();
        case Fault::SilentLink:
            relay->stall(true);
            return true;
        case Fault::LockedTable:
            return locker.LockTables(direct, {QStringLiteral("p_films")}).isEmpty();
        }
        return false;
    }

    void giveBack()
    {
        if (own)
            own->resume();
        if (relay)
            relay->stall(false);
        locker.Release();
    }

    // What the mariadb client reads of the profile's database, past the relay.
    [[nodiscard]] QString truth(const QString& select) const
    {
        return own ? own->query(select, direct.base) : cvxTest::serverOutput(direct, select);
    }

    // The words a wait ended as the case asks is told in.
    [[nodiscard]] QString endWords() const
    {
        return GetParam().atTheWait == AtTheWait::Stop ? kStopWords : QString::fromUtf8(GetParam().sitWords);
    }

    // One wait, then one box in the words of its end.
    void expectOneWaitToldOnce(const CommandSeen& seen, const QString& words) const
    {
        EXPECT_EQ(seen.waits, 1);
        ASSERT_EQ(seen.told.size(), 1) << seen.told.join(u'|').toStdString();
        EXPECT_TRUE(seen.told.first().contains(words)) << seen.told.first().toStdString();
    }

    std::unique_ptr<cvxTest::OwnMariaDb> own;
    cvxProfileDatabase direct;
    std::unique_ptr<cvxTest::MySqlRelay> relay;
    cvxTest::RowHolder locker{QStringLiteral("again-locker")};
    cvxDatabase db;
    Window1* window = nullptr;
};

} // namespace

// The edit window is open when the fault begins; the user types a title and presses OK, which waits
// once and is stopped or sat out, told once, the window kept with what was typed. OK again, the
// fault still there: it waits once more, with Stop, as any command does. The fault over, OK
// again saves at once what was typed, and the window closes.
TEST_P(ServerAgain, TheEditWindowsOKSavesOnceTheServerAnswers)
{
    const bool stop = GetParam().atTheWait == AtTheWait::Stop;
    bool opened = false;
    bool done = false;
    QPointer<WEdition> edit;
    struct Ok
    {
        int waits = -1;
        QStringList told;
        bool stays = false;
        QString title;
    } first, again, last;
    const auto ok = [&](Ok& seen, bool pressStop) {
        const CommandSeen watch(pressStop);
        QTest::mouseClick(edit->PBOk, Qt::LeftButton);
        seen = {watch.waits, watch.told, edit && edit->isVisible(), edit ? edit->EFTitreVF->text() : QString()};
    };
    const cvxTest::ShowWatch edits([&](QWidget* w) {
        auto* shown = qobject_cast<WEdition*>(w);
        if (!shown || opened)
            return;
        opened = true;
        edit = shown;
        // Each OK a command of its own, given from the window's loop once the one before is over.
        whenResting([&] {
            edit->EFTitreVF->setText(QStringLiteral("Film 1 bis"));
            if (!take())
                return;
            ok(first, stop);
            whenResting([&] {
                ok(again, true);
                giveBack();
                whenResting([&] {
                    ok(last, false);
                    done = true;
                    if (edit && edit->isVisible())
                        edit->PBAnnuler->click();
                });
            });
        });
    });
    QTest::mouseClick(cvxButtonEditer(window), Qt::LeftButton);
    ASSERT_TRUE(opened) << "the edit window did not open";
    ASSERT_TRUE(done) << "the fault did not begin";

    EXPECT_EQ(first.waits, 1);
    ASSERT_EQ(first.told.size(), 1) << first.told.join(u'|').toStdString();
    EXPECT_TRUE(first.told.first().contains(endWords())) << first.told.first().toStdString();
    EXPECT_TRUE(first.stays);
    EXPECT_EQ(first.title, QStringLiteral("Film 1 bis"));
    EXPECT_EQ(again.waits, 1) << "the fault was met without asking the server";
    ASSERT_EQ(again.told.size(), 1) << again.told.join(u'|').toStdString();
    EXPECT_TRUE(again.told.first().contains(kStopWords)) << again.told.first().toStdString();
    EXPECT_EQ(again.title, QStringLiteral("Film 1 bis"));
    EXPECT_EQ(last.waits, 0);
    EXPECT_TRUE(last.told.isEmpty()) << last.told.join(u'|').toStdString();
    EXPECT_FALSE(last.stays) << "the window stayed on " << last.title.toStdString();
    EXPECT_EQ(truth(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 1;")), QStringLiteral("Film 1 bis"));
}

// Statistics given while the fault lasts waits once and opens nothing; given again once it is over,
// it opens at once on what the server counts; given a third time, the fault back, it waits again
// with Stop, and again opens nothing, rather than open on figures it could not read.
TEST_P(ServerAgain, StatisticsAfterAWaitCountsOnceTheServerAnswersAndWaitsAgainWhenItDoesNot)
{
    struct Given
    {
        int waits = 0;
        QStringList told;
        QString shown; // the window's count of films; "-" when no window opened
    };
    const auto statistics = [this](bool stop) {
        Given given{0, {}, QStringLiteral("-")};
        const cvxTest::ShowWatch opens([&](QWidget* w) {
            if (auto* stats = qobject_cast<WStatistiques*>(w))
                whenResting([&given, stats = QPointer<WStatistiques>(stats)] {
                    if (!stats)
                        return;
                    given.shown = stats->STNombreFilms->text();
                    stats->close();
                });
        });
        const CommandSeen seen(stop);
        QTest::mouseClick(cvxButtonStats(window), Qt::LeftButton);
        // The window shown is read and closed from the loop, and gone before the next command.
        cvxTest::untilResting();
        EXPECT_TRUE(QTest::qWaitFor([] { return !WStatistiques::isOpen(); }));
        given.waits = seen.waits;
        given.told = seen.told;
        return given;
    };
    ASSERT_TRUE(take());
    const Given first = statistics(GetParam().atTheWait == AtTheWait::Stop);
    giveBack();
    cvxTest::untilResting();
    const Given answered = statistics(false);
    ASSERT_TRUE(take());
    const Given again = statistics(true);
    giveBack();

    EXPECT_EQ(first.waits, 1);
    ASSERT_EQ(first.told.size(), 1) << first.told.join(u'|').toStdString();
    EXPECT_TRUE(first.told.first().contains(endWords())) << first.told.first().toStdString();
    EXPECT_EQ(first.shown, QStringLiteral("-"));
    EXPECT_EQ(answered.waits, 0);
    EXPECT_TRUE(answered.told.isEmpty()) << answered.told.join(u'|').toStdString();
    EXPECT_EQ(answered.shown, truth(QStringLiteral("SELECT CONCAT(count(*), ' movie(s)') FROM p_films;")));
    EXPECT_EQ(again.waits, 1) << "opened on a server not asked";
    ASSERT_EQ(again.told.size(), 1) << again.told.join(u'|').toStdString();
    EXPECT_TRUE(again.told.first().contains(kStopWords)) << again.told.first().toStdString();
    EXPECT_EQ(again.shown, QStringLiteral("-"));
}

// The lookup window is open on two films when the fault begins; its Next waits once, is stopped or
// sat out, told once, and the window stays on the first film. The fault over, Next moves at once
// to the second film as the server holds it.
TEST_P(ServerAgain, TheLookupsNextMovesOnceTheServerAnswers)
{
    LBListe(window)->selectionModel()->select(LBListe(window)->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    struct Next
    {
        int waits = -1;
        QStringList told;
        QString counter;
        QString title;
    } first, answered;
    bool done = false;
    const auto next = [](WRechercheInternet* lookup, Next& seen, bool stop) {
        const CommandSeen watch(stop);
        QTest::mouseClick(lookup->PBFilmSuivant, Qt::LeftButton);
        seen = {watch.waits, watch.told, lookup->STCompteur->text(), lookup->STTitre->text()};
    };
    const cvxTest::ShowWatch opens([&](QWidget* w) {
        auto* lookup = qobject_cast<WRechercheInternet*>(w);
        if (!lookup)
            return;
        whenResting([&, lookup = QPointer<WRechercheInternet>(lookup)] {
            if (!lookup || !take())
                return;
            next(lookup, first, GetParam().atTheWait == AtTheWait::Stop);
            giveBack();
            whenResting([&, lookup] {
                if (!lookup)
                    return;
                next(lookup, answered, false);
                done = true;
                lookup->reject();
            });
        });
    });
    QTest::mouseClick(cvxButtonInternet(window), Qt::LeftButton);
    ASSERT_TRUE(done) << "the lookup window did not open, or the fault did not begin";

    EXPECT_EQ(first.waits, 1);
    ASSERT_EQ(first.told.size(), 1) << first.told.join(u'|').toStdString();
    EXPECT_TRUE(first.told.first().contains(endWords())) << first.told.first().toStdString();
    EXPECT_EQ(first.counter, QStringLiteral("1/2"));
    EXPECT_EQ(first.title, truth(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 1;")));
    EXPECT_EQ(answered.waits, 0);
    EXPECT_TRUE(answered.told.isEmpty()) << answered.told.join(u'|').toStdString();
    EXPECT_EQ(answered.counter, QStringLiteral("2/2"));
    EXPECT_EQ(answered.title, truth(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;")));
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerAgain, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AgainCase>& p) { return std::string(p.param.name); });
