/*
 * Checks how a stored source name becomes a usable lookup source and which options the window then
 * offers. A fixture writes a settings store and small script files; SelectionSiteRecherche reads
 * them to choose a caption, home page and options page, and SetupOptions takes that choice and
 * decides which boxes and radios are shown. The settings outlive a single case, so the loop that
 * turns switches off puts them all back on first. A separate test covers AdresseNavigable, which
 * needs none of this setup.
 */
#include "cvxLookupSources.h"

#include "MPref2TestSupport.h"

#include <QDir>

namespace {

// A built-in source can be chosen only while its switch is on. The TMDb languages need two: their
// own and TMDB_Activer, which covers them all.
const char* const kLookupSettings[] = {
    "scripts_internet/DVDfr",   "scripts_internet/MovieCovers", "scripts_internet/TMDB_Activer",
    "scripts_internet/TMDB_DE", "scripts_internet/TMDB_EN",     "scripts_internet/TMDB_ES",
    "scripts_internet/TMDB_FR", "scripts_internet/TMDB_IT",     "scripts_internet/TMDB_NL",
    "scripts_internet/TMDB_PT", "scripts_internet/TMDB_RU",     "scripts_internet/TMDB_TR",
    "scripts_internet/TMDB_ZH", "scripts_internet/TMDB_HE"};

// A profile whose stored source is "#TMDB_EN", every built-in source on, and four scripts in the
// active folder plus one in the inactive one.
class LookupSources : public testing::Test
{
protected:
    // The order counts: the store must exist before a profile is added, and the profile before it
    // is named as the default. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        cvxSettingsTest::initStore();
        cvxSettingsTest::addProfil(QStringLiteral("Films"), {{"preferences_generales/site_recherche_v2", "#TMDB_EN"}});
        // Makes "Films" the profile in use, so that an empty site name falls back to its stored
        // "#TMDB_EN".
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        for (const char* cle : kLookupSettings)
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(cle), true);
        const QString dossier = MPref2::PreferencesGetScriptFolder();
        ASSERT_FALSE(dossier.isEmpty());
        script(dossier + QStringLiteral("/Actifs/Both.XML"), "Cinefiche", "de", "https://cine.example/", "OUI", "OUI",
               "Films", "Series");
        // Offers a rating but no roles, to show the rating moving up into the first box.
        script(dossier + QStringLiteral("/Actifs/Notes.XML"), "Noteur", "en", "http://n.example/", "NON", "OUI", "",
               "");
        // The roles value "1" is not "OUI" and is expected not to count as a yes; the two captions
        // bring up the radios instead.
        script(dossier + QStringLiteral("/Actifs/Radios.XML"), "Radios", "it", "https://r.example/", "1", "", "Un",
               "Deux");
        // Its third radio caption is still "Trois", as in every script written here, but with the
        // first two empty the radios stay hidden.
        script(dossier + QStringLiteral("/Actifs/Plain.XML"), "Plain", "fr", "https://p.example/", "", "", "", "");
        script(dossier + QStringLiteral("/Inactifs/Off.XML"), "Off", "fr", "https://o.example/", "OUI", "OUI", "", "");
    }

    // Writes one script file with the elements the tests depend on. The values go into the XML
    // unescaped, so a caller must not pass "&" or "<". The function returns void because
    // ASSERT_TRUE can only be used in such a function.
    static void script(const QString& chemin, const char* site, const char* code, const char* url, const char* roles,
                       const char* notes, const char* radio1, const char* radio2)
    {
        // All values are given to a single arg() call, which fills the markers in one pass; a "%1"
        // inside a value would not be replaced again.
        const QString xml =
            QStringLiteral("<script_recherche><informations_site><nom>%1</nom><url>%2</url></informations_site>"
                           "<informations_script><code_langue>%3</code_langue></informations_script>"
                           "<options_script><roles>%4</roles><notes>%5</notes><radio_bouton_1>%6</radio_bouton_1>"
                           "<radio_bouton_2>%7</radio_bouton_2><radio_bouton_3>Trois</radio_bouton_3>"
                           "</options_script></script_recherche>")
                .arg(QString::fromUtf8(site), QString::fromUtf8(url), QString::fromUtf8(code), QString::fromUtf8(roles),
                     QString::fromUtf8(notes), QString::fromUtf8(radio1), QString::fromUtf8(radio2));
        ASSERT_TRUE(cvxTest::writeFile(chemin, xml.toUtf8()));
    }
};

} // namespace

