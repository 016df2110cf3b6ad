#include "cvxExportTestSupport.h"
#include "cvxSQLiteHolder.h"

#include <QDir>

using namespace cvxExportTest;

// Another program holds the profile's file in a write of its own: once the busy wait is over the
// export fails once, saying so, and writes no file.
TEST(ExportLocked, AProfileAnotherProgramHoldsFailsTheExportOnce)
{
    const QString db = seededDatabase();
    const QString folder = cvxTest::tempPath(QStringLiteral("out/"));
    const cvxExportOptions o = options(db, folder);
    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(db));
    const Outcome out = run(o);
    holder.Release();
    EXPECT_TRUE(out.echec);
    EXPECT_EQ(out.lines.filter(QStringLiteral("database is locked")).size(), 1) << out.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.lines.filter(QStringLiteral("Error while exporting")).size(), 1)
        << out.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.films, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}
