#include "cvxChildProcess.h"
#include "cvxImportTestSupport.h"
#include "cvxImportWriter.h"
#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include "cvxDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using cvxTest::MariaDb;

namespace {

constexpr int kFilms = 2000;
// Small commits, so that the kill finds three kept and a fourth open: the first 300 ticked films
// stay.
constexpr int kFilmsPerCommit = 100;
constexpr qsizetype kKept = 300;

// Every 7th entry is unticked; every ticked film has two loans, every third one a poster.
bool ticked(int i)
{
    return i % 7 != 3;
}
bool withPoster(int i)
{
    return i % 3 == 0;
}

cvxImport::Data entries(const QString& posterFile)
{
    cvxImport::Data data;
    data.EmpruntsImport.emplace();
    const cvxImport::Thumb thumb = cvxImport::Thumbnail(QImage(posterFile));
    data.FilmsImport.reserve(kFilms);
    for (int i = 0; i < kFilms; ++i) {
        cvxImport::Film f;
        const QString id = QString::number(i);
        f.insert(QStringLiteral("ID"), id);
        f.insert(QStringLiteral("TitreVF"), QStringLiteral("Film %1").arg(i, 5, 10, QChar(u'0')));
        f.insert(QStringLiteral("Synopsis"), QStringLiteral("A synopsis long enough to take some room. ").repeated(4));
        f.Importer = ticked(i);
        if (withPoster(i)) {
            f.Affiche = thumb;
            f.ScanDiskCoverPath = posterFile;
        }
        data.FilmsImport.append(f);
        (*data.EmpruntsImport)[id] = {
            cvxImport::Loan{{"Emprunteur", "Ann"}, {"DateEmprunt", "2024-01-01"}, {"DateRetour", "2024-01-02"}},
            cvxImport::Loan{{"Emprunteur", "Bob"}, {"DateEmprunt", "2024-02-01"}, {"DateRetour", "0000-00-00"}}};
    }
    return data;
}

// The titles the first k ticked entries carry.
QStringList firstTicked(qsizetype k)
{
    QStringList titles;
    for (int i = 0; i < kFilms && titles.size() < k; ++i)
        if (ticked(i))
            titles << QStringLiteral("Film %1").arg(i, 5, 10, QChar(u'0'));
    return titles;
}

int expectedPosters(const QStringList& titles)
{
    int n = 0;
    for (const QString& t : titles)
        n += withPoster(t.mid(5).toInt()) ? 1 : 0;
    return n;
}

QString posterFile()
{
    const QString path = cvxTest::tempPath(QStringLiteral("cover.jpg"));
    QImage image(300, 450, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

// Starts the write-out into that database and waits until it is mid-run; false when it never gets there.
bool startMidRun(QProcess& child, const cvxProfileDatabase& database)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    cvxTest::putInEnvironment(env, database);
    env.insert(QStringLiteral("CVX_IMPORT_KILL_POSTER"), posterFile());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("ImportWriterKillChild"));
    EXPECT_TRUE(child.waitForStarted());
    QByteArray said;
    const bool midRun = cvxTest::waitFor(
                            [&] {
                                said += child.readAllStandardOutput();
                                return said.contains("mid-run\n") || child.state() == QProcess::NotRunning;
                            },
                            120000) &&
                        said.contains("mid-run\n");
    EXPECT_TRUE(midRun) << said.toStdString() << child.readAllStandardError().toStdString();
    return midRun;
}

} // namespace

// The write-out that the tests below kill; it runs only as their child process. At entry 420
// (359 ticked films written, three commits kept, the fourth open), it says so and waits to be killed.
constexpr int kMark = 420;

