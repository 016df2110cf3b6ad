#include "MPref2.h"
#include "MPref2TestSupport.h"
#include "cvxInstanceLock.h"
#include "cvxLeftItems.h"
#include "cvxLinkRacer.h"
#include "cvxSecret.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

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

// What killed runs left wherever they wrote (an export's folder, a backup's), noted in the data
// folder's record, goes at the start, before anything is written; what merely has such a name stays.
TEST(Folders, StartRemovesWhatKilledRunsLeftWhereverTheyWrote)
{
    (void)cvxTest::keepItemRecord();
    const QString exported = cvxTest::tempPath(QStringLiteral("export/Posters"));
    const QString backups = cvxTest::tempPath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(exported) && QDir().mkpath(backups));
    const QString poster = cvxTest::leaveWorkingFile(exported + QStringLiteral("/Cinovaxel_00007.JPG"));
    const QString backup = backups + QStringLiteral("/.~cvx-backup_Films_2024030521070901.data.AbC12xyz");
    ASSERT_TRUE(cvxTest::leaveItem(backup, true));
    const QString mine = exported + QStringLiteral("/.~cvx-Cinovaxel_00008.JPG.Person01");
    ASSERT_TRUE(cvxTest::writeFile(mine, "mine"));
    ASSERT_TRUE(QFileInfo::exists(poster) && QFileInfo::exists(backup));

    initStore();
    EXPECT_FALSE(QFileInfo::exists(poster));
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(cvxTest::readFile(mine), "mine");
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

namespace {

// A folder of a person's: five files, two of them named as the mobile folder's, and a sub-folder
// named as the mobile folder with its own two. Every file holds "mine".
const QStringList kSiens = {QStringLiteral("a.txt"),          QStringLiteral("index.html"),
                            QStringLiteral("logo.png"),       QStringLiteral(".cache"),
                            QStringLiteral("notes"),          QStringLiteral("mobile/index.html"),
                            QStringLiteral("mobile/logo.png")};

QString dossierDeLUtilisateur()
{
    const QString dossier = cvxTest::tempPath(QStringLiteral("ramdisk"));
    for (const QString& fichier : kSiens)
        EXPECT_TRUE(cvxTest::writeFile(dossier + u'/' + fichier, "mine"));
    return dossier;
}

// What the folder holds of the person's: each file's name and content, the program's own
// working folders left out.
QStringList siens(const QString& dossier)
{
    QStringList restes;
    for (const QString& sous : {QString(), QStringLiteral("mobile/")})
        for (const QString& nom : cvxTest::listed(dossier + u'/' + sous))
            if (!nom.startsWith(QStringLiteral(".~cvx-")) && nom != QStringLiteral("mobile"))
                restes << sous + nom + u'=' + QString::fromUtf8(cvxTest::readFile(dossier + u'/' + sous + nom));
    restes.sort();
    return restes;
}

QStringList siensAuDepart()
{
    QStringList tous;
    for (const QString& fichier : kSiens)
        tous << fichier + QStringLiteral("=mine");
    tous.sort();
    return tous;
}

} // namespace

// A link where the start empties or writes a folder of its own (a temporary folder kept on a RAM
// disk): the link stays, what it names keeps every file, and the program works in a folder it
// made there, which the next start takes away.
TEST(Folders, ALinkInPlaceOfAFolderTheStartEmptiesOrWritesIsLeftWithAllItNames)
{
    const struct
    {
        const char* place;
        QString (*getter)();
        const char* inside; // what the program's own folder holds once the start is done
    } cases[] = {
        {"temp", &MPref2::PreferencesGetTemporaryFolder, ""},
        {"cache", &MPref2::PreferencesGetCacheFolder, "mobile"},
        {"cache/mobile", &MPref2::PreferencesGetMobileFolder, "index.html logo.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        QDir(prefsRoot()).removeRecursively();
        QDir(cvxTest::tempPath(QStringLiteral("ramdisk"))).removeRecursively();
        const QString cible = dossierDeLUtilisateur();
        const QString lien = prefsRoot() + u'/' + QLatin1String(c.place);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lien).absolutePath()));
        ASSERT_TRUE(QFile::link(cible, lien));

        QString avant;
        for (int depart = 0; depart < 2; ++depart) {
            initStore();
            EXPECT_EQ(siens(cible), siensAuDepart());
            EXPECT_EQ(QFileInfo(lien).symLinkTarget(), cible);
            const QString propre = c.getter();
            EXPECT_EQ(QFileInfo(propre).absolutePath(), cible);
            EXPECT_TRUE(QFileInfo(propre).fileName().startsWith(QStringLiteral(".~cvx-"))) << propre.toStdString();
            EXPECT_FALSE(QFileInfo(propre).isSymLink());
            EXPECT_EQ(cvxTest::listed(propre).join(u' '), QLatin1String(c.inside));
            // The folder of the run before is gone, and only it.
            QStringList faits = cvxTest::listed(cible).filter(QStringLiteral(".~cvx-"));
            EXPECT_EQ(faits, QStringList{QFileInfo(propre).fileName()});
            EXPECT_NE(propre, avant);
            avant = propre;
        }
    }
}

