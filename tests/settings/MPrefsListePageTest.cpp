/*
 * Covers the rules behind the list settings page without showing a window. ColonnesParLibelle
 * orders the fields by label and LignesChamps turns that order and a setting's columns into ticked
 * and unticked rows. LireReglage takes a setting from the MPrefsListe store and gives nothing when
 * a value has a type the page cannot show; EnregistrerReglage stores the page's values and makes
 * that setting the default. Both work on the shared store, so each test creates the settings it
 * needs first.
 */
#include "MPrefsListePage.h"
#include "MPrefsListeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MPrefsListePage;
using MPrefsListe::Cle::kColonnes;
using MPrefsListe::Cle::kLargeursColonnes;
using MPrefsListe::Cle::kNoteGraphique;
using MPrefsListe::Cle::kOrientation;
using MPrefsListe::Cle::kPolice;
using MPrefsListe::Cle::kTaille;

namespace {

class ListSettingsPageRules : public ListSettingsTest
{
};

// Labels with accents, mixed case and a shared label, as translations give them.
QString label(const QString& cle)
{
    // 'Genre' and 'Zone' share a label to force a tie, and 'Année' and 'Éditeur' test the accents.
    // Keys not listed here are their own label.
    static const QHash<QString, QString> labels{
        {QStringLiteral("TitreVF"), QStringLiteral("title")},   {QStringLiteral("Genre"), QStringLiteral("Genre")},
        {QStringLiteral("Annee"), QStringLiteral("Année")},     {QStringLiteral("Pays"), QStringLiteral("Éditeur")},
        {QStringLiteral("Edition"), QStringLiteral("Edition")}, {QStringLiteral("Zone"), QStringLiteral("Genre")},
    };
    return labels.value(cle, cle);
}

} // namespace

TEST_F(ListSettingsPageRules, FieldRowsShowTheSettingsColumnsFirstThenTheOthersByLabel)
{
    const QStringList offered = ColonnesParLibelle(label);
    ASSERT_EQ(offered.size(), 33);
    // Asks only that no label sorts before its neighbour, so that equal labels are allowed.
    for (qsizetype i = 1; i < offered.size(); ++i)
        EXPECT_FALSE(MPrefsListe::NameLess(label(offered[i]), label(offered[i - 1]))) << offered[i].toStdString();
    // Equal labels keep one order whatever the input order.
    EXPECT_LT(offered.indexOf(QStringLiteral("Genre")), offered.indexOf(QStringLiteral("Zone")));
    EXPECT_LT(offered.indexOf(QStringLiteral("Annee")), offered.indexOf(QStringLiteral("Edition")));
    // 'Pays' is labelled 'Éditeur', which sorts as an E and so before 'Genre'; by character code,
    // É would come after every plain letter.
    EXPECT_LT(offered.indexOf(QStringLiteral("Pays")), offered.indexOf(QStringLiteral("Genre")));

    // The setting's own columns come first, ticked and in their stored order. The other 31 follow
    // unticked in label order, so row 2 matches the first entry of what is left.
    const QList<Ligne> rows = LignesChamps({QStringLiteral("Genre"), QStringLiteral("TitreVF")}, offered);
    ASSERT_EQ(rows.size(), 33);
    EXPECT_EQ(rows[0], (Ligne{QStringLiteral("Genre"), true}));
    EXPECT_EQ(rows[1], (Ligne{QStringLiteral("TitreVF"), true}));
    QStringList rest = offered;
    rest.removeOne(QStringLiteral("Genre"));
    rest.removeOne(QStringLiteral("TitreVF"));
    for (qsizetype i = 2; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], (Ligne{rest[i - 2], false}));

    // An unknown field and a repeated one keep their rows. Three ticked rows and the 32 offered
    // fields other than Genre make 35.
    const QList<Ligne> odd =
        LignesChamps({QStringLiteral("Genre"), QStringLiteral("Inconnu"), QStringLiteral("Genre")}, offered);
    ASSERT_EQ(odd.size(), 35);
    EXPECT_EQ(odd[2], (Ligne{QStringLiteral("Genre"), true}));
    EXPECT_FALSE(odd[3].cochee);
}

