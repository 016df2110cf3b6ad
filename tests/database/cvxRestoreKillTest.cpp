#include "cvxChildProcess.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFichierDeTravail.h"
#include "cvxLeftItems.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

using namespace cvxDatabaseTest;

namespace {

// The calls that change what a folder holds: the child is killed right before one of them.
const char* const kChangingCalls[] = {"rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"};

QString filmCount(const QString& path)
{
    int exit = -1;
    const QString count = sqliteShell(path, QStringLiteral("SELECT count(*) FROM films;"), &exit).trimmed();
    return exit == 0 ? count : QStringLiteral("unreadable");
}

QString databaseWith(const QString& path, int films)
{
    const QString made = newFilmDatabase(path);
    sqliteShell(made,
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO films (TitreVF, Synopsis) SELECT 'F' || i, hex(randomblob(2000)) FROM n;")
                    .arg(films));
    return made;
}

QStringList hiddenBeside(const QString& path)
{
    const QFileInfo file(path);
    return file.dir().entryList({QLatin1Char('.') + file.fileName() + QLatin1Char('*'),
                                 QStringLiteral(".~cvx-") + file.fileName() + QLatin1Char('*')},
                                QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The records of the user's trash whose item is not in it.
QStringList recordsWithoutItem()
{
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash/");
    QStringList orphans;
    for (const QString& record :
         QDir(trash + QStringLiteral("info")).entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden))
        if (!QFileInfo::exists(trash + QStringLiteral("files/") + record.chopped(10)))
            orphans << record;
    return orphans;
}

// The child's restore environment, set for the running test only.
void childEnvironment(const QString& database, const QString& backup)
{
    cvxTest::shareItemRecordWithChildren();
    qputenv("CVX_KILL_RESTORE_DATABASE", QFile::encodeName(database));
    qputenv("CVX_KILL_RESTORE_BACKUP", QFile::encodeName(backup));
    // The child's trash is this test's, where the next restore looks.
    qputenv("CVX_KILL_RESTORE_DATA", QFile::encodeName(cvxTest::dataDir()));
    // A killed child can't remove its own temporary folder: it goes with this test's.
    const QByteArray tmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QString childTemp = cvxTest::tempPath(QStringLiteral("children"));
    QDir().mkpath(childTemp);
    qputenv("TMPDIR", QFile::encodeName(childTemp));
    cvxTest::atTestEnd([tmp, hadTmp] {
        for (const char* name : {"CVX_KILL_RESTORE_DATABASE", "CVX_KILL_RESTORE_BACKUP", "CVX_KILL_RESTORE_DATA",
                                 "CVX_KILL_RESTORE_REPORT"})
            qunsetenv(name);
        if (hadTmp)
            qputenv("TMPDIR", tmp);
        else
            qunsetenv("TMPDIR");
    });
}

cvxError childRestore()
{
    cvxTest::useParentsItemRecord();
    if (qEnvironmentVariableIsSet("CVX_KILL_RESTORE_DATA"))
        qputenv("XDG_DATA_HOME", qgetenv("CVX_KILL_RESTORE_DATA"));
    cvxError dbError;
    (void)cvxDatabase::RestoreSQLiteDatabase(qEnvironmentVariable("CVX_KILL_RESTORE_BACKUP"),
                                             qEnvironmentVariable("CVX_KILL_RESTORE_DATABASE"), dbError);
    return dbError;
}

} // namespace

// The restore that the test below kills; it runs only as that test's child process.
CVX_TEST_CHILD(RestoreKillChild)
{
    const cvxError dbError = childRestore();
    ASSERT_FALSE(dbError) << dbError.text().toStdString();
}

// A restore that tells how it ended in the file named by CVX_KILL_RESTORE_REPORT: "ok" or its error.
CVX_TEST_CHILD(RestoreReportChild)
{
    const cvxError dbError = childRestore();
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_KILL_RESTORE_REPORT"),
                                   dbError ? dbError.text().toUtf8() : QByteArray("ok")));
}

