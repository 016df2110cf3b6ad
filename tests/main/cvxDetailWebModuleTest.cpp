#include "cvxDetailWebModule.h"
#include "cvxDetailWeb.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <gtest/gtest.h>

namespace {

const QString kStamped = QStringLiteral(CVX_OTHER_BUILDS_DIR "/otherbuild-stamped");
const QString kUnstamped = QStringLiteral(CVX_OTHER_BUILDS_DIR "/otherbuild-unstamped");

// The file the foreign libraries sign when they are loaded, named to them for this test.
QString foreignMarker()
{
    const QString marker = cvxTest::tempPath(QStringLiteral("foreign-ran"));
    qputenv("CVX_TEST_FOREIGN_MARKER", QFile::encodeName(marker));
    cvxTest::atTestEnd([] { qunsetenv("CVX_TEST_FOREIGN_MARKER"); });
    return marker;
}

} // namespace

// A library under the module's name in a searched folder is read, never loaded, unless it is a
// module of this build: none of its code runs, whether this build's module comes after it or not.
TEST(DetailWebModule, LoadsNoLibraryOfAnotherBuild)
{
    const QString marker = foreignMarker();
    const QString module = QStringLiteral(CVX_MODULE_DIR);
    const struct
    {
        const char* what;
        QStringList folders;
        bool found;
    } cases[] = {
        {"another build's module", {kStamped}, false},
        {"a library that is no plugin", {kUnstamped}, false},
        {"both, then this build's", {kStamped, kUnstamped, module}, true},
        {"this build's, then both", {module, kStamped, kUnstamped}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cvxDetailWebModule::Loaded loaded = cvxDetailWebModule::Load(c.folders);
        EXPECT_EQ(loaded.factory != nullptr, c.found) << loaded.error.detail.toStdString();
        if (c.found) {
            EXPECT_EQ(QFileInfo(loaded.file).canonicalFilePath(),
                      QFileInfo(module + QStringLiteral("/libcvx_detailweb.so")).canonicalFilePath());
        }
        EXPECT_FALSE(QFileInfo::exists(marker)) << cvxTest::readFile(marker).toStdString();
    }

    // The libraries do sign when something loads them.
    for (const QString& folder : {kStamped, kUnstamped}) {
        QLibrary library(folder + QStringLiteral("/libcvx_detailweb.so"));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        (void)library.unload();
    }
    EXPECT_EQ(cvxTest::readFile(marker), "otherbuild-stamped\notherbuild-unstamped\n");
}

// The program looks in its own folder and in the install's, never in Qt's library paths, which the
// environment (QT_PLUGIN_PATH) extends.
TEST(DetailWebModule, LooksOnlyWhereTheProgramStands)
{
    QCoreApplication::addLibraryPath(kStamped);
    cvxTest::atTestEnd([] { QCoreApplication::removeLibraryPath(kStamped); });
    ASSERT_TRUE(QCoreApplication::libraryPaths().contains(kStamped));
    const QStringList folders = cvxDetailWebModule::DefaultFolders();
    ASSERT_EQ(folders.size(), 2) << folders.join(u' ').toStdString();
    EXPECT_EQ(folders.at(0), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(folders.contains(kStamped));
}
