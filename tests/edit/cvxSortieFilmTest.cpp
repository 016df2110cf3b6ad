/*
 * Tests cvxSortieFilm, which checks the exit form, marks films as out and deletes films together
 * with their loans and posters. The form tests need no database. The SortieStore tests run on the
 * engines of the shared FilmStore fixture and read the tables back with plain SQL. The last tests
 * use SQLite files: one blocks a deletion with a trigger, the others start this program again as a
 * child, kill it in the middle of its work and check that no film was left half changed. Parent
 * and child share two environment variables and a marker file that says the work is under way.
 */
#include "cvxSortieFilm.h"
#include "cvxChildProcess.h"
#include "cvxFilmStoreFixture.h"
#include "cvxProfileDatabase.h"
#include "cvxTestProcess.h"
#include "cvxTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace cvxFilmStoreTest;

TEST(SortieFiche, ChecksThePriceThenTheDate)
{
    // The expected messages below are in English, so the language has to be set before the first
    // check.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    // Each message ends with a carriage return, the last one included, and the messages form one
    // string, not a list.
    const QString cr(QChar(13));
    const QString price = QStringLiteral("The 'out' price is not numeric (");
    const QString date = QStringLiteral("'Out' date is incorrect (");
    // When both fields are wrong, the price message comes first. 29/02 passes in 2024, a leap
    // year, and fails in 2023. The years 1949 and 2101 are refused although the days exist. An
    // empty date and 00/00/0000 both mean no date and pass, but with an empty format even a real
    // date is refused.
    const struct
    {
        const char* prix;
        const char* date;
        const char* format;
        QString erreurs;
    } cases[] = {
        {"0,00", "", "JJ/MM/AAAA", {}},
        {"12,50", "29/02/2024", "JJ/MM/AAAA", {}},
        {"12.50", "02/29/2024", "MM/JJ/AAAA", {}},
        {" 7 ", "2024-02-29", "AAAA-MM-JJ", {}},
        {"abc", "01/01/2020", "JJ/MM/AAAA", price + "abc)" + cr},
        {"12,5,0", "01/01/2020", "JJ/MM/AAAA", price + "12,5,0)" + cr},
        {"inf", "01/01/2020", "JJ/MM/AAAA", price + "inf)" + cr},
        {"1", "29/02/2023", "JJ/MM/AAAA", date + "29/02/2023)" + cr},
        {"1", "30/02/2024", "JJ/MM/AAAA", date + "30/02/2024)" + cr},
        {"1", "15/06/1949", "JJ/MM/AAAA", date + "15/06/1949)" + cr},
        {"1", "15/06/2101", "JJ/MM/AAAA", date + "15/06/2101)" + cr},
        {"1", "00/00/0000", "JJ/MM/AAAA", {}},
        {"x", "31/04/2020", "JJ/MM/AAAA", price + "x)" + cr + date + "31/04/2020)" + cr},
        {"1", "01/01/2020", "", date + "01/01/2020)" + cr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxSortieFilm::ControleFiche(QString::fromUtf8(c.prix), QString::fromUtf8(c.date),
                                               QString::fromUtf8(c.format)),
                  c.erreurs)
            << c.prix << ' ' << c.date;
}

TEST(SortieFiche, ReadsAPriceWithEitherSeparator)
{
    EXPECT_EQ(cvxSortieFilm::Prix(QStringLiteral("12,50")), 12.5);
    EXPECT_EQ(cvxSortieFilm::Prix(QStringLiteral("12.50")), 12.5);
    EXPECT_EQ(cvxSortieFilm::Prix(QStringLiteral("0,00")), 0.0);
    EXPECT_EQ(cvxSortieFilm::Prix(QString()), 0.0);
    EXPECT_EQ(cvxSortieFilm::Prix(QStringLiteral("-3")), -3.0);
    EXPECT_FALSE(cvxSortieFilm::Prix(QStringLiteral("abc")));
    EXPECT_FALSE(cvxSortieFilm::Prix(QStringLiteral("1 000")));
    EXPECT_FALSE(cvxSortieFilm::Prix(QStringLiteral("nan")));
}

namespace {

// Adds to the store fixture a way to insert a film with its dependent rows and a way to read its
// exit columns as one text. The tests can then compare a whole row with a single string.
class SortieStore : public FilmStore
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        FilmStore::SetUp();
    }

    // A film with a poster and, when lent, its running loan; returns its ID.
    qint64 film(const QString& title, const QString& sortie = QStringLiteral("NON"), bool lent = false)
    {
        // The old fixed time stamp and 'Old type' are traces: a test sees from them whether the
        // row was written again.
        sql(QLatin1String("INSERT INTO ") + table("films") +
            QLatin1String(" (DateHeureMAJ, TitreVF, Sortie, SortieType, PretEnCours) VALUES ('2001-02-03 04:05:06', ") +
            literal(title) + ", " + literal(sortie) + ", 'Old type', " + (lent ? "'OUI'" : "'NON'") + ");");
        // The row just inserted has the highest ID, so max(ID) finds it on either engine.
        const qint64 id = one(QLatin1String("SELECT max(ID) FROM ") + table("films") + ';').toLongLong();
        sql(QLatin1String("INSERT INTO ") + table("affiches") +
            QLatin1String(" (DateHeureMAJ, IDFilm, Type, Taille, Affiche) VALUES ('2001-02-03 04:05:06', ") +
            QString::number(id) + ", 'JPG', 3, X'FFD8FF');");
        // The loan row goes with PretEnCours = 'OUI' in the film, so the two tables agree from the
        // start.
        if (lent)
            sql(QLatin1String("INSERT INTO ") + table("emprunteurs") +
                QLatin1String(" (DateHeureMAJ, Emprunteur, DateEmprunt, IDFilm) VALUES ('2001-02-03 04:05:06', "
                              "'Bob', '2020-01-02', ") +
                QString::number(id) + ");");
        return id;
    }

    // Joins the exit columns with '|', or returns an empty text if there is no such film. The date
    // is cut to its ten characters, and the price is compared in hundredths as an integer (12.5
    // gives 1250), so the engines' ways of printing times and decimals do not matter. The name of
    // the integer type depends on the engine.
    QString exit(qint64 id)
    {
        const QList<QStringList> rows =
            sql(QLatin1String("SELECT Sortie, SortieType, SortieDestinataire, substr(SortieDate, 1, 10), "
                              "CAST(SortiePrix * 100 AS ") +
                (mariadb() ? "SIGNED" : "INTEGER") + QLatin1String("), PretEnCours FROM ") + table("films") +
                QLatin1String(" WHERE ID = ") + QString::number(id) + ';');
        return rows.isEmpty() ? QString() : rows.first().join(QLatin1Char('|'));
    }
};

} // namespace