// kill -9 right before each call of a restore that changes a folder: the profile's name always
// holds a whole database, the old one or the restored one, and the next restore clears what the
// killed one left.
TEST(RestoreKill, KilledRestoreLeavesAWholeDatabase)
{
    const QString old = databaseWith(QStringLiteral("old.data"), 30);
    const QString backup = databaseWith(QStringLiteral("backups/backup.data"), 50);
    const QString folder = cvxTest::tempPath(QStringLiteral("profile"));
    const QString database = folder + QStringLiteral("/films.data");
    childEnvironment(database, backup);

    int killed = 0;
    // Each call is counted on its own: every call of each kind in turn is the last one.
    for (const char* call : kChangingCalls) {
        for (int point = 1;; ++point) {
            SCOPED_TRACE(
                QStringLiteral("killed before %1 number %2").arg(QLatin1String(call)).arg(point).toStdString());
            ASSERT_LT(point, 400) << "the restore never ran to its end";
            ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(old, database));
            const cvxTest::ProgramRun run = cvxTest::runKilledAtCall(QLatin1String(call), point, "RestoreKillChild");
            if (run.exitCode == 0) {
                EXPECT_EQ(filmCount(database), QStringLiteral("50"));
                EXPECT_EQ(hiddenBeside(database), QStringList());
                EXPECT_EQ(recordsWithoutItem(), QStringList());
                break;
            }
            ++killed;
            const QString count = filmCount(database);
            EXPECT_TRUE(count == QStringLiteral("30") || count == QStringLiteral("50")) << count.toStdString();

            cvxError dbError;
            EXPECT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, database, dbError)) << dbError.message.toStdString();
            EXPECT_EQ(filmCount(database), QStringLiteral("50"));
            EXPECT_EQ(hiddenBeside(database), QStringList());
            // Nor does the trash keep a record of an item that never reached it.
            EXPECT_EQ(recordsWithoutItem(), QStringList());
        }
    }
    EXPECT_GE(killed, 3);
}

namespace {

// The person's files with names like ours, beside the profile and in the trash: no clean-up may
// take them. Made once; each is checked after every run.
struct LookAlike
{
    QString path;
    QByteArray contents; // a folder holds "inside" with these
    bool folder = false;
};

QList<LookAlike> plantLookAlikes(const QString& profileFolder)
{
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash/");
    const QList<LookAlike> planted = {
        {profileFolder + QStringLiteral("/.~cvx-films.data.Person01"), "mine 1"},
        {profileFolder + QStringLiteral("/.~cvx-films.data.Person02"), "mine 2", true},
        {profileFolder + QStringLiteral("/films.data.bak"), "mine 3"},
        // A record of the trash without its item, and an empty one, as a killed trash leaves them.
        {trash + QStringLiteral("info/films.data-0042.trashinfo"), ""},
        {trash + QStringLiteral("info/films.data-0043.trashinfo"),
         "[Trash Info]\nPath=" + QUrl::toPercentEncoding(profileFolder + QStringLiteral("/films.data"), "/") + '\n'},
        {trash + QStringLiteral("info/.~cvx-films.data.trashinfo.Person04"), "mine 4"},
        {trash + QStringLiteral("files/films.data-0044"), "mine 5"},
    };
    for (const LookAlike& l : planted) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(l.path).absolutePath()));
        if (l.folder)
            EXPECT_TRUE(QDir().mkpath(l.path) && cvxTest::writeFile(l.path + QStringLiteral("/inside"), l.contents));
        else
            EXPECT_TRUE(cvxTest::writeFile(l.path, l.contents));
    }
    return planted;
}

void expectLookAlikesKept(const QList<LookAlike>& planted)
{
    for (const LookAlike& l : planted)
        EXPECT_EQ(cvxTest::readFile(l.folder ? l.path + QStringLiteral("/inside") : l.path), l.contents)
            << l.path.toStdString();
}

