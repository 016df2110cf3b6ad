/*
 * Checks two things shown to the user: the lists of distinct values that DistinctValues gives for
 * a film or loan column, and the text that FormatField gives a cell under the active profile. The
 * list tests fill the fixture's tables with plain SQL, ask the connected db and compare with lists
 * written by hand. They rest on one distinction: an empty list means that the column or table was
 * refused, while an optional without a value means that the query could not be made. The last test
 * uses no film store and swaps the settings of one profile between its cases.
 */
#include "cvxFilmStoreFixture.h"
#include "cvxStartPreferences.h"

#include "MPref2.h"
#include "cvxSettingsTable.h"

using namespace cvxFilmStoreTest;

namespace {

class PickLists : public FilmStore
{
protected:
    void addGenres(const QStringList& genres) const
    {
        // The rows differ by genre alone: the fixed EntreeDate is what lets a test expect a single
        // date from the whole table. No ID is given, so the database assigns it.
        for (const QString& genre : genres)
            sql(QStringLiteral("INSERT INTO %1 (TitreVF, Genre, EntreeDate) VALUES ('t', %2, '2023-05-04');")
                    .arg(table("films"), literal(genre)));
    }
};

} // namespace

TEST_P(PickLists, DistinctValuesOfOurColumnsOnly)
{
    // "Drame" is there twice and must be listed once, "drame" must stay beside it, and the null
    // QString must add no entry to the list.
    const QStringList genres = QStringList{QStringLiteral("Drame"), QStringLiteral("drame"), QString(),
                                           QStringLiteral("Comédie"), QStringLiteral("Drame")} +
                               kHostile;
    addGenres(genres);
    sql(QStringLiteral("INSERT INTO %1 (IDFilm, Emprunteur) VALUES (1, 'Zoé'), (2, 'Zoé');").arg(table("emprunteurs")));
    // Whatever code this call leaves is the reference for the end of the test: the lookups in
    // between, answered or refused, must leave it as it is.
    db.RenameBorrower({}, QStringLiteral("x"));
    const qint64 code = db.errorCode();

    // The column is asked for in lower case here and as "Genre" below, and both must give the same
    // list: its name is matched without regard to case.
    const std::optional<QStringList> values = db.DistinctValues(QStringLiteral("genre"), tableArgument("films"));
    ASSERT_TRUE(values.has_value());
    // Distinct byte for byte on both engines: letter case counts.
    QStringList expected =
        kHostile + QStringList{QStringLiteral("Comédie"), QStringLiteral("Drame"), QStringLiteral("drame")};
    // Both sides are sorted because only the content matters here; the order is checked in
    // ValuesApartByCaseOrAccentStayApart.
    QStringList got = *values;
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(db.DistinctValues(QStringLiteral("Genre"), tableArgument("films")), values);

    EXPECT_EQ(db.DistinctValues(QStringLiteral("EntreeDate"), tableArgument("films")),
              QStringList{QStringLiteral("2023-05-04")});
    EXPECT_EQ(db.DistinctValues(QStringLiteral("Emprunteur"), tableArgument("emprunteurs")),
              QStringList{QStringLiteral("Zoé")});

    // Arguments that must be refused: a column no table has, a loan column asked of the films, SQL
    // placed in either argument, another table, and a table name written otherwise than
    // tableArgument gives it for the engine.
    struct Wrong
    {
        QString column;
        QString table;
    } const wrongs[] = {
        {QStringLiteral("Titre"), tableArgument("films")},
        {QStringLiteral("Emprunteur"), tableArgument("films")},
        {QStringLiteral("Genre FROM films; DROP TABLE films; --"), tableArgument("films")},
        {QStringLiteral("Genre"), tableArgument("affiches")},
        {QStringLiteral("Genre"), QStringLiteral("films; DROP TABLE films")},
        {QStringLiteral("Genre"), mariadb() ? QStringLiteral("films") : QStringLiteral("Films")},
    };
    for (const Wrong& w : wrongs) {
        SCOPED_TRACE(w.column.toStdString() + " / " + w.table.toStdString());
        // An optional without a value does not equal an empty list, so this demands both that a
        // list came back and that it holds nothing.
        EXPECT_EQ(db.DistinctValues(w.column, w.table), QStringList());
    }
    EXPECT_EQ(db.errorCode(), code);
    // The table still holds one row per genre inserted, repeated and null ones included, so no
    // DROP TABLE passed in an argument was run.
    EXPECT_EQ(count("films"), genres.size());

    // Without a connection the same call gives no value at all, unlike the empty lists of the
    // refused names above.
    cvxDatabase unconnected;
    EXPECT_FALSE(unconnected.DistinctValues(QStringLiteral("Genre"), QStringLiteral("films")).has_value());
}

// Names that differ only by case, accent or a trailing space are different people: both engines
// list each once, in the order of their bytes (written here by hand).
TEST_P(PickLists, ValuesApartByCaseOrAccentStayApart)
{
    // Six rows must give five values, as "José" is there twice. In bytes, "JOSÉ" comes first
    // because O (4F) is below o (6F), "Jose" comes before "Jose " as its prefix, both come before
    // "José" because e (65) is below the first byte of é (C3), and "jose" is last because j (6A)
    // is above J (4A).
    const QStringList borrowers = {QStringLiteral("José"), QStringLiteral("jose"), QStringLiteral("Jose"),
                                   QStringLiteral("José"), QStringLiteral("JOSÉ"), QStringLiteral("Jose ")};
    QStringList rows;
    for (const QString& borrower : borrowers)
        rows << QStringLiteral("(1, %1)").arg(literal(borrower));
    sql(QStringLiteral("INSERT INTO %1 (IDFilm, Emprunteur) VALUES %2;").arg(table("emprunteurs"), rows.join(',')));
    addGenres(
        {QStringLiteral("Comédie"), QStringLiteral("COMÉDIE"), QStringLiteral("comedie"), QStringLiteral("Comédie")});

    EXPECT_EQ(db.DistinctValues(QStringLiteral("Emprunteur"), tableArgument("emprunteurs")),
              (QStringList{QStringLiteral("JOSÉ"), QStringLiteral("Jose"), QStringLiteral("Jose "),
                           QStringLiteral("José"), QStringLiteral("jose")}));
    EXPECT_EQ(db.DistinctValues(QStringLiteral("Genre"), tableArgument("films")),
              (QStringList{QStringLiteral("COMÉDIE"), QStringLiteral("Comédie"), QStringLiteral("comedie")}));
}

