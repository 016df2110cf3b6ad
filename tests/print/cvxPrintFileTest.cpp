#include "cvxPrintFile.h"
#include "cvxChildProcess.h"
#include "cvxLeftItems.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// A print to a file as the print window makes it: the printer writes the working file, which then
// takes the file's name. The test below kills it right before that.
CVX_TEST_CHILD(PrintFileKillChild)
{
    cvxTest::useParentsItemRecord();
    cvxPrintFile file(qEnvironmentVariable("CVX_PRINT_TARGET"));
    ASSERT_TRUE(cvxTest::writeFile(file.WorkingName(), "%PDF-1.4 new"));
    ASSERT_FALSE(file.Keep());
}

// A print killed right before its file's rename leaves its working file, hidden beside the file;
// the next print to that file removes it, and the older file stays until a print replaces it.
TEST(PrintFile, NextPrintRemovesTheWorkingFileOfAKilledOne)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("prints"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/Films.pdf");
    ASSERT_TRUE(cvxTest::writeFile(target, "%PDF-1.4 older"));
    // The user's own copy, named as people name them.
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/Films.pdf.~1~"), "copy"));
    cvxTest::setChildVariable("CVX_PRINT_TARGET", target);
    cvxTest::shareItemRecordWithChildren();

    const QStringList before = filesIn(folder);
    QStringList left;
    ASSERT_TRUE(cvxTest::killedBeforeARename("PrintFileKillChild", [&] {
        left = cvxTest::filesAddedTo(folder, before);
        return !left.isEmpty();
    })) << "the print was never killed before its rename";
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.first().startsWith(QLatin1String(".~cvx-Films.pdf."))) << left.first().toStdString();
    EXPECT_EQ(cvxTest::readFile(target), QByteArray("%PDF-1.4 older"));

    {
        // A print that fails or is cancelled keeps nothing.
        cvxPrintFile next(target);
        EXPECT_FALSE(next.WorkingName().isEmpty());
        EXPECT_EQ(QFileInfo(next.WorkingName()).absolutePath(), folder);
    }
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("Films.pdf"), QStringLiteral("Films.pdf.~1~")}));
    EXPECT_EQ(cvxTest::readFile(target), QByteArray("%PDF-1.4 older"));
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("/Films.pdf.~1~")), QByteArray("copy"));

    cvxPrintFile done(target);
    ASSERT_TRUE(cvxTest::writeFile(done.WorkingName(), "%PDF-1.4 done"));
    EXPECT_FALSE(done.Keep());
    EXPECT_EQ(cvxTest::readFile(target), QByteArray("%PDF-1.4 done"));
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("Films.pdf"), QStringLiteral("Films.pdf.~1~")}));
}
