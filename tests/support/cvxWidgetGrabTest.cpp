#include "cvxWidgetGrab.h"
#include "cvxPictureChecks.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A widget never shown still comes out laid out, at its preferred size, with its own colours.
TEST(WidgetGrab, GrabsAHiddenWidgetLaidOutAndSavesItForALook)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Cinovaxel"));
    label->setStyleSheet(QStringLiteral("background: rgb(200, 30, 40); color: white; padding: 20px;"));
    layout->addWidget(label);

    const QImage image = cvxTest::grab(&window);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size() / image.devicePixelRatio(), window.sizeHint());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(200, 30, 40));

    const QString path = cvxTest::grabToPng(&window, QStringLiteral("support/red label"));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("support_red_label.png"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QStringLiteral(CVX_TEST_SCREENSHOT_DIR));
    EXPECT_EQ(QImage(path).pixelColor(2, 2), QColor(200, 30, 40));
}

// A picture drawn pixel by pixel, whose counts are known from its drawing: a white ground with a
// red run reaching the right edge, a lone dark red pixel, and a grey one within 10 of the white.
// The counts hold across runs and rows, where a run of equal pixels is counted at once.
TEST(WidgetGrab, PictureChecksCountEachPixelOfARunAndOfEveryRow)
{
    QImage image(9, 3, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int x = 5; x < 9; ++x)
        image.setPixelColor(x, 1, QColor(200, 30, 40));
    image.setPixelColor(0, 2, QColor(150, 10, 10));
    image.setPixelColor(3, 0, QColor(247, 250, 245));
    // Its transparency is no colour of its own.
    image.setPixelColor(4, 0, QColor(255, 255, 255, 0));

    EXPECT_EQ(cvxTest::groundColour(image), QColor(Qt::white));
    EXPECT_EQ(cvxTest::pixelsOffGround(image, Qt::white, 0), 6);
    EXPECT_EQ(cvxTest::pixelsOffGround(image, Qt::white, 10), 5);
    EXPECT_EQ(cvxTest::pixelsOffGround(image, QColor(200, 30, 40), 0), 23);
    EXPECT_EQ(cvxTest::warningRedPixels(image), 5);

    // The ground in one long run, against another colour in more runs of fewer pixels.
    QImage row(12, 1, QImage::Format_RGB32);
    row.fill(Qt::white);
    for (int x = 7; x < 12; ++x)
        row.setPixelColor(x, 0, x % 2 == 1 ? QColor(200, 30, 40) : QColor(Qt::black));
    EXPECT_EQ(cvxTest::groundColour(row), QColor(Qt::white));
    EXPECT_EQ(cvxTest::pixelsOffGround(row, Qt::white, 0), 5);
}
