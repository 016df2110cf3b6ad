#include "cvxWidgetGrab.h"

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
