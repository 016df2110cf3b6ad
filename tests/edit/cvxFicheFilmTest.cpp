/*
 * Checks how the film form cvxFicheFilm handles its text fields, without opening a database. One
 * group of tests feeds Controler a form and compares the error lines it returns; another calls the
 * static helpers for the error text, the rating and the media count. The rest follow the data both
 * ways: DepuisFilm turns a cvxDBRecord into display text for a date format and decimal mark, and
 * VersFilm turns that text back into stored values. Most forms start from valide() and change a
 * few fields, so a failure points to the field that was changed.
 */
#include "cvxFicheFilm.h"
#include "cvxDBRecord.h"

#include <gtest/gtest.h>

namespace {

// Date formats as the form receives them. They decide how a text is read: 07/03/2019 under kJJ and
// 03/07/2019 under kMM both stand for the stored 2019-03-07.
const QString kJJ = QStringLiteral("JJ/MM/AAAA");
const QString kMM = QStringLiteral("MM/JJ/AAAA");
const QString kAAAA = QStringLiteral("AAAA-MM-JJ");

// A form that passes every check.
cvxFicheFilm valide()
{
    // The date is written for kJJ, so a test that starts here has to check with that format.
    // SortieDate is left unset, which Controler accepts.
    cvxFicheFilm f;
    f.TitreVF = QStringLiteral("Alien");
    f.Annee = QStringLiteral("1979");
    f.Duree = QStringLiteral("117");
    f.EntreeDate = QStringLiteral("07/03/2019");
    f.EntreePrix = QStringLiteral("12,50");
    f.SortiePrix = QStringLiteral("0,00");
    return f;
}

// One row of the table below: a change applied to the valid form and the lines Controler must then
// return. An empty list means the form still passes.
struct CasControle
{
    const char* nom;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*changer)(cvxFicheFilm&);
    QStringList lignes; // written from the messages as the user reads them
};

// Empty on purpose: it gives TEST_P a fixture with the parameter type, and no state is shared
// between rows.
class Controle : public ::testing::TestWithParam<CasControle>
{
};

} // namespace

// Compares the whole list, so a missing line, an extra line or a changed order fails the row.
TEST_P(Controle, ListsEachFailureWithTheFieldText)
{
    cvxFicheFilm f = valide();
    GetParam().changer(f);
    EXPECT_EQ(f.Controler(kJJ), GetParam().lignes);
}

