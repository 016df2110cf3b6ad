/*
 * Checks the rows cvxDatabase lists for a search: which films, in what order, with which cells,
 * sort key and lending state, and what is left after a failure. A test fills a Fixture for its
 * engine, lists through SelectAndFillList or SelectAndFillTable with a cvxListSettings, then
 * compares the result with literals or with the answer to SQL that the fixture runs itself. The
 * profile is global state behind MPref2, and FromProfile reads it at the moment of the call, so a
 * test that depends on display settings sets them before it asks for a list.
 */
#include "MPref2.h"
#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"
#include "cvxSearchTestSupport.h"

#include <QMap>

using namespace cvxSearchTest;
using State = cvxFilmListRow::State;

namespace {

// The active profile, with the display settings of a new profile.
void useProfile()
{
    cvxSettingsTable table;
    table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    table.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
    table.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
    // ASSERT_TRUE can only stand in a function returning void, and on failure it leaves this
    // helper, not the test that called it.
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), table));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
}

// Callers pass the bare key and the group is put in front: "tri_sans_articles" becomes
// "preferences_generales/tri_sans_articles". Both parts are taken as Latin-1, so a key must not
// hold UTF-8 text.
void setProfileValue(const char* key, const QVariant& value)
{
    MPref2::PreferencesSetProfilValue(QLatin1String("preferences_generales/") + QLatin1String(key), value);
}

// Adds nothing to EngineTest; it gives these tests a suite of their own, whose engines are chosen
// at the instantiation further down.
class FillList : public EngineTest
{
};

} // namespace

