#include "cvxPlainText.h"
#include "cvxShownToolTip.h"

#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

// What a tooltip made by the helper shows is the text itself, whatever it holds: as Qt renders
// the tooltip's text, and in the tooltip Qt shows.
TEST(PlainText, ToolTipsShowTheTextAsItStands)
{
    const char* const cases[] = {
        "Alien",
        "<b>Big</b> <img src=\"file:///tmp/p.png\" width=200> <font size=7 color=red>Red</font>",
        "<p>a paragraph</p>",
        "Tom &amp; Jerry &lt;3 &nbsp;",
        "<!-- a comment --><script>alert(1)</script>",
        "  two  spaces  kept",
        "two lines\nof a log",
    };
    QLabel widget(QStringLiteral("hover"));
    widget.resize(200, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    for (const char* text : cases) {
        const QString original = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        const QString tip = cvxPlainText::toolTip(original);
        EXPECT_EQ(cvxTest::shownAsQtRendersIt(tip), original);
        widget.setToolTip(tip);
        EXPECT_EQ(cvxTest::toolTipAt(&widget, {10, 10}), original);
    }
    EXPECT_TRUE(cvxPlainText::toolTip(QString()).isEmpty()) << "no text, no tooltip";
}

// A text put into a line of a run's log keeps its letters, a path's separators and its spaces, and
// has its control and format characters written out, so that it makes one line read as written.
TEST(PlainText, InALineControlAndFormatCharactersAreWrittenOut)
{
    const struct
    {
        const char16_t* text;
        const char* line; // as UTF-8
    } cases[] = {
        {u"Été à Noël — 映画 🎬", "Été à Noël — 映画 🎬"},
        {u"C:\\Films\\a b/c.jpg", "C:\\Films\\a b/c.jpg"},
        {u"Two\nPoster Forged", "Two\\nPoster Forged"},
        {u"a\r\nb\tc\x1b[31m", "a\\r\\nb\\tc\\u001B[31m"},
        {u"no\u202Eturned", "no\\u202Eturned"},
        {u"mark\u200Fhere\u2066isolated\u2069", "mark\\u200Fhere\\u2066isolated\\u2069"},
        {u"zero\u200Bwidth\u2028line\u2029para\u0085next", "zero\\u200Bwidth\\u2028line\\u2029para\\u0085next"},
        {u"tag\U000E0041", "tag\\U000E0041"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(cvxPlainText::inLine(QString::fromUtf16(c.text)).toStdString(), std::string(c.line));
    }
}
