/*
 * Exercises the store of named list settings through its free functions, without a window. Each
 * test starts from the empty store its fixture prepares, creates the settings it needs and reads
 * the results back. Two pieces of state matter throughout: the settings themselves and a separate
 * default name, which applies when a call gives no setting name.
 */
#include "MPrefsListeTestSupport.h"

#include <gtest/gtest.h>

using namespace MPrefsListe;

namespace {

class ListSettingsStore : public ListSettingsTest
{
};

// Leaves out a key whose value is not valid, so a missing key shows up as a difference when two
// maps are compared.
QVariantMap valuesOf(const QString& name)
{
    QVariantMap values;
    for (const QString& key : {Cle::kNomReglage, Cle::kPolice, Cle::kTaille, Cle::kNoteGraphique, Cle::kColonnes,
                               Cle::kLargeursColonnes, Cle::kOrientation}) {
        const QVariant v = PrefsListeGetSettingValue(key, name);
        if (v.isValid())
            values.insert(key, v);
    }
    return values;
}

} // namespace

TEST_F(ListSettingsStore, StartsEmptyWithTheDefaultName)
{
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Default"));
    EXPECT_TRUE(PrefsListeGetSettingList().isEmpty());
    EXPECT_FALSE(PrefsListeGetSettingValue(Cle::kPolice).isValid());
    EXPECT_FALSE(PrefsListeSettingExists(QString()));

    // Gives the second PrefsListeInit something to undo: it must drop both the setting and the
    // changed default name.
    PrefsListeCreateSetting(QStringLiteral("A"));
    PrefsListeSetDefautSettingName(QStringLiteral("A"));
    PrefsListeInit();
    EXPECT_TRUE(PrefsListeGetSettingList().isEmpty());
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Default"));
}

TEST_F(ListSettingsStore, NewSettingHasTheSevenInitialValuesAndCreatingAgainKeepsThem)
{
    PrefsListeCreateSetting(QStringLiteral("Mine"));
    const QVariantMap expected{
        {Cle::kNomReglage, QStringLiteral("Mine")},
        {Cle::kPolice, QStringLiteral("System")},
        {Cle::kTaille, 12},
        {Cle::kNoteGraphique, true},
        {Cle::kColonnes, QStringList{QStringLiteral("TitreVF"), QStringLiteral("Genre")}},
        {Cle::kLargeursColonnes, QString()},
        {Cle::kOrientation, QStringLiteral("Vertical")},
    };
    EXPECT_EQ(valuesOf(QStringLiteral("Mine")), expected);
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Default")) << "creating doesn't change the default";

    // 13.5 differs from the initial 12, so a second creation that reset the values would show
    // here.
    PrefsListeSetSettingValue(Cle::kTaille, 13.5, QStringLiteral("Mine"));
    PrefsListeCreateSetting(QStringLiteral("Mine"));
    EXPECT_EQ(PrefsListeGetSettingValue(Cle::kTaille, QStringLiteral("Mine")), QVariant(13.5));
}

