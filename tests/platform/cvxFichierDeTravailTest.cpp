#include "cvxFichierDeTravail.h"
#include "cvxChildProcess.h"
#include "cvxLeftItems.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A clean-up removes the working items of its targets that no process holds, and nothing else:
// not a name a person or another program gives, however close to a working name it looks.
TEST(WorkingFiles, ACleanUpRemovesOnlyWorkingItemsNobodyHolds)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 244 bytes: a name a disk takes, too long to take the marker and the random part whole.
    const QString longName = QString(120, u'é') + QStringLiteral(".XML");
    const struct
    {
        QString name;
        bool held = false;
        bool folder = false;
        bool removed = false;
    } items[] = {
        {QStringLiteral(".~cvx-Films [1] (a+b).XML.AbC12xyz"), false, false, true},
        {QStringLiteral(".~cvx-Films [1] (a+b).XML.Held0042"), true, false, false},
        {QStringLiteral(".~cvx-Films [1] (a+b).XML.XyZ78901"), false, true, true},
        {QStringLiteral(".~cvx-Cinovaxel_00007.JPG.Q1w2E3r4"), false, false, true},
        // Another target's, or no working name at all.
        {QStringLiteral(".~cvx-Films [1] (a+b).XML.bak.AbC12xyz")},
        {QStringLiteral(".~cvx-Films [1] (a+b).XML")},
        {QStringLiteral(".~cvx-Films [1] (a+b).XML.AbC123")},
        {QStringLiteral(".~cvx-Films [1] (a+b).XML.AbC12xyz~")},
        {QStringLiteral(".~cvx-Films 1 (aab).XML.AbC12xyz")},
        {QStringLiteral(".~cvx-Cinovaxel_00007.PNG.Q1w2E3r4")},
        {QStringLiteral("Films [1] (a+b).XML.AbC12xyz")},
        {QStringLiteral(".Films [1] (a+b).XML.AbC12xyz")},
        {QStringLiteral("Films [1] (a+b).XML.191226")},
        {QStringLiteral("Cinovaxel_00007.JPG.~held")},
    };
    std::vector<std::unique_ptr<cvxFichierDeTravail>> holders;
    QStringList kept;
    for (const auto& item : items) {
        const QString path = folder + u'/' + item.name;
        // What a killed run left, as the program made it; the others as anyone makes a file.
        if (item.removed)
            ASSERT_TRUE(cvxTest::leaveItem(path, item.folder)) << item.name.toStdString();
        else if (item.folder)
            ASSERT_TRUE(QDir().mkpath(path) && cvxTest::writeFile(path + QStringLiteral("/inside"), "x"));
        else
            ASSERT_TRUE(cvxTest::writeFile(path, "x")) << item.name.toStdString();
        if (item.held) {
            holders.push_back(std::make_unique<cvxFichierDeTravail>());
            ASSERT_FALSE(holders.back()->Creer(path, [] { return true; }));
        }
        if (!item.removed)
            kept << item.name;
    }
    // A link named as a working file is never followed nor removed.
    const QString outside = cvxTest::tempPath(QStringLiteral("outside.XML"));
    ASSERT_TRUE(cvxTest::writeFile(outside, "outside"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/.~cvx-Films [1] (a+b).XML.LinK0001")));
    kept << QStringLiteral(".~cvx-Films [1] (a+b).XML.LinK0001");

    // A working file of the long name, as a killed write of it leaves it: while it is written it is
    // held; once its process is gone, it is not.
    {
        cvxFichierDeTravail written;
        ASSERT_FALSE(written.Ouvrir(folder + u'/' + longName));
        const QString writtenPath = written.Chemin();
        EXPECT_LE(QFile::encodeName(QFileInfo(writtenPath).fileName()).size(), 255);
        EXPECT_TRUE(QFileInfo(writtenPath).fileName().startsWith(QStringLiteral(".~cvx-éé")))
            << writtenPath.toStdString();
        cvxFichierDeTravail::RetirerRestes(folder + u'/' + longName);
        EXPECT_TRUE(QFileInfo::exists(writtenPath));
    }
    const QString killedPath = cvxTest::leaveWorkingFile(folder + u'/' + longName);
    ASSERT_TRUE(QFileInfo::exists(killedPath)) << killedPath.toStdString();
    ASSERT_FALSE(cvxFichierDeTravail::Ecrire(folder + u'/' + QString(120, u'é') + QStringLiteral(".CSV"), "x"));
    kept << QString(120, u'é') + QStringLiteral(".CSV");

    cvxFichierDeTravail::RetirerRestes(folder,
                                       {QStringLiteral("Films [1] (a+b).XML"), QStringLiteral("Cinovaxel_*.JPG")});
    cvxFichierDeTravail::RetirerRestes(folder + u'/' + longName);
    kept.sort();
    EXPECT_EQ(everything(folder), kept);
    EXPECT_EQ(cvxTest::readFile(outside), QByteArray("outside"));
}

// The writer puts the whole file in place or leaves the old one: through a link it writes the file
// the link names, an existing file keeps its permissions, and a failed write leaves nothing behind.
TEST(WorkingFiles, TheWriterReplacesWholeOrNotAtAll)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("write"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString real = folder + QStringLiteral("/real.xml");
    const QString link = folder + QStringLiteral("/link.xml");
    ASSERT_TRUE(cvxTest::writeFile(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(cvxTest::runProgram(QStringLiteral("chmod"), {QStringLiteral("640"), real}), QByteArray());

    ASSERT_FALSE(cvxFichierDeTravail::Ecrire(link, "new"));
    EXPECT_EQ(cvxTest::readFile(real), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), real}),
              QByteArray("640\n"));

    // A file of the program's own: a link planted in its place goes, what it names stays, even a
    // folder's or another user's file.
    const QString own = folder + QStringLiteral("/own.json");
    for (const QString& named : {real, folder}) {
        ASSERT_TRUE(QFile::link(named, own));
        ASSERT_FALSE(cvxFichierDeTravail::Ecrire(own, "mine", cvxFichierDeTravail::Mode::Seul,
                                                 cvxFichierDeTravail::Lien::Remplacer));
        EXPECT_EQ(cvxTest::runProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%F"), own}),
                  QByteArray("regular file\n"));
        EXPECT_EQ(cvxTest::readFile(own), QByteArray("mine"));
        EXPECT_EQ(cvxTest::readFile(real), QByteArray("new"));
        ASSERT_TRUE(QFile::remove(own));
    }

    {
        // Writes past a few bytes fail, for root as well: the disk takes the first bytes of a write
        // and refuses the rest, as a disk that fills up does. The failure tells the disk's reason,
        // also to a writer that stops at the first short write and places what it wrote.
        cvxTest::FileSizeLimit limit(64);
        const cvxError error = cvxFichierDeTravail::Ecrire(real, QByteArray(4096, 'x'));
        EXPECT_TRUE(error);
        EXPECT_EQ(error.detail.toStdString(), "File too large");

        cvxFichierDeTravail stream;
        ASSERT_FALSE(stream.Ouvrir(real));
        EXPECT_EQ(stream.Fichier().write(QByteArray(40, 'a')), 40);
        EXPECT_LT(stream.Fichier().write(QByteArray(40, 'b')), 40);
        EXPECT_EQ(stream.Fichier().errorString().toStdString(), "File too large");
        EXPECT_EQ(stream.Remplacer().detail.toStdString(), "File too large");
    }
    EXPECT_EQ(cvxTest::readFile(real), QByteArray("new"));
    EXPECT_EQ(everything(folder), (QStringList{QStringLiteral("link.xml"), QStringLiteral("real.xml")}));

    // Into a folder that isn't there: the error, and no file.
    EXPECT_TRUE(cvxFichierDeTravail::Ecrire(folder + QStringLiteral("/none/a.xml"), "x"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/none")));
}

// An item made beside its target (the restore's and the backup's copies) takes the target's place
// whole, or leaves both as they were: a target that took the name meanwhile stays byte for byte
// unless it is to be replaced, and the item, still held, can take another name.
TEST(WorkingFiles, AnItemMadeTakesItsPlaceOrLeavesBothAsTheyWere)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("place"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto md5 = [](const QString& path) {
        return cvxTest::runProgram(QStringLiteral("md5sum"), {path}).left(32).toStdString();
    };
    using Place = cvxFichierDeTravail::Place;
    const struct
    {
        const char* name;
        const char* there; // what stands at the target first: "file", "folder" or nothing
        Place place;
        int error; // 0: placed
    } cases[] = {
        {"free", nullptr, Place::Libre, 0},
        {"taken", "file", Place::Libre, EEXIST},
        {"replaced", "file", Place::Remplacer, 0},
        {"a folder", "folder", Place::Remplacer, EISDIR},
        {"a folder kept", "folder", Place::Libre, EEXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder + u'/' + QLatin1String(c.name) + QStringLiteral(".data");
        const QString there = c.there ? QLatin1String(c.there) : QString();
        if (there == QLatin1String("file")) {
            ASSERT_TRUE(cvxTest::writeFile(target, "someone else's"));
        }
        if (there == QLatin1String("folder")) {
            ASSERT_TRUE(QDir().mkpath(target) && cvxTest::writeFile(target + QStringLiteral("/inside"), "x"));
        }
        const std::string before = there == QLatin1String("file") ? md5(target) : std::string();
        const QString item = cvxFichierDeTravail::NomDeTravail(target);
        cvxFichierDeTravail made;
        ASSERT_FALSE(made.Creer(item, [&item] { return cvxTest::writeFile(item, "made"); }));

        const cvxError placed = made.Poser(target, c.place);
        EXPECT_EQ(placed.code, c.error) << placed.text().toStdString();
        if (c.error == 0) {
            EXPECT_EQ(cvxTest::readFile(target), QByteArray("made"));
            EXPECT_FALSE(QFileInfo::exists(item));
            continue;
        }
        EXPECT_FALSE(placed.detail.isEmpty());
        if (there == QLatin1String("file"))
            EXPECT_EQ(md5(target), before);
        else
            EXPECT_EQ(cvxTest::readFile(target + QStringLiteral("/inside")), QByteArray("x"));
        // Still held: no clean-up takes it, and it can take another name.
        cvxFichierDeTravail::RetirerTousRestes(folder);
        EXPECT_EQ(cvxTest::readFile(item), QByteArray("made"));
        const QString other = target + QStringLiteral(".other");
        EXPECT_FALSE(made.Poser(other, Place::Libre));
        EXPECT_EQ(cvxTest::readFile(other), QByteArray("made"));
        EXPECT_FALSE(QFileInfo::exists(item));
    }
    // Nothing made, nothing put in place.
    EXPECT_TRUE(cvxFichierDeTravail().Poser(folder + QStringLiteral("/none.data"), Place::Libre));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/none.data")));
    QStringList left = everything(folder);
    left.removeIf([](const QString& name) { return !name.startsWith(QLatin1String(".~cvx-")); });
    EXPECT_EQ(left, QStringList());
}

// What the test below runs with every lock refused, in the folder CVX_WORKING_FOLDER names: a
// working folder made as the backup makes its copy, a file written, a clean-up; each step's
// outcome goes into the folder's "report".
CVX_TEST_CHILD(WorkingFilesUnheldChild)
{
    cvxTest::useParentsItemRecord();
    const QString folder = qEnvironmentVariable("CVX_WORKING_FOLDER");
    QStringList report;
    cvxFichierDeTravail made;
    const QString item = cvxFichierDeTravail::NomDeTravail(folder + QStringLiteral("/backup.data"));
    const cvxError creer = made.Creer(item, [&item] { return QDir().mkdir(item); });
    report << (creer ? creer.text() : QStringLiteral("made"));
    const cvxError refuse = cvxFichierDeTravail().Creer(
        item, [] { return true; }, cvxFichierDeTravail::SansVerrou::Refuser);
    report << (refuse ? QStringLiteral("refused") : QStringLiteral("held"));
    const cvxError ecrire = cvxFichierDeTravail::Ecrire(folder + QStringLiteral("/a.xml"), "written");
    report << (ecrire ? ecrire.text() : QStringLiteral("written"));
    cvxFichierDeTravail::RetirerRestes(folder, {QStringLiteral("*")});
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/report"), report.join(u'\n').toUtf8()));
}

// A person's file or folder renamed never takes the place of an entry of the new name: an empty
// folder is what rename(2) would replace without a word.
TEST(WorkingFiles, ARenameNeverGoesOverWhatHasTheName)
{
    const QDir folder(cvxTest::tempPath(QStringLiteral("rename")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("old folder")) && folder.mkpath(QStringLiteral("empty folder")));
    ASSERT_TRUE(cvxTest::writeFile(folder.filePath(QStringLiteral("old")), "old\n"));
    ASSERT_TRUE(cvxTest::writeFile(folder.filePath(QStringLiteral("taken")), "taken\n"));
    const struct
    {
        const char* from;
        const char* to;
    } taken[] = {{"old", "taken"}, {"old", "empty folder"}, {"old folder", "empty folder"}, {"old folder", "taken"}};
    for (const auto& row : taken) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        const cvxError refused = cvxFichierDeTravail::Renommer(folder.filePath(QString::fromUtf8(row.from)),
                                                               folder.filePath(QString::fromUtf8(row.to)));
        EXPECT_TRUE(refused);
        EXPECT_EQ(cvxTest::readFile(folder.filePath(QStringLiteral("old"))), "old\n");
        EXPECT_EQ(cvxTest::readFile(folder.filePath(QStringLiteral("taken"))), "taken\n");
        EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("old folder"))).isDir());
        EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("empty folder"))).isDir());
    }
    EXPECT_FALSE(cvxFichierDeTravail::Renommer(folder.filePath(QStringLiteral("old folder")),
                                               folder.filePath(QStringLiteral("new folder"))));
    EXPECT_FALSE(
        cvxFichierDeTravail::Renommer(folder.filePath(QStringLiteral("old")), folder.filePath(QStringLiteral("new"))));
    EXPECT_EQ(cvxTest::readFile(folder.filePath(QStringLiteral("new"))), "old\n");
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("new folder"))).isDir());
}

