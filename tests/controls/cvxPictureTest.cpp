/*
 * Checks how a picture is fitted, framed, tagged and reflected. The rules in cvxPictureRules are
 * called directly where an image is enough, and a cvxPicture box is used where its tooltip, stored
 * images or settings matter. Solid pictures show where the picture lies, while rowRamp gives each
 * row its own grey, so a pixel read from a result tells which source row it came from. SetBackdrop
 * hands the box a picture, after which Image() and tampon() hold the results that the tests read.
 */
#include "cvxPicture.h"
#include "CommunConversions.h"
#include "cvxPictureRules.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A picture whose rows can be told apart: row y is grey y.
QImage rowRamp(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(y, y, y));
    return image;
}

// A picture, the control it goes into and the place it must take. The place is a QRectF because
// centring can leave half pixels.
struct FitCase
{
    QSize picture;
    QSize control;
    QRectF expected;
};

} // namespace

TEST(PictureBox, FitsThePictureWholeAndCentredEnlargingOrShrinkingIt)
{
    // The first case scales 600 rows to 200, so 400 columns become 133 and the left edge is (200 -
    // 133) / 2 = 33.5. The fourth fits without scaling and is centred at (100 - 49) / 2 = 25.5.
    const FitCase cases[] = {
        {{400, 600}, {200, 200}, {33.5, 0, 133, 200}}, {{50, 100}, {200, 200}, {50, 0, 100, 200}},
        {{200, 100}, {100, 100}, {0, 25, 100, 50}},    {{100, 49}, {100, 100}, {0, 25.5, 100, 49}},
        {{85, 104}, {85, 104}, {0, 0, 85, 104}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const auto composed =
            cvxPictureRules::compose(filled(c.picture.width(), c.picture.height(), Qt::red), c.control, {});
        EXPECT_EQ(composed.pictureRect, c.expected);

        // Without a background only the picture is opaque.
        const QImage& buffer = composed.buffer;
        // int() cuts 33.5 down to 33. The checks stay 2 pixels off either edge, where a half
        // covered column could be blended.
        const int left = int(c.expected.left());
        const int right = int(c.expected.right());
        EXPECT_EQ(buffer.pixelColor(left + 2, int(c.expected.center().y())), QColor(Qt::red));
        EXPECT_EQ(buffer.pixelColor(right - 2, int(c.expected.center().y())), QColor(Qt::red));
        // A picture that fills the width has nothing beside it, and left - 2 would fall outside
        // the image.
        if (left > 1) {
            EXPECT_EQ(buffer.pixelColor(left - 2, int(c.expected.center().y())).alpha(), 0);
        }
        if (right < c.control.width() - 2) {
            EXPECT_EQ(buffer.pixelColor(right + 2, int(c.expected.center().y())).alpha(), 0);
        }
    }
}

TEST(PictureBox, BackgroundMakesTheWholeControlOpaqueAndTheBorderRunsAlongItsEdge)
{
    cvxPictureRules::Settings settings;
    settings.hasBackground = true;
    settings.backgroundColor = QColor(0xEE, 0xEE, 0xEE);
    settings.hasBorder = true;
    settings.borderColor = QColor(0xAA, 0xAA, 0xAA);
    // The 40 pixel wide picture starts at (85 - 40) / 2 = 22.5, so column 5 shows the background
    // and column 42 the picture.
    const auto c = cvxPictureRules::compose(filled(40, 104, Qt::blue), {85, 104}, settings);
    EXPECT_EQ(c.buffer.pixelColor(5, 50), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(c.buffer.pixelColor(42, 50), QColor(Qt::blue));
    // The point (42, 103) is on the picture's own last row, so the border has to be painted after
    // the picture.
    for (const QPoint edge : {QPoint(0, 0), QPoint(84, 50), QPoint(42, 103), QPoint(0, 60)})
        EXPECT_EQ(c.buffer.pixelColor(edge), QColor(0xAA, 0xAA, 0xAA));
}

TEST(PictureBox, WithoutAPictureOnlyTheBorderShowsAndTheTagEmpties)
{
    cvxPicture box;
    box.resize(44, 60);
    box.setToolTip(QStringLiteral("old"));
    box.setHasBorder(true);
    // The tag is asked for and a suffix given, yet a null picture must clear the old tooltip and
    // not show the suffix alone.
    box.SetBackdrop(QImage(), true, QStringLiteral(" suffix"));
    const QImage& buffer = box.tampon();
    ASSERT_EQ(buffer.size(), QSize(44, 60));
    EXPECT_EQ(buffer.pixelColor(0, 30), QColor(0, 0, 0));
    EXPECT_EQ(buffer.pixelColor(43, 59), QColor(0, 0, 0));
    EXPECT_EQ(buffer.pixelColor(20, 30).alpha(), 0);
    EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST(PictureBox, SizeTagTellsPixelsAndJpegWeightOnlyWhenAsked)
{
    cvxPicture box;
    box.resize(263, 321);
    const QImage poster = rowRamp(100, 120);
    box.SetBackdrop(poster, false, QString());
    EXPECT_TRUE(box.toolTip().isEmpty());

    box.SetBackdrop(poster, true, QStringLiteral(" (current)"));
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    // The expected weight comes from saving the same picture as JPEG with the default quality. The
    // box has to encode it the same way for the two sizes to agree.
    ASSERT_TRUE(poster.save(&jpeg, "JPG"));
    EXPECT_EQ(box.toolTip(),
              QStringLiteral("100x120 - ") + Commun::ConvertiTailleOctets(quint64(jpeg.size())) + " (current)");
    // 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded to 2835.
    EXPECT_EQ(box.Image().dotsPerMeterX(), 2835) << "72 dpi";

    // Draw composes again with new settings and leaves the tag alone.
    box.BorderColor = QColor(0xFF, 0, 0);
    box.setHasBorder(true);
    EXPECT_EQ(box.tampon().pixelColor(0, 0), QColor(0xFF, 0, 0));
    box.BorderColor = QColor(0, 0, 0xFF);
    box.Draw();
    EXPECT_EQ(box.tampon().pixelColor(0, 0), QColor(0, 0, 0xFF));
    EXPECT_TRUE(box.toolTip().endsWith(QStringLiteral(" (current)")));

    // With the reflection the tag describes the composite.
    box.Reflection = true;
    box.ReflectionPercentage = 0.25f;
    box.SetBackdrop(poster, true, QString());
    // A quarter of 120 rows is 30, so the composite is 150 high, while the original keeps its own
    // 120.
    EXPECT_TRUE(box.toolTip().startsWith(QStringLiteral("100x150 - ")));
    EXPECT_EQ(box.imageOriginal().size(), QSize(100, 120));
}

TEST(PictureBox, AControlWithoutAreaIgnoresPictures)
{
    cvxPicture box;
    // A width of 0 is enough to leave no area. SetBackdrop must then change nothing, neither the
    // images nor the tooltip.
    box.resize(0, 60);
    box.setToolTip(QStringLiteral("kept"));
    box.SetBackdrop(rowRamp(10, 10), true, QString());
    EXPECT_TRUE(box.imageOriginal().isNull());
    EXPECT_TRUE(box.Image().isNull());
    EXPECT_TRUE(box.tampon().isNull());
    EXPECT_EQ(box.toolTip(), QStringLiteral("kept"));
}

TEST(PictureBox, ReflectionMirrorsThePictureUnderABlankRowWithAFadingBand)
{
    struct Case
    {
        float percentage;
        QSize expected;
    };
    // The share is taken from the picture's height: 0.15 of 120 adds 18 rows. A share of 0 still
    // gives a band, here of 40 rows, a third of the picture.
    for (const Case c : {Case{0, {100, 160}}, Case{0.25f, {100, 150}}, Case{0.15f, {100, 138}}}) {
        const QImage r = cvxPictureRules::reflection(rowRamp(100, 120), c.percentage, 0.5f);
        EXPECT_EQ(r.size(), c.expected) << c.percentage;
    }

    const QImage r = cvxPictureRules::reflection(rowRamp(100, 120), 0.25f, 0.5f);
    // Row 120 + k mirrors row 120 - k, and grey equals the source row: row 121 shows 119 and row
    // 149 shows 91. The loop starts at 1 because row 120 is the blank one.
    for (int k = 1; k < 30; ++k)
        ASSERT_EQ(qRed(r.pixel(50, 120 + k)), 120 - k) << "row " << 120 + k;
    EXPECT_EQ(r.pixelColor(50, 120).red(), 255) << "a blank row between picture and reflection";
    EXPECT_EQ(r.pixelColor(50, 60), QColor(60, 60, 60));
    for (const QPoint edge : {QPoint(0, 0), QPoint(99, 60), QPoint(50, 119), QPoint(0, 119)})
        EXPECT_EQ(r.pixelColor(edge), QColor(0xAA, 0xAA, 0xAA));
    // Row 121 mirrors row 119, which carries the outline in the finished picture. The band must
    // therefore be taken before the outline is drawn.
    EXPECT_NE(r.pixelColor(50, 121), QColor(0xAA, 0xAA, 0xAA)) << "the outline is not mirrored";

    // Opacity of the band: greys 127, 191 and 250 over its rows 0, 15 and 29.
    const QImage band = cvxPictureRules::reflection(rowRamp(100, 120), 0.25f, 0.5f);
    EXPECT_EQ(band.pixelColor(10, 60).alpha(), 255);
    // Alpha is 255 less the gradient's grey, which runs from 127 for a start of 0.5 towards 255
    // over 30 rows. Halfway, at row 15, it is 127 + 128 * 15 / 30 = 191.
    EXPECT_EQ(band.pixelColor(10, 120).alpha(), 255 - 127);
    EXPECT_EQ(band.pixelColor(10, 135).alpha(), 255 - 191);
    EXPECT_EQ(band.pixelColor(10, 149).alpha(), 255 - 250);
}

TEST(PictureBox, TooShortForABandShowsOnlyTheOutline)
{
    // A third of 2 rows rounds down to 0, so no band is added and the size stays as it was.
    const QImage r = cvxPictureRules::reflection(filled(100, 2, Qt::green), 0, 1.0f);
    EXPECT_EQ(r.size(), QSize(100, 2));
    EXPECT_EQ(r.pixelColor(50, 0), QColor(0xAA, 0xAA, 0xAA));
}

TEST(PictureBox, ReflectionFadesTowardsWhiteOnceFittedAndIsOpaqueInTheBox)
{
    cvxPicture box;
    // Exactly the size of the composite, 120 + 30 rows, so nothing is scaled and the box's rows
    // are the composite's rows.
    box.resize(100, 150);
    box.Reflection = true;
    box.ReflectionPercentage = 0.25f;
    box.StartingOpacity = 0.5f;
    box.SetBackdrop(filled(100, 120, QColor(0, 0, 0)), false, QString());
    const QImage& buffer = box.tampon();
    EXPECT_EQ(buffer.pixelColor(50, 60), QColor(0, 0, 0));
    EXPECT_EQ(buffer.pixelColor(50, 120), QColor(0xFF, 0xFF, 0xFF));
    // The band itself is translucent, but the box lays white under it, which leaves the pixel
    // opaque.
    EXPECT_EQ(buffer.pixelColor(50, 121).alpha(), 255);
    // Black at the band's opacity over white: the band's grey, 131 on its second row.
    EXPECT_NEAR(buffer.pixelColor(50, 121).red(), 131, 2);
    EXPECT_GT(buffer.pixelColor(50, 148).red(), 240);
}

TEST(PictureBox, GradientOfLengthZeroDrawsItsStartRowAndNothingOutside)
{
    QImage mask(4, 4, QImage::Format_ARGB32);
    mask.fill(Qt::white);
    // Starting at row 2 with length 0, the start grey of 100 gives that row an alpha of 255 - 100
    // = 155, and row 1 keeps its 255.
    cvxPictureRules::gradient(mask, 2, 0, QColor(100, 100, 100), QColor(255, 255, 255));
    EXPECT_EQ(mask.pixelColor(1, 2).alpha(), 155);
    EXPECT_EQ(mask.pixelColor(1, 1).alpha(), 255);
    // The gradient runs past the last row of the 4 row mask. Row 3 gets the start grey of 0, which
    // means full alpha.
    cvxPictureRules::gradient(mask, 3, 5, QColor(0, 0, 0), QColor(255, 255, 255));
    EXPECT_EQ(mask.pixelColor(1, 3).alpha(), 255);
}
