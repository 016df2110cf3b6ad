/*
 * Checks the steps that turn a downloaded page into numbered lines. LocateEncoding finds the codec
 * for a script's encoding name, and ReadPage uses such a name to read a file and clean its text as
 * TransformeAccents does. DecodePageHTML cuts page text into tags and pieces of text, appending
 * them to a list the caller owns. RemoveAccents stands apart and folds letters by a fixed table.
 */
#include "cvxPageDecoder.h"
#include "cvxTestEnvironment.h"

#include <QTextCodec>

#include <gtest/gtest.h>

using cvxPageDecoder::Ligne;

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Writes the UTF-8 text into a file in another encoding, converted by iconv.
QString fileIn(const char* encoding, const QByteArray& utf8, const QString& name)
{
    // Starts at a failing value, so a program that never ran cannot pass for one that ended with
    // 0.
    int exitCode = -1;
    const QByteArray bytes = cvxTest::runProgram(
        QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QString::fromLatin1(encoding)}, &exitCode,
        utf8);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(exitCode, 0);
    const QString path = cvxTest::tempPath(name);
    EXPECT_TRUE(cvxTest::writeFile(path, bytes));
    return path;
}

} // namespace

TEST(TransformeAccents, CasesOfTheReferenceTable)
{
    // Replacements work on the result of earlier ones, so the order of the table shows:
    // "&#38;#233;" first becomes "&#233;" and then "é". For the same reason "a&gt;&gt;b" loses
    // both signs, as doubled angle brackets are removed after decoding; of three, one is left.
    // Entities the table lacks, such as "&uuml;", pass through unchanged. Each "\r" and "\n" gives
    // its own "\r", so a Windows line end becomes two.
    const std::pair<const char*, const char*> cases[] = {
        {"&eacute;t&eacute;", "été"},
        {"&EACUTE;", "é"},
        {"&Eacute;", "é"},
        {"&quot;x&quot;", "'x'"},
        {"&#34;x&#34;", "\"x\""},
        {"&amp;lt;b&amp;gt;", "<b>"},
        {"&amp;amp;", "&amp;"},
        {"&#38;#233;", "é"},
        {"&#038;eacute;", "é"},
        {"&amp;eacute;", "E"},
        {"&amp;agrave;", "&agrave;"},
        {"&Agrave;", "à"},
        {"a&gt;&gt;b", "ab"},
        {"a>>b", "ab"},
        {"a>>>b", "a>b"},
        {"<<<<", ""},
        {"&#xE9;", "&#xE9;"},
        {"&uuml;", "&uuml;"},
        {"&hellip;", "&hellip;"},
        {"&#8230;", "…"},
        {"&#133;", "..."},
        {"&#8240;", "°/°°"},
        {"&#156;uvre &#230;", "oeuvre ae"},
        {"&#8482;&#169;&#128;&#8364;", "TM©€€"},
        {"a\r\nb\r\n", "a\r\rb\r\r"},
        {"a\fb\tc", "ab\tc"},
        {"&nbsp;&#160;&#8222;|", "   |"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cvxPageDecoder::TransformeAccents(u(in)), u(out)) << in;
}

TEST(RemoveAccents, FoldsOnlyTheLettersOfTheTable)
{
    // The result can be longer than the input: "ß" becomes "Ss" and "Ð" becomes "Dj". Letters
    // outside the table keep their form even when a close relative is folded: "ș" turns into "s"
    // but "ş" stays, and "ÿ" turns into "y" but "Ÿ" stays.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"  Plain Text, 42!  ", "  Plain Text, 42!  "},
        {"Crème brûlée", "Creme brulee"},
        {"ÉTÉ", "ETE"},
        {"Straße", "StraSse"},
        {"Ðakovo", "Djakovo"},
        {"Æther", "Ather"},
        {"þorp", "borp"},
        {"Øl", "Ol"},
        {"școală", "scoala"},
        {"şcoală", "şcoala"},
        {"Łódź", "Łodź"},
        {"Œuvre", "Œuvre"},
        {"Ÿ ÿ", "Ÿ y"},
        {"ð ƒ Ă Ș Ț ț Ń ń Ž ž Š", "o f A S T t N n Z z S"},
        {"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝÞ", "AAAAAACEEEEIIIINOOOOOOUUUUYB"},
        {"àáâãäåæçèéêëìíîïñòóôõöøùúûüýþÿ", "aaaaaaaceeeeiiiinoooooouuuuyby"},
        {"×÷", "×÷"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cvxPageDecoder::RemoveAccents(u(in)), u(out)) << in;

    // A plain e followed by a combining acute accent is not a precomposed letter.
    const QString combining = QStringLiteral("e\u0301");
    EXPECT_EQ(cvxPageDecoder::RemoveAccents(combining), combining);
}

TEST(DecodePageHTML, WorkedExampleGivesItsFifteenLines)
{
    QList<Ligne> rows;
    cvxPageDecoder::DecodePageHTML(u("<td class=t>Titre : <b>Alien</b></td><td> </td><td>  </td>a < b<br>fin"), rows);
    // A text line carries its own position counted from 0, and a tag line an empty number: "Alien"
    // is the fourth line and has "3". A cell with one blank gives a line, a cell with two gives
    // none. Text left over at the end of the page is kept and followed by a "<>" line.
    const QList<Ligne> expected{
        {"<td class=t>", ""}, {"Titre : ", "1"}, {"<b>", ""}, {"Alien", "3"}, {"</b>", ""},
        {"</td>", ""},        {"<td>", ""},      {" ", "7"},  {"</td>", ""},  {"<td>", ""},
        {"</td>", ""},        {"a ", "11"},      {"<b>", ""}, {"fin", "13"},  {"<>", ""},
    };
    // Fatal, since the loop below uses the same index in both lists.
    ASSERT_EQ(rows.size(), 15);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].texte, expected[i].texte) << "line " << i + 1;
        EXPECT_EQ(rows[i].numero, expected[i].numero) << "line " << i + 1;
    }
}

