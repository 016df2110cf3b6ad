/*
 * Writes small XML files to a temporary path and reads them through ReadXmlFile, once with the
 * reader left free to choose and once with XmlReaders::FullOnly. The records of both reads are
 * flattened to one-line strings by the shown() overloads, so a whole result is compared at once
 * and a mismatch prints as readable text. The outcome is checked apart from the records, because a
 * file that falls back to the general reader gives the right records and still isn't a quick read.
 * Later tests apply the same comparison to loans, to very deep nesting and to a file of several
 * megabytes.
 */
#include "cvxImportXml.h"

#include "cvxTestEnvironment.h"

#include <gtest/gtest.h>

using cvxImport::XmlRead;
using cvxImport::XmlReaders;
using cvxImport::XmlRecords;

namespace {

// "children|position:key=value;...|..." with the columns in their order, then the other keys
// sorted; a "\r" shows as "\\r".
QString shown(const XmlRecords<cvxImport::Film>& read)
{
    // The child count leads the string, so a node that gives no record still shows. A root holding
    // a text, a Film, an Other and a Film gives 4, with records at 2 and 4 only.
    QStringList parts{QString::number(read.children)};
    for (const auto& [position, film] : read.records) {
        QStringList fields;
        // hasColumn() tells a field that is absent from one that is there with an empty value. An
        // empty Note element prints nothing, while a TitreVF whose first node is an element prints
        // "TitreVF=".
        for (int i = 0; i < cvxImport::kFilmKeyCount; ++i)
            if (film.hasColumn(i))
                fields << cvxImport::FilmKeys()[size_t(i)] + u'=' + film.column(i);
        QStringList other = film.otherKeys().keys();
        // Sorting makes the string independent of the order in which the container hands out its
        // keys.
        other.sort();
        for (const QString& key : other)
            fields << key + u'=' + film.otherKeys().value(key);
        parts << QString::number(position) + u':' + fields.join(u';');
    }
    // The replacement runs on the joined string, so a CR shows in keys and values alike. Line
    // feeds are left as they are, which is why an expected value can hold a real "\n" but spells a
    // CR as a backslash and an r.
    return parts.join(u'|').replace(u'\r', QLatin1String("\\r"));
}

// Loans are read by key instead of by column, so all the keys are sorted together. A null text is
// spelled "<null>" because it would otherwise print just like an empty one.
QString shown(const XmlRecords<cvxImport::Loan>& read)
{
    QStringList parts{QString::number(read.children)};
    for (const auto& [position, loan] : read.records) {
        QStringList keys = loan.keys();
        keys.sort();
        QStringList fields;
        for (const QString& key : keys)
            fields << key + u'=' +
                          (loan.value(key).toString().isNull() ? QStringLiteral("<null>") : loan.value(key).toString());
        parts << QString::number(position) + u':' + fields.join(u';');
    }
    return parts.join(u'|');
}

const char* name(XmlRead how)
{
    switch (how) {
    case XmlRead::Failed:
        return "failed";
    case XmlRead::Quick:
        return "quick";
    case XmlRead::Full:
        return "full";
    }
    // Reached only by a value outside the enumerators. No row expects "?", so such a value fails
    // the comparison.
    return "?";
}

} // namespace

