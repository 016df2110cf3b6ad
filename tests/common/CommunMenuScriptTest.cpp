/*
 * Builds script menus from lists of "&&&"-separated entries and compares their layout, written out
 * as one line of text by cvxTest::menuStructure, with the expected one. A second test looks at the
 * actions themselves.
 */
#include "CommunMenuScript.h"

#include <QMenu>

#include "cvxWidgetGrab.h"

#include <gtest/gtest.h>

namespace {

struct CasMenu
{
    // The first field of an entry is the heading, the second the label and the third is what cle
    // is compared with, ignoring case: "#tmdb_de" stars the entry holding "#TMDB_DE".
    QStringList sources;
    QString cle;
    QString attendue;
};

class ConstruitMenuScript : public testing::TestWithParam<CasMenu>
{
};

TEST_P(ConstruitMenuScript, GroupsSourcesUnderLanguageHeadings)
{
    QMenu menu;
    Commun::ConstruitMenuScript(&menu, GetParam().sources, GetParam().cle);
    EXPECT_EQ(cvxTest::menuStructure(menu), GetParam().attendue);
}

INSTANTIATE_TEST_SUITE_P(
    CommunMenuScript, ConstruitMenuScript,
    testing::Values(CasMenu{{"French&&&DVDfr&&&#DVDFR&&&fr", "French&&&MovieCovers&&&#MOVIECOVERS&&&fr",
                             "French&&&TMDb&&&#TMDB_FR&&&fr", "German&&&TMDb&&&#TMDB_DE&&&de"},
                            "#tmdb_de",
                            "[French] DVDfr MovieCovers TMDb | [German] *TMDb"},
                    // Headings are compared without letter case; an unknown language has an empty label.
                    CasMenu{{"&&&Kino&&&kino.XML&&&xx", "French&&&DVDfr&&&#DVDFR&&&fr", "french&&&Ciné&&&cine.xml&&&fr",
                             "Italian&&&Cinema&&&cinema.XML&&&it", "&&&Zeta&&&zeta.XML&&&"},
                            "CINE.XML",
                            "Kino [French] DVDfr *Ciné | [Italian] Cinema | [] Zeta"},
                    CasMenu{{}, "#DVDFR", "[(aucun script actif)]"}));

TEST(CommunMenuScript, ItemsCarryTheirEntryAndAppendAfterExistingOnes)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Existing"));
    Commun::ConstruitMenuScript(&menu, {}, {});
    // An empty list adds its placeholder only to an empty menu; here an action already exists, so
    // nothing is added.
    EXPECT_EQ(cvxTest::menuStructure(menu), u"Existing");

    const QString entree = QStringLiteral("Italian&&&Cinema&&&cinema.XML&&&it");
    Commun::ConstruitMenuScript(&menu, {entree}, {});
    // Existing action, heading, then item: only the item carries data, namely its whole entry.
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().at(2)->data().toString(), entree);
    EXPECT_FALSE(menu.actions().at(1)->data().isValid());
}

} // namespace
