#include "cvxTestEnvironment.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(TestEnvironment, EachTestGetsItsOwnDataFolders)
{
    static QString previous;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(config, cvxTest::configDir());
    EXPECT_TRUE(config.startsWith(cvxTest::tempRoot()));
    EXPECT_EQ(QDir::homePath(), cvxTest::homeDir());
    EXPECT_NE(config, previous);
    previous = config;
}

TEST(TestEnvironment, SecondTestSeesAFreshFolder)
{
    const QString marker = cvxTest::tempPath(QStringLiteral("data/marker"));
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(cvxTest::writeFile(marker, "x"));
}