TEST_F(ListSettingsPageRules, WidthsAreKeptOnlyWhenTheyFitTheColumnCount)
{
    struct Case
    {
        const char* stored;
        int columns;
        const char* kept;
    };
    // Stored widths are kept when there is one more than the columns, the extra one being the
    // status column: four widths suit three columns. Otherwise all are replaced by 20 and one '1*'
    // for each column, so a stored 5 is lost too. Only the count matters, which is why -40 stays.
    const Case cases[] = {
        {"20,150,80,60", 3, "20,150,80,60"},
        {"20,150,80", 3, "20,1*,1*,1*"},
        {"20,150,80,60", 4, "20,1*,1*,1*,1*"},
        {"", 2, "20,1*,1*"},
        {"", 0, "20"},
        {"20", 0, "20"},
        {"5,1*", 0, "20"},
        {"-40,1*", 1, "-40,1*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Largeurs(QString::fromUtf8(c.stored), c.columns), QString::fromUtf8(c.kept))
            << c.stored << " for " << c.columns;
}

TEST_F(ListSettingsPageRules, NewSettingTakesTheFirstFreeNumber)
{
    const QString base = QStringLiteral("Default");
    MPrefsListe::PrefsListeCreateSetting(base);
    EXPECT_EQ(NomNouveauReglage(base), QStringLiteral("Default (1)"));
    MPrefsListe::PrefsListeCreateSetting(QStringLiteral("Default (1)"));
    MPrefsListe::PrefsListeCreateSetting(QStringLiteral("Default (2)"));
    EXPECT_EQ(NomNouveauReglage(base), QStringLiteral("Default (3)"));
    // Frees a number below the highest one in use; the search starts again from 1 and must return
    // it.
    MPrefsListe::PrefsListeDeleteSetting(QStringLiteral("Default (1)"));
    EXPECT_EQ(NomNouveauReglage(base), QStringLiteral("Default (1)"));
}

TEST_F(ListSettingsPageRules, SizesOutsideTheMenuShowTheNearestEntry)
{
    // The index is the size rounded, less 9, and held between 0 and 5: 13.6 becomes 14 and gives
    // 5, 9.5 rounds up and gives 1, 20 stops at 5. NaN compares with nothing, so it needs its own
    // answer, 0.
    const std::pair<double, int> cases[] = {
        {9, 0},  {14, 5},   {12, 3},   {8, 0},   {20, 5},
        {-3, 0}, {12.4, 3}, {13.6, 5}, {9.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [size, index] : cases)
        EXPECT_EQ(IndexTaille(size), index) << size;
}

TEST_F(ListSettingsPageRules, ReadingASettingRefusesValuesThePageCannotShow)
{
    const QString nom = QStringLiteral("A");
    MPrefsListe::PrefsListeCreateSetting(nom);
    // Values of a setting nobody has changed. The result is optional, and empty for an unknown
    // name.
    const auto fresh = LireReglage(nom);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->colonnes, (QStringList{QStringLiteral("TitreVF"), QStringLiteral("Genre")}));
    EXPECT_EQ(fresh->police, QStringLiteral("System"));
    EXPECT_EQ(fresh->taille, 12);
    EXPECT_TRUE(fresh->noteGraphique);
    EXPECT_FALSE(fresh->horizontal);
    EXPECT_FALSE(LireReglage(QStringLiteral("Missing")));

    struct Case
    {
        QString key;
        QVariant value;
        bool readable;
    };
    // Null is accepted for the columns, the font and the orientation, but not for the size or the
    // graphic note. A list is refused for one entry that is not text, and 'OUI' is refused because
    // that is the form used in the file, while the store holds a boolean.
    const Case cases[] = {
        {kColonnes, QVariant(), true},
        {kColonnes, QVariantList{QStringLiteral("Genre")}, true},
        {kColonnes, QStringLiteral("Genre"), false},
        {kColonnes, QVariantList{3}, false},
        {kTaille, 10.6, true},
        {kTaille, QVariant(), false},
        {kTaille, QStringLiteral("big"), false},
        {kNoteGraphique, QStringLiteral("OUI"), false},
        {kNoteGraphique, QVariant(), false},
        {kPolice, QVariant(), true},
        {kPolice, 3, false},
        {kOrientation, QVariant(), true},
    };
    for (const Case& c : cases) {
        // Starts from a new setting each time, so that a refused value from one case cannot spoil
        // the next.
        MPrefsListe::PrefsListeDeleteSetting(nom);
        MPrefsListe::PrefsListeCreateSetting(nom);
        MPrefsListe::PrefsListeSetSettingValue(c.key, c.value, nom);
        EXPECT_EQ(LireReglage(nom).has_value(), c.readable) << c.key.toStdString() << " " << c.value.typeName();
    }

    // The setting left by the last case is readable, so the results below can be used without
    // testing them first.
    MPrefsListe::PrefsListeSetSettingValue(kOrientation, QStringLiteral("Horizontal"), nom);
    MPrefsListe::PrefsListeSetSettingValue(kTaille, 10.6, nom);
    EXPECT_TRUE(LireReglage(nom)->horizontal);
    // The page rounds, 10.6 giving 11, whereas a trip through the file cuts the fraction.
    EXPECT_EQ(LireReglage(nom)->taille, 11);
}

TEST_F(ListSettingsPageRules, StoringThePageMakesTheSettingTheDefault)
{
    const QString nom = QStringLiteral("Mine");
    MPrefsListe::PrefsListeCreateSetting(nom);
    MPrefsListe::PrefsListeSetSettingValue(kLargeursColonnes, QStringLiteral("20,150,80,60"), nom);

    // 'Genre' is listed twice on purpose: the repeat must be stored and read back, and it counts
    // as a column for the widths.
    const Valeurs valeurs{{QStringLiteral("Genre"), QStringLiteral("Note"), QStringLiteral("Genre")},
                          QStringLiteral("Verdana"),
                          14,
                          false,
                          true};
    EnregistrerReglage(nom, valeurs);
    EXPECT_EQ(MPrefsListe::PrefsListeGetDefautSettingName(), nom);
    const auto back = LireReglage(nom);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->colonnes, valeurs.colonnes);
    EXPECT_EQ(back->police, valeurs.police);
    EXPECT_EQ(back->noteGraphique, false);
    EXPECT_TRUE(back->horizontal);
    // The store holds the size itself, not its place in the menu, which would be 5.
    EXPECT_EQ(MPrefsListe::PrefsListeGetSettingValue(kTaille, nom), QVariant(14));
    // Three columns and four widths agree, so storing the page leaves the widths as they were.
    EXPECT_EQ(MPrefsListe::PrefsListeGetSettingValue(kLargeursColonnes, nom), QVariant(QStringLiteral("20,150,80,60")))
        << "three columns and the status column";
}