TEST_P(SortieStore, MarksFilmsOutByTheRulesOfTheBox)
{
    // Without the box, a film is marked when Sortie is "NON" in either case; another value such as
    // "OUI" or "Peut-être" is ignored and the row stays as it was. With the box, films holding
    // "OUI" or an empty value are marked too, and old exit values are overwritten. The last column
    // of after is PretEnCours, which stays "OUI" for a lent film: marking a film as out does not
    // end its loan.
    const struct
    {
        const char* sortie;
        bool lent;
        bool box;
        cvxSortieFilm::Resultat result;
        const char* after;
    } cases[] = {
        {"NON", false, false, cvxSortieFilm::Resultat::Marque, "OUI|Sold|Ann|2024-03-09|1250|NON"},
        {"non", false, false, cvxSortieFilm::Resultat::Marque, "OUI|Sold|Ann|2024-03-09|1250|NON"},
        {"OUI", false, false, cvxSortieFilm::Resultat::Ignore, "OUI|Old type||0000-00-00|0|NON"},
        {"OUI", false, true, cvxSortieFilm::Resultat::Marque, "OUI|Sold|Ann|2024-03-09|1250|NON"},
        {"Peut-être", false, false, cvxSortieFilm::Resultat::Ignore, "Peut-être|Old type||0000-00-00|0|NON"},
        {"", false, true, cvxSortieFilm::Resultat::Marque, "OUI|Sold|Ann|2024-03-09|1250|NON"},
        {"NON", true, false, cvxSortieFilm::Resultat::Marque, "OUI|Sold|Ann|2024-03-09|1250|OUI"},
    };
    for (const auto& c : cases) {
        const qint64 id = film(QStringLiteral("Film"), QString::fromUtf8(c.sortie), c.lent);
        const cvxSortieFilm::ValeursSortie v{QStringLiteral("Sold"),       QStringLiteral("Ann"),
                                             QStringLiteral("09/03/2024"), QStringLiteral("12,50"),
                                             QStringLiteral("JJ/MM/AAAA"), c.box};
        cvxError erreur;
        EXPECT_EQ(cvxSortieFilm::MarquerFilm(db, id, v, erreur), c.result) << c.sortie << ' ' << c.box;
        EXPECT_EQ(exit(id), QString::fromUtf8(c.after)) << c.sortie << ' ' << c.box;
        const QString stamp = one(QLatin1String("SELECT DateHeureMAJ FROM ") + table("films") +
                                  QLatin1String(" WHERE ID = ") + QString::number(id) + ';');
        // Compares two conditions: the old time stamp must remain if the film was ignored and must
        // be gone if it was marked.
        EXPECT_EQ(stamp.startsWith(QLatin1String("2001-02-03")), c.result == cvxSortieFilm::Resultat::Ignore);
        // The poster and the loan stay as stored.
        EXPECT_EQ(count("affiches", QLatin1String("IDFilm = ") + QString::number(id)), 1);
        EXPECT_EQ(count("emprunteurs",
                        QLatin1String("IDFilm = ") + QString::number(id) + QLatin1String(" AND Emprunteur = 'Bob'")),
                  c.lent ? 1 : 0);
    }
}

