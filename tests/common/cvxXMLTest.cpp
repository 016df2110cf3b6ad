#include "cvxXML.h"

#include "cvxSystemLog.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

static void PrintTo(const QColor& color, std::ostream* os)
{
    *os << color.red() << ',' << color.green() << ',' << color.blue() << " alpha " << color.alpha();
}

namespace {

// Typed answers in the form the writer stores them, so that a canonical stored text and the value
// read from it compare as text.
QString stored(bool value)
{
    return value ? QStringLiteral("OUI") : QStringLiteral("NON");
}

QString stored(qint64 value)
{
    return QString::number(value);
}

QString stored(const QColor& color)
{
    return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

const QColor kOtherColor(1, 2, 3);

QString fixture(const char* name)
{
    return cvxTest::fixturePath(CVX_TEST_DATA_DIR, QString::fromUtf8(name));
}

// ---- Every getter against xmllint on the same document and the same query

enum class Oracle {
    Text,      // the text of the first selected element's first child, when that child is text
    Count,     // how many elements the query selects
    Attribute, // the selected attribute's value
};

struct OracleCase
{
    const char* name;
    const char* document;
    std::function<QString(const cvxXML&)> answer;
    Oracle oracle;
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
     [](const cvxXML& x) { return stored(x.GetNodeColorValue("principale/couleur_fond", kOtherColor)); },
     Oracle::Text, "//*/principale/couleur_fond", "1,2,3"},
    {"CountAnyParent", "settings.xml", [](const cvxXML& x) { return stored(x.CountSubnode("profil", "*")); },
     Oracle::Count, "//*/profil", ""},
    {"CountNamedParent", "settings.xml", [](const cvxXML& x) { return stored(x.CountSubnode("nom", "profil")); },
     Oracle::Count, "//profil/nom", ""},
    {"CountNone", "settings.xml", [](const cvxXML& x) { return stored(x.CountSubnode("film", "*")); },
     Oracle::Count, "//*/film", ""},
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
     [](const cvxXML& x) { return stored(x.CountSubnodeBloc("profil", "preferences_generales/*", 0)); },
     Oracle::Count, "(//*/profil)[1]/preferences_generales/*", ""},
    {"BlocString", "settings.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(1, "profil", "preferences_generales/*", "-"); },
     Oracle::Text, "((//*/profil)[1]/preferences_generales/*)[2]", "-"},
    {"BlocBoolean", "settings.xml",
     [](const cvxXML& x) { return stored(x.GetSubnodeBlocBooleanValue(2, "profil", "preferences_generales/*", false)); },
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
     [](const cvxXML& x) { return x.GetNodeStringValue("fileinfo/streamdetails/audio/language", "-"); },
     Oracle::Text, "//*/fileinfo/streamdetails/audio/language", "-"},
    {"NodeInteger", "movie.xml", [](const cvxXML& x) { return stored(x.GetNodeIntegerValue("year", -1)); },
     Oracle::Text, "//*/year", "-1"},
    {"IndexedFirst", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 1, "-", "movie"); }, Oracle::Text,
     "//movie/thumb[1]", "-"},
    {"IndexedSecond", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 2, "-", "movie"); }, Oracle::Text,
     "//movie/thumb[2]", "-"},
    {"IndexedEmpty", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 3, "-", "movie"); }, Oracle::Text,
     "//movie/thumb[3]", "-"},
    {"IndexedZero", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 0, "-", "movie"); }, Oracle::Text,
     "//movie/thumb[0]", "-"},
    {"IndexedAnyParent", "movie.xml",
     [](const cvxXML& x) { return x.GetNodeStringValueIndexed("thumb", 2, "-", "*"); }, Oracle::Text,
     "//*/thumb[2]", "-"},
    {"CountInRoot", "movie.xml", [](const cvxXML& x) { return stored(x.CountSubnode("thumb", "movie")); },
     Oracle::Count, "//movie/thumb", ""},
    {"SubStringSecondBlock", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(1, "actor", "role", "-"); }, Oracle::Text,
     "(//*/actor)[2]/role", "-"},
    {"SubStringMissingInBlock", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeStringValue(1, "actor", "thumb", "-"); }, Oracle::Text,
     "(//*/actor)[2]/thumb", "-"},
    {"SubIntegerDeepPath", "movie.xml",
     [](const cvxXML& x) { return stored(x.GetSubnodeIntegerValue(0, "fileinfo", "streamdetails/audio/channels", -1)); },
     Oracle::Text, "(//*/fileinfo)[1]/streamdetails/audio/channels", "-1"},
    {"BlocStringFirstBlockOnly", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(1, "fanart", "thumb", "-"); }, Oracle::Text,
     "((//*/fanart)[1]/thumb)[2]", "-"},
    {"BlocStringPastFirstBlock", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(2, "fanart", "thumb", "-"); }, Oracle::Text,
     "((//*/fanart)[1]/thumb)[3]", "-"},
    {"BlocStringPath", "movie.xml",
     [](const cvxXML& x) { return x.GetSubnodeBlocStringValue(1, "streamdetails", "audio/codec", "-"); },
     Oracle::Text, "((//*/streamdetails)[1]/audio/codec)[2]", "-"},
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
    {"DeclaredEncoding", "latin1.xml", [](const cvxXML& x) { return x.GetNodeStringValue("titre", "-"); },
     Oracle::Text, "//*/titre", "-"},
};

void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

class XmlOracle : public ::testing::TestWithParam<OracleCase>
{
};

QString xmllint(const QString& document, const QString& expression)
{
    int exitCode = -1;
    QString out = QString::fromUtf8(cvxTest::runProgram(
        QStringLiteral("xmllint"), {QStringLiteral("--noblanks"), QStringLiteral("--xpath"), expression, document},
        &exitCode));
    EXPECT_EQ(exitCode, 0) << expression.toStdString();
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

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
        expression = u"count(" + selection + u')';
        break;
    case Oracle::Attribute:
        expression = u"string(" + selection + u')';
        break;
    }
    QString expected = xmllint(document, expression);
    if (expected.isEmpty())
        expected = QString::fromUtf8(c.fallback);
    EXPECT_EQ(c.answer(reader), expected) << expression.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XmlOracle, ::testing::ValuesIn(kOracleCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