// The edges are tested in pairs: 1799 is refused and 1800 passes, 2100 passes and 2101 is refused.
// Empty optional fields pass, and so does the date 00/00/0000. The lambda at the end turns nom
// into the test name, so each nom must be unique and hold only characters that gtest allows in a
// name.
INSTANTIATE_TEST_SUITE_P(
    Formes, Controle,
    ::testing::Values(
        CasControle{"Valid", [](cvxFicheFilm&) {}, {}},
        CasControle{"NoTitle", [](cvxFicheFilm& f) { f.TitreVF.clear(); }, {"The tiltle is required"}},
        CasControle{"BlankTitleIsATitle", [](cvxFicheFilm& f) { f.TitreVF = QStringLiteral("  "); }, {}},
        CasControle{
            "Year1799", [](cvxFicheFilm& f) { f.Annee = QStringLiteral("1799"); }, {"The year is not correct (1799)"}},
        CasControle{"Year1800", [](cvxFicheFilm& f) { f.Annee = QStringLiteral("1800"); }, {}},
        CasControle{"Year2100", [](cvxFicheFilm& f) { f.Annee = QStringLiteral("2100"); }, {}},
        CasControle{
            "Year2101", [](cvxFicheFilm& f) { f.Annee = QStringLiteral("2101"); }, {"The year is not correct (2101)"}},
        CasControle{"YearWithALetter",
                    [](cvxFicheFilm& f) { f.Annee = QStringLiteral("19a9"); },
                    {"The year is not correct (19a9)"}},
        CasControle{"NoYear", [](cvxFicheFilm& f) { f.Annee.clear(); }, {}},
        CasControle{"RuntimeWithLetters",
                    [](cvxFicheFilm& f) { f.Duree = QStringLiteral("9O"); },
                    {"The runtime is not numeric (9O)"}},
        CasControle{"RuntimeWithASign",
                    [](cvxFicheFilm& f) { f.Duree = QStringLiteral("-90"); },
                    {"The runtime is not numeric (-90)"}},
        CasControle{"NoRuntime", [](cvxFicheFilm& f) { f.Duree.clear(); }, {}},
        CasControle{"InDateOfAnotherFormat",
                    [](cvxFicheFilm& f) { f.EntreeDate = QStringLiteral("2019-03-07"); },
                    {"'In' date is incorrect (2019-03-07)"}},
        CasControle{"InDateThatIsNoDay",
                    [](cvxFicheFilm& f) { f.EntreeDate = QStringLiteral("30/02/2019"); },
                    {"'In' date is incorrect (30/02/2019)"}},
        CasControle{"NoInDate", [](cvxFicheFilm& f) { f.EntreeDate.clear(); }, {}},
        CasControle{"ZeroInDate", [](cvxFicheFilm& f) { f.EntreeDate = QStringLiteral("00/00/0000"); }, {}},
        CasControle{"InPriceWithAPoint", [](cvxFicheFilm& f) { f.EntreePrix = QStringLiteral("12.50"); }, {}},
        CasControle{"InPriceWholeNumber", [](cvxFicheFilm& f) { f.EntreePrix = QStringLiteral("12"); }, {}},
        CasControle{"InPriceTwoMarks",
                    [](cvxFicheFilm& f) { f.EntreePrix = QStringLiteral("1.250,00"); },
                    {"The 'In' price is not numeric (1.250,00)"}},
        CasControle{"InPriceWithCurrency",
                    [](cvxFicheFilm& f) { f.EntreePrix = QStringLiteral("12 €"); },
                    {"The 'In' price is not numeric (12 €)"}},
        CasControle{"OutPriceText",
                    [](cvxFicheFilm& f) { f.SortiePrix = QStringLiteral("free"); },
                    {"The 'out' price is not numeric (free)"}},
        CasControle{"OutDateBad",
                    [](cvxFicheFilm& f) { f.SortieDate = QStringLiteral("13/13/2020"); },
                    {"'Out' date is incorrect (13/13/2020)"}},
        CasControle{"SeveralInOrder",
                    [](cvxFicheFilm& f) {
                        // The fields are changed in another order than the expected lines, which
                        // shows that the order comes from Controler: title, then year, then 'out'
                        // date.
                        f.SortieDate = QStringLiteral("1/1/1900");
                        f.Annee = QStringLiteral("3000");
                        f.TitreVF.clear();
                    },
                    {"The tiltle is required", "The year is not correct (3000)", "'Out' date is incorrect (1/1/1900)"}},
        CasControle{"EveryCheckAtOnce",
                    [](cvxFicheFilm& f) {
                        // Fixes the full order of the messages. The runtime comes before the year,
                        // and the 'out' price before the 'out' date.
                        f.TitreVF.clear();
                        f.Duree = QStringLiteral("x");
                        f.Annee = QStringLiteral("y");
                        f.EntreeDate = QStringLiteral("z");
                        f.EntreePrix = QStringLiteral("p");
                        f.SortiePrix = QStringLiteral("q");
                        f.SortieDate = QStringLiteral("r");
                    },
                    {"The tiltle is required", "The runtime is not numeric (x)", "The year is not correct (y)",
                     "'In' date is incorrect (z)", "The 'In' price is not numeric (p)",
                     "The 'out' price is not numeric (q)", "'Out' date is incorrect (r)"}}),
    [](const ::testing::TestParamInfo<CasControle>& cas) { return std::string(cas.param.nom); });

