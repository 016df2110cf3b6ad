/*
 * Checks, without a window, the rules that carry a smart folder's criterion between an editor row
 * and its stored form, and the rule for naming a saved search. The tests start with the menus: a
 * column selects an operator page, and page and operator select a value page. They then convert
 * both ways, FromRow turning a row into a Criterion and ToRow turning a stored slot of a
 * cvxDBSearch into the values to show. Operators and types are stored as French keys whatever
 * label is shown, so the expected values spell those keys exactly.
 */
#include "cvxSmartFolderRules.h"
#include "cvxSavedSearchFile.h"
#include "cvxSmartFolderTestSupport.h"

#include <QSet>

using namespace cvxSmartFolderRules;

namespace {

// Keeps the order of the fields, so comparing the result with a list checks the menu order as well
// as its content.
QStringList columns(const QList<Field>& fields)
{
    QStringList names;
    for (const Field& f : fields)
        names << f.column;
    return names;
}

} // namespace

// The list holds column names but is ordered by label, which is why it looks unsorted: EntreeDate
// leads because its label starts with an apostrophe, and Annee closes it as "Year".
TEST(cvxSmartFolderRules, TheFieldMenuOffersThe32ColumnsByEnglishLabel)
{
    const QList<Field> fields = Fields();
    // A fatal check, because first() and last() below need a list that is not empty.
    ASSERT_EQ(fields.size(), 32);
    // The English labels in ascending order, written out by hand.
    const QStringList expected = {
        "EntreeDate",  "EntreeSource", "EntreeType", "SortieDate",   "SortieDestinataire",
        "SortieType",  "Acteurs",      "Audio",      "Commentaires", "Pays",
        "PretEnCours", "Realisateurs", "Edition",    "Bonus",        "Genre",
        "Langues",     "DateEmprunt",  "Emprunteur", "MediaChemin",  "Sortie",
        "Support",     "FilmVu",       "Note",       "TitreVO",      "Reference",
        "Zone",        "Duree",        "SousTitres", "Synopsis",     "TitreVF",
        "BAChemin",    "Annee",
    };
    EXPECT_EQ(columns(fields), expected);
    EXPECT_EQ(fields.first().label.toStdString(), "'In' : Date");
    EXPECT_EQ(fields.last().label.toStdString(), "Year");
    // The full comparison above already excludes these columns; asking for each by name makes a
    // failure say which one got in.
    for (const char* left : {"ID", "DateHeureMAJ", "NombreSupport", "EntreePrix", "SortiePrix", "BAType", "MediaType",
                             "DateRetour", "Affiche", "IDAffiche", "Taille", "IDEmprunt"})
        EXPECT_FALSE(columns(fields).contains(QLatin1String(left))) << left;
}