TEST(DecodePageHTML, WhereTheWalkStopsAndHowPiecesAreKept)
{
    struct Case
    {
        const char* page;
        QStringList lines;
    };
    // A ">" where a tag or text should begin ends the walk: "b" is lost in the first case, and the
    // second gives no line at all. Tabs vanish inside a tag, even between its name and an
    // attribute, but stay in text, while a "\r" inside text is dropped and joins "la" and "st".
    const Case cases[] = {
        {"<p>a</p>>b", {"<p>", "a", "</p>"}},
        {">x<b>", {}},
        {"", {}},
        {"<i>x", {"<i>", "x", "<>"}},
        {"<i>  ", {"<i>", ">"}},
        {"<td\tclass=x>", {"<tdclass=x>"}},
        {"\t<a\t<b>", {"<a<b>"}},
        {"<p>la\rst</p>", {"<p>", "last", "</p>"}},
        {"x\t<\tb\t>", {"x\t", "<b>"}},
    };
    for (const Case& c : cases) {
        QList<Ligne> rows;
        cvxPageDecoder::DecodePageHTML(u(c.page), rows);
        QStringList texts;
        for (const Ligne& row : rows)
            texts.append(row.texte);
        EXPECT_EQ(texts, c.lines) << c.page;
    }
}

TEST(DecodePageHTML, SecondPageGoesOnAfterTheRowsAlreadyThere)
{
    QList<Ligne> rows;
    cvxPageDecoder::DecodePageHTML(u("<b>un</b>"), rows);
    cvxPageDecoder::DecodePageHTML(u("<i>deux</i>"), rows);
    // The list is not cleared, and numbering continues with it: "deux" is the second line of its
    // own page but the fifth of the list, so it has "4". A caller wanting a fresh result must pass
    // an empty list.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1], (Ligne{"un", "1"}));
    EXPECT_EQ(rows[4], (Ligne{"deux", "4"}));
    EXPECT_EQ(rows[5], (Ligne{"</i>", ""}));
}

TEST(LocateEncoding, NamesFoundWhateverTheirCase)
{
    // An empty or unknown name falls back to UTF-8, so the result can be used without a null check
    // for these names.
    const std::pair<const char*, const char*> cases[] = {
        {"UTF-8", "UTF-8"},           {"utf-8", "UTF-8"},           {"", "UTF-8"},
        {"ISO-8859-1", "ISO-8859-1"}, {"iso-8859-1", "ISO-8859-1"}, {"windows-1252", "windows-1252"},
        {"no-such-charset", "UTF-8"},
    };
    for (const auto& [name, found] : cases)
        EXPECT_EQ(cvxPageDecoder::LocateEncoding(u(name))->name(), QByteArray(found)) << name;
}

TEST(ReadPage, PagesInTheScriptsEncodingAreReadAndCleaned)
{
    const QByteArray utf8 = "<p>Été &amp; crème brûlée €</p>\n";
    // The variable latin1 holds the ISO-8859-15 file; the ISO-8859-1 one is in iso.
    const QString latin1 = fileIn("ISO-8859-15", utf8, QStringLiteral("latin9.html"));
    const QString cp1252 = fileIn("WINDOWS-1252", utf8, QStringLiteral("cp1252.html"));
    // Leaves out the euro sign, which ISO-8859-1 does not have; iconv would end with an error on
    // it.
    const QString iso = fileIn("ISO-8859-1", "<p>Été &amp; crème brûlée</p>\n", QStringLiteral("latin1.html"));

    QString page;
    // An empty error means success. The same page variable serves every read, and the exact
    // comparisons show that each read replaces the earlier text. The final "\n" of the file comes
    // back as "\r" from the cleaning.
    ASSERT_TRUE(cvxPageDecoder::ReadPage(iso, QStringLiteral("iso-8859-1"), page).isEmpty());
    EXPECT_EQ(page, u("<p>Été & crème brûlée</p>\r"));
    ASSERT_TRUE(cvxPageDecoder::ReadPage(cp1252, QStringLiteral("windows-1252"), page).isEmpty());
    EXPECT_EQ(page, u("<p>Été & crème brûlée €</p>\r"));
    ASSERT_TRUE(cvxPageDecoder::ReadPage(latin1, QStringLiteral("ISO-8859-15"), page).isEmpty());
    EXPECT_EQ(page, u("<p>Été & crème brûlée €</p>\r"));

    // The same bytes read as UTF-8 are not the letters the page meant.
    ASSERT_TRUE(cvxPageDecoder::ReadPage(iso, QStringLiteral("UTF-8"), page).isEmpty());
    EXPECT_FALSE(page.contains(u("Été")));

    const cvxError error = cvxPageDecoder::ReadPage(cvxTest::tempPath(QStringLiteral("missing.html")), {}, page);
    // Here a missing file gives a code other than 0 together with a detail text, so either can be
    // used to detect the failure.
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.detail.isEmpty());
}
