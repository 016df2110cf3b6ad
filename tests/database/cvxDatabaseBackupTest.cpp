#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

using namespace cvxDatabaseTest;

namespace {

// A small collection with texts in several scripts, a poster and a loan.
QString collection(const QString& name)
{
    const QString path = newFilmDatabase(name);
    sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Synopsis, Sortie, PretEnCours) VALUES "
                                     "('Amélie', 'Прощай, 你好 😀', 'NON', 'OUI'), ('Heat', NULL, 'NON', 'NON');"
                                     "INSERT INTO affiches (IDFilm, Taille, Affiche) VALUES (1, 3, x'FFD8FF');"
                                     "INSERT INTO emprunteurs (Emprunteur, DateEmprunt, IDFilm) VALUES ('Zoé', "
                                     "'2024-01-31', 1);"));
    return path;
}

QString dump(const QString& path)
{
    return sqliteShell(path, QStringLiteral(".dump"));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(cvxDatabaseBackup, FirstFreeNameCountsOnPastNinetyNine)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("names"));
    QDir().mkpath(folder);
    EXPECT_EQ(QFileInfo(cvxDatabase::FirstFreeName(folder, QStringLiteral("stem_"))).fileName(),
              QStringLiteral("stem_01.data"));
    for (int i = 1; i <= 99; ++i)
        cvxTest::writeFile(QDir(folder).filePath(QStringLiteral("stem_%1.data").arg(i, 2, 10, QLatin1Char('0'))), {});
    EXPECT_EQ(cvxDatabase::FirstFreeName(folder, QStringLiteral("stem_")),
              QDir(folder).filePath(QStringLiteral("stem_100.data")));
}

TEST(cvxDatabaseBackup, BackupCopiesIntoTheFolderUnderADatedName)
{
    const QString path = collection(QStringLiteral("films.data"));
    const QString folder = cvxTest::tempPath(QStringLiteral("backups"));
    QDir().mkpath(folder);

    const QString first = cvxDatabase::BackupSQLiteDatabase(path, folder, QStringLiteral("Films"));
    const QString second = cvxDatabase::BackupSQLiteDatabase(path, folder, QStringLiteral("Films"));
    const QRegularExpression name(QStringLiteral("^backup_Films_(\\d{14})(\\d{2,})\\.data$"));
    const auto m1 = name.match(first), m2 = name.match(second);
    ASSERT_TRUE(m1.hasMatch()) << first.toStdString();
    ASSERT_TRUE(m2.hasMatch()) << second.toStdString();
    if (m1.captured(1) == m2.captured(1)) {
        EXPECT_EQ(m1.captured(2) + m2.captured(2), QStringLiteral("0102"));
    }
    EXPECT_EQ(dump(QDir(folder).filePath(first)), dump(path));

    // A name with a folder separator stays a name.
    const QString escaped = cvxDatabase::BackupSQLiteDatabase(path, folder, QStringLiteral("../up"));
    EXPECT_TRUE(escaped.startsWith(QLatin1String("backup_.._up_"))) << escaped.toStdString();
    EXPECT_EQ(filesIn(folder).size(), 3);

    // Nothing to copy: nothing is written.
    EXPECT_TRUE(cvxDatabase::BackupSQLiteDatabase(cvxTest::tempPath(QStringLiteral("none.data")), folder,
                                                  QStringLiteral("Films"))
                    .isEmpty());
    EXPECT_EQ(filesIn(folder).size(), 3);
}

