#include "cvxDatabaseTestSupport.h"

#include "cvxDBRecord.h"
#include "cvxStartPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

using namespace cvxDatabaseTest;

// SQLite's locks are POSIX record locks, the process's on the file: any descriptor of ours closed
// on a profile's file lets them go, and another program then takes the file as nobody's. The
// kernel's table of locks and the sqlite3 shell tell it, not our code.
namespace {

QString walProfile()
{
    const QString file = newFilmDatabase(QStringLiteral("wal.data"));
    EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA journal_mode=WAL;")).trimmed(), QStringLiteral("wal"));
    return file;
}

// What else the program does with a profile's file that a connection of it holds open.
struct Beside
{
    const char* name;
    void (*run)(cvxDatabase& holder, const QString& file);
};

void PrintTo(const Beside& beside, std::ostream* os)
{
    *os << beside.name;
}

class WhileAConnectionHoldsIt : public ::testing::TestWithParam<Beside>
{
};

} // namespace

// A WAL profile open in the program: the connection's lock is in the kernel's table after its
// connect and after whatever else reads the file, and one read by the sqlite3 shell leaves the
// WAL, which the shell deletes as it ends only where no other connection has the file.
TEST_P(WhileAConnectionHoldsIt, SQLiteKeepsItsLockAndAnotherProgramLeavesTheWal)
{
    const QString file = walProfile();
    cvxDatabase holder;
    ASSERT_EQ(connectFile(holder, file), cvxDatabase::DBOk) << holder.errorMessage().toStdString();
    GetParam().run(holder, file);
    EXPECT_GT(cvxTest::locksHeldOn(file), 0) << "no lock of the program on the file";
    int exit = -1;
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT count(*) FROM films;"), &exit).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal"))) << "the WAL went while the program has it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhileAConnectionHoldsIt,
    ::testing::Values(
        Beside{"Connected",
               [](cvxDatabase&, const QString&) {
               }},
        Beside{"ConnectedTwice",
               [](cvxDatabase&, const QString& file) {
                   cvxDatabase second;
                   EXPECT_EQ(connectFile(second, file), cvxDatabase::DBOk);
               }},
        Beside{"BackedUp",
               [](cvxDatabase& holder, const QString&) {
                   QString done;
                   const cvxError error = holder.BackupDatabase(&done);
                   EXPECT_EQ(error.code, 0) << error.text().toStdString();
                   EXPECT_FALSE(done.isEmpty());
               }},
        Beside{"BackedUpIntoAFolder",
               [](cvxDatabase&, const QString& file) {
                   const QString folder = cvxTest::tempPath(QStringLiteral("backups"));
                   ASSERT_TRUE(QDir().mkpath(folder));
                   EXPECT_FALSE(cvxDatabase::BackupSQLiteDatabase(file, folder, QStringLiteral("Films")).isEmpty());
               }},
        Beside{"CopiedIntoANewFile",
               [](cvxDatabase&, const QString& file) {
                   ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
                   cvxError error;
                   EXPECT_FALSE(cvxDatabase::CopyIntoNewInternalFile(
                                    file, [](const QString&, const QFileInfo&) { return cvxError{}; }, error)
                                    .isEmpty())
                       << error.text().toStdString();
               }},
        // The old content goes to the trash as a copy, and the backup's takes its place.
        Beside{"RestoredOver",
               [](cvxDatabase&, const QString& file) {
                   const QString backup = newFilmDatabase(QStringLiteral("backups/backup.data"));
                   cvxError error;
                   EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, file, error)) << error.text().toStdString();
               }}),
    [](const ::testing::TestParamInfo<Beside>& param) { return std::string(param.param.name); });

// The program writes a WAL profile while the sqlite3 shell, another program, reads and writes it
// between its films: the WAL stays while the program has the file, and every film either of them
// committed is in the file, which SQLite finds sound.
TEST(SQLiteLocks, AWalProfileWrittenByTwoProgramsKeepsEveryFilm)
{
    const QString file = walProfile();
    constexpr int kRounds = 12;
    {
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, file), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        for (int round = 1; round <= kRounds; ++round) {
            cvxDBRecord rec;
            rec.TitreVF = QStringLiteral("Ours %1").arg(round);
            ASSERT_GT(db.AddRecord(rec), 0) << db.errorMessage().toStdString();
            int exit = -1;
            const QString seen = sqliteShell(file,
                                             QStringLiteral(".timeout 10000\nINSERT INTO films (TitreVF) VALUES "
                                                            "('Theirs %1');\nSELECT count(*) FROM films;")
                                                 .arg(round),
                                             &exit)
                                     .trimmed();
            ASSERT_EQ(exit, 0);
            EXPECT_EQ(seen, QString::number(2 * round));
            EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal"))) << "round " << round;
        }
        EXPECT_EQ(db.CountAll(), 2 * kRounds);
    }
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE TitreVF LIKE 'Ours %';")).trimmed(),
              QString::number(kRounds));
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE TitreVF LIKE 'Theirs %';")).trimmed(),
              QString::number(kRounds));
    EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
}

namespace {

// What copies a profile's file: the path of the copy, empty when none was made.
struct Copier
{
    const char* name;
    QString (*copy)(const QString& file);
};

void PrintTo(const Copier& copier, std::ostream* os)
{
    *os << copier.name;
}

class ACopyOfAWalProfile : public ::testing::TestWithParam<Copier>
{
};

} // namespace

// A copy of a WAL profile that the program holds open, and that another program wrote too: the
// films in the WAL alone are in the copy, which the sqlite3 shell counts and finds sound.
TEST_P(ACopyOfAWalProfile, HoldsTheFilmsOfItsWal)
{
    const QString file = walProfile();
    cvxDatabase holder;
    ASSERT_EQ(connectFile(holder, file), cvxDatabase::DBOk) << holder.errorMessage().toStdString();
    for (int film = 1; film <= 3; ++film) {
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Ours %1").arg(film);
        ASSERT_GT(holder.AddRecord(rec), 0) << holder.errorMessage().toStdString();
    }
    (void)sqliteShell(file, QStringLiteral("INSERT INTO films (TitreVF, PretEnCours, Sortie, FilmVu) VALUES "
                                           "('Theirs 1', 'NON', 'NON', 'NON'), ('Theirs 2', 'NON', 'NON', 'NON');"));
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
    const QString copy = GetParam().copy(file);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(sqliteShell(copy, QStringLiteral("SELECT count(*) FROM films;")).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(sqliteShell(copy, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ACopyOfAWalProfile,
    ::testing::Values(Copier{"Backup",
                             [](const QString& file) {
                                 const QString folder = cvxTest::tempPath(QStringLiteral("backups"));
                                 EXPECT_TRUE(QDir().mkpath(folder));
                                 const QString name =
                                     cvxDatabase::BackupSQLiteDatabase(file, folder, QStringLiteral("Films"));
                                 return name.isEmpty() ? QString() : QDir(folder).filePath(name);
                             }},
                      Copier{"BringIn",
                             [](const QString& file) {
                                 EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
                                 cvxError error;
                                 const QString copy = cvxDatabase::CopyIntoNewInternalFile(
                                     file, [](const QString&, const QFileInfo&) { return cvxError{}; }, error);
                                 EXPECT_EQ(error.code, 0) << error.text().toStdString();
                                 return copy;
                             }}),
    [](const ::testing::TestParamInfo<Copier>& param) { return std::string(param.param.name); });
