/*
 * Reads search scripts from XML files with ScriptRecherche::LireScript and checks each value
 * against what the xmllint program finds at the same path, so the expected texts are not typed
 * twice. Values that LireScript works out itself, such as the language code and the SQL date, are
 * given by hand. Further tests cover line endings, a failed read after a good one, and the two
 * lists that ScriptRecherchePopup fills. The xmllint command must be available for the comparison
 * to work.
 */
#include "ScriptRecherche.h"
#include "ScriptRecherchePopup.h"

#include "cvxTestEnvironment.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Script files in the search-script format; xmllint reads the same paths independently.
const char* const kComplet = R"(<?xml version="1.0" encoding="UTF-8"?>
<cinovaxel_script>
  <informations_script>
    <auteur>Jeanne</auteur>
    <date>5/3/2012</date>
    <version_script>1.4.2</version_script>
    <version_mini_cinovaxel>3.0.1</version_mini_cinovaxel>
    <commentaire>Recherche &amp; détail</commentaire>
    <langue>Anglais</langue>
    <type>SerieTV</type>
  </informations_script>
  <informations_site>
    <url>http://127.0.0.1/films/</url>
    <nom>Films d'Antan</nom>
  </informations_site>
  <scripts>
    <script_0><![CDATA[Dim u As String
cvx_RequeteListe "GET", "http://127.0.0.1/?q=" + cvx_EncodeURL(cvx_MotsCles)]]></script_0>
    <script_1>Dim n As Integer
n = cvx_NombreLignes</script_1>
    <script_2>cvx_RequeteDetail "GET", cvx_IdentifiantDetail</script_2>
    <script_3></script_3>
  </scripts>
  <options_script>
    <radio_bouton_1>VF</radio_bouton_1>
    <radio_bouton_2>VO</radio_bouton_2>
    <roles>OUI</roles>
    <notes>1</notes>
  </options_script>
</cinovaxel_script>
)";

const char* const kSansRacine = R"(<?xml version="1.0" encoding="UTF-8"?>
<informations_script>
  <auteur>Personne</auteur>
  <version_script>9.9.9</version_script>
</informations_script>
)";

// The names and depth of the enclosing elements do not matter. An empty version_script counts as
// missing and gives the default, and code_langue "de" wins over the language name "Espagnol".
const char* const kVides = R"(<?xml version="1.0" encoding="UTF-8"?>
<a><b>
  <informations_script><version_script/><langue>Espagnol</langue><code_langue>de</code_langue>
  <date></date></informations_script>
  <options_script><roles>NON</roles><notes>OUI</notes></options_script>
  <scripts><script_1>sans fin de ligne</script_1></scripts>
</b></a>
)";

// Well-formed but unrelated XML: the read succeeds and the fields get their defaults, unlike the
// broken file below.
const char* const kAutreXml = R"(<?xml version="1.0"?><liste><film>Alien</film></liste>)";

// The root is never closed, so this is not well-formed and the read fails as a whole, even though
// the auteur element is complete.
const char* const kCasse = "<informations_script><auteur>x</auteur>";