// Working items, and records of the trash that are not whole, other than the person's.
QStringList oursLeft(const QString& profileFolder, const QList<LookAlike>& planted)
{
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash/");
    QStringList left;
    const auto mine = [&planted](const QString& path) {
        return std::any_of(planted.cbegin(), planted.cend(), [&path](const LookAlike& l) { return l.path == path; });
    };
    for (const QString& folder :
         QStringList{profileFolder, trash + QStringLiteral("info"), trash + QStringLiteral("files")})
        for (const QString& name : QDir(folder).entryList({QStringLiteral(".~cvx-*")},
                                                          QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!mine(folder + u'/' + name))
                left << folder + u'/' + name;
    for (const QString& record :
         QDir(trash + QStringLiteral("info")).entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
        const QString path = trash + QStringLiteral("info/") + record;
        if (mine(path))
            continue;
        if (!QFileInfo::exists(trash + QStringLiteral("files/") + record.chopped(10)))
            left << path + QStringLiteral(" without its item");
        else if (!cvxTest::readFile(path).contains("\nPath="))
            left << path + QStringLiteral(" that names no origin");
    }
    for (const QString& item :
         QDir(trash + QStringLiteral("files")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!mine(trash + QStringLiteral("files/") + item) &&
            !QFileInfo::exists(trash + QStringLiteral("info/") + item + QStringLiteral(".trashinfo")))
            left << trash + QStringLiteral("files/") + item + QStringLiteral(" without its record");
    return left;
}

// A profile of 30 films and a backup of 50, for a child's restore, with the person's look-alikes
// planted beside the profile and in the trash.
struct KilledRestore
{
    QString old = databaseWith(QStringLiteral("old.data"), 30);
    QString backup = databaseWith(QStringLiteral("backups/backup.data"), 50);
    QString folder = cvxTest::tempPath(QStringLiteral("profile"));
    QString database = folder + QStringLiteral("/films.data");
    QList<LookAlike> planted;

    KilledRestore()
    {
        childEnvironment(database, backup);
        EXPECT_TRUE(QDir().mkpath(folder));
        planted = plantLookAlikes(folder);
    }

    // The child killed right before each step of its restore in turn, then a start's clean-up:
    // nothing the restore made is left, beside the profile or in the trash, where an entry is whole
    // or absent; nothing of the person's goes; the profile holds one of the counts. The runs killed.
    int killedAtEveryStep(const char* child, const QStringList& counts)
    {
        return cvxTest::killAtEveryStep(
            child,
            [&] {
                (void)QFile::remove(database);
                ASSERT_TRUE(QFile::copy(old, database));
            },
            [&] {
                const QString count = filmCount(database);
                EXPECT_TRUE(counts.contains(count)) << count.toStdString();
                EXPECT_EQ(oursLeft(folder, planted), QStringList());
                expectLookAlikesKept(planted);
            });
    }
};

} // namespace

// kill -9 right before each call of a restore that makes, renames or removes an entry, then what a
// start cleans: nothing the restore made is left, beside the profile or in the trash, where a trash
// entry is whole or absent, and nothing of the person's with names like ours goes.
TEST(RestoreKill, AStartAfterAKilledRestoreLeavesNothingOfOursAndAllOfThePersons)
{
    KilledRestore scene;
    // An earlier copy in the trash: the restore's copy then takes a free name of its own.
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash");
    ASSERT_TRUE(QFile::copy(scene.old, trash + QStringLiteral("/files/films.data")));
    ASSERT_TRUE(cvxTest::writeFile(trash + QStringLiteral("/info/films.data.trashinfo"),
                                   "[Trash Info]\nPath=/earlier/films.data\nDeletionDate=2026-01-01T00:00:00\n"));
    EXPECT_GE(scene.killedAtEveryStep("RestoreKillChild", {QStringLiteral("30"), QStringLiteral("50")}), 20);
}

// A restore whose replacement fails once its copy is in the trash: no file of this process may grow
// past CVX_KILL_RESTORE_LIMIT bytes, which holds the copy of the profile and not the backup.
CVX_TEST_CHILD(TakeBackKillChild)
{
    (void)std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = qEnvironmentVariable("CVX_KILL_RESTORE_LIMIT").toULongLong();
    const struct rlimit bound = {limit, limit};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &bound), 0);
    const cvxError dbError = childRestore();
    EXPECT_EQ(dbError.message.toStdString(), "File too large: the database has not been restored, it is unchanged.");
}

// A restore whose replacement fails after its copy was kept takes that copy back out of the trash:
// killed right before each of its steps (the take-back's too), then what a start cleans, the trash
// holds the copy whole with its record or nothing of it, never a copy no trash lists; the profile is
// as it was, and nothing of the person's goes.
TEST(RestoreKill, AKilledTakeBackLeavesTheTrashWholeAfterAStart)
{
    KilledRestore scene;
    ASSERT_LT(QFileInfo(scene.old).size() + 32768, QFileInfo(scene.backup).size());
    qputenv("CVX_KILL_RESTORE_LIMIT", QByteArray::number(QFileInfo(scene.old).size() + 16384));
    cvxTest::atTestEnd([] { qunsetenv("CVX_KILL_RESTORE_LIMIT"); });
    EXPECT_GE(scene.killedAtEveryStep("TakeBackKillChild", {QStringLiteral("30")}), 20);
}

