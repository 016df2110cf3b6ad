#include "cvxChildProcess.h"
#include "cvxExportTestSupport.h"
#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace cvxExportTest;

// The long export that the test below kills; it runs only as that test's child process.
CVX_TEST_CHILD(ExportKillChild)
{
    const QString db = qEnvironmentVariable("CVX_EXPORT_KILL_DB");
    cvxExportOptions o = options(db, qEnvironmentVariable("CVX_EXPORT_KILL_FOLDER"));
    o.selectedID = QList<qint64>(200000, 7);
    (void)run(o);
}

// kill -9 in the middle of a run: the files under their final names are the older ones, whole.
TEST(ExportKill, KilledMidRunLeavesNoHalfFile)
{
    const QString db = seededDatabase();
    const QString folder = cvxTest::tempPath(QStringLiteral("killed/"));
    QDir().mkpath(folder);
    for (const char* name : {"Cinovaxel_Movies.XML", "Cinovaxel_Lent.XML"})
        ASSERT_TRUE(cvxTest::writeFile(folder + QLatin1String(name), "older"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CVX_EXPORT_KILL_DB"), db);
    env.insert(QStringLiteral("CVX_EXPORT_KILL_FOLDER"), folder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ExportKillChild"));
    ASSERT_TRUE(child.waitForStarted());
    // Well into the run: its poster is being written again and again, the XML files are open.
    const QDir posters(folder + QLatin1String("Posters"));
    const auto poster = [&posters]() -> ino_t {
        const QStringList names = posters.entryList({QStringLiteral("Cinovaxel_*.JPG")}, QDir::Files);
        struct stat st
        {
        };
        return !names.isEmpty() && ::stat(QFile::encodeName(posters.filePath(names.first())).constData(), &st) == 0
                   ? st.st_ino
                   : 0;
    };
    ASSERT_TRUE(cvxTest::waitFor([&] { return poster() != 0; }, 60000));
    // Each new copy is renamed over the last: another file under the name means the run goes on.
    const ino_t first = poster();
    ASSERT_TRUE(cvxTest::waitFor([&] { return poster() != 0 && poster() != first; }, 60000));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    for (const char* name : {"Cinovaxel_Movies.XML", "Cinovaxel_Lent.XML"})
        EXPECT_EQ(cvxTest::readFile(folder + QLatin1String(name)), QByteArray("older")) << name;
    // A poster under its final name is a whole JPEG file, up to its end marker.
    for (const QString& f : posters.entryList({QStringLiteral("Cinovaxel_*.JPG")}, QDir::Files))
        EXPECT_TRUE(cvxTest::readFile(posters.filePath(f)).endsWith("\xFF\xD9")) << f.toStdString();
}
