/*
 * Exercises the preference store through the MPref2 functions: global values, values kept per
 * profile, and the conversions that turn a QVariant into text, a boolean or an integer. The store
 * outlives a single call and is shared by the whole program, so the fixture sets it up afresh
 * before each test. Calls that name no profile go through the global value 'profil_defaut', which
 * ties the two kinds of value together. The conversions take a bare value, so their test does
 * without the fixture.
 */
#include "MPref2.h"
#include "MPref2TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace cvxSettingsTest;

namespace {

const QString kType = QStringLiteral("database/type");

// Calls initStore() before each test, so that checks on the full profile list or on a missing
// default start from a known store.
class Store : public ::testing::Test
{
protected:
    void SetUp() override { initStore(); }
};

} // namespace

TEST_F(Store, KeysAndProfileNamesIgnoreLetterCase)
{
    // The value goes in under one spelling of profile and key and is read under another, so both
    // lookups must ignore case on their own.
    addProfil(QStringLiteral("Ma Collection"), {{"database/type", QStringLiteral("RealSQL")}});
    EXPECT_TRUE(MPref2::PreferencesProfilExists(QStringLiteral("MA COLLECTION")));
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("DATABASE/Type"), QStringLiteral("ma collection")),
              QVariant(QStringLiteral("RealSQL")));
    // A name that differs only in case counts as taken. The add must return false, or the store
    // would hold two profiles that no lookup could tell apart.
    EXPECT_FALSE(MPref2::PreferencesAddProfilTable(QStringLiteral("ma COLLECTION"), {}));

    MPref2::PreferencesSetGlobalValue(QStringLiteral("Proxy/url"), QStringLiteral("proxy.lan"));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("proxy/URL")), QVariant(QStringLiteral("proxy.lan")));
}

// Walks 'profil_defaut' through three states: unset, naming a missing profile, naming a real one.
// The name is resolved at each call, so a change takes effect at once.
TEST_F(Store, EmptyProfileNameMeansTheDefaultProfile)
{
    addProfil(QStringLiteral("Films"),
              {{"database/type", QStringLiteral("realsql")}, {"database/prefix", QStringLiteral("cvx_")}});
    // No default profile yet, then a dangling one, then a real one.
    EXPECT_FALSE(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")).isValid());
    EXPECT_FALSE(MPref2::PreferencesGetProfilValue(kType).isValid());
    // With no default to resolve to, this write only has to return. The same key gets its real
    // value further down, once the default names Films.
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/base"), QStringLiteral("x"));

    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Disparu"));
    EXPECT_FALSE(MPref2::PreferencesGetProfilValue(kType).isValid());
    // Fallbacks when no profile is found: Latin1 and the bare table name. Once Films is the
    // default, its type 'realsql' gives Utf8 and its prefix turns 'emprunteurs' into
    // 'cvx_emprunteurs'.
    EXPECT_EQ(MPref2::PreferencesGetDBEncoding(), QStringConverter::Latin1);
    EXPECT_EQ(MPref2::PreferencesGetTable(QStringLiteral("films")), QStringLiteral("films"));

    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("FILMS"));
    EXPECT_EQ(MPref2::PreferencesGetDBEncoding(), QStringConverter::Utf8);
    EXPECT_EQ(MPref2::PreferencesGetTable(QStringLiteral("emprunteurs")), QStringLiteral("cvx_emprunteurs"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/base"), QStringLiteral("catalogue"));
    // Read back by explicit name, to prove that the write without a name landed in Films.
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("database/base"), QStringLiteral("Films")),
              QVariant(QStringLiteral("catalogue")));

    // A value for a profile that does not exist goes nowhere.
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/base"), QStringLiteral("y"), QStringLiteral("Autre"));
    EXPECT_FALSE(MPref2::PreferencesProfilExists(QStringLiteral("Autre")));
}

TEST_F(Store, ProfilesAreListedInAscendingOrder)
{
    // Added out of order. Sorting by character codes would give Alpha, Zèbre, beta, zoé; ignoring
    // case alone would still put è after o. The expected list needs both case and accents handled.
    for (const char* name : {"zoé", "Alpha", "beta", "Zèbre"})
        addProfil(QString::fromUtf8(name));
    EXPECT_EQ(MPref2::PreferencesGetProfilList(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                                               QString::fromUtf8("Zèbre"), QString::fromUtf8("zoé")}));
}

