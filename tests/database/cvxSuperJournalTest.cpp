#include "cvxSuperJournal.h"
#include "cvxDBConnection.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmTransferJournal.h"
#include "cvxStartPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// The record of the moves in progress holding a move from source into target, as a move between
// two files writes it before its one commit.
void recordMove(const QString& source, const QString& target)
{
    ASSERT_TRUE(
        cvxTest::writeFile(cvxFilmTransferJournal::ProgramFile(),
                           QStringLiteral("{\"moves\": [{\"source\": {\"type\": \"RealSQL\", \"filename\": \"%1\"}, "
                                          "\"target\": {\"type\": \"RealSQL\", \"filename\": \"%2\"}, \"film\": 1, "
                                          "\"title\": \"Alpha\", \"stamp\": \"2026-12-01 10:00:00\", \"newFilm\": 21, "
                                          "\"newStamp\": \"2026-12-02 11:00:00\"}]}")
                               .arg(source, target)
                               .toUtf8()));
}

QByteArray listOf(const QStringList& journals)
{
    QByteArray list;
    for (const QString& journal : journals)
        list += QFile::encodeName(journal) + '\0';
    return list;
}

} // namespace

// Only a super-journal a commit of the program's made goes: one beside the target of a move between
// two files that the record still holds, that lists those two files' journals, or that a kill at its
// first write left empty or during its writes left with the start of that list, once no journal
// names it. A file of that name that is not a list of
// journals, a link, another program's (its commit under way, which names no journal yet) stays.
TEST(SuperJournal, OnlyWhatACommitOfTheProgramsLeftGoes)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString file = cvxDatabaseTest::newFilmDatabase(QStringLiteral("kept.data"));
    const QString source = cvxDatabaseTest::newFilmDatabase(QStringLiteral("kept-source.data"));
    ASSERT_FALSE(file.isEmpty() || source.isEmpty());
    const QByteArray pair = listOf({source + QStringLiteral("-journal"), file + QStringLiteral("-journal")});
    const struct
    {
        const char* what;
        bool recorded; // a move from source into file in the record
        QByteArray content;
        const char* suffix;
        bool removed;
    } cases[] = {
        {"a person's notes", true, "a person's notes\n", "-mj0A1B2C9D3", false},
        {"not a name SQLite gives", true, pair, "-mj0a1b2c9d6", false},
        {"the two files' journals, the move recorded", true, pair, "-mj0A1B2C9D5", true},
        {"killed at its first write, the move recorded", true, {}, "-mj0A1B2C9D7", true},
        {"another program's commit of other files", true,
         listOf({cvxTest::tempPath(QStringLiteral("x.data-journal")),
                 cvxTest::tempPath(QStringLiteral("y.data-journal"))}),
         "-mj0A1B2C9D8", false},
        // SQLite writes the main file's journal first, then the other's, each with its zero.
        {"killed after its first name, the move recorded", true, listOf({file + QStringLiteral("-journal")}),
         "-mj0A1B2C9E1", true},
        {"killed inside its first name, the move recorded", true,
         QFile::encodeName(file + QStringLiteral("-journal")).left(12), "-mj0A1B2C9E2", true},
        {"killed inside its second name, the move recorded", true,
         listOf({file + QStringLiteral("-journal")}) + QFile::encodeName(source).left(20), "-mj0A1B2C9E3", true},
        {"the start of another program's list", true, listOf({cvxTest::tempPath(QStringLiteral("x.data-journal"))}),
         "-mj0A1B2C9E4", false},
        {"killed after its first name, no move recorded", false, listOf({file + QStringLiteral("-journal")}),
         "-mj0A1B2C9E5", false},
        {"the two files' journals, no move recorded", false, pair, "-mj0A1B2C9D9", false},
        {"empty, no move recorded", false, {}, "-mj0A1B2C9DA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(cvxFilmTransferJournal::ProgramFile());
        if (c.recorded)
            recordMove(source, file);
        const QString super = file + QLatin1String(c.suffix);
        ASSERT_TRUE(cvxTest::writeFile(super, c.content));
        cvxSuperJournal::RemoveLeft(file);
        EXPECT_EQ(QFileInfo::exists(super), !c.removed);
        QFile::remove(super);
    }
    // A link to one stays.
    recordMove(source, file);
    const QString target = file + QStringLiteral("-mj0A1B2C9DB");
    const QString link = file + QStringLiteral("-mj0A1B2C9D4");
    ASSERT_TRUE(cvxTest::writeFile(target, pair));
    ASSERT_TRUE(QFile::link(target, link));
    cvxSuperJournal::RemoveLeft(file);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

namespace {

// A commit over two files made by the sqlite3 shell in folder and killed at b.data's second page
// write: a.data (one row) has its pages written, with a second row; b.data its first page, which
// names a table whose page it never wrote. Both journals name the super-journal. The folder is then
// found at another path, with what the case changed there.
struct CutCommit
{
    QString a;
    QString b;
    QString super;
};

std::optional<CutCommit> cutCommit(const QString& folder, const QString& moved)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        ADD_FAILURE() << "strace is needed (scripts/install-deps.sh)";
        return std::nullopt;
    }
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString a = QDir(folder).canonicalPath() + QStringLiteral("/a.data");
    const QString b = QDir(folder).canonicalPath() + QStringLiteral("/b.data");
    cvxTest::sqliteShell(a, QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
    cvxTest::sqliteShell(b, QStringLiteral("CREATE TABLE t(x);"));
    const cvxTest::ProgramRun killed = cvxTest::execute(
        strace,
        {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
         QStringLiteral("-P"), b, QStringLiteral("-e"), QStringLiteral("trace=pwrite64"), QStringLiteral("-e"),
         QStringLiteral("inject=pwrite64:signal=KILL:when=2"), QStringLiteral("sqlite3"), a},
        QStringLiteral("ATTACH '%1' AS b; BEGIN; INSERT INTO t VALUES (2); CREATE TABLE b.u(y); COMMIT;")
            .arg(b)
            .toUtf8());
    const QStringList supers = QDir(folder).entryList({QStringLiteral("a.data-mj*")}, QDir::Files);
    EXPECT_NE(killed.exitCode, 0);
    EXPECT_EQ(supers.size(), 1);
    if (supers.size() != 1 || !QDir().rename(folder, moved))
        return std::nullopt;
    return CutCommit{QDir(moved).filePath(QStringLiteral("a.data")), QDir(moved).filePath(QStringLiteral("b.data")),
                     QDir(moved).filePath(supers.first())};
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unread)");
}

