#include "MPref2TestSupport.h"
#include "MPrefsListe.h"
#include "cvxChildProcess.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace cvxSettingsTest;

// Both settings files written on a disk that is already full; tells what each write said in the
// file CVX_FULLDISK_REPORT names.
CVX_TEST_CHILD(SettingsWritesOnFullDiskChild)
{
    const QString disk = qEnvironmentVariable("CVX_FULLDISK_FOLDER");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk));
    initStore();
    addProfil(QStringLiteral("Films"));
    MPrefsListe::PrefsListeInit();
    MPrefsListe::PrefsListeCreateSetting(QStringLiteral("Default"));

    QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    QStringList said;
    cvxError error;
    said << (MPref2::PreferencesWrite(&error) ? QStringLiteral("written") : error.text());
    error = {};
    said << (MPrefsListe::PrefsListeWrite(&error) ? QStringLiteral("written") : error.text());
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FULLDISK_REPORT"), said.join(u'\n').toUtf8()));
}

// A settings write that meets a full disk says why it failed, not only that it did.
TEST(SettingsFullDisk, FailedWritesTellTheCause)
{
    const QString disk = cvxTest::tempPath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::setChildVariable("CVX_FULLDISK_FOLDER", disk);
    cvxTest::setChildVariable("CVX_FULLDISK_REPORT", report);
    const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("SettingsWritesOnFullDiskChild", disk, 256 * 1024);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(),
              "Unable to save preferences.\rNo space left on device\n"
              "Unable to save preferences of the list.\rNo space left on device");
}
