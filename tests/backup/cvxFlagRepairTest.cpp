/*
 * Runs cvxFlagRepair::Run on small film databases and compares what it reports with what the
 * sqlite3 shell then reads from the file. Each case works on a path named after itself, so a
 * trigger or dropped column in one cannot disturb the next. A repair that fails must give its
 * error line and no field lines.
 */
#include "cvxFlagRepair.h"
#include "cvxProfileDatabase.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

// Failures print texts as texts.
namespace {

cvxProfileDatabase sqliteProfile(const QString& path)
{
    cvxProfileDatabase profile;
    profile.type = QStringLiteral("RealSQL");
    profile.filename = path;
    return profile;
}

} // namespace

// Expected for the sound row as well as the damaged one: the lines do not depend on whether a film
// needed repair.
const QStringList kFiveLines = {
    QStringLiteral("Field 'Mark as 'Out'' = 'OUI'"), QStringLiteral("Field 'Mark as 'Out'' = 'NON'"),
    QStringLiteral("Field 'Mark as 'Out''"), QStringLiteral("Field 'Currently lend' = 'NON'"),
    QStringLiteral("Field 'Movie seen' = 'NON'")};

// The lines come only from a committed repair; a failure is one error line and changes nothing.
TEST(FlagRepair, ListsOnlyWhatWasCommittedAndTellsFailuresAsSuch)
{
    struct Case
    {
        const char* name;
        const char* setup; // run on a new film database; nullptr: no file at all
        QStringList lines;
        // Also decides the expected ok(): nullptr means the repair must succeed.
        const char* error;      // the error line, or nullptr
        const char* flagsAfter; // Sortie|PretEnCours|FilmVu through the sqlite3 shell
    } const cases[] = {
        {"sound", "INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES ('A', 'NON', 'OUI', 'NON');",
         kFiveLines, nullptr, "NON|OUI|NON\n"},
        {"damaged", "INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES ('A', 'Sorti', 'x', 'oui');",
         kFiveLines, nullptr, "OUI|NON|OUI\n"},
        {"refused",
         "INSERT INTO films (TitreVF, Sortie, PretEnCours, FilmVu) VALUES ('A', 'Sorti', 'x', 'oui');"
         "CREATE TRIGGER refuse BEFORE UPDATE OF FilmVu ON films BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         {},
         "Error while updating : [1811] refused Unable to fetch row",
         "Sorti|x|oui\n"},
        {"old format",
         "ALTER TABLE films DROP COLUMN MediaType;",
         {},
         "Error while updating : This Cinovaxel database is in old format",
         ""},
        {"missing", nullptr, {}, "Error while updating : [1] The file was not found", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = cvxTest::tempPath(QString::fromLatin1(c.name) + QStringLiteral(".data"));
        if (c.setup) {
            const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
            // A failed ASSERT ends the whole test, so later cases do not run either.
            ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
            cvxTest::sqliteShell(path, QString::fromUtf8(c.setup));
        }
        const cvxFlagRepair::Outcome outcome = cvxFlagRepair::Run(sqliteProfile(path));
        EXPECT_EQ(outcome.lines, c.lines);
        EXPECT_EQ(outcome.ok(), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(outcome.errorLine(), QString::fromUtf8(c.error));
        }
        // In "damaged", 'Sorti|x|oui' must become OUI|NON|OUI. In "refused" the trigger blocks
        // only updates of FilmVu, so finding all three old values shows that no change to Sortie
        // or PretEnCours stayed behind. With nullptr there is no file to query.
        if (c.flagsAfter) {
            EXPECT_EQ(cvxTest::sqliteShell(path, QStringLiteral("SELECT Sortie, PretEnCours, FilmVu FROM films;")),
                      QString::fromLatin1(c.flagsAfter));
        }
    }
}
