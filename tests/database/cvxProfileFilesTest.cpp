#include "cvxChildProcess.h"
#include "cvxDBConnection.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxSQLiteHolder.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"
#include "lscvxDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>

#include <sys/resource.h>

using namespace cvxDatabaseTest;

namespace {

// A film database of that many films, each with a synopsis of that many random bytes in hexadecimal.
QString filmsFileWith(const QString& name, int films, int bytes = 1500)
{
    const QString made = newFilmDatabase(name);
    sqliteShell(made, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO films (TitreVF, Synopsis, PretEnCours, FilmVu, Sortie) "
                                     "SELECT 'F' || i, hex(randomblob(%2)), 'NON', 'NON', 'NON' FROM n;")
                          .arg(films)
                          .arg(bytes));
    return made;
}

// What the sqlite3 shell finds in a file: its integrity check, its count of films and the length of
// their synopses.
QString shellFinds(const QString& path)
{
    int exit = -1;
    const QString said = sqliteShell(path,
                                     QStringLiteral("PRAGMA integrity_check; "
                                                    "SELECT count(*) || ' ' || total(length(Synopsis)) FROM films;"),
                                     &exit)
                             .trimmed();
    // A damaged file's first complaints are enough.
    return exit == 0 ? said.split(u'\n').join(u' ').left(300) : QStringLiteral("unreadable: ") + said.left(300);
}

// The process's descriptors as the kernel lists them, each a link to what it has open.
QStringList descriptorsNow()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    QStringList paths;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        paths << fds.filePath(fd);
    return paths;
}

QString trashedFile(const QString& name)
{
    return cvxTest::dataDir() + QStringLiteral("/Trash/files/") + name;
}

} // namespace

// Our own edit of every film, killed mid-way once its changed pages have reached the file: the
// original pages are in the hot journal it leaves.
CVX_TEST_CHILD(KilledEditChild)
{
    cvxDBConnection writer(QStringLiteral("QSQLITE"));
    cvxDBConnection::setExistingSQLiteFile(writer.db(), qEnvironmentVariable("CVX_EDITED_PROFILE"));
    ASSERT_TRUE(writer.db().open());
    QSqlQuery query(writer.db());
    // A cache this small spills the changed pages into the file long before the commit.
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA cache_size=4")));
    ASSERT_TRUE(writer.db().transaction());
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE films SET Synopsis = hex(randomblob(1600))")));
    std::fputs("edited\n", stdout);
    std::fflush(stdout);
    (void)cvxTest::waitFor([] { return false; }, 600000);
}

// A restore over a profile that a killed writer of ours left with a hot journal: SQLite plays the
// journal back onto the old content before the backup replaces it, and the trash holds that old
// content whole, as the sqlite3 shell finds both.
TEST(ProfileRestore, OverAHotJournalOfOursLeftByAKill)
{
    const QString profile = filmsFileWith(QStringLiteral("profile/films.data"), 400);
    // Shorter films on pages laid out otherwise: the old file's pages played onto it damage it.
    const QString backup = filmsFileWith(QStringLiteral("backups/backup.data"), 3000, 100);
    cvxTest::setChildVariable("CVX_EDITED_PROFILE", profile);
    cvxTest::Process writer;
    writer.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("KilledEditChild"));
    QByteArray said;
    ASSERT_TRUE(cvxTest::waitFor(
        [&] {
            said += writer.readAllStandardOutput();
            return said.contains("edited") || writer.state() == QProcess::NotRunning;
        },
        120000));
    ASSERT_TRUE(said.contains("edited")) << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_GT(QFileInfo(profile + QStringLiteral("-journal")).size(), 0) << "the kill left no hot journal";

    cvxError dbError;
    ASSERT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, profile, dbError)) << dbError.text().toStdString();
    EXPECT_EQ(shellFinds(profile), QStringLiteral("ok 3000 600000.0"));
    // The old films as they were before the edit, each synopsis 3,000 digits long.
    EXPECT_EQ(shellFinds(trashedFile(QStringLiteral("films.data"))), QStringLiteral("ok 400 1200000.0"));
    // The program's own connection finds the restored films.
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, profile), cvxDatabase::DBOk) << db.errorMessage().toStdString();
    EXPECT_EQ(db.CountFilms().value_or(-1), 3000);
}