// Lists every film once with articles skipped in the sort key, compares chosen rows in full, then
// lists again with other article settings to show that sort key and title cell are governed
// separately.
TEST_P(FillList, RowsCarryTheFilmSortKeyDisplayCellsAndState)
{
    useProfile();
    setProfileValue("tri_sans_articles", true);
    Fixture fixture(GetParam());
    cvxDatabase& db = fixture.db();
    // Nine columns, three of which must give an empty cell without failing: the empty name, the
    // unknown "Inconnu", and "titrevf", which shows that column names are matched with their case.
    // An empty cell keeps its place, so later indexes do not shift.
    const QStringList columns = {{},
                                 QStringLiteral("TitreVF"),
                                 QStringLiteral("Emprunteur"),
                                 QStringLiteral("DateEmprunt"),
                                 QStringLiteral("ID"),
                                 QStringLiteral("titrevf"),
                                 QStringLiteral("Inconnu"),
                                 QStringLiteral("EntreePrix"),
                                 QStringLiteral("DateHeureMAJ")};
    // The last argument lets films that were taken out into the list: film 12 is expected below,
    // and the IDs must equal those of the whole table.
    const cvxDBSearch all = makeSearch({{"Texte", "TitreVF", "N'est pas vide"}}, "AND", true);

    QList<cvxFilmListRow> rows;
    db.SelectAndFillList(rows, columns, &all, cvxListSettings::FromProfile());
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();

    // One row per film, the film lent twice at once too.
    QList<qint64> rowIDs;
    // A multimap keeps both rows if a film is listed twice, so count() can tell; a plain map would
    // overwrite the first and hide the duplicate.
    QMultiMap<qint64, cvxFilmListRow> byID;
    for (const cvxFilmListRow& row : rows) {
        rowIDs << row.id;
        byID.insert(row.id, row);
    }
    // Compared unsorted: IDList must follow the rows one for one. The comparison with the table is
    // sorted on both sides because that query asks for no order.
    EXPECT_EQ(rowIDs, db.IDList());
    EXPECT_EQ(db.Count(), 18);
    EXPECT_EQ(sorted(rowIDs), sorted(fixture.ids(QStringLiteral("SELECT ID FROM {films}"))));

    struct Expected
    {
        qint64 id;
        QString sortKey;
        QStringList cells;
        State state;
    };
    // Builds the nine cells in the order of the columns above, with the empty name, "titrevf" and
    // "Inconnu" fixed as empty.
    const auto cells = [](const char* title, const char* borrower, const char* lent, const char* id, const char* price,
                          const char* stamp) {
        return QStringList{{},
                           QString::fromUtf8(title),
                           QString::fromUtf8(borrower),
                           QString::fromUtf8(lent),
                           QString::fromUtf8(id),
                           {},
                           {},
                           QString::fromUtf8(price),
                           QString::fromUtf8(stamp)};
    };
    // With articles skipped, "Le Retour" sorts as "Retour" and "Les Autres" as "Autres", while the
    // title cell keeps the article. Under the profile's forms a loan of 2023-12-20 shows as
    // "20/12/2023" and a price of 8 as "8,00 €"; the DateHeureMAJ cell stays in its year-first
    // form.
    const Expected expected[] = {
        {15, QStringLiteral("Retour"), cells("Le Retour", "Paul", "20/12/2023", "15", "8,00 €", "2021-05-04 12:00:00"),
         State::LentSeen},
        {3, QStringLiteral("Café Noël"),
         cells("Café Noël", "Marie", "01/03/2024", "3", "20,00 €", "2024-03-15 23:59:59"), State::LentNotSeen},
        // Lent once, returned since: no borrower.
        {16, QStringLiteral("Autres"), cells("Les Autres", "", "", "16", "7,00 €", "2021-05-05 12:00:00"),
         State::NotLentNotSeen},
        // Taken out while lent.
        {12, QStringLiteral("Parti pour de bon"),
         cells("Parti pour de bon", "Jean", "01/06/2022", "12", "10,00 €", "2021-05-01 12:00:00"), State::Out},
        // Seen and not lent: no dot.
        {1, QStringLiteral("Mépris"), cells("Le Mépris", "", "", "1", "12,50 €", "2024-03-15 00:00:00"), State::None},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        // value() would hand back a default row for a missing film, so its presence, once, is
        // settled first.
        ASSERT_EQ(byID.count(e.id), 1);
        const cvxFilmListRow row = byID.value(e.id);
        EXPECT_EQ(row.sortKey, e.sortKey);
        EXPECT_EQ(row.cells, e.cells);
        EXPECT_EQ(row.state, e.state);
    }
    // Its current loan is the latest one, as when the film is read.
    ASSERT_EQ(byID.count(17), 1);
    // Index 2 is the Emprunteur column. The count asserted above also protects this indexing,
    // since a default row may have no cells.
    EXPECT_EQ(byID.value(17).cells[2], QStringLiteral("Luc"));
    EXPECT_EQ(db.ReadID(17, false).Emprunteur, QStringLiteral("Luc"));

    // The title's cell follows the display setting; its sort key the sort setting.
    setProfileValue("tri_sans_articles", false);
    setProfileValue("articles_a_la_fin", true);
    setProfileValue("articles_a_la_fin_mode", 1);
    // The settings have to be taken from the profile again, since the three values just changed.
    // Only one column is asked, so the row has one cell: film 15 now sorts as "Le Retour" and
    // shows "Retour, Le".
    db.SelectAndFillList(rows, {QStringLiteral("TitreVF")}, &all, cvxListSettings::FromProfile());
    for (const cvxFilmListRow& row : rows) {
        if (row.id == 15) {
            EXPECT_EQ(row.sortKey, QStringLiteral("Le Retour"));
            EXPECT_EQ(row.cells, QStringList{QStringLiteral("Retour, Le")});
        }
    }
}

// The return date of the tables we create on MariaDB can't be empty: SQLite only.
class FillListSQLite : public FillList
{
};

