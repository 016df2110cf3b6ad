#include "cvxBusyWait.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmListTable.h"
#include "cvxMySqlRelay.h"
#include "cvxOwnMariaDb.h"
#include "cvxServerProfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <csignal>
#include <future>
#include <thread>

#include <unistd.h>

using cvxTest::OwnMariaDb;

namespace {

// Connected to the profile's server with answers waited for that long, where the profile's own
// connection waits the user's usual time.
bool connectWaiting(cvxDatabase& db, const cvxProfileDatabase& p, int answerSeconds)
{
    db.SetAnswerTimeout(answerSeconds);
    return db.ConnectDatabase(QStringLiteral("MySQL"), {}, p.host, p.port, p.base, p.user, p.password, p.prefix) ==
           cvxDatabase::DBOk;
}

// Film 2 read while the server is stopped for that long, from before the read on.
cvxDBRecord readWhilePaused(OwnMariaDb& server, cvxDatabase& db, int milliseconds)
{
    EXPECT_TRUE(server.pause());
    std::thread resume([&server, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        server.resume();
    });
    const cvxDBRecord film = db.ReadID(2, false);
    resume.join();
    return film;
}

} // namespace

// The server restarts while the program holds its connection: the next read connects again and
// gets its answer; a server that stays down is told as a lost connection.
TEST(cvxDatabaseReconnect, ReadsGoOnAfterTheServerRestarts)
{
    OwnMariaDb server;
    const QString base = QStringLiteral("films_restart");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, server.value("host"), server.port(), base,
                                 server.value("user"), server.value("password"), QStringLiteral("p_")),
              cvxDatabase::DBOk)
        << db.errorMessage().toStdString();
    ASSERT_EQ(db.CountFilms(), 3);

    // Each read in turn is the first one after a restart.
    const struct
    {
        const char* read;
        std::function<bool(cvxDatabase&)> answers;
    } reads[] = {
        {"count",
         [](cvxDatabase& d) {
             return d.CountFilms() == 3;
         }},
        {"list",
         [](cvxDatabase& d) {
             cvxFilmListTable table(1);
             d.SelectAndFillTable(table, {QStringLiteral("TitreVF")}, nullptr, cvxListSettings::FromProfile());
             return d.errorCode() == 0 && table.rowCount() == 3;
         }},
        {"film",
         [](cvxDatabase& d) {
             return d.ReadID(2, true).TitreVF == QStringLiteral("Film 2") && d.errorCode() == 0;
         }},
        {"ids",
         [](cvxDatabase& d) {
             return d.SelectID(nullptr) && d.IDList().size() == 3;
         }},
        {"loans",
         [](cvxDatabase& d) {
             return d.ReadAllBorrowID(1).count() == 1 && d.errorCode() == 0;
         }},
        {"borrowers",
         [](cvxDatabase& d) {
             return d.DistinctValues(QStringLiteral("Emprunteur"), QStringLiteral("p_emprunteurs")) ==
                    QStringList{QStringLiteral("Zoé")};
         }},
        {"loans of many films",
         [](cvxDatabase& d) {
             const auto lists = d.ReadBorrowLists({1, 2, 3});
             return lists && lists->size() == 1 && lists->value(1).count() == 1;
         }},
        {"loan rows",
         [](cvxDatabase& d) {
             const auto rows = d.ReadLoans({1}, false);
             return rows && rows->size() == 1 && rows->first().Emprunteur == QStringLiteral("Zoé");
         }},
    };
    for (const auto& r : reads) {
        ASSERT_TRUE(server.stop()) << r.read;
        ASSERT_TRUE(server.startAgain()) << r.read;
        EXPECT_TRUE(r.answers(db)) << r.read << ": " << db.errorCode() << " " << db.errorMessage().toStdString();
    }

    ASSERT_TRUE(server.stop());
    EXPECT_EQ(db.CountFilms(), std::nullopt);
    EXPECT_TRUE(db.errorMessage().startsWith(QStringLiteral("The connection to the MySQL server was lost")))
        << db.errorMessage().toStdString();
}