// On a disk that can't rename without replacing, as strace makes every renameat2 answer here.
CVX_TEST_CHILD(RenameWithoutNoReplaceChild)
{
    const QDir folder(qEnvironmentVariable("CVX_CHILD_FOLDER"));
    EXPECT_FALSE(cvxFichierDeTravail::Renommer(folder.filePath(QStringLiteral("theme")),
                                               folder.filePath(QStringLiteral("new"))));
    EXPECT_TRUE(cvxFichierDeTravail::Renommer(folder.filePath(QStringLiteral("new")),
                                              folder.filePath(QStringLiteral("taken"))));
    EXPECT_FALSE(cvxFichierDeTravail::Renommer(folder.filePath(QStringLiteral("file")),
                                               folder.filePath(QStringLiteral("file2"))));
}

// Where the disk has no rename that never replaces, a folder is still renamed, and still never over
// what has the name; a file takes its new name by a link.
TEST(WorkingFiles, ARenameOnADiskWithoutNoReplaceStillRenamesFolders)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QDir folder(cvxTest::tempPath(QStringLiteral("noreplace")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("theme")) && folder.mkpath(QStringLiteral("taken")));
    ASSERT_TRUE(cvxTest::writeFile(folder.filePath(QStringLiteral("theme/theme.xml")), "<theme/>\n"));
    ASSERT_TRUE(cvxTest::writeFile(folder.filePath(QStringLiteral("taken/inside")), "inside\n"));
    ASSERT_TRUE(cvxTest::writeFile(folder.filePath(QStringLiteral("file")), "file\n"));
    cvxTest::setChildVariable("CVX_CHILD_FOLDER", folder.path());
    const cvxTest::ProgramRun child =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("renameat2"), QStringLiteral("error=EINVAL"),
                                                       "RenameWithoutNoReplaceChild"));
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    EXPECT_EQ(cvxTest::readFile(folder.filePath(QStringLiteral("new/theme.xml"))), "<theme/>\n");
    EXPECT_EQ(cvxTest::readFile(folder.filePath(QStringLiteral("taken/inside"))), "inside\n");
    EXPECT_EQ(cvxTest::readFile(folder.filePath(QStringLiteral("file2"))), "file\n");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("file"))));
}

