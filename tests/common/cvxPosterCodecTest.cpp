#include "cvxPosterCodec.h"

#include "CommunImages.h"
#include "cvxChildProcess.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <unistd.h>

namespace {

// Stripes, rings and a gradient, with a transparent corner where the format has alpha: detail at
// every scale, so that a wrong weight or a shifted pixel shows.
QImage detailed(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int stripe = (x / 3 + y / 5) % 2 == 0 ? 220 : 30;
            const int ring = int(127.5 + 127.5 * std::sin(std::hypot(x - size.width() / 3, y - size.height() / 2) / 9));
            const int alpha = x < size.width() / 4 && y < size.height() / 4 ? 255 * x / size.width() * 4 : 255;
            picture.setPixel(x, y, qRgba(stripe, ring, 255 * y / size.height(), alpha));
        }
    return picture.convertToFormat(format);
}

// Qt's smooth scaling of the picture, over white: what the windows showed.
QImage qtsSmoothOverWhite(const QImage& picture, QSize size)
{
    QImage over(size, QImage::Format_RGB32);
    over.fill(Qt::white);
    QPainter painter(&over);
    painter.drawImage(0, 0, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return over;
}

struct ScaleCase
{
    QSize from;
    QImage::Format format;
    QSize to;
};

class ScaledPoster : public testing::TestWithParam<ScaleCase>
{
};

// Within a shade of Qt's smooth scaling on average, and nowhere far from it.
TEST_P(ScaledPoster, IsQtsSmoothScalingWithinAShade)
{
    const ScaleCase& c = GetParam();
    const QImage picture = detailed(c.from, c.format);
    const QImage scaled = cvxPosterCodec::Scaled(picture, c.to);
    ASSERT_EQ(scaled.size(), c.to);
    ASSERT_EQ(scaled.format(), QImage::Format_RGB32);
    const QImage qt = qtsSmoothOverWhite(picture, c.to);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < c.to.height(); ++y)
        for (int x = 0; x < c.to.width(); ++x) {
            const QRgb a = scaled.pixel(x, y);
            const QRgb b = qt.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                total += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    const double mean = total / (3.0 * c.to.width() * c.to.height());
    EXPECT_LT(mean, 1.5);
    EXPECT_LE(worst, 24);
}

INSTANTIATE_TEST_SUITE_P(
    PosterCodec, ScaledPoster,
    testing::Values(ScaleCase{{1000, 1500}, QImage::Format_RGB32, {200, 300}},
                    ScaleCase{{600, 900}, QImage::Format_ARGB32, {40, 50}},                // a thumbnail, its box
                    ScaleCase{{777, 555}, QImage::Format_ARGB32_Premultiplied, {301, 97}}, // uneven steps
                    ScaleCase{{640, 480}, QImage::Format_Indexed8, {320, 240}},
                    ScaleCase{{500, 700}, QImage::Format_Grayscale8, {123, 456}},
                    ScaleCase{{400, 300}, QImage::Format_RGB888, {400, 300}}, // as it is
                    ScaleCase{{300, 200}, QImage::Format_ARGB32, {300, 200}}, // alpha over white alone
                    ScaleCase{{60, 40}, QImage::Format_RGB32, {150, 100}}));  // enlarged

TEST(PosterCodec, ScaledGivesNothingForNothing)
{
    EXPECT_TRUE(cvxPosterCodec::Scaled(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(cvxPosterCodec::Scaled(detailed({10, 10}, QImage::Format_RGB32), {0, 10}).isNull());
}

// A large poster reduced for the phone and for a thumbnail, and laid over white as it is, where no
// thread can start: QtGui's smooth scaling waited there for good on the threads it shares the
// picture out to.
CVX_TEST_CHILD(ScalingWithoutThreadsChild)
{
    // A wait for good ends the child here, long before the test's own deadline.
    ::alarm(30);
    ASSERT_FALSE(cvxTest::threadCanStart()) << "a thread started: the limit does not hold";
    QImage poster = detailed({1200, 1800}, QImage::Format_ARGB32);
    EXPECT_EQ(Commun::ModifierEchelleImage(poster, 300, 0).size(), QSize(300, 450));
    EXPECT_EQ(Commun::ModifierEchelleImage(poster, 40, 50).size(), QSize(33, 50));
    EXPECT_EQ(cvxPosterCodec::Scaled(poster, poster.size()).size(), poster.size());
}

TEST(PosterCodec, ScalingNeedsNoOtherThread)
{
    const cvxTest::ProgramRun child = cvxTest::runChildWithoutThreads("ScalingWithoutThreadsChild");
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
}

} // namespace
