#include "cvxSuperJournal.h"
#include "cvxDBConnection.h"
#include "cvxDatabaseTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Only what SQLite's own super-journal shows itself to be goes: a file of that name that is not a
// list of journals, or a link, stays; SQLite's own recovery of a file is left whole (the kill tests
// of the moves between two files show both).
TEST(SuperJournal, WhatIsNotAListOfJournalsStays)
{
    const QString file = cvxDatabaseTest::newFilmDatabase(QStringLiteral("kept.data"));
    ASSERT_FALSE(file.isEmpty());
    const QString notes = file + QStringLiteral("-mj0A1B2C9D3");
    const QString link = file + QStringLiteral("-mj0A1B2C9D4");
    const QString left = file + QStringLiteral("-mj0A1B2C9D5");
    const QString lower = file + QStringLiteral("-mj0a1b2c9d6");
    ASSERT_TRUE(cvxTest::writeFile(notes, "a person's notes\n"));
    ASSERT_TRUE(QFile::link(notes, link));
    const QByteArray journals = QFile::encodeName(file) + QByteArray("-journal", 9);
    ASSERT_TRUE(cvxTest::writeFile(left, journals));
    ASSERT_TRUE(cvxTest::writeFile(lower, journals));
    cvxSuperJournal::RemoveLeft(file);
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(lower)) << "not a name SQLite gives";
    // A list of journals none of which names it: what a killed commit left for good.
    EXPECT_FALSE(QFileInfo::exists(left));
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
    cvxTest::sqlite3(a, QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
    cvxTest::sqlite3(b, QStringLiteral("CREATE TABLE t(x);"));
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
    return cvxTest::sqlite3(file, QLatin1String(sql), &exit).trimmed();
}

struct Found
{
    const char* name;
    // What was changed once the folder was found elsewhere; the old folder is given. A copy of a.data
    // and its journal at the old path, its super-journal gone there, is a commit made there.
    void (*change)(const CutCommit& cut, const QString& oldFolder);
    // The journals are freed; else they stay as they are, not this commit's to end.
    bool freed;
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
// journals, journals of the commit still found at the old path.
TEST_P(SuperJournalFoundElsewhere, BothFilesRollBackOnlyWhenTheCommitWasNotMade)
{
    const Found& found = GetParam();
    const QString folder = cvxTest::tempPath(QStringLiteral("cut"));
    const std::optional<CutCommit> cut = cutCommit(folder, folder + QStringLiteral("-moved"));
    ASSERT_TRUE(cut);
    found.change(*cut, folder);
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
                                           Found{"JournalStillAtTheOldPath", copyToTheOldPath, true}),
                         [](const ::testing::TestParamInfo<Found>& param) { return std::string(param.param.name); });

// The journal of a commit found elsewhere comes beside a file that a connection of the program
// reads: the lock the freeing can't take there leaves that connection its own, which the kernel
// still lists and which keeps the sqlite3 shell from taking the file; the other file is freed.
TEST(SuperJournal, ALockItCannotTakeLeavesTheProgramsConnectionItsLock)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("cut"));
    const std::optional<CutCommit> cut = cutCommit(folder, folder + QStringLiteral("-moved"));
    ASSERT_TRUE(cut);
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
    (void)cvxTest::sqlite3(cut->a, QStringLiteral(".timeout 0\nBEGIN EXCLUSIVE;"), &exit);
    EXPECT_NE(exit, 0) << "the sqlite3 shell took a file the program reads";
    EXPECT_EQ(shell(cut->b, "SELECT count(*) FROM sqlite_schema WHERE name = 'u';"), QStringLiteral("0"));
    query.finish();
    EXPECT_TRUE(reader.db().commit());
}