// Some network file systems refuse every lock, and the holds' file may lie on one (a settings
// folder on a share). Items are still made and files written, and the log says so; only what must
// never stand unheld is refused. A clean-up then can't tell a killed run's item from a running
// one's, and removes nothing.
TEST(WorkingFiles, WhereLocksAreRefusedItemsAreMadeUnheldAndNothingIsCleanedUp)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString folder = cvxTest::tempPath(QStringLiteral("nolocks"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A killed run's, which the record proves: only the holds could tell it from a running one's.
    const QString leftover = QStringLiteral(".~cvx-a.xml.AbC12xyz");
    ASSERT_TRUE(cvxTest::leaveItem(folder + u'/' + leftover, false, "killed"));
    cvxTest::setChildVariable("CVX_WORKING_FOLDER", folder);
    cvxTest::shareItemRecordWithChildren();

    // The holds' file refuses every lock, as some network disks do.
    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("fcntl"), QStringLiteral("error=ENOLCK"),
                                                       "WorkingFilesUnheldChild", {cvxTest::itemHoldsFile()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("/report")), QByteArray("made\nrefused\nwritten"));
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("/a.xml")), QByteArray("written"));
    EXPECT_TRUE(run.errors.contains("refuses locks")) << run.errors.toStdString();
    QStringList left = everything(folder);
    left.removeIf([](const QString& name) { return name.startsWith(QLatin1String(".~cvx-backup.data.")); });
    EXPECT_EQ(left, (QStringList{leftover, QStringLiteral("a.xml"), QStringLiteral("report")}));
    EXPECT_EQ(everything(folder).size(), 4)
        << "the working folder stays: " << everything(folder).join(u' ').toStdString();
}