TEST(cvxDatabaseBackup, RestoreRoundTripGivesTheSameDatabase)
{
    const QString path = collection(QStringLiteral("films.data"));
    const QString original = dump(path);
    const QString folder = cvxTest::tempPath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const QString backup = QDir(folder).filePath(cvxDatabase::BackupSQLiteDatabase(path, folder, QStringLiteral("P")));

    sqliteShell(path, QStringLiteral("DELETE FROM films; DELETE FROM affiches;"));
    ASSERT_NE(dump(path), original);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    cvxError dbError{99, {}, QStringLiteral("x"), {}};
    EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, path, dbError));
    EXPECT_EQ(dbError.code, 0);
    EXPECT_TRUE(dbError.message.isEmpty());
    EXPECT_EQ(dump(path), original);
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("films.data")});
    // The replaced database went to the trash, its owner's alone as it was.
    EXPECT_EQ(filesIn(cvxTest::dataDir() + QLatin1String("/Trash/files")), QStringList{QStringLiteral("films.data")});
    EXPECT_EQ(
        cvxTest::runProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"),
                                                     cvxTest::dataDir() + QLatin1String("/Trash/files/films.data")})
            .trimmed()
            .toStdString(),
        "600");
}

// Whichever name the chosen backup goes by, the database itself is no backup of itself: it stays
// in place, nothing goes to the trash.
TEST(cvxDatabaseBackup, RestoreFromTheDatabaseItselfIsRefused)
{
    const QString path = collection(QStringLiteral("db/films.data"));
    const QString original = dump(path);
    const QString link = cvxTest::tempPath(QStringLiteral("link.data"));
    ASSERT_TRUE(QFile::link(path, link));
    const QString sameNames[] = {path, cvxTest::tempPath(QStringLiteral("db/../db/films.data")), link};
    for (const QString& itself : sameNames) {
        cvxError dbError;
        EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(itself, path, dbError)) << itself.toStdString();
        EXPECT_EQ(dbError.code, -1) << itself.toStdString();
        EXPECT_EQ(dbError.message, QStringLiteral("Can't restore database")) << itself.toStdString();
    }
    EXPECT_EQ(dump(path), original);
    EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("films.data")});
    EXPECT_EQ(filesIn(cvxTest::dataDir() + QLatin1String("/Trash/files")), QStringList());
}

// With no trash to keep the current content in, it is kept beside the database under a name that
// says what it is, and the restore is done; nothing lands in the current folder (where Qt's move to
// a trash it can't use would put it).
TEST(cvxDatabaseBackup, RestoreWithoutAUsableTrashKeepsTheCopyBesideAndLeavesNothingInTheCurrentFolder)
{
    const QString path = collection(QStringLiteral("db/films.data"));
    const QString restored = dump(path);
    const QString folder = cvxTest::tempPath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const QString backup = QDir(folder).filePath(cvxDatabase::BackupSQLiteDatabase(path, folder, QStringLiteral("P")));
    sqliteShell(path, QStringLiteral("DELETE FROM films;"));
    const QString current = dump(path);
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::dataDir() + QStringLiteral("/Trash"), "not a folder"));
    const QString work = cvxTest::tempPath(QStringLiteral("work"));
    QDir().mkpath(work);

    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    cvxError dbError{99, {}, {}, {}};
    const bool done = cvxDatabase::RestoreSQLiteDatabase(backup, path, dbError);
    QDir::setCurrent(here);

    EXPECT_TRUE(done) << dbError.text().toStdString();
    EXPECT_EQ(dump(path), restored);
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    const QStringList beside =
        QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ASSERT_EQ(beside.size(), 2) << beside.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^films \\(before restore \\d{4}-\\d\\d-\\d\\d "
                                                  "\\d\\d-\\d\\d-\\d\\d\\)\\.data$"))
                    .match(beside.first())
                    .hasMatch())
        << beside.first().toStdString();
    EXPECT_EQ(dump(QFileInfo(path).dir().filePath(beside.first())), current);
}