TEST_F(LookupSources, ChoosesCaptionHomePageAndOptionsPage)
{
    struct Case
    {
        // The name handed to the selection; an empty one means the source stored in the profile.
        const char* site;
        const char* off; // a switch turned off first, or nullptr
        // The name kept as current, spelled as it was asked for ("both.xml" stays in small
        // letters), or empty when nothing could be chosen.
        const char* courant;
        const char* legende;
        const char* accueil;
        // 1 goes with DVDfr, 2 with TMDb, 3 with a script offering roles or a rating, 4 with a
        // script offering radio captions, and 0 with a source that has no options.
        int page;
    };
    // A TMDb name keeps page 2 even when its switch is off, while DVDfr falls back to 0. Scripts
    // are found whatever the case of their name, but only by a plain name in the active folder:
    // "Off.XML" and "../Inactifs/Off.XML" both choose nothing, just like a file that does not
    // exist.
    const Case cases[] = {
        {"", nullptr, "#TMDB_EN", "TMDb [EN]", "https://www.themoviedb.org/", 2},
        {"#DVDFR", nullptr, "#DVDFR", "DVDfr [FR]", "https://www.dvdfr.com/", 1},
        {"#DVDFR", "scripts_internet/DVDfr", "", "(aucun script actif)", "", 0},
        {"#MOVIECOVERS", nullptr, "#MOVIECOVERS", "MovieCovers [FR]", "https://www.moviecovers.com/", 0},
        {"#TMDB_FR", nullptr, "#TMDB_FR", "TMDb [FR]", "https://www.themoviedb.org/", 2},
        {"#TMDB_FR", "scripts_internet/TMDB_Activer", "", "(aucun script actif)", "", 2},
        {"#TMDB_FR", "scripts_internet/TMDB_FR", "", "(aucun script actif)", "", 2},
        {"Both.XML", nullptr, "Both.XML", "Cinefiche [DE]", "https://cine.example/", 3},
        {"both.xml", nullptr, "both.xml", "Cinefiche [DE]", "https://cine.example/", 3},
        {"Notes.XML", nullptr, "Notes.XML", "Noteur [EN]", "http://n.example/", 3},
        {"Radios.XML", nullptr, "Radios.XML", "Radios [IT]", "https://r.example/", 4},
        {"Plain.XML", nullptr, "Plain.XML", "Plain [FR]", "https://p.example/", 0},
        {"Off.XML", nullptr, "", "(aucun script actif)", "", 0},
        {"Missing.XML", nullptr, "", "(aucun script actif)", "", 0},
        {"../Inactifs/Off.XML", nullptr, "", "(aucun script actif)", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        // Undoes the switch a previous case turned off. Without this, "#TMDB_FR" with only its own
        // switch off would also run with TMDB_Activer off and prove nothing about its own.
        for (const char* cle : kLookupSettings)
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(cle), true);
        if (c.off != nullptr)
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(c.off), false);
        const cvxSourceChoisie choix = cvxLookupSources::SelectionSiteRecherche(QString::fromUtf8(c.site));
        EXPECT_EQ(choix.siteDeRechercheCourant, QString::fromUtf8(c.courant));
        EXPECT_EQ(choix.legende, QString::fromUtf8(c.legende));
        EXPECT_EQ(choix.sSiteDeRecherche, QString::fromUtf8(c.accueil));
        EXPECT_EQ(choix.page, c.page);
    }
}

TEST_F(LookupSources, ScriptOptionsSitOnTheBoxesByWhatTheScriptOffers)
{
    struct Case
    {
        const char* site;
        // The number of the box that carries the option, or -1 when the script does not offer it;
        // the same holds for the rating.
        qint64 roles;
        qint64 notes;
        const char* inclure1; // caption, or nullptr when hidden
        const char* inclure2;
        const char* radio1; // caption of both first radios, or nullptr when all four are hidden
        const char* radio2;
    };
    // Boxes are filled from the first, roles before rating. Both.XML therefore has roles on box 1
    // and rating on box 2, while Notes.XML, without roles, has its rating on box 1 and box 2
    // hidden.
    const Case cases[] = {
        {"Both.XML", 1, 2, "Include roles", "Include rating", "Films", "Series"},
        {"Notes.XML", -1, 1, "Include rating", nullptr, nullptr, nullptr},
        {"Radios.XML", -1, -1, nullptr, nullptr, "Un", "Deux"},
        {"Plain.XML", -1, -1, nullptr, nullptr, nullptr, nullptr},
        {"#MOVIECOVERS", -1, -1, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        // The options are worked out from the choice, so each case runs through both steps as one
        // chain.
        const cvxOptionsScript o =
            cvxLookupSources::SetupOptions(cvxLookupSources::SelectionSiteRecherche(QString::fromUtf8(c.site)));
        EXPECT_EQ(o.inclureRoleIndex, c.roles);
        EXPECT_EQ(o.inclureNoteIndex, c.notes);
        EXPECT_EQ(o.inclure1Visible, c.inclure1 != nullptr);
        EXPECT_EQ(o.inclure2Visible, c.inclure2 != nullptr);
        // The caption of a hidden box is left unchecked; only its visibility matters.
        if (c.inclure1 != nullptr) {
            EXPECT_EQ(o.inclure1Legende, QString::fromUtf8(c.inclure1));
        }
        if (c.inclure2 != nullptr) {
            EXPECT_EQ(o.inclure2Legende, QString::fromUtf8(c.inclure2));
        }
        EXPECT_EQ(o.radiosVisibles, c.radio1 != nullptr);
        if (c.radio1 != nullptr) {
            EXPECT_EQ(o.radio1Legende, QString::fromUtf8(c.radio1));
            EXPECT_EQ(o.radio2Legende, QString::fromUtf8(c.radio2));
        }
    }
}

TEST(LookupSourcesAddresses, OnlyWebAddressesGoToTheBrowser)
{
    struct Case
    {
        const char* adresse;
        bool ouverte;
    };
    const Case cases[] = {
        {"https://www.dvdfr.com/", true},
        {"http://cine.example/a?b=c", true},
        {"HTTPS://x.example", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://x.example/", false},
        {"", false},
        {"http://", false},
        {"smb://server/share", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adresse);
        EXPECT_EQ(cvxLookupSources::AdresseNavigable(QString::fromLatin1(c.adresse)), c.ouverte);
    }
}
