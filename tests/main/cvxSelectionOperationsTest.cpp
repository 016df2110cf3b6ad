/*
 * Runs the operations that mark, rate or lend a selection of films through the program's database
 * class, then reads the tables back with the engine's own client. The parameterised tests run once
 * on SQLite and once on MariaDB, over the same three films. Each run is judged on two sides: the
 * counts and IDs it reports, and the rows the tables hold afterwards. The last test works on
 * MariaDB alone, because it puts a relay between program and server to lose the answer to one
 * commit.
 */
#include "cvxSelectionOperations.h"
#include "cvxMySqlRelay.h"
#include "cvxServerProfile.h"
#include "cvxTransferTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cvxTransferTest;

namespace {

// Starts each test on a new database with Un, Deux and Trois, in that order in ids, so ids.at(1)
// is Deux. All three begin unseen, not lent and rated 5, which tells an untouched film from a
// written one.
class SelectionOperations : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.create(GetParam(), QStringLiteral("selection")));
        ASSERT_EQ(store.profile().Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        for (const char* title : {"Un", "Deux", "Trois"}) {
            cvxDBRecord rec;
            rec.TitreVF = QLatin1String(title);
            rec.PretEnCours = rec.Sortie = rec.FilmVu = QStringLiteral("NON");
            rec.Note = 5;
            ids << db.AddRecord(rec);
            ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        }
    }

    [[nodiscard]] QList<QStringList> films(const QString& columns) const
    {
        // The tests compare whole lists of rows, so the order has to be fixed.
        return store.sql(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, store.table("films")));
    }

    Store store;
    cvxDatabase db;
    QList<qint64> ids;
};

} // namespace

TEST_P(SelectionOperations, MarkAndRateWriteEveryFilmThatCanBeRead)
{
    // One film deleted meanwhile: left out without a word.
    db.DeleteID(ids.at(1));
    ASSERT_EQ(db.errorCode(), 0);

    // ids still holds the deleted film: of the three IDs passed, two are written and one is
    // skipped. It is not counted as not done, which is for writes that failed.
    cvxSelectionOperations::Result r = cvxSelectionOperations::MarquerSelection(db, ids, QStringLiteral("OUI"));
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.tally.NotDoneCount(), 0);
    EXPECT_EQ(films(QStringLiteral("TitreVF, FilmVu")), (QList<QStringList>{{"Un", "OUI"}, {"Trois", "OUI"}}));

    const struct
    {
        const char* note;
        const char* stored;
    } ratings[] = {{"0", "0"}, {"10", "10"}, {"3", "3"}};
    for (const auto& rating : ratings) {
        // Only Un is rated, so Trois must keep its 5 in every round.
        r = cvxSelectionOperations::NoterSelection(db, {ids.at(0)}, QLatin1String(rating.note));
        EXPECT_EQ(r.written, 1);
        EXPECT_EQ(films(QStringLiteral("TitreVF, Note")),
                  (QList<QStringList>{{"Un", QLatin1String(rating.stored)}, {"Trois", "5"}}))
            << rating.note;
    }
}

TEST_P(SelectionOperations, LendingGivesEachFilmOneLoanAndLeavesLentFilmsAlone)
{
    const QDate today(2031, 7, 14);
    cvxSelectionOperations::Result r =
        cvxSelectionOperations::PreterSelection(db, {ids.at(0)}, QStringLiteral("O'Brien"), today);
    ASSERT_EQ(r.written, 1);

    // The first film is on loan: it keeps its borrower; the two others are lent.
    r = cvxSelectionOperations::PreterSelection(db, ids, QStringLiteral(" Zoé "), today.addDays(1));
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.tally.NotDoneCount(), 0);
    EXPECT_EQ(films(QStringLiteral("TitreVF, PretEnCours")),
              (QList<QStringList>{{"Un", "OUI"}, {"Deux", "OUI"}, {"Trois", "OUI"}}));
    // Lists every loan with its film, so a second loan on Un would show as an extra row. The dates
    // are cut to ten characters, the year, month and day; a loan still out has zeros as its return
    // date.
    const QList<QStringList> loans = store.sql(
        QStringLiteral("SELECT f.TitreVF, e.Emprunteur, SUBSTR(e.DateEmprunt, 1, 10), SUBSTR(e.DateRetour, 1, 10) "
                       "FROM %1 e JOIN %2 f ON f.ID = e.IDFilm ORDER BY f.ID, e.ID;")
            .arg(store.table("emprunteurs"), store.table("films")));
    const QList<QStringList> expected = {
        {"Un", "O'Brien", "2031-07-14", "0000-00-00"},
        {"Deux", " Zoé ", "2031-07-15", "0000-00-00"},
        {"Trois", " Zoé ", "2031-07-15", "0000-00-00"},
    };
    EXPECT_EQ(loans, expected);
}