// A new catalogue that a backup is opened over holds nothing of the person's: with no trash to keep
// it in, the backup takes its place and no copy of it is left beside. Once it holds a row, it is
// kept beside.
TEST(cvxDatabaseBackup, ANewEmptyDatabaseIsReplacedWithoutAUsableTrash)
{
    const QString source = collection(QStringLiteral("source/films.data"));
    const QString path = newFilmDatabase(QStringLiteral("new/films.data"));
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::dataDir() + QStringLiteral("/Trash"), "not a folder"));
    const QDir folder = QFileInfo(path).dir();

    cvxError dbError{99, {}, {}, {}};
    EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(source, path, dbError)) << dbError.message.toStdString();
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT count(*) FROM films; SELECT count(*) FROM emprunteurs;")),
              QStringLiteral("2\n1\n"));
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("films.data")});

    sqliteShell(path, QStringLiteral("DELETE FROM films; DELETE FROM affiches; DELETE FROM emprunteurs;"
                                     "INSERT INTO films (TitreVF) VALUES ('Alone');"));
    EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(source, path, dbError)) << dbError.message.toStdString();
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT count(*) FROM films;")), QStringLiteral("2\n"));
    const QStringList kept = folder.entryList({QStringLiteral("films (before restore *).data")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << folder.entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_EQ(sqliteShell(folder.filePath(kept.first()), QStringLiteral("SELECT TitreVF FROM films;")),
              QStringLiteral("Alone\n"));
}

TEST(cvxDatabaseBackup, FailedRestoreKeepsTheCurrentDatabase)
{
    const QString path = collection(QStringLiteral("films.data"));
    const QString before = dump(path);
    const QString truncated = collection(QStringLiteral("other/truncated.data"));
    QFile::resize(truncated, 2048);
    const QString garbage = cvxTest::tempPath(QStringLiteral("other/garbage.data"));
    cvxTest::writeFile(garbage, QByteArray(4096, 'g'));
    const QString noFilms = cvxTest::tempPath(QStringLiteral("other/nofilms.data"));
    sqliteShell(noFilms, QStringLiteral("CREATE TABLE t (x);"));

    struct Case
    {
        QString backup;
        QString database;
        qint64 code;
    } const cases[] = {
        {truncated, path, cvxDatabase::kCodeDamagedFile},
        {garbage, path, cvxDatabase::kCodeDamagedFile},
        {noFilms, path, cvxDatabase::kCodeDamagedFile},
        {cvxTest::tempPath(QStringLiteral("other/none.data")), path, -1},
        {garbage, cvxTest::tempPath(QStringLiteral("none.data")), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backup.toStdString());
        cvxError dbError;
        EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(c.backup, c.database, dbError));
        EXPECT_EQ(dbError.code, c.code);
        EXPECT_FALSE(dbError.message.isEmpty());
        EXPECT_EQ(dump(path), before);
        EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("films.data")});
    }
    cvxError dbError;
    (void)cvxDatabase::RestoreSQLiteDatabase(garbage, cvxTest::tempPath(QStringLiteral("none.data")), dbError);
    EXPECT_EQ(dbError.message, QStringLiteral("File not found"));
}

TEST(cvxDatabaseBackup, InPlaceBackupBesideTheFileKeepsItsSuffix)
{
    struct Case
    {
        const char* file;
        const char* copy; // the name shown, as a pattern
    } const cases[] = {
        {"films.data", "films_\\d{14}\\.data"},
        {"films.sqlite", "films_\\d{14}\\.sqlite"},
        {"my.films.db", "my\\.films_\\d{14}\\.db"},
        {"films", "films_\\d{14}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = collection(QStringLiteral("%1/%2").arg(QLatin1String(c.file), QLatin1String(c.file)));
        cvxDatabase db;
        ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);

        QString done;
        const cvxError outcome = db.BackupDatabase(&done);
        ASSERT_TRUE(outcome.isEmpty()) << outcome.text().toStdString();
        const QRegularExpression shown(
            QStringLiteral("^The database was backuped in (%1)$").arg(QLatin1String(c.copy)));
        const auto match = shown.match(done);
        ASSERT_TRUE(match.hasMatch()) << done.toStdString();
        EXPECT_EQ(dump(QFileInfo(path).dir().filePath(match.captured(1))), dump(path));
        EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()).size(), 2);
    }
}