// Controler also changes the form it checks: an empty price is filled with "0,00". The one error
// counted here is the missing title, so the filling must not depend on the form passing.
TEST(FicheFilm, EmptyPricesBecomeZeroWithACommaEvenWhenTheFormFails)
{
    cvxFicheFilm f = valide();
    f.TitreVF.clear();
    f.EntreePrix.clear();
    f.SortiePrix.clear();
    EXPECT_EQ(f.Controler(kJJ).size(), 1);
    EXPECT_EQ(f.EntreePrix, QStringLiteral("0,00"));
    EXPECT_EQ(f.SortiePrix, QStringLiteral("0,00"));
}

TEST(FicheFilm, DetailEndsWithAnEmptyLineAndTheClosingSentence)
{
    // Lines are parted by a carriage return, not a line feed. The second \r makes the empty line
    // before the closing sentence.
    EXPECT_EQ(cvxFicheFilm::DetailErreurs({QStringLiteral("The tiltle is required")}),
              QStringLiteral("The tiltle is required\r\rYou must correct these errors to continue."));
}

TEST(FicheFilm, RatingRowFromALeadingNumber)
{
    // The number at the start of the text counts and what follows it is dropped, so "7.9" and "3
    // stars" give 7 and 3. A value outside 1 to 10 becomes 0 and is not pulled to the nearest
    // limit: "11" gives 0, not 10.
    const std::pair<const char*, qint64> cas[] = {{"7", 7}, {"10", 10}, {"11", 0}, {"-1", 0},     {"7.9", 7},
                                                  {"0", 0}, {"abc", 0}, {"", 0},   {"3 stars", 3}};
    for (const auto& [texte, rang] : cas)
        EXPECT_EQ(cvxFicheFilm::RangNote(QString::fromUtf8(texte)), rang) << texte;
}

TEST(FicheFilm, MediaCountStepsBetweenZeroAndNinetyNine)
{
    // An empty count is taken as 0, so a step up gives "1" and a step down gives nothing.
    // std::nullopt means that no step is possible at that end of the range.
    EXPECT_EQ(cvxFicheFilm::NombreSupportPlus(QString()), std::optional<QString>(QStringLiteral("1")));
    EXPECT_EQ(cvxFicheFilm::NombreSupportMoins(QString()), std::nullopt);
    EXPECT_EQ(cvxFicheFilm::NombreSupportPlus(QStringLiteral("9")), std::optional<QString>(QStringLiteral("10")));
    EXPECT_EQ(cvxFicheFilm::NombreSupportPlus(QStringLiteral("98")), std::optional<QString>(QStringLiteral("99")));
    EXPECT_EQ(cvxFicheFilm::NombreSupportPlus(QStringLiteral("99")), std::nullopt);
    EXPECT_EQ(cvxFicheFilm::NombreSupportMoins(QStringLiteral("1")), std::optional<QString>(QStringLiteral("0")));
    EXPECT_EQ(cvxFicheFilm::NombreSupportMoins(QStringLiteral("0")), std::nullopt);
    // The text is read as a number and written afresh, so the leading zero is lost: "05" is 5, and
    // one less is "4".
    EXPECT_EQ(cvxFicheFilm::NombreSupportMoins(QStringLiteral("05")), std::optional<QString>(QStringLiteral("4")));
}

