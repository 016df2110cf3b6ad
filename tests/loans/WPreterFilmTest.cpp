/*
 * Checks lending a film at three levels: validating and formatting the input, storing the loan,
 * and driving both through the dialog. The fixture gives each test its own profile and film
 * database, with one free film and one already on loan. Tests act through the database connection
 * or the widgets, then read the rows back by running SQL on the file itself, so a result counts
 * only once it has been stored there.
 */
#include "WPreterFilm.h"
#include "MPref2.h"
#include "cvxDBRecord.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxPret.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A profile with the given date format over a SQLite file of two films, the second one lent
// before and returned.
class Lending : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so no test runs
        // on a half-built profile or database.
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));

        file = cvxDatabaseTest::newFilmDatabase();
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Free");
        freeID = db.AddRecord(film);
        film.TitreVF = QStringLiteral("Lent");
        // The record is reused, so from here on it describes a film on loan; the free film was
        // added before these fields were set. Adding it also fills emprunteurs, where
        // loans(lentID) finds Ann's row.
        film.PretEnCours = QStringLiteral("OUI");
        film.Emprunteur = QStringLiteral("Ann");
        film.DateEmprunt = QStringLiteral("2020-01-02");
        // The all-zero return date marks a loan still running; PreterFilm is expected to store the
        // same value for a new loan.
        film.DateRetour = QStringLiteral("0000-00-00");
        lentID = db.AddRecord(film);
        ASSERT_GT(lentID, freeID);
        (void)sql(QStringLiteral("INSERT INTO emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) "
                                 "VALUES (%1, 'O''Neil \"Bob\" %_', '2019-05-06', '2019-06-07');")
                      .arg(freeID));
    }

    // Trimming drops the line end after the output, so results compare equal to bare values such
    // as OUI.
    [[nodiscard]] QString sql(const QString& statement) const
    {
        return cvxDatabaseTest::sqliteShell(file, statement).trimmed();
    }

    [[nodiscard]] QString loans(qint64 id) const
    {
        // Sorting in the subquery makes the rows join oldest ID first. Fields are split by | and
        // loans by ;, as in Ann|2020-01-02|0000-00-00.
        return sql(QStringLiteral("SELECT group_concat(Emprunteur || '|' || DateEmprunt || '|' || DateRetour, ';') "
                                  "FROM (SELECT * FROM emprunteurs WHERE IDFilm = %1 ORDER BY ID);")
                       .arg(id));
    }

    cvxDatabase db;
    QString file;
    qint64 freeID = 0, lentID = 0;
};

} // namespace