TEST_P(SortieStore, AnEmptyPriceAndNoDateStoreZeroAndNoDate)
{
    const qint64 id = film(QStringLiteral("Film"));
    cvxError erreur;
    ASSERT_EQ(cvxSortieFilm::MarquerFilm(
                  db, id, {QStringLiteral("Gift"), {}, {}, {}, QStringLiteral("JJ/MM/AAAA"), false}, erreur),
              cvxSortieFilm::Resultat::Marque);
    // The empty price became 0 and the empty date became the zero date, so neither field blocks
    // the marking.
    EXPECT_EQ(exit(id), QStringLiteral("OUI|Gift||0000-00-00|0|NON"));
}

TEST_P(SortieStore, AFilmThatIsGoneIsAFailure)
{
    // No film was inserted, so ID 4242 does not exist. This must come back as Echec with an error
    // text, not as Ignore, which stands for a film that was found and left alone.
    cvxError erreur;
    EXPECT_EQ(cvxSortieFilm::MarquerFilm(db, 4242, {}, erreur), cvxSortieFilm::Resultat::Echec);
    EXPECT_FALSE(erreur.isEmpty());
}

TEST_P(SortieStore, DeletesTheChosenFilmsWithTheirLoansAndPosters)
{
    QList<qint64> ids;
    for (int i = 0; i < 10; ++i)
        ids << film(QStringLiteral("F%1").arg(i), QStringLiteral("NON"), i % 2 == 0);
    // Films with an even index are lent, so there are five loans. Indexes 2 and 8 are lent and 5
    // is not: deleting the three leaves 7 films, 7 posters and 5 - 2 = 3 loans.
    const QList<qint64> chosen = {ids.at(2), ids.at(5), ids.at(8)};
    QStringList progress;
    cvxSortieFilm::HooksSuppression hooks;
    hooks.progression = [&progress](qint64 i, qint64 n) {
        progress << QStringLiteral("%1/%2").arg(i).arg(n);
    };
    const auto bilan = cvxSortieFilm::SupprimerFilms(profile(), chosen, hooks);
    EXPECT_EQ(bilan.supprimes, chosen);
    EXPECT_EQ(bilan.echecs, 0);
    // The hook is called before each film with the number already handled, so it starts at 0/3 and
    // there is no call with 3/3.
    EXPECT_EQ(progress, QStringList({"0/3", "1/3", "2/3"}));
    EXPECT_EQ(count("films"), 7);
    EXPECT_EQ(count("affiches"), 7);
    EXPECT_EQ(count("emprunteurs"), 3);
    const QString in = QStringLiteral("(%1, %2, %3)").arg(chosen.at(0)).arg(chosen.at(1)).arg(chosen.at(2));
    EXPECT_EQ(count("films", QLatin1String("ID IN ") + in), 0);
    // Looks for rows whose film is gone. The totals above could be right even if the wrong rows
    // had been deleted.
    EXPECT_EQ(count("affiches", QLatin1String("IDFilm NOT IN (SELECT ID FROM ") + table("films") + ')'), 0);
    EXPECT_EQ(count("emprunteurs", QLatin1String("IDFilm NOT IN (SELECT ID FROM ") + table("films") + ')'), 0);
}

