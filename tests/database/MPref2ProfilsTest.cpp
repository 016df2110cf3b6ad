/*
 * Creates, duplicates, compares and deletes preference profiles through MPref2 and checks both the
 * stored values and the database files on disk. The fixture starts the preferences before each
 * test; tests then add profiles by name and read single values back as text. A RealSQL profile
 * gets a database file of its own, in the internal folder or in one that is given, while a new
 * MySQL profile names no file. Two profiles are the same database when their connection values
 * match, with file names compared by the file they lead to. The final test adds profiles from
 * several threads at once.
 */
#include "cvxDatabaseTestSupport.h"
#include "cvxStartPreferences.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "cvxTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace cvxDatabaseTest;

namespace {

class Profils : public ::testing::Test
{
protected:
    // The language is set again for each test because one test switches it to French, and the
    // expected texts and search site depend on it. A failed ASSERT here keeps the test's body from
    // running.
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    }

    // Gives text only. Where the absence of a key matters, tests ask PreferencesGetProfilValue
    // directly and use isValid().
    static QString value(const char* key, const QString& profil)
    {
        return MPref2::AsText(MPref2::PreferencesGetProfilValue(QString::fromLatin1(key), profil));
    }

    // For a file profile, an empty folder asks for the internal one, stored as "Interne"; a given
    // folder makes it "Externe". A failed ASSERT leaves only this helper, so the test goes on with
    // the profile missing.
    static void create(const QString& name, const QString& type, const QString& folder = {})
    {
        cvxError error;
        ASSERT_TRUE(MPref2::PreferencesCreateProfil(name, type, folder, &error)) << error.message.toStdString();
    }

    // Sorted by name, so that two listings can be compared as lists.
    static QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

const QString kDefault = QStringLiteral("Default");

} // namespace

TEST_F(Profils, NewProfileHoldsEveryKeyAndItsOwnDatabase)
{
    const QString external = cvxTest::tempPath(QStringLiteral("partage/"));
    create(kDefault, QStringLiteral("RealSQL"));
    create(QStringLiteral("Partagé"), QStringLiteral("RealSQL"), external);
    // Taken after the two file profiles and before the server one, so that a file made for the
    // server profile would show as a difference.
    const QStringList fileProfiles = files(MPref2::PreferencesGetDatabaseFolder());
    create(QStringLiteral("Serveur"), QStringLiteral("MySQL"));
    // A server profile makes no file that no profile would name.
    EXPECT_EQ(files(MPref2::PreferencesGetDatabaseFolder()), fileProfiles);
    EXPECT_EQ(value("database/filename", QStringLiteral("Serveur")), QString());
    EXPECT_EQ(value("database/type", QStringLiteral("Serveur")), QStringLiteral("MySQL"));
    EXPECT_EQ(value("database/emplacement", QStringLiteral("Serveur")), QStringLiteral("Interne"));

    const auto table = MPref2::PreferencesGetProfilTable(kDefault);
    ASSERT_TRUE(table.has_value());
    // Adding or removing a default key changes this count, which has to be updated with it.
    EXPECT_EQ(table->size(), 50);
    // The usual text form without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(value("preferences_generales/uuid", kDefault).size(), 36);
    EXPECT_EQ(value("preferences_generales/site_recherche_v2", kDefault), QStringLiteral("#TMDB_EN"));
    EXPECT_EQ(value("preferences_generales/monnaie", kDefault), QString::fromUtf8("€"));
    EXPECT_EQ(value("publication/modele_site", kDefault), QStringLiteral("Default"));
    EXPECT_EQ(value("publication/liste_defaut", kDefault), QStringLiteral("All my movies"));
    EXPECT_EQ(value("database/lastbackup", kDefault), QStringLiteral("0000-00-00 00:00:00"));
    // The host has no entry at all in a new file profile, which is not the same as an empty text.
    EXPECT_FALSE(MPref2::PreferencesGetProfilValue(QStringLiteral("database/host"), kDefault).isValid());
    EXPECT_NE(value("preferences_generales/uuid", kDefault),
              value("preferences_generales/uuid", QStringLiteral("Serveur")));

    // Internal names carry two digits more than external ones after the 14 of the date and time,
    // for example cinovaxel_db_2024050607080901.data against cinovaxel_db_20240506070809.data. The
    // patterns are anchored at both ends, so neither form passes for the other.
    const struct
    {
        QString profil;
        const char* emplacement;
        QString folder;
        const char* name;
    } cases[] = {
        {kDefault, "Interne", MPref2::PreferencesGetDatabaseFolder(), "^cinovaxel_db_\\d{14}\\d{2}\\.data$"},
        {QStringLiteral("Partagé"), "Externe", external, "^cinovaxel_db_\\d{14}\\.data$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profil.toStdString());
        EXPECT_EQ(value("database/emplacement", c.profil), QLatin1String(c.emplacement));
        const QFileInfo file(value("database/filename", c.profil));
        // Both sides go through absolutePath(), which drops the trailing slash that the external
        // folder was given with.
        EXPECT_EQ(file.absolutePath(), QDir(c.folder).absolutePath());
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.name)).match(file.fileName()).hasMatch())
            << file.fileName().toStdString();
        // Opens the file with the sqlite shell to prove that the tables are really there. The
        // shell pads the names into columns, and simplified() brings the padding down to single
        // blanks.
        EXPECT_EQ(sqliteShell(file.filePath(), QStringLiteral(".tables")).simplified(),
                  QStringLiteral("affiches emprunteurs films"));
    }
}

