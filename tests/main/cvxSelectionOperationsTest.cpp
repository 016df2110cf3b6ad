#include "cvxSelectionOperations.h"
#include "cvxTransferTestSupport.h"

#include <gtest/gtest.h>

using namespace cvxTransferTest;

namespace {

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
    store.refuse("UPDATE", "films", "TitreVF", QStringLiteral("Deux"));
    store.refuse("INSERT", "emprunteurs", "Emprunteur", QStringLiteral("Nobody"));

    QList<cvxError> told;
    const cvxFilmRun::Telling telling{[&told](const cvxError& e) { told << e; }, {}};
    cvxSelectionOperations::Result r =
        cvxSelectionOperations::MarquerSelection(db, ids, QStringLiteral("OUI"), telling);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.tally.NotDone(), QList<qint64>{ids.at(1)});
    ASSERT_EQ(told.size(), 1);
    EXPECT_NE(told.at(0).code, 0);
    EXPECT_TRUE(told.at(0).detail.startsWith(QLatin1String("\"Deux\""))) << told.at(0).text().toStdString();
    EXPECT_TRUE(told.at(0).detail.contains(QLatin1String("refused by the test"))) << told.at(0).text().toStdString();
    EXPECT_EQ(films(QStringLiteral("FilmVu")), (QList<QStringList>{{"OUI"}, {"NON"}, {"OUI"}}));

    told.clear();
    r = cvxSelectionOperations::PreterSelection(db, {ids.at(0), ids.at(2)}, QStringLiteral("Nobody"),
                                                QDate(2031, 7, 14), telling);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.tally.NotDoneCount(), 2);
    EXPECT_EQ(told.size(), 2);
    // Nothing half-written: no film says it is lent without its loan.
    EXPECT_EQ(store.count("films", QStringLiteral("PretEnCours = 'OUI'")), 0);
    EXPECT_EQ(store.count("emprunteurs"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SelectionOperations, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& p) { return std::string(name(p.param)); });