TEST(cvxDatabaseBackup, InPlaceBackupNeverWritesOverATakenName)
{
    const QString path = collection(QStringLiteral("films.sqlite"));
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    // The names of this second and the next two are taken: nothing is copied over them.
    const QDateTime now = QDateTime::currentDateTime();
    const auto taken = [&](int s) {
        return QFileInfo(path).dir().filePath(QStringLiteral("films_") +
                                              now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")) +
                                              QStringLiteral(".sqlite"));
    };
    for (int s = 0; s <= 2; ++s)
        cvxTest::writeFile(taken(s), "taken");
    const cvxError refused = db.BackupDatabase();
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.message, QStringLiteral("WARNING : The backup could not be performed"));
    EXPECT_EQ(cvxTest::readFile(taken(1)), QByteArray("taken"));
}

// The restore and the copy beside the file of the test below, on a small disk of their own: a
// profile of CVX_FULLDISK_BYTES random bytes, restored from CVX_FULLDISK_BACKUP; the user's trash a
// file when CVX_FULLDISK_NO_TRASH is set. Paths are told from "<disk>" and "<data>", the user's data
// folder.
CVX_TEST_CHILD(FullDiskChild)
{
    const QString disk = qEnvironmentVariable("CVX_FULLDISK_FOLDER");
    const QString path = QDir(disk).filePath(QStringLiteral("films.data"));
    ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(path));
    sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Commentaires, Sortie, PretEnCours, FilmVu) VALUES "
                                     "('big', hex(randomblob(%1)), 'NON', 'NON', 'NON');")
                          .arg(qEnvironmentVariable("CVX_FULLDISK_BYTES")));
    if (!qEnvironmentVariable("CVX_FULLDISK_NO_TRASH").isEmpty()) {
        ASSERT_TRUE(cvxTest::writeFile(cvxTest::dataDir() + QStringLiteral("/Trash"), "not a folder"));
    }
    QStringList said;
    cvxError dbError;
    const bool restored =
        cvxDatabase::RestoreSQLiteDatabase(qEnvironmentVariable("CVX_FULLDISK_BACKUP"), path, dbError);
    said << (restored ? QStringLiteral("restore: done")
                      : QStringLiteral("restore: %1 %2")
                            .arg(dbError.code)
                            .arg(dbError.text()
                                     .replace(disk, QStringLiteral("<disk>"))
                                     .replace(cvxTest::dataDir(), QStringLiteral("<data>"))));
    // The trash of that disk, and the user's, where a copy of the profile would have gone.
    QStringList trashed;
    for (const QString& trash : QDir(disk).entryList({QStringLiteral(".Trash*")}, QDir::Dirs | QDir::Hidden))
        trashed += QDir(disk + u'/' + trash + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden);
    trashed += QDir(cvxTest::dataDir() + QStringLiteral("/Trash/files")).entryList(QDir::Files | QDir::Hidden);
    said << QStringLiteral("trash: ") + trashed.join(u' ');
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk) << db.LastError().text().toStdString();
    said << QStringLiteral("beside: ") + db.BackupDatabase().text();
    db.CloseDatabase();
    said << QStringLiteral("films: ") + sqliteShell(path, QStringLiteral("SELECT TitreVF FROM films;")).trimmed();
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FULLDISK_REPORT"), said.join(u'\n').toUtf8()));
}

