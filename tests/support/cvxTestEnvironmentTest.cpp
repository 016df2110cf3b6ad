#include "cvxTestEnvironment.h"

#include "cvxChildProcess.h"
#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// CTest runs each case in a process of its own, so what one case leaves for the next is only seen
// when this executable runs two cases in one process. Set, this variable names the file where the
// two cases below note what they saw; unset, they don't exist.
constexpr char kNotesVariable[] = "CVX_TEST_ENVIRONMENT_NOTES";

void note(const QString& line)
{
    QFile notes(qEnvironmentVariable(kNotesVariable));
    ASSERT_TRUE(notes.open(QIODevice::Append));
    notes.write(line.toUtf8() + '\n');
}

QStringList notes(const QString& file)
{
    return QString::fromUtf8(cvxTest::readFile(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// As Qt's own file dialog keeps its state when it closes.
void writeQtSetting()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.setValue(QStringLiteral("FileDialog/lastVisited"), cvxTest::tempRoot());
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::NoError);
}

class FirstCase : public ::testing::Test
{
    void TestBody() override
    {
        writeQtSetting();
        ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("data/marker")), "x"));
        note(cvxTest::tempRoot());
        cvxTest::atTestEnd([] { note(QStringLiteral("first case ended")); });
    }
};

class SecondCase : public ::testing::Test
{
    void TestBody() override
    {
        const QStringList seen = notes(qEnvironmentVariable(kNotesVariable));
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[1], QStringLiteral("first case ended"));
        EXPECT_NE(cvxTest::tempRoot(), seen[0]);
        EXPECT_FALSE(QFileInfo::exists(seen[0])) << "the first case's folder is gone";
        EXPECT_FALSE(QFileInfo::exists(cvxTest::tempPath(QStringLiteral("data/marker"))));
        EXPECT_TRUE(qEnvironmentVariable("XDG_DATA_HOME").startsWith(cvxTest::tempRoot()));
        writeQtSetting();
        EXPECT_TRUE(QFileInfo::exists(cvxTest::configDir() + QStringLiteral("/QtProject.conf")));
        note(cvxTest::tempRoot());
    }
};

[[maybe_unused]] const bool kRegistered = [] {
    if (qEnvironmentVariableIsEmpty(kNotesVariable))
        return false;
    ::testing::RegisterTest("OneProcess", "First", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new FirstCase; });
    ::testing::RegisterTest("OneProcess", "Second", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new SecondCase; });
    return true;
}();

} // namespace

// Run from a terminal of a desktop session, the tests see none of its display: Qt's offscreen
// platform took OpenGL through DISPLAY, and windows crashed there or showed on it.
TEST(TestEnvironment, UnderCTestNoTestSeesTheDisplayItWasStartedFrom)
{
    if (!qEnvironmentVariableIsSet("CVX_CTEST"))
        GTEST_SKIP() << "run by hand, a test program has the caller's environment";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
        EXPECT_TRUE(qEnvironmentVariableIsEmpty(name)) << name << "=" << qgetenv(name).toStdString();
}

TEST(TestEnvironment, EachTestGetsItsOwnDataFolders)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(config, cvxTest::configDir());
    EXPECT_TRUE(config.startsWith(cvxTest::tempRoot()));
    EXPECT_NE(cvxTest::tempRoot(), QDir::tempPath());
    EXPECT_EQ(QDir::homePath(), cvxTest::homeDir());
}

TEST(TestEnvironment, CasesSharingAProcessSeeFreshFoldersAndTheirCleanUps)
{
    const QString file = cvxTest::tempPath(QStringLiteral("notes.txt"));
    qputenv(kNotesVariable, QFile::encodeName(file));
    const cvxTest::ProgramRun run =
        cvxTest::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OneProcess.*")});
    qunsetenv(kNotesVariable);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 2 tests.")) << run.output.toStdString();
    const QStringList seen = notes(file);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(seen[2])) << "the last case's folder is gone too";
    // The cases' folders were made in this test's; none came back after its case.
    EXPECT_EQ(QDir(cvxTest::tempRoot())
                  .entryList({QStringLiteral("cvxtest-*")}, QDir::AllEntries | QDir::Hidden)
                  .join(u' ')
                  .toStdString(),
              "");
}

