/*
 * Takes a table of searches through the whole cycle of editor, XML file, reader and editor again,
 * and requires the same criteria and the same films at the end. One film database serves all the
 * cases, and each case sets its own date format before the editor opens. Two things are compared:
 * the criteria as one string, and the sorted film IDs that the search selects. The first pass
 * through the editor saves and the second only accepts, so the second tests the rows without the
 * file.
 */
#include "cvxSearchTestSupport.h"
#include "cvxSmartFolderTestSupport.h"

#include <QDir>

using namespace cvxSmartFolderTest;

namespace {

struct Case
{
    // Serves as trace label, search name and file name at once, so it must be a name that the
    // editor accepts for saving. Leading and trailing blanks are part of it.
    const char* name;
    const char* dateFormat;
    std::vector<cvxSearchTest::Criterion> criteria;
    const char* logical = "AND";
    bool includeOut = false;
};

// Searches as the editor's rows make them: every type and operator, apostrophes, dates in the
// three display formats, a range with an empty end, five criteria, names with blanks and accents.
const std::vector<Case>& cases()
{
    // Dates are stored year first whatever the display format, and "0000-00-00" is the empty end
    // of a range. The last case gives Zone the type "Texte" with an operator from the numeric
    // menu; the type has to come back as it was, although the row shows its numeric page.
    static const std::vector<Case> table = {
        {"Textes d'abord",
         "JJ/MM/AAAA",
         {{"Texte", "TitreVF", "Contient", "l'homme"},
          {"Texte", "Synopsis", "Ne contient pas", "ou"},
          {"Texte", "TitreVF", "Est égal à", "Café Noël"},
          {"Texte", "TitreVF", "Commence par", "'';"},
          {"Texte", "TitreVF", "Fini par", "noel"}},
         "OR"},
        {"Vides et booléens  ",
         "JJ/MM/AAAA",
         {{"Texte", "Synopsis", "Est vide"},
          {"Texte", "Genre", "N'est pas vide"},
          {"Booléen", "FilmVu", "Est vrai"},
          {"Booléen", "PretEnCours", "Est faux"},
          {"Booléen", "Sortie", "Est faux"}},
         "AND",
         true},
        {"Numériques",
         "JJ/MM/AAAA",
         {{"Numerique", "Annee", "Est plus grand que", "1960"},
          {"Numerique", "Duree", "Est différent de", "90"},
          {"Numerique", "Note", "Est plus grand que", "5"},
          {"Numerique", "Note", "Est plus petit que", "8"},
          {"Numerique", "Annee", "Est entre", "1960", "2000"}}},
        {" Dates JJ",
         "JJ/MM/AAAA",
         {{"Date", "EntreeDate", "Est entre", "2002-01-01 00:00:00", "2020-12-31 00:00:00"},
          {"Date", "SortieDate", "Est plus grand que", "2023-05-15 00:00:00"}},
         "OR",
         true},
        {"Dates MM",
         "MM/JJ/AAAA",
         {{"Date", "EntreeDate", "Est plus petit que", "2010-05-05 00:00:00"},
          {"Date", "EntreeDate", "Est entre", "2005-01-01 00:00:00", "0000-00-00"}}},
        {"Dates ISO",
         "AAAA-MM-JJ",
         {{"Date", "DateEmprunt", "Est égal à", "2024-03-01 00:00:00"},
          {"Date", "EntreeDate", "Est différent de", "2024-03-15 00:00:00"}}},
        {"Zone et titre",
         "JJ/MM/AAAA",
         {{"Texte", "Zone", "Est plus grand que", "1"}, {"Texte", "TitreVF", "Contient", "a"}}},
    };
    return table;
}

} // namespace

// Save through the editor, check the file with xmllint, read it back, fill the rows and accept
// again: the same criteria, and the same films selected as before saving.
TEST(SavedSearchRoundTrip, ThroughTheFileAndTheRows)
{
    cvxSearchTest::Fixture films(cvxSearchTest::Engine::SQLite);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        useProfile(QString::fromUtf8(c.dateFormat));
        const QString folder = MPref2::PreferencesGetSearchFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        cvxDBSearch original = cvxSearchTest::makeSearch(c.criteria, c.logical, c.includeOut);
        original.name = QString::fromUtf8(c.name);
        // Taken before the editor sees the search, so that later comparisons do not depend on
        // anything the editor has changed.
        const std::string expected = criteria(original);
        ASSERT_TRUE(films.db().SelectID(&original));
        // Sorted on both sides, so the order in which the films come back does not matter.
        const QList<qint64> before = cvxSearchTest::sorted(films.db().IDList());

        cvxDBSearch edited = original;
        Session save;
        save.steps << [](WSmartFolder* w) {
            w->PBOK->click();
        };
        save.answers << QStringLiteral("Replace");
        // 2 means accepted and saved, 1 accepted without saving, 0 cancelled. The editor writes
        // its result into the search passed to run, which is why a copy is handed over.
        ASSERT_EQ(save.run(edited), 2);
        EXPECT_EQ(criteria(edited), expected);

        const QString file = folder + u'/' + original.name + QStringLiteral(".XML");
        // Starts at -1 so that a call that sets no exit code cannot pass for a success.
        int code = -1;
        (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(xpath(file, QStringLiteral("count(/recherche/item)")).toInt(), int(c.criteria.size()));
        EXPECT_EQ(xpath(file, QStringLiteral("string(/recherche/nom)")), original.name);
        // The declared count is checked apart from the number of item elements: the first case
        // needs five of both.
        EXPECT_EQ(xpath(file, QStringLiteral("string(/recherche/nombre_elements)")).toInt(), int(c.criteria.size()));

        cvxDBSearch read;
        ASSERT_TRUE(cvxDBSearch::LectureRecherche(file, read));
        EXPECT_EQ(criteria(read), expected);

        Session again;
        again.steps << [](WSmartFolder* w) {
            // With "Save" unticked, OK returns the criteria straight from the rows and the result
            // is 1.
            w->CBMemoriser->setChecked(false);
            w->PBOK->click();
        };
        ASSERT_EQ(again.run(read), 1);
        EXPECT_EQ(criteria(read), expected);
        ASSERT_TRUE(films.db().SelectID(&read));
        EXPECT_EQ(cvxSearchTest::sorted(films.db().IDList()), before);
    }
}