// A restore or a backup that meets a full disk says so: a profile whose copy finds no room on its
// own disk is kept in the user's trash, on another, and restored; one whose copy finds room nowhere
// is not restored, each place named with its reason, even from a smaller backup that would fit; and
// a backup too big for the disk leaves the database unchanged, says so, and no copy in the trash.
TEST(cvxDatabaseBackup, FullDiskIsToldAsSuch)
{
    const QString small = newFilmDatabase(QStringLiteral("small.data"));
    sqliteShell(small, QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                      "('other', 'NON', 'NON', 'NON');"));
    const QString big = newFilmDatabase(QStringLiteral("big.data"));
    sqliteShell(big, QStringLiteral("INSERT INTO films (TitreVF, Commentaires) VALUES ('other', "
                                    "hex(randomblob(1000000)));"));
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // The child is root of its namespace, or root itself: its trash on that disk is root's.
    const QString diskTrash = QStringLiteral("<disk>/.Trash-0");
    const struct
    {
        const char* name;
        QString backup;
        const char* bytes; // of the profile, in random bytes written as twice as many digits
        bool noTrash;
        QString told;
    } cases[] = {
        // Over half the disk: its copy can't fit beside it, nor in that disk's trash.
        {"no room for the copy on its disk", small, "150000", false,
         "restore: done\ntrash: films.data\nbeside: \nfilms: other"},
        {"no room for the copy anywhere", small, "150000", true,
         "restore: 4 A copy of the current database could not be kept anywhere (the trash " + diskTrash +
             ": No space left on device; the trash <data>/Trash: Not a directory; beside it, in <disk>: No space "
             "left on device): the database has not been restored.\ntrash: \n"
             "beside: WARNING : The backup could not be performed\rNo space left on device\nfilms: big"},
        {"no room for the backup", big, "60000", false,
         "restore: 4 No space left on device: the database has not been restored, it is unchanged.\ntrash: \n"
         "beside: \nfilms: big"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
        cvxTest::setChildVariable("CVX_FULLDISK_FOLDER", disk);
        cvxTest::setChildVariable("CVX_FULLDISK_BACKUP", c.backup);
        cvxTest::setChildVariable("CVX_FULLDISK_BYTES", QString::fromLatin1(c.bytes));
        cvxTest::setChildVariable("CVX_FULLDISK_REPORT", report);
        cvxTest::setChildVariable("CVX_FULLDISK_NO_TRASH", c.noTrash ? QStringLiteral("1") : QString());
        const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("FullDiskChild", disk, 512 * 1024);
        ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(), c.told.toStdString());
    }
}

