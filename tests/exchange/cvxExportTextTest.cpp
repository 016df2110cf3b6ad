#include "cvxExportText.h"
#include "cvxQStringPrinter.h"

#include <gtest/gtest.h>

// Eight characters are looked at at once: a character to change is found at every place of a text
// of up to three runs of eight, first, last and at each run's edge, and the rest is left as it was;
// the XML text's UTF-8 is the same whether the text is plain ASCII or not.
TEST(ExportText, EveryPlaceOfATextIsLookedAt)
{
    const struct
    {
        const char16_t* what; // the character put at each place
        const char16_t* xml;  // what the XML text holds there
        const char16_t* csv0; // in a plain CSV field
        const char16_t* csv1; // in a multi-line field
        const char16_t* csv2; // in a list field
    } cases[] = {
        {u"&", u"&amp;", u"&", u"&", u"&"},
        {u"<", u"&lt;", u"<", u"<", u"<"},
        {u">", u"&gt;", u">", u">", u">"},
        {u"\r", u"&#13;", u"\r", u"\r", u", "},
        {u"\n", u"\n", u"\n", u"\r", u", "},
        {u"\t", u"\t", u"\t", u"\t", u"\t"},
        {u"\x01", u"", u"\x01", u"\x01", u"\x01"},
        {u"\f", u"", u" ", u" ", u" "},
        {u"\"", u"\"", u"\"\"", u"\"\"", u"\"\""},
        {u"\uFFFE", u"", u"\uFFFE", u"\uFFFE", u"\uFFFE"},
        {u"\uFFFD", u"\uFFFD", u"\uFFFD", u"\uFFFD", u"\uFFFD"},
        {u"\uE000", u"\uE000", u"\uE000", u"\uE000", u"\uE000"},
        {u"\xD800", u"", u"\xD800", u"\xD800", u"\xD800"},
        {u"\U0001F600", u"\U0001F600", u"\U0001F600", u"\U0001F600", u"\U0001F600"},
        {u"é", u"é", u"é", u"é", u"é"},
        {u"\x7F", u"\x7F", u"\x7F", u"\x7F", u"\x7F"},
        {u"\x80", u"\x80", u"\x80", u"\x80", u"\x80"},
        {u"\x1F", u"", u"\x1F", u"\x1F", u"\x1F"},
        {u" ", u" ", u" ", u" ", u" "},
    };
    for (const auto& c : cases)
        for (qsizetype length = 1; length <= 24; ++length)
            for (qsizetype at = 0; at < length; ++at) {
                const QString before(at, u'a');
                const QString after(length - at - 1, u'b');
                const QString text = before + QString::fromUtf16(c.what) + after;
                SCOPED_TRACE(text.toStdString());
                EXPECT_EQ(cvxExportText::XmlText(text), before + QString::fromUtf16(c.xml) + after);
                QByteArray utf8("x");
                cvxExportText::AjouterXmlUtf8(utf8, text);
                EXPECT_EQ(utf8, "x" + (before + QString::fromUtf16(c.xml) + after).toUtf8());
                const char16_t* const csv[] = {c.csv0, c.csv1, c.csv2};
                for (qint64 kind = 0; kind < 3; ++kind) {
                    EXPECT_EQ(cvxExportText::DB2CSV(text, kind, {}),
                              u'"' + before + QString::fromUtf16(csv[kind]) + after + u'"')
                        << kind;
                    QString line = QStringLiteral("x,");
                    cvxExportText::AjouterChampCSV(line, text, kind, {});
                    EXPECT_EQ(line, QStringLiteral("x,\"") + before + QString::fromUtf16(csv[kind]) + after + u'"');
                }
            }
}
