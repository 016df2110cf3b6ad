/*
 * Checks what three lists of progress and log lines paint and how they react to clicks, new lines
 * and tooltips. The paint tests run once in a light and once in a dark appearance: they fill a
 * list, grab its viewport as an image and compare single pixels with the colours expected for a
 * line's code and selection. This needs text made of solid blocks and a font without
 * anti-aliasing, set before the row is measured. The behaviour tests send mouse and help events to
 * the viewport and read the items back.
 */
#include "LBProcess.h"
#include "cvxDarkGrab.h"
#include "cvxLBProcessing.h"
#include "cvxLBTrace.h"
#include "cvxPictures.h"
#include "cvxProcessRun.h"
#include "cvxShownToolTip.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Solid blocks: their middle pixels carry the pen's colour exactly.
const QString kBlocks = QStringLiteral("\u2588\u2588\u2588\u2588");

// The colours are compared exactly, so a change of shade in a list has to be repeated here.
const QColor kBand(0x33, 0x6E, 0xBD);
const QColor kInfo(0x0F, 0x7F, 0xFE);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightLine(0xEE, 0xEE, 0xEE);
const QColor kDarkLine(0x33, 0x33, 0x33);

// The picture's pixel stays a QRgb because pictureMiddle returns one to compare it with.
struct Seen
{
    QColor text, separator, right;
    QRgb picture;
};

// What one row shows: the colour in the middle of its text, of its bottom line, at its right end
// (band or not), and the pixel in the middle of where a picture goes.
Seen look(QListWidget& list, int row, const QImage& shot)
{
    // The offsets follow the row's layout: a picture at the left edge, text from 20 pixels on.
    // Half the width of the blocks lands inside the text, and the bottom line is read 60 pixels
    // right of the centre. Row positions index the image directly, so the grab needs one image
    // pixel per widget unit.
    const QRect r = list.visualItemRect(list.item(row));
    const int advance = list.fontMetrics().horizontalAdvance(kBlocks);
    return {shot.pixelColor(r.left() + 20 + advance / 2, r.center().y()),
            shot.pixelColor(r.center().x() + 60, r.bottom()), shot.pixelColor(r.right() - 3, r.center().y()),
            shot.pixel(r.left() + 8, r.top() + 8)};
}

// Text without anti-aliasing, so that glyph pixels carry the pen's colour.
void plainFont(QWidget& list)
{
    QFont font = list.font();
    font.setStyleStrategy(QFont::NoAntialias);
    list.setFont(font);
}

// RGB32 has no transparency and reads back with alpha 255, so the value can equal a pixel of an
// opaque grab. The point (8, 8) is the one look() reads from the row's top left corner.
QRgb pictureMiddle(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_RGB32).pixel(8, 8);
}

// The parameter is true for dark. The appearance is a member, so it is in place before the test
// body creates its first widget and lasts until the test ends.
class Appearance : public ::testing::TestWithParam<bool>
{
protected:
    const cvxTest::Appearance appearance{GetParam()};
    [[nodiscard]] QColor line() const { return GetParam() ? kDarkLine : kLightLine; }
};

} // namespace

using ProcessListPaint = Appearance;