QString shell(const QString& file, const char* sql)
{
    int exit = -1;
    return cvxTest::sqliteShell(file, QLatin1String(sql), &exit).trimmed();
}

struct Found
{
    const char* name;
    // What was changed once the folder was found elsewhere; the old folder is given. A copy of a.data
    // and its journal at the old path, its super-journal gone there, is a commit made there.
    void (*change)(const CutCommit& cut, const QString& oldFolder);
    // The journals are freed; else they stay as they are, not this commit's to end.
    bool freed;
    // The record holds the move from b.data into a.data that made the commit: the program's own.
    bool recorded = true;
    // The folder the commit was made in: a name with bytes past ASCII is summed in the journals'
    // record of the super-journal as SQLite sums it.
    const char* folder = "cut";
};

void PrintTo(const Found& found, std::ostream* os)
{
    *os << found.name;
}

class SuperJournalFoundElsewhere : public ::testing::TestWithParam<Found>
{
};

} // namespace

// A commit over two files killed in its page writes, then found at another path: beside the file
// that is opened, its super-journal, which lists the journals, tells that the commit was not made,
// and both files roll back, as SQLite would have done at the old path. Nothing that is not that
// commit's is touched: without its super-journal beside (the commit made), with one listing other
// journals, journals of the commit still found at the old path, a commit the record of the moves
// holds no move for (another program's, or a super-journal put under its name).
TEST_P(SuperJournalFoundElsewhere, BothFilesRollBackOnlyWhenTheCommitWasNotMade)
{
    const Found& found = GetParam();
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString folder = cvxTest::tempPath(QString::fromUtf8(found.folder));
    const std::optional<CutCommit> cut = cutCommit(folder, folder + QStringLiteral("-moved"));
    ASSERT_TRUE(cut);
    found.change(*cut, folder);
    if (found.recorded)
        recordMove(cut->b, cut->a);
    QList<QByteArray> before;
    const QStringList journals{cut->a + QStringLiteral("-journal"), cut->b + QStringLiteral("-journal"),
                               folder + QStringLiteral("/a.data-journal")};
    for (const QString& journal : journals)
        before << bytesOf(journal);

    cvxSuperJournal::FreeFoundElsewhere(cut->a);
    if (!found.freed) {
        for (int i = 0; i < journals.size(); ++i)
            EXPECT_EQ(bytesOf(journals[i]), before[i]) << journals[i].toStdString();
        return;
    }
    // What the sqlite3 shell reads once it has played the journals back.
    EXPECT_EQ(shell(cut->a, "SELECT count(*) FROM t;"), QStringLiteral("1"));
    EXPECT_EQ(shell(cut->b, "SELECT count(*) FROM sqlite_schema WHERE name = 'u';"), QStringLiteral("0"));
    for (const QString& file : {cut->a, cut->b})
        EXPECT_EQ(shell(file, "PRAGMA integrity_check;"), QStringLiteral("ok")) << file.toStdString();
    EXPECT_EQ(bytesOf(journals[2]), before[2]) << "a journal at the old path is the old path's";
}

