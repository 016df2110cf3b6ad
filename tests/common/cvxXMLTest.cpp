/*
 * Tests the reading and writing halves of cvxXML. Reading is checked by a table in which each row
 * pairs a getter call with an XPath expression, and the answer must equal what the xmllint program
 * selects from the same fixture. Further tests fix how texts convert, which arguments are refused,
 * and how misuse and failed opens are remembered. Writing is checked by building one sample
 * document, comparing it with a golden file and reading it back, then by making writes fail and
 * requiring the old file to survive. The tests need xmllint on the path and the fixture folder
 * named by CVX_TEST_DATA_DIR.
 */
#include "cvxXML.h"

#include "cvxQStringPrinter.h"
#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <unistd.h>

// Stays outside the unnamed namespace below: googletest finds PrintTo by argument-dependent
// lookup, which for QColor searches the global namespace and would miss an overload declared in
// there.
static void PrintTo(const QColor& color, std::ostream* os)
{
    *os << color.red() << ',' << color.green() << ',' << color.blue() << " alpha " << color.alpha();
}

namespace {

// Typed answers in the form the writer stores them, so that a canonical stored text and the value
// read from it compare as text.
QString stored(bool value)
{
    // Fixture texts compared through this must be upper case. A stored "oui" also reads as true,
    // but would come back here as "OUI" and differ from what xmllint prints.
    return value ? QStringLiteral("OUI") : QStringLiteral("NON");
}

// Gives plain decimal digits, so an oracle row needs a fixture number without a plus sign or
// trailing characters: "+3" reads as 3 and would not match its own text.
QString stored(qint64 value)
{
    return QString::number(value);
}

// Alpha is left out, as the writer does not keep it either. Red 1, green 2, blue 3 becomes
// "1,2,3".
QString stored(const QColor& color)
{
    return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

// The default handed to the colour getters. Its stored form "1,2,3" is spelled out as the fallback
// of the colour rows below, so both have to change together.
const QColor kOtherColor(1, 2, 3);

// Also used as a target, not just a source: the golden file is rewritten through this path when
// regeneration is asked for.
QString fixture(const char* name)
{
    return cvxTest::fixturePath(CVX_TEST_DATA_DIR, QString::fromUtf8(name));
}

// ---- Every getter against xmllint on the same document and the same query

enum class Oracle
{
    Text,      // the text of the first selected element's first child, when that child is text
    Count,     // how many elements the query selects
    Attribute, // the selected attribute's value
};

// One row of the comparison. The getter call and the XPath selection state the same question
// independently, so an error in how cvxXML builds its query shows up as a difference.
struct OracleCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* document;
    std::function<QString(const cvxXML&)> answer;
    Oracle oracle;
    // The bare selection, which the test wraps according to the oracle. Text rows name elements,
    // while Attribute rows must end in the attribute step, such as /@preview.
    const char* selection;
    const char* fallback; // the getter's default in stored form: its answer when xmllint finds no text
};

const OracleCase kOracleCases[] = {
    // settings.xml: global values, profile blocks (one nested elsewhere), empty elements
    {"NodeStringVersion", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("version", "-"); },
     Oracle::Text, "//*/version", "-"},
    {"NodeStringFirstInDocumentOrder", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("nom", "-"); },
     Oracle::Text, "//*/nom", "-"},
    {"NodeStringPath", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("proxy/URL", "-"); },
     Oracle::Text, "//*/proxy/URL", "-"},
    {"NodeStringEntities", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("texte", "-"); },
     Oracle::Text, "//*/texte", "-"},
    {"NodeStringEmptyElement", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("zone", "-"); },
     Oracle::Text, "//*/zone", "-"},
    {"NodeStringSelfClosing", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("vide", "-"); },
     Oracle::Text, "//*/vide", "-"},
    {"NodeStringCommentFirst", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("note", "-"); },
     Oracle::Text, "//*/note", "-"},
    {"NodeStringGroup", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("proxy", "-"); },
     Oracle::Text, "//*/proxy", "-"},
    {"NodeStringMissing", "settings.xml", [](const cvxXML& x) { return x.GetNodeStringValue("absent", "-"); },
     Oracle::Text, "//*/absent", "-"},
    {"NodeBoolean", "settings.xml", [](const cvxXML& x) { return stored(x.GetNodeBooleanValue("proxy/actif", false)); },
     Oracle::Text, "//*/proxy/actif", "NON"},
    {"NodeBooleanMissing", "settings.xml",
     [](const cvxXML& x) { return stored(x.GetNodeBooleanValue("proxy/inactif", true)); }, Oracle::Text,
     "//*/proxy/inactif", "OUI"},
    {"NodeIntegerPath", "settings.xml",
     [](const cvxXML& x) { return stored(x.GetNodeIntegerValue("principale/gauche", 10)); }, Oracle::Text,
     "//*/principale/gauche", "10"},
    {"NodeIntegerOtherParentOnly", "settings.xml",
     [](const cvxXML& x) { return stored(x.GetNodeIntegerValue("internet/gauche", 10)); }, Oracle::Text,
     "//*/internet/gauche", "10"},
    {"NodeColor", "settings.xml",
     [](const cvxXML& x) { return stored(x.GetNodeColorValue("principale/couleur_fond", kOtherColor)); }, Oracle::Text,
     "//*/principale/couleur_fond", "1,2,3"},
    {"CountAnyParent", "settings.xml", [](const cvxXML& x) { return stored(x.CountSubnode("profil", "*")); },
     Oracle::Count, "//*/profil", ""},
    {"CountNamedParent", "settings.xml", [](const cvxXML& x) { return stored(x.CountSubnode("nom", "profil")); },
     Oracle::Count, "//profil/nom", ""},
    {"CountNone", "settings.xml", [](const cvxXML& x) { return stored(x.CountSubnode("film", "*")); }, Oracle::Count,
     "//*/film", ""},
    {"SubStringNestedBlock", "settings.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(2, "profil", "nom", "-"); }, Oracle::Text,
     "(//*/profil)[3]/nom", "-"},
    {"SubStringPath", "settings.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(0, "profil", "database/type", "-"); }, Oracle::Text,
     "(//*/profil)[1]/database/type", "-"},
    {"SubStringNoElement", "settings.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(1, "profil", "database/type", "-"); }, Oracle::Text,
     "(//*/profil)[2]/database/type", "-"},
    {"SubStringEmptyElement", "settings.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(3, "profil", "database/type", "-"); }, Oracle::Text,
     "(//*/profil)[4]/database/type", "-"},
    {"SubBoolean", "settings.xml",
     [](const cvxXML& x) {
         // The default passed here and the row's fallback have to say the same, true and OUI.
         // Otherwise a block without the element would be reported as a mismatch.
         return stored(x.GetSubnodeBooleanValue(1, "profil", "preferences_generales/afficher_titre", true));
     },
     Oracle::Text, "(//*/profil)[2]/preferences_generales/afficher_titre", "OUI"},
    {"SubInteger", "settings.xml",
     [](const cvxXML& x) {
         return stored(x.GetSubnodeIntegerValue(1, "profil", "preferences_generales/taille_police", 0));
     },
     Oracle::Text, "(//*/profil)[2]/preferences_generales/taille_police", "0"},
    {"SubColor", "settings.xml",
     [](const cvxXML& x) {
         return stored(x.GetSubnodeColorValue(0, "profil", "preferences_generales/couleur", kOtherColor));
     },
     Oracle::Text, "(//*/profil)[1]/preferences_generales/couleur", "1,2,3"},
    {"SubColorMissing", "settings.xml",
     [](const cvxXML& x) {
         return stored(x.GetSubnodeColorValue(1, "profil", "preferences_generales/couleur", kOtherColor));
     },
     Oracle::Text, "(//*/profil)[2]/preferences_generales/couleur", "1,2,3"},
    {"CountBloc", "settings.xml",
     [](const cvxXML& x) { return stored(x.CountSubnodeBloc("profil", "preferences_generales/*", 0)); }, Oracle::Count,
     "(//*/profil)[1]/preferences_generales/*", ""},
    {"BlocString", "settings.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(1, "profil", "preferences_generales/*", "-"); },
     Oracle::Text, "((//*/profil)[1]/preferences_generales/*)[2]", "-"},
    {"BlocBoolean", "settings.xml",
     [](const cvxXML& x) {
         // Index 2 counts the elements that the path matches inside the first profil, whatever
         // their names, and so is position 3 in the selection.
         return stored(x.GetSubnodeBlocBooleanValue(2, "profil", "preferences_generales/*", false));
     },
     Oracle::Text, "((//*/profil)[1]/preferences_generales/*)[3]", "NON"},
    {"BlocInteger", "settings.xml",
     [](const cvxXML& x) { return stored(x.GetSubnodeBlocIntegerValue(3, "profil", "preferences_generales/*", -1)); },
     Oracle::Text, "((//*/profil)[1]/preferences_generales/*)[4]", "-1"},
    {"BlocColor", "settings.xml",
     [](const cvxXML& x) {
         return stored(x.GetSubnodeBlocColorValue(4, "profil", "preferences_generales/*", kOtherColor));
     },
     Oracle::Text, "((//*/profil)[1]/preferences_generales/*)[5]", "1,2,3"},

    // movie.xml: a media-center film description
    {"NodeStringCdata", "movie.xml", [](const cvxXML& x) { return x.GetNodeStringValue("plot", "-"); }, Oracle::Text,
     "//*/plot", "-"},
    {"NodeStringFirstOfMany", "movie.xml", [](const cvxXML& x) { return x.GetNodeStringValue("name", "-"); },
     Oracle::Text, "//*/name", "-"},
    {"NodeStringDeepPath", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValue("fileinfo/streamdetails/audio/language", "-"); }, Oracle::Text,
     "//*/fileinfo/streamdetails/audio/language", "-"},
    {"NodeInteger", "movie.xml", [](const cvxXML& x) { return stored(x.GetNodeIntegerValue("year", -1)); },
     Oracle::Text, "//*/year", "-1"},
    {"IndexedFirst", "movie.xml", [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 1, "-", "movie"); },
     Oracle::Text, "//movie/thumb[1]", "-"},
    {"IndexedSecond", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 2, "-", "movie"); }, Oracle::Text,
     "//movie/thumb[2]", "-"},
    {"IndexedEmpty", "movie.xml", [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 3, "-", "movie"); },
     Oracle::Text, "//movie/thumb[3]", "-"},
    {"IndexedZero", "movie.xml", [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 0, "-", "movie"); },
     Oracle::Text, "//movie/thumb[0]", "-"},
    {"IndexedAnyParent", "movie.xml", [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 2, "-", "*"); },
     Oracle::Text, "//*/thumb[2]", "-"},
    {"CountInRoot", "movie.xml", [](const cvxXML& x) { return stored(x.CountSubnode("thumb", "movie")); },
     Oracle::Count, "//movie/thumb", ""},
    {"SubStringSecondBlock", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(1, "actor", "role", "-"); }, Oracle::Text,
     "(//*/actor)[2]/role", "-"},
    {"SubStringMissingInBlock", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(1, "actor", "thumb", "-"); }, Oracle::Text,
     "(//*/actor)[2]/thumb", "-"},
    {"SubIntegerDeepPath", "movie.xml",
     [](const cvxXML& x) {
         // The path below a block may have several steps. It is resolved from the chosen fileinfo,
         // not from the top of the document.
         return stored(x.GetSubnodeIntegerValue(0, "fileinfo", "streamdetails/audio/channels", -1));
     },
     Oracle::Text, "(//*/fileinfo)[1]/streamdetails/audio/channels", "-1"},
    {"BlocStringFirstBlockOnly", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(1, "fanart", "thumb", "-"); }, Oracle::Text,
     "((//*/fanart)[1]/thumb)[2]", "-"},
    {"BlocStringPastFirstBlock", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(2, "fanart", "thumb", "-"); }, Oracle::Text,
     "((//*/fanart)[1]/thumb)[3]", "-"},
    {"BlocStringPath", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(1, "streamdetails", "audio/codec", "-"); }, Oracle::Text,
     "((//*/streamdetails)[1]/audio/codec)[2]", "-"},
    {"IndexedBlocString", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringValue(0, "fanart", "thumb", 1, "-"); }, Oracle::Text,
     "((//*/fanart)[2]/thumb)[1]", "-"},
    {"CountBlocPath", "movie.xml",
     [](const cvxXML& x) { return stored(x.CountSubnodeBloc("streamdetails", "audio", 0)); }, Oracle::Count,
     "(//*/streamdetails)[1]/audio", ""},
    {"AttributeFound", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(0, "fanart", "thumb", 0, "preview", "-"); },
     Oracle::Attribute, "((//*/fanart)[1]/thumb)[1]/@preview", "-"},
    {"AttributeEmpty", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(1, "fanart", "thumb", 0, "preview", "-"); },
     Oracle::Attribute, "((//*/fanart)[1]/thumb)[2]/@preview", "-"},
    {"AttributeMissing", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(0, "fanart", "thumb", 1, "preview", "-"); },
     Oracle::Attribute, "((//*/fanart)[2]/thumb)[1]/@preview", "-"},
    {"MovieIndexed", "movie.xml", [](const cvxXML& x) { return x.GetSubnodeStringValueIndexed("genre", 2); },
     Oracle::Text, "//movie/genre[2]", ""},
    {"MovieIndexedEmpty", "movie.xml", [](const cvxXML& x) { return x.GetSubnodeStringValueIndexed("sorttitle", 1); },
     Oracle::Text, "//movie/sorttitle[1]", ""},

    // movies.xml: several films in one document
    {"MovieIndexedFirstFilm", "movies.xml", [](const cvxXML& x) { return x.GetSubnodeStringValueIndexed("title", 1); },
     Oracle::Text, "//movie/title[1]", ""},
    {"MoviesIndexed", "movies.xml", [](const cvxXML& x) { return x.GetSubnodeStringValueIndexed1("genre", 2); },
     Oracle::Text, "//movies/movie/genre[2]", ""},
    {"AttributeSecondBlock", "movies.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(0, "movie", "thumb", 1, "aspect", "-"); },
     Oracle::Attribute, "((//*/movie)[2]/thumb)[1]/@aspect", "-"},
    {"AttributeEmptyValue", "movies.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(1, "movie", "thumb", 0, "aspect", "-"); },
     Oracle::Attribute, "((//*/movie)[1]/thumb)[2]/@aspect", "-"},
    {"AttributeNotOnElement", "movies.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(2, "movie", "thumb", 0, "aspect", "-"); },
     Oracle::Attribute, "((//*/movie)[1]/thumb)[3]/@aspect", "-"},
    {"AttributeNoElementInBlock", "movies.xml",
     [](const cvxXML& x) { return x.GetSubnodeIndexedBlocStringAttribute(0, "movie", "director", 0, "aspect", "-"); },
     Oracle::Attribute, "((//*/movie)[1]/director)[1]/@aspect", "-"},

    // latin1.xml: declared ISO-8859-1, root element named version
    {"RootNeverMatched", "latin1.xml", [](const cvxXML& x) { return x.GetNodeStringValue("version", "-"); },
     Oracle::Text, "//*/version", "-"},
    {"DeclaredEncoding", "latin1.xml", [](const cvxXML& x) { return x.GetNodeStringValue("titre", "-"); }, Oracle::Text,
     "//*/titre", "-"},
};