// The restore of the test below, as a user who can't write the top of the disk the profile is on: a
// profile of three films (and CVX_CLOSED_BYTES random bytes) in "db" on that disk, restored from
// CVX_CLOSED_BACKUP; the user's trash a file when CVX_CLOSED_NO_TRASH is set. What the restore kept,
// and its films, read by the sqlite3 shell, go to CVX_CLOSED_REPORT, paths named from "<disk>" and
// "<data>", the user's data folder.
CVX_TEST_CHILD(ClosedDiskChild)
{
    const QString disk = qEnvironmentVariable("CVX_CLOSED_FOLDER");
    const QString path = disk + QStringLiteral("/db/films.data");
    ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(path));
    sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Commentaires) VALUES ('old 1', "
                                     "hex(randomblob(%1))), ('old 2', ''), ('old 3', '');")
                          .arg(qEnvironmentVariable("CVX_CLOSED_BYTES")));
    if (!qEnvironmentVariable("CVX_CLOSED_NO_TRASH").isEmpty()) {
        ASSERT_TRUE(cvxTest::writeFile(cvxTest::dataDir() + QStringLiteral("/Trash"), "not a folder"));
    }
    const auto named = [&disk](QString text) {
        return text.replace(disk, QStringLiteral("<disk>")).replace(cvxTest::dataDir(), QStringLiteral("<data>"));
    };
    const auto films = [](const QString& database) {
        return sqliteShell(database, QStringLiteral("SELECT group_concat(TitreVF, ', ') FROM films;")).trimmed();
    };
    QStringList said;
    cvxError dbError;
    const bool restored = cvxDatabase::RestoreSQLiteDatabase(qEnvironmentVariable("CVX_CLOSED_BACKUP"), path, dbError);
    said << QStringLiteral("restore: ") + (restored ? QStringLiteral("done") : named(dbError.text()));
    // Every copy of a database made anywhere the restore may keep one, and what its record names.
    QStringList places{disk + QStringLiteral("/db"), cvxTest::dataDir() + QStringLiteral("/Trash/files")};
    for (const QString& trash : QDir(disk).entryList({QStringLiteral(".Trash*")}, QDir::Dirs | QDir::Hidden)) {
        places << disk + u'/' + trash + QStringLiteral("/files");
        for (const QString& user : QDir(disk + u'/' + trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            places << disk + u'/' + trash + u'/' + user + QStringLiteral("/files");
    }
    for (const QString& place : places) {
        for (const QString& name : QDir(place).entryList(QDir::Files | QDir::Hidden)) {
            const QString copy = place + u'/' + name;
            if (copy == path)
                continue;
            said << QStringLiteral("kept: ") + named(copy) + QStringLiteral(" (") + films(copy) + u')';
            const QByteArray record =
                cvxTest::readFile(place + QStringLiteral("/../info/") + name + QStringLiteral(".trashinfo"));
            for (const QByteArray& line : record.split('\n'))
                if (line.startsWith("Path="))
                    said << QStringLiteral("  from ") + named(QUrl::fromPercentEncoding(line.mid(5)));
        }
    }
    said << QStringLiteral("profile: ") + films(path);
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_CLOSED_REPORT"), said.join(u'\n').toUtf8()));
}

// A profile on a second disk whose top folder the user can't write (a data disk root mounted, a
// share): the trash the user has there, if any, keeps the old content; else the user's own trash,
// with a record that names the profile's place whole; else a copy beside it, under a name that says
// what it is. Only when none can keep it is the restore refused, each place named with its reason.
// Each copy is read by the sqlite3 shell. Run by a user who is not root, it is that user's case; run
// by root, root without its powers over files.
TEST(cvxDatabaseBackup, AProfileOnADiskWhoseTopCantBeWrittenIsRestoredKeepingItsContent)
{
    const QString backup = newFilmDatabase(QStringLiteral("backup.data"));
    sqliteShell(backup, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('new 1'), ('new 2');"));
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString dated = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d");
    const struct
    {
        const char* name;
        const char* setup;
        bool noTrash;
        const char* bytes;
        QString told; // a pattern
    } cases[] = {
        {"in the user's trash", "", false, "10",
         "restore: done\nkept: <data>/Trash/files/films\\.data \\(old 1, old 2, old 3\\)\n"
         "  from <disk>/db/films\\.data\nprofile: new 1, new 2"},
        {"in the disk's trash", " && mkdir \"$DISK/.Trash\" && chmod 1777 \"$DISK/.Trash\"", false, "10",
         "restore: done\nkept: <disk>/\\.Trash/0/files/films\\.data \\(old 1, old 2, old 3\\)\n"
         "  from (<disk>/)?db/films\\.data\nprofile: new 1, new 2"},
        {"beside it", "", true, "10",
         "restore: done\nkept: <disk>/db/films \\(before restore " + dated +
             "\\)\\.data \\(old 1, old 2, old 3\\)\nprofile: new 1, new 2"},
        {"nowhere", "", true, "150000",
         "restore: A copy of the current database could not be kept anywhere \\(the trash <disk>/\\.Trash-0: "
         "Permission denied; the trash <data>/Trash: Not a directory; beside it, in <disk>/db: No space left on "
         "device\\): the database has not been restored\\.\nprofile: old 1, old 2, old 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = cvxTest::tempPath(QStringLiteral("closed.txt"));
        cvxTest::setChildVariable("CVX_CLOSED_FOLDER", disk);
        cvxTest::setChildVariable("CVX_CLOSED_BACKUP", backup);
        cvxTest::setChildVariable("CVX_CLOSED_BYTES", QString::fromLatin1(c.bytes));
        cvxTest::setChildVariable("CVX_CLOSED_REPORT", report);
        cvxTest::setChildVariable("CVX_CLOSED_NO_TRASH", c.noTrash ? QStringLiteral("1") : QString());
        const cvxTest::ProgramRun child = cvxTest::runChildOnClosedDisk(
            "ClosedDiskChild", disk, 512 * 1024, QStringLiteral("mkdir \"$DISK/db\"") + QString::fromLatin1(c.setup));
        ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
        const QString told = QString::fromUtf8(cvxTest::readFile(report));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A") + c.told + QStringLiteral("\\z")).match(told).hasMatch())
            << told.toStdString();
        QFile::remove(report);
    }
}
