/*
 * Makes cvxEditionFilm::Enregistrer fail in known ways, then checks both the error it fills in and
 * what the database holds afterwards. The server cases connect through a MySqlRelay, so the link
 * can be broken while the server itself keeps running; the file case uses an SQLite database. Each
 * test connects and prepares the film first and sets up the failure last, so that the save is what
 * meets it. Stored titles are read back with a separate client, not through the cvxDatabase under
 * test.
 */
#include "cvxEditionFilm.h"

#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxMariaDbServer.h"
#include "cvxMySqlRelay.h"
#include "cvxSQLiteHolder.h"
#include "cvxServerProfile.h"
#include "cvxTexts.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A save whose commit the server got but whose answer the link lost (a relay in front of the
// server drops it) is no connection error: the window says so, and that the server may have kept
// the change, which its own client then finds. A save the server refused says neither.
TEST(EditionFilm, ASaveWhoseCommitGoesUnansweredSaysTheServerMayHaveKeptIt)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    // The expected titles and messages below are English literals, so the interface language has
    // to be fixed first.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    const QString mayHaveKept = QStringLiteral("it may have kept the change");
    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "add" : "change");
        // Each pass gets a database name of its own, so the rows and the trigger left by the
        // change pass cannot reach the add pass.
        cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(add ? QStringLiteral("saveadd") : QStringLiteral("savechange"), "p_");
        ASSERT_FALSE(server.base.isEmpty());
        // Holds server by reference: calls made after server.port is replaced below see the
        // relay's port.
        const auto sql = [&server](const QString& statements) {
            return cvxTest::serverOutput(server, statements);
        };
        (void)sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                 "(1, 'Film 1', 'NON', 'NON', 'NON');"));
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        server.port = relay.port();
        cvxDatabase db;
        ASSERT_EQ(server.Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        cvxDBRecord film;
        // A change starts from the stored row 1, while an add starts from a blank record given the
        // same three 'NON' flags as the inserted row.
        if (!add) {
            cvxError read;
            ASSERT_TRUE(cvxEditionFilm::Lire(db, QStringLiteral("1"), film, read)) << read.text().toStdString();
        } else {
            film.PretEnCours = film.Sortie = film.FilmVu = QStringLiteral("NON");
        }
        film.TitreVF = QStringLiteral("Saved");

        // Armed only after the connection and the read, so that the commit cut is the save's own.
        relay.cutCommits(0, 1, Relay::Cut::LoseAnswer);
        cvxError error;
        // False here does not mean that nothing was written: the count below finds the row.
        EXPECT_FALSE(cvxEditionFilm::Enregistrer(db, add, film, error));
        // Proves that the failure came from the cut commit and not from an earlier error.
        EXPECT_EQ(relay.cuts(), 1);
        EXPECT_EQ(error.title, QStringLiteral("SQL error"));
        EXPECT_TRUE(error.message.contains(mayHaveKept)) << error.message.toStdString();
        // One row in both passes: the renamed film 1 for a change, the new row beside 'Film 1' for
        // an add. A save sent twice as an insert would give 2.
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM p_films WHERE TitreVF = 'Saved';")), QStringLiteral("1"));

        // Refused, it is kept nowhere and said to be.
        (void)sql(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON p_films FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test';")
                      .arg(add ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        // Goes through the same db whose link was just cut, so the trigger's text can only come
        // back if the save reaches the server again.
        film.TitreVF = QStringLiteral("Refused");
        EXPECT_FALSE(cvxEditionFilm::Enregistrer(db, add, film, error));
        // The error object is reused, so this also fails if the first save's message is left in
        // it.
        EXPECT_FALSE(error.message.contains(mayHaveKept)) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QStringLiteral("refused by the test"))) << error.message.toStdString();
    }
}

