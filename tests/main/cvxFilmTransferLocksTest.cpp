/*
 * Moves films from one SQLite profile into another that uses a WAL, while a shell loop inserts
 * films into that same target through separate sqlite3 processes, then compares row counts on both
 * sides. The loop has to commit something before the move starts, and to have ended before the
 * counts are taken, because its last printed number is one of the expected values. A stop file,
 * whose path both sides know, ends it.
 */
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxDatabase.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmTransfer.h"
#include "cvxProfileDatabase.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A profile over a new file of films "<stem> <ID>", IDs first to last, in WAL or a rollback journal.
QString profileOfFilms(const QString& name, const char* stem, int first, int last, bool wal)
{
    const QString file = cvxTest::tempPath(name + QStringLiteral(".data"));
    // EXPECT rather than ASSERT, since gtest's fatal checks need a function returning void.
    EXPECT_EQ(cvxDatabase::CreateSQLiteDatabase(file).code, 0);
    cvxSettingsTable settings;
    settings.insert(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"));
    settings.insert(QLatin1String(MPref2::kDatabaseFilename), file);
    settings.insert(QLatin1String(MPref2::kDatabaseEmplacement), QLatin1String(MPref2::kEmplacementInterne));
    EXPECT_TRUE(MPref2::PreferencesAddProfilTable(name, settings));
    (void)cvxTest::sqliteShell(
        file, QStringLiteral("%1WITH RECURSIVE n(i) AS (SELECT %2 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                             "INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie) "
                             "SELECT i, '%4 ' || i, 'NON', 'NON', 'NON' FROM n;")
                  .arg(QLatin1String(wal ? "PRAGMA journal_mode = WAL;\n" : ""))
                  .arg(first)
                  .arg(last)
                  .arg(QLatin1String(stem)));
    return file;
}

// The condition goes into the SQL as it stands, so "1" counts the whole table. The count comes
// back as text without its newline, ready to compare with a string.
QString count(const QString& file, const char* where)
{
    return cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films WHERE %1;").arg(QLatin1String(where)))
        .trimmed();
}

} // namespace

// A move into a profile in WAL that another program writes all along, a film at a time, each film by
// a sqlite3 shell of its own that ends after it (and, where it finds the file nobody else's, takes
// the WAL away as it ends): every film moved and every film the other program committed is in the
// target once, which the sqlite3 shell finds sound.
TEST(TransferBesideAnotherProgram, AMoveIntoAWalProfileThatAnotherProgramWritesKeepsEveryFilm)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    constexpr int kMoved = 150;
    const QString source = profileOfFilms(QStringLiteral("Source"), "Moved", 1001, 1000 + kMoved, false);
    // SQLite stores WAL mode in the file, so later connections find it without asking. IDs 1 to 20
    // stay clear of the source's 1001 to 1150.
    const QString target = profileOfFilms(QStringLiteral("Target"), "Kept", 1, 20, true);
    const QString stop = cvxTest::tempPath(QStringLiteral("stop"));
    cvxTest::Process other;
    // After the script, "sh" becomes $0, the stop file $1 and the target $2. A number is echoed
    // only once its sqlite3 has succeeded, so each printed line stands for a committed film; a
    // failed insert ends the loop with 1.
    other.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("i=0; while [ ! -e \"$1\" ]; do i=$((i+1)); sqlite3 \"$2\" '.timeout 20000' "
                                "\"INSERT INTO films (TitreVF, FilmVu, PretEnCours, Sortie) VALUES "
                                "('Theirs $i', 'NON', 'NON', 'NON');\" || exit 1; echo $i; done"),
                 QStringLiteral("sh"), stop, target});
    cvxTest::atTestEnd([&other] { cvxTest::endProcess(other); });
    QByteArray committed;
    const auto read = [&] {
        committed += other.readAllStandardOutput();
        return committed.count('\n') >= 2;
    };
    ASSERT_TRUE(QTest::qWaitFor(read, 20000)) << "the other program wrote nothing";

    {
        // The block closes both connections before the loop is stopped, so the other program
        // writes during the whole move.
        cvxDatabase open;
        ASSERT_EQ(cvxProfileDatabase::FromPreferences(QStringLiteral("Source")).Connect(open), cvxDatabase::DBOk);
        ASSERT_TRUE(open.SelectID(nullptr));
        const QList<qint64> ids = open.IDList();
        ASSERT_EQ(ids.size(), kMoved);
        cvxFilmTransfer transfer(open, cvxProfileDatabase::FromPreferences(QStringLiteral("Target")), false, {},
                                 cvxProfileDatabase::FromPreferences(QStringLiteral("Source")));
        ASSERT_TRUE(transfer.OpenTarget());
        EXPECT_TRUE(transfer.Move(ids).tally.AllDone());
        // SQLite removes the WAL when the last connection closes, so this has to be checked while
        // the transfer still holds the target.
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("-wal"))) << "the target's WAL went while it is open";
    }
    ASSERT_TRUE(cvxTest::writeFile(stop, {}));
    ASSERT_TRUE(other.waitForFinished(60000));
    committed += other.readAllStandardOutput();
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    const QList<QByteArray> lines = committed.trimmed().split('\n');

    EXPECT_EQ(count(target, "TitreVF LIKE 'Moved %'"), QString::number(kMoved));
    EXPECT_EQ(count(target, "TitreVF LIKE 'Kept %'"), QStringLiteral("20"));
    // The loop numbers its films from 1 without gaps, so the last number is their count:
    // "1\n2\n3\n" expects 3. Without the trim, the last piece would be empty.
    EXPECT_EQ(count(target, "TitreVF LIKE 'Theirs %'"), QString::fromLatin1(lines.last()));
    // Zero only if no title repeats.
    EXPECT_EQ(
        cvxTest::sqliteShell(target, QStringLiteral("SELECT count(*) - count(DISTINCT TitreVF) FROM films;")).trimmed(),
        QStringLiteral("0"));
    EXPECT_EQ(cvxTest::sqliteShell(target, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(count(source, "1"), QStringLiteral("0"));
}
