#include "CommunSources.h"
#include "CommunMenuScript.h"

#include "MPref2TestSupport.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"

#include <QDir>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

const char* const kReglages[] = {
    "scripts_internet/DVDfr",   "scripts_internet/MovieCovers", "scripts_internet/TMDB_Activer",
    "scripts_internet/TMDB_DE", "scripts_internet/TMDB_EN",     "scripts_internet/TMDB_ES",
    "scripts_internet/TMDB_FR", "scripts_internet/TMDB_IT",     "scripts_internet/TMDB_NL",
    "scripts_internet/TMDB_PT", "scripts_internet/TMDB_RU",     "scripts_internet/TMDB_TR",
    "scripts_internet/TMDB_ZH", "scripts_internet/TMDB_HE"};

class CommunSources : public testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        cvxSettingsTest::initStore();
        regler(false);
    }

    static void regler(bool actif, std::initializer_list<const char*> exceptions = {})
    {
        for (const char* cle : kReglages)
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(cle), actif);
        for (const char* cle : exceptions)
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(cle), !actif);
    }

    static QString actifs(const QString& nom = {})
    {
        return QDir(MPref2::PreferencesGetScriptFolder()).filePath(u"Actifs/" + nom);
    }

    static void script(const QString& chemin, const char* site, const char* code)
    {
        ASSERT_TRUE(cvxTest::writeFile(chemin, QStringLiteral("<script_recherche><informations_site><nom>%1</nom>"
                                                              "</informations_site><informations_script>"
                                                              "<code_langue>%2</code_langue></informations_script>"
                                                              "</script_recherche>")
                                                   .arg(QString::fromUtf8(site), QString::fromUtf8(code))
                                                   .toUtf8()));
    }
};

TEST_F(CommunSources, EveryBuiltInSourceGroupedByLanguage)
{
    regler(true);
    const QStringList sources = Commun::ListeScriptsActifs();
    ASSERT_EQ(sources.size(), 13);
    EXPECT_TRUE(sources.contains(u"French&&&DVDfr&&&#DVDFR&&&fr"));
    EXPECT_TRUE(sources.contains(u"German&&&TMDb&&&#TMDB_DE&&&de"));
    EXPECT_TRUE(sources.contains(u"Hebrew&&&TMDb&&&#TMDB_HE&&&he"));

    QMenu menu;
    Commun::ConstruitMenuScript(&menu, sources, QStringLiteral("#TMDB_DE"));
    EXPECT_EQ(cvxTest::menuStructure(menu),
              u"[Chinese] TMDb | [Dutch] TMDb | [English] TMDb | [French] DVDfr MovieCovers TMDb | "
              u"[German] *TMDb | [Hebrew] TMDb | [Italian] TMDb | [Portuguese] TMDb | "
              u"[Russian] TMDb | [Spanish] TMDb | [Turkish] TMDb");
}

TEST_F(CommunSources, BuiltInSourcesFollowTheirSettings)
{
    struct Cas
    {
        std::initializer_list<const char*> allumes;
        const char* cle;
        bool active;
        qsizetype nombre;
    };
    const Cas cas[] = {
        // The TMDb master switch off hides every language.
        {{"scripts_internet/TMDB_DE", "scripts_internet/TMDB_EN", "scripts_internet/TMDB_ES",
          "scripts_internet/TMDB_FR", "scripts_internet/TMDB_IT", "scripts_internet/TMDB_NL",
          "scripts_internet/TMDB_PT", "scripts_internet/TMDB_RU", "scripts_internet/TMDB_TR",
          "scripts_internet/TMDB_ZH", "scripts_internet/TMDB_HE"},
         "#TMDB_FR",
         false,
         0},
        {{"scripts_internet/TMDB_Activer", "scripts_internet/TMDB_FR"}, "#tmdb_fr", true, 1},
        {{"scripts_internet/TMDB_Activer", "scripts_internet/TMDB_FR"}, "#TMDB_EN", false, 1},
        {{"scripts_internet/DVDfr"}, "#DVDFR", true, 1},
        {{"scripts_internet/DVDfr"}, "#dvdfr", true, 1},
        {{"scripts_internet/MovieCovers"}, "#DVDFR", false, 1},
        {{"scripts_internet/MovieCovers"}, "#MovieCovers", true, 1},
    };
    for (const Cas& c : cas) {
        regler(false, c.allumes);
        EXPECT_EQ(Commun::VerifieScriptActif(QString::fromLatin1(c.cle)), c.active) << c.cle;
        EXPECT_EQ(Commun::ListeScriptsActifs().size(), c.nombre) << c.cle;
    }
}

