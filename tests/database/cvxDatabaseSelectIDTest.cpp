/*
 * Runs film searches through cvxDatabase on SQLite and on MariaDB and compares the IDs found with
 * those of SQL written by hand. The table returned by cases() pairs each search with its query,
 * and the first test sends every row through both SelectID and SelectAndFillList on one database
 * object. The other two tests cover a null search, an object with no connection, a dropped table,
 * and text full of SQL special characters. Each test builds its own Fixture from the engine
 * parameter, so what one test does to its tables is meant to stay there.
 */
#include "cvxFilmListRow.h"
#include "cvxSearchTestSupport.h"

using namespace cvxSearchTest;

namespace {

// One row of the table: a search and what it must find. Rows are filled by position, so the order
// of the fields counts; a row that sets skipped but needs no MySQL query has to pass nullptr in
// between.
struct Case
{
    // Shown with a failed check, which is the only way to tell which row of the loop it came from.
    const char* name;
    // Each one holds a type key, a column, an operator and then no value, one or two: "Est vide"
    // takes none, "Est entre" takes both bounds. Their order matters because skipped refers to
    // them by position.
    std::vector<Criterion> criteria;
    // "OR" counts in any letter case, and any other word joins as AND: the row with "XOR" expects
    // Genre = 'Drame' AND Note >= 8.
    const char* logical;
    // When false, films with Sortie = 'OUI' are left out, unless a criterion asks about Sortie
    // itself: the row on Sortie "Est vrai" passes false and still expects exactly those films.
    bool includeOut;
    // A hand-written query of the films the search must find, one row per match.
    const char* expected;
    // Where MySQL finds more: its collation and the accent folding make "e" match "é".
    const char* expectedMySQL = nullptr;
    // Positions, counted from 0, of the criteria that the search must report as left out. With
    // five criteria and {0, 1, 2, 4}, only the fourth, Genre equal to Drame, takes part.
    QList<qint64> skipped = {};
};

// Every value type with each of its operators, joining words, loan columns, and what a search
// leaves out.
const std::vector<Case>& cases()
{
    // The names in braces are no SQL; the fixture has to replace them before a query runs. Some
    // queries are shorter than the search they stand for and hold only for suitable test films:
    // the "a_b" row has no condition on Sortie although films taken out are excluded, so a film
    // titled a_b with Sortie = 'OUI' would break it. "SELECT 17" likewise ties its row to the film
    // with that ID. Check these rows when changing the test data. Spaces count in text, where 'le
    // ' is three characters long, but not around a number, where " 61 " means 61.
    static const std::vector<Case> table = {
        {"empty search: films taken out left out", {}, "AND", false, "SELECT ID FROM {films} WHERE Sortie <> 'OUI'"},
        {"empty search, films taken out too", {}, "AND", true, "SELECT ID FROM {films}"},

        {"text contains",
         {{"Texte", "TitreVF", "Contient", "homme"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE instr(TitreVF, 'homme') > 0 AND Sortie <> 'OUI'"},
        {"text does not contain: NULL left out",
         {{"Texte", "Synopsis", "Ne contient pas", "ou"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Synopsis IS NOT NULL AND instr(lower(Synopsis), 'ou') = 0 AND Sortie <> 'OUI'"},
        {"text starts with",
         {{"Texte", "TitreVF", "Commence par", "le "}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE lower(substr(TitreVF, 1, 3)) = 'le ' AND Sortie <> 'OUI'"},
        {"text ends with",
         {{"Texte", "TitreVF", "Fini par", "NOEL"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE lower(substr(TitreVF, -4)) = 'noel' AND Sortie <> 'OUI'"},
        {"text equal: the whole value, letter case ignored",
         {{"Texte", "TitreVF", "Est égal à", "cafe noel"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE lower(TitreVF) = 'cafe noel' AND Sortie <> 'OUI'"},
        {"text equal: _ stands for itself",
         {{"Texte", "TitreVF", "Est égal à", "a_b"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE TitreVF = 'a_b'"},
        {"text contains: % stands for itself",
         {{"Texte", "TitreVF", "Contient", "50%"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE instr(TitreVF, '50%') > 0"},
        {"text contains: _ stands for itself",
         {{"Texte", "TitreVF", "Contient", "_"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE instr(TitreVF, '_') > 0"},
        {"text starts with: the escape character stands for itself",
         {{"Texte", "TitreVF", "Commence par", "wow!"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE lower(substr(TitreVF, 1, 4)) = 'wow!'"},
        {"text contains: a backslash stands for itself",
         {{"Texte", "MediaChemin", "Contient", "\\films\\"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE instr(MediaChemin, '\\films\\') > 0"},
        {"text empty: NULL or nothing",
         {{"Texte", "Synopsis", "Est vide"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE (Synopsis IS NULL OR Synopsis = '') AND Sortie <> 'OUI'"},
        {"text not empty",
         {{"Texte", "Synopsis", "N'est pas vide"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Synopsis <> '' AND Sortie <> 'OUI'"},
        {"text with accents",
         {{"Texte", "TitreVF", "Contient", "Café"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE instr(TitreVF, 'Café') > 0",
         "SELECT ID FROM {films} WHERE TitreVF LIKE '%cafe%'"},

        {"number equal",
         {{"Numerique", "Note", "Est égal à", "9"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Note = 9 AND Sortie <> 'OUI'"},
        {"number different",
         {{"Numerique", "Note", "Est différent de", "6"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Note <> 6 AND Sortie <> 'OUI'"},
        {"number at least: the bound included",
         {{"Numerique", "Duree", "Est plus grand que", "110"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Duree >= 110 AND Sortie <> 'OUI'"},
        {"number at most: the bound included",
         {{"Numerique", "Duree", "Est plus petit que", " 61 "}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Duree <= 61 AND Sortie <> 'OUI'"},
        {"number between: both bounds included",
         {{"Numerique", "Annee", "Est entre", "1990", "1999"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Annee BETWEEN '1990' AND '1999' AND Sortie <> 'OUI'"},
        {"number with decimals",
         {{"Numerique", "EntreePrix", "Est plus petit que", "9.99"}},
         "AND",
         true,
         "SELECT ID FROM {films} WHERE EntreePrix <= 9.99"},
        {"film ID from a number on, the film itself included",
         {{"Numerique", "ID", "Est plus grand que", "15"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE ID >= 15 AND Sortie <> 'OUI'"},
        {"a value that is no number: that criterion left out",
         {{"Numerique", "Note", "Est égal à", "huit"}, {"Texte", "Genre", "Est égal à", "Drame"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Genre = 'Drame' AND Sortie <> 'OUI'",
         nullptr,
         {0}},

        {"date equal: the time of the value cut off",
         {{"Date", "EntreeDate", "Est égal à", "2024-03-15 10:00"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE EntreeDate = '2024-03-15'"},
        {"date equal: a date-and-time column over the whole day",
         {{"Date", "DateHeureMAJ", "Est égal à", "2024-03-15"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE substr(DateHeureMAJ, 1, 10) = '2024-03-15'"},
        {"date different: films without a date included",
         {{"Date", "EntreeDate", "Est différent de", "2024-03-15"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE EntreeDate <> '2024-03-15' AND Sortie <> 'OUI'"},
        {"date from a day on",
         {{"Date", "EntreeDate", "Est plus grand que", "2024-03-15"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE EntreeDate >= '2024-03-15'"},
        {"date up to a day: films without a date included",
         {{"Date", "EntreeDate", "Est plus petit que", "2010-05-05"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE EntreeDate <= '2010-05-05' AND Sortie <> 'OUI'"},
        {"date between two whole days",
         {{"Date", "DateHeureMAJ", "Est entre", "2024-03-14", "2024-03-15"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE substr(DateHeureMAJ, 1, 10) BETWEEN '2024-03-14' AND '2024-03-15'"},

        {"flag true",
         {{"Booléen", "FilmVu", "Est vrai"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE FilmVu = 'OUI' AND Sortie <> 'OUI'"},
        {"flag false",
         {{"Booléen", "FilmVu", "Est faux"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE FilmVu = 'NON' AND Sortie <> 'OUI'"},
        {"any other type key is a flag",
         {{"Flag", "PretEnCours", "Est vrai"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE PretEnCours = 'OUI' AND Sortie <> 'OUI'"},
        {"a criterion on Sortie lists the films taken out",
         {{"Booléen", "Sortie", "Est vrai"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Sortie = 'OUI'"},

        {"borrower: current loans only",
         {{"Texte", "Emprunteur", "Est égal à", "Paul"}},
         "AND",
         false,
         "SELECT f.ID FROM {films} f JOIN {emprunteurs} e ON e.ID = {current_loan} "
         "WHERE e.Emprunteur = 'Paul' AND f.Sortie <> 'OUI'"},
        {"a film lent twice at once: found once, by its latest borrower only",
         {{"Texte", "Emprunteur", "Est égal à", "Anne"}, {"Texte", "Emprunteur", "Est égal à", "Luc"}},
         "OR",
         false,
         "SELECT 17"},
        {"borrower OR title: films not lent still found",
         {{"Texte", "TitreVF", "Contient", "Mépris"}, {"Texte", "Emprunteur", "Commence par", "A"}},
         "OR",
         false,
         "SELECT f.ID FROM {films} f LEFT JOIN {emprunteurs} e ON e.ID = {current_loan} "
         "WHERE (instr(f.TitreVF, 'Mépris') > 0 OR substr(e.Emprunteur, 1, 1) = 'A') AND f.Sortie <> 'OUI'"},
        {"loan date beside the film columns that the loans have too",
         {{"Date", "DateEmprunt", "Est plus petit que", "2024-01-01"},
          {"Date", "DateHeureMAJ", "Est plus grand que", "2021-05-04"},
          {"Numerique", "ID", "Est plus grand que", "2"}},
         "AND",
         true,
         "SELECT f.ID FROM {films} f JOIN {emprunteurs} e ON e.ID = {current_loan} "
         "WHERE e.DateEmprunt <= '2024-01-01' AND f.DateHeureMAJ >= '2021-05-04' AND f.ID > 1"},

        {"three criteria joined by OR",
         {{"Texte", "Genre", "Est égal à", "Drame"},
          {"Numerique", "Note", "Est plus grand que", "9"},
          {"Booléen", "FilmVu", "Est vrai"}},
         "OR",
         false,
         "SELECT ID FROM {films} WHERE (Genre = 'Drame' OR Note >= 9 OR FilmVu = 'OUI') AND Sortie <> 'OUI'"},
        {"joining word and keys in any letter case",
         {{"texte", "genre", "EST ÉGAL À", "Western"}, {"TEXTE", "GENRE", "est égal à", "Musical"}},
         "or",
         true,
         "SELECT ID FROM {films} WHERE Genre IN ('Western', 'Musical')"},
        {"any other joining word is AND",
         {{"Texte", "Genre", "Est égal à", "Drame"}, {"Numerique", "Note", "Est plus grand que", "8"}},
         "XOR",
         true,
         "SELECT ID FROM {films} WHERE Genre = 'Drame' AND Note >= 8"},
        {"six criteria, as a saved file may hold",
         {{"Texte", "TitreVF", "N'est pas vide"},
          {"Numerique", "Note", "Est plus grand que", "1"},
          {"Numerique", "Duree", "Est plus grand que", "1"},
          {"Numerique", "Annee", "Est plus petit que", "2019"},
          {"Texte", "Support", "Est égal à", "DVD"},
          {"Booléen", "FilmVu", "Est faux"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Note >= 1 AND Duree >= 1 AND Annee <= '2019' AND Support = 'DVD' "
         "AND FilmVu = 'NON' AND Sortie <> 'OUI'"},

        {"criteria that can't be used are left out with their joining word",
         {{"Texte", "DateRetour", "Est égal à", "0000-00-00"},
          {"Texte", "TitreVF", "Est vrai"},
          {"Numerique", "Note", "Est vide"},
          {"Texte", "Genre", "Est égal à", "Drame"},
          {"Date", "EntreeDate", "Contient", "2024"}},
         "OR",
         false,
         "SELECT ID FROM {films} WHERE Genre = 'Drame' AND Sortie <> 'OUI'",
         nullptr,
         {0, 1, 2, 4}},
        {"a search of unusable criteria alone lists as an empty one",
         {{"Texte", "TitreVF) OR (1=1", "Contient", "x"}, {"Booléen", "Sortie", "Est peut-être"}},
         "AND",
         false,
         "SELECT ID FROM {films} WHERE Sortie <> 'OUI'",
         nullptr,
         {0, 1}},
    };
    // The table is static, so it is built on the first call and the reference stays valid for the
    // callers.
    return table;
}

// Adds nothing to EngineTest but a name of its own, which ties the tests below to the list of
// engines at the end.
class SelectID : public EngineTest
{
};

} // namespace

// All rows run in turn on the same database object, so each also checks that the IDs, error code
// and skipped positions of the row before are replaced. For example, a row with no skipped
// criteria that follows one with {0} must report an empty list.
TEST_P(SelectID, FindsWhatTheHandWrittenQueryFinds)
{
    Fixture fixture(GetParam());
    cvxDatabase& db = fixture.db();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const cvxDBSearch search = makeSearch(c.criteria, c.logical, c.includeOut);
        // Only MariaDB uses the second query, and only where a row has one. For "Café", SQLite is
        // held to titles with that exact text, while MariaDB is held to LIKE '%cafe%', which its
        // collation may match more widely.
        const char* expectedQuery = GetParam() == Engine::MariaDB && c.expectedMySQL ? c.expectedMySQL : c.expected;
        // The queries have no ORDER BY, so both sides are sorted before they are compared, and the
        // order of the found IDs is not tested here. The text is read as UTF-8 because of the
        // accents in it.
        const QList<qint64> expected = sorted(fixture.ids(QString::fromUtf8(expectedQuery)));

        // A failure here ends the whole test, not just this row, since the lists checked next
        // would mean nothing. The EXPECT checks let the remaining rows run.
        ASSERT_TRUE(db.SelectID(&search)) << db.errorMessage().toStdString();
        EXPECT_EQ(db.errorCode(), 0);
        EXPECT_EQ(sorted(db.IDList()), expected);
        // Guards against repeats: film 17, lent to two people at once, must give a count of 1,
        // where a plain join with its loans would give 2.
        EXPECT_EQ(db.Count(), expected.size());
        // Compared without sorting, so the positions must come in the order the row gives them.
        EXPECT_EQ(db.SkippedCriteria(), c.skipped);

        // The list finds the same films, once each.
        QList<cvxFilmListRow> rows;
        // Refills the same ID list as SelectID, which is why the checks below read db again and
        // not rows.
        db.SelectAndFillList(rows, {}, &search, cvxListSettings::FromProfile());
        // No result is taken from the call above, so the error code is what shows whether it
        // worked.
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(sorted(db.IDList()), expected);
        EXPECT_EQ(db.SkippedCriteria(), c.skipped);
    }
}

// The steps depend on their order: the dropped table comes last because the fixture's loans are
// gone after it.
TEST_P(SelectID, WithoutSearchEveryFilmWithoutConnectionNothingChanges)
{
    Fixture fixture(GetParam());
    cvxDatabase& db = fixture.db();
    // A null search is not the same as an empty one: it also lists the films taken out, so the
    // query to match has no WHERE at all.
    ASSERT_TRUE(db.SelectID(nullptr));
    EXPECT_EQ(sorted(db.IDList()), sorted(fixture.ids(QStringLiteral("SELECT ID FROM {films}"))));

    // The list the caller holds is the object's own, refilled in place.
    const QList<qint64>& held = db.IDList();
    // Only the criteria are given here. The defaults of makeSearch must leave out the films taken
    // out, as the query below asks for Sortie = 'NON'.
    const cvxDBSearch seen = makeSearch({{"Booléen", "FilmVu", "Est vrai"}});
    ASSERT_TRUE(db.SelectID(&seen));
    // Reads through the reference taken before the second search. It would miss the new IDs if
    // SelectID put them in another list object, so callers may keep the reference between
    // searches.
    EXPECT_EQ(sorted(held), sorted(fixture.ids(QStringLiteral("SELECT ID FROM {films} WHERE FilmVu = 'OUI' AND "
                                                              "Sortie = 'NON'"))));

    cvxDatabase never;
    // With no connection the call returns false while the error code stays 0, so a caller has to
    // look at the return value and can't rely on the code alone.
    EXPECT_FALSE(never.SelectID(&seen));
    EXPECT_EQ(never.Count(), 0);
    EXPECT_EQ(never.errorCode(), 0);

    // A database whose tables went away: the engine's error, and no IDs left from before.
    fixture.run(QStringLiteral("DROP TABLE {emprunteurs}"));
    // The criterion is on a loan column, so the search has to read the table just dropped.
    const cvxDBSearch lent = makeSearch({{"Texte", "Emprunteur", "N'est pas vide"}});
    EXPECT_FALSE(db.SelectID(&lent));
    EXPECT_NE(db.errorCode(), 0);
    EXPECT_FALSE(db.errorMessage().isEmpty());
    // The search for seen films filled the list earlier on this object; a failed search must empty
    // it, or the caller would take old IDs for results.
    EXPECT_EQ(db.Count(), 0);
}

// Values that would break a statement they were pasted into find what they say and change nothing.
TEST_P(SelectID, HostileValuesFindWhatTheySay)
{
    Fixture fixture(GetParam());
    cvxDatabase& db = fixture.db();
    // One row with both row counts. Running it again at the end shows that both tables still exist
    // and hold as many rows as before.
    const QString counts =
        QStringLiteral("SELECT (SELECT count(*) FROM {films}), (SELECT count(*) FROM {emprunteurs})");
    const QString before = fixture.run(counts);

    // Each value holds something with a meaning in SQL or in a LIKE pattern: quotes, the wildcards
    // % and _, a backslash, the escape character !, a comment start or the end of a statement. In
    // the source "\\'" is two characters, a backslash and a quote.
    const char* const values[] = {"'",  "''", "%", "_", "\\",          "'; DROP TABLE films; --", "\\'", "%' OR '1'='1",
                                  "\"", "--", ";", "!", "C:\\films\\x"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const QString text = QString::fromUtf8(value);
        // Doubles each quote, so that a single ' becomes the literal ''''. The replacement works
        // on a copy because text is needed unchanged below. Backslashes are not doubled, so the
        // query relies on the fixture's connection reading them as plain characters.
        const QString literal =
            QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        // instr gives no meaning to % or _, so the value "%" must find only titles with a percent
        // sign in them, where an unescaped LIKE would match every title.
        const QList<qint64> expected = sorted(fixture.ids(
            QLatin1String("SELECT ID FROM {films} WHERE instr(TitreVF, ") + literal + QLatin1String(") > 0")));

        // Films taken out are included in all three searches of this loop, since the queries they
        // are compared with don't look at Sortie.
        const cvxDBSearch contains = makeSearch({{"Texte", "TitreVF", "Contient", value}}, "AND", true);
        ASSERT_TRUE(db.SelectID(&contains)) << db.errorMessage().toStdString();
        EXPECT_EQ(sorted(db.IDList()), expected);

        // The same value as a whole title, which goes through another operator than "Contient" and
        // so needs its own check.
        const cvxDBSearch equal = makeSearch({{"Texte", "TitreVF", "Est égal à", value}}, "AND", true);
        ASSERT_TRUE(db.SelectID(&equal)) << db.errorMessage().toStdString();
        EXPECT_EQ(sorted(db.IDList()),
                  sorted(fixture.ids(QLatin1String("SELECT ID FROM {films} WHERE TitreVF = ") + literal)));

        QList<cvxFilmListRow> rows;
        const cvxDBSearch all = makeSearch({}, "AND", true);
        // Here the value is passed as the filter text on TitreVF and not as a criterion. The
        // search has no criteria and includes the films taken out, so the filter alone narrows the
        // list.
        db.SelectAndFillList(rows, {}, &all, cvxListSettings::FromProfile(), text, QStringLiteral("TitreVF"));
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        // Compared as distinct IDs, so this step checks which films are found and not how often
        // each is listed.
        EXPECT_EQ(distinct(db.IDList()), distinct(expected));
    }
    // Done after the whole loop, so it covers every value and all three ways of passing it.
    EXPECT_EQ(fixture.run(counts), before);
}

// Runs each test above once per engine; GetParam() returns the engine, and engineName supplies the
// ending of the test's name. A further engine needs an entry here, and a look at the choice
// between the two expected queries.
INSTANTIATE_TEST_SUITE_P(Engines, SelectID, testing::Values(Engine::SQLite, Engine::MariaDB), engineName);
