/*
 * Checks the SQLite file that holds a film collection: its schema, its column defaults, and what
 * CreateSQLiteDatabase does when the path is already taken or the disk is full. Results are read
 * back through the sqlite3 shell, as raw bytes or from the folder listing, not through cvxDatabase
 * itself. Each test builds the files it needs and relies on no other test having run.
 */
#include "cvxDatabaseTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace cvxDatabaseTest;

TEST(cvxDBSchema, CreatedSQLiteFileHasExactlyTheSchema)
{
    const QString path = newFilmDatabase();
    const QString schema = sqliteShell(path, QStringLiteral(".schema\n"));
    // The comparison is of text, so a change of spacing or table order in the CREATE statements
    // fails too; the fixture has to follow each schema change.
    const QString golden = QString::fromUtf8(cvxTest::readFile(CVX_FIXTURE("schema-sqlite.sql")));
    EXPECT_EQ(schema, golden);
}

TEST(cvxDBSchema, NewFilmTakesTheDefaultsOfEachColumn)
{
    const QString path = newFilmDatabase();
    // Only TitreVF is given, so the other values come from the table itself. quote() turns a null
    // Synopsis into the word NULL; without it a null would print as nothing, as Sortie does here
    // between its two bars.
    const QString row = sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('A');\n"
                                                         ".mode list\n"
                                                         "SELECT ID, DateHeureMAJ, FilmVu, Sortie, EntreeDate, Duree, "
                                                         "quote(Synopsis) FROM films;\n"));
    EXPECT_EQ(row, QStringLiteral("1|0000-00-00 00:00:00|NON||0000-00-00|0|NULL\n"));
}

// Creating over an existing file: a collection is kept unless the caller asks to replace it.
TEST(cvxDBSchema, CreatingOverAnExistingFile)
{
    struct Case
    {
        const char* name;
        const char* setup; // run on a fresh film database; empty: a file of other bytes
        cvxDatabase::ExistingFilms existing;
        qint64 code;
        const char* filmsAfter;
    };
    // Refuse looks at the rows in films, not at the mere presence of a file: an existing database
    // with no film gives 0, even with a row in notes, while one film gives kCodeHoldsFilms.
    const Case cases[] = {
        {"empty collection", "", cvxDatabase::ExistingFilms::Refuse, 0, "0\n"},
        {"collection kept", "INSERT INTO films (TitreVF) VALUES ('A');", cvxDatabase::ExistingFilms::Refuse,
         cvxDatabase::kCodeHoldsFilms, "1\n"},
        {"collection replaced", "INSERT INTO films (TitreVF) VALUES ('A');", cvxDatabase::ExistingFilms::Overwrite, 0,
         "0\n"},
        {"other tables stay", "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);",
         cvxDatabase::ExistingFilms::Refuse, 0, "0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = newFilmDatabase(QString::fromLatin1(c.name) + QLatin1String(".data"));
        sqliteShell(path, QString::fromLatin1(c.setup));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path, c.existing);
        EXPECT_EQ(dbError.code, c.code) << dbError.message.toStdString();
        EXPECT_EQ(dbError.code == 0, dbError.message.isEmpty());
        EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT count(*) FROM films;")), QLatin1String(c.filmsAfter));
    }
    const QString other = cvxTest::tempPath(QStringLiteral("notes.txt"));
    cvxTest::writeFile(other, QByteArray(4096, 'x'));
    // Even Overwrite doesn't replace a file that is no database: the 4096 bytes must come back
    // unchanged.
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(other, cvxDatabase::ExistingFilms::Overwrite);
    EXPECT_EQ(dbError.code, cvxDatabase::kCodeDamagedFile);
    EXPECT_EQ(cvxTest::readFile(other), QByteArray(4096, 'x'));
}

// A disk that fills up while a new file is made: the call fails and leaves no file behind; a file
// that was there before (a caller's reserved name) stays for its owner to deal with.
TEST(cvxDBSchema, CreatingOnAFullDiskLeavesNoNewFile)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString reserved = folder + QStringLiteral("/reserved.data");
    ASSERT_TRUE(cvxTest::writeFile(reserved, {}));
    const struct
    {
        const char* name;
        bool existed;
    } cases[] = {{"new.data", false}, {"reserved.data", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + u'/' + QLatin1String(c.name);
        // Declared outside the block so that the checks below run once the FileSizeLimit object is
        // gone.
        cvxError dbError;
        {
            const cvxTest::FileSizeLimit full(16);
            dbError = cvxDatabase::CreateSQLiteDatabase(path);
        }
        EXPECT_NE(dbError.code, 0);
        EXPECT_FALSE(dbError.message.isEmpty());
        EXPECT_EQ(QFileInfo::exists(path), c.existed);
    }
    // Hidden entries are listed as well, so a leftover journal or temporary file would show up
    // here.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("reserved.data")});
}
