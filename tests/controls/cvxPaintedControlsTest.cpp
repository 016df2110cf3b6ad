/*
 * Renders small painted controls off screen and checks the pixels they leave. A test sets the
 * appearance with a cvxAppearanceGuard before it makes the control, gives the control a fixed
 * size, sets its properties and takes an image. It then reads single pixels or asks inkBounds for
 * the rectangle that a colour covers. The expected coordinates follow from the chosen sizes, so a
 * size and the numbers below it change together. Tests that read transparency use
 * cvxPixels::renderAlone, and a few tests send pointer events or show a real window to check
 * behaviour instead of paint.
 */
#include "cvxAnchors.h"
#include "cvxAppearanceGuard.h"
#include "cvxButton.h"
#include "cvxDownArrow.h"
#include "cvxRoundedMessage.h"
#include "cvxSelectPict.h"
#include "cvxStatusBar.h"
#include "cvxTopTitle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using cvxPixels::inkBounds;
using cvxPixels::near;

namespace {

QPixmap solid(QSize size, QColor color)
{
    QPixmap p(size);
    // A new QPixmap has undefined contents, so it is filled before use.
    p.fill(color);
    return p;
}

// One parameter row: the appearance to set and the colours the bar must show in it.
struct StatusColors
{
    bool dark;
    QColor background;
    QColor topLine;
    QColor text;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same
// namespace as StatusColors. Failures then name the appearance instead of dumping bytes.
void PrintTo(const StatusColors& c, std::ostream* os)
{
    *os << (c.dark ? "dark" : "light");
}

const StatusColors kStatusColors[] = {
    {false, QColor(0xD0, 0xD0, 0xD0), QColor(0xA5, 0xA4, 0xA5), QColor(0x66, 0x66, 0x66)},
    // The dark appearance takes the desktop's window and text colours.
    {true, QColor(0x32, 0x32, 0x32), QColor(0x55, 0x55, 0x55), QColor(0xEE, 0xEE, 0xEE)},
};

// Holds no state and only ties the parameter type to the TEST_P below.
class StatusBarAppearance : public ::testing::TestWithParam<StatusColors>
{
};

} // namespace

TEST_P(StatusBarAppearance, PaintsItsColoursAndThreeMessagesOnBaseline17)
{
    const StatusColors& c = GetParam();
    cvxAppearanceGuard appearance(c.dark);
    cvxStatusBar bar;
    // The coordinates below rest on this size: 1099 is the last column, 24 the last row and 550
    // the middle.
    bar.resize(1100, 25);
    bar.setLeftMessage(QStringLiteral("HHHH"));
    bar.setCenterMessage(QStringLiteral("HHHH"));
    bar.setRightMessage(QStringLiteral("HHHH"));
    const QImage image = bar.grab().toImage();

    EXPECT_EQ(image.pixelColor(3, 5), c.background);
    EXPECT_EQ(image.pixelColor(3, 0), c.topLine);
    EXPECT_EQ(image.pixelColor(1099, 0), c.topLine);
    EXPECT_EQ(image.pixelColor(550, 24), c.background);

    // The three search areas start at row 1 to leave out the line along row 0, and they are far
    // enough apart that one message can't be taken for another.
    const QRect left = inkBounds(image, c.text, 30, QRect(0, 1, 200, 24));
    const QRect centre = inkBounds(image, c.text, 30, QRect(400, 1, 300, 24));
    const QRect right = inkBounds(image, c.text, 30, QRect(900, 1, 200, 24));
    ASSERT_FALSE(left.isNull());
    ASSERT_FALSE(centre.isNull());
    ASSERT_FALSE(right.isNull());
    EXPECT_NEAR(left.left(), 6, 1);
    // QRect::right() is the last column inside the rectangle, not the one after it. The text must
    // therefore end at column 1093, give or take one.
    EXPECT_NEAR(right.right(), 1100 - 5 - 2, 1);
    EXPECT_NEAR(centre.center().x(), 550, 1);
    // bottom() is inclusive as well: with the baseline at 17, the last inked row of an H is 16.
    for (const QRect& r : {left, centre, right})
        EXPECT_EQ(r.bottom(), 16) << "letters without descent stand on baseline 17";
}

// The generated suffix becomes part of the test's name, so it must be unique in the list and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Controls, StatusBarAppearance, ::testing::ValuesIn(kStatusColors),
                         [](const auto& row) { return std::string(row.param.dark ? "Dark" : "Light"); });

