/*
 * Checks the interface texts in English, in French and in a language loaded from a JSON file, then
 * the filling of their %1 to %4 markers by Commun::LibelleDynamique. The interface language is
 * shared by the whole process, so whatever a test selects stays in force until it is set again.
 */
#include "Commun.h"
#include "cvxTestEnvironment.h"
#include "lsCommuns.h"
#include "lsConfirmations.h"

#include <gtest/gtest.h>

namespace {

// Sets English on both sides of each test, so that a test that switches to "fr_FR" or "xx" neither
// inherits a language nor leaves one behind.
class CommunTexts : public ::testing::Test
{
protected:
    void SetUp() override { cvxTexts::setInterfaceLanguage(QStringLiteral("en")); }
    void TearDown() override { cvxTexts::setInterfaceLanguage(QStringLiteral("en")); }
};

} // namespace

TEST_F(CommunTexts, TextsWithoutTranslationAreTheEnglishOnes)
{
    EXPECT_EQ(lsCommuns::kOK(), QStringLiteral("OK"));
    EXPECT_EQ(Commun::kLangueInterface(), QStringLiteral("English"));
    EXPECT_EQ(lsConfirmations::kMemoriserReglage(), QStringLiteral("Save this setting"));
    EXPECT_EQ(lsCommuns::kNomFichierIncorrect(), QStringLiteral("Filemame \u2018%1\u2019 is incorrect"));
    EXPECT_EQ(Commun::kDateSaisieRAZ(), QStringLiteral("Date entered : %1\nThe date has been reset"));
}

TEST_F(CommunTexts, FrenchInterfaceNamesItsLanguageAndFallsBackToEnglish)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("fr_FR"));
    EXPECT_EQ(Commun::kLangueInterface(), QStringLiteral("Fran\u00e7ais"));
    EXPECT_EQ(lsCommuns::kOK(), QStringLiteral("OK"));
    // A language passed as argument wins over the interface language, which is still French here.
    EXPECT_EQ(Commun::kLangueInterface(QStringLiteral("en")), QStringLiteral("English"));
}

TEST_F(CommunTexts, TranslationFileIsReadByKeyOfModuleAndConstant)
{
    const QString path = cvxTest::tempPath(QStringLiteral("xx.json"));
    ASSERT_TRUE(cvxTest::writeFile(path, R"({"lsCommuns.kFond": "Fond", "lsCommuns.kVerso": "Verso",
                                           "Commun.kLangueInterface": "Xx", "lsConfirmations.kAvant": "Avant"})"));
    ASSERT_TRUE(cvxTexts::loadTranslationFile(QStringLiteral("xx"), path));
    cvxTexts::setInterfaceLanguage(QStringLiteral("xx"));
    EXPECT_EQ(lsCommuns::kFond(), QStringLiteral("Fond"));
    EXPECT_EQ(lsCommuns::kVerso(), QStringLiteral("Verso"));
    EXPECT_EQ(Commun::kLangueInterface(), QStringLiteral("Xx"));
    EXPECT_EQ(lsConfirmations::kAvant(), QStringLiteral("Avant"));
    // The file has no entry for this key, so the English text is used.
    EXPECT_EQ(lsCommuns::kOK(), QStringLiteral("OK"));

    // Three ways to be refused: text that is not JSON, a top level that is not an object, and a
    // value that is not a string.
    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray("[\"a\"]"), QByteArray(R"({"lsCommuns.kOK": 3})")}) {
        ASSERT_TRUE(cvxTest::writeFile(path, bad));
        EXPECT_FALSE(cvxTexts::loadTranslationFile(QStringLiteral("yy"), path)) << bad.constData();
    }
    EXPECT_FALSE(cvxTexts::loadTranslationFile(QStringLiteral("yy"), cvxTest::tempPath(QStringLiteral("none.json"))));
    // None of the failed loads left anything under "yy", so the English text still comes back.
    EXPECT_EQ(lsCommuns::kOK(QStringLiteral("yy")), QStringLiteral("OK"));
}

TEST(LibelleDynamique, FillsTheMarkersOnePassAfterTheOther)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    struct Case
    {
        QString texte;
        QStringList valeurs;
        QString attendu;
    };
    // Markers are replaced in the order %1 to %4, so an inserted value can itself be filled by a
    // later pass: "%1" with "a%2" and "b" becomes "a%2", then "ab". The reverse does not hold: an
    // "x%1" inserted for %4 keeps its %1, as that pass is over. "%10" is read as %1 followed by 0,
    // and %5 is left alone.
    const Case cases[] = {
        {lsCommuns::kFilms(), {"12"}, "12 movie(s)"},
        {lsCommuns::kCompteursBarreEtatListe(),
         {"5", "120", "2"},
         "5 movie(s) in list - 120 movie(s) in database - 2 movie(s) selected"},
        {lsCommuns::kCompteursBarreEtat(), {"5", ""}, "5 movie(s) in list -  movie(s) in database"},
        {Commun::kDateSaisieRAZ(), {"31/02/2020"}, "Date entered : 31/02/2020\nThe date has been reset"},
        {"%1 and %1", {"x"}, "x and x"},
        {"%1", {"a%2", "b"}, "ab"},
        {"%4|%1", {"1", "", "", "x%1"}, "x%1|1"},
        {"%3", {"", "", "%4", "z"}, "z"},
        {"%10 %5 %% 100%", {"v"}, "v0 %5 %% 100%"},
        {"%2-%1", {"%2", "b"}, "b-b"},
        {"", {"a", "b", "c", "d"}, ""},
        {"no marker", {"a"}, "no marker"},
    };
    for (const Case& c : cases) {
        // QStringList::value gives an empty string past the end, so rows may list fewer than four
        // values.
        const QString v1 = c.valeurs.value(0), v2 = c.valeurs.value(1), v3 = c.valeurs.value(2),
                      v4 = c.valeurs.value(3);
        EXPECT_EQ(Commun::LibelleDynamique(c.texte, v1, v2, v3, v4), c.attendu) << c.texte.toStdString();
    }
}