TEST_F(Store, RenameMovesTheWholeTableOnlyToAFreeName)
{
    addProfil(QStringLiteral("Films"), {{"database/filename", QStringLiteral("/data/films.data")}});
    addProfil(QStringLiteral("Series"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));

    // Three refusals: the new name belongs to another profile, it is the same profile in other
    // letters, or the old name is unknown. A rename that changes only the case is therefore
    // refused too.
    const struct
    {
        const char* from;
        const char* to;
    } refused[] = {{"Films", "series"}, {"Films", "FILMS"}, {"Inconnu", "Autre"}};
    for (const auto& c : refused)
        EXPECT_FALSE(MPref2::PreferencesRenameProfil(QString::fromLatin1(c.from), QString::fromLatin1(c.to)))
            << c.from << " -> " << c.to;

    ASSERT_TRUE(MPref2::PreferencesRenameProfil(QStringLiteral("films"), QStringLiteral("Cinéma")));
    EXPECT_EQ(MPref2::PreferencesGetProfilList(), (QStringList{QString::fromUtf8("Cinéma"), QStringLiteral("Series")}));
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("database/filename"), QString::fromUtf8("cinéma")),
              QVariant(QStringLiteral("/data/films.data")));
    // The default profile keeps its old name, which now names nothing.
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")), QVariant(QStringLiteral("Films")));
    // The default now dangles, so this write is dropped. Had the rename redirected the default,
    // the value would show up in Cinéma.
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/base"), QStringLiteral("x"));
    EXPECT_FALSE(
        MPref2::PreferencesGetProfilValue(QStringLiteral("database/base"), QString::fromUtf8("Cinéma")).isValid());
}

TEST(StoreConversions, ValuesReadAsTheTypeTheReaderNeeds)
{
    // Each row gives one value and its three readings, which need not agree: the text 'True' is
    // true but reads as integer 0, while the boolean true reads as 1. Leading digits are enough
    // for a number, so '30 jours' gives 30.
    const struct
    {
        QVariant value;
        QString text;
        bool boolean;
        // The largest qint64 is about 9.22e18: 9.1e18 fits and comes through, while 6.67e19 and
        // -9.3e18 do not fit.
        qint64 integer;
    } cases[] = {
        {QVariant(), QString(), false, 0},
        {QVariant(true), QStringLiteral("True"), true, 1},
        {QVariant(false), QStringLiteral("False"), false, 0},
        {QVariant(QStringLiteral("True")), QStringLiteral("True"), true, 0},
        {QVariant(QStringLiteral("False")), QStringLiteral("False"), false, 0},
        {QVariant(QStringLiteral("oui")), QStringLiteral("oui"), true, 0},
        {QVariant(QStringLiteral("")), QString(), false, 0},
        {QVariant(QStringLiteral("14")), QStringLiteral("14"), true, 14},
        {QVariant(QStringLiteral("30 jours")), QStringLiteral("30 jours"), true, 30},
        {QVariant(QStringLiteral("abc")), QStringLiteral("abc"), false, 0},
        {QVariant(3306.0), QStringLiteral("3306"), true, 3306},
        {QVariant(qint64(-1)), QStringLiteral("-1"), true, -1},
        {QVariant(qint64(0)), QStringLiteral("0"), false, 0},
        // Numbers past what an integer holds are held at its ends.
        {QVariant(QStringLiteral("99999999999999999999")), QStringLiteral("99999999999999999999"), true,
         std::numeric_limits<qint64>::max()},
        {QVariant(QStringLiteral("-99999999999999999999 s")), QStringLiteral("-99999999999999999999 s"), true,
         std::numeric_limits<qint64>::min()},
        {QVariant(6.67e19), QStringLiteral("6.67e+19"), true, std::numeric_limits<qint64>::max()},
        {QVariant(-9.3e18), QStringLiteral("-9.3e+18"), true, std::numeric_limits<qint64>::min()},
        {QVariant(9.1e18), QStringLiteral("9.1e+18"), true, qint64(9100000000000000000)},
        {QVariant(2.5e3f), QStringLiteral("2500"), true, 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(MPref2::AsText(c.value), c.text);
        EXPECT_EQ(MPref2::AsBoolean(c.value), c.boolean);
        EXPECT_EQ(MPref2::AsInteger(c.value), c.integer);
    }
}
