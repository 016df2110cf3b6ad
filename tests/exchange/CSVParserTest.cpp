/*
 * Writes CSV bytes to a file, parses it and compares the parser's callbacks, in the order they
 * arrive, with an expected list. Most checks go through events(), which sets the parser up and
 * turns each line, header and error callback into one short text. The open failure and the large
 * input connect their own handlers, as they need other details.
 */
#include "CSVParser.h"

#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Every event of a parse as one line of text: "L<n>:f1|f2", "H<n>:...", "E<line>,<field>:<message>".
QStringList events(const QByteArray& bytes, bool headers = false, const QByteArray& separator = ",",
                   const QByteArray& escape = {}, qint64 stopAfter = 0)
{
    const QString path = cvxTest::tempPath(QStringLiteral("in.csv"));
    // This function returns a value, so the fatal ASSERT macros can't be used in it.
    EXPECT_TRUE(cvxTest::writeFile(path, bytes));
    QStringList seen;
    CSVParser parser;
    parser.fieldseparator = separator;
    parser.FieldsEscapedBy = escape;
    parser.treatFirstLineAsHeaders = headers;
    // Percent-encoding keeps separators, quotes, line ends and non-ASCII bytes visible, and a bar
    // inside a field can't be mistaken for the joining one: the field "a,b" with a line feed and
    // "c" reads a%2Cb%0Ac.
    const auto join = [](const QList<QByteArray>& fields) {
        QStringList texts;
        for (const QByteArray& f : fields)
            texts << QString::fromLatin1(f.toPercentEncoding());
        return texts.join(QLatin1Char('|'));
    };
    parser.newLine = [&](CSVParser& p, qint64 line, const QList<QByteArray>& fields) {
        seen << QStringLiteral("L%1:").arg(line) + join(fields);
        // The handler stops the parse through the parser it is handed; 0 means that it never does.
        if (stopAfter != 0 && line == stopAfter)
            p.bStop = true;
    };
    parser.headers = [&](CSVParser&, qint64 line, const QList<QByteArray>& fields) {
        seen << QStringLiteral("H%1:").arg(line) + join(fields);
    };
    parser.csvError = [&](CSVParser&, qint64 field, const cvxError& error) {
        seen << QStringLiteral("E%1,%2:").arg(error.code).arg(field) + error.text();
    };
    parser.parse(path);
    return seen;
}

} // namespace

