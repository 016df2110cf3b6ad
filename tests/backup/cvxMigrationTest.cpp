/*
 * Checks how cvxMigration classifies profiles and how it moves an external film database inside,
 * with profiles in a fresh settings store and files in the test folder. Both tests call initStore
 * before addProfile, which writes to that store. Results are read back through the store, the
 * sqlite3 shell and cmp.
 */
#include "cvxMigration.h"
#include "cvxBackupTestSupport.h"

#include <QDir>
#include <QFile>

using namespace cvxBackupTest;

TEST(Migration, ProfilesAreSortedIntoKinds)
{
    initStore();
    // Also creates the ext folder that the "a folder" case points to, so that path exists and must
    // still count as Missing.
    const QString file = filmFile(QStringLiteral("ext/films.data"), 1);
    const struct
    {
        const char* name;
        const char* type;
        QString file;
        const char* emplacement;
        cvxMigration::Kind kind;
        // Narrower than the kind: "other type" is Migratable but not offered.
        bool offered; // start-up offers the migration for it
    } cases[] = {
        {"server", "MySQL", file, "Externe", cvxMigration::Kind::Server, false},
        {"server lower case", "mysql", file, "Externe", cvxMigration::Kind::Server, false},
        {"internal", "RealSQL", file, "Interne", cvxMigration::Kind::Internal, false},
        {"gone", "RealSQL", cvxTest::tempPath(QStringLiteral("ext/gone.data")), "Externe", cvxMigration::Kind::Missing,
         false},
        {"a folder", "RealSQL", cvxTest::tempPath(QStringLiteral("ext/")), "Externe", cvxMigration::Kind::Missing,
         false},
        {"external", "RealSQL", QDir::toNativeSeparators(file), "externe", cvxMigration::Kind::Migratable, true},
        {"other type", "Other", file, "Externe", cvxMigration::Kind::Migratable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // An ASSERT failing inside addProfile leaves only that helper; the loop goes on and the
        // checks below still run.
        addProfile(name, QLatin1String(c.type), c.file, QLatin1String(c.emplacement));
        EXPECT_EQ(cvxMigration::KindOf(name), c.kind);
        EXPECT_EQ(cvxMigration::IsExternalSQLiteProfile(name), c.offered);
    }
}

// The chosen file is copied into the new internal file and the profile switched to it; the
// outside file is left as it was. A file that is no film database switches nothing.
TEST(Migration, CopiesTheChosenFileAndSwitchesTheProfile)
{
    initStore();
    const QString external = filmFile(QStringLiteral("ext/films.data"), 3);
    // Copied before any migration, as the byte-for-byte reference for the outside file.
    const QString pristine = cvxTest::tempPath(QStringLiteral("pristine.data"));
    ASSERT_TRUE(QFile::copy(external, pristine));
    const QString notADatabase = cvxTest::tempPath(QStringLiteral("ext/notes.data"));
    ASSERT_TRUE(cvxTest::writeFile(notADatabase, QByteArray("just some text, not a database\n").repeated(200)));
    addProfile(QStringLiteral("Ext"), QStringLiteral("RealSQL"), external, QStringLiteral("Externe"));

    // The order matters: all cases share the profile "Ext", and a successful migration sets it to
    // "Interne". The failing cases expect "Externe", so they have to come first.
    const struct
    {
        const char* name;
        QString chosen;
        bool migrated;
    } cases[] = {
        {"not a database", notADatabase, false},
        {"missing", cvxTest::tempPath(QStringLiteral("ext/none.data")), false},
        {"film database", external, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cvxError dbError;
        const QString before = profileValue(MPref2::kDatabaseFilename, QStringLiteral("Ext"));
        const QString target = cvxMigration::MigrateProfile(QStringLiteral("Ext"), c.chosen, dbError);
        EXPECT_EQ(!target.isEmpty(), c.migrated);
        if (c.migrated) {
            // Dumps compare schema and rows as SQL text, so the two files need not be identical
            // byte for byte.
            EXPECT_EQ(cvxTest::sqliteShell(target, QStringLiteral(".dump")),
                      cvxTest::sqliteShell(external, QStringLiteral(".dump")));
            EXPECT_EQ(profileValue(MPref2::kDatabaseFilename, QStringLiteral("Ext")), QDir::toNativeSeparators(target));
            EXPECT_EQ(profileValue(MPref2::kDatabaseEmplacement, QStringLiteral("Ext")), QStringLiteral("Interne"));
            // Guards against two equally empty dumps passing the comparison above; filmFile put in
            // F0, F1 and F2.
            EXPECT_EQ(cvxTest::sqliteShell(target, QStringLiteral("SELECT count(*) FROM films;")),
                      QStringLiteral("3\n"));
        } else {
            EXPECT_NE(dbError.code, 0);
            EXPECT_FALSE(dbError.message.isEmpty());
            EXPECT_EQ(profileValue(MPref2::kDatabaseFilename, QStringLiteral("Ext")), before);
            EXPECT_EQ(profileValue(MPref2::kDatabaseEmplacement, QStringLiteral("Ext")), QStringLiteral("Externe"));
        }
        // Checked after failures too. cmp starts from -1, so a run that yields no exit code does
        // not pass as equal.
        EXPECT_EQ(cmp(external, pristine), 0);
    }
}