// The quick reader takes the plain files the export writes; any other file goes to the general
// reader, which reads it as before or refuses it. Each file gives the same records both ways.
TEST(XmlFile, QuickReaderTakesPlainFilesAndLeavesTheRest)
{
    const QString path = cvxTest::tempPath("quick.xml");
    // Positions count the nodes under the root from 1, not the records. A comment before the Film
    // moves it to 2, and the processing instruction named Film takes position 1 as a record
    // without fields, leaving the real Film at 2. When a key comes twice the last one wins: ID 1
    // then 2 gives "ID=2".
    const struct
    {
        // A QByteArray built from a bare literal stops at the first NUL, so the two rows with a
        // NUL inside pass their length, 18 and 23 bytes, to keep what follows it.
        QByteArray bytes;
        // The outcome expected when the reader is free to choose; the one for FullOnly is derived
        // from it in the loop.
        const char* how;
        QString films; // as shown(), empty for a failed read
    } cases[] = {
        // What the export writes: declaration, references, accents, a CR kept as a reference.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Films>\n<Film><ID>7</ID><TitreVF>Tom &amp; "
         "Jerry &lt;1&gt;</TitreVF><Acteurs>Ann&#13;Bob</Acteurs><Pays>Cor\xc3\xa9"
         "e</Pays><Genre>&#233;&#x4E2D;"
         "&#x1F600;</Genre><Note></Note><Extra>&quot;x&apos;</Extra></Film>\n</Cinovaxel_Films>\n",
         "quick",
         QString::fromUtf8(
             "1|1:ID=7;TitreVF=Tom & Jerry <1>;Genre=\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80;Pays=Cor\xc3\xa9"
             "e;Acteurs=Ann\\rBob;Extra=\"x'")},
        // Line ends read as LF; blank text, a no-break space included, is no node.
        {"<R>\r\n<Film><TitreVF>a\r\nb\rc</TitreVF><Genre>\xc2\xa0&#160; </Genre><Pays>&#32;</Pays></Film>"
         "<Film><ID>1</ID><ID>2</ID></Film></R>",
         "quick", "2|1:TitreVF=a\nb\nc|2:ID=2"},
        // An element first gives an empty value; text of the root and of a record counts as it
        // does in a document.
        {"<R>t<Film>x<TitreVF><b>y</b>z</TitreVF><Genre>g<i/></Genre></Film><Other/><Film/></R>", "quick",
         "4|2:TitreVF=;Genre=g|4:"},
        {"\xef\xbb\xbf<?xml version='1.0' encoding='ISO-8859-1' standalone='yes' ?><R><Film><ID>1</ID></Film></R>",
         "quick", "1|1:ID=1"},
        // Left to the general reader, read alike.
        {"<R><!-- c --><Film><TitreVF><![CDATA[ <a> ]]></TitreVF></Film></R>", "full", "2|2:TitreVF= <a> "},
        {"<R><?Film x?><Film a=\"1\"><ID>1</ID></Film></R>", "full", "2|1:|2:ID=1"},
        {"<!DOCTYPE R [<!ENTITY e \"ent\">]><R><Film><TitreVF>&e;x</TitreVF></Film></R>", "full", "1|1:TitreVF=entx"},
        {"<R><x:Film xmlns:x=\"u\"><ID>3</ID></x:Film><Film><Titre\xc3\xa9>1</Titre\xc3\xa9></Film></R>", "full",
         QString::fromUtf8("2|2:Titre\xc3\xa9=1")},
        {"<R><Film><ID>1</ID></Film></R><!--after-->", "full", "1|1:ID=1"},
        // A leading U+FEFF is a character of the value.
        {"<R><Film><TitreVF>\xef\xbb\xbfT</TitreVF><Extra>\xef\xbb\xbf\xef\xbb\xbfx</Extra></Film></R>", "quick",
         QString::fromUtf8("1|1:TitreVF=\xef\xbb\xbfT;Extra=\xef\xbb\xbf\xef\xbb\xbfx")},
        {"<R><Film><ID>&#0065;&#x10FFFF;\x7f</ID></Film></R>", "quick",
         QString::fromUtf8("1|1:ID=A\xf4\x8f\xbf\xbf\x7f")},
        // Refused, as the general reader refuses them, whatever pugixml would take.
        {"<R><Film/></R><R/>", "failed", {}},
        {"<R><Film/></R>text", "failed", {}},
        {"text<R><Film/></R>", "failed", {}},
        {"<R><Film>&nbsp;</Film></R>", "failed", {}},
        {"<R><Film>a & b</Film></R>", "failed", {}},
        {"<R><Film>&#65</Film></R>", "failed", {}},
        {"<R><Film>&#X41;</Film></R>", "failed", {}},
        {"<R><Film>&#1;</Film></R>", "failed", {}},
        {"<R><Film>&#xD800;</Film></R>", "failed", {}},
        {"<R><Film>&#xFFFE;</Film></R>", "failed", {}},
        {"<R><Film>&#x110000;</Film></R>", "failed", {}},
        {"<R><Film>&#99999999999999999999;</Film></R>", "failed", {}},
        {"<R><Film>a]]>b</Film></R>", "failed", {}},
        {"<R><Film>a\x01"
         "b</Film></R>",
         "failed",
         {}},
        {QByteArray("<R><Film/></R>\0<x>", 18), "failed", {}},
        {QByteArray("<R><Film>a\0b</Film></R>", 23), "failed", {}},
        {"<R><Film>\xef\xbf\xbf</Film></R>", "failed", {}},
        {"<R><Film a=\"1\" a=\"2\"/></R>", "failed", {}},
        {"<R><Film/ ></R>", "failed", {}},
        {"<R><Film></R>", "failed", {}},
        {" <?xml version=\"1.0\"?><R/>", "failed", {}},
        {"<R/>\n<?xml version=\"1.0\"?>", "failed", {}},
        {"<?xml version=\"1.1\"?><R/>", "failed", {}},
        {"<?xml version=\"1.0\" standalone=\"maybe\"?><R/>", "failed", {}},
        {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><R/>", "failed", {}},
        {"<?xml version=\"1.0\"encoding=\"UTF-8\"?><R/>", "failed", {}},
        {"<?xml version=\"1.0\" encoding=\"1x\"?><R/>", "failed", {}},
        {"<R><Film><TitreVF>Br\xe9sil</TitreVF></Film></R>", "failed", {}},
        {"", "failed", {}},
        {"  \n", "failed", {}},
    };
    for (const auto& c : cases) {
        // Bytes outside the excluded characters and the unreserved ones become %XX, so a control
        // byte or broken UTF-8 stays visible in a failure message, a 0x01 as "%01".
        const std::string label = c.bytes.toPercentEncoding(" <>/=\"'?!").toStdString();
        ASSERT_TRUE(cvxTest::writeFile(path, c.bytes));
        // Declared inside the loop so that a failed read can't pass or fail on records left by the
        // row before.
        XmlRecords<cvxImport::Film> any, full;
        const XmlRead howAny = cvxImport::ReadXmlFile(path, u"Film", any);
        const XmlRead howFull = cvxImport::ReadXmlFile(path, u"Film", full, XmlReaders::FullOnly);
        EXPECT_STREQ(name(howAny), c.how) << label;
        // The general reader has to refuse exactly the files refused with a free choice, and to
        // report "full" even for those the quick reader would take.
        EXPECT_STREQ(name(howFull), howAny == XmlRead::Failed ? "failed" : "full") << label;
        // A failed read must leave no children and no records, which shown() prints as "0".
        // Records gathered before the error was met would show here.
        EXPECT_EQ(shown(any), c.films.isEmpty() ? QStringLiteral("0") : c.films) << label;
        EXPECT_EQ(shown(full), shown(any)) << label;
    }
}