// The clean-up of a folder the program writes removes every working item nobody holds, whatever
// target it was made for (a backup of another date, a file of another run), and nothing else.
TEST(WorkingFiles, AFolderCleanUpRemovesEveryUnheldWorkingItem)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("whole"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        const char* name;
        bool held = false;
        bool folder = false;
        bool removed = false;
    } items[] = {
        {".~cvx-backup_Films_2024030521070901.data.AbC12xyz", false, false, true},
        {".~cvx-backup_Other_2025010100000001.data.XyZ78901", false, true, true},
        {".~cvx-Tom & Jerry.nfo.Q1w2E3r4", false, false, true},
        {".~cvx-backup_Films_2026121912000001.data.Held0042", true},
        {".~cvx-backup_Films.data.AbC123"},
        {".~cvx-notes"},
        {"backup_Films_2024030521070901.data"},
        {".backup_Films.data.AbC12xyz"},
    };
    std::vector<std::unique_ptr<cvxFichierDeTravail>> holders;
    QStringList kept;
    for (const auto& item : items) {
        const QString path = folder + u'/' + QString::fromUtf8(item.name);
        if (item.removed)
            ASSERT_TRUE(cvxTest::leaveItem(path, item.folder)) << item.name;
        else if (item.folder)
            ASSERT_TRUE(QDir().mkpath(path) && cvxTest::writeFile(path + QStringLiteral("/inside"), "x"));
        else
            ASSERT_TRUE(cvxTest::writeFile(path, "x")) << item.name;
        if (item.held) {
            holders.push_back(std::make_unique<cvxFichierDeTravail>());
            ASSERT_FALSE(holders.back()->Creer(path, [] { return true; }));
        }
        if (!item.removed)
            kept << QString::fromUtf8(item.name);
    }
    cvxFichierDeTravail::RetirerTousRestes(folder);
    kept.sort();
    EXPECT_EQ(everything(folder), kept);
}