// A change refused because another client holds the film's row, or another program the file, is
// the database's answer: it is told as a SQL error saying so, not as a connection error; a change
// that finds the server gone (the link to it cut, and no new one) is one.
TEST(EditionFilm, AChangeRefusedForAHeldFilmIsNoConnectionError)
{
    CVX_REQUIRE_MARIADB();
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    enum class Hold
    {
        Row,
        File,
        ServerGone,
    };
    // One row for each obstacle: title is compared whole, says only with the start of the message.
    const struct
    {
        const char* what;
        Hold hold;
        const char* title;
        const char* says;
    } cases[] = {
        {"another client holds the row", Hold::Row, "SQL error",
         "Another connection to the MySQL server holds this movie"},
        {"another program holds the file", Hold::File, "SQL error", ""},
        {"the server is gone", Hold::ServerGone, "Error connecting to the database", ""},
    };
    // %1 is the table prefix: nothing for the file's films, p_ for the server's p_films.
    const QString insert = QStringLiteral(
        "INSERT INTO %1films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES (1, 'Film 1', 'NON', 'NON', 'NON');");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cvxDatabase db;
        // Held by pointer so that the ServerGone case can destroy it in the middle of the test.
        std::unique_ptr<cvxTest::MySqlRelay> relay;
        cvxProfileDatabase server;
        QString file;
        std::function<QString()> stored;
        if (c.hold == Hold::File) {
            file = cvxDatabaseTest::newFilmDatabase(QStringLiteral("held.data"));
            (void)cvxTest::sqliteShell(file, insert.arg(QString()));
            ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk) << db.errorMessage().toStdString();
            stored = [&file] {
                return cvxTest::sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films;")).trimmed();
            };
        } else {
            server = cvxTest::serverFilmDatabase(QStringLiteral("changeheld"), "p_");
            ASSERT_FALSE(server.base.isEmpty());
            (void)cvxTest::serverOutput(server, insert.arg(QStringLiteral("p_")));
            relay = std::make_unique<cvxTest::MySqlRelay>(quint16(server.port));
            ASSERT_NE(relay->port(), 0);
            // Only the copy takes the relay's port. server keeps the real one, so stored() and the
            // row holder still reach the server once the relay is gone.
            cvxProfileDatabase relayed = server;
            relayed.port = relay->port();
            ASSERT_EQ(relayed.Connect(db, 3), cvxDatabase::DBOk) << db.errorMessage().toStdString();
            stored = [&server] {
                return cvxTest::serverOutput(server, QStringLiteral("SELECT TitreVF FROM p_films;"));
            };
        }
        cvxDBRecord film;
        cvxError error;
        // Read before any hold is taken, so that the obstacle meets the save and not this read.
        ASSERT_TRUE(cvxEditionFilm::Lire(db, QStringLiteral("1"), film, error)) << error.text().toStdString();
        film.TitreVF = QStringLiteral("Changed");

        // Both holders are declared outside the branches, since a hold must last until Enregistrer
        // has returned.
        cvxTest::SQLiteHolder fileHolder;
        QSqlDatabase rowHolder;
        if (c.hold == Hold::File) {
            ASSERT_TRUE(fileHolder.Hold(file));
        } else if (c.hold == Hold::Row) {
            rowHolder = cvxTest::MariaDb::connect(server.base, server.base);
            ASSERT_TRUE(rowHolder.isOpen());
            // The row lock taken by FOR UPDATE lasts as long as its transaction; without one,
            // autocommit would drop it as soon as the statement ended.
            ASSERT_TRUE(rowHolder.transaction());
            QSqlQuery hold(rowHolder);
            ASSERT_TRUE(hold.exec(QStringLiteral("SELECT * FROM p_films WHERE ID = 1 FOR UPDATE")));
        } else {
            relay.reset();
        }
        EXPECT_FALSE(cvxEditionFilm::Enregistrer(db, false, film, error));
        EXPECT_EQ(error.title, QLatin1String(c.title)) << error.message.toStdString();
        EXPECT_TRUE(error.message.startsWith(QLatin1String(c.says))) << error.message.toStdString();
        // Let go before stored() reads the file from another process.
        fileHolder.Release();
        // Open only in the Row case; elsewhere rowHolder is still a default, unconnected object.
        if (rowHolder.isOpen())
            rowHolder.rollback();
        // Whatever the obstacle, the refused title must not have reached the table.
        EXPECT_EQ(stored(), QStringLiteral("Film 1"));
    }
}
