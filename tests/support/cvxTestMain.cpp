// The main() of every test executable: an offscreen application (the platform comes from the
// CTest environment) and a fresh temporary data folder per test. Tests of windows get a
// QApplication; the others a QGuiApplication, so that they link no Qt Widgets.
#include "cvxChildProcess.h"
#include "cvxTestProcess.h"

#ifdef CVX_TEST_WIDGETS
#include "cvxKeyboardFocus.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

namespace cvxTest {
void installPerTestFolders();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (CTest discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Before the first test: the programs a test starts end with this process, however it ends.
    cvxTest::startProcessKeeper();
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Cinovaxel"));
    TestApplication::setOrganizationName(QStringLiteral("Cinovaxel"));
#ifdef CVX_TEST_WIDGETS
    // The windows tested hand the keyboard on as the program's do.
    cvxKeyboardFocus::Install();
#endif
    if (const int child = cvxTest::runChildIfAsked(argc, argv); child >= 0)
        return child;
    cvxTest::installPerTestFolders();
    return RUN_ALL_TESTS();
}
