#include "cvxChildProcess.h"
#include "cvxDatabase.h"
#include "cvxMobileExport.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

constexpr int kFilms = 1500;

// Exports every film of the profile the test names to the mobile file it names, many small
// transactions on the way; runs only as the child of the test below.
CVX_TEST_CHILD(MobileExportKillChild)
{
    cvxProfileDatabase profil;
    profil.type = QStringLiteral("RealSQL");
    profil.filename = qEnvironmentVariable("CVX_MOBILE_PROFIL");
    cvxMobileExport export_;
    const cvxError prepared = export_.Preparer(profil, qEnvironmentVariable("CVX_MOBILE_FICHIER"), {});
    ASSERT_TRUE(prepared.isEmpty()) << prepared.text().toStdString();
    QList<qint64> ids;
    for (qint64 id = 1; id <= kFilms; ++id)
        ids << id;
    export_.ChoisirFilms(ids);
    cvxMobileExport::Options options;
    options.inclureAffiches = false;
    cvxMobileExport::Etape etape = cvxMobileExport::Etape::Suite;
    // One film a step, each its own commit: the writes the kills count do not depend on how fast
    // a busy machine runs the steps.
    while (etape == cvxMobileExport::Etape::Suite)
        etape = export_.CopierFilms(options, 0);
    ASSERT_EQ(etape, cvxMobileExport::Etape::Fini) << export_.erreur().text().toStdString();
}

QString md5(const QString& file)
{
    return QString::fromLatin1(cvxTest::execute(QStringLiteral("md5sum"), {file}).output.left(32));
}

// kill -9 anywhere in an export, from the clean-up of the earlier file to the last step: the phone
// keeps the earlier file byte for byte.
TEST(MobileExportKill, AKilledExportLeavesTheEarlierFile)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString profile = cvxTest::tempPath(QStringLiteral("profil.data"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    int exit = -1;
    cvxTest::sqlite3(profile,
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO films (ID, TitreVF, Synopsis) SELECT i, 'F' || i, "
                                    "printf('%.400c', 's') FROM n;")
                         .arg(kFilms),
                     &exit);
    ASSERT_EQ(exit, 0);
    const QString mobile = cvxTest::tempPath(QStringLiteral("mobile/cinovaxel_mobile.data"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mobile).path()));
    // The earlier export, made by the shell: three films.
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(mobile).code, 0);
    cvxTest::sqlite3(mobile, QStringLiteral("INSERT INTO films (ID, TitreVF) VALUES (1, 'a'), (2, 'b'), (3, 'c');"),
                     &exit);
    ASSERT_EQ(exit, 0);
    const QString earlier = md5(mobile);
    ASSERT_EQ(earlier.size(), 32);
    cvxTest::setChildVariable("CVX_MOBILE_PROFIL", profile);
    cvxTest::setChildVariable("CVX_MOBILE_FICHIER", mobile);

    // Killed at the first removal, at writes early, midway and late, at the flush and at the rename.
    const struct
    {
        const char* call;
        int when;
    } kills[] = {
        {"unlink", 1},     {"pwrite64", 1},    {"pwrite64", 3}, {"pwrite64", 30},
        {"pwrite64", 300}, {"pwrite64", 1000}, {"fsync", 1},    {"rename", 1},
    };
    for (const auto& kill : kills) {
        const cvxTest::ProgramRun run =
            cvxTest::execute(strace, cvxTest::stracedChild(QLatin1String(kill.call),
                                                           QStringLiteral("signal=KILL:when=%1").arg(kill.when),
                                                           "MobileExportKillChild"));
        EXPECT_EQ(run.exitCode, -1) << kill.call << " " << kill.when << ": not killed " << run.errors.toStdString();
        EXPECT_EQ(md5(mobile), earlier) << kill.call << " " << kill.when;
    }

    // Left alone, the export puts its whole file in place, and the new files of the killed runs go.
    const cvxTest::ProgramRun run =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("MobileExportKillChild"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(cvxTest::sqlite3(mobile, QStringLiteral("PRAGMA integrity_check; SELECT count(*), max(ID) FROM films;")),
              QStringLiteral("ok\n%1|%1\n").arg(kFilms));
    const QStringList left = QDir(QFileInfo(mobile).path()).entryList(QDir::Files | QDir::Hidden);
    // Nothing else: no working file, nor the journal SQLite kept beside one.
    EXPECT_EQ(left, QStringList{QStringLiteral("cinovaxel_mobile.data")});
}

} // namespace
