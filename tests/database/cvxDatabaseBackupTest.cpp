#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// With no trash to keep the current content in, nothing is restored, and nothing lands in the
// current folder (where Qt's move to a trash it can't use would put it).
TEST(cvxDatabaseBackup, RestoreWithoutAUsableTrashIsRefusedAndLeavesNothingInTheCurrentFolder)
{
    const QString path = collection(QStringLiteral("db/films.data"));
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
    const bool restored = cvxDatabase::RestoreSQLiteDatabase(backup, path, dbError);
    QDir::setCurrent(here);

    EXPECT_FALSE(restored);
    EXPECT_EQ(dbError.message.toStdString(), "There is no trash in which the current database could be kept (" +
                                                 cvxTest::dataDir().toStdString() +
                                                 "/Trash): the database has not been restored.");
    EXPECT_EQ(dump(path), current);
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("films.data")});
}

// A new catalogue that a backup is opened over holds nothing of the person's: with no trash to keep
// it in, the backup still takes its place.
TEST(cvxDatabaseBackup, ANewEmptyDatabaseIsReplacedWithoutAUsableTrash)
{
    const QString source = collection(QStringLiteral("source/films.data"));
    const QString path = newFilmDatabase(QStringLiteral("new/films.data"));
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::dataDir() + QStringLiteral("/Trash"), "not a folder"));

    cvxError dbError{99, {}, {}, {}};
    EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(source, path, dbError)) << dbError.message.toStdString();
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT count(*) FROM films; SELECT count(*) FROM emprunteurs;")),
              QStringLiteral("2\n1\n"));

    // Once it holds a row, it is kept or not replaced.
    sqliteShell(path, QStringLiteral("DELETE FROM films; DELETE FROM affiches; DELETE FROM emprunteurs;"
                                     "INSERT INTO films (TitreVF) VALUES ('Alone');"));
    EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(source, path, dbError));
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT TitreVF FROM films;")), QStringLiteral("Alone\n"));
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
// profile of CVX_FULLDISK_BYTES random bytes, restored from CVX_FULLDISK_BACKUP.
CVX_TEST_CHILD(FullDiskChild)
{
    const QString disk = qEnvironmentVariable("CVX_FULLDISK_FOLDER");
    const QString path = QDir(disk).filePath(QStringLiteral("films.data"));
    ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(path));
    sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Commentaires, Sortie, PretEnCours, FilmVu) VALUES "
                                     "('big', hex(randomblob(%1)), 'NON', 'NON', 'NON');")
                          .arg(qEnvironmentVariable("CVX_FULLDISK_BYTES")));
    QStringList said;
    cvxError dbError;
    EXPECT_FALSE(cvxDatabase::RestoreSQLiteDatabase(qEnvironmentVariable("CVX_FULLDISK_BACKUP"), path, dbError));
    said << QStringLiteral("restore: %1 %2").arg(dbError.code).arg(dbError.text());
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
    // The database is untouched by both.
    said << QStringLiteral("films: ") + sqliteShell(path, QStringLiteral("SELECT TitreVF FROM films;")).trimmed();
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FULLDISK_REPORT"), said.join(u'\n').toUtf8()));
}

// A restore or a backup that meets a full disk says so, and leaves the database as it was: a profile
// whose copy for the trash finds no room is not restored, even from a smaller backup that would fit,
// and a backup too big for the disk leaves no copy of the profile in the trash.
TEST(cvxDatabaseBackup, FullDiskIsToldAsSuch)
{
    const QString small = newFilmDatabase(QStringLiteral("small.data"));
    sqliteShell(small, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('other');"));
    const QString big = newFilmDatabase(QStringLiteral("big.data"));
    sqliteShell(big, QStringLiteral("INSERT INTO films (TitreVF, Commentaires) VALUES ('other', "
                                    "hex(randomblob(1000000)));"));
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const struct
    {
        const char* name;
        QString backup;
        const char* bytes; // of the profile, in random bytes written as twice as many digits
        std::string restore;
        const char* beside; // what the in-place backup then tells
    } cases[] = {
        // Over half the disk: its copy can't fit beside it.
        {"no room for the copy", small, "150000",
         "restore: 28 There is no room in " + disk.toStdString() +
             " for the copy of the current database that the trash would keep: the database has not been "
             "restored.\rNo space left on device",
         "WARNING : The backup could not be performed\rNo space left on device"},
        {"no room for the backup", big, "60000", "restore: 4 No space left on device", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
        cvxTest::setChildVariable("CVX_FULLDISK_FOLDER", disk);
        cvxTest::setChildVariable("CVX_FULLDISK_BACKUP", c.backup);
        cvxTest::setChildVariable("CVX_FULLDISK_BYTES", QString::fromLatin1(c.bytes));
        cvxTest::setChildVariable("CVX_FULLDISK_REPORT", report);
        const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("FullDiskChild", disk, 512 * 1024);
        ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(),
                  c.restore + "\ntrash: \nbeside: " + c.beside + "\nfilms: big");
    }
}