// What the test below runs with every lock refused: files written into three folders of one run,
// then into three folders outside any run.
CVX_TEST_CHILD(WorkingFilesSeriesChild)
{
    cvxTest::useParentsItemRecord();
    const QString folder = qEnvironmentVariable("CVX_WORKING_FOLDER");
    const auto write = [&folder](const char* part) {
        for (int n = 1; n <= 3; ++n) {
            const QString sub = folder + QStringLiteral("/%1%2").arg(QLatin1String(part)).arg(n);
            ASSERT_TRUE(QDir().mkpath(sub));
            ASSERT_FALSE(cvxFichierDeTravail::Ecrire(sub + QStringLiteral("/film.nfo"), "x"));
        }
    };
    {
        const cvxFichierDeTravail::Serie serie;
        write("run");
    }
    write("alone");
}

// Where locks are refused, a run that writes each film into a folder of its own says so once, not
// once for each folder; writes outside a run still say it once for each folder.
TEST(WorkingFiles, WhereLocksAreRefusedARunSaysSoOnce)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString folder = cvxTest::tempPath(QStringLiteral("series"));
    ASSERT_TRUE(QDir().mkpath(folder));
    cvxTest::setChildVariable("CVX_WORKING_FOLDER", folder);
    cvxTest::shareItemRecordWithChildren();
    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("fcntl"), QStringLiteral("error=ENOLCK"),
                                                       "WorkingFilesSeriesChild", {cvxTest::itemHoldsFile()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("refuses locks"), 4) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("series/run"), 1) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("series/alone"), 3) << run.errors.toStdString();
}