// A link in place of the mobile folder's own files is replaced; the files it names stay as they were.
TEST(Folders, ALinkInPlaceOfTheMobilePageIsReplacedAndWhatItNamesKept)
{
    const QString cible = dossierDeLUtilisateur();
    const QString mobile = prefsRoot() + QStringLiteral("/cache/mobile");
    ASSERT_TRUE(QDir().mkpath(mobile));
    ASSERT_TRUE(QFile::link(cible + QStringLiteral("/index.html"), mobile + QStringLiteral("/index.html")));
    ASSERT_TRUE(QFile::link(cible + QStringLiteral("/logo.png"), mobile + QStringLiteral("/logo.png")));
    initStore();
    EXPECT_EQ(siens(cible), siensAuDepart());
    EXPECT_FALSE(QFileInfo(mobile + QStringLiteral("/index.html")).isSymLink());
    EXPECT_EQ(cvxTest::readFile(mobile + QStringLiteral("/index.html")).size(), 638);
    EXPECT_EQ(QImage(mobile + QStringLiteral("/logo.png")).size(), QSize(4, 2));
}

// A racing script swaps the temporary folder for a link to a folder of the user's, again and
// again, while the program starts: that folder keeps every file.
TEST(Folders, AStartRacedByALinkSwappedForTheTemporaryFolderLosesNothingOfWhatItNames)
{
    const QString cible = dossierDeLUtilisateur();
    const QString temp = prefsRoot() + QStringLiteral("/temp");
    QElapsedTimer temps;
    temps.start();
    int departs = 0;
    while (departs < 150 && temps.elapsed() < 3000) {
        ++departs;
        ASSERT_TRUE(cvxTest::writeFile(temp + QStringLiteral("/page.html"), "old"));
        {
            cvxTest::LinkRacer course({temp}, cible, 300);
            ASSERT_TRUE(course.started());
            (void)MPref2::PreferencesInit(smallLogo(), program());
        }
        if (QFileInfo(temp).isSymLink()) {
            ASSERT_TRUE(QFile::remove(temp) && QDir().rename(temp + QStringLiteral(".aside"), temp));
        }
        ASSERT_EQ(siens(cible), siensAuDepart()) << "after " << departs << " starts";
    }
}

// The folders the program makes for the person's settings and key, and the config folder above them
// when it is missing, are theirs alone whatever the umask (022 here): the locks that keep the
// program's own processes apart live there, where no other user can take them. A settings folder an
// earlier version left open to others is closed to them. Read by stat(1).
TEST(Folders, TheSettingsFolderIsThePersonsAloneWhateverTheUmask)
{
    const mode_t before = ::umask(022);
    cvxTest::atTestEnd([before] { (void)::umask(before); });
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    cvxTest::atTestEnd([config] { qputenv("XDG_CONFIG_HOME", config); });
    const auto mode = [](const QString& path) {
        return cvxTest::runProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path})
            .trimmed();
    };
    const struct
    {
        const char* name;
        std::function<void()> make;
        const char* made; // below the fresh config folder
    } makers[] = {
        {"the instance lock",
         [] {
             cvxInstanceLock lock;
             (void)lock.tryLock(MPref2::PreferencesFolderOf());
         },
         "Cinovaxel_prefs"},
        {"the settings", [] { initStore(); }, "Cinovaxel_prefs/Cinovaxel_items"},
        {"the key", [] { (void)cvxSecret::protect(QStringLiteral("secret")); }, "Cinovaxel"},
    };
    int n = 0;
    for (const auto& m : makers) {
        SCOPED_TRACE(m.name);
        const QString fresh = cvxTest::tempPath(QStringLiteral("fresh%1/config").arg(++n));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fresh));
        m.make();
        QString path = fresh;
        EXPECT_EQ(mode(path), QByteArray("700")) << path.toStdString();
        for (const QString& part : QString::fromLatin1(m.made).split(u'/')) {
            path += u'/' + part;
            EXPECT_EQ(mode(path), QByteArray("700")) << path.toStdString();
        }
    }

    const QString earlier = cvxTest::tempPath(QStringLiteral("earlier/config"));
    ASSERT_TRUE(QDir().mkpath(earlier + QStringLiteral("/Cinovaxel_prefs")));
    ASSERT_TRUE(QFile::setPermissions(earlier + QStringLiteral("/Cinovaxel_prefs"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(earlier));
    initStore();
    EXPECT_EQ(mode(earlier + QStringLiteral("/Cinovaxel_prefs")), QByteArray("700"));
    // Above it, the person's folder stays as they made it.
    EXPECT_EQ(mode(earlier), QByteArray("755"));
}