// The interface language decides the proposed search site: the same kind of profile gets
// "#TMDB_EN" in English.
TEST_F(Profils, FrenchInterfaceProposesDVDfr)
{
    cvxTexts::addTranslation(QStringLiteral("fr"), "Commun.kLangueInterface", QString::fromUtf8("Français"));
    cvxTexts::setInterfaceLanguage(QStringLiteral("fr"));
    create(kDefault, QStringLiteral("RealSQL"));
    EXPECT_EQ(value("preferences_generales/site_recherche_v2", kDefault), QStringLiteral("#DVDFR"));
}

// Names are compared without regard to letter case, so "DEFAULT" is already taken by "Default".
// The refusal returns false with an empty message; that is how a caller tells it from a database
// that could not be made, which has a text. The attempt uses another type so that an overwritten
// profile would show.
TEST_F(Profils, TakenNameChangesNothingAndMakesNoFile)
{
    create(kDefault, QStringLiteral("RealSQL"));
    const QString uuid = value("preferences_generales/uuid", kDefault);
    const QStringList before = files(MPref2::PreferencesGetDatabaseFolder());
    cvxError error;
    EXPECT_FALSE(MPref2::PreferencesCreateProfil(QStringLiteral("DEFAULT"), QStringLiteral("MySQL"), {}, &error));
    EXPECT_TRUE(error.message.isEmpty());
    EXPECT_EQ(value("preferences_generales/uuid", kDefault), uuid);
    EXPECT_EQ(value("database/type", kDefault), QStringLiteral("RealSQL"));
    EXPECT_EQ(files(MPref2::PreferencesGetDatabaseFolder()), before);
}

TEST_F(Profils, ExternalFileAlreadyThereIsNeverOverwritten)
{
    // Files with the names of this second and the next two stand in the folder already.
    const QString folder = cvxTest::tempPath(QStringLiteral("partage/"));
    // Read once, so that the three names follow each other exactly. With 12:00:00 they end in
    // 120000, 120001 and 120002, which leaves the creation below up to two seconds before it would
    // find an untaken name by itself.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList existing;
    for (int s = 0; s < 3; ++s) {
        existing << QStringLiteral("cinovaxel_db_") + now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")) +
                        QStringLiteral(".data");
        ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(existing.last()), "collection"));
    }
    create(kDefault, QStringLiteral("RealSQL"), folder);
    const QString made = QFileInfo(value("database/filename", kDefault)).fileName();
    // The new database must have found a name of its own, and the loop below checks that the old
    // files still hold their bytes.
    EXPECT_FALSE(existing.contains(made)) << made.toStdString();
    for (const QString& name : existing)
        EXPECT_EQ(cvxTest::readFile(QDir(folder).filePath(name)), "collection");
}

TEST_F(Profils, DatabaseThatCannotBeMadeIsReportedAndNoProfileAdded)
{
    cvxError error;
    EXPECT_FALSE(MPref2::PreferencesCreateProfil(kDefault, QStringLiteral("RealSQL"),
                                                 cvxTest::tempRoot() + QStringLiteral("/absent/dossier"), &error));
    EXPECT_TRUE(error.message.startsWith(QStringLiteral("ERREUR "))) << error.message.toStdString();
    // A failed database must leave no profile that names a file which doesn't exist.
    EXPECT_FALSE(MPref2::PreferencesProfilExists(kDefault));

    create(QStringLiteral("Fichier"), QStringLiteral("RealSQL"));
    // A copy of a file profile needs a new file in the internal folder, so removing that folder
    // makes the duplication fail.
    ASSERT_TRUE(QDir(MPref2::PreferencesGetDatabaseFolder()).removeRecursively());
    // Cleared so that the first failure's text can't satisfy the check on the second one.
    error = {};
    EXPECT_TRUE(MPref2::PreferencesDuplicateProfil(QStringLiteral("Fichier"), &error).isEmpty());
    EXPECT_TRUE(error.message.startsWith(QStringLiteral("ERREUR "))) << error.message.toStdString();
    EXPECT_EQ(MPref2::PreferencesGetProfilList(), QStringList{QStringLiteral("Fichier")});
}

