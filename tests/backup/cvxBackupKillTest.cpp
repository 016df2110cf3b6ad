#include "cvxBackupRun.h"
#include "cvxBackupTestSupport.h"
#include "cvxChildProcess.h"
#include "cvxLeftItems.h"
#include "cvxMariaDbServer.h"
#include "cvxMigration.h"
#include "cvxServerProfile.h"
#include "cvxTestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace cvxBackupTest;

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// The child shares the parent's settings folder, so both read the same settings file.
void useParentsSettings()
{
    qputenv("XDG_CONFIG_HOME", qgetenv("CVX_KILL_CONFIG"));
    initStore();
    ASSERT_TRUE(MPref2::PreferencesRead());
}

QProcess* startChild(const char* name, const QHash<QString, QString>& values, const cvxProfileDatabase& database = {})
{
    auto* child = new cvxTest::Process;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("CVX_KILL_CONFIG"), qEnvironmentVariable("XDG_CONFIG_HOME"));
    cvxTest::putInEnvironment(e, database);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        e.insert(it.key(), it.value());
    child->setProcessEnvironment(e);
    child->start(QCoreApplication::applicationFilePath(), cvxTest::childArguments(name));
    return child;
}

} // namespace

// The long MySQL backup that the test below kills; it runs only as that test's child process.
CVX_TEST_CHILD(BackupKillMySQLChild)
{
    useParentsSettings();
    cvxBackupSource source;
    source.profil = QStringLiteral("Srv");
    source.database = cvxTest::profileFromEnvironment();
    cvxBackupEntries entries({cvxBackupEntry{source.profil, QStringLiteral("Never"), {}, false, false}});
    // A third of the way through, it says so and waits to be killed: the kill lands mid-copy
    // however fast or slow the machine, never after the copy is done.
    const auto progress = [](qint64 n, qint64, const QString&) {
        if (n != 10000)
            return;
        std::printf("copying\n");
        std::fflush(stdout);
        (void)std::fgetc(stdin);
    };
    cvxBackupRun::Run(env("CVX_KILL_FOLDER"), QDateTime::currentDateTime(), QStringLiteral("JJ/MM/AAAA"), {source},
                      entries, cvxBackupHooks{progress, [] {
                                                  return false;
                                              }});
}

