#include "MPref2.h"
#include "MPref2TestSupport.h"
#include "cvxChildProcess.h"
#include "cvxPrefsModeles.h"
#include "cvxScriptsInstalles.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// A person's file that takes the new name of a template or script right before the page renames
// it: the page must refuse, and both files stay as they were. strace refuses the first rename
// without replacing with EEXIST and signals the child, whose handler makes the file, as if it had
// come in between the page's check and its rename.

namespace {

constexpr char kSomeoneElses[] = "someone else's file\n";
constexpr char kOurs[] = "<template/>\n";
char gTaken[4096];

void takeTheName(int)
{
    const int file = ::open(gTaken, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file >= 0) {
        (void)!::write(file, kSomeoneElses, sizeof kSomeoneElses - 1);
        ::close(file);
    }
}

void aim(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(name.size(), qsizetype(sizeof gTaken));
    std::memcpy(gTaken, name.constData(), size_t(name.size()));
}

} // namespace

CVX_TEST_CHILD(RenameIntoATakenNameChild)
{
    ASSERT_NE(::signal(SIGUSR1, takeTheName), SIG_ERR);
    const QString folder = qEnvironmentVariable("CVX_CHILD_FOLDER");
    if (qEnvironmentVariable("CVX_CHILD_WHAT") == QLatin1String("template")) {
        aim(QDir(folder).filePath(QStringLiteral("New.XML")));
        QString file = QDir(folder).filePath(QStringLiteral("Old.XML"));
        EXPECT_EQ(cvxPrefsModeles::RenommerJaquette(file, QStringLiteral("Old"), QStringLiteral("New")),
                  cvxPrefsModeles::Resultat::Echec);
    } else {
        aim(QDir(folder).filePath(QStringLiteral("Actifs/site.xml")));
        QString file = QDir(folder).filePath(QStringLiteral("Inactifs/site.xml"));
        EXPECT_EQ(cvxScriptsInstalles::Placer(file, folder, true), cvxScriptsInstalles::Placement::Echec);
    }
}

TEST(Renames, ANameTakenRightBeforeTheRenameKeepsBothFiles)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    struct Row
    {
        const char* what;
        QString source;
        QString taken;
    };
    const Row rows[] = {
        {"template", QStringLiteral("Old.XML"), QStringLiteral("New.XML")},
        {"script", QStringLiteral("Inactifs/site.xml"), QStringLiteral("Actifs/site.xml")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QDir dir(folder.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("Actifs")) && dir.mkpath(QStringLiteral("Inactifs")));
        ASSERT_TRUE(cvxTest::writeFile(dir.filePath(row.source), QByteArray(kOurs)));
        cvxTest::setChildVariable("CVX_CHILD_FOLDER", folder.path());
        cvxTest::setChildVariable("CVX_CHILD_WHAT", QLatin1String(row.what));
        const cvxTest::ProgramRun child =
            cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("renameat2"),
                                                           QStringLiteral("error=EEXIST:signal=SIGUSR1:when=1"),
                                                           "RenameIntoATakenNameChild"));
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
        EXPECT_EQ(cvxTest::readFile(dir.filePath(row.taken)).toStdString(), kSomeoneElses);
        EXPECT_EQ(cvxTest::readFile(dir.filePath(row.source)).toStdString(), kOurs);
    }
}

CVX_TEST_CHILD(ThemeRenameChild)
{
    EXPECT_EQ(cvxPrefsModeles::RenommerTheme(qEnvironmentVariable("CVX_CHILD_FOLDER"), QStringLiteral("Bleu"),
                                             QStringLiteral("Vert")),
              cvxPrefsModeles::Resultat::Fait);
}

// A theme's rename killed at any of its steps leaves one whole theme, under its old name or its new
// one, its file named after its folder; the next start takes away the other name the file had for
// a moment.
TEST(Renames, AThemeRenameKilledAtAnyStepLeavesOneWholeTheme)
{
    cvxSettingsTest::initStore();
    const QDir themes(MPref2::PreferencesGetThemeFolder());
    const QByteArray xml = "<theme>blue</theme>\n";
    const QStringList both = {QStringLiteral("Bleu"), QStringLiteral("Vert")};
    int kills = 0;
    for (const char* call : {"link", "linkat", "rename", "renameat", "renameat2", "unlink", "unlinkat"}) {
        for (int point = 1; point < 100; ++point) {
            SCOPED_TRACE(std::string(call) + " " + std::to_string(point));
            for (const QString& name : both)
                ASSERT_TRUE(QDir(themes.filePath(name)).removeRecursively());
            ASSERT_TRUE(cvxTest::writeFile(themes.filePath(QStringLiteral("Bleu/Bleu.xml")), xml));
            ASSERT_TRUE(cvxTest::writeFile(themes.filePath(QStringLiteral("Bleu/top.png")), "png"));
            // A file of the person's own, another XML file beside the theme's, stays.
            ASSERT_TRUE(cvxTest::writeFile(themes.filePath(QStringLiteral("Bleu/notes.xml")), xml));
            cvxTest::setChildVariable("CVX_CHILD_FOLDER", themes.path());
            const cvxTest::ProgramRun run = cvxTest::runKilledAtCall(QLatin1String(call), point, "ThemeRenameChild");
            kills += run.exitCode < 0;

            cvxSettingsTest::initStore();
            const QStringList left = themes.entryList(both, QDir::Dirs);
            ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
            const QString name = left.first();
            EXPECT_EQ(
                QDir(themes.filePath(name)).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                (QStringList{name + QStringLiteral(".xml"), QStringLiteral("notes.xml"), QStringLiteral("top.png")}));
            EXPECT_EQ(cvxTest::readFile(themes.filePath(name + u'/' + name + QStringLiteral(".xml"))), xml);
            if (run.exitCode >= 0) {
                EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
                EXPECT_EQ(name, QStringLiteral("Vert"));
                break;
            }
        }
    }
    EXPECT_GE(kills, 3) << "the rename was never killed between its steps";
}