// A profile in WAL whose last films are in the WAL alone, not written back, another program (a
// sqlite3 shell) keeping it open: the restore replaces them all, and the trash's copy holds them.
// Held in a write of that program's, the restore waits, then is refused in words and changes nothing.
TEST(ProfileRestore, OverAWalAnotherProgramHolds)
{
    const QString profile = filmsFileWith(QStringLiteral("profile/films.data"), 200);
    const QString backup = filmsFileWith(QStringLiteral("backups/backup.data"), 300);
    cvxTest::Process shell;
    shell.start(QStringLiteral("sqlite3"), {profile});
    ASSERT_TRUE(shell.waitForStarted());
    shell.write(
        ".bail on\nPRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;\n"
        "INSERT INTO films (TitreVF, PretEnCours, FilmVu, Sortie) SELECT 'W' || ID, 'NON', 'NON', 'NON' FROM films "
        "WHERE ID <= 50;\nSELECT 'written';\n");
    QByteArray said;
    ASSERT_TRUE(cvxTest::waitFor([&] {
        said += shell.readAllStandardOutput();
        return said.contains("written") || shell.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(said.contains("written"));
    ASSERT_GT(QFileInfo(profile + QStringLiteral("-wal")).size(), 0);

    cvxError dbError;
    ASSERT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, profile, dbError)) << dbError.text().toStdString();
    EXPECT_EQ(shellFinds(profile), QStringLiteral("ok 300 900000.0"));
    EXPECT_EQ(shellFinds(trashedFile(QStringLiteral("films.data"))), QStringLiteral("ok 250 600000.0"));
    shell.write("SELECT count(*) || ' seen' FROM films;\n");
    said.clear();
    ASSERT_TRUE(cvxTest::waitFor([&] {
        said += shell.readAllStandardOutput();
        return said.contains("seen") || shell.state() == QProcess::NotRunning;
    }));
    EXPECT_TRUE(said.contains("300 seen")) << said.toStdString();
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished());

    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(profile));
    const QString other = filmsFileWith(QStringLiteral("backups/other.data"), 7);
    EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(other, profile, dbError));
    EXPECT_EQ(dbError.message, lscvxDB::kFichierTenu());
    holder.Release();
    EXPECT_EQ(shellFinds(profile), QStringLiteral("ok 300 900000.0"));
    // The refused restore kept no copy.
    EXPECT_EQ(QDir(cvxTest::dataDir() + QStringLiteral("/Trash/files")).entryList(QDir::Files),
              QStringList{QStringLiteral("films.data")});
}