// An empty return date must count as a running loan both in the list and in a single read, so both
// ways of finding the current loan are checked on the same film.
TEST_P(FillListSQLite, ALoanWithAnEmptyReturnDateIsRunning)
{
    useProfile();
    Fixture fixture(GetParam());
    // Film 16, whose earlier loan is over, is lent again and read as lent.
    fixture.run(QStringLiteral("INSERT INTO {emprunteurs} (ID, DateHeureMAJ, Emprunteur, DateEmprunt, DateRetour, "
                               "IDFilm) VALUES (8, '2024-04-01 10:00:00', 'Zoé', '2024-04-01', '', 16); "
                               "UPDATE {films} SET PretEnCours = 'OUI' WHERE ID = 16;"));
    cvxDatabase& db = fixture.db();
    QList<cvxFilmListRow> rows;
    // A null search sets no criteria, so film 16 is listed whatever its fields hold.
    db.SelectAndFillList(rows, {QStringLiteral("Emprunteur")}, nullptr, cvxListSettings::FromProfile());
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    // Collects a borrower for each row of film 16. The comparison with a one-element list thus
    // fails if the film is missing, listed twice, or shown with the loan that is over.
    QStringList borrowers;
    for (const cvxFilmListRow& row : rows)
        if (row.id == 16)
            borrowers << row.cells.value(0);
    EXPECT_EQ(borrowers, QStringList{QStringLiteral("Zoé")});
    EXPECT_EQ(db.ReadID(16, false).Emprunteur, QStringLiteral("Zoé"));
}