// The cases build on each other and must stay in this order: the second copy is "Default.2" only
// because the first one took "Default.1". In the third, the source is found in any letter case,
// the copy keeps the spelling that was asked for, and a new number is appended instead of the old
// one being raised.
TEST_F(Profils, DuplicateTakesTheFirstFreeNumberedName)
{
    create(kDefault, QStringLiteral("MySQL"));
    const struct
    {
        const char* source;
        const char* copy;
    } cases[] = {{"Default", "Default.1"}, {"Default", "Default.2"}, {"default.1", "default.1.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(MPref2::PreferencesDuplicateProfil(QString::fromLatin1(c.source)), QLatin1String(c.copy));

    cvxError error;
    // A numbered name exists without its base name. The source is looked up by its full name, so
    // "Absent.1" doesn't stand in for "Absent".
    ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Absent.1"), QStringLiteral("MySQL"), {}, &error));
    EXPECT_TRUE(MPref2::PreferencesDuplicateProfil(QStringLiteral("Absent"), &error).isEmpty());
    EXPECT_EQ(error.message, QStringLiteral("The source profile does not exist."));
    // Default, Default.1, Default.2, default.1.1 and Absent.1; the failed copy added nothing.
    EXPECT_EQ(MPref2::PreferencesGetProfilList().size(), 5);
}

// A copy takes over ordinary settings such as the zone, but not what belongs to the source's own
// database: file, place, last backup and identifier start anew.
TEST_F(Profils, CopyOfAFileProfileGetsANewInternalFileAndIdentifier)
{
    const QString external = cvxTest::tempPath(QStringLiteral("partage/"));
    // The type is written in lower case on purpose: it must still be treated as a file profile.
    create(kDefault, QStringLiteral("realsql"), external);
    // Set away from its starting value, because otherwise a reset in the copy could not be told
    // from a plain copy.
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/lastbackup"), QStringLiteral("2024-05-06 07:08:09"),
                                      kDefault);
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/zone"), QStringLiteral("2"), kDefault);

    const QString copy = MPref2::PreferencesDuplicateProfil(kDefault);
    ASSERT_EQ(copy, QStringLiteral("Default.1"));
    EXPECT_EQ(value("database/emplacement", copy), QStringLiteral("Interne"));
    // The source's file lies in an external folder, yet the copy's goes into the internal one.
    EXPECT_EQ(QFileInfo(value("database/filename", copy)).absolutePath(),
              QDir(MPref2::PreferencesGetDatabaseFolder()).absolutePath());
    EXPECT_EQ(value("database/lastbackup", copy), QStringLiteral("0000-00-00 00:00:00"));
    EXPECT_NE(value("preferences_generales/uuid", copy), value("preferences_generales/uuid", kDefault));
    EXPECT_EQ(value("preferences_generales/zone", copy), QStringLiteral("2"));
    EXPECT_FALSE(MPref2::PreferencesCompareDBProfil(kDefault, copy));
}

// No file is made for the copy: both profiles lead to the same server database, so they compare as
// equal, unlike a copied file profile.
TEST_F(Profils, CopyOfAServerProfileUsesTheSameDatabase)
{
    create(kDefault, QStringLiteral("MySQL"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"), kDefault);
    const QString copy = MPref2::PreferencesDuplicateProfil(kDefault);
    EXPECT_EQ(value("database/filename", copy), value("database/filename", kDefault));
    EXPECT_TRUE(MPref2::PreferencesCompareDBProfil(kDefault, copy));
}

// Each case stores two profiles that hold nothing but the listed keys, so the comparison also has
// to deal with absent values.
TEST_F(Profils, CompareLooksAtTypeFileHostBasePrefixPortAndUser)
{
    using Values = std::initializer_list<std::pair<const char*, QVariant>>;
    // Removing first lets the names "un" and "deux" be used again for each case; otherwise values
    // from the case before could remain.
    const auto set = [](const QString& profil, Values values) {
        cvxSettingsTable table;
        for (const auto& [k, v] : values)
            table.insert(QString::fromLatin1(k), v);
        MPref2::PreferencesRemoveProfilTable(profil);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(profil, table));
    };
    const QString mysql = QStringLiteral("MySQL");
    const QString file = QStringLiteral("RealSQL");
    const QString a = QStringLiteral("/data/a.data");
    // Type and host are compared in any letter case, user and file name exactly. A port may be
    // stored as number or text, so 3306 equals "3306". For file profiles port and user don't
    // count, but the host still does. An absent prefix equals an empty one.
    const struct
    {
        const char* what;
        // An initializer_list doesn't own its elements. They live as long as cases because the
        // lists are written directly in its braces; filling these members from a function's local
        // list would leave them dangling.
        Values first;
        Values second;
        bool same;
    } cases[] = {
        {"same server, host in other letter case",
         {{"database/type", mysql},
          {"database/host", QStringLiteral("db")},
          {"database/port", 3306},
          {"database/user", QStringLiteral("a")}},
         {{"database/type", QStringLiteral("mysql")},
          {"database/host", QStringLiteral("DB")},
          {"database/port", QStringLiteral("3306")},
          {"database/user", QStringLiteral("a")}},
         true},
        {"ports differ",
         {{"database/type", mysql}, {"database/port", 3306}, {"database/user", QStringLiteral("a")}},
         {{"database/type", mysql}, {"database/port", 3307}, {"database/user", QStringLiteral("a")}},
         false},
        {"users differ",
         {{"database/type", mysql}, {"database/port", 3306}, {"database/user", QStringLiteral("a")}},
         {{"database/type", mysql}, {"database/port", 3306}, {"database/user", QStringLiteral("b")}},
         false},
        {"users differ in letter case",
         {{"database/type", mysql}, {"database/user", QStringLiteral("bob")}},
         {{"database/type", mysql}, {"database/user", QStringLiteral("Bob")}},
         false},
        {"same file, ports and users differ",
         {{"database/type", file},
          {"database/filename", a},
          {"database/port", 1},
          {"database/user", QStringLiteral("a")}},
         {{"database/type", file},
          {"database/filename", a},
          {"database/port", 2},
          {"database/user", QStringLiteral("b")}},
         true},
        {"prefixes differ",
         {{"database/type", mysql}, {"database/prefix", QStringLiteral("a_")}},
         {{"database/type", mysql}, {"database/prefix", QStringLiteral("b_")}},
         false},
        {"bases differ",
         {{"database/type", mysql}, {"database/base", QStringLiteral("x")}},
         {{"database/type", mysql}, {"database/base", QStringLiteral("y")}},
         false},
        {"types differ", {{"database/type", mysql}}, {{"database/type", file}}, false},
        {"same file",
         {{"database/type", file}, {"database/filename", a}},
         {{"database/type", QStringLiteral("realsql")},
          {"database/filename", a},
          {"database/emplacement", QStringLiteral("Interne")}},
         true},
        {"same file, hosts differ",
         {{"database/type", file}, {"database/filename", a}, {"database/host", QStringLiteral("x")}},
         {{"database/type", file}, {"database/filename", a}},
         false},
        {"file names differ in case",
         {{"database/type", file}, {"database/filename", a}},
         {{"database/type", file}, {"database/filename", QStringLiteral("/data/A.data")}},
         false},
        {"absent and empty prefix",
         {{"database/type", file}, {"database/filename", a}},
         {{"database/type", file}, {"database/filename", a}, {"database/prefix", QString()}},
         true},
    };
    for (const auto& c : cases) {
        set(QStringLiteral("un"), c.first);
        set(QStringLiteral("deux"), c.second);
        EXPECT_EQ(MPref2::PreferencesCompareDBProfil(QStringLiteral("un"), QStringLiteral("deux")), c.same) << c.what;
    }
}

// A second name of one file, whatever its shape, is the same database: the menu takes no move
// into it and a copy counts as one into the open database. A copy of the file is another one.
TEST_F(Profils, OneFileUnderAnotherNameIsTheSameDatabase)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("names"));
    // The folder must really exist, or "/sub/../s.data" would not lead to the file on disk.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    const QString file = newFilmDatabase(QStringLiteral("names/s.data"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(QFile::link(file, folder + QStringLiteral("/link.data")));
    // Qt's link makes symbolic links on Unix, hence the system call. A hard link has no target to
    // follow: both paths are equally real, so comparing resolved paths is not enough and the
    // file's identity has to be asked for.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + QStringLiteral("/hard.data"))), 0);
    ASSERT_TRUE(QFile::link(folder, cvxTest::tempPath(QStringLiteral("linked"))));
    // Same bytes but a separate file, so a comparison by content would give the wrong answer here.
    ASSERT_TRUE(QFile::copy(file, folder + QStringLiteral("/copy.data")));
    const struct
    {
        const char* what;
        QString name;
        bool same;
    } cases[] = {
        {"a symbolic link", folder + QStringLiteral("/link.data"), true},
        {"a hard link", folder + QStringLiteral("/hard.data"), true},
        {"a linked folder", cvxTest::tempPath(QStringLiteral("linked/s.data")), true},
        {"a doubled slash", folder + QStringLiteral("//s.data"), true},
        {"a dot", folder + QStringLiteral("/./s.data"), true},
        {"a folder and its parent", folder + QStringLiteral("/sub/../s.data"), true},
        {"a copy", folder + QStringLiteral("/copy.data"), false},
    };
    // Each name is tried on two routes that must agree: directly between two connections, and
    // below through stored profiles.
    const cvxProfileDatabase source = profileOver(false, {}, {}, file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cvxProfileDatabase other = profileOver(false, {}, {}, c.name);
        EXPECT_EQ(source.SameConnection(other), c.same);
        cvxSettingsTable table;
        table.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
        // The type stays in the table while the file name is set anew for each of the two
        // profiles.
        for (const auto& [profil, name] : {std::pair{"un", file}, std::pair{"deux", c.name}}) {
            table.insert(QLatin1String(MPref2::kDatabaseFilename), name);
            MPref2::PreferencesRemoveProfilTable(QLatin1String(profil));
            ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QLatin1String(profil), table));
        }
        EXPECT_EQ(MPref2::PreferencesCompareDBProfil(QStringLiteral("un"), QStringLiteral("deux")), c.same);
    }
}