TEST_P(ProcessListPaint, RowsByCodeAndSelection)
{
    // Read inside the test, after the appearance is set, since the usual text colour differs
    // between light and dark.
    const QColor normal = QListWidget().palette().color(QPalette::Text);
    // Codes 1 and 2 keep their own text colour when selected, while the others turn white to be
    // read on the band. Code 4 has no picture, and neither has 7, which is treated like it.
    const struct
    {
        qint64 code;
        bool selected;
        QColor text;
        QPixmap picture; // null: none
    } cases[] = {
        {0, false, normal, cvxPictures::ProcessAlert()},
        {0, true, kWhite, cvxPictures::ProcessAlert()},
        {1, false, kInfo, cvxPictures::ProcessInfo()},
        {1, true, kInfo, cvxPictures::ProcessInfo()},
        {2, false, kRed, cvxPictures::ProcessError()},
        {2, true, kRed, cvxPictures::ProcessError()},
        {3, false, normal, cvxPictures::ProcessOK()},
        {3, true, kWhite, cvxPictures::ProcessOK()},
        {4, false, normal, QPixmap()},
        {4, true, kWhite, QPixmap()},
        {7, false, normal, QPixmap()},
        {7, true, kWhite, QPixmap()},
    };
    for (const auto& c : cases) {
        LBProcess list;
        list.resize(300, 120);
        plainFont(list);
        list.AddLine(kBlocks, c.code);
        list.AddLine(QStringLiteral("next"), Process::None);
        if (c.selected)
            list.setCurrentRow(0);
        list.show();
        // The viewport is grabbed, not the whole list, because visualItemRect gives positions in
        // the viewport; the frame would shift them.
        const QImage shot = cvxTest::grab(list.viewport());
        const Seen seen = look(list, 0, shot);
        const std::string label = std::to_string(c.code) + (c.selected ? " selected" : "");
        EXPECT_EQ(seen.text, c.text) << label;
        // Here the band of a selected row covers its bottom line as well.
        EXPECT_EQ(seen.separator, c.selected ? kBand : line()) << label;
        EXPECT_EQ(seen.right, c.selected ? kBand : list.palette().color(QPalette::Base)) << label;
        // Without a picture, its place has to show the same background as the row's right end,
        // band or not.
        if (c.picture.isNull())
            EXPECT_EQ(QColor(seen.picture), seen.right) << label << ": no picture";
        else
            EXPECT_EQ(seen.picture, pictureMiddle(c.picture)) << label;
        if (c.code == 2 && c.selected)
            cvxTest::grabToPng(&list, QStringLiteral("LBProcess-error-selected-%1").arg(GetParam() ? "dark" : "light"));
    }
}

TEST_P(ProcessListPaint, PublishingRowsByKindIgnoreTheSelectionForText)
{
    const QColor normal = QListWidget().palette().color(QPalette::Text);
    // The kinds are numbered differently from the codes of LBProcess: 1 is OK and 3 is information
    // here, the other way round there. AddLine also takes the kind first and the text second.
    // Kinds outside 1 to 4 get the usual colour and no picture.
    const struct
    {
        qint64 kind;
        QColor text;
        QPixmap picture;
    } cases[] = {
        {0, normal, QPixmap()},
        {1, normal, cvxPictures::cvxLBProcess_icon_ok()},
        {2, kRed, cvxPictures::cvxLBProcess_icon_ko()},
        {3, kInfo, cvxPictures::cvxLBProcess_icon_info()},
        {4, normal, cvxPictures::cvxLBProcess_icon_alert()},
        {-1, normal, QPixmap()},
        {5, normal, QPixmap()},
    };
    for (const auto& c : cases) {
        for (const bool selected : {false, true}) {
            cvxLBProcessing list;
            list.resize(300, 120);
            plainFont(list);
            list.AddLine(c.kind, kBlocks);
            list.AddLine(0, QStringLiteral("next"));
            if (selected)
                list.setCurrentRow(0);
            list.show();
            const QImage shot = cvxTest::grab(list.viewport());
            const Seen seen = look(list, 0, shot);
            const std::string label = std::to_string(c.kind) + (selected ? " selected" : "");
            EXPECT_EQ(seen.text, c.text) << label;
            EXPECT_EQ(seen.separator, line()) << label << ": every row keeps its line";
            EXPECT_EQ(seen.right, selected ? kBand : list.palette().color(QPalette::Base)) << label;
            if (c.picture.isNull())
                EXPECT_EQ(QColor(seen.picture), seen.right) << label;
            else
                EXPECT_EQ(seen.picture, pictureMiddle(c.picture)) << label;
            EXPECT_EQ(cvxTest::shownAsQtRendersIt(list.item(0)->toolTip()), kBlocks);
            // This role holds a translated number, not the kind: an error gives 2, information 1,
            // the rest 0. These are the numbers cvxLBTrace paints red and blue.
            EXPECT_EQ(list.item(0)->data(Qt::UserRole + 1).toLongLong(), c.kind == 2 ? 2 : c.kind == 3 ? 1 : 0);
        }
    }
    // A sample for the screenshot, with the error row selected to show red text on the band;
    // nothing is asserted about it.
    cvxLBProcessing list;
    list.resize(300, 120);
    list.AddLine(3, QStringLiteral("Start of publishing"));
    list.AddLine(1, QStringLiteral("Server answers"));
    list.AddLine(2, QStringLiteral("Request failed"));
    list.AddLine(4, QStringLiteral("Nothing to publish"));
    list.setCurrentRow(2);
    cvxTest::grabToPng(&list, QStringLiteral("cvxLBProcessing-%1").arg(GetParam() ? "dark" : "light"));
}