// A child killed before it could remove its folders: it tells where they are, and whether its home
// is there, then dies as the kill tests' children do. Told by the child: once it is gone, the keeper
// of its own programs may have removed them already.
CVX_TEST_CHILD(KilledChild)
{
    const QString root = cvxTest::tempRoot();
    std::printf("%s\n%s\n", qPrintable(root), QFileInfo(root + QStringLiteral("/home")).isDir() ? "home" : "no home");
    std::fflush(stdout);
    std::raise(SIGKILL);
}

TEST(TestEnvironment, AKilledChildsFoldersGoWithItsParentTest)
{
    const cvxTest::ProgramRun run =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("KilledChild"));
    const QStringList told = QString::fromUtf8(run.output).trimmed().split(u'\n');
    const QString childRoot = told.value(0).trimmed();
    ASSERT_FALSE(childRoot.isEmpty()) << run.errors.toStdString();
    EXPECT_EQ(told.value(1).trimmed().toStdString(), "home") << childRoot.toStdString();
    EXPECT_TRUE(childRoot.startsWith(cvxTest::tempRoot() + QLatin1Char('/')))
        << childRoot.toStdString() << " is outside " << cvxTest::tempRoot().toStdString();
}

namespace {

// A set-up helper that fails, as a test's helper that makes its window does.
void makeOrFail(std::unique_ptr<int>& made)
{
    ASSERT_TRUE(false) << "the set-up failed here";
    made = std::make_unique<int>(1);
}

// A test whose set-up helper fails, from its own body or from a timer's call, and that tells when it
// goes on past it.
class SetUpThatFails : public ::testing::Test
{
public:
    explicit SetUpThatFails(bool inATimersCall)
        : mInATimersCall(inATimersCall)
    {
    }
    void TestBody() override
    {
        std::unique_ptr<int> made;
        if (mInATimersCall) {
            bool called = false;
            QTimer::singleShot(0, [&] {
                makeOrFail(made);
                called = true;
            });
            ASSERT_TRUE(cvxTest::waitFor([&called] { return called; }));
        } else {
            makeOrFail(made);
        }
        std::printf("went on with %s\n", made ? "what it made" : "nothing");
    }

private:
    bool mInATimersCall;
};

// Runs that test as the one case of a child's own run of the tests, which tells its status.
void runTheFailingSetUp(bool inATimersCall)
{
    ::testing::RegisterTest("FatalFailure", "SetUpThatFails", nullptr, nullptr, __FILE__, __LINE__,
                            [inATimersCall]() -> ::testing::Test* { return new SetUpThatFails(inATimersCall); });
    GTEST_FLAG_SET(filter, "FatalFailure.SetUpThatFails");
    const int status = RUN_ALL_TESTS();
    std::printf("status=%d\n", status);
}

CVX_TEST_CHILD(SetUpFailsInTheTest)
{
    runTheFailingSetUp(false);
}

CVX_TEST_CHILD(SetUpFailsInATimersCall)
{
    runTheFailingSetUp(true);
}

} // namespace

// A fatal failure in a helper ends the test there, with its message, as one in the test's body does:
// a test that went on met what its set-up never made. Inside an event Qt delivers, which an exception
// can't cross, the failure is told and the call returns.
TEST(FatalFailure, InAHelperEndsTheTestUnlessQtDeliversIt)
{
    struct Case
    {
        const char* child;
        bool goesOn;
    };
    for (const Case& c : {Case{"SetUpFailsInTheTest", false}, Case{"SetUpFailsInATimersCall", true}}) {
        SCOPED_TRACE(c.child);
        const cvxTest::ProgramRun run =
            cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments(c.child));
        const std::string told = run.output.toStdString() + run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << told;
        EXPECT_EQ(cvxTest::toldValue(run.output, "status"), 1) << told;
        EXPECT_NE(told.find("the set-up failed here"), std::string::npos) << told;
        EXPECT_EQ(told.find("went on with nothing") != std::string::npos, c.goesOn) << told;
        EXPECT_EQ(told.find("Qt has caught an exception"), std::string::npos) << told;
    }
}