// Loans keep their keys as text; a field whose first node is an element holds a null text, both
// ways.
TEST(XmlFile, LoansBothWays)
{
    const QString path = cvxTest::tempPath("loans.xml");
    // The line ends between the elements add no children, so the count stays 1. IDFilm keeps its
    // zeros as "007" because nothing turns it into a number.
    ASSERT_TRUE(cvxTest::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Emprunts>\n"
                                         "<Emprunt><ID>1</ID><Emprunteur>Ann &amp; Bob</Emprunteur>"
                                         "<DateRetour><x/></DateRetour><IDFilm>007</IDFilm>"
                                         "<DateEmprunt>\xef\xbb\xbf"
                                         "2024</DateEmprunt></Emprunt>\n"
                                         "</Cinovaxel_Emprunts>\n"));
    // The literal is split after the \xbf because a hex escape takes in all the hex digits that
    // follow, and "2024" would become part of it.
    const QString expected = QString::fromUtf8("1|1:DateEmprunt=\xef\xbb\xbf"
                                               "2024;DateRetour=<null>;Emprunteur=Ann & Bob;ID=1;IDFilm=007");
    for (const XmlReaders readers : {XmlReaders::Any, XmlReaders::FullOnly}) {
        XmlRecords<cvxImport::Loan> loans;
        const XmlRead how = cvxImport::ReadXmlFile(path, u"Emprunt", loans, readers);
        EXPECT_EQ(how, readers == XmlReaders::Any ? XmlRead::Quick : XmlRead::Full);
        EXPECT_EQ(shown(loans), expected);
    }
    XmlRecords<cvxImport::Loan> loans;
    // A file that isn't there is reported as Failed, so a caller can tell it from a valid file
    // without loans.
    EXPECT_EQ(cvxImport::ReadXmlFile(cvxTest::tempPath("missing.xml"), u"Emprunt", loans), XmlRead::Failed);
    EXPECT_EQ(cvxImport::ReadXmlFile(cvxTest::tempPath(""), u"Emprunt", loans), XmlRead::Failed);
}

