#include "cvxChildProcess.h"
#include "cvxExportTestSupport.h"
#include "cvxFichierDeTravail.h"
#include "cvxLeftItems.h"
#include "cvxLinkRacer.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace cvxExportTest;

namespace {

// The export folder of a run to kill, with older files under the XML files' names.
QString folderWithOlderFiles()
{
    const QString folder = cvxTest::tempPath(QStringLiteral("killed/"));
    QDir().mkpath(folder);
    for (const char* name : {"Cinovaxel_Movies.XML", "Cinovaxel_Lent.XML"})
        EXPECT_TRUE(cvxTest::writeFile(folder + QLatin1String(name), "older"));
    return folder;
}

// The children's database and export folder, for the running test only.
void childEnvironment(const QString& db, const QString& folder)
{
    cvxTest::shareItemRecordWithChildren();
    cvxTest::setChildVariable("CVX_EXPORT_KILL_DB", db);
    cvxTest::setChildVariable("CVX_EXPORT_KILL_FOLDER", folder);
}

} // namespace

// The long export that the test below kills; it runs only as that test's child process.
CVX_TEST_CHILD(ExportKillChild)
{
    cvxTest::useParentsItemRecord();
    const QString db = qEnvironmentVariable("CVX_EXPORT_KILL_DB");
    cvxExportOptions o = options(db, qEnvironmentVariable("CVX_EXPORT_KILL_FOLDER"));
    o.selectedID = QList<qint64>(200000, 7);
    (void)run(o);
}

// The export of the two XML files without posters, which the test below kills.
CVX_TEST_CHILD(ExportXmlKillChild)
{
    cvxTest::useParentsItemRecord();
    cvxExportOptions o =
        options(qEnvironmentVariable("CVX_EXPORT_KILL_DB"), qEnvironmentVariable("CVX_EXPORT_KILL_FOLDER"));
    o.affiches = false;
    (void)run(o);
}

// The export of the seeded films with their posters, which the test below kills at every step.
CVX_TEST_CHILD(ExportPostersKillChild)
{
    cvxTest::useParentsItemRecord();
    const Outcome out =
        run(options(qEnvironmentVariable("CVX_EXPORT_KILL_DB"), qEnvironmentVariable("CVX_EXPORT_KILL_FOLDER")));
    ASSERT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
}

// kill -9 right before each call of an export that makes, renames or removes an entry, then what a
// start cleans: no working file of the posters, the XML files or the pictures' record is left, and
// the person's files with names like ours stay as they were.
TEST(ExportKill, AStartAfterAKilledExportLeavesNothingOfOursAndAllOfThePersons)
{
    const QString db = seededDatabase();
    const QString folder = cvxTest::tempPath(QStringLiteral("killed/"));
    QDir().mkpath(folder + QStringLiteral("Posters"));
    childEnvironment(db, folder);
    const QStringList persons{folder + QStringLiteral("Posters/.~cvx-Cinovaxel_00007.JPG.Person01"),
                              folder + QStringLiteral(".~cvx-Cinovaxel_Movies.XML.Person02"),
                              folder + QStringLiteral("Cinovaxel_Movies.XML.bak")};
    for (const QString& path : persons)
        ASSERT_TRUE(cvxTest::writeFile(path, "mine"));
    const QString record = options(db, folder).registreImages;
    const int killed = cvxTest::killAtEveryStep(
        "ExportPostersKillChild", [] {},
        [&] {
            for (const QString& place : {folder, QFileInfo(record).absolutePath()})
                EXPECT_EQ(cvxTest::workingItemsUnder(place, persons), QStringList());
            for (const QString& path : persons)
                EXPECT_EQ(cvxTest::readFile(path), QByteArray("mine")) << path.toStdString();
            for (const QString& poster :
                 QDir(folder + QStringLiteral("Posters")).entryList({QStringLiteral("Cinovaxel_*.JPG")}, QDir::Files))
                EXPECT_TRUE(cvxTest::readFile(folder + QStringLiteral("Posters/") + poster).endsWith("\xFF\xD9"))
                    << poster.toStdString();
        });
    EXPECT_GE(killed, 5);
}

