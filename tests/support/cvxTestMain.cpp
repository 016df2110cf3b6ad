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

#include <QByteArray>

#include <gtest/gtest.h>

namespace cvxTest {
void installPerTestFolders();
}

namespace {

// Debian installs some of the programs the tests start (mariadbd) in /usr/sbin, which the PATH of a
// user who is not root lacks: they are looked for there last.
void findSystemProgramsToo()
{
    QByteArray path = qgetenv("PATH");
    for (const char* folder : {"/usr/local/sbin", "/usr/sbin", "/sbin"}) {
        const QByteArray around = QByteArray(":") + path + ":";
        const QByteArray entry = QByteArray(":") + folder + ":";
        if (!around.contains(entry))
            path += (path.isEmpty() ? "" : ":") + QByteArray(folder);
    }
    qputenv("PATH", path);
}

} // namespace

int main(int argc, char** argv)
{
    findSystemProgramsToo();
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