// The trash fills its record of the restore's copy once the copy is in: a kill right before that
// write leaves the copy with an empty record, which the start fills as it should read.
TEST(RestoreKill, ARecordTheTrashLeftEmptyIsFilledAtTheStart)
{
    const QString old = databaseWith(QStringLiteral("old.data"), 30);
    const QString backup = databaseWith(QStringLiteral("backups/backup.data"), 50);
    const QString database = cvxTest::tempPath(QStringLiteral("profile/films.data"));
    ASSERT_TRUE(QFile::copy(old, database));
    childEnvironment(database, backup);
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash");
    const QString record = trash + QStringLiteral("/info/films.data.trashinfo");
    ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/info")) && QDir().mkpath(trash + QStringLiteral("/files")));

    const cvxTest::ProgramRun run = cvxTest::runKilledAtCall(QStringLiteral("write"), 1, "RestoreKillChild", {record});
    ASSERT_EQ(run.exitCode, -1) << run.errors.toStdString();
    ASSERT_EQ(filmCount(trash + QStringLiteral("/files/films.data")), QStringLiteral("30"));
    ASSERT_EQ(cvxTest::readFile(record), QByteArray()) << "the kill did not land before the record's write";

    cvxFichierDeTravail::RetirerRestesDuRegistre();
    EXPECT_TRUE(
        cvxTest::readFile(record).contains(QByteArray("\nPath=" + QUrl::toPercentEncoding(database, "/") + '\n')))
        << cvxTest::readFile(record).toStdString();
    EXPECT_EQ(filmCount(database), QStringLiteral("30"));
}

// Working files of a restore that another run holds are left alone; those nobody holds go.
TEST(RestoreKill, NextRestoreRemovesOnlyWhatNobodyHolds)
{
    const QString database = databaseWith(QStringLiteral("profile/films.data"), 3);
    const QString backup = databaseWith(QStringLiteral("backups/backup.data"), 4);
    const QString folder = QFileInfo(database).absolutePath();
    const struct
    {
        const char* name;
        bool held;
        bool folder;
    } leftovers[] = {
        {".~cvx-films.data.AbC12345", false, false},
        {".~cvx-films.data.Held9999", true, false},
        {".~cvx-films.data.XyZ78901", false, true},
        {".~cvx-films.data.Held4242", true, true},
        // Not a working name: whatever made it, it stays.
        {".films.data.restore-AbC123", false, false},
    };
    std::vector<std::unique_ptr<cvxFichierDeTravail>> holders;
    (void)cvxTest::keepItemRecord();
    for (const auto& l : leftovers) {
        const QString path = folder + u'/' + QLatin1String(l.name);
        const auto make = [&] {
            return (l.folder ? QDir().mkpath(path) && QFile::copy(database, path + QStringLiteral("/films.data"))
                             : QFile::copy(database, path))
                       ? path
                       : QString();
        };
        if (!QLatin1String(l.name).startsWith(QLatin1String(".~cvx-"))) {
            ASSERT_FALSE(make().isEmpty());
            continue;
        }
        // Made by the program, as a restore makes its copy; a killed run's holds it no more.
        auto holder = std::make_unique<cvxFichierDeTravail>();
        ASSERT_FALSE(holder->Creer(path, [&make] { return !make().isEmpty(); }));
        ASSERT_TRUE(QFileInfo::exists(path));
        if (l.held)
            holders.push_back(std::move(holder));
    }
    cvxError dbError;
    ASSERT_TRUE(cvxDatabase::RestoreSQLiteDatabase(backup, database, dbError)) << dbError.message.toStdString();
    EXPECT_EQ(filmCount(database), QStringLiteral("4"));
    // The old database is in the trash under its own name, to be put back where it was.
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash");
    EXPECT_EQ(filmCount(trash + QStringLiteral("/files/films.data")), QStringLiteral("3"));
    EXPECT_TRUE(cvxTest::readFile(trash + QStringLiteral("/info/films.data.trashinfo"))
                    .contains(QByteArray("\nPath=" + QUrl::toPercentEncoding(database, "/") + '\n')))
        << cvxTest::readFile(trash + QStringLiteral("/info/films.data.trashinfo")).toStdString();
    EXPECT_EQ(hiddenBeside(database),
              QStringList({QStringLiteral(".films.data.restore-AbC123"), QStringLiteral(".~cvx-films.data.Held4242"),
                           QStringLiteral(".~cvx-films.data.Held9999")}));
}

// A restore's working copy is held from the moment it can be seen: a clean-up that runs while the
// restore is slowed down with its copy made leaves the copy alone.
TEST(RestoreKill, AWorkingCopyIsHeldBeforeAnyCleanUpSeesIt)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString database = databaseWith(QStringLiteral("profile/films.data"), 30);
    const QString backup = databaseWith(QStringLiteral("backups/backup.data"), 50);
    childEnvironment(database, backup);
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    qputenv("CVX_KILL_RESTORE_REPORT", QFile::encodeName(report));

    cvxTest::Process child;
    // Every hold of a working name the child takes waits two seconds first.
    child.start(strace, cvxTest::stracedChild(QStringLiteral("fcntl"), QStringLiteral("delay_enter=2000000"),
                                              "RestoreReportChild", {cvxTest::itemHoldsFile()}));
    ASSERT_TRUE(child.waitForStarted());
    const auto copyMade = [&] {
        return !hiddenBeside(database).filter(QStringLiteral(".~cvx-")).isEmpty();
    };
    ASSERT_TRUE(cvxTest::waitFor([&] { return copyMade() || child.state() == QProcess::NotRunning; }, 120000));
    EXPECT_TRUE(copyMade()) << "the restore ended before its copy was seen";
    cvxFichierDeTravail::RetirerRestes(database);
    EXPECT_TRUE(copyMade()) << "the copy of a running restore was removed";
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(cvxTest::readFile(report), QByteArray("ok"));
    EXPECT_EQ(filmCount(database), QStringLiteral("50"));
}

