#include "cvxEditionFilm.h"

#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxMariaDbServer.h"
#include "cvxMySqlRelay.h"
#include "cvxServerProfile.h"
#include "cvxTexts.h"

#include <gtest/gtest.h>

// A save whose commit the server got but whose answer the link lost (a relay in front of the
// server drops it) is no connection error: the window says so, and that the server may have kept
// the change, which its own client then finds. A save the server refused says neither.
TEST(EditionFilm, ASaveWhoseCommitGoesUnansweredSaysTheServerMayHaveKeptIt)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    const QString mayHaveKept = QStringLiteral("it may have kept the change");
    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "add" : "change");
        cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(add ? QStringLiteral("saveadd") : QStringLiteral("savechange"), "p_");
        ASSERT_FALSE(server.base.isEmpty());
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
        if (!add) {
            cvxError read;
            ASSERT_TRUE(cvxEditionFilm::Lire(db, QStringLiteral("1"), film, read)) << read.text().toStdString();
        } else {
            film.PretEnCours = film.Sortie = film.FilmVu = QStringLiteral("NON");
        }
        film.TitreVF = QStringLiteral("Saved");

        relay.cutCommits(0, 1, Relay::Cut::LoseAnswer);
        cvxError error;
        EXPECT_FALSE(cvxEditionFilm::Enregistrer(db, add, film, error));
        EXPECT_EQ(relay.cuts(), 1);
        EXPECT_EQ(error.title, QStringLiteral("SQL error"));
        EXPECT_TRUE(error.message.contains(mayHaveKept)) << error.message.toStdString();
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM p_films WHERE TitreVF = 'Saved';")), QStringLiteral("1"));

        // Refused, it is kept nowhere and said to be.
        (void)sql(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON p_films FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test';")
                      .arg(add ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        film.TitreVF = QStringLiteral("Refused");
        EXPECT_FALSE(cvxEditionFilm::Enregistrer(db, add, film, error));
        EXPECT_FALSE(error.message.contains(mayHaveKept)) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QStringLiteral("refused by the test"))) << error.message.toStdString();
    }
}