TEST(FicheFilm, StoredFilmShowsInTheProfileForms)
{
    // The record is marked as not out but still carries an exit date, price and type, and its
    // rating of 11 is above the range. The form must show none of these.
    cvxDBRecord film;
    film.EntreeDate = QStringLiteral("2019-03-07");
    film.EntreePrix = 12.5;
    film.Acteurs = QStringLiteral("Sigourney Weaver\nTom Skerritt\nJohn Hurt");
    film.Sortie = QStringLiteral("NON");
    film.SortieDate = QStringLiteral("2020-01-01");
    film.SortiePrix = 3;
    film.SortieType = QStringLiteral("Vente");
    film.Note = 11;

    // What one date format and decimal mark must make of the same stored date and price.
    struct Cas
    {
        QString format, separateur, date, prix;
    };
    const Cas cas[] = {{kJJ, QStringLiteral(","), QStringLiteral("07/03/2019"), QStringLiteral("12,50")},
                       {kMM, QStringLiteral("."), QStringLiteral("03/07/2019"), QStringLiteral("12.50")},
                       {kAAAA, QStringLiteral(","), QStringLiteral("2019-03-07"), QStringLiteral("12,50")}};
    for (const Cas& c : cas) {
        const cvxFicheFilm f = cvxFicheFilm::DepuisFilm(film, {c.format, c.separateur});
        EXPECT_EQ(f.EntreeDate, c.date) << c.format.toStdString();
        EXPECT_EQ(f.EntreePrix, c.prix) << c.format.toStdString();
        EXPECT_EQ(f.Acteurs.split(QLatin1Char('\n')).size(), 3);
        EXPECT_EQ(f.Note, 0);
        EXPECT_FALSE(f.Sortie);
        EXPECT_TRUE(f.SortieDate.isEmpty() && f.SortiePrix.isEmpty() && f.SortieType.isEmpty());
    }

    // The same record, now marked as out, must show the exit values that were hidden above. The
    // stored zero date still becomes an empty text, while a price of 0 is shown as "0,00".
    film.Sortie = QStringLiteral("OUI");
    film.SortieDate = QStringLiteral("0000-00-00");
    film.EntreePrix = 0;
    const cvxFicheFilm sorti = cvxFicheFilm::DepuisFilm(film, {kJJ, QStringLiteral(",")});
    EXPECT_TRUE(sorti.Sortie);
    EXPECT_EQ(sorti.SortieDate, QString());
    EXPECT_EQ(sorti.SortiePrix, QStringLiteral("3,00"));
    EXPECT_EQ(sorti.SortieType, QStringLiteral("Vente"));
    EXPECT_EQ(sorti.EntreePrix, QStringLiteral("0,00"));
}

TEST(FicheFilm, SavedFormTakesTheStoredForms)
{
    // The form is not out but still holds exit values, and it names a trailer kind without a
    // trailer path. Saving must drop both, while MediaType stays because MediaChemin is filled.
    cvxFicheFilm f = valide();
    f.EntreeDate = QStringLiteral("5/3/2021");
    f.Note = 8;
    f.FilmVu = true;
    f.BAType = QStringLiteral("URL");
    f.MediaType = QStringLiteral("Fichier");
    f.MediaChemin = QStringLiteral("/films/alien.mkv");
    f.Sortie = false;
    f.SortieType = QStringLiteral("Vente");
    f.SortieDate = QStringLiteral("01/01/2020");
    f.SortiePrix = QStringLiteral("4,00");

    cvxDBRecord film;
    // The form must leave the record's ID alone, so a value set beforehand has to come through
    // VersFilm unchanged.
    film.ID = 42;
    f.VersFilm(film, {kJJ, QStringLiteral(",")});
    EXPECT_EQ(film.ID, 42);
    EXPECT_EQ(film.EntreeDate, QStringLiteral("2021-03-05"));
    EXPECT_DOUBLE_EQ(film.EntreePrix, 12.5);
    EXPECT_EQ(film.Note, 8);
    EXPECT_EQ(film.FilmVu, QStringLiteral("OUI"));
    EXPECT_EQ(film.BAType, QString()) << "no trailer path, no trailer kind";
    EXPECT_EQ(film.MediaType, QStringLiteral("Fichier"));
    EXPECT_EQ(film.Sortie, QStringLiteral("NON"));
    EXPECT_EQ(film.SortieType, QString());
    EXPECT_EQ(film.SortieDate, QStringLiteral("0000-00-00"));
    EXPECT_DOUBLE_EQ(film.SortiePrix, 0.0);
}

