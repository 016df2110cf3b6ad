#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using cvxDatabaseTest::connectFile;

namespace {

// Text that no page compresses: more of it than the small disk holds.
QString noise(qsizetype bytes)
{
    QByteArray raw(bytes / 2, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : raw)
        c = char(generator.bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace

// A new film and an edit of a stored one, each too large for the small disk the file is on;
// says how each ended in the file CVX_FULLDISK_REPORT names.
CVX_TEST_CHILD(FilmSavesOnFullDiskChild)
{
    const QString path = QDir(qEnvironmentVariable("CVX_FULLDISK_FOLDER")).filePath(QStringLiteral("films.data"));
    ASSERT_FALSE(cvxDatabase::CreateSQLiteDatabase(path));
    cvxTest::sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) "
                                              "VALUES ('Alien', 'NON', 'NON', 'NON');"));
    cvxDatabase db;
    ASSERT_EQ(connectFile(db, path), cvxDatabase::DBOk) << db.LastError().text().toStdString();
    QStringList said;

    cvxDBRecord added;
    added.TitreVF = QStringLiteral("Brazil");
    added.Commentaires = noise(2 * 1024 * 1024);
    said << QStringLiteral("add: %1 %2").arg(db.AddRecord(added)).arg(db.errorMessage());

    cvxDBRecord edited = db.ReadID(1, false);
    edited.Commentaires = noise(2 * 1024 * 1024);
    db.UpdateRecord(edited);
    said << QStringLiteral("update: %1").arg(db.errorMessage());
    db.CloseDatabase();
    said
        << QStringLiteral("films: ") +
               cvxTest::sqliteShell(path, QStringLiteral("SELECT TitreVF, length(Commentaires) FROM films;")).trimmed();
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FULLDISK_REPORT"), said.join(u'\n').toUtf8()));
}

// A film save that meets a full disk is told as such and leaves the file as it was; the undo that
// the disk's database already did is not asked for again and logged as a failure.
TEST(cvxDatabaseFullDisk, FilmSaveIsUndoneOnceAndToldAsAFullDisk)
{
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::setChildVariable("CVX_FULLDISK_FOLDER", disk);
    cvxTest::setChildVariable("CVX_FULLDISK_REPORT", report);
    const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("FilmSavesOnFullDiskChild", disk, 512 * 1024);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    // SQLite's words, then the driver's for the step that met them (the insert or the commit).
    const QString said = QString::fromUtf8(cvxTest::readFile(report));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^add: -1 database or disk is full( Unable to .*)?\n"
                                                  "update: database or disk is full( Unable to .*)?\n"
                                                  "films: Alien\\|$"))
                    .match(said)
                    .hasMatch())
        << said.toStdString();
    EXPECT_FALSE(child.errors.contains("rollback")) << child.errors.toStdString();
}