// After a restart the first write finds the connection gone at its BEGIN, before anything of it
// is sent: the connection is made again once and the write goes through, as the server's own
// client then reads it.
TEST(cvxDatabaseReconnect, WritesGoOnAfterTheServerRestarts)
{
    OwnMariaDb server;
    const QString base = QStringLiteral("films_write");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    cvxDatabase db;
    ASSERT_EQ(server.profile(base).Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();

    const struct
    {
        const char* write;
        std::function<void(cvxDatabase&)> run;
        const char* check; // a query whose answer shows the write
        const char* expected;
    } writes[] = {
        {"update",
         [](cvxDatabase& d) {
             cvxDBRecord& film = d.ReadID(2, false);
             film.TitreVF = QStringLiteral("Film 2 bis");
             d.UpdateRecord(film);
         },
         "SELECT TitreVF FROM p_films WHERE ID = 2", "Film 2 bis"},
        {"add",
         [](cvxDatabase& d) {
             cvxDBRecord film;
             film.TitreVF = QStringLiteral("Film 4");
             (void)d.AddRecord(film);
         },
         "SELECT count(*) FROM p_films WHERE TitreVF = 'Film 4'", "1"},
        {"delete", [](cvxDatabase& d) { d.DeleteID(3); }, "SELECT count(*) FROM p_films WHERE ID = 3", "0"},
        {"rename borrower", [](cvxDatabase& d) { d.RenameBorrower(QStringLiteral("Zoé"), QStringLiteral("Zoë")); },
         "SELECT Emprunteur FROM p_emprunteurs", "Zoë"},
        {"run of the caller",
         [](cvxDatabase& d) {
             if (!d.StartTransaction())
                 return;
             cvxDBRecord film;
             film.TitreVF = QStringLiteral("Film 5");
             (void)d.AddRecord(film);
             (void)d.CommitTransaction();
         },
         "SELECT count(*) FROM p_films WHERE TitreVF = 'Film 5'", "1"},
    };
    for (const auto& w : writes) {
        ASSERT_TRUE(server.stop()) << w.write;
        ASSERT_TRUE(server.startAgain()) << w.write;
        w.run(db);
        EXPECT_EQ(db.errorCode(), 0) << w.write << ": " << db.errorMessage().toStdString();
        EXPECT_EQ(server.query(QLatin1String(w.check), base), QString::fromUtf8(w.expected)) << w.write;
    }
}

// A server stopped by SIGSTOP keeps its connections and answers nothing: a read fails once it has
// waited the answer timeout, saying the server did not answer, and the same connection reads again
// once the server goes on. The reads run on a thread of their own, so that a read that never ends
// fails the test instead of hanging it.
TEST(cvxDatabaseReconnect, AServerThatDoesNotAnswerFailsTheReadInTime)
{
    OwnMariaDb server;
    const QString base = QStringLiteral("films_paused");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const cvxProfileDatabase profile = server.profile(base);

    struct Answer
    {
        bool failed = false;
        qint64 ms = 0;
        QString message;
    };
    std::promise<bool> connected;
    std::promise<void> paused;
    std::promise<std::vector<Answer>> unanswered;
    std::promise<void> resumed;
    std::future<std::optional<qint64>> afterwards = std::async(std::launch::async, [&]() -> std::optional<qint64> {
        cvxDatabase db;
        const bool ok = profile.Connect(db) == cvxDatabase::DBOk;
        connected.set_value(ok);
        if (!ok)
            return std::nullopt;
        paused.get_future().wait();
        // The quick search's read, then a film's: each the first one after the server stopped.
        const std::function<bool(cvxDatabase&)> reads[] = {
            [](cvxDatabase& d) {
                QList<cvxFilmListRow> rows;
                d.SelectAndFillList(rows, {QStringLiteral("TitreVF")}, nullptr, cvxListSettings::FromProfile(),
                                    QStringLiteral("Film"), QStringLiteral("TitreVF"));
                return d.errorCode() == 0;
            },
            [](cvxDatabase& d) { return d.ReadID(2, false).TitreVF == u"Film 2" && d.errorCode() == 0; },
        };
        std::vector<Answer> seen;
        for (const auto& read : reads) {
            QElapsedTimer clock;
            clock.start();
            const bool answered = read(db);
            seen.push_back({!answered, clock.elapsed(), db.errorMessage()});
        }
        unanswered.set_value(seen);
        resumed.get_future().wait();
        return db.CountFilms();
    });
    ASSERT_TRUE(connected.get_future().get());
    const bool stopped = server.pause();
    paused.set_value();
    std::future<std::vector<Answer>> answers = unanswered.get_future();
    // Two reads of about ten seconds each; much more than that is the window frozen.
    const bool inTime = answers.wait_for(std::chrono::seconds(45)) == std::future_status::ready;
    server.resume();
    const std::vector<Answer> seen = answers.get();
    resumed.set_value();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(inTime) << "the reads waited on a server that does not answer";
    ASSERT_EQ(seen.size(), 2u);
    for (const Answer& a : seen) {
        EXPECT_TRUE(a.failed);
        EXPECT_LT(a.ms, 20'000);
        EXPECT_TRUE(a.message.contains(QLatin1String("did not answer within 10 seconds"))) << a.message.toStdString();
    }
    EXPECT_EQ(afterwards.get(), 3);
}

// The server gets a write's commit, but the answer never comes back (a relay in front of it loses
// the answer, or the commit itself). The write is then of unknown outcome, where a write the
// server refused is not; a look for the film tells what the server kept, once it can be reached.
TEST(cvxDatabaseReconnect, ACommitWithoutAnAnswerIsAWriteOfUnknownOutcome)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    const struct
    {
        const char* what;
        bool deletes; // else the title changes
        std::optional<Relay::Cut> cut;
        Relay::Afterwards afterwards;
        bool unknown;
        std::optional<bool> held; // the look for the film
        const char* stored;       // the film's title as the server's client reads it after
        // The title put back and saved again: that save writes it, since what was read no longer
        // tells what is stored.
        bool triedAgain = false;
    } cases[] = {
        {"delete kept, answer lost", true, Relay::Cut::LoseAnswer, Relay::Afterwards::Reachable, true, false, ""},
        {"change never committed", false, Relay::Cut::LoseCommit, Relay::Afterwards::Reachable, true, true, "Film 2",
         true},
        {"change kept, answer lost", false, Relay::Cut::LoseAnswer, Relay::Afterwards::Reachable, true, true, "Changed",
         true},
        {"delete kept, server gone after", true, Relay::Cut::LoseAnswer, Relay::Afterwards::Unreachable, true,
         std::nullopt, ""},
        {"delete refused by the server", true, std::nullopt, Relay::Afterwards::Reachable, false, true, "Film 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(QStringLiteral("unanswered") + QString::number(int(&c - cases)), "p_");
        ASSERT_FALSE(server.base.isEmpty());
        const auto sql = [&server](const QString& statements) {
            return cvxTest::serverOutput(server, statements);
        };
        (void)sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                 "(1, 'Film 1', 'NON', 'NON', 'NON'), (2, 'Film 2', 'NON', 'NON', 'NON');"));
        if (!c.cut)
            (void)sql(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON p_films FOR EACH ROW "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test';"));
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        server.port = relay.port();
        cvxDatabase db;
        ASSERT_EQ(server.Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        cvxDBRecord film = db.ReadID(2, false);
        ASSERT_EQ(db.errorCode(), 0);

        if (c.cut)
            relay.cutCommits(0, 1, *c.cut, c.afterwards);
        if (c.deletes) {
            db.DeleteID(2);
        } else {
            film.TitreVF = QStringLiteral("Changed");
            db.UpdateRecord(film);
        }
        EXPECT_NE(db.errorCode(), 0);
        EXPECT_EQ(relay.cuts(), c.cut ? 1 : 0);
        EXPECT_EQ(db.WriteOutcomeUnknown(), c.unknown);
        EXPECT_EQ(db.HoldsFilm(2), c.held);
        EXPECT_EQ(sql(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;")), QLatin1String(c.stored));
        if (c.triedAgain) {
            film.TitreVF = QStringLiteral("Film 2");
            db.UpdateRecord(film);
            EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
            EXPECT_EQ(sql(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;")), QLatin1String("Film 2"));
        }
    }
}

// A change that adds a poster or a loan, its commit's answer lost though the server kept it, then
// the same record written again: the row is there once, written over.
TEST(cvxDatabaseReconnect, AChangeOfUnknownOutcomeWrittenAgainAddsItsRowsOnce)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    const struct
    {
        const char* what;
        std::function<void(cvxDBRecord&)> change;
        const char* rows; // the statement the server's client counts them with
    } cases[] = {
        {"poster",
         [](cvxDBRecord& film) {
             QImage poster(40, 60, QImage::Format_RGB32);
             poster.fill(Qt::darkCyan);
             film.Affiche = poster;
         },
         "SELECT count(*) FROM p_affiches WHERE IDFilm = 2;"},
        {"loan",
         [](cvxDBRecord& film) {
             film.SetValue(QStringLiteral("Emprunteur"), QStringLiteral("Zoé"));
             film.SetValue(QStringLiteral("DateEmprunt"), QStringLiteral("2024-05-06"));
             film.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("OUI"));
         },
         "SELECT count(*) FROM p_emprunteurs WHERE IDFilm = 2 AND DateRetour = '0000-00-00';"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(QStringLiteral("rowsonce") + QString::number(int(&c - cases)), "p_");
        ASSERT_FALSE(server.base.isEmpty());
        (void)cvxTest::serverOutput(server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, "
                                                           "FilmVu) VALUES (2, 'Film 2', 'NON', 'NON', 'NON');"));
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        server.port = relay.port();
        cvxDatabase db;
        ASSERT_EQ(server.Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        cvxDBRecord film = db.ReadID(2, true);
        ASSERT_EQ(db.errorCode(), 0);
        c.change(film);
        relay.cutCommits(0, 1, Relay::Cut::LoseAnswer);
        db.UpdateRecord(film);
        ASSERT_TRUE(db.WriteOutcomeUnknown()) << db.errorMessage().toStdString();
        EXPECT_EQ(cvxTest::serverOutput(server, QLatin1String(c.rows)), QStringLiteral("1"));
        film.TitreVF = QStringLiteral("Film 2 again");
        db.UpdateRecord(film);
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(cvxTest::serverOutput(server, QLatin1String(c.rows)), QStringLiteral("1"));
        EXPECT_EQ(cvxTest::serverOutput(server, QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;")),
                  QStringLiteral("Film 2 again"));
    }
}

// A link that breaks while a write's commit waits for its answer, the server unreachable after
// (connections taken, never answered): the look and the reconnect of FailureLasts share what is
// left of the write's answer timeout, so that the whole step waits that timeout once.
TEST(cvxDatabaseReconnect, TheStepAfterABrokenCommitWaitsWithinTheWritesTime)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    const struct
    {
        const char* what;
        bool looks;
        qint64 cutMs; // after the commit was sent
    } cases[] = {
        // Less than a second left: the look gives up at once, and so does the reconnect.
        {"the look, then whether it lasts", true, 3200},
        {"whether it lasts", false, 2600},
    };
    constexpr int kAnswer = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(QStringLiteral("brokencommit") + QString::number(int(&c - cases)), "p_");
        ASSERT_FALSE(server.base.isEmpty());
        (void)cvxTest::serverOutput(server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, "
                                                           "FilmVu) VALUES (2, 'Film 2', 'NON', 'NON', 'NON');"));
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        server.port = relay.port();
        struct Seen
        {
            bool connected = false;
            bool unknown = false;
            bool lasts = false;
            qint64 ms = 0;
        };
        std::future<Seen> step = std::async(std::launch::async, [&] {
            Seen seen;
            cvxDatabase db;
            seen.connected = connectWaiting(db, server, kAnswer);
            if (!seen.connected)
                return seen;
            relay.cutCommits(0, 1, Relay::Cut::Hold, Relay::Afterwards::Silent);
            QElapsedTimer clock;
            clock.start();
            db.DeleteID(2);
            seen.unknown = db.WriteOutcomeUnknown();
            if (c.looks)
                (void)db.HoldsFilm(2);
            seen.lasts = db.FailureLasts();
            seen.ms = clock.elapsed();
            return seen;
        });
        QElapsedTimer clock;
        clock.start();
        // Held at the commit, then broken a while before the answer timeout.
        const bool held = QTest::qWaitFor([&] { return relay.cuts() == 1; }, 30'000);
        (void)QTest::qWaitFor([&] { return clock.elapsed() >= c.cutMs; }, 30'000);
        relay.dropHeld();
        const bool ended = step.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        ASSERT_TRUE(ended);
        const Seen seen = step.get();
        ASSERT_TRUE(seen.connected);
        ASSERT_TRUE(held);
        EXPECT_TRUE(seen.unknown);
        EXPECT_TRUE(seen.lasts);
        // The write's own four seconds and a little; a wait of their own makes it ten more.
        EXPECT_LT(seen.ms, kAnswer * 1000 + 3000);
    }
}

namespace {

// Another client's open transaction holding film 2's row (SELECT ... FOR UPDATE); not open when it
// could not.
QSqlDatabase holdFilmTwo(const cvxProfileDatabase& server)
{
    QSqlDatabase holder = cvxTest::MariaDb::connect(server.base, QStringLiteral("holder"));
    QSqlQuery hold(holder);
    if (!holder.isOpen() || !holder.transaction() ||
        !hold.exec(QStringLiteral("SELECT * FROM p_films WHERE ID = 2 FOR UPDATE")))
        holder.close();
    return holder;
}

// Reads film 2 and writes it under another title: how long the write took, -1 when the read failed.
qint64 retitleFilmTwo(cvxDatabase& db)
{
    cvxDBRecord film = db.ReadID(2, false);
    if (db.errorCode() != 0)
        return -1;
    film.TitreVF = QStringLiteral("Changed");
    QElapsedTimer clock;
    clock.start();
    db.UpdateRecord(film);
    return clock.elapsed();
}

} // namespace

// Another client holds a film's row (SELECT ... FOR UPDATE) longer than the answer timeout: the
// write of that film is told as that lock, in time, and the films after it are written.
TEST(cvxDatabaseReconnect, AFilmAnotherClientHoldsIsToldAsHeld)
{
    CVX_REQUIRE_MARIADB();
    cvxProfileDatabase server = cvxTest::serverFilmDatabase(QStringLiteral("heldrow"), "p_");
    ASSERT_FALSE(server.base.isEmpty());
    (void)cvxTest::serverOutput(server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                                       "VALUES (1, 'Film 1', 'NON', 'NON', 'NON'), (2, 'Film 2', "
                                                       "'NON', 'NON', 'NON');"));
    constexpr int kAnswer = 3;
    cvxDatabase db;
    ASSERT_TRUE(connectWaiting(db, server, kAnswer)) << db.errorMessage().toStdString();
    QSqlDatabase holder = holdFilmTwo(server);
    ASSERT_TRUE(holder.isOpen());

    const qint64 ms = retitleFilmTwo(db);
    ASSERT_GE(ms, 0) << "film 2 could not be read";
    EXPECT_EQ(db.errorCode(), 1205) << db.errorMessage().toStdString();
    EXPECT_TRUE(db.errorMessage().startsWith(QLatin1String("Another connection to the MySQL server holds this movie")))
        << db.errorMessage().toStdString();
    // Outside a run no turn is given and the server itself waits, two seconds short of the answer
    // timeout: a session that never waits refuses at once every statement of its own (a schema
    // change meeting the server's short locks on its statistics).
    EXPECT_GE(ms, (kAnswer - 2) * 1000 - 100);
    EXPECT_LT(ms, kAnswer * 1000);
    EXPECT_FALSE(db.WriteOutcomeUnknown());
    EXPECT_FALSE(db.FailureLasts());

    cvxDBRecord other = db.ReadID(1, false);
    other.TitreVF = QStringLiteral("Changed");
    db.UpdateRecord(other);
    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    holder.rollback();
    EXPECT_EQ(cvxTest::serverOutput(server, QStringLiteral("SELECT group_concat(TitreVF ORDER BY ID) FROM p_films;")),
              QStringLiteral("Changed,Film 2"));
}

// While another client holds a film's row, the write waits in slices that give the run its turn:
// the run's window paints meanwhile, and its Stop ends the wait at once.
TEST(cvxDatabaseReconnect, AWaitForAHeldRowGivesTheRunItsTurn)
{
    CVX_REQUIRE_MARIADB();
    cvxProfileDatabase server = cvxTest::serverFilmDatabase(QStringLiteral("heldturn"), "p_");
    ASSERT_FALSE(server.base.isEmpty());
    (void)cvxTest::serverOutput(server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) "
                                                       "VALUES (2, 'Film 2', 'NON', 'NON', 'NON');"));
    constexpr int kAnswer = 4;
    cvxDatabase db;
    ASSERT_TRUE(connectWaiting(db, server, kAnswer)) << db.errorMessage().toStdString();
    QSqlDatabase holder = holdFilmTwo(server);
    ASSERT_TRUE(holder.isOpen());

    const struct
    {
        const char* what;
        int stopAt; // the turn from which Stop is pressed; 0 for none
        qint64 atLeastMs;
        qint64 belowMs;
    } cases[] = {
        {"Stop at the fifth turn", 5, 0, 1000},
        {"no Stop: the lock wait's two seconds", 0, 1500, kAnswer * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int turns = 0;
        // Stop stays pressed once pressed, as a window's does. On a loaded machine the waits for
        // the server's answers between two tries take turns too.
        const cvxBusyWait::TurnScope turn([&] { return ++turns < c.stopAt || c.stopAt == 0; });
        const qint64 ms = retitleFilmTwo(db);
        ASSERT_GE(ms, 0) << "film 2 could not be read";
        EXPECT_EQ(db.errorCode(), 1205) << db.errorMessage().toStdString();
        EXPECT_GE(ms, c.atLeastMs);
        EXPECT_LT(ms, c.belowMs);
        if (c.stopAt > 0) {
            EXPECT_GE(turns, c.stopAt);
        } else {
            EXPECT_GT(turns, 10);
        }
    }
    holder.rollback();
    EXPECT_EQ(cvxTest::serverOutput(server, QStringLiteral("SELECT TitreVF FROM p_films;")), QStringLiteral("Film 2"));
}

// A write's commit goes unanswered and the server then stops answering anything (SIGSTOP): the
// look for the film that follows has only what is left of the write's answer timeout, so that
// the user waits that timeout once for the whole step, not once more for the look's connection.
TEST(cvxDatabaseReconnect, TheLookAfterAnUnansweredCommitWaitsWithinTheWritesTime)
{
    using Relay = cvxTest::MySqlRelay;
    const struct
    {
        const char* what;
        Relay::Cut cut;
    } cases[] = {
        // The commit waits the whole timeout: nothing is left for the look.
        {"commit unanswered", Relay::Cut::Hold},
        // The connection goes at once: the look tries, within what is left.
        {"connection cut at the commit", Relay::Cut::LoseCommit},
    };
    OwnMariaDb server;
    const QString base = QStringLiteral("films_look");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Relay relay(quint16(server.port()));
        ASSERT_NE(relay.port(), 0);
        cvxProfileDatabase profile = server.profile(base);
        profile.port = relay.port();
        struct Seen
        {
            bool unknown = false;
            std::optional<bool> held;
            qint64 ms = 0;
            QString message;
        };
        std::promise<bool> connected;
        std::promise<void> paused;
        std::promise<Seen> looked;
        std::promise<void> resumed;
        std::future<std::optional<qint64>> afterwards = std::async(std::launch::async, [&]() -> std::optional<qint64> {
            cvxDatabase db;
            const bool ok = profile.Connect(db) == cvxDatabase::DBOk;
            connected.set_value(ok);
            if (!ok)
                return std::nullopt;
            relay.cutCommits(0, 1, c.cut);
            QElapsedTimer clock;
            clock.start();
            db.DeleteID(2);
            Seen seen;
            seen.unknown = db.WriteOutcomeUnknown();
            paused.get_future().wait();
            seen.held = db.HoldsFilm(2);
            seen.ms = clock.elapsed();
            seen.message = db.errorMessage();
            looked.set_value(seen);
            resumed.get_future().wait();
            return db.CountFilms();
        });
        ASSERT_TRUE(connected.get_future().get());
        const bool cut = QTest::qWaitFor([&] { return relay.cuts() == 1; }, 30'000);
        const bool stopped = server.pause();
        paused.set_value();
        std::future<Seen> look = looked.get_future();
        const bool ended = look.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        server.resume();
        resumed.set_value();
        // Once the server goes on, the thread ends, and the futures wait for it.
        ASSERT_TRUE(ended) << "the look never ended";
        const Seen seen = look.get();
        ASSERT_TRUE(cut);
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(seen.unknown);
        EXPECT_EQ(seen.held, std::nullopt);
        EXPECT_FALSE(seen.message.isEmpty());
        // The write's own ten seconds and a little; a look with a wait of its own makes it twenty.
        EXPECT_LT(seen.ms, 14'000) << seen.message.toStdString();
        // The connection reads again after it, and the server kept nothing.
        EXPECT_EQ(afterwards.get(), 3);
        EXPECT_EQ(server.query(QStringLiteral("SELECT count(*) FROM p_films WHERE ID = 2;"), base),
                  QStringLiteral("1"));
    }
}

// The server stops answering (SIGSTOP) while a run gives its turn: the wait for a statement's answer
// and the wait for a new connection's handshake give the turn, and a turn that answers Stop ends
// each at once, told as a server that did not answer; the rest of the command then meets the
// server at once. A turn that ends only the waits for a held file or row (the list menu's short
// wait) leaves a slow answer alone.
TEST(cvxDatabaseReconnect, AWaitForAServerThatDoesNotAnswerGivesTheRunItsTurn)
{
    OwnMariaDb server;
    const QString base = QStringLiteral("films_silent_turn");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    cvxDatabase db;
    ASSERT_TRUE(connectWaiting(db, server.profile(base), cvxDatabase::kUserWaits)) << db.errorMessage().toStdString();

    const struct
    {
        const char* what;
        bool closedFirst; // the read must connect again first: the handshake is what waits
    } stopped[] = {
        {"a statement's answer", false},
        {"a new connection's handshake", true},
    };
    for (const auto& c : stopped) {
        SCOPED_TRACE(c.what);
        cvxBusyWait::ForgetHeld();
        if (c.closedFirst)
            db.CloseDatabase();
        ASSERT_TRUE(server.pause());
        QElapsedTimer clock;
        clock.start();
        int turns = 0;
        std::optional<qint64> afterStop;
        {
            const cvxBusyWait::TurnScope turn([&] {
                ++turns;
                return clock.elapsed() < 1000;
            });
            const cvxDBRecord film = db.ReadID(2, false);
            const qint64 ms = clock.elapsed();
            EXPECT_NE(film.TitreVF, QStringLiteral("Film 2"));
            EXPECT_EQ(db.errorCode(), 2013) << db.errorMessage().toStdString();
            // Told as stopped, not as a server that did not answer within some seconds.
            EXPECT_EQ(db.errorMessage(), QStringLiteral("Process cancelled by user"));
            EXPECT_TRUE(db.StoppedByUser());
            EXPECT_GE(ms, 1000);
            EXPECT_LT(ms, 2500);
            EXPECT_GT(turns, 10);
            // The same command's next read does not wait for the server again.
            QElapsedTimer next;
            next.start();
            (void)db.ReadID(3, false);
            afterStop = next.elapsed();
            EXPECT_TRUE(db.HeldAsBefore());
        }
        server.resume();
        EXPECT_LT(afterStop.value_or(-1), 500);
    }

    // Once the command is over the server is asked again. A slow answer (the server stopped for
    // 200 ms) is waited for under a run's turn, and under a run's turn whose Stop is already
    // pressed: a server that answers within a second is answering, and its statement is not cut.
    // What the run's turn runs (a timer's read) sends nothing on the connection that waits.
    cvxBusyWait::ForgetHeld();
    const struct
    {
        const char* what;
        bool goOn; // what the turn answers: false is a Stop pressed
    } slow[] = {
        {"a run's turn", true},
        {"a run's turn after its Stop", false},
    };
    for (const auto& c : slow) {
        SCOPED_TRACE(c.what);
        int turns = 0;
        std::optional<qint64> inTurn;
        const cvxBusyWait::TurnScope turn([&] {
            if (++turns == 2) {
                (void)db.ReadID(3, false);
                inTurn = db.errorCode();
            }
            return c.goOn;
        });
        const cvxDBRecord film = readWhilePaused(server, db, 200);
        EXPECT_EQ(film.TitreVF, QStringLiteral("Film 2")) << db.errorMessage().toStdString();
        EXPECT_EQ(db.errorCode(), 0);
        EXPECT_GT(turns, 3);
        // Refused, and told so to the one that asked.
        EXPECT_NE(inTurn.value_or(0), 0);
    }
}

// While a run gives its turn, a server that answers the handshake's trial and then stops answering
// (the driver's open meets the silence) fails the open a moment after, told as a server that did
// not answer, not at the open's whole timeout; with the run's Stop pressed before or while the
// driver's open waits, told as the user's Stop, and at once after it is pressed. A connection
// opened so waits for its statements' answers as long as its settings say, not as briefly as its
// open did.
TEST(cvxDatabaseReconnect, AServerThatStopsAnsweringAfterTheTrialHandshakeIsMetInTime)
{
    OwnMariaDb server;
    const QString base = QStringLiteral("films_after_trial");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    enum class Stop
    {
        Never,
        Before,
        WhileTheOpenWaits, // pressed from another thread once the relay has taken the open's link
    };
    const struct
    {
        Stop stop;
        const char* told;
    } cases[] = {
        {Stop::Never, "The MySQL server did not answer within"},
        {Stop::Before, "Process cancelled by user"},
        {Stop::WhileTheOpenWaits, "Process cancelled by user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        // A relay of its own: the connections the one before holds count no more.
        cvxTest::MySqlRelay relay(quint16(server.port()));
        ASSERT_NE(relay.port(), 0);
        cvxProfileDatabase profile = server.profile(base);
        profile.port = relay.port();
        std::atomic<bool> pressed{c.stop == Stop::Before};
        const cvxBusyWait::TurnScope turn([&pressed] { return !pressed.load(); });
        cvxBusyWait::ForgetHeld();
        relay.silenceAfter(1);
        cvxDatabase silent;
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> pressedAt{-1};
        std::thread press;
        if (c.stop == Stop::WhileTheOpenWaits)
            press = std::thread([&] {
                if (!relay.waitSilenced(1, 10000))
                    return;
                pressedAt = clock.elapsed();
                pressed = true;
            });
        const bool connected = connectWaiting(silent, profile, cvxDatabase::kUserWaits);
        const qint64 took = clock.elapsed();
        if (press.joinable())
            press.join();
        EXPECT_FALSE(connected);
        EXPECT_LT(took, cvxDatabase::kUserWaits * 1000 / 2) << took;
        EXPECT_EQ(silent.errorCode(), 2013) << silent.errorMessage().toStdString();
        EXPECT_TRUE(silent.errorMessage().startsWith(QLatin1String(c.told))) << silent.errorMessage().toStdString();
        EXPECT_EQ(silent.StoppedByUser(), c.stop != Stop::Never);
        if (c.stop == Stop::WhileTheOpenWaits) {
            ASSERT_GE(pressedAt.load(), 0) << "the driver's open never met the silence";
            // As the Stops of the other waits end, not at the open's bound of two seconds.
            EXPECT_LT(took - pressedAt.load(), 300) << "pressed at " << pressedAt.load() << " ms, ended at " << took;
        }
    }

    // Straight to the server: its statements wait past the open's bound. Inside a transaction, so
    // that a read whose wait ended is not read again on a new connection.
    cvxBusyWait::ForgetHeld();
    cvxDatabase db;
    ASSERT_TRUE(connectWaiting(db, server.profile(base), cvxDatabase::kUserWaits)) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.StartTransaction()) << db.errorMessage().toStdString();
    const cvxDBRecord film = readWhilePaused(server, db, 3500);
    EXPECT_EQ(film.TitreVF, QStringLiteral("Film 2")) << db.errorMessage().toStdString();
    db.RollbackTransaction();
}