namespace {

// The file clean-ups' warnings, as the log has them.
QStringList& warnings()
{
    static QStringList lines;
    return lines;
}

class WarningsCapture
{
public:
    WarningsCapture()
        : m_before(qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && qstrcmp(context.category, "cvx.platform.files") == 0)
                warnings() << text;
        }))
    {
        warnings().clear();
    }
    ~WarningsCapture() { qInstallMessageHandler(m_before); }
    WarningsCapture(const WarningsCapture&) = delete;
    WarningsCapture& operator=(const WarningsCapture&) = delete;

    [[nodiscard]] bool names(const QString& path) const
    {
        return std::any_of(warnings().cbegin(), warnings().cend(),
                           [&](const QString& line) { return line.contains(QDir::toNativeSeparators(path)); });
    }

private:
    QtMessageHandler m_before;
};

} // namespace

// In a folder anyone can write (an export share without the sticky bit), another user gives a
// person's folder and file the marker, and a person's file the name of a journal beside a killed
// run's item: a clean-up removes only what the program made, and names what stays.
TEST(WorkingFiles, ANameGivenInASharedFolderIsNoProof)
{
    const QString share = cvxTest::tempPath(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/Films")));
    ASSERT_EQ(::chmod(QFile::encodeName(share).constData(), 0777), 0);
    for (int n = 1; n <= 13; ++n)
        ASSERT_TRUE(cvxTest::writeFile(share + QStringLiteral("/Films/%1.jpg").arg(n), "mine"));
    ASSERT_TRUE(cvxTest::writeFile(share + QStringLiteral("/notes.txt"), "mine"));
    ASSERT_TRUE(cvxTest::writeFile(share + QStringLiteral("/old.db"), "mine"));
    const QString item = share + QStringLiteral("/.~cvx-backup.data.XyZ78901");
    ASSERT_TRUE(cvxTest::leaveItem(item));
    ASSERT_TRUE(cvxTest::writeFile(item + QStringLiteral("-wal"), "SQLite's, made while the item was written"));
    const struct
    {
        const char* was;
        const char* now;
    } renames[] = {
        {"Films", ".~cvx-Films.xml.AbC12xyz"},
        {"notes.txt", ".~cvx-notes.txt.Q1w2E3r4"},
        {"old.db", ".~cvx-backup.data.XyZ78901-journal"},
    };
    for (const auto& r : renames)
        ASSERT_EQ(::rename(QFile::encodeName(share + u'/' + QLatin1String(r.was)).constData(),
                           QFile::encodeName(share + u'/' + QLatin1String(r.now)).constData()),
                  0);

    const WarningsCapture log;
    cvxFichierDeTravail::RetirerTousRestes(share);
    EXPECT_EQ(everything(share), (QStringList{QStringLiteral(".~cvx-Films.xml.AbC12xyz"),
                                              QStringLiteral(".~cvx-backup.data.XyZ78901-journal"),
                                              QStringLiteral(".~cvx-notes.txt.Q1w2E3r4")}));
    EXPECT_EQ(everything(share + QStringLiteral("/.~cvx-Films.xml.AbC12xyz")).size(), 13);
    for (const auto& r : renames)
        EXPECT_TRUE(log.names(share + u'/' + QLatin1String(r.now)))
            << r.now << ": " << warnings().join(u'\n').toStdString();

    // A record others can write proves nothing: a killed run's item then stays too.
    const QString record = cvxTest::keepItemRecord();
    ASSERT_TRUE(cvxTest::leaveItem(item, true));
    ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0770), 0);
    cvxFichierDeTravail::RetirerTousRestes(share);
    EXPECT_TRUE(QFileInfo::exists(item + QStringLiteral("/inside")));
    ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0700), 0);
    cvxFichierDeTravail::RetirerTousRestes(share);
    EXPECT_FALSE(QFileInfo::exists(item));
}