TEST_F(Profils, DeletingTheDefaultProfileLeavesItsName)
{
    create(kDefault, QStringLiteral("RealSQL"));
    // Read before the deletion, since the value goes away with the profile.
    const QString path = value("database/filename", kDefault);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), kDefault);
    // The name is matched in any letter case, so this deletes "Default". The unknown name on the
    // next line must do nothing.
    MPref2::PreferencesDeleteProfil(QStringLiteral("DEFAULT"));
    MPref2::PreferencesDeleteProfil(QStringLiteral("Inconnu"));
    EXPECT_TRUE(MPref2::PreferencesGetProfilList().isEmpty());
    // The global setting goes on naming the deleted profile, so code that reads it must be ready
    // for a name that no profile has.
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")), QVariant(kDefault));
    // Deleting a profile removes its settings only; the user's collection stays on disk.
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Adds racing for one name: the losers' databases go, so every file left belongs to a profile.
TEST_F(Profils, FailedAddsLeaveNoDatabaseBehind)
{
    // The source for the second attempt below, where the threads race for numbered copies.
    create(QStringLiteral("Fichier"), QStringLiteral("RealSQL"));
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    // In the first attempt all threads want the name "Same". In the second each one looks for a
    // free number, so several may succeed with Fichier.1, Fichier.2 and so on.
    const std::function<bool()> attempts[] = {
        [] { return MPref2::PreferencesCreateProfil(QStringLiteral("Same"), QStringLiteral("RealSQL")); },
        [] { return !MPref2::PreferencesDuplicateProfil(QStringLiteral("Fichier")).isEmpty(); },
    };
    for (const auto& attempt : attempts) {
        constexpr int kThreads = 6;
        // Holds the threads until all six are ready. Without it the first could finish before the
        // last has started, and there would be no race.
        std::latch start(kThreads);
        std::atomic<int> added = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                if (attempt())
                    ++added;
            });
        // The threads use start, added and attempt by reference, so they must be joined before
        // this pass of the loop ends.
        for (std::thread& t : threads)
            t.join();
        // One is the least that both attempts guarantee, since the number of copies that succeed
        // depends on how the threads interleave.
        EXPECT_GE(added, 1);
    }
    EXPECT_TRUE(MPref2::PreferencesProfilExists(QStringLiteral("Fichier.1")));
    QStringList used;
    for (const QString& profil : MPref2::PreferencesGetProfilList())
        used << QFileInfo(value("database/filename", profil)).fileName();
    // Sorted to match the order of files(). An extra file left by a loser makes the folder's list
    // longer, and a file shared by two profiles makes this one longer, so equality rules out both.
    used.sort();
    EXPECT_EQ(files(folder), used);
}