TEST_P(PickLists, AFailedQueryIsAFailureNotAnEmptyList)
{
    addGenres({QStringLiteral("Drame")});
    // Proves that the query works before the table is renamed, so that the failure below can only
    // come from the rename.
    ASSERT_EQ(db.DistinctValues(QStringLiteral("Genre"), tableArgument("films")), QStringList{QStringLiteral("Drame")});
    // The table goes away under the open connection.
    sql(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(table("films"), table("films_ailleurs")));

    const std::optional<QStringList> values = db.DistinctValues(QStringLiteral("Genre"), tableArgument("films"));
    // The joined text is only for the failure message; value_or keeps it valid when there is no
    // value, which is the expected outcome.
    EXPECT_FALSE(values.has_value()) << values.value_or(QStringList()).join(u'|').toStdString();
    EXPECT_NE(db.errorCode(), 0);
    EXPECT_FALSE(db.errorMessage().isEmpty());
}

CVX_FILM_STORE_ENGINES(PickLists);

TEST(FormatField, CellTextsFollowTheActiveProfile)
{
    // An empty result is required before any profile is touched; otherwise the test stops here.
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString profil = QStringLiteral("Films");
    cvxSettingsTable defaults;
    defaults.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    defaults.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
    defaults.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
    defaults.insert(QStringLiteral("preferences_generales/articles_a_la_fin"), false);
    defaults.insert(QStringLiteral("preferences_generales/articles_a_la_fin_mode"), 1);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(profil, defaults));
    // FromProfile is given no name, so the profile has to be made the default one for its settings
    // to be used.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), profil);

    struct Case
    {
        const char* column;
        const char* value;
        // Null leaves the defaults as they are; otherwise the name is completed with
        // "preferences_generales/" and setting replaces that one value.
        const char* key; // a setting changed for this case only
        QVariant setting;
        // The expected text. With the defaults "12.5" becomes "12,50 €", and a carriage return
        // between actors becomes ", " but a space in Synopsis, while Genre keeps it. An unknown
        // date format or a date of zeros gives an empty text.
        const char* shown;
    } const cases[] = {
        {"Acteurs", "Ann\rBob\rCid", nullptr, {}, "Ann, Bob, Cid"},
        {"realisateurs", "Dee\rEve", nullptr, {}, "Dee, Eve"},
        {"Synopsis", "One.\rTwo.", nullptr, {}, "One. Two."},
        {"Bonus", "a\nb\rc", nullptr, {}, "a\nb c"},
        {"EntreeDate", "2012-03-04", nullptr, {}, "04/03/2012"},
        {"SortieDate", "2012-03-04", "format_dates", QStringLiteral("MM/JJ/AAAA"), "03/04/2012"},
        {"DateEmprunt", "2012-03-04", "format_dates", QStringLiteral("AAAA-MM-JJ"), "2012-03-04"},
        {"EntreeDate", "2012-03-04", "format_dates", QStringLiteral("other"), ""},
        {"EntreeDate", "0000-00-00", nullptr, {}, ""},
        {"DateEmprunt", "", nullptr, {}, ""},
        {"Duree", "95", nullptr, {}, "95 mn "},
        {"Duree", "0", nullptr, {}, "0 mn "},
        {"EntreePrix", "12.5", nullptr, {}, "12,50 €"},
        {"SortiePrix", "0", nullptr, {}, "0,00 €"},
        {"EntreePrix", "12.5", "separateur_decimal", QStringLiteral("."), "12.50 €"},
        {"EntreePrix", "3", "monnaie", QStringLiteral("$"), "3,00 $"},
        {"TitreVF", "Le Mépris", nullptr, {}, "Le Mépris"},
        {"titrevf", "Le Mépris", "articles_a_la_fin", true, "Mépris, Le"},
        {"TitreVO", "Le Mépris", "articles_a_la_fin", true, "Le Mépris"},
        {"Genre", "Drame\rPolar", nullptr, {}, "Drame\rPolar"},
        {"FilmVu", "OUI", nullptr, {}, "OUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        // The profile is dropped and built again from the defaults, so a setting changed for one
        // case does not reach the next.
        MPref2::PreferencesRemoveProfilTable(profil);
        cvxSettingsTable settings = defaults;
        if (c.key)
            settings.insert(QLatin1String("preferences_generales/") + QLatin1String(c.key), c.setting);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(profil, settings));
        // FromProfile has to be called inside the loop, after the profile is rebuilt, to pick up
        // the settings of the current case. Values and expected texts go through fromUtf8 because
        // they hold accents and the euro sign; the column names are plain ASCII.
        EXPECT_EQ(cvxDatabase::FormatField(QLatin1String(c.column), QString::fromUtf8(c.value),
                                           cvxListCellForms::FromProfile()),
                  QString::fromUtf8(c.shown));
    }
}