// The lines of a text file, each a film's number.
QStringList linesOf(const QString& path)
{
    return QString::fromUtf8(cvxTest::readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// Another program adds a film every few milliseconds, each one told committed by the exit of its
// sqlite3 shell, all through several restores: every film it was told of is in the profile or in one
// of the trash's copies of it, as the shell finds them, under a rollback journal and in WAL alike.
TEST(ProfileRestore, EveryCommitOfAnotherProgramIsInTheProfileOrTheTrash)
{
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        const QString letter = QLatin1String(mode).left(1);
        const QString folder = QString::fromLatin1(mode).toLower();
        const QString profile = filmsFileWith(folder + QStringLiteral("/profile/films.data"), 1000);
        sqliteShell(profile, QStringLiteral("PRAGMA journal_mode=%1;").arg(QLatin1String(mode)));
        const QString backup = filmsFileWith(folder + QStringLiteral("/backups/backup.data"), 100, 100);
        const QString told = cvxTest::tempPath(folder + QStringLiteral("/told.txt"));
        const QString stop = cvxTest::tempPath(folder + QStringLiteral("/stop"));
        cvxTest::Process writer;
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("i=0; while [ ! -e \"$3\" ]; do i=$((i+1)); "
                                     "sqlite3 \"$1\" '.timeout 60000' \"INSERT INTO films (TitreVF, PretEnCours, "
                                     "FilmVu, Sortie) VALUES ('$4$i', 'NON', 'NON', 'NON');\" >/dev/null && "
                                     "echo $i >> \"$2\"; done"),
                      QStringLiteral("sh"), profile, told, stop, letter});
        ASSERT_TRUE(writer.waitForStarted());
        for (int restore = 1; restore <= 6; ++restore) {
            const qsizetype before = linesOf(told).size();
            // Films go in while the restores go on: a few before each.
            ASSERT_TRUE(cvxTest::waitFor(
                [&] { return linesOf(told).size() >= before + 3 || writer.state() == QProcess::NotRunning; }, 120000));
            ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
            cvxError dbError;
            ASSERT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, profile, dbError)) << dbError.text().toStdString();
        }
        ASSERT_TRUE(cvxTest::writeFile(stop, {}));
        ASSERT_TRUE(writer.waitForFinished(120000));

        QStringList files{profile};
        const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash/files/");
        for (const QString& copy : QDir(trash).entryList({QStringLiteral("films*.data")}, QDir::Files))
            files << trash + copy;
        QSet<QString> found;
        for (const QString& file : files) {
            EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"))
                << file.toStdString();
            for (const QString& title : sqliteShell(file, QStringLiteral("SELECT TitreVF FROM films WHERE TitreVF "
                                                                         "GLOB '%1[0-9]*';")
                                                              .arg(letter))
                                            .split(u'\n', Qt::SkipEmptyParts))
                found.insert(title);
        }
        QStringList lost;
        const QStringList acknowledged = linesOf(told);
        for (const QString& number : acknowledged)
            if (!found.contains(letter + number))
                lost << number;
        EXPECT_GE(acknowledged.size(), 18);
        EXPECT_EQ(lost, QStringList()) << "of " << acknowledged.size() << " films told committed";
    }
}

// What can't be restored is told in words, and leaves the profile as it was and nothing in the
// trash: a WAL profile whose pages are of another size than the backup's.
TEST(ProfileRestore, ABackupOfOtherPagesIsRefusedInWords)
{
    const QString profile = filmsFileWith(QStringLiteral("profile/films.data"), 20);
    sqliteShell(profile, QStringLiteral("PRAGMA journal_mode=WAL;"));
    const QString backup = filmsFileWith(QStringLiteral("backups/backup.data"), 30);
    sqliteShell(backup, QStringLiteral("PRAGMA page_size=1024; VACUUM;"));
    ASSERT_EQ(sqliteShell(backup, QStringLiteral("PRAGMA page_size;")).trimmed(), QStringLiteral("1024"));

    cvxError dbError;
    EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(backup, profile, dbError));
    EXPECT_EQ(dbError.message.toStdString(), "This backup can't replace the database while the database is in WAL "
                                             "mode: their pages are of different sizes (1024 and 4096 bytes).");
    EXPECT_EQ(shellFinds(profile), QStringLiteral("ok 20 60000.0"));
    EXPECT_EQ(QDir(cvxTest::dataDir() + QStringLiteral("/Trash/files")).entryList(QDir::Files | QDir::Hidden),
              QStringList());
}

