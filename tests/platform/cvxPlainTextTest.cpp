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