TEST(FicheFilm, EitherDecimalMarkIsStoredAsAPoint)
{
    // The check lets "12,50" through under the separator "." too: it must not be stored as 12.
    const std::tuple<const char*, const char*, double> cas[] = {
        {",", "12,50", 12.5}, {",", "12.50", 12.5}, {".", "12,50", 12.5}, {".", "12.50", 12.5}, {".", "0,00", 0.0}};
    for (const auto& [separateur, prix, attendu] : cas) {
        cvxFicheFilm f = valide();
        f.EntreePrix = QString::fromUtf8(prix);
        // Needed for the second price check: VersFilm stores an exit price of 0 when the film is
        // not out.
        f.Sortie = true;
        f.SortiePrix = QString::fromUtf8(prix);
        // Proves that the check accepts the price before the conversion is tested.
        ASSERT_TRUE(f.Controler(kJJ).isEmpty());
        cvxDBRecord film;
        f.VersFilm(film, {kJJ, QString::fromUtf8(separateur)});
        EXPECT_DOUBLE_EQ(film.EntreePrix, attendu) << separateur << " " << prix;
        EXPECT_DOUBLE_EQ(film.SortiePrix, attendu) << separateur << " " << prix;
    }
}

// Against the form as shown, only a field the user changed is written; every other column keeps
// the stored value, which the shown form had rounded or left out.
TEST(FicheFilm, AFieldLeftAsShownKeepsTheStoredValue)
{
    // Values the form cannot show in full: the rating 17 is out of range and shows as 0, and both
    // prices have three decimals where the form shows two. Writing the shown text back would
    // change the stored data.
    cvxDBRecord lu;
    lu.ID = 7;
    lu.Note = 17;
    lu.EntreePrix = 12.345;
    lu.Sortie = QStringLiteral("OUI");
    lu.SortieType = QStringLiteral("Don");
    lu.SortieDate = QStringLiteral("2021-12-24");
    lu.SortiePrix = 7.255;
    const cvxFicheFilm::Formats formats{kJJ, QStringLiteral(",")};
    const cvxFicheFilm montree = cvxFicheFilm::DepuisFilm(lu, formats);

    struct Cas
    {
        const char* nom;
        void (*changer)(cvxFicheFilm&);
        // Columns that must differ from lu after saving, with their new values. A column not
        // listed has to keep what lu holds.
        QList<QPair<const char*, QVariant>> ecrits;
    };
    // In the last row one change writes four columns, because clearing Sortie also resets the
    // type, date and price of the exit.
    const Cas cas[] = {
        {"nothing", [](cvxFicheFilm&) {}, {}},
        {"rating", [](cvxFicheFilm& f) { f.Note = 5; }, {{"Note", qint64(5)}}},
        {"exit date",
         [](cvxFicheFilm& f) { f.SortieDate = QStringLiteral("01/01/2022"); },
         {{"SortieDate", QStringLiteral("2022-01-01")}}},
        {"back in",
         [](cvxFicheFilm& f) { f.Sortie = false; },
         {{"Sortie", QStringLiteral("NON")},
          {"SortieType", QString()},
          {"SortieDate", QStringLiteral("0000-00-00")},
          {"SortiePrix", 0.0}}},
    };
    for (const Cas& c : cas) {
        cvxFicheFilm f = montree;
        c.changer(f);
        // Starts as a copy of the stored record, so a column that VersFilm skips still holds its
        // old value.
        cvxDBRecord film = lu;
        f.VersFilm(film, formats, &montree);
        // Walks through the names the record class itself reports, so a column added there is
        // compared without a change here.
        for (const QString& nom : cvxDBRecord::FieldNames()) {
            QVariant attendu = lu.GetValue(nom);
            for (const auto& [colonne, valeur] : c.ecrits)
                if (nom == QLatin1String(colonne))
                    attendu = valeur;
            EXPECT_EQ(film.GetValue(nom), attendu)
                << c.nom << " " << nom.toStdString() << ": " << film.GetValue(nom).toString().toStdString();
        }
    }
}