TEST_F(CommunSources, ScriptsOfTheActiveFolderJoinTheSortedList)
{
    regler(false, {"scripts_internet/DVDfr"});
    script(actifs(QStringLiteral("cinema.xml")), "Cinema Italia", "it");
    script(actifs(QStringLiteral("inconnu.XML")), "Kino", "xx");
    ASSERT_TRUE(cvxTest::writeFile(actifs(QStringLiteral("casse.XML")), "<script_recherche><informations_site>"));
    // Not scripts: another extension, a folder, names that are the extension alone.
    script(actifs(QStringLiteral("notes.txt")), "Notes", "fr");
    script(actifs(QStringLiteral(".XML")), "Point", "fr");
    script(actifs(QStringLiteral(".xml")), "Point", "fr");
    ASSERT_TRUE(QDir().mkpath(actifs(QStringLiteral("dossier.XML"))));
    script(QDir(MPref2::PreferencesGetScriptFolder()).filePath(QStringLiteral("Inactifs/repos.XML")), "Repos", "fr");

    EXPECT_EQ(Commun::ListeScriptsActifs(),
              (QStringList{u"&&&&&&casse.XML&&&"_s, u"&&&Kino&&&inconnu.XML&&&xx"_s, u"French&&&DVDfr&&&#DVDFR&&&fr"_s,
                           u"Italian&&&Cinema Italia&&&cinema.xml&&&it"_s}));

    struct Cas
    {
        const char* cle;
        bool active;
    };
    for (const Cas& c :
         {Cas{"cinema.xml", true}, Cas{"CINEMA.XML", true}, Cas{"notes.txt", true}, Cas{"dossier.XML", false},
          Cas{"repos.XML", false}, Cas{"../Inactifs/repos.XML", false}, Cas{"absent.XML", false}, Cas{"", false}})
        EXPECT_EQ(Commun::VerifieScriptActif(QString::fromLatin1(c.cle)), c.active) << c.cle;

    QMenu menu;
    Commun::ConstruitMenuScript(&menu, Commun::ListeScriptsActifs(), QStringLiteral("cinema.xml"));
    EXPECT_EQ(cvxTest::menuStructure(menu), u" Kino [French] DVDfr | [Italian] *Cinema Italia");
}

TEST_F(CommunSources, FrenchInterfaceNamesLanguagesInFrench)
{
    cvxTexts::addTranslation(QStringLiteral("fr"), "Commun.kLangueInterface", QStringLiteral("Français"));
    cvxTexts::setInterfaceLanguage(QStringLiteral("fr"));
    regler(false, {"scripts_internet/TMDB_Activer", "scripts_internet/TMDB_NL"});
    script(actifs(QStringLiteral("cinema.XML")), "Cinema Italia", "it");
    EXPECT_EQ(Commun::ListeScriptsActifs(),
              (QStringList{u"Italien&&&Cinema Italia&&&cinema.XML&&&it"_s, u"Néerlandais&&&TMDb&&&#TMDB_NL&&&nl"_s}));
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
}

TEST_F(CommunSources, NoSourceAtAll)
{
    EXPECT_TRUE(Commun::ListeScriptsActifs().isEmpty());
    QMenu menu;
    Commun::ConstruitMenuScript(&menu, Commun::ListeScriptsActifs(), {});
    EXPECT_EQ(cvxTest::menuStructure(menu), u"[(aucun script actif)]");
}

} // namespace