// kill -9 in the middle of a run: the files under their final names are the older ones, whole.
TEST(ExportKill, KilledMidRunLeavesNoHalfFile)
{
    const QString db = seededDatabase();
    const QString folder = folderWithOlderFiles();
    cvxTest::Process child;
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

// An export killed right before a poster's rename leaves the poster's working file; the next export
// of the posters removes it, but not one that a running export holds.
TEST(ExportKill, NextExportRemovesTheWorkingPosterOfAKilledOne)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString db = seededDatabase();
    const QString folder = cvxTest::tempPath(QStringLiteral("killed/"));
    QDir().mkpath(folder);
    childEnvironment(db, folder);
    const cvxTest::ProgramRun killed = cvxTest::execute(
        strace,
        QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                    QStringLiteral("-e"), QStringLiteral("trace=rename"), QStringLiteral("-e"),
                    QStringLiteral("inject=rename:signal=KILL:when=1"), QCoreApplication::applicationFilePath()} +
            cvxTest::childArguments("ExportKillChild"));
    EXPECT_NE(killed.exitCode, 0);
    const QDir posters(folder + QLatin1String("Posters"));
    const QStringList working{QStringLiteral(".~cvx-Cinovaxel_*.JPG.*")};
    const QStringList left = posters.entryList(working, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << "the run was not killed before a poster's rename";

    // Another export is writing this one right now.
    const QString held = posters.filePath(QStringLiteral(".~cvx-Cinovaxel_00008.JPG.Held0042"));
    ASSERT_TRUE(cvxTest::writeFile(held, "partial"));
    cvxFichierDeTravail holder;
    ASSERT_FALSE(holder.Creer(held, [] { return true; }));

    cvxExportOptions o = options(db, folder);
    o.selectedID = {7};
    const Outcome out = run(o);
    EXPECT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
    EXPECT_EQ(posters.entryList(working, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral(".~cvx-Cinovaxel_00008.JPG.Held0042")});
    EXPECT_TRUE(cvxTest::readFile(posters.filePath(QStringLiteral("Cinovaxel_00007.JPG"))).endsWith("\xFF\xD9"));
}

