/*
 * Pins down the two states of a lookup session. Before Ouvrir it holds nothing: empty texts and
 * lists, zero indices and neither temporary object. Ouvrir then fills the field list, sets the
 * selection back to 0 and creates the temporary film and record.
 */
#include "cvxLookupSession.h"

#include <gtest/gtest.h>

TEST(LookupSession, StartsEmptyUntilOpened)
{
    const cvxLookupSession s;
    EXPECT_TRUE(s.champs_base.isEmpty());
    EXPECT_TRUE(s.image.isNull());
    EXPECT_EQ(s.inclureNoteIndex, 0);
    EXPECT_EQ(s.inclureRoleIndex, 0);
    EXPECT_EQ(s.indiceImageXBMC, 0);
    EXPECT_EQ(s.indiceSelection, 0);
    for (const QString& source : s.lesScripts) {
        EXPECT_TRUE(source.isEmpty());
    }
    EXPECT_EQ(s.ListeTitres, nullptr);
    EXPECT_TRUE(s.listeTypesAffiches.isEmpty());
    EXPECT_TRUE(s.listeURLAffiches.isEmpty());
    EXPECT_EQ(s.NumeroPage, 0);
    EXPECT_TRUE(s.ParamDetail.isEmpty());
    EXPECT_FALSE(s.RechercheImageEnCours);
    EXPECT_TRUE(s.siteDeRechercheCourant.isEmpty());
    EXPECT_TRUE(s.sSiteDeRecherche.isEmpty());
    EXPECT_FALSE(s.tempFilm.has_value());
    EXPECT_FALSE(s.tempRecord.has_value());
    EXPECT_TRUE(s.versionMini.isEmpty());
}

TEST(LookupSession, OpeningGivesTheReviewedFieldsInRowOrder)
{
    cvxLookupSession s;
    // Starting from a value other than 0 is what lets the later check show that Ouvrir resets the
    // selection.
    s.indiceSelection = 3;
    s.Ouvrir();
    // Fatal, because at() below must not be called on a row that does not exist.
    ASSERT_EQ(s.champs_base.size(), 17);
    struct Case
    {
        qsizetype row;
        const char* champ;
    };
    const Case cases[] = {{0, "Affiche"}, {1, "TitreVF"},       {6, "Annee"},
                          {8, "Acteurs"}, {15, "Commentaires"}, {16, "Bonus"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.champ);
        EXPECT_EQ(s.champs_base.at(c.row), QString::fromLatin1(c.champ));
        // The name is looked up in capitals, so IndexChamp has to ignore case: "TITREVF" still
        // gives row 1.
        EXPECT_EQ(s.IndexChamp(QString::fromLatin1(c.champ).toUpper()), c.row);
    }
    EXPECT_EQ(s.IndexChamp(QStringLiteral("Note")), -1);
    EXPECT_EQ(s.indiceSelection, 0);
    ASSERT_TRUE(s.tempFilm.has_value());
    ASSERT_TRUE(s.tempRecord.has_value());
    EXPECT_TRUE(s.tempRecord->TitreVF.isEmpty());
}
