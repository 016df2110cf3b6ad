#include "cvxGpuWindow.h"

#include "cvxKeyboardChild.h"

#include <QApplication>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace cvxWindowManagerChild;

namespace {

// Draws through OpenGL, as the web view does, and says when a frame of its own has shown.
class GpuWidget : public QOpenGLWidget
{
public:
    using QOpenGLWidget::QOpenGLWidget;
    int frames = 0;

protected:
    void paintGL() override { ++frames; }
};

} // namespace

// A window reserved, shown with the keyboard on its line: a widget that draws through the GPU
// joins it, as the web view joins the main window after its first paint. The window on the display
// is the one it was, with the keyboard still on it, and keys typed then reach the line.
CVX_TEST_CHILD(AReservedWindowKeepsItsWindowAndTheKeyboardChild)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("cvx-gpu"));
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(&window);
    layout->addWidget(line);
    auto* host = new QWidget(&window);
    auto* hostLayout = new QVBoxLayout(host);
    layout->addWidget(host);
    QPointer<QWidget> standIn = cvxGpuWindow::Reserve(host);
    ASSERT_FALSE(standIn.isNull()) << "nothing reserved on X11";
    window.setGeometry(100, 100, 400, 300);
    window.show();
    line->setFocus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!window.isActiveWindow())
                window.activateWindow();
            return hasTheKeyboard(&window);
        },
        20000))
        << keyboardAt();
    const WId before = keyboardOnDisplay();
    ASSERT_EQ(before, window.winId());

    auto* gpu = new GpuWidget(host);
    hostLayout->addWidget(gpu);
    gpu->show();
    delete standIn;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gpu->frames > 0; }, 20000)) << "the GPU widget never drew";
    QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("ab")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return line->text() == QLatin1String("ab"); }, 10000))
        << "the line holds \"" << line->text().toStdString() << "\"; " << keyboardAt();
    EXPECT_EQ(window.winId(), before) << "the window was made again on the display";
    EXPECT_EQ(keyboardOnDisplay(), before) << keyboardAt();
}

class GpuWindow : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GpuWindow, AReservedWindowKeepsItsWindowAndTheKeyboard)
{
    runUnderWindowManager("AReservedWindowKeepsItsWindowAndTheKeyboardChild", QLatin1String(GetParam()));
}

CVX_UNDER_EACH_WINDOW_MANAGER(GpuWindow);
