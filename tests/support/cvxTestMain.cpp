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
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <exception>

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

// The events Qt is delivering on this thread, one inside another.
thread_local int tDelivering = 0;

class Application : public TestApplication
{
public:
    using TestApplication::TestApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        ++tDelivering;
        const auto delivered = qScopeGuard([] { --tDelivering; });
        return TestApplication::notify(receiver, event);
    }
};

// A fatal failure ends the test where it happens, in a helper the test calls as in the test's own
// body: a test that went on past a set-up that failed in a helper met a window never made and died
// of SIGSEGV, the failure's cause unseen. By an exception, which unwinds only through code that
// expects one: on the test's thread, outside any event Qt delivers (a slot, a timer's call: Qt's
// event loop carries none) and while no other unwinds; there the failure is told and the helper
// returns, as before. After the printer, which tells the failure first.
class FatalFailureEndsTheTest : public ::testing::EmptyTestEventListener
{
    // Gtest's own current_test_info() waits for the lock it holds while it tells a result.
    void OnTestStart(const ::testing::TestInfo&) override { mTestRuns = true; }
    void OnTestEnd(const ::testing::TestInfo&) override { mTestRuns = false; }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.fatally_failed() && mTestRuns && tDelivering == 0 &&
            QThread::currentThread() == QCoreApplication::instance()->thread() && std::uncaught_exceptions() == 0)
            throw ::testing::AssertionException(result);
    }
    bool mTestRuns = false;
};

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
    Application app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Cinovaxel"));
    TestApplication::setOrganizationName(QStringLiteral("Cinovaxel"));
#ifdef CVX_TEST_WIDGETS
    // The windows tested hand the keyboard on as the program's do.
    cvxKeyboardFocus::Install();
#endif
    // Children too: one may run a test of its own.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FatalFailureEndsTheTest);
    if (const int child = cvxTest::runChildIfAsked(argc, argv); child >= 0)
        return child;
    cvxTest::installPerTestFolders();
    return RUN_ALL_TESTS();
}