TEST_P(SortieStore, StopEndsTheDeletionAfterTheFilmAtHand)
{
    QList<qint64> ids;
    for (int i = 0; i < 6; ++i)
        ids << film(QStringLiteral("F%1").arg(i));
    // Counts the progress calls, and the cancel hook answers true from the second one on. Two
    // films must still be deleted, because the film already announced is finished first. A stop
    // between that call and its deletion would leave only one in the list.
    qint64 seen = 0;
    cvxSortieFilm::HooksSuppression hooks;
    hooks.progression = [&seen](qint64, qint64) {
        ++seen;
    };
    hooks.cancelled = [&seen] {
        return seen >= 2;
    };
    const auto bilan = cvxSortieFilm::SupprimerFilms(profile(), ids, hooks);
    EXPECT_EQ(bilan.supprimes, ids.mid(0, 2));
    EXPECT_EQ(count("films"), 4);
}

TEST_P(SortieStore, AnUnreachableDatabaseFailsEveryFilm)
{
    // Each engine needs its own way to fail: a wrong password for MariaDB, a file name that leads
    // to no database for SQLite. SQLite can create a missing file on opening, which must not
    // happen here. The failed connection counts as one failure per requested film, so echecs is 2.
    cvxProfileDatabase p = profile();
    if (mariadb())
        p.password = QStringLiteral("wrong");
    else
        p.filename = cvxTest::tempPath(QStringLiteral("missing.data"));
    const auto bilan = cvxSortieFilm::SupprimerFilms(p, {1, 2}, {});
    EXPECT_TRUE(bilan.supprimes.isEmpty());
    EXPECT_EQ(bilan.echecs, 2);
    EXPECT_FALSE(bilan.premiereErreur.isEmpty());
}

// Gives the TEST_P tests above their engines; without it gtest has no parameter to run them with.
CVX_FILM_STORE_ENGINES(SortieStore);

TEST(SortieDeletionFailure, AFilmThatCannotBeDeletedStaysWholeAndIsReported)
{
    // The trigger aborts the deletion of film 2, and the run must go on to film 3 after it. Film 2
    // has a loan and a poster, so the test can see whether their removal is undone when the film
    // itself cannot be deleted. The IDs 1 to 3 rely on the new database numbering its films from
    // 1.
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxTest::sqliteShell(file, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('A'), ('B'), ('C');"
                                              "INSERT INTO emprunteurs (Emprunteur, IDFilm) VALUES ('Bob', 2);"
                                              "INSERT INTO affiches (IDFilm, Affiche) VALUES (2, X'FF');"
                                              "CREATE TRIGGER keep BEFORE DELETE ON films WHEN old.ID = 2 "
                                              "BEGIN SELECT RAISE(ABORT, 'kept by the test'); END;"));
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = file;
    const auto bilan = cvxSortieFilm::SupprimerFilms(p, {1, 2, 3}, {});
    EXPECT_EQ(bilan.supprimes, QList<qint64>({1, 3}));
    EXPECT_EQ(bilan.echecs, 1);
    // The engine's own message must reach the report, so the text raised by the trigger is looked
    // for in it.
    EXPECT_TRUE(bilan.premiereErreur.text().contains(QLatin1String("kept by the test")))
        << bilan.premiereErreur.text().toStdString();
    // Its loan and poster went back with it.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT (SELECT count(*) FROM films) || ' ' || "
                                                        "(SELECT count(*) FROM emprunteurs WHERE IDFilm = 2) || ' ' || "
                                                        "(SELECT count(*) FROM affiches WHERE IDFilm = 2);"))
                  .trimmed(),
              QStringLiteral("1 1 1"));
}