TEST(CSVParser, BytesToEvents)
{
    // Lines are counted by delivered records, not by line feeds: with a line feed inside quotes,
    // the "e" on the third physical line is L2. A stray quote reports its error before the line
    // itself arrives: in ab"c,d the c is skipped, the field is dropped and the line holds d alone.
    const struct
    {
        const char* name;
        QByteArray bytes;
        QStringList want;
    } cases[] = {
        {"empty file", "", {}},
        {"empty line", "a\n\nb\n", {"L1:a", "L2:", "L3:b"}},
        {"CR, LF and CR LF end one line each", "a\rb\nc\r\nd\r\n", {"L1:a", "L2:b", "L3:c", "L4:d"}},
        {"LF CR ends two", "a\n\rb\n", {"L1:a", "L2:", "L3:b"}},
        {"last line without end", "a,b\nc,d", {"L1:a|b", "L2:c|d"}},
        {"last line ending on an empty field is not delivered", "a\nb,", {"L1:a"}},
        {"last line ending on an empty quoted field is not delivered", "a\nb,\"\"", {"L1:a"}},
        {"CR as the last byte", "a,b\r", {"L1:a|b"}},
        {"doubled enclosure", "\"say \"\"hi\"\"\",x\n", {"L1:say%20%22hi%22|x"}},
        {"quoted separators and line ends, no line count inside", "\"a,b\nc\",d\ne\n", {"L1:a%2Cb%0Ac|d", "L2:e"}},
        {"bytes after a closing quote keep the field open", "\"ab\"cd\nef\",g\n", {"L1:abcd%0Aef|g"}},
        {"stray quote: error, next byte skipped, field dropped",
         "ab\"c,d\n",
         {"E1,1:An error occured reading field 1 of line 1", "L1:d"}},
        {"stray quote never swallows the next line",
         "x,ab\"cd\ny,z\n",
         {"E1,2:An error occured reading field 2 of line 1", "L1:x", "L2:y|z"}},
        {"stray quote right before the line end",
         "ab\"\nnext\n",
         {"E1,1:An error occured reading field 1 of line 1", "L2:next"}},
        {"blank before a quote makes it stray",
         "a, \"b\",c\n",
         {"E1,2:An error occured reading field 2 of line 1", "L1:a|c"}},
        {"unterminated quote at the end", "a\n\"bc", {"L1:a", "E2,1:Unterminated quote on line 2 field 1"}},
        {"open quoted field still empty: nothing", "a\n\"", {"L1:a"}},
        {"leading UTF-8 byte-order mark skipped", "\xEF\xBB\xBF\"ID\",\"Title\"\n1,a\n", {"L1:ID|Title", "L2:1|a"}},
        {"byte-order mark elsewhere is data",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {"L1:a", "L2:%EF%BB%BFb"}},
        {"half a mark is data",
         "\xEF\xBB"
         "a\n",
         {"L1:%EF%BBa"}},
        {"multi-byte characters pass unchanged", "\xC3\xA9t\xC3\xA9,\xE9\n", {"L1:%C3%A9t%C3%A9|%E9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(events(c.bytes), c.want) << c.name;
}

TEST(CSVParser, SettingsHeadersEscapeAndStop)
{
    // With a semicolon as separator the comma is plain data and shows as %2C.
    EXPECT_EQ(events("a;b,c\n", false, ";"), QStringList({"L1:a|b%2Cc"}));
    // The first line goes to headers; the second keeps its number.
    EXPECT_EQ(events("h1,h2\nv1,v2\n", true), QStringList({"H1:h1|h2", "L2:v1|v2"}));
    // The bytes are a\,b\\c. The backslash before the comma is dropped and the comma still
    // separates, while the doubled backslash gives one, shown as %5C.
    EXPECT_EQ(events("a\\,b\\\\c\n", false, ",", "\\"), QStringList({"L1:a|b%5Cc"}));
    // A handler that stops on line 2 receives nothing after it.
    EXPECT_EQ(events("1\n2\n3\n4\n", false, ",", {}, 2), QStringList({"L1:1", "L2:2"}));
}

TEST(CSVParser, AFileThatCannotBeOpened)
{
    QStringList seen;
    CSVParser parser;
    // Records a word for any line, so a parse that went on after the failed opening would show up
    // in the list.
    parser.newLine = [&](CSVParser&, qint64, const QList<QByteArray>&) {
        seen << QStringLiteral("line");
    };
    parser.csvError = [&](CSVParser&, qint64 field, const cvxError& error) {
        seen << QStringLiteral("%1,%2:").arg(error.code).arg(field) + error.text();
    };
    parser.parse(cvxTest::tempPath(QStringLiteral("missing/none.csv")));
    // An opening error has no position, so both its code and its field are 0, and it is the single
    // event.
    EXPECT_EQ(seen, QStringList({QStringLiteral("0,0:Erreur à l'ouverture du fichier.\rLe fichier none.csv est "
                                                "peut-être vérouillé par une autre application.")}));
}

TEST(CSVParser, ReadsAcrossItsBufferAndHugeFields)
{
    // A CR LF split across the reader's 1 MB buffer, and a 10 MB quoted field.
    QByteArray bytes(1024 * 1024 - 1, 'x');
    // The x's fill 1,048,575 bytes, so the CR is the last byte of the first megabyte and the LF
    // the first of the next. Were the pair taken as two line ends, an empty line would appear and
    // the numbers would run to 4.
    bytes += "\r\nnext\n\"" + QByteArray(10 * 1024 * 1024, 'y') + "\"\n";
    const QString path = cvxTest::tempPath(QStringLiteral("big.csv"));
    ASSERT_TRUE(cvxTest::writeFile(path, bytes));
    // Sizes are kept instead of contents, so that a failure does not print megabytes of text.
    QList<qsizetype> sizes;
    QList<qint64> lines;
    CSVParser parser;
    parser.newLine = [&](CSVParser&, qint64 line, const QList<QByteArray>& fields) {
        lines << line;
        sizes << fields.value(0).size();
    };
    parser.parse(path);
    EXPECT_EQ(lines, QList<qint64>({1, 2, 3}));
    EXPECT_EQ(sizes, QList<qsizetype>({1024 * 1024 - 1, 4, 10 * 1024 * 1024}));
}