TEST(LendInput, BorrowerAndARealDateInTheDisplayFormat)
{
    // Day and month are read in the order the format gives, and 31/02 fails because no such day
    // exists. An empty or all-zero date is accepted, while an empty borrower is refused and a
    // single space passes.
    const struct
    {
        const char* emprunteur;
        const char* date;
        const char* format;
        bool valid;
    } cases[] = {
        {"Ann", "05/03/2024", "JJ/MM/AAAA", true},  {"Ann", "03/05/2024", "MM/JJ/AAAA", true},
        {"Ann", "2024-03-05", "AAAA-MM-JJ", true},  {"Ann", "31/02/2024", "JJ/MM/AAAA", false},
        {"Ann", "2024-03-05", "JJ/MM/AAAA", false}, {"Ann", "", "JJ/MM/AAAA", true},
        {"Ann", "00/00/0000", "JJ/MM/AAAA", true},  {"", "05/03/2024", "JJ/MM/AAAA", false},
        {" ", "05/03/2024", "JJ/MM/AAAA", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxPret::SaisieValide(QLatin1String(c.emprunteur), QLatin1String(c.date), QLatin1String(c.format)),
                  c.valid)
            << c.emprunteur << " " << c.date << " " << c.format;

    // Day 5 and month 3 are both valid as either part, so swapping them would show up as a
    // different text.
    const QDate day(2024, 3, 5);
    EXPECT_EQ(cvxPret::DateAffichee(day, QStringLiteral("JJ/MM/AAAA")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(cvxPret::DateAffichee(day, QStringLiteral("MM/JJ/AAAA")), QStringLiteral("03/05/2024"));
    EXPECT_EQ(cvxPret::DateAffichee(day, QStringLiteral("AAAA-MM-JJ")), QStringLiteral("2024-03-05"));
}

TEST_F(Lending, FilmIsLentOnceAndItsHistoryKept)
{
    // Quotes, wildcards, markup and an accented letter must all come back unchanged from the
    // database.
    const QString hostile = QStringLiteral("Zoé 'x' \"y\" %_ <b>");
    EXPECT_EQ(cvxPret::PreterFilm(db, freeID, hostile, QStringLiteral("05/03/2024"), QStringLiteral("JJ/MM/AAAA")),
              cvxPret::Resultat::Prete);
    EXPECT_EQ(sql(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(freeID)), QStringLiteral("OUI"));
    // The finished loan stays first and the new one follows, its date turned from 05/03/2024 into
    // 2024-03-05.
    EXPECT_EQ(loans(freeID), QStringLiteral("O'Neil \"Bob\" %_|2019-05-06|2019-06-07;") + hostile +
                                 QStringLiteral("|2024-03-05|0000-00-00"));

    // Lending a lent film again would overwrite its running loan.
    const QString before = loans(lentID);
    EXPECT_EQ(cvxPret::PreterFilm(db, lentID, QStringLiteral("Other"), QStringLiteral("01/01/2024"),
                                  QStringLiteral("JJ/MM/AAAA")),
              cvxPret::Resultat::DejaPrete);
    EXPECT_EQ(loans(lentID), before);
    // Pins the actual text, since two empty results would also have compared equal.
    EXPECT_EQ(before, QStringLiteral("Ann|2020-01-02|0000-00-00"));

    EXPECT_EQ(
        cvxPret::PreterFilm(db, 9999, QStringLiteral("X"), QStringLiteral("01/01/2024"), QStringLiteral("JJ/MM/AAAA")),
        cvxPret::Resultat::Introuvable);
}

TEST_F(Lending, DialogOffersTheKnownBorrowersAndTodayAndLendsOnOK)
{
    WPreterFilm dialog(db, freeID);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList offered;
    for (int i = 0; i < dialog.CBEmprunteur->count(); ++i)
        offered << dialog.CBEmprunteur->itemText(i);
    // Sorted so that the test does not depend on the order of the list.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Ann"), QStringLiteral("O'Neil \"Bob\" %_")}));
    // With no borrower chosen, OK stays disabled even though today's date is already filled in.
    EXPECT_EQ(dialog.CBEmprunteur->currentText(), QString());
    EXPECT_EQ(dialog.EFDateEmprunt->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(dialog.PBOK->isEnabled());

    QTest::keyClicks(dialog.CBEmprunteur->lineEdit(), QStringLiteral("Max"));
    EXPECT_TRUE(dialog.PBOK->isEnabled());
    // keyClicks adds to the text already there, so the field is emptied first.
    dialog.EFDateEmprunt->clear();
    QTest::keyClicks(dialog.EFDateEmprunt, QStringLiteral("32/01/2024"));
    EXPECT_FALSE(dialog.PBOK->isEnabled());
    dialog.EFDateEmprunt->clear();
    QTest::keyClicks(dialog.EFDateEmprunt, QStringLiteral("31/01/2024"));
    // A click on a disabled button does nothing, so the test stops here rather than fail later on
    // the stored loan.
    ASSERT_TRUE(dialog.PBOK->isEnabled());
    QTest::mouseClick(dialog.PBOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // The leading ; shows that Max's loan was added after the earlier one instead of replacing it.
    EXPECT_TRUE(loans(freeID).endsWith(QLatin1String(";Max|2024-01-31|0000-00-00")));
    EXPECT_EQ(sql(QStringLiteral("SELECT PretEnCours FROM films WHERE ID = %1;").arg(freeID)), QStringLiteral("OUI"));
}

TEST_F(Lending, CancelChangesNothing)
{
    const QString before =
        sql(QStringLiteral("SELECT count(*), group_concat(PretEnCours) FROM films;")) + loans(freeID);
    WPreterFilm dialog(db, freeID);
    dialog.show();
    // A typed name gives the dialog something it could save, so unchanged rows show that
    // cancelling discards it.
    QTest::keyClicks(dialog.CBEmprunteur->lineEdit(), QStringLiteral("Max"));
    QTest::mouseClick(dialog.PBAnnuler, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), group_concat(PretEnCours) FROM films;")) + loans(freeID), before);
}
