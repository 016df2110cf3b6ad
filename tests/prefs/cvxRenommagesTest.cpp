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