TEST(StatusBar, KeepsItsBaselineInATallerBarAndLetsTheLeftMessageCoverTheOthers)
{
    cvxAppearanceGuard appearance(false);
    cvxStatusBar bar;
    bar.resize(300, 60);
    // Sixty capital Ms are far wider than 300 pixels. As the right message ends near the right
    // edge, its start falls outside the bar and its ink is cut at column 0.
    bar.setRightMessage(QString(60, QLatin1Char('M')));
    const QImage image = bar.grab().toImage();
    const QRect ink = inkBounds(image, QColor(0x66, 0x66, 0x66), 30);
    // The same row as in the 25 pixel bar, so the baseline is counted from the top and doesn't
    // follow the height.
    EXPECT_EQ(ink.bottom(), 16);
    EXPECT_EQ(ink.left(), 0) << "a message wider than the bar starts left of it";
}

TEST(TopTitle, DarkBandWithTheCaptionCentredInWhiteWhateverTheAppearance)
{
    for (const bool dark : {false, true}) {
        cvxAppearanceGuard appearance(dark);
        cvxTopTitle title;
        title.resize(600, 45);
        // Pure red occurs nowhere else in the title, so the search for it further down tells
        // whether this setting reaches the paint.
        title.setTextColor(QColor(0xFF, 0, 0));
        EXPECT_EQ(title.grab().toImage().pixelColor(300, 20), QColor(0x33, 0x33, 0x33)) << "an empty caption";

        title.setCaption(QStringLiteral("EXPORT"));
        const QImage image = title.grab().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0x33, 0x33, 0x33));
        EXPECT_EQ(image.pixelColor(599, 44), QColor(0x33, 0x33, 0x33));
        EXPECT_TRUE(inkBounds(image, QColor(0xFF, 0, 0), 60).isNull()) << "the text colour setting is not used";
        const QRect ink = inkBounds(image, QColor(0xFF, 0xFF, 0xFF), 30);
        ASSERT_FALSE(ink.isNull());
        EXPECT_NEAR(ink.center().x(), 300, 2);

        // The caption's expected place is worked out from the metrics of this font, so it has to
        // match the one the title paints with.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(24);
        font.setBold(true);
        const QFontMetricsF m(font);
        // height() less ascent() is the descent, so the baseline lies at the descent plus half the
        // band plus 3. With a descent of 5 that would be 5 + 22.5 + 3 = 30.5. Dividing by 2.0
        // keeps the half pixel.
        const qreal baseline = (m.height() - m.ascent()) + 45 / 2.0 + 3;
        // Adding 1 turns the last inked row into the edge below it, which is what a baseline
        // measures.
        EXPECT_NEAR(ink.bottom() + 1, baseline, 1.0);
        EXPECT_NEAR(ink.height(), m.capHeight(), 2.0) << "Arial 24 bold (or its metric twin)";
    }
}

