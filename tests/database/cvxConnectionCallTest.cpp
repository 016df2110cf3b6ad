#include "cvxBusyWait.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxOwnMariaDb.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

using cvxDatabaseTest::connectFile;
using cvxDatabaseTest::newFilmDatabase;

namespace {

const QString kThreeFilms = QStringLiteral(
    "INSERT INTO %1films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES (1, 'Film 1', 'NON', 'NON', 'NON'), "
    "(2, 'Film 2', 'NON', 'NON', 'NON'), (3, 'Film 3', 'NON', 'NON', 'NON');");

// One engine's connection that waits (its file held by a sqlite3 shell in BEGIN EXCLUSIVE, the
// test's own MariaDB server stopped with SIGSTOP, or a row held by another client), and another
// connection of the same engine that answers, on the same thread.
class CallEngine
{
public:
    virtual ~CallEngine() = default;
    // Both connected, three films in the one that will wait, two in the other; empty or why not.
    [[nodiscard]] virtual QString Connect(cvxDatabase& waiting, cvxDatabase& other) = 0;
    [[nodiscard]] virtual bool Hold() = 0;
    virtual void Release() = 0;
    // Film 2's title as the engine's own client reads it.
    [[nodiscard]] virtual QString TitleOfFilmTwo() = 0;
};

class SQLiteEngine : public CallEngine
{
public:
    QString Connect(cvxDatabase& waiting, cvxDatabase& other) override
    {
        mFile = newFilmDatabase(QStringLiteral("waiting.data"));
        const QString otherFile = newFilmDatabase(QStringLiteral("other.data"));
        int exit = -1;
        cvxTest::sqliteShell(mFile, kThreeFilms.arg(QString()), &exit);
        cvxTest::sqliteShell(otherFile, kThreeFilms.arg(QString()) + QStringLiteral("DELETE FROM films WHERE ID = 3;"),
                             &exit);
        if (exit != 0)
            return QStringLiteral("films not added");
        if (connectFile(waiting, mFile) != cvxDatabase::DBOk || connectFile(other, otherFile) != cvxDatabase::DBOk)
            return waiting.errorMessage() + other.errorMessage();
        return {};
    }
    bool Hold() override { return mHolder.Hold(mFile); }
    void Release() override { mHolder.Release(); }
    QString TitleOfFilmTwo() override
    {
        return cvxTest::sqliteShell(mFile, QStringLiteral("SELECT TitreVF FROM films WHERE ID = 2;")).trimmed();
    }

private:
    QString mFile;
    cvxTest::SQLiteHolder mHolder;
};

class MySQLEngine : public CallEngine
{
public:
    QString Connect(cvxDatabase& waiting, cvxDatabase& other) override
    {
        if (!cvxTest::MariaDb::available())
            return cvxTest::MariaDb::error();
        if (const QString failed = mServer.startWith(kBase); !failed.isEmpty())
            return failed;
        const cvxProfileDatabase answering = cvxTest::serverFilmDatabase(QStringLiteral("callother"), "p_");
        if (answering.base.isEmpty())
            return QStringLiteral("no other base");
        (void)cvxTest::serverOutput(answering, kThreeFilms.arg(QStringLiteral("p_")) +
                                                   QStringLiteral("DELETE FROM p_films WHERE ID = 3;"));
        if (mServer.profile(kBase).Connect(waiting) != cvxDatabase::DBOk ||
            answering.Connect(other) != cvxDatabase::DBOk)
            return waiting.errorMessage() + other.errorMessage();
        return {};
    }
    bool Hold() override { return mServer.pause(); }
    void Release() override { mServer.resume(); }
    QString TitleOfFilmTwo() override
    {
        return mServer.query(QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;"), kBase);
    }

private:
    const QString kBase = QStringLiteral("films_inside_call");
    cvxTest::OwnMariaDb mServer;
};

// The same server answering, a row of the waiting connection's film 2 held by another client
// (SELECT ... FOR UPDATE) instead: the write's statement is tried again in slices.
class MySQLRowEngine : public CallEngine
{
public:
    QString Connect(cvxDatabase& waiting, cvxDatabase& other) override
    {
        if (!cvxTest::MariaDb::available())
            return cvxTest::MariaDb::error();
        mWaiting = cvxTest::serverFilmDatabase(QStringLiteral("callrow"), "p_");
        const cvxProfileDatabase answering = cvxTest::serverFilmDatabase(QStringLiteral("callrowother"), "p_");
        if (mWaiting.base.isEmpty() || answering.base.isEmpty())
            return QStringLiteral("no base");
        (void)cvxTest::serverOutput(mWaiting, kThreeFilms.arg(QStringLiteral("p_")));
        (void)cvxTest::serverOutput(answering, kThreeFilms.arg(QStringLiteral("p_")) +
                                                   QStringLiteral("DELETE FROM p_films WHERE ID = 3;"));
        if (mWaiting.Connect(waiting) != cvxDatabase::DBOk || answering.Connect(other) != cvxDatabase::DBOk)
            return waiting.errorMessage() + other.errorMessage();
        return {};
    }
    bool Hold() override
    {
        mHolder = cvxTest::MariaDb::connect(mWaiting.base, QStringLiteral("row holder"));
        QSqlQuery hold(mHolder);
        return mHolder.isOpen() && mHolder.transaction() &&
               hold.exec(QStringLiteral("SELECT * FROM p_films WHERE ID = 2 FOR UPDATE"));
    }
    void Release() override
    {
        if (mHolder.isOpen())
            mHolder.rollback();
    }
    QString TitleOfFilmTwo() override
    {
        return cvxTest::serverOutput(mWaiting, QStringLiteral("SELECT TitreVF FROM p_films WHERE ID = 2;"));
    }

private:
    cvxProfileDatabase mWaiting;
    QSqlDatabase mHolder;
};

struct EngineCase
{
    const char* name;
    std::function<std::unique_ptr<CallEngine>()> make;
};

void PrintTo(const EngineCase& engine, std::ostream* out)
{
    *out << engine.name;
}

class ConnectionInsideACall : public ::testing::TestWithParam<EngineCase>
{
};

} // namespace

// A write of the caller's transaction waits (the file held, the server silent, the row held) and
// gives the run its turn. What the turn asks of that connection (a read, the transaction's
// rollback) is refused and told to the one that asked, quietly (the call tells its own end);
// another connection of the same engine on the same thread answers. What held the write then lets
// go within the wait: the write goes through with the connection's whole state its own, so the
// caller's commit keeps it.
TEST_P(ConnectionInsideACall, WhatItsTurnAsksOfItIsRefusedAndItsStateComesBack)
{
    const std::unique_ptr<CallEngine> engine = GetParam().make();
    cvxDatabase db;
    cvxDatabase other;
    const QString failed = engine->Connect(db, other);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    cvxBusyWait::ForgetHeld();
    cvxDBRecord film = db.ReadID(2, false);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    film.TitreVF = QStringLiteral("Changed");
    ASSERT_TRUE(db.StartTransaction()) << db.errorMessage().toStdString();
    ASSERT_TRUE(engine->Hold());

    int turns = 0;
    bool released = false;
    std::optional<qint64> refused;
    bool refusedQuietly = false;
    QString refusedTitle = QStringLiteral("unread");
    std::optional<qint64> otherFilms;
    qint64 otherCode = -1;
    {
        const cvxBusyWait::TurnScope turn([&] {
            ++turns;
            if (turns == 2) {
                EXPECT_TRUE(cvxBusyWait::InsideCall());
                refusedTitle = db.ReadID(3, false).TitreVF;
                refused = db.errorCode();
                refusedQuietly = db.HeldAsBefore();
                db.RollbackTransaction();
                otherFilms = other.CountFilms();
                otherCode = other.errorCode();
            } else if (turns == 4) {
                engine->Release();
                released = true;
            }
            return true;
        });
        db.UpdateRecord(film);
    }
    engine->Release();
    ASSERT_TRUE(released) << "the write did not wait: " << turns << " turns";
    EXPECT_EQ(refused, cvxDatabase::kCodeInsideCall);
    EXPECT_TRUE(refusedQuietly);
    EXPECT_NE(refusedTitle, QStringLiteral("Film 3"));
    EXPECT_EQ(otherFilms, 2) << otherCode;
    EXPECT_EQ(otherCode, 0);

    EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_TRUE(db.CommitTransaction()) << db.errorMessage().toStdString();
    EXPECT_EQ(engine->TitleOfFilmTwo(), QStringLiteral("Changed"));
    EXPECT_FALSE(cvxBusyWait::InsideCall());
}

namespace {

std::unique_ptr<CallEngine> sqliteFile()
{
    return std::make_unique<SQLiteEngine>();
}
std::unique_ptr<CallEngine> silentServer()
{
    return std::make_unique<MySQLEngine>();
}
std::unique_ptr<CallEngine> heldRow()
{
    return std::make_unique<MySQLRowEngine>();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionInsideACall,
                         ::testing::Values(EngineCase{"SQLite", sqliteFile}, EngineCase{"MySQL", silentServer},
                                           EngineCase{"MySQLRow", heldRow}),
                         [](const ::testing::TestParamInfo<EngineCase>& engine) { return engine.param.name; });

// In a move in one commit, the file the connection attached is the one another program holds: the
// rest of the command knows that file held, by its own name, and not the connection's own file.
TEST(cvxConnectionCall, AHeldAttachedFileIsKnownHeldByItsOwnName)
{
    const QString target = newFilmDatabase(QStringLiteral("target.data"));
    const QString source = newFilmDatabase(QStringLiteral("source.data"));
    int exit = -1;
    cvxTest::sqliteShell(source, kThreeFilms.arg(QString()), &exit);
    ASSERT_EQ(exit, 0);
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, target), cvxDatabase::DBOk);
    cvxBusyWait::ForgetHeld();
    ASSERT_TRUE(db.AttachFile(source)) << db.errorMessage().toStdString();
    ASSERT_TRUE(db.StartTransaction());
    cvxDBRecord film;
    film.TitreVF = QStringLiteral("Moved");
    (void)db.AddRecord(film);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();

    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(source));
    int turns = 0;
    {
        // Stop after a few turns: the wait ends at once.
        const cvxBusyWait::TurnScope turn([&turns] { return ++turns < 3; });
        db.DeleteOtherID(2);
    }
    EXPECT_TRUE(db.FileHeld()) << db.errorCode() << " " << db.errorMessage().toStdString();
    EXPECT_GE(turns, 3);
    EXPECT_TRUE(cvxBusyWait::KnownHeld(source));
    EXPECT_FALSE(cvxBusyWait::KnownHeld(target));
    db.RollbackTransaction();
    db.DetachFile();
    holder.Release();
    cvxBusyWait::ForgetHeld();
    EXPECT_EQ(cvxTest::sqliteShell(source, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QStringLiteral("3"));
    EXPECT_EQ(cvxTest::sqliteShell(target, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QStringLiteral("0"));
}

namespace {

// Reads the session's lock wait on the object's own connection, as the server keeps it.
class SessionLockWait : public cvxDatabase
{
public:
    [[nodiscard]] QString Read()
    {
        QSqlQuery query(Connection());
        if (!query.exec(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout")) || !query.next())
            return QStringLiteral("unread");
        return query.value(0).toString();
    }
};

} // namespace

// The server waits for a row another client holds, except while a run gives its turn, where the
// statement is tried again in slices: the session's lock wait follows the run's turn from the
// first operation under it to the first after it, whatever statements they run.
TEST(cvxConnectionCall, TheSessionsLockWaitIsSetWhereTheRunsTurnBeginsAndEnds)
{
    CVX_REQUIRE_MARIADB();
    const cvxProfileDatabase server = cvxTest::serverFilmDatabase(QStringLiteral("lockwait"), "p_");
    ASSERT_FALSE(server.base.isEmpty());
    (void)cvxTest::serverOutput(server, kThreeFilms.arg(QStringLiteral("p_")));
    SessionLockWait db;
    db.SetAnswerTimeout(10);
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, server.host, server.port, server.base, server.user,
                                 server.password, server.prefix),
              cvxDatabase::DBOk)
        << db.errorMessage().toStdString();
    // Two seconds short of the answer timeout.
    EXPECT_EQ(db.Read(), QStringLiteral("8"));
    {
        const cvxBusyWait::TurnScope turn([] { return true; });
        // A film's read is no statement that waits for a row: it still begins the run's turn.
        EXPECT_EQ(db.ReadID(1, false).TitreVF, QStringLiteral("Film 1"));
        EXPECT_EQ(db.Read(), QStringLiteral("0"));
        EXPECT_EQ(db.CountFilms(), 3);
    }
    EXPECT_EQ(db.ReadID(2, false).TitreVF, QStringLiteral("Film 2"));
    EXPECT_EQ(db.Read(), QStringLiteral("8"));
}