TEST_P(ProcessListPaint, LogLinesByKindAndSelection)
{
    const QColor normal = QListWidget().palette().color(QPalette::Text);
    // Unlike in the two lists above, a selected log line turns white even when it is an error or
    // information.
    const struct
    {
        qint64 kind;
        bool selected;
        QColor text;
    } cases[] = {
        {0, false, normal}, {1, false, kInfo}, {2, false, kRed},
        {7, false, normal}, {2, true, kWhite}, {1, true, kWhite},
    };
    for (const auto& c : cases) {
        cvxLBTrace list;
        list.resize(300, 120);
        plainFont(list);
        list.AddLine(c.kind, kBlocks);
        list.AddLine(0, QStringLiteral("next"));
        if (c.selected)
            list.setCurrentRow(0);
        list.show();
        const QImage shot = cvxTest::grab(list.viewport());
        const QRect r = list.visualItemRect(list.item(0));
        // The search starts one block's width into the row and tries up to 20 pixels, so the test
        // does not depend on the exact left margin of the text. One pixel of the right colour is
        // enough.
        const int x = r.left() + list.fontMetrics().horizontalAdvance(QStringLiteral("\u2588"));
        bool found = false;
        for (int dx = 0; dx < 20 && !found; ++dx)
            found = shot.pixelColor(x + dx, r.center().y()) == c.text;
        EXPECT_TRUE(found) << c.kind << (c.selected ? " selected" : "");
    }
    cvxLBTrace list;
    list.resize(400, 120);
    list.AddLine(1, QStringLiteral("2024-03-05 14:07:09 : Start"));
    list.AddLine(0, QStringLiteral("12 movie(s) exported"));
    list.AddLine(2, QStringLiteral("2024-03-05 14:07:10 : No movie to export!"));
    cvxTest::grabToPng(&list, QStringLiteral("cvxLBTrace-%1").arg(GetParam() ? "dark" : "light"));
}