// Operator pages are 0 for text, 1 for numeric and 2 for yes/no. Value pages are 0 for one free
// text, 1 for a range, 2 for a single value and 3 for no value.
TEST(cvxSmartFolderRules, EachColumnHasItsPagesAndStoredType)
{
    struct Case
    {
        const char* column;
        int operatorPage;
        int valuePage;
        const char* type;
    };
    // Zone is the odd one: it is compared with the numeric operators yet stored as "Texte". The
    // lower-case "sortie" and "annee" show that column names match whatever their case, and
    // "Inconnue" that an unknown column falls back to the text page and type.
    const Case cases[] = {
        {"TitreVF", 0, 0, "Texte"},    {"Acteurs", 0, 0, "Texte"},       {"MediaChemin", 0, 0, "Texte"},
        {"BAChemin", 0, 0, "Texte"},   {"SortieType", 0, 0, "Texte"},    {"Annee", 1, 2, "Numerique"},
        {"Duree", 1, 2, "Numerique"},  {"Note", 1, 2, "Numerique"},      {"EntreeDate", 1, 2, "Date"},
        {"DateEmprunt", 1, 2, "Date"}, {"SortieDate", 1, 2, "Date"},     {"Zone", 1, 2, "Texte"},
        {"FilmVu", 2, 3, "Booléen"},   {"PretEnCours", 2, 3, "Booléen"}, {"Sortie", 2, 3, "Booléen"},
        {"sortie", 2, 3, "Booléen"},   {"annee", 1, 2, "Numerique"},     {"Inconnue", 0, 0, "Texte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const auto page = OperatorPageOf(QLatin1String(c.column));
        EXPECT_EQ(int(page), c.operatorPage);
        // With no operator given, the answer is the page's default value page.
        EXPECT_EQ(int(ValuePageOf(page)), c.valuePage);
        EXPECT_EQ(CriterionType(QLatin1String(c.column)).toStdString(), c.type);
    }
}

TEST(cvxSmartFolderRules, OperatorMenusHoldTheirKeysLabelsAndValuePages)
{
    // Flattens a menu into one string of key, label and value page, so a single comparison covers
    // the order too and a failure prints the whole menu.
    const auto line = [](OperatorPage page) {
        QStringList out;
        for (const Operator& op : Operators(page))
            out << op.key + QLatin1Char('|') + op.label + QLatin1Char('|') + QString::number(op.valuePage);
        return out.join(QLatin1Char(';')).toStdString();
    };
    EXPECT_EQ(line(kPageTexte), "Contient|contains|0;Ne contient pas|does not contain|0;Est égal à|is equal to|0;"
                                "Commence par|begins with|0;Fini par|ends with|0;Est vide|is empty|3;"
                                "N'est pas vide|is not empty|3");
    EXPECT_EQ(line(kPageNumerique), "Est égal à|is equal to|2;Est différent de|is different from|2;"
                                    "Est plus grand que|is greater or equal to|2;"
                                    "Est plus petit que|is less than or equal to|2;Est entre|is between|1");
    // The yes/no operators carry -1 here, although their operator page itself leads to value page
    // 3.
    EXPECT_EQ(line(kPageBooleen), "Est vrai|is true|-1;Est faux|is false|-1");
    // The operator is looked up without regard to case, and only in the menu of the given page:
    // "Est entre" belongs to the numeric menu, so asking the text page for it gives -1.
    EXPECT_EQ(ValuePageOf(kPageNumerique, QStringLiteral("est ENTRE")), 1);
    EXPECT_EQ(ValuePageOf(kPageTexte, QStringLiteral("Est entre")), -1);
}

TEST(cvxSmartFolderRules, ARowBecomesTheCriterionItShows)
{
    struct Case
    {
        const char* name;
        cvxSmartFolderRules::Row row;
        const char* format;
        Criterion expected;
    };
    // Builds a row as the editor would hold it. The value fields are filled independently of the
    // value page, so a case can leave stale text in fields that FromRow must ignore.
    const auto row = [](const char* column, int opPage, const char* op, int valuePage, const char* full = "",
                        const char* debut = "", const char* fin = "", const char* valeur = "") {
        cvxSmartFolderRules::Row r;
        r.column = QString::fromUtf8(column);
        r.operatorPage = opPage;
        // All three operator fields get a value first, then the one that opPage selects is
        // replaced. With opPage 1 and "Est entre", the text operator stays "Contient" and the
        // yes/no one "Est vrai", so reading the wrong field shows up as a wrong op.
        r.textOperator = QStringLiteral("Contient");
        r.numericOperator = QStringLiteral("Est égal à");
        r.booleanOperator = QStringLiteral("Est vrai");
        (opPage == 0 ? r.textOperator : opPage == 1 ? r.numericOperator : r.booleanOperator) = QString::fromUtf8(op);
        r.valuePage = valuePage;
        r.fullText = QString::fromUtf8(full);
        r.debut = QString::fromUtf8(debut);
        r.fin = QString::fromUtf8(fin);
        r.valeur = QString::fromUtf8(valeur);
        return r;
    };
    // The value page decides which fields count: in "numeric range" it is 1, so "3" and "5" are
    // taken while "x" and "9" are dropped. A readable date is stored as year-month-day with a
    // midnight time, 25/12/2020 becoming "2020-12-25 00:00:00". An empty, impossible or unparsable
    // date becomes "0000-00-00" with no time, and a second value that the operator does not use
    // stays empty.
    const Case cases[] = {
        {"numeric range",
         row("Note", 1, "Est entre", 1, "x", "3", "5", "9"),
         "JJ/MM/AAAA",
         {"Numerique", "Note", "Est entre", "3", "5"}},
        {"empty text still a criterion",
         row("TitreVF", 0, "Contient", 0),
         "JJ/MM/AAAA",
         {"Texte", "TitreVF", "Contient", "", ""}},
        {"text as typed, apostrophe and blanks",
         row("TitreVF", 0, "Commence par", 0, " l'été ", "1", "2", "3"),
         "JJ/MM/AAAA",
         {"Texte", "TitreVF", "Commence par", " l'été ", ""}},
        {"no value for is empty",
         row("Synopsis", 0, "Est vide", 3, "old", "1", "2", "3"),
         "JJ/MM/AAAA",
         {"Texte", "Synopsis", "Est vide", "", ""}},
        {"no value for yes/no",
         row("FilmVu", 2, "Est faux", 3, "old"),
         "JJ/MM/AAAA",
         {"Booléen", "FilmVu", "Est faux", "", ""}},
        {"date JJ/MM/AAAA",
         row("EntreeDate", 1, "Est plus grand que", 2, "", "", "", "25/12/2020"),
         "JJ/MM/AAAA",
         {"Date", "EntreeDate", "Est plus grand que", "2020-12-25 00:00:00", ""}},
        {"date MM/JJ/AAAA",
         row("SortieDate", 1, "Est égal à", 2, "", "", "", "12/25/2020"),
         "MM/JJ/AAAA",
         {"Date", "SortieDate", "Est égal à", "2020-12-25 00:00:00", ""}},
        {"date AAAA-MM-JJ",
         row("DateEmprunt", 1, "Est égal à", 2, "", "", "", "2020-12-25"),
         "AAAA-MM-JJ",
         {"Date", "DateEmprunt", "Est égal à", "2020-12-25 00:00:00", ""}},
        {"date range with an empty end",
         row("EntreeDate", 1, "Est entre", 1, "", "01/02/2003", "", ""),
         "JJ/MM/AAAA",
         {"Date", "EntreeDate", "Est entre", "2003-02-01 00:00:00", "0000-00-00"}},
        {"invalid date",
         row("EntreeDate", 1, "Est égal à", 2, "", "", "", "31/02/2020"),
         "JJ/MM/AAAA",
         {"Date", "EntreeDate", "Est égal à", "0000-00-00", ""}},
        {"no date format",
         row("EntreeDate", 1, "Est égal à", 2, "", "", "", "25/12/2020"),
         "",
         {"Date", "EntreeDate", "Est égal à", "0000-00-00", ""}},
        {"Zone: numeric operators, stored as text",
         row("Zone", 1, "Est plus petit que", 2, "", "", "", "2"),
         "JJ/MM/AAAA",
         {"Texte", "Zone", "Est plus petit que", "2", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Criterion got = FromRow(c.row, QString::fromUtf8(c.format));
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.column, c.expected.column);
        EXPECT_EQ(got.op, c.expected.op);
        EXPECT_EQ(got.value1, c.expected.value1);
        EXPECT_EQ(got.value2, c.expected.value2);
    }
}

TEST(cvxSmartFolderRules, ACriterionFillsARowByItsType)
{
    cvxDBSearch search;
    // The criteria live in parallel arrays, so one index must be written in all five of them to
    // make a complete slot.
    const auto set = [&](size_t i, const char* type, const char* column, const char* op, const char* v1,
                         const char* v2) {
        search.itemType[i] = QString::fromUtf8(type);
        search.item[i] = QString::fromUtf8(column);
        search.itemOperator[i] = QString::fromUtf8(op);
        search.firstValue[i] = QString::fromUtf8(v1);
        search.secondValue[i] = QString::fromUtf8(v2);
    };
    set(0, "Texte", "TitreVF", "Contient", "l'été", "");
    set(1, "Date", "EntreeDate", "Est entre", "2003-02-01 00:00:00", "0000-00-00");
    set(2, "date", "SortieDate", "Est égal à", "", "2001-01-01");
    set(3, "Numerique", "Note", "Est entre", "3", "5");
    set(4, "Booléen", "FilmVu", "Est vrai", "old", "");
    set(5, "Texte", "Zone", "Est plus grand que", "2", "");
    search.numberOfItem = 5;

    const Fill text = ToRow(search, 0, QStringLiteral("JJ/MM/AAAA"));
    EXPECT_EQ(text.operatorPage, kPageTexte);
    EXPECT_TRUE(text.setFullText);
    EXPECT_FALSE(text.setValeurDebut);
    EXPECT_EQ(text.fullText.toStdString(), "l'été");

    // The stored 2003-02-01 is shown in the profile's format, here month first. The zero date of
    // the open end becomes an empty text, but setFin is still true, so the end field is to be
    // written with that empty text.
    const Fill range = ToRow(search, 1, QStringLiteral("MM/JJ/AAAA"));
    EXPECT_EQ(range.operatorPage, kPageNumerique);
    EXPECT_EQ(range.valeur.toStdString(), "02/01/2003");
    EXPECT_TRUE(range.setFin);
    EXPECT_EQ(range.fin.toStdString(), "");

    // The type "date" is recognised in lower case. An empty first value is still handed over as an
    // empty text, while the stored second value is not passed on for this operator.
    const Fill noFirst = ToRow(search, 2, QStringLiteral("JJ/MM/AAAA"));
    EXPECT_EQ(noFirst.operatorPage, kPageNumerique);
    EXPECT_TRUE(noFirst.setValeurDebut);
    EXPECT_EQ(noFirst.valeur.toStdString(), "");
    EXPECT_FALSE(noFirst.setFin);

    const Fill numeric = ToRow(search, 3, QStringLiteral("JJ/MM/AAAA"));
    EXPECT_EQ(numeric.valeur.toStdString(), "3");
    EXPECT_EQ(numeric.fin.toStdString(), "5");

    // The stored "old" goes nowhere: a yes/no row has no value to fill.
    const Fill yesNo = ToRow(search, 4, QStringLiteral("JJ/MM/AAAA"));
    EXPECT_EQ(yesNo.operatorPage, kPageBooleen);
    EXPECT_FALSE(yesNo.setFullText || yesNo.setValeurDebut || yesNo.setFin);

    // Zone is stored as "Texte", like TitreVF in slot 0, yet lands on the numeric page, so the
    // column has to be looked at along with the type.
    const Fill zone = ToRow(search, 5, QStringLiteral("JJ/MM/AAAA"));
    EXPECT_EQ(zone.operatorPage, kPageNumerique);
    EXPECT_EQ(zone.op.toStdString(), "Est plus grand que");
    EXPECT_EQ(zone.valeur.toStdString(), "2");

    // A slot never written: the text page with nothing to show.
    cvxDBSearch empty;
    const Fill blank = ToRow(empty, 4, QStringLiteral("JJ/MM/AAAA"));
    EXPECT_EQ(blank.operatorPage, kPageTexte);
    EXPECT_TRUE(blank.setFullText);
    EXPECT_TRUE(blank.fullText.isEmpty());
}

TEST(cvxSavedSearchFile, NamesAreCheckedAsTyped)
{
    using cvxSavedSearchFile::NameCheck;
    // Names already taken. Upper case, lower case and an accented capital are mixed so that the
    // comparison has to ignore case beyond plain ASCII.
    const QStringList panel = {"Last search", "SEARCHES", "Polars", "Été 2020"};
    // A lone "-" is refused but "--" is accepted, so the dash is forbidden only as the whole name.
    // Blanks are not trimmed: " Polars" differs from "Polars" and passes.
    const struct
    {
        const char* name;
        NameCheck expected;
    } cases[] = {
        {"", NameCheck::Empty},         {"-", NameCheck::Forbidden},    {"a/b", NameCheck::Forbidden},
        {"a\\b", NameCheck::Forbidden}, {"a:b", NameCheck::Forbidden},  {"a*b", NameCheck::Forbidden},
        {"a?b", NameCheck::Forbidden},  {"a\"b", NameCheck::Forbidden}, {"a<b", NameCheck::Forbidden},
        {"a>b", NameCheck::Forbidden},  {"a|b", NameCheck::Forbidden},  {"LAST SEARCH", NameCheck::InUse},
        {"searches", NameCheck::InUse}, {"polars", NameCheck::InUse},   {"été 2020", NameCheck::InUse},
        {" Polars", NameCheck::Ok},     {"--", NameCheck::Ok},          {"Films d'été", NameCheck::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(cvxSavedSearchFile::CheckName(QString::fromUtf8(c.name), panel)), int(c.expected)) << c.name;
}