namespace {

// 200 films, every other one lent, each with a poster.
QString killFixture()
{
    // The IDs are set to 1 to 200, which allIds() and the marking loops rely on. Even IDs are
    // lent, which makes 100 loans. Each poster holds 20000 bytes, so deleting one touches several
    // database pages and not just a single row.
    const QString file = cvxDatabaseTest::newFilmDatabase();
    cvxTest::sqliteShell(file,
                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                        "INSERT INTO films (ID, TitreVF, Sortie, PretEnCours) "
                                        "SELECT i, 'F' || i, 'NON', CASE i % 2 WHEN 0 THEN 'OUI' ELSE 'NON' END FROM n;"
                                        "INSERT INTO affiches (IDFilm, Affiche) SELECT ID, zeroblob(20000) FROM films;"
                                        "INSERT INTO emprunteurs (Emprunteur, DateEmprunt, IDFilm) "
                                        "SELECT 'Bob', '2020-01-01', ID FROM films WHERE PretEnCours = 'OUI';"));
    return file;
}

QList<qint64> allIds()
{
    QList<qint64> ids;
    for (qint64 i = 1; i <= 200; ++i)
        ids << i;
    return ids;
}

// The stored forms of these values are repeated in the SQL of KilledMarkingLeavesWholeFilms, so
// both have to change together. The price 3.5 is exact in binary and can be compared with = there.
// The final false leaves films that are already out untouched.
cvxSortieFilm::ValeursSortie killValues()
{
    return {QStringLiteral("Sold"), QStringLiteral("Ann"),        QStringLiteral("09/03/2024"),
            QStringLiteral("3,5"),  QStringLiteral("JJ/MM/AAAA"), false};
}

// Starts this program's child test on the file, and kills it once it is well into its run.
void killChild(const char* test, const QString& file)
{
    // The child creates this file when it reaches its 20th film, and the parent waits up to 60
    // seconds for it. Killing earlier could hit the child before it had written anything. The
    // function returns void because the ASSERT macros need that.
    const QString marker = cvxTest::tempPath(QStringLiteral("marker"));
    cvxTest::Process child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CVX_SORTIE_KILL_DB"), file);
    env.insert(QStringLiteral("CVX_SORTIE_KILL_MARKER"), marker);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments(test));
    ASSERT_TRUE(child.waitForStarted());
    // Past the marker the child goes on deleting or marking again and again until it is killed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 60000));
    ::kill(pid_t(child.processId()), SIGKILL);
    // CrashExit shows that the signal ended the child and that it did not stop by itself. SIGKILL
    // cannot be caught, so the child has no chance to roll back or close the file. SQLite drops
    // the unfinished transaction when the file is next opened, which the integrity check does
    // first.
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
}

// Reads the two paths that killChild puts in the environment. It returns false when the database
// path is missing, which stops a child test that was not started by killChild before it touches a
// file.
bool childRun(QString& file, QString& marker)
{
    file = qEnvironmentVariable("CVX_SORTIE_KILL_DB");
    marker = qEnvironmentVariable("CVX_SORTIE_KILL_MARKER");
    return !file.isEmpty();
}

} // namespace

// The runs that the tests below kill; they run only as those tests' child processes.
CVX_TEST_CHILD(SortieKillDeletionChild)
{
    QString file, marker;
    ASSERT_TRUE(childRun(file, marker));
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = file;
    cvxSortieFilm::HooksSuppression hooks;
    // At i == 20 twenty films have been handled, and the marker tells the parent so. From there
    // each call waits 2 ms, so the remaining 180 films take at least 360 ms and the kill can land
    // among them.
    hooks.progression = [marker](qint64 i, qint64) {
        if (i == 20)
            (void)cvxTest::writeFile(marker, "20");
        if (i >= 20)
            QThread::msleep(2);
    };
    for (;;) // again and again, so that the kill finds it at work
        (void)cvxSortieFilm::SupprimerFilms(p, allIds(), hooks);
}