// A document nested deeper than any stack would hold is read without recursion, both ways.
TEST(XmlFile, DeepNestingReadsAlike)
{
    const QString path = cvxTest::tempPath("deep.xml");
    const int depth = 200000;
    // The "x" sits below 200,000 open elements, in about 1.4 million bytes of tags.
    const QByteArray bytes = "<R><Film><TitreVF>" + QByteArray("<a>").repeated(depth) + "x" +
                             QByteArray("</a>").repeated(depth) + "</TitreVF></Film></R>";
    ASSERT_TRUE(cvxTest::writeFile(path, bytes));
    XmlRecords<cvxImport::Film> any, full;
    EXPECT_EQ(cvxImport::ReadXmlFile(path, u"Film", any), XmlRead::Quick);
    EXPECT_EQ(cvxImport::ReadXmlFile(path, u"Film", full, XmlReaders::FullOnly), XmlRead::Full);
    // TitreVF is present but empty: its first node is an element, and the text at the bottom of
    // the nesting isn't gathered into the value.
    EXPECT_EQ(shown(any), "1|1:TitreVF=");
    EXPECT_EQ(shown(full), shown(any));
}

// A file of several megabytes, read into room of its own, gives every film, the last one whole.
TEST(XmlFile, LargeFileReadsAlike)
{
    const QString path = cvxTest::tempPath("large.xml");
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cinovaxel_Films>\n";
    const int films = 30000;
    for (int id = 1; id <= films; ++id)
        bytes += "<Film><ID>" + QByteArray::number(id) + "</ID><TitreVF>Film n\xc2\xb0 " + QByteArray::number(id) +
                 " &amp; co</TitreVF><Synopsis>" + QByteArray(100, 'x') + "&#13;" + QByteArray(50, 'y') +
                 "</Synopsis></Film>\n";
    bytes += "</Cinovaxel_Films>";
    // Guards the premise of the test. A film with a five-digit number takes 246 bytes, so 30,000
    // of them come to over 7.3 million, above the 5,242,880 asked for. With shorter films the test
    // would stop here instead of passing on a small file.
    ASSERT_GT(bytes.size(), 5 << 20);
    ASSERT_TRUE(cvxTest::writeFile(path, bytes));
    XmlRecords<cvxImport::Film> any, full;
    EXPECT_EQ(cvxImport::ReadXmlFile(path, u"Film", any), XmlRead::Quick);
    EXPECT_EQ(cvxImport::ReadXmlFile(path, u"Film", full, XmlReaders::FullOnly), XmlRead::Full);
    // An ASSERT, since last() below needs a list that isn't empty.
    ASSERT_EQ(any.records.size(), films);
    EXPECT_EQ(any.children, films);
    const cvxImport::Film& last = any.records.last().second;
    EXPECT_EQ(any.records.last().first, films);
    EXPECT_EQ(last.value("ID"), "30000");
    EXPECT_EQ(last.value("TitreVF"), QString::fromUtf8("Film n\xc2\xb0 30000 & co"));
    // The CR written as a reference comes back as a CR, unlike a raw one in the file, which would
    // be read as a line feed.
    EXPECT_EQ(last.value("Synopsis"), QString(100, u'x') + u'\r' + QString(50, u'y'));
    EXPECT_EQ(shown(any), shown(full));
}
