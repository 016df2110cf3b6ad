#include "MPref2.h"
#include "MPref2TestSupport.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cvxSettingsTest;

namespace {

QString prefsRoot()
{
    return cvxTest::configDir() + QStringLiteral("/Cinovaxel_prefs");
}

QString program()
{
    return cvxTest::tempPath(QStringLiteral("program/"));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(Folders, FirstRunBuildsTheWholeTreeInTheUserConfigFolder)
{
    initStore();
    EXPECT_FALSE(MPref2::PreferencesIsLocalMode());
    EXPECT_TRUE(MPref2::PreferencesIsPrefsFileOK());

    const QString root = prefsRoot();
    EXPECT_EQ(MPref2::PreferencesGetPreferencesFolder(), root);
    const struct
    {
        QString (*getter)();
        const char* relative;
    } folders[] = {
        {&MPref2::PreferencesGetTemporaryFolder, "temp"},
        {&MPref2::PreferencesGetCacheFolder, "cache"},
        {&MPref2::PreferencesGetMobileFolder, "cache/mobile"},
        {&MPref2::PreferencesGetScriptFolder, "Cinovaxel_scripts"},
        {&MPref2::PreferencesGetThemeFolder, "Cinovaxel_themes"},
        {&MPref2::PreferencesGetSearchFolder, "Cinovaxel_recherches"},
        {&MPref2::PreferencesGetDatabaseFolder, "Cinovaxel_databases"},
    };
    for (const auto& f : folders) {
        EXPECT_EQ(f.getter(), root + QLatin1Char('/') + QLatin1String(f.relative));
        EXPECT_TRUE(QFileInfo(f.getter()).isDir()) << f.relative;
    }
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Cinovaxel_jaquettes")).isDir());
    EXPECT_EQ(entries(root + QStringLiteral("/Cinovaxel_scripts")),
              (QStringList{QStringLiteral("Actifs"), QStringLiteral("Inactifs")}));

    const QString mobile = MPref2::PreferencesGetMobileFolder();
    EXPECT_EQ(entries(mobile), (QStringList{QStringLiteral("index.html"), QStringLiteral("logo.png")}));
    const QByteArray page = cvxTest::readFile(mobile + QStringLiteral("/index.html"));
    EXPECT_EQ(page.size(), 638);
    EXPECT_FALSE(page.contains('\n'));
    EXPECT_EQ(page.count('\r'), 28);
    EXPECT_FALSE(page.endsWith('\r'));
    int status = -1;
    const QByteArray lint = cvxTest::runProgram(
        QStringLiteral("xmllint"),
        {QStringLiteral("--html"), QStringLiteral("--noout"), mobile + QStringLiteral("/index.html")}, &status);
    EXPECT_EQ(status, 0) << lint.toStdString();
    EXPECT_EQ(QImage(mobile + QStringLiteral("/logo.png")).size(), QSize(4, 2));

    // The global defaults are there, the default profile is not.
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("sauvegarde_frequence")), QVariant(qint64(7)));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("mode_lancement")), QVariant(QStringLiteral("Liste")));
    EXPECT_FALSE(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")).isValid());
}

TEST(Folders, StartEmptiesTemporaryFilesAndRewritesTheMobilePage)
{
    const QString root = prefsRoot();
    const QString outside = cvxTest::tempPath(QStringLiteral("elsewhere/keep.txt"));
    ASSERT_TRUE(cvxTest::writeFile(outside, "keep"));
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/temp/a.html"), "a"));
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/temp/.b"), "b"));
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/temp/sub/c.txt"), "c"));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/temp/lien")));
    ASSERT_TRUE(
        QFile::link(cvxTest::tempPath(QStringLiteral("elsewhere")), root + QStringLiteral("/temp/lien_dossier")));
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/cache/mobile/index.html"), "edited by hand"));

    initStore();
    EXPECT_EQ(entries(root + QStringLiteral("/temp")), QStringList{QStringLiteral("sub")});
    EXPECT_EQ(cvxTest::readFile(root + QStringLiteral("/temp/sub/c.txt")), "c");
    EXPECT_EQ(cvxTest::readFile(outside), "keep");
    EXPECT_EQ(cvxTest::readFile(root + QStringLiteral("/cache/mobile/index.html")).size(), 638);
}

TEST(Folders, FormerScriptsFolderIsRenamedAndExistingOneLeftAsItIs)
{
    const QString root = prefsRoot();
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/Scripts/dvd.xml"), "<script/>"));
    initStore();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Scripts")));
    EXPECT_EQ(entries(MPref2::PreferencesGetScriptFolder()), QStringList{QStringLiteral("dvd.xml")});

    // A scripts folder without its sub-folders is not completed either.
    ASSERT_TRUE(QDir(MPref2::PreferencesGetScriptFolder()).mkdir(QStringLiteral("Inactifs")));
    initStore();
    EXPECT_EQ(entries(MPref2::PreferencesGetScriptFolder()),
              (QStringList{QStringLiteral("Inactifs"), QStringLiteral("dvd.xml")}));
}

TEST(Folders, MarkerBesideTheProgramMakesThePortableTree)
{
    const QString folder = program();
    ASSERT_TRUE(cvxTest::writeFile(folder + QLatin1String(MPref2::kMarqueurModeLocal), {}));
    initStore();
    EXPECT_TRUE(MPref2::PreferencesIsLocalMode());
    EXPECT_EQ(MPref2::PreferencesGetPreferencesFolder(), QDir(folder).filePath(QStringLiteral("Cinovaxel_prefs")));
    EXPECT_EQ(MPref2::PreferencesGetDatabaseFolder(),
              QDir(folder).filePath(QStringLiteral("Cinovaxel_prefs/Cinovaxel_databases")));
    EXPECT_FALSE(QFileInfo::exists(prefsRoot()));
}

TEST(Folders, FolderThatCannotBeHadStopsTheProgramWithItsMessage)
{
    const struct
    {
        const char* blocked; // a file standing where the folder should be
        const char* text;
    } cases[] = {
        {"", "Problem creating preference folder"},
        {"/temp", "Problem creating temporary folder"},
        {"/cache", "Problem creating cache folder"},
        {"/cache/mobile", "Problem creating cache/mobile folder"},
        {"/Cinovaxel_scripts", "Problem creating scripts folder"},
        {"/Cinovaxel_jaquettes", "Problem creating covers folder"},
        {"/Cinovaxel_themes", "Problem creating websites folder"},
        {"/Cinovaxel_recherches", "Problem creating saved searches folder"},
        {"/Cinovaxel_databases", "Problem creating databases folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QDir(prefsRoot()).removeRecursively();
        QFile::remove(prefsRoot());
        ASSERT_TRUE(cvxTest::writeFile(prefsRoot() + QLatin1String(c.blocked), "not a folder"));

        const auto error = MPref2::PreferencesInit(smallLogo(), program());
        ASSERT_FALSE(error.isEmpty());
        EXPECT_EQ(error.message, QLatin1String(c.text) + QStringLiteral("\n\nCinovaxel must shutdown."));
    }
}

TEST(Folders, MissingLogoIsLoggedAndTheTreeStillBuilt)
{
    cvxSystemLog::Capture log;
    const auto error = MPref2::PreferencesInit(QImage(), program());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(log.errors(), QStringList{QStringLiteral("Erreur à l'initialisation des préférences")});
    EXPECT_TRUE(QFileInfo(MPref2::PreferencesGetDatabaseFolder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(MPref2::PreferencesGetMobileFolder() + QStringLiteral("/logo.png")));
}