// Where the holds of working items refuse locks, no working copy of the profile stands beside it to
// be left open to a clean-up: the restore goes through SQLite's own locks, is done, and leaves
// nothing beside the profile.
TEST(RestoreKill, LocksOfWorkingItemsRefusedLeaveNothingBeside)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString database = databaseWith(QStringLiteral("profile/films.data"), 30);
    const QString backup = databaseWith(QStringLiteral("backups/backup.data"), 50);
    childEnvironment(database, backup);
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    qputenv("CVX_KILL_RESTORE_REPORT", QFile::encodeName(report));

    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("fcntl"), QStringLiteral("error=ENOLCK"),
                                                       "RestoreReportChild", {cvxTest::itemHoldsFile()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(cvxTest::readFile(report), QByteArray("ok"));
    EXPECT_EQ(filmCount(database), QStringLiteral("50"));
    EXPECT_EQ(hiddenBeside(database), QStringList());
}

// The restore's writes go through SQLite's journal: a sync of the profile or its journal that the
// disk does not confirm, or a write it refuses, leaves the database byte for byte, nothing beside it
// and nothing in the trash, and is told in the system's words, with the database said unchanged.
// Refused for each copy of the profile (in the trash, then beside it), they refuse the restore.
TEST(RestoreKill, AWriteTheDiskRefusesLeavesTheDatabaseByteForByte)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const struct
    {
        const char* call;
        const char* folder;
        bool profileOnly;
        const char* told; // "<trash>" and "<folder>" stand for the trash's path and the profile's folder
    } cases[] = {
        {"fdatasync", "synced", true, "Input/output error: the database has not been restored, it is unchanged."},
        {"pwrite64", "written", true, "Input/output error: the database has not been restored, it is unchanged."},
        {"fdatasync", "copysynced", false,
         "A copy of the current database could not be kept anywhere (the trash <trash>: Input/output error; beside "
         "it, in <folder>: Input/output error): the database has not been restored."},
        {"pwrite64", "copywritten", false,
         "A copy of the current database could not be kept anywhere (the trash <trash>: Input/output error; beside "
         "it, in <folder>: Input/output error): the database has not been restored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString database = databaseWith(QLatin1String(c.folder) + QStringLiteral("/films.data"), 30);
        const QString backup = databaseWith(QLatin1String(c.folder) + QStringLiteral("/backups/backup.data"), 50);
        const std::string before = cvxTest::runProgram(QStringLiteral("md5sum"), {database}).left(32).toStdString();
        childEnvironment(database, backup);
        const QString report = cvxTest::tempPath(QLatin1String(c.folder) + QStringLiteral("/report.txt"));
        qputenv("CVX_KILL_RESTORE_REPORT", QFile::encodeName(report));

        const QStringList only =
            c.profileOnly ? QStringList{database, database + QStringLiteral("-journal")} : QStringList();
        const cvxTest::ProgramRun run =
            cvxTest::execute(strace, cvxTest::stracedChild(QLatin1String(c.call), QStringLiteral("error=EIO"),
                                                           "RestoreReportChild", only));
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(),
                  QString::fromLatin1(c.told)
                      .replace(QStringLiteral("<trash>"), cvxTest::dataDir() + QStringLiteral("/Trash"))
                      .replace(QStringLiteral("<folder>"), QFileInfo(database).absolutePath())
                      .toStdString());
        EXPECT_EQ(cvxTest::runProgram(QStringLiteral("md5sum"), {database}).left(32).toStdString(), before);
        EXPECT_EQ(hiddenBeside(database), QStringList());
        EXPECT_EQ(QFileInfo(database).dir().entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("films.data"), QStringLiteral("report.txt")}));
        EXPECT_EQ(QDir(cvxTest::dataDir() + QStringLiteral("/Trash/files")).entryList(QDir::Files | QDir::Hidden),
                  QStringList());
    }
}