// The names end up in the test's own name, as in
// LightAndDark/ProcessListPaint.LogLinesByKindAndSelection/Dark.
INSTANTIATE_TEST_SUITE_P(LightAndDark, ProcessListPaint, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Dark" : "Light"; });

// A line too long for the list ends in "..." and shows whole, as plain text, in its tooltip; one that
// fits has none.
TEST(ProcessListBehaviour, ALineCutAtTheEdgeShowsWholeInItsTooltip)
{
    LBProcess messages;
    messages.resize(300, 100);
    messages.show();
    const QString line =
        QStringLiteral("Unable to read <b>/media/films/Le_titre_tres_long_du_film (2024)/poster.jpg</b> & more");
    messages.AddLine(QStringLiteral("short"), Process::OK);
    messages.AddLine(line, Process::Error);
    cvxTest::grabToPng(&messages, QStringLiteral("LBProcess-long-line"));
    // A null text means that no tooltip may appear. That row comes first, before this test has
    // brought up a tooltip of its own.
    const struct
    {
        int row;
        const char* shown;
    } rows[] = {{0, nullptr},
                {1, "Unable to read <b>/media/films/Le_titre_tres_long_du_film (2024)/poster.jpg</b> & more"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QToolTip::hideText();
        const QPoint at = messages.visualItemRect(messages.item(r.row)).center();
        // The event carries the position twice, in the viewport and on the screen. sendEvent
        // delivers it at once, so the tooltip can be checked on the next line without waiting for
        // the mouse to rest.
        QHelpEvent ask(QEvent::ToolTip, at, messages.viewport()->mapToGlobal(at));
        QApplication::sendEvent(messages.viewport(), &ask);
        ASSERT_EQ(QToolTip::isVisible(), r.shown != nullptr);
        if (r.shown) {
            // The tooltip's text is rendered as HTML and read back as plain text. Had the line
            // been put in unescaped, its <b> tags would be taken as markup and be missing from the
            // result.
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            EXPECT_EQ(shown.toPlainText().toStdString(), r.shown);
        }
    }
    QToolTip::hideText();
}

// A line of a run's log names films and files: its tooltip shows it as it stands, markup and all.
TEST(ProcessListBehaviour, ToolTipsShowALineAsItStands)
{
    const QString line = QStringLiteral("Imported: <b>Big</b> <img src=\"file:///tmp/p.png\" width=200> "
                                        "<font size=7 color=red>Red</font> &amp; more");
    // Adding a line and rewriting the last one both have to set the tooltip, so the same text goes
    // through each way.
    for (const bool updated : {false, true}) {
        SCOPED_TRACE(updated ? "the last line rewritten" : "a line added");
        cvxLBProcessing list;
        list.resize(400, 120);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.AddLine(1, updated ? QStringLiteral("Starting") : line);
        if (updated)
            list.UpdateLastLine(line);
        EXPECT_EQ(cvxTest::toolTipAt(list.viewport(), list.visualItemRect(list.item(0)).center()), line);
    }
}

TEST(ProcessListBehaviour, ClicksAndScrolling)
{
    LBProcess messages;
    messages.resize(300, 100);
    messages.show();
    for (int i = 0; i < 30; ++i)
        messages.AddLine(QStringLiteral("line %1").arg(i), i % 5);
    // A row is selected by code first; otherwise the empty selection after the click would prove
    // nothing.
    messages.setCurrentRow(3);
    ASSERT_EQ(messages.selectedItems().size(), 1);
    QTest::mouseClick(messages.viewport(), Qt::LeftButton, {}, messages.visualItemRect(messages.item(29)).center());
    EXPECT_TRUE(messages.selectedItems().isEmpty()) << "a click leaves no row selected";

    // Scrolled up by the user, the next line still comes into view.
    messages.verticalScrollBar()->setValue(0);
    messages.AddLine(QStringLiteral("newest"), Process::OK);
    // Pending events run before the position is read, so scrolling or layout that was put off is
    // done by then.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.viewport()->rect().contains(messages.visualItemRect(messages.item(30))));

    // The last row's text changes, its code stays; an empty list ignores it.
    messages.UpdateLastLine(QStringLiteral("replaced"));
    EXPECT_EQ(messages.item(30)->text(), QStringLiteral("replaced"));
    // Row 30 is the 31st line, added as OK. The new text must not reset its code, nor touch row 29
    // above it.
    EXPECT_EQ(messages.item(30)->data(LBProcess::kTagRole).toLongLong(), Process::OK);
    EXPECT_EQ(messages.item(29)->text(), QStringLiteral("line 29"));
    LBProcess empty;
    empty.UpdateLastLine(QStringLiteral("nothing"));
    EXPECT_EQ(empty.count(), 0);

    cvxLBProcessing publishing;
    publishing.resize(300, 100);
    publishing.show();
    for (int i = 0; i < 30; ++i)
        publishing.AddLine(i % 5, QStringLiteral("step %1").arg(i));
    // The same check as for the messages, but without running pending events: here the new line
    // has to be in view as soon as AddLine returns.
    publishing.verticalScrollBar()->setValue(0);
    publishing.AddLine(3, QStringLiteral("newest"));
    EXPECT_TRUE(publishing.viewport()->rect().contains(publishing.visualItemRect(publishing.item(30))));
    QTest::mouseClick(publishing.viewport(), Qt::LeftButton, {},
                      publishing.visualItemRect(publishing.item(30)).center());
    EXPECT_EQ(publishing.currentRow(), 30) << "a click selects";
    publishing.UpdateLastLine(QStringLiteral("replaced"));
    EXPECT_EQ(cvxTest::shownAsQtRendersIt(publishing.item(30)->toolTip()), QStringLiteral("replaced"))
        << "the shown text changes too";
    // This role holds the kind as it was given, 3, and a new text leaves it alone.
    EXPECT_EQ(publishing.item(30)->data(cvxLBProcessing::kKindRole).toLongLong(), 3);
    cvxLBProcessing none;
    none.UpdateLastLine(QStringLiteral("nothing"));
    EXPECT_EQ(none.count(), 0);
}