// Backups on a read-only medium: one whose header says WAL, which SQLite would have to index
// beside it, is read as it lies; one with part of its content in a WAL beside it is refused in
// words.
CVX_TEST_CHILD(ReadOnlyBackupChild)
{
    const QString mounted = qEnvironmentVariable("CVX_MOUNTED_FOLDER");
    const QString walBackup = mounted + QStringLiteral("/wal.data");
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("CVX_BACKUP_SOURCE"), walBackup));
    sqliteShell(walBackup, QStringLiteral("PRAGMA journal_mode=WAL;"));
    ASSERT_FALSE(QFileInfo::exists(walBackup + QStringLiteral("-wal")));
    // A shell keeps its WAL: the backup and that WAL copied as they stand, the latest films in the WAL.
    const QString split = mounted + QStringLiteral("/split.data");
    {
        const QString kept = mounted + QStringLiteral("/kept.data");
        ASSERT_TRUE(QFile::copy(walBackup, kept));
        cvxTest::Process shell;
        shell.start(QStringLiteral("sqlite3"), {kept});
        ASSERT_TRUE(shell.waitForStarted());
        shell.write(".bail on\nPRAGMA wal_autocheckpoint=0;\nINSERT INTO films (TitreVF, PretEnCours, FilmVu, "
                    "Sortie) VALUES ('late', 'NON', 'NON', 'NON');\nSELECT 'written';\n");
        QByteArray said;
        ASSERT_TRUE(cvxTest::waitFor([&] {
            said += shell.readAllStandardOutput();
            return said.contains("written") || shell.state() == QProcess::NotRunning;
        }));
        ASSERT_TRUE(QFile::copy(kept, split) &&
                    QFile::copy(kept + QStringLiteral("-wal"), split + QStringLiteral("-wal")));
        shell.kill();
        ASSERT_TRUE(shell.waitForFinished());
    }
    // Read-only as a bind of itself: the root of a user namespace (a user who is not root) may not
    // remount the tmpfs read-only, but may its own bind.
    int exit = -1;
    const QByteArray remounted = cvxTest::runProgram(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("mount -o remount,bind,ro \"$0\" 2>&1"), mounted},
        &exit);
    ASSERT_EQ(exit, 0) << remounted.toStdString();

    const QString outside = qEnvironmentVariable("CVX_OUTSIDE_PROFILE");
    cvxError dbError;
    EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(walBackup, outside, dbError)) << dbError.text().toStdString();
    EXPECT_EQ(shellFinds(outside), QStringLiteral("ok 30 90000.0"));
    EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(split, outside, dbError));
    EXPECT_EQ(dbError.message.toStdString(),
              "Part of 'split.data' is in 'split.data-wal' beside it, which can't be read where they lie: copy both "
              "into a folder you can write to and restore from there.");
    EXPECT_EQ(shellFinds(outside), QStringLiteral("ok 30 90000.0"));
}