// kill -9 in the middle of a MySQL backup: nothing is left under a backup name.
TEST(BackupKill, KilledMySQLBackupLeavesNoBackupFile)
{
    CVX_REQUIRE_MARIADB();
    initStore();
    ASSERT_TRUE(MPref2::PreferencesWrite());
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("killed"), QStringLiteral("p_")).base;
    ASSERT_FALSE(base.isEmpty());
    const auto seeded = cvxTest::MariaDb::sql(
        QStringLiteral("INSERT INTO p_films (ID, TitreVF, Synopsis) SELECT seq, CONCAT('F', seq), REPEAT('s', 500) "
                       "FROM seq_1_to_30000;"
                       "INSERT INTO p_emprunteurs (IDFilm, Emprunteur) SELECT seq, 'B' FROM seq_1_to_30000 "
                       "WHERE seq % 3 = 0;"),
        base);
    ASSERT_TRUE(seeded.ok) << seeded.errors.toStdString();
    const QString folder = cvxTest::tempPath(QStringLiteral("killed/"));
    QDir().mkpath(folder);

    std::unique_ptr<QProcess> child(startChild("BackupKillMySQLChild", {{QStringLiteral("CVX_KILL_FOLDER"), folder}},
                                               cvxTest::serverProfile(base, QStringLiteral("p_"))));
    ASSERT_TRUE(child->waitForStarted());
    QByteArray seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen += child->readAllStandardOutput();
            return seen.contains("copying\n") || child->state() != QProcess::Running;
        },
        60000));
    ASSERT_EQ(child->state(), QProcess::Running)
        << "the backup ended before it could be killed: " << child->readAllStandardError().toStdString();
    // Well into the copy: its working file holds the films copied so far.
    const QDir dir(folder);
    const QFileInfoList working = dir.entryInfoList({QStringLiteral(".~cvx-backup_*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(working.size(), 1);
    EXPECT_GT(working.first().size(), 1 << 20);
    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished());
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(dir.entryList({QStringLiteral("backup_*")}, QDir::Files | QDir::Hidden), QStringList());
    // Killed mid-copy: only the hidden working file is there.
    EXPECT_EQ(dir.entryList({QStringLiteral(".~cvx-backup_*")}, QDir::Files | QDir::Hidden).size(), 1);
}

// A backup of the SQLite profile CVX_KILL_DB names into CVX_KILL_FOLDER; it runs only as the child
// of the test below.
CVX_TEST_CHILD(BackupKillSQLiteChild)
{
    // The parent's data folder, as a second run of the program on it.
    qputenv("XDG_CONFIG_HOME", qgetenv("CVX_KILL_CONFIG"));
    initStore();
    cvxBackupSource source;
    source.profil = QStringLiteral("Films");
    source.database.type = QStringLiteral("RealSQL");
    source.database.filename = env("CVX_KILL_DB");
    cvxBackupEntries entries({cvxBackupEntry{source.profil, QStringLiteral("Never"), {}, false, false}});
    cvxBackupRun::Run(env("CVX_KILL_FOLDER"), QDateTime::currentDateTime(), QStringLiteral("JJ/MM/AAAA"), {source},
                      entries,
                      cvxBackupHooks{[](qint64, qint64, const QString&) {},
                                     [] {
                                         return false;
                                     }});
    ASSERT_FALSE(entries.Snapshot()[0].error) << entries.Snapshot()[0].comment.toStdString();
}

// kill -9 right before each call of a SQLite backup that makes, renames or removes an entry, then
// what a start cleans: no working file of it is left anywhere, every backup under its name is whole,
// and the person's files with names like ours stay as they were.
TEST(BackupKill, AStartAfterAKilledBackupLeavesNothingOfOursAndAllOfThePersons)
{
    initStore();
    const QString films = filmFile(QStringLiteral("films.data"), 40);
    const QString folder = cvxTest::tempPath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    cvxTest::shareItemRecordWithChildren();
    cvxTest::setChildVariable("CVX_KILL_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
    cvxTest::setChildVariable("CVX_KILL_DB", films);
    cvxTest::setChildVariable("CVX_KILL_FOLDER", folder);
    const QStringList persons{folder + QStringLiteral("/.~cvx-backup_Films_2024030521070901.data.Person01"),
                              folder + QStringLiteral("/.~cvx-backup_Films_2024030521070901.data.Person02"),
                              folder + QStringLiteral("/.backup_Films.data.part")};
    for (const QString& path : persons)
        ASSERT_TRUE(cvxTest::writeFile(path, "mine"));
    const QStringList places{folder, qEnvironmentVariable("XDG_CONFIG_HOME")};
    const int killed = cvxTest::killAtEveryStep(
        "BackupKillSQLiteChild", [] {},
        [&] {
            for (const QString& place : places)
                EXPECT_EQ(cvxTest::workingItemsUnder(place, persons), QStringList());
            for (const QString& path : persons)
                EXPECT_EQ(cvxTest::readFile(path), QByteArray("mine")) << path.toStdString();
            for (const QString& backup : QDir(folder).entryList({QStringLiteral("backup_*")}, QDir::Files)) {
                int exit = -1;
                EXPECT_EQ(cvxTest::sqliteShell(QDir(folder).filePath(backup),
                                               QStringLiteral("SELECT count(*) FROM films;"), &exit)
                              .trimmed(),
                          QStringLiteral("40"))
                    << backup.toStdString();
            }
        });
    EXPECT_GE(killed, 5);
}

// Migrations of a large file over and over, each switched back after it is recorded; runs only as
// the child of the test below.
CVX_TEST_CHILD(MigrationKillChild)
{
    const QString external = env("CVX_KILL_EXTERNAL");
    useParentsSettings();
    for (int i = 0; i < 1000; ++i) {
        cvxError dbError;
        const QString target = cvxMigration::MigrateProfile(QStringLiteral("Ext"), external, dbError);
        ASSERT_FALSE(target.isEmpty()) << dbError.message.toStdString();
        ASSERT_TRUE(cvxMigration::Finish(nullptr));
        std::printf("migrated\n");
        std::fflush(stdout);
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseFilename), external, QStringLiteral("Ext"));
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseEmplacement), QStringLiteral("Externe"),
                                          QStringLiteral("Ext"));
        ASSERT_TRUE(MPref2::PreferencesWrite());
        QFile::remove(target);
    }
}

// kill -9 during migrations: the profile on disk points at its old file or at a whole copy.
TEST(MigrationKill, KilledMigrationLeavesTheOldFileOrAWholeCopy)
{
    initStore();
    const QString external = filmFile(QStringLiteral("ext/films.data"), 0);
    int exit = -1;
    cvxTest::sqliteShell(
        external,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO films (TitreVF, Synopsis) SELECT 'F' || i, printf('%.1000c', 's') "
                       "FROM n;"),
        &exit);
    ASSERT_EQ(exit, 0);
    const QString pristine = cvxTest::tempPath(QStringLiteral("pristine.data"));
    ASSERT_TRUE(QFile::copy(external, pristine));
    addProfile(QStringLiteral("Ext"), QStringLiteral("RealSQL"), external, QStringLiteral("Externe"));
    ASSERT_TRUE(MPref2::PreferencesWrite());

    std::unique_ptr<QProcess> child(
        startChild("MigrationKillChild", {{QStringLiteral("CVX_KILL_EXTERNAL"), external}}));
    ASSERT_TRUE(child->waitForStarted());
    QByteArray seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen += child->readAllStandardOutput();
            return seen.count("migrated\n") >= 2;
        },
        60000));
    ASSERT_EQ(child->state(), QProcess::Running);
    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished());
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);

    initStore();
    ASSERT_TRUE(MPref2::PreferencesRead());
    const QString file = QDir::fromNativeSeparators(profileValue(MPref2::kDatabaseFilename, QStringLiteral("Ext")));
    const QString place = profileValue(MPref2::kDatabaseEmplacement, QStringLiteral("Ext"));
    if (file == external) {
        EXPECT_EQ(place, QStringLiteral("Externe"));
    } else {
        EXPECT_EQ(place, QStringLiteral("Interne"));
        // A copy through SQLite: the same content as the shell dumps it.
        EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral(".dump")),
                  cvxTest::sqliteShell(pristine, QStringLiteral(".dump")))
            << file.toStdString();
        EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok\n"));
    }
    EXPECT_EQ(cmp(external, pristine), 0);
}