namespace {

void leaveAsFound(const CutCommit&, const QString&) {}

void removeSuperJournal(const CutCommit& cut, const QString&)
{
    QFile::remove(cut.super);
}

void listOtherJournals(const CutCommit& cut, const QString&)
{
    (void)cvxTest::writeFile(cut.super, QByteArray("/elsewhere/a.data-journal\0", 26));
}

void copyToTheOldPath(const CutCommit& cut, const QString& oldFolder)
{
    QDir().mkpath(oldFolder);
    for (const char* name : {"/a.data", "/a.data-journal"})
        QFile::copy(QFileInfo(cut.a).absolutePath() + QLatin1String(name), oldFolder + QLatin1String(name));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, SuperJournalFoundElsewhere,
                         ::testing::Values(Found{"AsFound", leaveAsFound, true},
                                           Found{"SuperJournalGone", removeSuperJournal, false},
                                           Found{"SuperJournalOfOtherJournals", listOtherJournals, false},
                                           Found{"JournalStillAtTheOldPath", copyToTheOldPath, true},
                                           Found{"NoMoveRecorded", leaveAsFound, false, false},
                                           Found{"FolderWithAnAccent", leaveAsFound, true, true, "coupé"}),
                         [](const ::testing::TestParamInfo<Found>& param) { return std::string(param.param.name); });

// The journal of a commit found elsewhere comes beside a file that a connection of the program
// reads: the lock the freeing can't take there leaves that connection its own, which the kernel
// still lists and which keeps the sqlite3 shell from taking the file; the other file is freed.
TEST(SuperJournal, ALockItCannotTakeLeavesTheProgramsConnectionItsLock)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString folder = cvxTest::tempPath(QStringLiteral("cut"));
    const std::optional<CutCommit> cut = cutCommit(folder, folder + QStringLiteral("-moved"));
    ASSERT_TRUE(cut);
    // A commit of the program's own, which the record holds: the one whose journals are freed.
    recordMove(cut->b, cut->a);
    const QString journal = cut->a + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".aside")));
    cvxDBConnection reader(QStringLiteral("QSQLITE"));
    reader.db().setDatabaseName(cut->a);
    ASSERT_TRUE(reader.db().open());
    ASSERT_TRUE(reader.db().transaction());
    QSqlQuery query(reader.db());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM t")) && query.next());
    ASSERT_GT(cvxTest::locksHeldOn(cut->a), 0);
    ASSERT_TRUE(QFile::rename(journal + QStringLiteral(".aside"), journal));

    cvxSuperJournal::FreeFoundElsewhere(cut->a);
    EXPECT_GT(cvxTest::locksHeldOn(cut->a), 0) << "the connection's lock was let go";
    int exit = -1;
    (void)cvxTest::sqliteShell(cut->a, QStringLiteral(".timeout 0\nBEGIN EXCLUSIVE;"), &exit);
    EXPECT_NE(exit, 0) << "the sqlite3 shell took a file the program reads";
    EXPECT_EQ(shell(cut->b, "SELECT count(*) FROM sqlite_schema WHERE name = 'u';"), QStringLiteral("0"));
    query.finish();
    EXPECT_TRUE(reader.db().commit());
}
