/*
 * Checks cvxDatabase::CreateInternalSQLiteDatabase, once where it succeeds and once where it must
 * fail. Both tests start the preferences first, since the folder for the new file is read from
 * them, and then capture the system log, whose entries name the path that was tried. The failing
 * test spoils that folder or limits file sizes, and expects an empty path, a filled cvxError and
 * no leftover file.
 */
#include "cvxDatabaseTestSupport.h"
#include "cvxStartPreferences.h"

#include "MPref2.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <optional>

using namespace cvxDatabaseTest;

namespace {

void initStore()
{
    const auto error = cvxTest::startPreferences();
    ASSERT_TRUE(error.isEmpty());
}

} // namespace

TEST(cvxDatabaseInternal, NewDatabasesGetUniqueDatedNames)
{
    initStore();
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    cvxSystemLog::Capture log;
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        // Starts out filled, so that a code of 0 afterwards shows that the call itself reset it.
        cvxError dbError{99, {}, QStringLiteral("x"), {}};
        paths << cvxDatabase::CreateInternalSQLiteDatabase(dbError);
        EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    }
    // Date and time take fourteen digits and the counter the rest:
    // cinovaxel_db_2024050612304501.data gives 20240506123045 and 01.
    const QRegularExpression name(QStringLiteral("^cinovaxel_db_(\\d{14})(\\d{2,})\\.data$"));
    QStringList stems, counters;
    for (const QString& path : paths) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        const auto match = name.match(QFileInfo(path).fileName());
        ASSERT_TRUE(match.hasMatch()) << path.toStdString();
        stems << match.captured(1);
        counters << match.captured(2);
        cvxDatabase db;
        EXPECT_EQ(connectFile(db, path), cvxDatabase::DBOk);
    }
    // The clock may pass to the next second between the two creations; only names with the same
    // stamp must differ by their counter.
    if (stems[0] == stems[1]) {
        EXPECT_EQ(counters, (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    }
    EXPECT_EQ(log.errors(), (QStringList{QLatin1String("CreateInternalSQLiteDatabase - CheminUnique =  ") + paths[0],
                                         QLatin1String("CreateInternalSQLiteDatabase - CheminUnique =  ") + paths[1]}));
}

TEST(cvxDatabaseInternal, FailedCreationAnswersEmptyAndLogsAndLeavesNoFile)
{
    enum class Cause
    {
        NoNameCanBeHad,
        DatabaseNotWritten
    };
    for (const Cause cause : {Cause::DatabaseNotWritten, Cause::NoNameCanBeHad}) {
        SCOPED_TRACE(int(cause));
        initStore();
        const QString folder = MPref2::PreferencesGetDatabaseFolder();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        if (cause == Cause::NoNameCanBeHad) {
            // The databases folder is a file: no name in it can be had.
            cvxTest::writeFile(folder, "not a folder");
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
        }

        cvxSystemLog::Capture log;
        cvxError dbError;
        QString path;
        {
            // The name is taken, but the tables can't be written.
            std::optional<cvxTest::FileSizeLimit> limit;
            // The optional ends with the block, so the limit is gone before the checks below.
            if (cause == Cause::DatabaseNotWritten)
                limit.emplace(16);
            path = cvxDatabase::CreateInternalSQLiteDatabase(dbError);
        }
        EXPECT_TRUE(path.isEmpty());
        EXPECT_NE(dbError.code, 0);
        EXPECT_FALSE(dbError.message.isEmpty());
        ASSERT_EQ(log.errors().size(), 2);
        const QString start = QStringLiteral("CreateInternalSQLiteDatabase - CheminUnique =  ");
        ASSERT_TRUE(log.errors()[0].startsWith(start));
        // The accent is read back as written (U+00E9), not as two Latin-1 characters.
        EXPECT_EQ(log.errors()[1],
                  QStringLiteral("Erreur lors de la cr\u00e9ation du fichier ") + log.errors()[0].mid(start.size()));
        // In the other case the folder is itself a file and has nothing to list. Hidden entries
        // count too, so that a leftover under a dotted name shows.
        if (cause == Cause::DatabaseNotWritten) {
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        }
    }
}