CVX_TEST_CHILD(ImportWriterKillChild)
{
    cvxImport::ProfileSettings s;
    s.database = cvxTest::profileFromEnvironment();
    const cvxImport::Data data = entries(qEnvironmentVariable("CVX_IMPORT_KILL_POSTER"));
    RecordingReport report;
    int asked = 0;
    report.cancel = [&asked] {
        if (++asked == kMark) {
            std::printf("mid-run\n");
            std::fflush(stdout);
            for (int i = 0; i < 120'000; ++i)
                QThread::msleep(1); // the parent kills it here; a lost parent ends it in two minutes
        }
        return false;
    };
    cvxImport::Writer writer(data, report, s);
    writer.filmsPerCommit = kFilmsPerCommit;
    writer.ImportDatabase();
}

// kill -9 in the middle of a write-out to SQLite: the file checks whole, and what it holds is the
// first ticked films, each with its loans and poster.
TEST(ImportWriterKill, SQLiteKilledMidRun)
{
    const QString db = cvxTest::tempPath(QStringLiteral("killed.data"));
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(db);
    ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
    cvxProfileDatabase database;
    database.type = QStringLiteral("RealSQL");
    database.filename = db;
    cvxTest::Process child;
    ASSERT_TRUE(startMidRun(child, database));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(cvxTest::sqliteShell(db, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    const QStringList titles = cvxTest::sqliteShell(db, QStringLiteral("SELECT TitreVF FROM films ORDER BY ID;"))
                                   .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(titles.size(), kKept);
    EXPECT_EQ(titles, firstTicked(titles.size()));
    EXPECT_EQ(
        cvxTest::sqliteShell(db, QStringLiteral("SELECT count(*) FROM emprunteurs WHERE IDFilm NOT IN (SELECT ID "
                                                "FROM films) UNION ALL SELECT count(*) FROM affiches WHERE IDFilm "
                                                "NOT IN (SELECT ID FROM films);"))
            .split(u'\n', Qt::SkipEmptyParts),
        QStringList({"0", "0"}));
    // Whole films: two loans each, a poster for those that had one, the synopsis complete.
    EXPECT_EQ(
        cvxTest::sqliteShell(db, QStringLiteral("SELECT count(*) FROM films f WHERE (SELECT count(*) FROM "
                                                "emprunteurs e WHERE e.IDFilm = f.ID) <> 2 OR length(Synopsis) <> "
                                                "168 OR PretEnCours <> 'OUI';"))
            .trimmed(),
        QStringLiteral("0"));
    EXPECT_EQ(cvxTest::sqliteShell(db, QStringLiteral("SELECT count(*) FROM affiches;")).trimmed().toInt(),
              expectedPosters(titles));
}

// The same on a MariaDB profile with a table prefix, checked by the server's own CHECK TABLE.
TEST(ImportWriterKill, MariaDbKilledMidRun)
{
    CVX_REQUIRE_MARIADB();
    const cvxProfileDatabase database =
        cvxTest::serverFilmDatabase(QStringLiteral("importkill"), QStringLiteral("cvx_"));
    ASSERT_FALSE(database.base.isEmpty());
    const QString base = database.base;
    cvxTest::Process child;
    ASSERT_TRUE(startMidRun(child, database));
    const auto query = [&base](const QString& sql) {
        const MariaDb::Result r = MariaDb::sql(sql, base);
        EXPECT_TRUE(r.ok) << r.errors.toStdString();
        QStringList lines;
        for (const QStringList& row : r.rows())
            lines << row.join(u'\t');
        return lines;
    };
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QStringList checks = query(QStringLiteral("CHECK TABLE cvx_films, cvx_affiches, cvx_emprunteurs;"));
    EXPECT_EQ(checks.filter(QStringLiteral("\tstatus\tOK")).size(), 3) << checks.join(u'\n').toStdString();
    const QStringList titles = query(QStringLiteral("SELECT TitreVF FROM cvx_films ORDER BY ID;"));
    ASSERT_EQ(titles.size(), kKept);
    EXPECT_EQ(titles, firstTicked(titles.size()));
    EXPECT_EQ(query(QStringLiteral("SELECT (SELECT count(*) FROM cvx_emprunteurs WHERE IDFilm NOT IN (SELECT ID FROM "
                                   "cvx_films)) + (SELECT count(*) FROM cvx_affiches WHERE IDFilm NOT IN (SELECT ID "
                                   "FROM cvx_films));")),
              QStringList({"0"}));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM cvx_films f WHERE (SELECT count(*) FROM cvx_emprunteurs e "
                                   "WHERE e.IDFilm = f.ID) <> 2 OR length(Synopsis) <> 168;")),
              QStringList({"0"}));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM cvx_affiches;")).value(0).toInt(), expectedPosters(titles));
}