// Gives the first child node of the first element that matches the path, or an empty string if
// there is none. An absent element and an empty one therefore look the same, which suits the
// default rule tested below.
QString xmllintValue(const QString& file, const QString& path)
{
    int code = -1;
    const QByteArray out = cvxTest::runProgram(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"), QStringLiteral("string((//*/%1)[1]/node()[1])").arg(path), file}, &code);
    QString value = QString::fromUtf8(out);
    if (value.endsWith(u'\n')) // xmllint ends what it prints with a line feed
        value.chop(1);
    return value;
}

// The last two fields hold results that are not in the file as such, so xmllint cannot supply
// them.
struct Attendu
{
    const char* fichier;
    const char* contenu;
    const char* codeLangue;
    const char* dateSQL;
};

class LireScript : public testing::TestWithParam<Attendu>
{
};

TEST_P(LireScript, ReadsEveryValueAsXmllintFindsIt)
{
    const Attendu& cas = GetParam();
    const QString fichier = cvxTest::tempPath(QString::fromUtf8(cas.fichier));
    ASSERT_TRUE(cvxTest::writeFile(fichier, cas.contenu));

    ScriptRecherche script;
    script.LireScript(fichier);

    struct Texte
    {
        // Points at a field of the script read above, so one loop can compare them all.
        const QString* valeur;
        const char* chemin;
        const char* defaut;
    };
    const Texte textes[] = {
        {&script.Auteur, "informations_script/auteur", ""},
        {&script.Date, "informations_script/date", ""},
        {&script.Version, "informations_script/version_script", "1.0.0"},
        {&script.VersionMini, "informations_script/version_mini_cinovaxel", "2.3.0"},
        {&script.Commentaire, "informations_script/commentaire", ""},
        {&script.Langue, "informations_script/langue", ""},
        {&script.Type, "informations_script/type", "Film"},
        {&script.URLSite, "informations_site/url", ""},
        {&script.NomSite, "informations_site/nom", ""},
        {&script.RadioBouton1, "options_script/radio_bouton_1", ""},
        {&script.RadioBouton2, "options_script/radio_bouton_2", ""},
        {&script.RadioBouton3, "options_script/radio_bouton_3", ""},
        {&script.RadioBouton4, "options_script/radio_bouton_4", ""},
    };
    for (const Texte& t : textes) {
        const QString trouve = xmllintValue(fichier, QString::fromUtf8(t.chemin));
        // The default applies to a missing or empty element: without a version the expected text
        // is "1.0.0".
        EXPECT_EQ(*t.valeur, trouve.isEmpty() ? QString::fromUtf8(t.defaut) : trouve) << cas.fichier << " " << t.chemin;
    }
    for (int k = 0; k < 4; ++k) {
        QString source = xmllintValue(fichier, QStringLiteral("scripts/script_%1").arg(k));
        // LireScript stores line ends as "\r" while xmllint prints "\n", so the reference is
        // converted before comparing.
        source.replace(u'\n', u'\r');
        EXPECT_EQ(script.Script[k], source) << cas.fichier << " script_" << k;
        EXPECT_FALSE(script.Script[k].contains(u'\n'));
    }
    // Only the exact text "OUI" is true: the notes value "1" of the first file gives false.
    EXPECT_EQ(script.InclureLesRoles, xmllintValue(fichier, QStringLiteral("options_script/roles")) == u"OUI");
    EXPECT_EQ(script.InclureLesNotes, xmllintValue(fichier, QStringLiteral("options_script/notes")) == u"OUI");
    EXPECT_EQ(script.CodeLangue, QString::fromUtf8(cas.codeLangue)) << cas.fichier;
    EXPECT_EQ(script.DateSQL, QString::fromUtf8(cas.dateSQL)) << cas.fichier;
    EXPECT_TRUE(script.erreurLecture.isEmpty());
}

// "Anglais" becomes "en", and with no language at all the code is "fr". The date 5/3/2012 is read
// as day, month, year and gives "2012-03-05 00:00:00"; a missing or empty date gives "0000-00-00",
// with no time part.
INSTANTIATE_TEST_SUITE_P(ScriptRecherche, LireScript,
                         testing::Values(Attendu{"complet.XML", kComplet, "en", "2012-03-05 00:00:00"},
                                         Attendu{"sans_racine.XML", kSansRacine, "fr", "0000-00-00"},
                                         Attendu{"vides.XML", kVides, "de", "0000-00-00"},
                                         Attendu{"autre.XML", kAutreXml, "fr", "0000-00-00"}));

TEST(ScriptRechercheFichier, SourcesComeWithCarriageReturnsOnly)
{
    const QString fichier = cvxTest::tempPath(QStringLiteral("complet.XML"));
    ASSERT_TRUE(cvxTest::writeFile(fichier, kComplet));
    ScriptRecherche script;
    script.LireScript(fichier);
    // Written out in full, so that the CDATA text and its line end are checked without going
    // through xmllint.
    EXPECT_EQ(script.Script[0], QStringLiteral("Dim u As String\rcvx_RequeteListe \"GET\", \"http://127.0.0.1/?q=\" + "
                                               "cvx_EncodeURL(cvx_MotsCles)"));
    EXPECT_EQ(script.Script[3], QString());
    EXPECT_TRUE(script.InclureLesRoles);
    EXPECT_FALSE(script.InclureLesNotes) << "only \"OUI\" is true";
    EXPECT_EQ(script.Commentaire, QStringLiteral("Recherche & détail"));
}

TEST(ScriptRechercheFichier, AFailedSecondReadLeavesNothingOfTheFirst)
{
    const QString bon = cvxTest::tempPath(QStringLiteral("complet.XML"));
    const QString casse = cvxTest::tempPath(QStringLiteral("casse.XML"));
    ASSERT_TRUE(cvxTest::writeFile(bon, kComplet));
    ASSERT_TRUE(cvxTest::writeFile(casse, kCasse));
    // Three failures: a malformed file, a missing one and an empty path. Each starts from a fresh
    // object holding a good read.
    for (const QString& second : {casse, cvxTest::tempPath(QStringLiteral("absent.XML")), QString()}) {
        ScriptRecherche script;
        script.LireScript(bon);
        // Makes sure there was something to erase; otherwise the empty fields below would prove
        // nothing.
        ASSERT_EQ(script.NomSite, QStringLiteral("Films d'Antan"));
        script.LireScript(second);
        // Even fields that have a default, such as Version, Type and CodeLangue, must be empty:
        // defaults belong to a successful read only.
        for (const QString* t : {&script.Auteur, &script.Date, &script.DateSQL, &script.Version, &script.VersionMini,
                                 &script.Commentaire, &script.Langue, &script.Type, &script.CodeLangue, &script.URLSite,
                                 &script.NomSite, &script.RadioBouton1, &script.RadioBouton2})
            EXPECT_TRUE(t->isEmpty()) << second.toStdString() << ": " << t->toStdString();
        for (const QString& s : script.Script)
            EXPECT_TRUE(s.isEmpty());
        EXPECT_FALSE(script.InclureLesRoles);
        EXPECT_FALSE(script.InclureLesNotes);
        EXPECT_TRUE(script.erreurLecture.isEmpty()) << "an unreadable file shows nothing";
    }
}

// Lists one role of each row in order: the visible text by default, or the stored code with
// Qt::UserRole.
QStringList lignes(const QComboBox& popup, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int k = 0; k < popup.count(); ++k)
        out << popup.itemData(k, role).toString();
    return out;
}

TEST(ScriptRecherchePopup, LanguagesSortedByNameAndTaggedWithTheirCode)
{
    QComboBox popup;
    // Old rows and a selection are put in first, to show that filling replaces the rows and clears
    // the selection.
    popup.addItems({QStringLiteral("ancien 1"), QStringLiteral("ancien 2")});
    popup.setCurrentIndex(1);
    ScriptRecherchePopup::PopulateCountryPopup(&popup, 1);
    ASSERT_EQ(popup.count(), 186);
    EXPECT_EQ(popup.currentIndex(), -1);
    // The order follows the displayed names, so it changes with the language: "Allemand" is sixth
    // here, "Amharic" in the English list.
    EXPECT_EQ(lignes(popup).mid(0, 6),
              (QStringList{QStringLiteral("Abkhaze"), QStringLiteral("Afar"), QStringLiteral("Afrikaans"),
                           QStringLiteral("Akan"), QStringLiteral("Albanais"), QStringLiteral("Allemand")}));
    // The code is looked up through the visible name; a name that is not found gives an empty
    // string and fails the check.
    EXPECT_EQ(popup.itemData(popup.findText(QStringLiteral("Allemand"))).toString(), QStringLiteral("de"));
    EXPECT_EQ(popup.itemData(popup.findText(QStringLiteral("Māori de Nouvelle-Zélande"))).toString(),
              QStringLiteral("mi"));

    ScriptRecherchePopup::PopulateCountryPopup(&popup, 0);
    // Still 186 after a second filling, so the rows were not appended to the French ones.
    ASSERT_EQ(popup.count(), 186);
    EXPECT_EQ(lignes(popup).mid(0, 6),
              (QStringList{QStringLiteral("Abkhazian"), QStringLiteral("Afar"), QStringLiteral("Afrikaans"),
                           QStringLiteral("Akan"), QStringLiteral("Albanian"), QStringLiteral("Amharic")}));
    EXPECT_EQ(popup.itemData(popup.findText(QStringLiteral("Albanian"))).toString(), QStringLiteral("sq"));
    EXPECT_EQ(lignes(popup).last(), QStringLiteral("Zulu"));
}

TEST(ScriptRecherchePopup, ScriptTypesInTableOrder)
{
    QComboBox popup;
    ScriptRecherchePopup::PopulateTypePopup(&popup, 1);
    EXPECT_EQ(lignes(popup),
              (QStringList{QStringLiteral("Film"), QStringLiteral("Série TV"), QStringLiteral("Jeu vidéo"),
                           QStringLiteral("Livre"), QStringLiteral("CD"), QStringLiteral("Bande dessinée")}));
    // Selector 1 gives the French labels; 0, 2 and -1 all give the English ones.
    for (qint64 selecteur : {0, 2, -1}) {
        ScriptRecherchePopup::PopulateTypePopup(&popup, selecteur);
        EXPECT_EQ(lignes(popup),
                  (QStringList{QStringLiteral("Movie"), QStringLiteral("TV Show"), QStringLiteral("Video game"),
                               QStringLiteral("Book"), QStringLiteral("CD"), QStringLiteral("Comic book")}));
        // The stored codes stay in French form under English labels, and "SerieTV" is also how the
        // type is written in the script file above.
        EXPECT_EQ(lignes(popup, Qt::UserRole),
                  (QStringList{QStringLiteral("Film"), QStringLiteral("SerieTV"), QStringLiteral("JeuVideo"),
                               QStringLiteral("Livre"), QStringLiteral("CD"), QStringLiteral("BandeDessinee")}));
        EXPECT_EQ(popup.currentIndex(), -1);
    }
}

} // namespace