TEST_P(SelectionOperations, AFailedWriteIsToldByTheFilmsTitleAndTheFilmStaysNotDone)
{
    // Both triggers stay for the whole test. The first refuses any update of the films row titled
    // Deux, whichever column changes; the second refuses a loan to Nobody.
    store.refuse("UPDATE", "films", "TitreVF", QStringLiteral("Deux"));
    store.refuse("INSERT", "emprunteurs", "Emprunteur", QStringLiteral("Nobody"));

    QList<cvxError> told;
    const cvxFilmRun::Telling telling{[&told](const cvxError& e) { told << e; }, {}};
    cvxSelectionOperations::Result r =
        cvxSelectionOperations::MarquerSelection(db, ids, QStringLiteral("OUI"), telling);
    EXPECT_EQ(r.written, 2);
    // A refused film doesn't end the run: Trois comes after Deux and is still written.
    EXPECT_EQ(r.tally.NotDone(), QList<qint64>{ids.at(1)});
    ASSERT_EQ(told.size(), 1);
    EXPECT_NE(told.at(0).code, 0);
    EXPECT_TRUE(told.at(0).detail.startsWith(QLatin1String("\"Deux\""))) << told.at(0).text().toStdString();
    EXPECT_TRUE(told.at(0).detail.contains(QLatin1String("refused by the test"))) << told.at(0).text().toStdString();
    EXPECT_EQ(films(QStringLiteral("FilmVu")), (QList<QStringList>{{"OUI"}, {"NON"}, {"OUI"}}));

    told.clear();
    // Deux is left out because its own trigger would refuse it; what fails for Un and Trois is the
    // loan.
    r = cvxSelectionOperations::PreterSelection(db, {ids.at(0), ids.at(2)}, QStringLiteral("Nobody"),
                                                QDate(2031, 7, 14), telling);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.tally.NotDoneCount(), 2);
    EXPECT_EQ(told.size(), 2);
    // Nothing half-written: no film says it is lent without its loan.
    EXPECT_EQ(store.count("films", QStringLiteral("PretEnCours = 'OUI'")), 0);
    EXPECT_EQ(store.count("emprunteurs"), 0);
}

// The second film's commit reaches the server, which keeps it, but its answer is lost: that film
// is neither done nor to do again, and is told as a change that may have been done.
TEST(SelectionOperationsUnanswered, AWriteWhoseAnswerWasLostIsKeptApartAsMaybeDone)
{
    using Relay = cvxTest::MySqlRelay;
    CVX_REQUIRE_MARIADB();
    // Each case pairs an operation with the query that reads its result on the server. For
    // lending, group_concat joins the flag and the film's number of loans: one loan gives OUI1, a
    // repeated one would give OUI2.
    const struct
    {
        const char* what;
        std::function<cvxSelectionOperations::Result(cvxDatabase&, const QList<qint64>&, const cvxFilmRun::Telling&)>
            run;
        const char* stored; // per film, as the server's client reads it after
        const char* written;
    } cases[] = {
        {"mark as seen",
         [](cvxDatabase& db, const QList<qint64>& ids, const cvxFilmRun::Telling& t) {
             return cvxSelectionOperations::MarquerSelection(db, ids, QStringLiteral("OUI"), t);
         },
         "SELECT group_concat(FilmVu ORDER BY ID) FROM p_films;", "OUI,OUI,OUI"},
        {"lend",
         [](cvxDatabase& db, const QList<qint64>& ids, const cvxFilmRun::Telling& t) {
             return cvxSelectionOperations::PreterSelection(db, ids, QStringLiteral("Max"), QDate(2031, 7, 14), t);
         },
         "SELECT group_concat(f.PretEnCours, (SELECT count(*) FROM p_emprunteurs e WHERE e.IDFilm = f.ID) ORDER BY "
         "f.ID) FROM p_films f;",
         "OUI1,OUI1,OUI1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The address of c gives its index in cases, so the two rounds use the hints maybedone0
        // and maybedone1.
        cvxProfileDatabase server =
            cvxTest::serverFilmDatabase(QStringLiteral("maybedone") + QString::number(int(&c - cases)), "p_");
        ASSERT_FALSE(server.base.isEmpty());
        (void)cvxTest::serverOutput(server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, "
                                                           "FilmVu) VALUES (1, 'Un', 'NON', 'NON', 'NON'), (2, "
                                                           "'Deux', 'NON', 'NON', 'NON'), (3, 'Trois', 'NON', 'NON', "
                                                           "'NON');"));
        Relay relay(quint16(server.port));
        ASSERT_NE(relay.port(), 0);
        // The relay is given the server's real port first; only then is the profile turned to the
        // relay, so that db's commits pass through it.
        server.port = relay.port();
        cvxDatabase db;
        ASSERT_EQ(server.Connect(db), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        QList<cvxError> told;
        const cvxFilmRun::Telling telling{[&told](const cvxError& e) { told << e; }, {}};
        // Asked for after Connect, just before the run: film 1's commit passes and film 2's loses
        // its answer.
        relay.cutCommits(1, 1, Relay::Cut::LoseAnswer);
        const cvxSelectionOperations::Result r = c.run(db, {1, 2, 3}, telling);
        EXPECT_EQ(relay.cuts(), 1);
        // Film 3 is done, so the run has to go on after the lost answer. Film 2 is kept out of
        // NotDone because lending it again could give it a second loan.
        EXPECT_EQ(r.tally.Done(), (QList<qint64>{1, 3}));
        EXPECT_EQ(r.tally.NotDoneCount(), 0);
        EXPECT_EQ(r.tally.KeptApart(), QList<qint64>{2});
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.at(0).detail.startsWith(
            QLatin1String("The server did not answer the change of \"Deux\": it may have been done.")))
            << told.at(0).text().toStdString();
        // It was: every film is written once.
        EXPECT_EQ(cvxTest::serverOutput(server, QLatin1String(c.stored)), QLatin1String(c.written));
    }
}

// Names each run after its engine, so a failure shows SQLite or MariaDB instead of an index.
INSTANTIATE_TEST_SUITE_P(Engines, SelectionOperations, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& p) { return std::string(name(p.param)); });
