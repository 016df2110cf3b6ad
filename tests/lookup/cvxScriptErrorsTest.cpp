/*
 * Checks the sentences given for script error and warning codes, the codes that have none, and the
 * rule that decides whether a script's minimum version lets it run. Most tests compare fixed
 * values. The last one reads the interpreter's header from the source tree at run time, so the two
 * lists of codes cannot drift apart unnoticed.
 */
#include "cvxScriptErrors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QRegularExpression>

TEST(ScriptErrors, SentencesOfChosenCodes)
{
    struct Case
    {
        qint64 code;
        const char* sentence;
    };
    // Codes 45 and 46 share one sentence, so a sentence does not lead back to a single code. The
    // %1 and %2 of code 104 are returned unfilled, and filling them is left to the caller.
    const Case errors[] = {
        {1, "Syntax does not make sense."},
        {2, "Type mismatch."},
        {45, "Only Boolean constants can be used with #if."},
        {46, "Only Boolean constants can be used with #if."},
        {104, "There is no (%1) block to (%2) here."},
        {165, "Declares directly into the runtime via Lib \"\" are no longer allowed."},
        {170, "'#pragma error' requires an error message."},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cvxScriptErrors::ErrorCodeToString(c.code), QString::fromUtf8(c.sentence));
    }
    const Case warnings[] = {
        {1, "This item is deprecated."},
        {3, "Old-style constructor methods are no longer supported.  You should use \"Constructor\" instead."},
        {11, "This event parameter is unused."},
        {12, "This property shadows one declared in a superclass."},
        {13, "This property shadows one declared in a superclass."},
    };
    for (const Case& c : warnings) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cvxScriptErrors::WarningCodeToString(c.code), QString::fromUtf8(c.sentence));
    }
}

TEST(ScriptErrors, CodesOutsideTheTablesHaveNoSentenceAndChangeNothing)
{
    for (qint64 code : {0LL, -1LL, 3LL, 4LL, 87LL, 171LL}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(cvxScriptErrors::ErrorCodeToString(code).isEmpty());
    }
    // A known code is asked for again after the unknown ones, to show that a failed lookup leaves
    // no trace.
    EXPECT_EQ(cvxScriptErrors::ErrorCodeToString(2), QStringLiteral("Type mismatch."));
    for (qint64 code : {0LL, 14LL, -3LL}) {
        EXPECT_TRUE(cvxScriptErrors::WarningCodeToString(code).isEmpty());
    }
    EXPECT_EQ(cvxScriptErrors::WarningCodeToString(9), QStringLiteral("This local variable is unused."));

    // 167 codes: 1 to 170 without 3, 4 and 87; 13 warnings.
    QList<qint64> expected;
    for (qint64 code = 1; code <= 170; ++code) {
        if (code != 3 && code != 4 && code != 87) {
            expected << code;
        }
    }
    // Comparing the lists checks the ascending order and the absence of duplicates along with the
    // content.
    EXPECT_EQ(cvxScriptErrors::ErrorCodes(), expected);
    for (qint64 code = 1; code <= 13; ++code) {
        EXPECT_FALSE(cvxScriptErrors::WarningCodeToString(code).isEmpty()) << code;
    }
}

TEST(ScriptErrors, MinimumVersionAgainstThisRelease)
{
    struct Case
    {
        const char* versionMini;
        bool runs;
    };
    const Case cases[] = {
        {"2.3.0", true}, {"3.10.0", true}, {"3.10.1", false},  {"3.2.10", true}, {"3.9.0", true},
        {"3.11", false}, {"4.0.0", false}, {"3.10.0.1", true}, {"", true},       {"..", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionMini);
        EXPECT_EQ(
            cvxScriptErrors::VersionCinovaxelCompatible(QString::fromLatin1(c.versionMini), QStringLiteral("3.10.0")),
            c.runs);
    }
    const cvxError refus = cvxScriptErrors::RefusVersion(QStringLiteral("Films [FR]"), QStringLiteral("3.10.1"));
    // A refusal carries no code; the title and the sentence have to tell the user everything.
    EXPECT_EQ(refus.code, 0);
    EXPECT_EQ(refus.title, QStringLiteral("Version not compatible."));
    EXPECT_EQ(refus.text(), QStringLiteral("The script 'Films [FR]' needs Cinovaxel v 3.10.1 or more."));
}

// Every compile-error number the interpreter declares has its sentence, read from the
// interpreter's own header so that a code added there is checked too.
TEST(ScriptErrors, EveryInterpreterCodeHasASentence)
{
    QFile header(QStringLiteral(CVX_SOURCE_DIR "/src/platform/script/cvxScriptProgram.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(header.readAll());
    const qsizetype begin = text.indexOf(QStringLiteral("namespace cvxScriptCode {"));
    const qsizetype end = text.indexOf(QStringLiteral("} // namespace cvxScriptCode"), begin);
    // indexOf gives -1 when a marker is not found. Both markers are checked, so renaming the
    // namespace or its closing comment fails here instead of reading the wrong part of the header.
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    // Only a plain decimal constexpr int is recognised; a constant written in another form would
    // go by unchecked.
    const QRegularExpression constant(QStringLiteral(R"(constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;)"));
    int count = 0;
    for (const QRegularExpressionMatch& m : constant.globalMatch(text.mid(begin, end - begin))) {
        ++count;
        EXPECT_FALSE(cvxScriptErrors::ErrorCodeToString(m.captured(2).toLongLong()).isEmpty())
            << m.captured(1).toStdString() << " = " << m.captured(2).toStdString();
    }
    // Without a lower limit, a pattern that no longer matches anything would let the test pass
    // with no code checked.
    EXPECT_GE(count, 10);
}
