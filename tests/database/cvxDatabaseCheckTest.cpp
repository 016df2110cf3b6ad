#include "cvxDatabaseTestSupport.h"

using namespace cvxDatabaseTest;

// A check that cannot run is an error answer with the database's message, never "intact".
TEST(cvxDatabaseCheck, ChecksThatCannotRunAreErrors)
{
    struct Case
    {
        const char* name;
        const char* setup; // run on a new film database holding one sound film
        cvxDatabase::ErrorCodes answer;
        const char* inMessage;
    } const cases[] = {
        {"flag column missing", "ALTER TABLE films RENAME COLUMN PretEnCours TO Pret;", cvxDatabase::DBIntegrityError,
         "PretEnCours"},
        {"ID column missing", "ALTER TABLE films RENAME COLUMN ID TO Ident;", cvxDatabase::DBOpenError, "ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = newFilmDatabase(QString::fromLatin1(c.name) + QLatin1String(".data"));
        sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) "
                                         "VALUES ('A', 'NON', 'NON', 'NON');") +
                              QLatin1String(c.setup));
        cvxDatabase db;
        EXPECT_EQ(connectFile(db, path), c.answer);
        EXPECT_NE(db.errorCode(), 0);
        EXPECT_TRUE(db.errorMessage().contains(QLatin1String(c.inMessage))) << db.errorMessage().toStdString();
        EXPECT_EQ(db.lastID, -1);
    }
}

// A profile's connection answers on one channel: errorCode is set exactly when the answer is
// DBOpenError, so that no caller has to weigh both.
TEST(cvxDatabaseCheck, ProfileConnectionAnswersOnOneChannel)
{
    struct Case
    {
        const char* name;
        const char* setup; // run on a new film database holding one sound film; null: no file
        cvxDatabase::ErrorCodes answer;
    } const cases[] = {
        {"sound", "", cvxDatabase::DBOk},
        {"old format", "ALTER TABLE films DROP COLUMN MediaType;", cvxDatabase::DBOldFormat},
        {"flags to repair", "UPDATE films SET FilmVu = 'vu';", cvxDatabase::DBIntegrityError},
        {"flag column missing", "ALTER TABLE films RENAME COLUMN PretEnCours TO Pret;", cvxDatabase::DBOpenError},
        {"no file", nullptr, cvxDatabase::DBOpenError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvxProfileDatabase profile;
        profile.type = QStringLiteral("RealSQL");
        profile.filename = cvxTest::tempPath(QString::fromLatin1(c.name) + QLatin1String(".data"));
        if (c.setup) {
            profile.filename = newFilmDatabase(QString::fromLatin1(c.name) + QLatin1String(".data"));
            sqliteShell(profile.filename, QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) "
                                                         "VALUES ('A', 'NON', 'NON', 'NON');") +
                                              QLatin1String(c.setup));
        }
        cvxDatabase db;
        EXPECT_EQ(profile.Connect(db), c.answer);
        EXPECT_EQ(db.errorCode() != 0, c.answer == cvxDatabase::DBOpenError) << db.errorMessage().toStdString();
        EXPECT_EQ(db.errorMessage().isEmpty(), c.answer != cvxDatabase::DBOpenError);
    }
}
