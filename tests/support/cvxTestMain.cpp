// The main() of every test executable: an offscreen QApplication (the platform comes from the
// CTest environment) and a fresh temporary data folder per test.
#include <QApplication>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cinovaxel"));
    QApplication::setOrganizationName(QStringLiteral("Cinovaxel"));
    cvxTest::installPerTestFolders();
    return RUN_ALL_TESTS();
}
