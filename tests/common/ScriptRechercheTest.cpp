#include "ScriptRecherche.h"

#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

struct CasLangue
{
    const char* code;
    const char* langueInterface;
    const char* libelle;
};

class GetCountryLabel : public testing::TestWithParam<CasLangue>
{
};

TEST_P(GetCountryLabel, NamesTheLanguageInFrenchOrEnglish)
{
    const CasLangue& cas = GetParam();
    EXPECT_EQ(ScriptRecherche::GetCountryLabel(QString::fromUtf8(cas.code), QString::fromUtf8(cas.langueInterface)),
              QString::fromUtf8(cas.libelle));
}

INSTANTIATE_TEST_SUITE_P(
    ScriptRecherche, GetCountryLabel,
    testing::Values(CasLangue{"fr", "Français", "Français"}, CasLangue{"fr", "English", "French"},
                    CasLangue{"fr", "Anglais", "French"}, CasLangue{"fr", "", "French"},
                    CasLangue{"de", "English", "German"}, CasLangue{"nl", "Français", "Néerlandais"},
                    CasLangue{"he", "English", "Hebrew"}, CasLangue{"zh", "Français", "Chinois"},
                    CasLangue{"aa", "English", "Afar"}, CasLangue{"zu", "Français", "Zoulou"},
                    CasLangue{"mo", "Français", "Moldave"}, CasLangue{"sh", "English", "Serbo-Croatian"},
                    CasLangue{"bh", "Français", "Bihari"}, CasLangue{"mi", "Français", "Māori de Nouvelle-Zélande"},
                    CasLangue{"mi", "English", "Māori"}, CasLangue{"DE", "English", "German"},
                    CasLangue{"xx", "English", ""}, CasLangue{"", "Français", ""}, CasLangue{"f", "English", ""},
                    CasLangue{"fra", "English", ""}));

TEST(ScriptRecherche, ReadsSiteNameLanguageCodeAndVersion)
{
    struct Cas
    {
        const char* fichier;
        const char* site;
        const char* code;
        const char* version;
    };
    ScriptRecherche script; // one instance for every file, as the list of sources uses it
    for (const Cas& cas : {Cas{"cinema_italia.XML", "Cinema Italia", "it", "2.1.0"},
                           Cas{"vieux_anglais.XML", "Old Movies", "en", "1.0.0"},
                           Cas{"vieux_francais.XML", "Ciné Passion", "fr", "1.0.0"}, Cas{"casse.XML", "", "", ""},
                           Cas{"absent.XML", "", "", ""}}) {
        script.LireScript(CVX_FIXTURE("scripts/") + QString::fromUtf8(cas.fichier));
        EXPECT_EQ(script.NomSite, QString::fromUtf8(cas.site)) << cas.fichier;
        EXPECT_EQ(script.CodeLangue, QString::fromUtf8(cas.code)) << cas.fichier;
        EXPECT_EQ(script.Version, QString::fromUtf8(cas.version)) << cas.fichier;
    }
}

} // namespace
