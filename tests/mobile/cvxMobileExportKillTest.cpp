#include "cvxChildProcess.h"
#include "cvxDatabase.h"
#include "cvxLeftItems.h"
#include "cvxMobileExport.h"
#include "cvxPosterProfile.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kFilms = 1500;

// Exports every film of the profile the test names to the mobile file it names, many small
// transactions on the way; runs only as the child of the test below.
CVX_TEST_CHILD(MobileExportKillChild)
{
    cvxTest::useParentsItemRecord();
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
    const QString profile = cvxTest::tempPath(QStringLiteral("profil.data"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    int exit = -1;
    cvxTest::sqliteShell(profile,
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
    cvxTest::sqliteShell(mobile, QStringLiteral("INSERT INTO films (ID, TitreVF) VALUES (1, 'a'), (2, 'b'), (3, 'c');"),
                         &exit);
    ASSERT_EQ(exit, 0);
    const QString earlier = md5(mobile);
    ASSERT_EQ(earlier.size(), 32);
    cvxTest::setChildVariable("CVX_MOBILE_PROFIL", profile);
    cvxTest::setChildVariable("CVX_MOBILE_FICHIER", mobile);
    cvxTest::shareItemRecordWithChildren();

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
            cvxTest::runKilledAtCall(QLatin1String(kill.call), kill.when, "MobileExportKillChild");
        EXPECT_EQ(run.exitCode, -1) << kill.call << " " << kill.when << ": not killed " << run.errors.toStdString();
        EXPECT_EQ(md5(mobile), earlier) << kill.call << " " << kill.when;
    }

    // Left alone, the export puts its whole file in place, and the new files of the killed runs go.
    const cvxTest::ProgramRun run =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("MobileExportKillChild"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(
        cvxTest::sqliteShell(mobile, QStringLiteral("PRAGMA integrity_check; SELECT count(*), max(ID) FROM films;")),
        QStringLiteral("ok\n%1|%1\n").arg(kFilms));
    const QStringList left = QDir(QFileInfo(mobile).path()).entryList(QDir::Files | QDir::Hidden);
    // Nothing else: no working file, nor the journal SQLite kept beside one.
    EXPECT_EQ(left, QStringList{QStringLiteral("cinovaxel_mobile.data")});
}

} // namespace

namespace {

constexpr int kPosterFilms = 300;

// The export of the films of CVX_MOBILE_PROFIL with their posters, as stored, to CVX_MOBILE_FICHIER,
// with CVX_SPARE_MB of address space to spare past what the process holds with the profile open
// and a poster shown. How it ended, and what it told.
CVX_TEST_CHILD(MobileExportWithoutMemory)
{
    cvxProfileDatabase profil;
    profil.type = QStringLiteral("RealSQL");
    profil.filename = qEnvironmentVariable("CVX_MOBILE_PROFIL");
    {
        cvxDatabase db;
        ASSERT_NE(profil.Connect(db), cvxDatabase::DBOpenError);
        ASSERT_FALSE(db.ReadID(1, true).Affiche.isNull());
    }
    ASSERT_TRUE(cvxTest::capAddressSpace());
    cvxMobileExport::Etape etape = cvxMobileExport::Etape::ErreurEcriture;
    QString told;
    {
        cvxMobileExport export_;
        const cvxError prepared = export_.Preparer(profil, qEnvironmentVariable("CVX_MOBILE_FICHIER"), {});
        told = prepared.text();
        if (prepared.isEmpty()) {
            QList<qint64> ids;
            for (qint64 id = 1; id <= kPosterFilms; ++id)
                ids << id;
            export_.ChoisirFilms(ids);
            etape = cvxMobileExport::Etape::Suite;
            const cvxMobileExport::Options options; // posters reduced to 320 pixels wide
            while (etape == cvxMobileExport::Etape::Suite)
                etape = export_.CopierFilms(options, 50);
            told = export_.erreur().text();
        }
    }
    ASSERT_TRUE(cvxTest::liftAddressSpaceCap());
    std::printf("%d|%s\n", int(etape), qPrintable(told));
}

} // namespace

// The phone export of films with posters, reduced for the phone, each in a fresh process with 2 to
// 240 MB of address space to spare, with the allocator's arenas as the system sets them and with
// one. Each run ends, in time: told "Out of memory", the phone's file not made, or done with every
// film and poster in the file, as the sqlite3 shell reads it. Short of room, the export ended the
// program (std::bad_alloc through the window's timer), and the reduction waited for good on
// QtGui's threads that could not start.
TEST(MobileExportWithoutMemory, EndsToldSoOrDoneWithEveryPoster)
{
    const QString profile = cvxTest::tempPath(QStringLiteral("profil.data"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    const QString jpeg = cvxTest::jpegFile(QStringLiteral("p.jpg"), 600, 900, QColor(30, 90, 160));
    ASSERT_FALSE(jpeg.isEmpty());
    int exit = -1;
    const QString made = cvxTest::addFilmsWithPosters(profile, kPosterFilms, jpeg, &exit);
    ASSERT_EQ(exit, 0) << made.toStdString();
    cvxTest::setChildVariable("CVX_MOBILE_PROFIL", profile);
    const std::vector<cvxTest::CappedRun> runs = cvxTest::cappedRuns({2, 4, 6, 8, 12, 16, 48, 240});
    std::vector<QString> files;
    std::vector<QHash<QString, QString>> variables;
    for (const cvxTest::CappedRun& c : runs) {
        files.push_back(cvxTest::tempPath(QStringLiteral("mobile%1/cinovaxel_mobile.data").arg(files.size())));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(files.back()).path()));
        variables.push_back(cvxTest::cappedVariables(c));
        variables.back().insert(QStringLiteral("CVX_MOBILE_FICHIER"), files.back());
    }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("MobileExportWithoutMemory", variables);
    const QString writeError = QString::number(int(cvxMobileExport::Etape::ErreurEcriture)) + u'|';
    int told = 0;
    int done = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const QString line = QString::fromUtf8(ends[r].output).trimmed();
        SCOPED_TRACE(QString(cvxTest::describe(runs[r]) + QStringLiteral(": ") + line).toStdString());
        ASSERT_TRUE(ends[r].ended) << "never ended";
        ASSERT_TRUE(ends[r].normal) << ends[r].errors.toStdString();
        // Before the first film, the profile's connection may fail for want of memory, told by
        // SQLite itself.
        if (line == writeError + QStringLiteral("Out of memory") ||
            (line.startsWith(writeError) && line.contains(QLatin1String("out of memory")))) {
            ++told;
            EXPECT_FALSE(QFileInfo::exists(files[r]));
            continue;
        }
        ++done;
        EXPECT_EQ(line, QStringLiteral("%1|").arg(int(cvxMobileExport::Etape::Fini)));
        EXPECT_EQ(cvxTest::sqliteShell(files[r], QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
                  QString::number(kPosterFilms));
        EXPECT_EQ(
            cvxTest::sqliteShell(files[r], QStringLiteral("SELECT count(DISTINCT IDFilm) FROM affiches;")).trimmed(),
            QString::number(kPosterFilms));
    }
    // The room goes from too little for the posters to enough.
    EXPECT_GT(told, 0);
    EXPECT_GT(done, 0);
}

// The same export where every tenth poster is of 6,000 x 4,000 pixels, 96 MB decoded, across 32 to
// 256 MB of address space to spare: each run is done with every film and poster, each large one
// decoded at the size the file takes. The read decoded a large poster whole where the room held it,
// and the export then ran out reducing it: done up to 96 MB to spare, "Out of memory" from 112.
TEST(MobileExportWithoutMemory, LargePostersAreDoneWhateverTheRoom)
{
    const QString profile = cvxTest::tempPath(QStringLiteral("profil.data"));
    ASSERT_EQ(cvxDatabase::CreateSQLiteDatabase(profile).code, 0);
    const QString jpeg = cvxTest::jpegFile(QStringLiteral("p.jpg"), 600, 900, QColor(30, 90, 160));
    ASSERT_FALSE(jpeg.isEmpty());
    const QString big = cvxTest::largeJpegFile();
    ASSERT_FALSE(big.isEmpty());
    int exit = -1;
    const QString made = cvxTest::addFilmsWithPosters(profile, kPosterFilms, jpeg, &exit, big);
    ASSERT_EQ(exit, 0) << made.toStdString();
    cvxTest::setChildVariable("CVX_MOBILE_PROFIL", profile);
    std::vector<cvxTest::CappedRun> runs;
    for (const int spareMb : {32, 64, 96, 112, 128, 160, 192, 256})
        runs.push_back({spareMb, false});
    std::vector<QString> files;
    std::vector<QHash<QString, QString>> variables;
    for (const cvxTest::CappedRun& c : runs) {
        files.push_back(cvxTest::tempPath(QStringLiteral("large%1/cinovaxel_mobile.data").arg(files.size())));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(files.back()).path()));
        variables.push_back(cvxTest::cappedVariables(c));
        variables.back().insert(QStringLiteral("CVX_MOBILE_FICHIER"), files.back());
    }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("MobileExportWithoutMemory", variables, 240000);
    for (size_t r = 0; r < runs.size(); ++r) {
        const QString line = QString::fromUtf8(ends[r].output).trimmed();
        SCOPED_TRACE(QString(cvxTest::describe(runs[r]) + QStringLiteral(": ") + line).toStdString());
        ASSERT_TRUE(ends[r].ended) << "never ended";
        ASSERT_TRUE(ends[r].normal) << ends[r].errors.toStdString();
        EXPECT_EQ(line, QStringLiteral("%1|").arg(int(cvxMobileExport::Etape::Fini)));
        EXPECT_EQ(cvxTest::sqliteShell(files[r], QStringLiteral("SELECT count(*) || ' ' || (SELECT count(DISTINCT "
                                                                "IDFilm) FROM affiches) FROM films;"))
                      .trimmed(),
                  QStringLiteral("%1 %1").arg(kPosterFilms));
    }
}
