/*
 * Runs xmllint and jq over the stored answers, so that a reader is not tested on a file only our
 * own parsers accept. Good answers are found by name pattern, so a new one is covered by its name
 * alone; broken ones are listed.
 */
#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

// The answers the readers are tested on are well formed by other parsers than ours.
TEST(LookupFixtures, XmlAnswersPassXmllintAndJsonAnswersPassJq)
{
    const QDir data(QStringLiteral(CVX_TEST_DATA_DIR));
    const QStringList xml = data.entryList({QStringLiteral("dvdfr_*.xml")}, QDir::Files);
    const QStringList json = data.entryList({QStringLiteral("tmdb_*.json")}, QDir::Files);
    // Without a minimum, a wrong folder would leave both loops empty and the test would pass.
    ASSERT_GE(xml.size(), 6);
    ASSERT_GE(json.size(), 10);
    for (const QString& f : xml) {
        int exitCode = -1;
        (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), data.filePath(f)}, &exitCode);
        EXPECT_EQ(exitCode, 0) << f.toStdString();
    }
    for (const QString& f : json) {
        int exitCode = -1;
        (void)cvxTest::runProgram(QStringLiteral("jq"), {QStringLiteral("."), data.filePath(f)}, &exitCode);
        EXPECT_EQ(exitCode, 0) << f.toStdString();
    }
    // The broken answers really are broken.
    for (const char* f : {"dvdfr_list_truncated.txt", "dvdfr_detail_truncated.txt", "notxml.txt"}) {
        // Starts at 0, where the loops above start at -1: an untouched value fails either way.
        int exitCode = 0;
        (void)cvxTest::runProgram(QStringLiteral("xmllint"),
                                  {QStringLiteral("--noout"), data.filePath(QLatin1String(f))}, &exitCode);
        EXPECT_NE(exitCode, 0) << f;
    }
}