// Runs the quick filter on each case and compares the films found with those of a handwritten
// query, which uses instr where wildcards must not count, as instr has none.
TEST_P(FillList, QuickFilterLooksForTheTextAsTyped)
{
    useProfile();
    Fixture fixture(GetParam());
    cvxDatabase& db = fixture.db();
    // Without the third argument films taken out are left out, which is why the last case, where
    // no filter applies, still expects Sortie <> 'OUI'.
    const cvxDBSearch all = makeSearch({{"Texte", "TitreVF", "N'est pas vide"}});
    // "Est plus petit que" includes the bound: the expected queries say Note <= 6, so a film rated
    // 6 belongs to the result.
    const cvxDBSearch comedies =
        makeSearch({{"Texte", "Genre", "Est égal à", "Comédie"}, {"Numerique", "Note", "Est plus petit que", "6"}});

    // A null search means every film. Names in braces are not SQL; the fixture has to fill them in
    // before the query can run.
    struct Case
    {
        const char* name;
        const cvxDBSearch* search;
        const char* text;
        const char* column;
        const char* expected;
        // Set only where MariaDB finds other films, because its comparison ignores accents: "é"
        // also finds a plain "e", hence LIKE '%e%'. Left null, the query in expected serves both
        // engines.
        const char* expectedMySQL = nullptr;
    } const cases[] = {
        {"a word", &all, "homme", "TitreVF", "SELECT ID FROM {films} WHERE instr(TitreVF, 'homme') > 0"},
        {"a quote", &all, "'", "TitreVF", "SELECT ID FROM {films} WHERE instr(TitreVF, '''') > 0"},
        {"% stands for itself", &all, "%", "TitreVF", "SELECT ID FROM {films} WHERE instr(TitreVF, '%') > 0"},
        {"_ stands for itself", &all, "_", "TitreVF", "SELECT ID FROM {films} WHERE instr(TitreVF, '_') > 0"},
        {"a backslash stands for itself", &all, "\\", "TitreVF",
         "SELECT ID FROM {films} WHERE instr(TitreVF, '\\') > 0"},
        {"accents", &all, "é", "TitreVF", "SELECT ID FROM {films} WHERE instr(TitreVF, 'é') > 0 AND Sortie <> 'OUI'",
         "SELECT ID FROM {films} WHERE TitreVF LIKE '%e%' AND Sortie <> 'OUI'"},
        {"a loan column", &all, "an", "emprunteur",
         "SELECT f.ID FROM {films} f JOIN {emprunteurs} e ON e.ID = {current_loan} "
         "WHERE instr(lower(e.Emprunteur), 'an') > 0 AND f.Sortie <> 'OUI'"},
        {"after the values of the criteria", &comedies, "e", "TitreVF",
         "SELECT ID FROM {films} WHERE Genre = 'Comédie' AND Note <= 6 AND instr(lower(TitreVF), 'e') > 0",
         "SELECT ID FROM {films} WHERE Genre = 'Comédie' AND Note <= 6 AND TitreVF LIKE '%e%'"},
        {"without search, over every film", nullptr, "Noël", "TitreVF",
         "SELECT ID FROM {films} WHERE instr(TitreVF, 'Noël') > 0",
         "SELECT ID FROM {films} WHERE TitreVF LIKE '%Noel%'"},
        {"a column that is not one of ours: no filter", &all, "homme", "TitreVF = TitreVF --",
         "SELECT ID FROM {films} WHERE Sortie <> 'OUI'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // MariaDB takes its own query when the case has one, and falls back on the shared one
        // otherwise.
        const char* query = GetParam() == Engine::MariaDB && c.expectedMySQL ? c.expectedMySQL : c.expected;
        QList<cvxFilmListRow> rows;
        db.SelectAndFillList(rows, {QStringLiteral("TitreVF")}, c.search, cvxListSettings::FromProfile(),
                             QString::fromUtf8(c.text), QString::fromUtf8(c.column));
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(distinct(db.IDList()), distinct(fixture.ids(QString::fromUtf8(query))));
        // Count must follow the filtered rows, not the number of films the search alone would
        // give.
        EXPECT_EQ(rows.size(), db.Count());
    }
}

// Tells two failures apart: an object that was never connected leaves the caller's list as it was,
// while a query that fails on a live connection empties the list and the count.
TEST_P(FillList, FailuresLeaveNoRows)
{
    Fixture fixture(GetParam());
    const cvxDBSearch all = makeSearch({}, "AND", true);

    // Never connected: nothing is touched.
    cvxDatabase never;
    // Starts with one default row, so that a list left alone (size 1) can be told from one that
    // was cleared (size 0).
    QList<cvxFilmListRow> rows(1);
    never.SelectAndFillList(rows, {}, &all, cvxListSettings::FromProfile());
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(never.errorCode(), 0);

    cvxDatabase& db = fixture.db();
    // A listing that succeeds comes first, so rows and Count() are filled; the zeros after the
    // failure then prove that they were reset.
    db.SelectAndFillList(rows, {}, &all, cvxListSettings::FromProfile());
    ASSERT_EQ(db.Count(), 18);
    // No column is asked for, yet the listing must fail without the loans table: loans are needed
    // for more than the cells.
    fixture.run(QStringLiteral("DROP TABLE {emprunteurs}"));
    db.SelectAndFillList(rows, {}, &all, cvxListSettings::FromProfile());
    EXPECT_NE(db.errorCode(), 0);
    EXPECT_FALSE(db.errorMessage().isEmpty());
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(db.Count(), 0);
}

// A list is read with the settings it is asked with, read once where the list was asked for: the
// profile may say otherwise by the time the rows are read.
TEST_P(FillList, RowsTakeTheSettingsTheyAreAskedWithNotTheProfiles)
{
    useProfile();
    // Both article settings are the opposite of what is asked below, and the date form, decimal
    // sign and currency set by useProfile differ as well, so a value taken from the profile would
    // show in the cells.
    setProfileValue("tri_sans_articles", false);
    setProfileValue("articles_a_la_fin", false);
    Fixture fixture(GetParam());
    cvxDatabase& db = fixture.db();
    const cvxDBSearch all = makeSearch({{"Texte", "TitreVF", "N'est pas vide"}}, "AND", true);
    cvxListSettings asked;
    asked.sortWithoutArticles = true;
    asked.forms.articlesAtEnd = true;
    asked.forms.articlesMode = 1;
    asked.forms.dateFormat = QStringLiteral("AAAA-MM-JJ");
    asked.forms.decimalSeparator = QStringLiteral(".");
    asked.forms.currency = QStringLiteral("$");
    const QStringList columns = {QStringLiteral("TitreVF"), QStringLiteral("EntreePrix"),
                                 QStringLiteral("DateEmprunt")};

    QList<cvxFilmListRow> listed;
    db.SelectAndFillList(listed, columns, &all, asked);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    // The table is built for the number of columns asked, and its rows are turned back into a list
    // so that one loop can check both ways of listing.
    cvxFilmListTable table(columns.size());
    db.SelectAndFillTable(table, columns, &all, asked);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    for (const QList<cvxFilmListRow>& rows : {listed, table.toRows()}) {
        // Without this flag the loop would pass on a list that lacks film 15 altogether.
        bool seen = false;
        for (const cvxFilmListRow& row : rows) {
            if (row.id != 15)
                continue;
            seen = true;
            // Film 15 is "Le Retour", lent on 2023-12-20 with a price of 8: the asked settings
            // give "Retour" to sort by, then "Retour, Le", "8.00 $" and "2023-12-20".
            EXPECT_EQ(row.sortKey, QStringLiteral("Retour"));
            EXPECT_EQ(row.cells, QStringList({QStringLiteral("Retour, Le"), QStringLiteral("8.00 $"),
                                              QStringLiteral("2023-12-20")}));
        }
        EXPECT_TRUE(seen);
    }
}

// A suite's tests run only for the engines named in its own instantiation. FillListSQLite inherits
// the fixture from FillList but not this line, which is how its test stays off MariaDB.
INSTANTIATE_TEST_SUITE_P(Engines, FillList, testing::Values(Engine::SQLite, Engine::MariaDB), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, FillListSQLite, testing::Values(Engine::SQLite), engineName);

// Typing into the quick search narrows the list on show without asking the database again: the rows
// must still be those the connection's LIKE gives, and a film changed since must be seen as it is now.
TEST(QuickFilter, NarrowingTheShownListAnswersAsTheDatabase)
{
    useProfile();
    Fixture fixture(Engine::SQLite);
    cvxDatabase& db = fixture.db();
    const cvxDBSearch all = makeSearch({{"Texte", "TitreVF", "N'est pas vide"}});
    const cvxDBSearch comedies = makeSearch({{"Texte", "Genre", "Est égal à", "Comédie"}});
    const QStringList columns = {{}, QStringLiteral("TitreVF"), QStringLiteral("Annee")};

    // SQLite's own LIKE folds the case of ASCII letters only. For "MÉPRIS" the expected query
    // therefore searches for the stored spelling "Mépris" with instr, while the filter under test
    // has to match across the case of É.
    struct Case
    {
        const char* name;
        const cvxDBSearch* search;
        const char* text;
        const char* column;
        const char* expected;
    } const cases[] = {
        {"ASCII letters in either case", &all, "HOMME", "TitreVF",
         "SELECT ID FROM {films} WHERE TitreVF LIKE '%HOMME%' AND Sortie <> 'OUI'"},
        {"other letters in either case too", &all, "MÉPRIS", "TitreVF",
         "SELECT ID FROM {films} WHERE instr(TitreVF, 'Mépris') > 0 AND Sortie <> 'OUI'"},
        {"accented letter as typed", &all, "é", "TitreVF",
         "SELECT ID FROM {films} WHERE instr(TitreVF, 'é') > 0 AND Sortie <> 'OUI'"},
        {"% is a plain character", &all, "%", "TitreVF",
         "SELECT ID FROM {films} WHERE instr(TitreVF, '%') > 0 AND Sortie <> 'OUI'"},
        {"_ is a plain character", &all, "a_", "TitreVF",
         "SELECT ID FROM {films} WHERE instr(TitreVF, 'a_') > 0 AND Sortie <> 'OUI'"},
        {"a column the list doesn't show; NULL never matches", &all, "NO", "Synopsis",
         "SELECT ID FROM {films} WHERE Synopsis LIKE '%no%' AND Sortie <> 'OUI'"},
        {"a number as text", &all, "99", "Annee",
         "SELECT ID FROM {films} WHERE instr(Annee, '99') > 0 AND Sortie <> 'OUI'"},
        {"within the search's own criteria", &comedies, "CAF", "TitreVF",
         "SELECT ID FROM {films} WHERE Genre = 'Comédie' AND lower(TitreVF) LIKE '%caf%' AND Sortie <> 'OUI'"},
        {"a loan column", &all, "AN", "Emprunteur",
         "SELECT f.ID FROM {films} f JOIN {emprunteurs} e ON e.ID = {current_loan} "
         "WHERE instr(lower(e.Emprunteur), 'an') > 0 AND f.Sortie <> 'OUI'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order follows the use on screen: the whole list is shown, the filter is prepared for
        // the column, and only then is the text narrowed.
        cvxFilmListTable shown;
        db.SelectAndFillTable(shown, columns, c.search, cvxListSettings::FromProfile());
        ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        db.PrepareListFilter(QString::fromUtf8(c.column));
        // Letter by letter, as typed.
        const QString text = QString::fromUtf8(c.text);
        // "HOMME" is asked as H, HO, HOM, HOMM and HOMME, each into a new table, so each step is
        // checked and not just the full word.
        for (qsizetype n = 1; n <= text.size(); ++n) {
            cvxFilmListTable narrowed;
            db.SelectAndFillTable(narrowed, columns, c.search, cvxListSettings::FromProfile(), text.left(n),
                                  QString::fromUtf8(c.column));
            EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
            // At each step the table's IDs and IDList must agree in content and in order.
            EXPECT_EQ(QList<qint64>(narrowed.ids.begin(), narrowed.ids.end()), db.IDList());
            // Each row shows its own film's texts, as the engine's own client lists them.
            QStringList films;
            QString titles;
            for (size_t row = 0; row < narrowed.rowCount(); ++row) {
                films << QString::number(narrowed.ids[row]);
                // Index 1 is TitreVF in the columns above. One title per line is the form in which
                // the client prints its result.
                titles += narrowed.cells[1].at(row).toString() + QLatin1Char('\n');
            }
            // ORDER BY ID makes this a check of row order too. When no film is left the list is IN
            // (), which SQLite accepts as matching nothing, so both sides are empty.
            EXPECT_EQ(titles, fixture.run(QStringLiteral("SELECT TitreVF FROM {films} WHERE ID IN (%1) ORDER BY ID;")
                                              .arg(films.join(QLatin1Char(',')))));
        }
        // The loop ended on the full text, so IDList now holds the answer to the whole word.
        EXPECT_EQ(sorted(db.IDList()), sorted(fixture.ids(QString::fromUtf8(c.expected))));
    }

    // Films changed after the list was shown: by another program, then through this connection.
    cvxFilmListTable shown;
    db.SelectAndFillTable(shown, columns, &all, cvxListSettings::FromProfile());
    // Uses EXPECT and not ASSERT because the lambda returns a value, which ASSERT does not allow.
    const auto narrowedIDs = [&](const char* text) {
        cvxFilmListTable narrowed;
        db.SelectAndFillTable(narrowed, columns, &all, cvxListSettings::FromProfile(), QString::fromUtf8(text),
                              QStringLiteral("TitreVF"));
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        return sorted(QList<qint64>(narrowed.ids.begin(), narrowed.ids.end()));
    };
    EXPECT_EQ(narrowedIDs("homme"), QList<qint64>{2});
    // This change is made outside db's connection. Film 2 must stop matching "homme" and start
    // matching "femme", although the list on show was read before it.
    fixture.run(QStringLiteral("UPDATE {films} SET TitreVF = 'La femme qui rit' WHERE ID = 2"));
    EXPECT_EQ(narrowedIDs("homme"), QList<qint64>{});
    EXPECT_EQ(narrowedIDs("femme"), QList<qint64>{2});

    // Shows a fresh list before the second half, so the change made through db is tested against
    // rows read after the outside one.
    db.SelectAndFillTable(shown, columns, &all, cvxListSettings::FromProfile());
    EXPECT_EQ(narrowedIDs("twins"), QList<qint64>{17});
    // A copy of the record, so later reads through db cannot change it before it is saved.
    cvxDBRecord film = db.ReadID(17, false);
    ASSERT_EQ(db.errorCode(), 0);
    film.TitreVF = QStringLiteral("The Triplets");
    db.UpdateRecord(film);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    EXPECT_EQ(narrowedIDs("twins"), QList<qint64>{});
    EXPECT_EQ(narrowedIDs("triplets"), QList<qint64>{17});
}

// A list whose films' IDs spread widely is read on several connections, a range of IDs each: the
// rows must be those and in the order that one scan of the films gives, the cells formed alike.
TEST(FillListRanges, FilmsFarApartInIDComeInIDOrderWithTheirCells)
{
    useProfile();
    Fixture fixture(Engine::SQLite);
    cvxDatabase& db = fixture.db();
    // Adds IDs far above the fixture's own. Film 99999 has the highest ID but is taken out, so the
    // listing has to end on 70001.
    fixture.run(QStringLiteral("INSERT INTO {films} (ID, TitreVF, Sortie, PretEnCours, FilmVu, Annee, EntreePrix) "
                               "VALUES (70001, 'Loin', 'NON', 'NON', 'NON', '1999', 12.5), "
                               "(35000, 'Milieu', 'NON', 'NON', 'OUI', '2001', 3), "
                               "(99999, 'Sorti', 'OUI', 'NON', 'NON', '', 0)"));
    const cvxDBSearch all = makeSearch({{"Texte", "TitreVF", "N'est pas vide"}});
    const QStringList columns = {{}, QStringLiteral("TitreVF"), QStringLiteral("Annee"), QStringLiteral("EntreePrix")};
    cvxFilmListTable table;
    db.SelectAndFillTable(table, columns, &all, cvxListSettings::FromProfile());
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    const QList<qint64> expected =
        fixture.ids(QStringLiteral("SELECT ID FROM {films} WHERE TitreVF <> '' AND Sortie <> 'OUI' ORDER BY ID"));
    EXPECT_EQ(QList<qint64>(table.ids.begin(), table.ids.end()), expected);
    EXPECT_EQ(db.IDList(), expected);
    // Guards the indexes below: they are unsigned, so last - 1 on a list that is too short would
    // wrap round to a huge number.
    ASSERT_GE(expected.size(), 3);
    const size_t last = table.rowCount() - 1;
    EXPECT_EQ(table.ids[last], 70001);
    EXPECT_EQ(table.cells[1].at(last).toString(), QStringLiteral("Loin"));
    EXPECT_EQ(table.cells[2].at(last).toString(), QStringLiteral("1999"));
    // The stored 12.5 gets two decimals, the comma and the euro sign from the profile.
    EXPECT_EQ(table.cells[3].at(last).toString(), QStringLiteral("12,50 €"));
    EXPECT_EQ(table.cells[1].at(last - 1).toString(), QStringLiteral("Milieu"));
    // Film 35000 was inserted as seen and not lent, which gives no state.
    EXPECT_EQ(table.states[last - 1], State::None);
    // Every row's title, as the engine's own client lists them, the parts' seams included.
    QString titles;
    for (size_t row = 0; row < table.rowCount(); ++row)
        titles += table.cells[1].at(row).toString() + QLatin1Char('\n');
    EXPECT_EQ(titles, fixture.run(QStringLiteral("SELECT TitreVF FROM {films} WHERE TitreVF <> '' AND Sortie <> 'OUI' "
                                                 "ORDER BY ID;")));
}