TEST_F(ListSettingsStore, RenameSucceedsOnlyFromAnExistingNameToAFreeOne)
{
    PrefsListeCreateSetting(QStringLiteral("A"));
    PrefsListeCreateSetting(QStringLiteral("B"));
    PrefsListeSetSettingValue(Cle::kPolice, QStringLiteral("Arial"), QStringLiteral("A"));

    struct Case
    {
        const char* from;
        const char* to;
    };
    // The refusals are a name renamed to itself, a target already taken and a source that does not
    // exist. The list is read after each one because a refused rename must leave both settings in
    // place.
    for (const Case& c : {Case{"A", "A"}, Case{"A", "B"}, Case{"Missing", "C"}}) {
        EXPECT_FALSE(PrefsListeRenameSetting(QString::fromUtf8(c.from), QString::fromUtf8(c.to)))
            << c.from << " -> " << c.to;
        EXPECT_EQ(PrefsListeGetSettingList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    QVariantMap before = valuesOf(QStringLiteral("A"));
    ASSERT_TRUE(PrefsListeRenameSetting(QStringLiteral("A"), QStringLiteral("C")));
    // Arial, unlike the initial System, shows that the values move with the setting. The stored
    // name is the one value that a rename changes, hence the insert.
    before.insert(Cle::kNomReglage, QStringLiteral("C"));
    EXPECT_EQ(valuesOf(QStringLiteral("C")), before);
    EXPECT_FALSE(PrefsListeSettingExists(QStringLiteral("A")));
}

TEST_F(ListSettingsStore, DefaultNameOutlivesTheSettingItNamed)
{
    PrefsListeCreateSetting(QStringLiteral("Default"));
    ASSERT_EQ(PrefsListeGetSettingValue(Cle::kPolice), QVariant(QStringLiteral("System")));

    // The default name is plain text, not a link to a setting. After this rename it matches
    // nothing, so a read without a setting name gives an invalid value until the default name is
    // set again.
    ASSERT_TRUE(PrefsListeRenameSetting(QStringLiteral("Default"), QStringLiteral("Other")));
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Default"));
    EXPECT_FALSE(PrefsListeGetSettingValue(Cle::kPolice).isValid());

    PrefsListeSetDefautSettingName(QStringLiteral("Other"));
    EXPECT_TRUE(PrefsListeGetSettingValue(Cle::kPolice).isValid());
    PrefsListeDeleteSetting(QStringLiteral("Other"));
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Other"));
    EXPECT_FALSE(PrefsListeGetSettingValue(Cle::kPolice).isValid());
}

TEST_F(ListSettingsStore, SettingAValueAddsKeysButNeverSettings)
{
    PrefsListeSetSettingValue(Cle::kPolice, QStringLiteral("Arial"), QStringLiteral("Nowhere"));
    // Without a name the write goes to Default, which has not been created yet, so it is dropped
    // just like the write to Nowhere.
    PrefsListeSetSettingValue(Cle::kPolice, QStringLiteral("Arial"));
    EXPECT_TRUE(PrefsListeGetSettingList().isEmpty());

    PrefsListeCreateSetting(QStringLiteral("Default"));
    PrefsListeSetSettingValue(QStringLiteral("extra"), 7);
    EXPECT_EQ(PrefsListeGetSettingValue(QStringLiteral("extra"), QStringLiteral("Default")), QVariant(7));
    EXPECT_FALSE(PrefsListeGetSettingValue(QStringLiteral("absent")).isValid());
}

TEST_F(ListSettingsStore, TheEmptyNameIsAnOrdinaryNameExceptForValues)
{
    // For creating, testing and deleting, the empty name is a setting of its own. A value read
    // with it looks under Default instead, and no such setting exists here.
    PrefsListeCreateSetting(QString());
    EXPECT_TRUE(PrefsListeSettingExists(QString()));
    EXPECT_FALSE(PrefsListeSettingExists(QStringLiteral("Default")));
    EXPECT_FALSE(PrefsListeGetSettingValue(Cle::kPolice).isValid()) << "the empty name means the default one";
    PrefsListeDeleteSetting(QString());
    EXPECT_TRUE(PrefsListeGetSettingList().isEmpty());
}

TEST_F(ListSettingsStore, NamesAreListedInCollationOrder)
{
    // The order expected is neither that of creation nor that of character codes: (2) comes before
    // (10) because digits count as numbers, É sorts with the letter E, and Alpha stands just
    // before alpha.
    const QStringList names{QStringLiteral("zeta"),         QStringLiteral("Été"),     QStringLiteral("beta"),
                            QStringLiteral("Default (10)"), QStringLiteral("Default"), QStringLiteral("alpha"),
                            QStringLiteral("Default (2)"),  QStringLiteral("Alpha")};
    for (const QString& name : names)
        PrefsListeCreateSetting(name);
    const QStringList expected{QStringLiteral("Alpha"),   QStringLiteral("alpha"),       QStringLiteral("beta"),
                               QStringLiteral("Default"), QStringLiteral("Default (2)"), QStringLiteral("Default (10)"),
                               QStringLiteral("Été"),     QStringLiteral("zeta")};
    EXPECT_EQ(PrefsListeGetSettingList(), expected);
}