// The record keeps only what may still need cleaning: however many files the program writes, it
// stays within a small bound, as the file system sees it, and a killed run's items noted before stay
// proven through every time it is written again.
TEST(WorkingFiles, TheRecordStaysBoundedAndStillProvesWhatItNoted)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("written"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString record = cvxTest::keepItemRecord() + QStringLiteral("/record");
    const QString item = folder + QStringLiteral("/.~cvx-a.xml.Kept0001");
    ASSERT_TRUE(cvxTest::leaveItem(item, true));
    const QString killed = cvxTest::leaveWorkingFile(folder + QStringLiteral("/c.xml"));
    ASSERT_TRUE(QFileInfo::exists(killed));
    // Another folder's, cleaned after the record was written again.
    const QString later = cvxTest::tempPath(QStringLiteral("later/.~cvx-c.xml.Kept0002"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(later).absolutePath()));
    ASSERT_TRUE(cvxTest::leaveItem(later));
    qint64 largest = 0;
    // Files placed as an export places its posters, and files given up.
    for (int n = 0; n < 6000; ++n) {
        if (n % 2 == 0) {
            ASSERT_FALSE(cvxFichierDeTravail::Ecrire(folder + QStringLiteral("/%1.jpg").arg(n % 50), "poster",
                                                     cvxFichierDeTravail::Mode::EnSerie));
        } else {
            cvxFichierDeTravail written;
            ASSERT_FALSE(written.Ouvrir(folder + QStringLiteral("/b.xml"), cvxFichierDeTravail::Mode::EnSerie));
            written.Abandonner();
        }
        largest = std::max(largest, QFileInfo(record).size());
    }
    // 6,000 files noted for good took 700 kB.
    EXPECT_LT(largest, 160 * 1024);

    cvxFichierDeTravail::RetirerTousRestes(folder);
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_FALSE(QFileInfo::exists(killed));
    QStringList left = everything(folder);
    left.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".jpg")); });
    EXPECT_EQ(left, QStringList{});
    cvxFichierDeTravail::RetirerTousRestes(QFileInfo(later).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(later));
    // Once nothing is left to clean, the record holds next to nothing.
    cvxFichierDeTravail::RetirerRestesDuRegistre();
    EXPECT_LT(QFileInfo(record).size(), 512) << cvxTest::readFile(record).toStdString();
}

namespace {

// A program of the test's holding a lock that a process of another user, or a stuck one of the
// person's, could hold: it says "held" once it has it, and keeps it until the test ends it.
struct Holder
{
    cvxTest::Process process;
    QByteArray said;

    Holder(const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        (void)cvxTest::waitFor([this] {
            said += process.readAllStandardOutput();
            return said.contains("held") || process.state() == QProcess::NotRunning;
        });
    }
    [[nodiscard]] bool holds() const { return said.contains("held") && process.state() == QProcess::Running; }
};

} // namespace