// Makes a failure show the row's name. Without it googletest would fall back to dumping the bytes
// of the struct.
void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state. It exists to bind the parameter type, so that GetParam returns an OracleCase.
class XmlOracle : public ::testing::TestWithParam<OracleCase>
{
};

// Evaluates one XPath expression with the external program and returns what it prints. A failed
// run is recorded with EXPECT, because the ASSERT macros can't be used in a function that returns
// a value.
QString xmllint(const QString& document, const QString& expression)
{
    // Starts as a failure, so a run that never sets it does not pass for a good one.
    int exitCode = -1;
    // Dropping blank nodes keeps indentation from counting as an element's first child. In an
    // indented group such as proxy, the first child would otherwise be the line break before URL,
    // and the expected answer would be white space instead of the fallback.
    QString out = QString::fromUtf8(cvxTest::runProgram(
        QStringLiteral("xmllint"), {QStringLiteral("--noblanks"), QStringLiteral("--xpath"), expression, document},
        &exitCode));
    EXPECT_EQ(exitCode, 0) << expression.toStdString();
    // Just the one newline that xmllint adds after a result is removed. A newline that belongs to
    // the stored text stays.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

// Turns the row's selection into an expression that yields a plain string, runs it, and compares
// the result with the getter's answer on a freshly opened document.
TEST_P(XmlOracle, AnswerIsWhatXmllintSelects)
{
    const OracleCase& c = GetParam();
    const QString document = fixture(c.document);
    cvxXML reader;
    ASSERT_TRUE(reader.OpenXML(document));

    const QString selection = QString::fromUtf8(c.selection);
    QString expression;
    switch (c.oracle) {
    case Oracle::Text:
        expression = u"string((" + selection + u")[1]/node()[1][self::text()])";
        break;
    case Oracle::Count:
        // The count is printed as a plain integer, the form stored gives. No match prints 0, which
        // is not empty, so Count rows do not use their fallback.
        expression = u"count(" + selection + u')';
        break;
    case Oracle::Attribute:
        // An absent attribute and one with an empty value both convert to an empty string, so both
        // rows expect the getter's default.
        expression = u"string(" + selection + u')';
        break;
    }
    QString expected = xmllint(document, expression);
    // This makes "empty means default" part of the contract: an element that is there but has no
    // text must be answered like a missing one.
    if (expected.isEmpty())
        expected = QString::fromUtf8(c.fallback);
    EXPECT_EQ(c.answer(reader), expected) << expression.toStdString();
}

// Gives names like Fixtures/XmlOracle.AnswerIsWhatXmllintSelects/NodeColor, so a single row can be
// run with a filter.
INSTANTIATE_TEST_SUITE_P(Fixtures, XmlOracle, ::testing::ValuesIn(kOracleCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Value forms, names, misuse and failures

TEST(XmlReader, StoredTextsConvertByKind)
{
    // One stored text and what each typed getter must make of it. Any text converts to something.
    // The default is kept for missing or empty elements, not for texts that fail to parse.
    struct Case
    {
        // Pasted into the document unescaped, so it may not contain markup characters. It may not
        // be empty either, since the getters would then answer with their defaults.
        const char* text;
        // True for OUI in either case and for nothing else in the table: "1" and "true" are both
        // false.
        bool boolean;
        // The leading number, cut towards zero: "42abc" is 42, "12.9,0,0" is 12, "1e3" is 1000,
        // and a text that starts with no number is 0. Values beyond 64 bits stop at the nearest
        // limit instead of wrapping.
        qint64 integer;
        // Up to three components split at commas, each read like an integer and held within 0 to
        // 255, with missing ones 0. In "300,-5,x7,9" the 300 becomes 255, -5 and x7 become 0, and
        // the fourth part is ignored, which leaves 255,0,0.
        QColor color;
    };
    const QColor black(0, 0, 0);
    const Case cases[] = {
        {"OUI", true, 0, black},
        {"oui", true, 0, black},
        {"NON", false, 0, black},
        {"1", false, 1, QColor(1, 0, 0)},
        {"true", false, 0, black},
        {"42", false, 42, QColor(42, 0, 0)},
        {"-7", false, -7, black},
        {"+3", false, 3, QColor(3, 0, 0)},
        {"42abc", false, 42, QColor(42, 0, 0)},
        {"abc", false, 0, black},
        {"-0.5", false, 0, black},
        {".5", false, 0, black},
        {"1e3", false, 1000, QColor(255, 0, 0)},
        {"99999999999999999999", false, std::numeric_limits<qint64>::max(), QColor(255, 0, 0)},
        {"-99999999999999999999", false, std::numeric_limits<qint64>::min(), black},
        {"12,34,56", false, 12, QColor(12, 34, 56)},
        {"12,34", false, 12, QColor(12, 34, 0)},
        {"12.9,0,0", false, 12, QColor(12, 0, 0)},
        {"300,-5,x7,9", false, 300, QColor(255, 0, 0)},
        {" 8, 9 ,10", false, 8, QColor(8, 9, 10)},
    };
    // One file is overwritten for every row, so each pass also depends on OpenXML reading the
    // current content from disk.
    const QString path = cvxTest::tempPath(QStringLiteral("valeur.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The value sits one level below the root because a query for a bare name does not match
        // the root element itself.
        ASSERT_TRUE(cvxTest::writeFile(path, QByteArray("<r><v>") + c.text + "</v></r>"));
        cvxXML reader;
        ASSERT_TRUE(reader.OpenXML(path));
        // Each default differs from the expected value, here by negation and below by 99 and
        // kOtherColor, which no row expects. A getter that wrongly falls back to its default is
        // therefore caught.
        EXPECT_EQ(reader.GetNodeBooleanValue("v", !c.boolean), c.boolean);
        EXPECT_EQ(reader.GetNodeIntegerValue("v", 99), c.integer);
        EXPECT_EQ(reader.GetNodeColorValue("v", kOtherColor), c.color);
        // The text getter does no trimming: " 8, 9 ,10" comes back with its spaces.
        EXPECT_EQ(reader.GetNodeStringValue("v", "-"), QString::fromUtf8(c.text));
    }
}

// Names end up inside an XPath query, so a text that is not a plain path of names must be refused
// before it can change the query. Pasted in unchanged, "absent | //uuid" would also select every
// uuid in the document. A refusal looks like "nothing found" and leaves no read error.
TEST(XmlReader, ArgumentsThatAreNotNamePathsSelectNothing)
{
    cvxXML reader;
    ASSERT_TRUE(reader.OpenXML(fixture("settings.xml")));
    // Each of these either widens the query to other elements or is rejected by the query parser.
    const char* names[] = {"absent | //uuid", "../version", "*[2]", "nom or 1", "text()", "@nom", "1nom",   "'",
                           "version)",        "",           "a//b", "/nom",     "nom/",   "nom ", "ns:nom", "-nom"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each call below puts the bad name in one position and valid arguments in the others, so
        // a wrong answer points to the position that was not checked.
        EXPECT_EQ(reader.GetNodeStringValue(name, "-"), "-");
        EXPECT_EQ(reader.GetNodeStringValueIndexed(name, 1, "-", "profil"), "-");
        EXPECT_EQ(reader.GetNodeStringValueIndexed("nom", 1, "-", name), "-");
        EXPECT_EQ(reader.CountSubnode(name, "*"), 0);
        EXPECT_EQ(reader.CountSubnode("nom", name), 0);
        EXPECT_EQ(reader.CountSubnodeBloc(name, "nom", 0), 0);
        EXPECT_EQ(reader.CountSubnodeBloc("profil", name, 0), 0);
        EXPECT_EQ(reader.GetSubnodeStringValue(0, name, "nom", "-"), "-");
        EXPECT_EQ(reader.GetSubnodeStringValue(0, "profil", name, "-"), "-");
        EXPECT_EQ(reader.GetSubnodeBlocStringValue(0, "profil", name, "-"), "-");
        EXPECT_EQ(reader.GetSubnodeIndexedBlocStringAttribute(0, "profil", name, 0, "x", "-"), "-");
        // These two getters take no default and answer with an empty text.
        EXPECT_EQ(reader.GetSubnodeStringValueIndexed(name, 1), "");
        EXPECT_EQ(reader.GetSubnodeStringValueIndexed1(name, 1), "");
        // The contrast is with a well-formed name that has no block, such as film in the next
        // test, which is recorded as an error.
        EXPECT_TRUE(reader.readError().isEmpty()) << "not a misuse";
    }
}

// Covers calls that break a precondition: no document open, a block or list index out of range, or
// a film value that is not there. They still return, and the mistake can be found afterwards
// through readError.
TEST(XmlReader, MisuseIsKeptAsReadError)
{
    // Never opens a document. The calls capture both objects by reference, so they see the state
    // that the loop sets up for each case.
    cvxXML never;
    cvxXML loaded;
    ASSERT_TRUE(loaded.OpenXML(fixture("settings.xml")));
    // The document has four profil blocks, so index 4 is the first one out of range and -1 lies
    // just below the first.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"read before any document",
         [&] {
             (void)never.GetNodeStringValue("version", "-");
         }},
        {"count before any document",
         [&] {
             (void)never.CountSubnode("profil", "*");
         }},
        {"block index at the count",
         [&] {
             (void)loaded.GetSubnodeStringValue(4, "profil", "nom", "-");
         }},
        {"negative block index",
         [&] {
             (void)loaded.GetSubnodeIntegerValue(-1, "profil", "nom", 0);
         }},
        {"no block of that name",
         [&] {
             (void)loaded.GetSubnodeBlocStringValue(0, "film", "nom", "-");
         }},
        {"list in a missing block",
         [&] {
             (void)loaded.GetSubnodeIndexedBlocStringValue(0, "profil", "nom", 4, "-");
         }},
        {"count in a missing block",
         [&] {
             (void)loaded.CountSubnodeBloc("profil", "nom", 4);
         }},
        {"attribute past the matches",
         [&] {
             (void)loaded.GetSubnodeIndexedBlocStringAttribute(1, "profil", "nom", 0, "x", "-");
         }},
        {"film value without a match",
         [&] {
             (void)loaded.GetSubnodeStringValueIndexed("genre", 1);
         }},
        {"films value without a match",
         [&] {
             (void)loaded.GetSubnodeStringValueIndexed1("genre", 1);
         }},
    };
    for (const auto& [name, call] : cases) {
        // A read error stays until it is replaced, so both objects are renewed for each case.
        // Otherwise the first misuse would make all later cases pass.
        never = cvxXML();
        ASSERT_TRUE(loaded.OpenXML(fixture("settings.xml")));
        ASSERT_TRUE(loaded.readError().isEmpty()) << "a new document starts clean";
        call();
        // Each case misuses just one of the two objects, and the other one stays without an error.
        EXPECT_TRUE(never.readError() || loaded.readError()) << name;
    }
}

// Separates three outcomes: no path given, a file that can't be opened, and a file that opens but
// does not parse. The first two leave the previous document in place, while the third drops it.
TEST(XmlReader, FailedOpenIsReportedAndLogged)
{
    using Kind = cvxXML::OpenError::Kind;
    const QString folder = cvxTest::tempPath(QStringLiteral("lecture"));
    // Creates a directory with an XML file's name. Opening it as a file fails for every user, the
    // superuser included, which removing read permission would not achieve.
    QDir().mkpath(folder + QStringLiteral("/dossier.xml"));
    // Three ways to be malformed: a version element that is never closed, then two root elements,
    // then a file with no root at all.
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/casse.xml"), "<cinovaxel><version>1</cinovaxel>"));
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/deux.xml"), "<a>1</a><b>2</b>"));
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/vide.xml"), ""));
    // The number of the file error, appended to the message in brackets. Malformed files show 0
    // there instead.
    const QString unreadable = QStringLiteral("(%1)").arg(QFileDevice::OpenError);
    struct Case
    {
        const char* file; // inside the folder; null for no file at all
        Kind kind;
        // The exact text, used both for the reader's last error and for the log. It names the file
        // without its folder.
        QString message;
        // Whether values of the document opened before can still be read after the failure.
        bool keepsPrevious;
    };
    const Case cases[] = {
        {nullptr, Kind::NoFile, QStringLiteral("Fichier XML non spécifié"), true},
        {"absent.xml", Kind::Unreadable, u"Erreur à l'ouverture de absent.xml" + unreadable, true},
        {"dossier.xml", Kind::Unreadable, u"Erreur à l'ouverture de dossier.xml" + unreadable, true},
        {"casse.xml", Kind::Malformed, QStringLiteral("Erreur à l'ouverture de casse.xml(0)"), false},
        {"deux.xml", Kind::Malformed, QStringLiteral("Erreur à l'ouverture de deux.xml(0)"), false},
        {"vide.xml", Kind::Malformed, QStringLiteral("Erreur à l'ouverture de vide.xml(0)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        cvxXML reader;
        // Loads a good document first, so that the checks below can tell whether the failed open
        // kept it or dropped it.
        ASSERT_TRUE(reader.OpenXML(fixture("settings.xml")));
        // Created after the successful open, so that the captured errors belong to the failing
        // one.
        cvxSystemLog::Capture log;
        EXPECT_FALSE(reader.OpenXML(c.file ? folder + u'/' + QString::fromUtf8(c.file) : QString()));
        EXPECT_EQ(reader.lastOpenError().kind, c.kind);
        EXPECT_EQ(reader.lastOpenError().message, c.message);
        // A missing path is reported to the caller but not logged. The other failures are logged
        // once, with the same message.
        EXPECT_EQ(log.errors(), c.kind == Kind::NoFile ? QStringList() : QStringList{c.message});
        if (c.keepsPrevious) {
            EXPECT_EQ(reader.GetNodeStringValue("version", "-"), "3.2.1");
            EXPECT_EQ(reader.CountSubnode("profil", "*"), 4);
        } else {
            // After a parse failure the reader behaves like one with an empty document: defaults
            // and zero counts, with nothing left over from settings.xml.
            EXPECT_EQ(reader.GetNodeStringValue("version", "-"), "-");
            EXPECT_EQ(reader.GetNodeIntegerValue("principale/gauche", 10), 10);
            EXPECT_EQ(reader.CountSubnode("profil", "*"), 0);
        }
        // A failed open does not spoil the reader. The next good one works and resets the error
        // kind.
        ASSERT_TRUE(reader.OpenXML(fixture("movie.xml")));
        EXPECT_EQ(reader.lastOpenError().kind, Kind::None);
    }
}

// ---- Writing

void buildSample(cvxXML& writer)
{
    // Discards whatever the writer held, so the sample can also be built on a used writer. What
    // follows must stay in step with written.xml, the golden file two tests compare against.
    writer.CreateXML("cinovaxel");
    writer.AddNodeStringValue("version", "2.0");
    writer.BeginSubnode("principale");
    writer.AddNodeIntegerValue("gauche", -5);
    writer.AddNodeIntegerValue("haut", 0);
    // This is 2^53 + 1, the first integer a double can't hold. A detour through floating point
    // would turn it into 9007199254740992.
    writer.AddNodeIntegerValue("index_courant", Q_INT64_C(9007199254740993));
    writer.AddNodeBooleanValue("visible", true);
    writer.AddNodeBooleanValue("plein_ecran", false);
    // The alpha of 40 is given on purpose and is expected to be lost: the colour reads back as
    // opaque 255,0,128.
    writer.AddNodeColorValue("fond", QColor(255, 0, 128, 40));
    writer.AddNodeColorValue("texte", QColor(Qt::black));
    writer.BeginSubnode("liste");
    writer.AddNodeStringValue("colonnes", "Titre;Année");
    // Closes liste, and the next call closes principale, so the leaves after them are direct
    // children of the root.
    writer.EndSubnode();
    writer.EndSubnode();
    // Written as an empty element, which a reader can't tell from a missing one: it later answers
    // with the default "Liste".
    writer.AddNodeStringValue("mode", "");
    writer.AddNodeStringValue("titre", "Tom & Jerry <VF> \"l'été\" à Noël");
    // XML parsers turn a literal carriage return, alone or before a line feed, into a line feed.
    // The text would come back as "a\nb\nc\td" unless the writer stores carriage returns as
    // character references.
    writer.AddNodeStringValue("lignes", "a\r\nb\rc\td");
    // A value that is just white space must not be taken for indentation when it is read back.
    writer.AddNodeStringValue("blanc", " ");
}

// Checks the same output four ways: xmllint accepts it, its bytes equal the golden file, cvxXML
// reads back the values, and xmllint sees the same line ends.
TEST(XmlWriter, WrittenDocumentMatchesGoldenAndReadsBack)
{
    cvxXML writer;
    buildSample(writer);
    const QString path = cvxTest::tempPath(QStringLiteral("ecrit.xml"));
    ASSERT_TRUE(writer.WriteXML(path));
    EXPECT_EQ(writer.lastWriteError.code, 0);

    int exitCode = -1;
    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &exitCode);
    EXPECT_EQ(exitCode, 0);

    const QByteArray written = cvxTest::readFile(path);
    // Set the variable after an intended change of format. The current output then becomes the
    // golden file and the comparison below holds by itself, so judge the change by the difference
    // in written.xml.
    if (qEnvironmentVariableIsSet("CVX_REGENERATE_GOLDEN")) {
        ASSERT_TRUE(cvxTest::writeFile(fixture("written.xml"), written));
    }
    // Compared as std::string so that a failure prints readable lines with a difference.
    EXPECT_EQ(written.toStdString(), cvxTest::readFile(fixture("written.xml")).toStdString());

    cvxXML reader;
    ASSERT_TRUE(reader.OpenXML(path));
    EXPECT_EQ(reader.GetNodeStringValue("version", "-"), "2.0");
    // As before, the defaults differ from the written values, so a value that was not found can't
    // pass.
    EXPECT_EQ(reader.GetNodeIntegerValue("principale/gauche", 1), -5);
    EXPECT_EQ(reader.GetNodeIntegerValue("principale/haut", 1), 0);
    EXPECT_EQ(reader.GetNodeIntegerValue("principale/index_courant", 1), Q_INT64_C(9007199254740993));
    EXPECT_TRUE(reader.GetNodeBooleanValue("principale/visible", false));
    EXPECT_FALSE(reader.GetNodeBooleanValue("principale/plein_ecran", true));
    EXPECT_EQ(reader.GetNodeColorValue("principale/fond", kOtherColor), QColor(255, 0, 128));
    EXPECT_EQ(reader.GetNodeColorValue("principale/texte", kOtherColor), QColor(0, 0, 0));
    EXPECT_EQ(reader.GetSubnodeStringValue(0, "principale", "liste/colonnes", "-"), "Titre;Année");
    EXPECT_EQ(reader.GetNodeStringValue("mode", "Liste"), "Liste");
    EXPECT_EQ(reader.GetNodeStringValue("titre", "-"), "Tom & Jerry <VF> \"l'été\" à Noël");
    EXPECT_EQ(reader.GetNodeStringValue("lignes", "-"), "a\r\nb\rc\td");
    EXPECT_EQ(reader.GetNodeStringValue("blanc", "-"), " ");
    // Another reader sees the same texts.
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"), QStringLiteral("string(//lignes)"), path}),
              QByteArray("a\r\nb\rc\td\n"));

    // A new document replaces everything built before, and the file it is written over.
    writer.CreateXML("autre");
    ASSERT_TRUE(writer.WriteXML(path));
    // The whole file is compared, which shows that no element of the sample survives and that the
    // longer old content was not just partly overwritten.
    EXPECT_EQ(cvxTest::readFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<autre />\n");
}

// Some characters are not allowed in XML 1.0, not even as references. Such a text must fail the
// whole write, rather than be dropped or altered, and must leave the existing file as it was.
TEST(XmlWriter, TextXmlCantHoldFailsTheWriteAndKeepsTheFile)
{
    const QString path = cvxTest::tempPath(QStringLiteral("garde.xml"));
    cvxXML first;
    first.CreateXML("r");
    first.AddNodeStringValue("v", "kept");
    ASSERT_TRUE(first.WriteXML(path));
    const QByteArray before = cvxTest::readFile(path);

    const std::pair<const char*, QString> refused[] = {
        {"start of heading", QStringLiteral("a\x01b")},
        {"vertical tab", QStringLiteral("\x0b")},
        {"escape", QStringLiteral("x\x1b[0m")},
        {"nul inside", QString::fromUtf16(u"ab\u0000cd", 5)},
        {"U+FFFE", QString(QChar(0xFFFE))},
        {"lone high surrogate", QString(QChar(0xD800)) + u'x'},
        {"lone low surrogate", QString(QChar(0xDC00))},
    };
    for (const auto& [what, text] : refused) {
        // The check can be made before building anything, and must agree with what WriteXML does
        // with the same text.
        EXPECT_FALSE(cvxXML::IsWritableText(text)) << what;
        cvxXML writer;
        writer.CreateXML("r");
        writer.AddNodeStringValue("nom", text);
        EXPECT_FALSE(writer.WriteXML(path)) << what;
        EXPECT_NE(writer.lastWriteError.code, 0) << what;
        // The detail names the element that holds the text, so the user can find the value to
        // correct.
        EXPECT_TRUE(writer.lastWriteError.detail.contains(u"'nom'")) << writer.lastWriteError.detail.toStdString();
        EXPECT_EQ(cvxTest::readFile(path), before) << what;
    }
    // The limits from the allowed side: tab, line feed and carriage return are the permitted
    // control characters, the emoji is a proper surrogate pair, and U+FFFD lies just below the
    // refused U+FFFE.
    for (const QString& text : {QStringLiteral("\t\n\r"), QStringLiteral("😀 é"), QString(QChar(0xFFFD))})
        EXPECT_TRUE(cvxXML::IsWritableText(text)) << text.toStdString();
}

// The root is level 0 and groups may go down to level 10. One more is recorded as an error, but
// the calls that follow must still pair up and the document can still be written.
TEST(XmlWriter, RootAndTenGroupsAreTheDeepest)
{
    cvxXML writer;
    writer.CreateXML("racine");
    for (int level = 1; level <= 10; ++level)
        writer.BeginSubnode(QStringLiteral("g%1").arg(level));
    writer.AddNodeIntegerValue("profondeur", 10);
    EXPECT_TRUE(writer.buildError().isEmpty());
    // The eleventh group goes past the limit. The writer still counts the level as entered, so the
    // matching EndSubnode below brings it back to g10.
    writer.BeginSubnode("g11");
    EXPECT_EQ(writer.buildError().message, "nesting level out of range: 11");
    // There is no usable group at this level, so the leaf goes nowhere. It is not put into g10
    // instead.
    writer.AddNodeStringValue("perdu", "x");
    writer.EndSubnode();
    writer.AddNodeStringValue("apres", "x");
    const QString path = cvxTest::tempPath(QStringLiteral("profond.xml"));
    // A build error does not make the write fail, so callers who care have to ask buildError
    // themselves.
    ASSERT_TRUE(writer.WriteXML(path));

    cvxXML reader;
    ASSERT_TRUE(reader.OpenXML(path));
    // The path may start at any depth, so g10 is found without naming the nine groups above it.
    EXPECT_EQ(reader.GetNodeIntegerValue("g10/profondeur", -1), 10);
    EXPECT_EQ(reader.CountSubnode("g11", "g10"), 1); // appended before its level was found full
    EXPECT_EQ(reader.CountSubnode("perdu", "*"), 0);
    EXPECT_EQ(reader.GetNodeStringValue("g10/apres", "-"), "x");
}

// The building calls report nothing by themselves. A call out of order or with an invalid name is
// kept in buildError for the caller to check.
TEST(XmlWriter, MisuseIsKeptAsBuildError)
{
    const QString path = cvxTest::tempPath(QStringLiteral("erreur.xml"));
    const std::pair<const char*, std::function<void(cvxXML&)>> cases[] = {
        {"leaf before CreateXML",
         [](cvxXML& w) {
             w.AddNodeStringValue("a", "1");
         }},
        {"group before CreateXML",
         [](cvxXML& w) {
             w.BeginSubnode("a");
         }},
        {"write before CreateXML",
         [&](cvxXML& w) {
             (void)w.WriteXML(path);
         }},
        {"leaf after closing the root",
         [](cvxXML& w) {
             // EndSubnode on the root leaves no open element, so the leaf that follows has no
             // parent to go into.
             w.CreateXML("r");
             w.EndSubnode();
             w.AddNodeStringValue("a", "1");
         }},
        {"group after closing the root",
         [](cvxXML& w) {
             w.CreateXML("r");
             w.EndSubnode();
             w.BeginSubnode("a");
         }},
        {"invalid root name",
         [](cvxXML& w) {
             // XML names can't start with a digit. The cases below try a space and angle brackets
             // in a group and a leaf name.
             w.CreateXML("1r");
         }},
        {"invalid group name",
         [](cvxXML& w) {
             w.CreateXML("r");
             w.BeginSubnode("a b");
         }},
        {"invalid leaf name",
         [](cvxXML& w) {
             w.CreateXML("r");
             w.AddNodeStringValue("<a>", "1");
         }},
    };
    // A new writer for each case, because a kept error would let the later cases pass.
    for (const auto& [name, call] : cases) {
        cvxXML writer;
        call(writer);
        EXPECT_FALSE(writer.buildError().isEmpty()) << name;
    }
    cvxXML unused;
    EXPECT_FALSE(unused.WriteXML(QString()));
    // The write tried before CreateXML must not leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
}

// Ways to make a write fail; each is undone right after the write.
struct WriteFailure
{
    // Serves as the last part of the test's name, like the name in OracleCase.
    const char* name;
    std::function<bool(const QString& folder)> apply; // false when it cannot fail here
    // Has to run before anything else writes a file, since the size limit could otherwise hit
    // unrelated output.
    std::function<void(const QString& folder)> undo;
};

// Global because the limit must outlive the call that sets it: apply creates it and undo destroys
// it, which lifts it again.
std::optional<cvxTest::FileSizeLimit> gFileSizeLimit;

// The two causes meet the write at different stages: the first normally stops a new file from
// being created in the folder, the second lets writing begin and cuts it short.
const WriteFailure kWriteFailures[] = {
    {"ReadOnlyFolder",
     [](const QString& folder) {
         // The superuser writes into read-only folders: there, nothing past the first bytes can be
         // written either.
         if (geteuid() == 0) {
             gFileSizeLimit.emplace(16);
             return true;
         }
         // Without write permission on the folder no new file can be made in it, although an
         // existing one could still be overwritten in place. The expected failure thus relies on
         // the writer going through a new file. The execute bit stays so that the old file can
         // still be reached and compared.
         return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
     },
     [](const QString& folder) {
         // Undoes both variants without asking which one was used. Resetting an empty optional
         // does nothing, and the permissions can be set again without harm.
         gFileSizeLimit.reset();
         QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
     }},
    {"DiskFull",
     [](const QString&) {
         gFileSizeLimit.emplace(16);
         return true;
     },
     [](const QString&) {
         gFileSizeLimit.reset();
     }},
};

void PrintTo(const WriteFailure& failure, std::ostream* os)
{
    *os << failure.name;
}

class XmlWriteFailure : public ::testing::TestWithParam<WriteFailure>
{
};

// Writes a small document, puts the sample in the same writer, and makes the second write fail
// over the first file. The old bytes must remain, and the writer must still be able to save the
// sample once the cause is gone.
TEST_P(XmlWriteFailure, KeepsOldFileAndReportsTheError)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("sortie"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Cinovaxel_Fenetres.xml");
    cvxXML writer;
    writer.CreateXML("ancien");
    writer.AddNodeStringValue("valeur", "1");
    ASSERT_TRUE(writer.WriteXML(path));
    const QByteArray before = cvxTest::readFile(path);
    // Replaces the content in memory only. The file still holds the ancien document, so the two
    // can be told apart.
    buildSample(writer);

    ASSERT_TRUE(GetParam().apply(folder)) << "the failure is caused";
    // The result is stored first and checked after the undo, so that no check runs while the
    // failure is still in force.
    const bool written = writer.WriteXML(path);
    GetParam().undo(folder);

    EXPECT_FALSE(written);
    const qint64 code = writer.lastWriteError.code;
    EXPECT_NE(code, 0);
    EXPECT_FALSE(writer.lastWriteError.detail.isEmpty());
    EXPECT_EQ(cvxTest::readFile(path), before);
    // No half-written helper file may stay behind. Hidden files are listed too, as a temporary
    // name could start with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Cinovaxel_Fenetres.xml")});

    EXPECT_FALSE(writer.WriteXML(QString()));
    // An empty path returns false without touching the stored error, so the earlier code is still
    // there.
    EXPECT_EQ(writer.lastWriteError.code, code);
    ASSERT_TRUE(writer.WriteXML(path));
    // A successful write does not clear it either. lastWriteError describes the last recorded
    // failure, so success has to be judged by the returned value.
    EXPECT_EQ(writer.lastWriteError.code, code);
    // The failed attempts did not change the document in memory: the retry writes the full sample,
    // byte for byte.
    EXPECT_EQ(cvxTest::readFile(path), cvxTest::readFile(fixture("written.xml")));
}

INSTANTIATE_TEST_SUITE_P(Causes, XmlWriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