// An export killed right before an XML file's rename leaves that file's working copy, hidden beside
// it; the next export of that file removes it.
TEST(ExportKill, NextExportRemovesTheWorkingXmlFileOfAKilledOne)
{
    const QString db = seededDatabase();
    const QString folder = folderWithOlderFiles();
    childEnvironment(db, folder);
    const QDir out(folder);
    // Whatever stands there beside the two files.
    const auto left = [&out] {
        QStringList names = out.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(QStringLiteral("Cinovaxel_Movies.XML"));
        names.removeAll(QStringLiteral("Cinovaxel_Lent.XML"));
        return names;
    };
    ASSERT_TRUE(cvxTest::killedBeforeARename("ExportXmlKillChild", [&] { return !left().isEmpty(); }))
        << "the run was never killed before a file's rename";
    ASSERT_EQ(left().size(), 2) << left().join(u' ').toStdString();
    for (const QString& name : left())
        EXPECT_TRUE(name.startsWith(QLatin1String(".~cvx-Cinovaxel_"))) << name.toStdString();
    EXPECT_EQ(cvxTest::readFile(folder + QLatin1String("Cinovaxel_Movies.XML")), QByteArray("older"));

    cvxExportOptions o = options(db, folder);
    o.affiches = false;
    const Outcome again = run(o);
    EXPECT_FALSE(again.echec) << again.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Cinovaxel_Lent.XML"), QStringLiteral("Cinovaxel_Movies.XML")}));
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(/*/*)"),
                                                              folder + QLatin1String("Cinovaxel_Movies.XML")}),
              QByteArray("5\n"));
}

// The media-center export of the test below, each film in a folder of its own.
CVX_TEST_CHILD(ExportNfoKillChild)
{
    cvxTest::useParentsItemRecord();
    cvxExportOptions o =
        options(qEnvironmentVariable("CVX_EXPORT_KILL_DB"), qEnvironmentVariable("CVX_EXPORT_KILL_FOLDER"));
    o.format = cvxExportOptions::Format::MediaCenter;
    o.selectedID = {7};
    o.xbmcInclureAffiches = true;
    (void)run(o);
}

// A media-center export killed before a rename leaves its working file in the film's own folder,
// which no later run writes into again (it takes the next free name): the next export removes it.
TEST(ExportKill, NextMediaCenterExportRemovesWhatAKilledOneLeftInAnOwnFolder)
{
    const QString db = seededDatabase();
    const QString folder = cvxTest::tempPath(QStringLiteral("own/"));
    QDir().mkpath(folder);
    childEnvironment(db, folder);
    // The working items under the export folder, as find lists them.
    const auto working = [&folder] {
        return QString::fromUtf8(cvxTest::runProgram(QStringLiteral("find"),
                                                     {folder, QStringLiteral("-name"), QStringLiteral(".~cvx-*"),
                                                      QStringLiteral("-printf"), QStringLiteral("%P\n")}))
            .split(u'\n', Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(cvxTest::killedBeforeARename("ExportNfoKillChild", [&] { return !working().isEmpty(); }))
        << "the run was never killed before a file's rename";
    ASSERT_EQ(working().size(), 1);
    EXPECT_TRUE(working().first().startsWith(QStringLiteral("Tom & Jerry _Été_ à Noël/.~cvx-")))
        << working().first().toStdString();

    cvxExportOptions o = options(db, folder);
    o.format = cvxExportOptions::Format::MediaCenter;
    o.selectedID = {7};
    o.xbmcInclureAffiches = true;
    const Outcome again = run(o);
    EXPECT_FALSE(again.echec) << again.lines.join(u'\n').toStdString();
    EXPECT_EQ(working(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Tom & Jerry _Été_ à Noël-1/Tom & Jerry _Été_ à Noël.nfo")));
}

// Another local user who can write into a folder an export cleans (a shared export folder, its
// posters' folder, a folder beside media files) swaps the working folders killed runs left there
// for links to a folder of the victim's while the next exports clean up: that folder keeps every file.
TEST(ExportKill, ACleanUpRacedByLinksSwappedInLosesNothingOfWhatTheyName)
{
    const QString db = seededDatabase();
    const QString victime = cvxTest::tempPath(QStringLiteral("victim"));
    const QStringList siens = {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral(".c"),
                               QStringLiteral("Cinovaxel_Movies.XML"), QStringLiteral("amelie.nfo")};
    for (const QString& nom : siens)
        ASSERT_TRUE(cvxTest::writeFile(victime + u'/' + nom, "mine"));
    const QString partage = cvxTest::tempPath(QStringLiteral("shared/"));
    const QString media = cvxTest::tempPath(QStringLiteral("media/"));
    ASSERT_TRUE(cvxTest::writeFile(media + QStringLiteral("amelie.mkv"), "video"));
    (void)cvxTest::sqliteShell(
        db, QStringLiteral("UPDATE films SET MediaType='FICHIER', MediaChemin='%1amelie.mkv' WHERE ID=9;").arg(media));
    const struct
    {
        const char* name;
        cvxExportOptions::Format format;
        QStringList folders;
    } cases[] = {
        {"XML and posters", cvxExportOptions::Format::XML, {partage, partage + QStringLiteral("Posters/")}},
        {"media center beside the media", cvxExportOptions::Format::MediaCenter, {media}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer temps;
        temps.start();
        for (int tour = 1; tour <= 40 && temps.elapsed() < 4000; ++tour) {
            cvxExportOptions o = options(db, partage);
            o.format = c.format;
            if (c.format == cvxExportOptions::Format::MediaCenter)
                o.selectedID = {9};
            QStringList items;
            for (const QString& dossier : c.folders)
                for (int i = 0; i < 40 / int(c.folders.size()); ++i) {
                    items << dossier + QStringLiteral(".~cvx-amelie.nfo.Item%1").arg(i, 4, 10, QLatin1Char('0'));
                    ASSERT_TRUE(cvxTest::writeFile(items.back() + QStringLiteral("/inside"), "x"));
                }
            Outcome out;
            {
                cvxTest::LinkRacer course(items, victime);
                ASSERT_TRUE(course.started());
                out = run(o);
            }
            EXPECT_FALSE(out.echec) << out.lines.join(u'\n').toStdString();
            EXPECT_GT(out.films, 0);
            QStringList attendus = siens;
            attendus.sort();
            ASSERT_EQ(cvxTest::listedAfterRace(items, victime), attendus) << "after " << tour << " exports";
            for (const QString& nom : siens)
                EXPECT_EQ(cvxTest::readFile(victime + u'/' + nom), "mine") << nom.toStdString();
        }
    }
}