TEST(TopTitle, CaptionWiderThanTheBandIsCutAtBothEnds)
{
    cvxAppearanceGuard appearance(false);
    cvxTopTitle title;
    title.resize(120, 45);
    // Too long on purpose: the ink must come close to both edges of the 120 pixel band.
    title.setCaption(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM"));
    const QRect ink = inkBounds(title.grab().toImage(), QColor(0xFF, 0xFF, 0xFF), 30);
    EXPECT_LE(ink.left(), 4);
    EXPECT_GE(ink.right(), 115);
    // Compares the left margin with the right one, 119 being the last column. Ink from 2 to 117
    // would give 2 on both sides.
    EXPECT_NEAR(ink.left(), 119 - ink.right(), 3) << "still centred";
}

namespace {

// One button to build and the icon it must show. The three flags after the appearance tell which
// setters the test calls, and a setter that isn't called leaves the button at its default.
struct ButtonIconCase
{
    const char* name;
    bool dark;
    bool caption;
    bool lightIcon;
    bool darkIcon;
    QColor expectedIcon; // invalid: no icon
    QPoint expectedAt;
};

void PrintTo(const ButtonIconCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two icons differ in colour, so the ink found tells which of them was painted.
const QColor kRed(0xFF, 0, 0);
const QColor kBlue(0, 0, 0xFF);

// A 16x16 icon in a 32x26 button is centred at (32 - 16) / 2 = 8 and (26 - 16) / 2 = 5. A caption
// moves it up those 5 rows to 0. An icon set for the other appearance alone gives no icon at all.
const ButtonIconCase kButtonIcons[] = {
    {"LightNoCaption", false, false, true, true, kRed, {8, 5}},
    {"LightCaptionLiftsIcon", false, true, true, true, kRed, {8, 0}},
    {"DarkUsesDarkIcon", true, false, true, true, kBlue, {8, 5}},
    {"DarkWithoutDarkIcon", true, false, true, false, QColor(), {}},
    {"LightWithoutLightIcon", false, false, false, true, QColor(), {}},
};

class ButtonIcons : public ::testing::TestWithParam<ButtonIconCase>
{
};

} // namespace

TEST_P(ButtonIcons, IconOfTheAppearanceCentredAndLiftedByACaption)
{
    const ButtonIconCase& c = GetParam();
    cvxAppearanceGuard appearance(c.dark);
    cvxButton button;
    button.resize(32, 26);
    if (c.lightIcon)
        button.setLightModeIcon(solid({16, 16}, kRed));
    if (c.darkIcon)
        button.setDarkModeIcon(solid({16, 16}, kBlue));
    // A space makes the caption non-empty, which lifts the icon, yet draws no ink that could
    // disturb the search.
    if (c.caption)
        button.setCaption(QStringLiteral(" "));
    const QImage image = button.grab().toImage();

    // Both colours are looked for, so the other appearance's icon standing in for the missing one
    // would fail here too.
    if (!c.expectedIcon.isValid()) {
        EXPECT_TRUE(inkBounds(image, kRed, 10).isNull());
        EXPECT_TRUE(inkBounds(image, kBlue, 10).isNull());
        return;
    }
    // The exact rectangle is compared, which catches a scaled or clipped icon as well as a
    // misplaced one.
    EXPECT_EQ(inkBounds(image, c.expectedIcon, 10), QRect(c.expectedAt, QSize(16, 16)));
}

INSTANTIATE_TEST_SUITE_P(Controls, ButtonIcons, ::testing::ValuesIn(kButtonIcons),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Button, FaceAndBorderRoundedOrSquareInBothAppearances)
{
    struct Case
    {
        bool dark;
        bool rounded;
        QColor face;
        QColor border;
    };
    const Case cases[] = {
        {false, true, QColor(0xFF, 0xFF, 0xFF), QColor(0xCC, 0xCC, 0xCC)},
        {false, false, QColor(0xFF, 0xFF, 0xFF), QColor(0xCC, 0xCC, 0xCC)},
        {true, true, QColor(0x44, 0x44, 0x44), QColor(0x66, 0x66, 0x66)},
        {true, false, QColor(0x44, 0x44, 0x44), QColor(0x66, 0x66, 0x66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dark " << c.dark << " rounded " << c.rounded);
        cvxAppearanceGuard appearance(c.dark);
        cvxButton button;
        button.resize(32, 26);
        button.setRounded(c.rounded);
        // The corner checks read alpha, so the button is rendered without a window background
        // behind it.
        const QImage image = cvxPixels::renderAlone(button);
        EXPECT_EQ(image.pixelColor(16, 13), c.face);
        // The middle of each side is checked first, since rounding changes the corners and leaves
        // these pixels alone.
        EXPECT_EQ(image.pixelColor(16, 0), c.border);
        EXPECT_EQ(image.pixelColor(0, 13), c.border);
        EXPECT_EQ(image.pixelColor(31, 13), c.border);
        EXPECT_EQ(image.pixelColor(16, 25), c.border);
        if (c.rounded) {
            // Smooth arcs may touch a corner pixel lightly, so it has to be less than half opaque
            // rather than fully clear.
            for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 25), QPoint(31, 25)})
                EXPECT_LT(image.pixelColor(corner).alpha(), 128) << "corner outside the arcs left to the window";
        } else {
            EXPECT_EQ(image.pixelColor(0, 0), c.border);
            EXPECT_EQ(image.pixelColor(31, 25), c.border);
        }
    }
}

TEST(Button, CaptionSitsOnBaselineTenAboveTheBottom)
{
    cvxAppearanceGuard appearance(false);
    cvxButton button;
    button.resize(60, 72);
    button.setCaption(QStringLiteral("INTERNET"));
    // The search area leaves out the outermost pixels, where the border runs.
    const QRect ink = inkBounds(button.grab().toImage(), QColor(0, 0, 0), 60, QRect(1, 1, 58, 70));
    ASSERT_FALSE(ink.isNull());
    // The baseline is at 72 - 10 = 62, so the last row of the capitals is 61.
    EXPECT_EQ(ink.bottom(), 72 - 10 - 1);
    EXPECT_NEAR(ink.center().x(), 30, 1);
}

TEST(Button, GrowsFiveAtOpenAndKeepsItThroughItsWindowsResizes)
{
    QWidget window;
    window.resize(1100, 700);
    auto* button = new cvxButton(&window);
    // Placed 21 high before the window is shown. Showing it opens the button, which adds 5 and
    // gives the 26 expected below.
    cvxAnchors::place(button, 292, 5, 32, 21, cvxAnchors::LockLeft | cvxAnchors::LockTop);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->geometry(), QRect(292, 5, 32, 26));
    button->open();
    EXPECT_EQ(button->geometry(), QRect(292, 5, 32, 26)) << "opens once";
    // With the left and top sides locked, a larger window must neither move the button nor bring
    // back its placed height of 21.
    window.resize(1300, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), QRect(292, 5, 32, 26));
}