// Holds the record of made items (CVX_HELD_RECORD) with a lock of the kind the program takes on it.
CVX_TEST_CHILD(RecordHolderChild)
{
    const int fd = ::open(QFile::encodeName(qEnvironmentVariable("CVX_HELD_RECORD")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock verrou = {};
    verrou.l_type = F_WRLCK;
    verrou.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &verrou), 0);
    std::puts("held");
    (void)std::fflush(stdout);
    for (;;)
        (void)::pause();
}

// What the test below runs beside the locks others hold: a file written on its own and files of a
// run (an export's posters), an item made, the folder's clean-up and the start's, in CVX_HELD_FOLDER.
CVX_TEST_CHILD(WritesBesideHeldLocksChild)
{
    cvxTest::useParentsItemRecord();
    const QString folder = qEnvironmentVariable("CVX_HELD_FOLDER");
    ASSERT_FALSE(cvxFichierDeTravail::Ecrire(folder + QStringLiteral("/alone.xml"), "alone"));
    {
        const cvxFichierDeTravail::Serie serie;
        for (int n = 0; n < 20; ++n)
            ASSERT_FALSE(cvxFichierDeTravail::Ecrire(folder + QStringLiteral("/poster%1.jpg").arg(n), "jpg",
                                                     cvxFichierDeTravail::Mode::EnSerie));
    }
    cvxFichierDeTravail made;
    const QString item = cvxFichierDeTravail::NomDeTravail(folder + QStringLiteral("/backup.data"));
    ASSERT_FALSE(made.Creer(item, [&item] { return QDir().mkdir(item); }));
    cvxFichierDeTravail::RetirerTousRestes(folder);
    cvxFichierDeTravail::RetirerRestesDuRegistre();
}

// A lock that anyone who may read a folder can take on it (flock -x), and the record's own held by
// a process that never lets go: no wait of the program's outlasts its bound. Its writes, its items
// and its clean-ups all end while both are still held, and the log says what holds the record. What
// keeps its own processes apart lies where only the person can open it, as stat(1) reads it.
TEST(WorkingFiles, NoWaitOutlastsItsBoundBesideLocksOthersHold)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("held"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString record = cvxTest::keepItemRecord();
    cvxTest::shareItemRecordWithChildren();
    cvxTest::setChildVariable("CVX_HELD_RECORD", record + QStringLiteral("/record"));

    Holder onFolder(QStringLiteral("flock"), {QStringLiteral("-x"), QStringLiteral("-o"), folder, QStringLiteral("sh"),
                                              QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 600")});
    ASSERT_TRUE(onFolder.holds()) << onFolder.said.toStdString();
    Holder onRecord(QCoreApplication::applicationFilePath(), cvxTest::childArguments("RecordHolderChild"));
    ASSERT_TRUE(onRecord.holds()) << onRecord.said.toStdString();

    const std::vector<cvxTest::ChildEnd> ends =
        cvxTest::runChildren("WritesBesideHeldLocksChild", {{{QStringLiteral("CVX_HELD_FOLDER"), folder}}}, 60000);
    ASSERT_EQ(ends.size(), size_t(1));
    EXPECT_TRUE(ends[0].ended) << "still waiting at the deadline";
    EXPECT_TRUE(ends[0].normal) << ends[0].output.toStdString() << ends[0].errors.toStdString();
    EXPECT_TRUE(ends[0].errors.contains("is held by another process")) << ends[0].errors.toStdString();
    EXPECT_TRUE(onFolder.holds() && onRecord.holds()) << "a holder let go before the writes ended";
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("/alone.xml")), QByteArray("alone"));
    EXPECT_EQ(cvxTest::readFile(folder + QStringLiteral("/poster19.jpg")), QByteArray("jpg"));

    const QByteArray owner = QByteArray::number(::geteuid());
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a %u %F"),
                                                           record + QStringLiteral("/holds")}),
              "600 " + owner + " regular empty file\n");
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a %u"), record}),
              "700 " + owner + '\n');
}