CVX_TEST_CHILD(SortieKillMarkingChild)
{
    QString file, marker;
    ASSERT_TRUE(childRun(file, marker));
    // MarquerFilm works on a connection that the caller opens and keeps, whereas SupprimerFilms is
    // given a profile.
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    cvxSortieFilm::ValeursSortie v = killValues();
    // From the second round on the films are already out. Without this they would be ignored, and
    // the kill would find a child that no longer writes.
    v.utiliserPourDejaSortis = true;
    for (qint64 round = 0;; ++round) {
        for (qint64 id = 1; id <= 200; ++id) {
            // The marker is written once, in the first round, when 19 films have been marked.
            if (round == 0 && id == 20)
                (void)cvxTest::writeFile(marker, "20");
            cvxError erreur;
            (void)cvxSortieFilm::MarquerFilm(db, id, v, erreur);
        }
    }
}

TEST(SortieKill, KilledDeletionLeavesWholeFilms)
{
    const QString file = killFixture();
    killChild("SortieKillDeletionChild", file);
    const QString left = cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films;")).trimmed();
    // Shows that the kill came after deletions had been stored; with 200 films left, the checks
    // below would prove nothing.
    EXPECT_LT(left.toInt(), 200);
    // Counts four kinds of broken film, in this order: a poster without its film, a loan without
    // its film, a film without its poster, and a film marked as lent without a loan. simplified()
    // puts the four result lines on one line, parted by spaces.
    EXPECT_EQ(cvxTest::sqliteShell(
                  file, QStringLiteral("SELECT count(*) FROM affiches WHERE IDFilm NOT IN (SELECT ID FROM films);"
                                       "SELECT count(*) FROM emprunteurs WHERE IDFilm NOT IN "
                                       "(SELECT ID FROM films);"
                                       "SELECT count(*) FROM films WHERE ID NOT IN (SELECT IDFilm FROM affiches);"
                                       "SELECT count(*) FROM films WHERE PretEnCours = 'OUI' AND ID NOT IN "
                                       "(SELECT IDFilm FROM emprunteurs);"))
                  .simplified(),
              QStringLiteral("0 0 0 0"));
    // The same command again finishes the cut run.
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = file;
    // The list again holds all 200 IDs, including films the killed run has already deleted. These
    // must not count as failures, so a cut run can be repeated with the same list.
    const auto bilan = cvxSortieFilm::SupprimerFilms(p, allIds(), {});
    EXPECT_EQ(bilan.echecs, 0);
    EXPECT_EQ(cvxTest::sqliteShell(
                  file, QStringLiteral("SELECT (SELECT count(*) FROM films) + (SELECT count(*) FROM affiches)"
                                       " + (SELECT count(*) FROM emprunteurs);"))
                  .trimmed(),
              QStringLiteral("0"));
}

TEST(SortieKill, KilledMarkingLeavesWholeFilms)
{
    // The query after the kill counts films that are neither untouched nor fully marked, so a row
    // with only some of the new values would show up. The 200 posters and 100 loans must still be
    // there, since marking does not remove them.
    const QString file = killFixture();
    killChild("SortieKillMarkingChild", file);
    // Each film holds all its exit values or none of them.
    EXPECT_EQ(cvxTest::sqliteShell(
                  file, QStringLiteral("SELECT count(*) FROM films WHERE NOT ("
                                       "(Sortie = 'NON' AND SortieType = '' AND SortiePrix = 0) OR "
                                       "(Sortie = 'OUI' AND SortieType = 'Sold' AND SortieDestinataire = 'Ann' "
                                       "AND SortieDate LIKE '2024-03-09%' AND SortiePrix = 3.5));"
                                       "SELECT count(*) FROM affiches;"
                                       "SELECT count(*) FROM emprunteurs;"))
                  .simplified(),
              QStringLiteral("0 200 100"));
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
    for (qint64 id = 1; id <= 200; ++id) {
        cvxError erreur;
        // The box is off here, so films marked before the kill may be ignored and the others are
        // marked. Both results are fine; only Echec is not.
        EXPECT_NE(cvxSortieFilm::MarquerFilm(db, id, killValues(), erreur), cvxSortieFilm::Resultat::Echec);
    }
    // After the second pass each film is out, whichever of the two runs marked it.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE Sortie = 'OUI';")).trimmed(),
              QStringLiteral("200"));
}