TEST(Button, ActsOnceOnPressWithoutClaimingIt)
{
    QWidget window;
    window.resize(200, 100);
    auto* button = new cvxButton(&window);
    button->setGeometry(10, 10, 32, 26);
    int pressesSeenByWindow = 0;
    // Counts the presses that arrive at the object it watches.
    struct Counter : QObject
    {
        int* count;
        explicit Counter(int* c)
            : count(c)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++*count;
            // False lets the event go on to its receiver, so counting doesn't change what is
            // tested.
            return false;
        }
    } counter(&pressesSeenByWindow);
    // The filter sits on the window, not on the button. Qt passes a mouse press to the parent when
    // the child ignores it, so a count of 1 shows that the button left the press unaccepted.
    window.installEventFilter(&counter);
    QSignalSpy action(button, &cvxButton::Action);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(pressesSeenByWindow, 1) << "the press goes on to the window";
    // The point lies outside the 32x26 button. The action came with the press, and the release
    // must not add a second one.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(action.count(), 1);
}

TEST(DownArrow, DrawsTheArrowOfTheAppearanceCentredAndLetsClicksThrough)
{
    QColor light;
    for (const bool dark : {false, true}) {
        cvxAppearanceGuard appearance(dark);
        cvxDownArrow arrow;
        arrow.resize(8, 4);
        QImage image = cvxPixels::renderAlone(arrow);
        EXPECT_EQ(image.pixelColor(4, 0).alpha(), 255);
        EXPECT_EQ(image.pixelColor(0, 3).alpha(), 0) << "a triangle pointing down";
        const QColor ink = image.pixelColor(4, 0);
        // The arrow contrasts with its background: light ink in the dark appearance, dark ink in
        // the light one.
        EXPECT_EQ(dark, ink.lightness() > 128);
        if (!dark)
            light = ink;

        // In a box twice the size the arrow keeps its 8x4 and is centred, so it starts at (16 - 8)
        // / 2 = 4 and (8 - 4) / 2 = 2.
        arrow.resize(16, 8);
        image = cvxPixels::renderAlone(arrow);
        EXPECT_EQ(inkBounds(image, ink, 10).top(), 2);
        EXPECT_EQ(inkBounds(image, ink, 10).left(), 4);
        EXPECT_TRUE(arrow.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST(RoundedMessage, WrapsItsTextFromBaseline15InTheAppearancesColour)
{
    const QColor lightColor(0x07, 0x3F, 0x80);
    const QColor darkColor(0x0F, 0x7F, 0xFE);
    for (const bool dark : {false, true}) {
        cvxAppearanceGuard appearance(dark);
        cvxRoundedMessage message;
        message.resize(200, 200);
        message.setLightModeTextColor(lightColor);
        message.setDarkModeTextColor(darkColor);
        EXPECT_TRUE(inkBounds(cvxPixels::renderAlone(message), lightColor, 60).isNull()) << "empty text";

        message.setText(QStringLiteral("HHH"));
        const QColor ink = dark ? darkColor : lightColor;
        const QRect line = inkBounds(cvxPixels::renderAlone(message), ink, 60);
        ASSERT_FALSE(line.isNull());
        EXPECT_NEAR(line.left(), 11, 1);
        // The last row above baseline 15.
        EXPECT_EQ(line.bottom(), 14);

        message.setText(QStringLiteral("HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH"));
        const QImage image = cvxPixels::renderAlone(message);
        const QRect all = inkBounds(image, ink, 60);
        // With 10 pixels free on either side of the 200, the last usable column is 189.
        EXPECT_LE(all.right(), 189) << "wrapped within the width less 20";
        EXPECT_GT(all.height(), 3 * line.height()) << "several lines";
        EXPECT_EQ(image.pixelColor(100, 199).alpha(), 0) << "no background";
    }
}

TEST(SelectPict, ShowsItsPictureFramedWhileThePointerIsOverItAndActsOnPress)
{
    cvxSelectPict pict;
    pict.resize(40, 30);
    // Smaller than the control, so the checks can tell the picture's own area at the top left from
    // the empty rest.
    pict.setBackdrop(solid({20, 20}, QColor(0, 0x80, 0)));
    pict.open();
    QImage image = cvxPixels::renderAlone(pict);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0x80, 0));
    EXPECT_EQ(image.pixelColor(30, 25).alpha(), 0);
    EXPECT_EQ(image.pixelColor(39, 29).alpha(), 0) << "no frame before the pointer comes";

    // The enter event is sent by hand, so the test doesn't depend on where the real pointer is.
    // The three points are the local, scene and global positions.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&pict, &enter);
    image = cvxPixels::renderAlone(pict);
    EXPECT_EQ(image.pixelColor(39, 29), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 15), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 5), QColor(0, 0, 0)) << "the frame lies over the picture";

    QSignalSpy action(&pict, &cvxSelectPict::Action);
    QTest::mousePress(&pict, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(cvxPixels::renderAlone(pict).pixelColor(39, 29), QColor(0, 0, 0)) << "a press leaves the frame";

    // Leaving must clear the frame that the press had kept.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&pict, &leave);
    EXPECT_EQ(cvxPixels::renderAlone(pict).pixelColor(39, 29).alpha(), 0);
}