TEST(ProfileRestore, ABackupOnAReadOnlyMediumIsReadAsItLies)
{
    const QString mounted = cvxTest::tempPath(QStringLiteral("disc"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    cvxTest::setChildVariable("CVX_MOUNTED_FOLDER", mounted);
    cvxTest::setChildVariable("CVX_BACKUP_SOURCE", filmsFileWith(QStringLiteral("backups/backup.data"), 30));
    cvxTest::setChildVariable("CVX_OUTSIDE_PROFILE", filmsFileWith(QStringLiteral("home/films.data"), 9));
    const cvxTest::ProgramRun run = cvxTest::runChildOnSmallDisk("ReadOnlyBackupChild", mounted, 64 << 20);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
}

// A backup whose header says WAL, in a folder this user can't write (another user's): SQLite can't
// index it there, and it is read as it lies.
TEST(ProfileRestore, ABackupInAFolderThatCantBeWrittenIsReadAsItLies)
{
    const QString backup = filmsFileWith(QStringLiteral("theirs/backup.data"), 30);
    sqliteShell(backup, QStringLiteral("PRAGMA journal_mode=WAL;"));
    const QString folder = QFileInfo(backup).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    cvxTest::atTestEnd([folder] {
        (void)QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    const QString profile = filmsFileWith(QStringLiteral("profile/films.data"), 9);
    cvxError dbError;
    EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, profile, dbError)) << dbError.text().toStdString();
    EXPECT_EQ(shellFinds(profile), QStringLiteral("ok 30 90000.0"));
}

// A profile used, backed up and restored from, all on a mounted folder, then let go: no
// descriptor of the process names a file there, and the folder unmounts.
CVX_TEST_CHILD(MountedProfileChild)
{
    const QString mounted = qEnvironmentVariable("CVX_MOUNTED_FOLDER");
    const QString profile = mounted + QStringLiteral("/films.data");
    ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(profile));
    sqliteShell(profile,
                QStringLiteral("INSERT INTO films (TitreVF, PretEnCours, FilmVu, Sortie) VALUES "
                               "('A', 'NON', 'NON', 'NON'), ('B', 'NON', 'NON', 'NON'), ('C', 'NON', 'NON', 'NON');"));
    {
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, profile), cvxDatabase::DBOk) << db.errorMessage().toStdString();
        EXPECT_EQ(db.CountFilms().value_or(-1), 3);
        db.Disconnect();
    }
    cvxError dbError;
    const QString backup = cvxDatabase::BackupSQLiteDatabase(profile, mounted, QStringLiteral("p"), dbError);
    ASSERT_FALSE(backup.isEmpty()) << dbError.text().toStdString();
    const QString outside = qEnvironmentVariable("CVX_OUTSIDE_PROFILE");
    ASSERT_TRUE(cvxDatabase::RestoreSQLiteDatabase(mounted + u'/' + backup, outside, dbError))
        << dbError.text().toStdString();
    EXPECT_EQ(shellFinds(outside), QStringLiteral("ok 3 0.0"));

    QStringList named;
    const QString real = QFileInfo(mounted).canonicalFilePath();
    for (const QString& fd : descriptorsNow())
        if (const QString target = QFile::symLinkTarget(fd); target.startsWith(real + u'/'))
            named << target;
    EXPECT_EQ(named, QStringList());
    int exit = -1;
    const QByteArray told = cvxTest::runProgram(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("umount \"$0\" 2>&1"), mounted}, &exit);
    EXPECT_EQ(exit, 0) << told.toStdString();
}

TEST(ProfileFiles, AMountedFolderIsLetGoWithTheLastConnection)
{
    const QString mounted = cvxTest::tempPath(QStringLiteral("drive"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    cvxTest::setChildVariable("CVX_MOUNTED_FOLDER", mounted);
    cvxTest::setChildVariable("CVX_OUTSIDE_PROFILE", filmsFileWith(QStringLiteral("home/films.data"), 9));
    const cvxTest::ProgramRun run = cvxTest::runChildOnSmallDisk("MountedProfileChild", mounted, 64 << 20);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
}

// A person's 2,000 profiles opened and let go in turn, under the descriptors a session has by
// default: none stays open, and every one opens.
TEST(ProfileFiles, TwoThousandProfilesOpenedInTurn)
{
    struct rlimit was = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    struct rlimit session = was;
    session.rlim_cur = std::min<rlim_t>(was.rlim_cur, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &session), 0);
    cvxTest::atTestEnd([was] { (void)::setrlimit(RLIMIT_NOFILE, &was); });
    const QString first = filmsFileWith(QStringLiteral("profiles/p0.data"), 2);
    const auto openDescriptors = [] {
        return descriptorsNow().size();
    };
    const qsizetype before = openDescriptors();
    for (int i = 1; i <= 2000; ++i) {
        const QString path = QFileInfo(first).absolutePath() + QStringLiteral("/p%1.data").arg(i);
        ASSERT_TRUE(QFile::copy(first, path));
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk) << i << ": " << db.errorMessage().toStdString();
        db.Disconnect();
    }
    EXPECT_LE(openDescriptors(), before + 2);
}
