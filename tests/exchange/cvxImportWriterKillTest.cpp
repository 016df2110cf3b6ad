#include "cvxChildProcess.h"
#include "cvxImportTestSupport.h"
#include "cvxImportWriter.h"
#include "cvxMariaDbServer.h"
#include "cvxTestEnvironment.h"

#include "cvxDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using cvxTest::MariaDb;

namespace {

constexpr int kFilms = 50000;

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

qint64 startChild(QProcess& child, const QProcessEnvironment& extra, const char* name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments(name));
    EXPECT_TRUE(child.waitForStarted());
    return child.processId();
}

} // namespace

// The long write-out that the tests below kill; it runs only as their child process.
CVX_TEST_CHILD(ImportWriterKillChild)
{
    const QString type = qEnvironmentVariable("CVX_IMPORT_KILL_TYPE");
    cvxImport::ProfileSettings s;
    s.database.type = type;
    s.database.filename = qEnvironmentVariable("CVX_IMPORT_KILL_DB");
    s.database.host = qEnvironmentVariable("CVX_IMPORT_KILL_HOST");
    s.database.port = qEnvironmentVariable("CVX_IMPORT_KILL_PORT").toLongLong();
    s.database.base = qEnvironmentVariable("CVX_IMPORT_KILL_BASE");
    s.database.user = qEnvironmentVariable("CVX_IMPORT_KILL_USER");
    s.database.password = qEnvironmentVariable("CVX_IMPORT_KILL_PASSWORD");
    s.database.prefix = qEnvironmentVariable("CVX_IMPORT_KILL_PREFIX");
    const cvxImport::Data data = entries(qEnvironmentVariable("CVX_IMPORT_KILL_POSTER"));
    RecordingReport report;
    cvxImport::Writer(data, report, s).ImportDatabase();
}

// kill -9 in the middle of a write-out to SQLite: the file checks whole, and what it holds is the
// first ticked films, each with its loans and poster.
TEST(ImportWriterKill, SQLiteKilledMidRun)
{
    const QString db = cvxTest::tempPath(QStringLiteral("killed.data"));
    qint64 code = 0;
    QString message;
    cvxDatabase::CreateSQLiteDatabase(db, code, message);
    ASSERT_EQ(code, 0) << message.toStdString();
    QProcessEnvironment env;
    env.insert(QStringLiteral("CVX_IMPORT_KILL_TYPE"), QStringLiteral("RealSQL"));
    env.insert(QStringLiteral("CVX_IMPORT_KILL_DB"), db);
    env.insert(QStringLiteral("CVX_IMPORT_KILL_POSTER"), posterFile());
    QProcess child;
    const qint64 pid = startChild(child, env, "ImportWriterKillChild");
    const auto count = [&db] {
        return cvxTest::sqlite3(db, QStringLiteral(".timeout 5000\nSELECT count(*) FROM films;"))
            .trimmed()
            .toLongLong();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 1500; }, 60000));
    QTest::qWait(150);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(cvxTest::sqlite3(db, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    const QStringList titles =
        cvxTest::sqlite3(db, QStringLiteral("SELECT TitreVF FROM films ORDER BY ID;")).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(titles.size(), 1500);
    ASSERT_LT(titles.size(), firstTicked(kFilms).size()) << "the run ended before the kill";
    EXPECT_EQ(titles, firstTicked(titles.size()));
    EXPECT_EQ(cvxTest::sqlite3(db, QStringLiteral("SELECT count(*) FROM emprunteurs WHERE IDFilm NOT IN (SELECT ID "
                                                  "FROM films) UNION ALL SELECT count(*) FROM affiches WHERE IDFilm "
                                                  "NOT IN (SELECT ID FROM films);"))
                  .split(u'\n', Qt::SkipEmptyParts),
              QStringList({"0", "0"}));
    // Whole films: two loans each, a poster for those that had one, the synopsis complete.
    EXPECT_EQ(cvxTest::sqlite3(db, QStringLiteral("SELECT count(*) FROM films f WHERE (SELECT count(*) FROM "
                                                  "emprunteurs e WHERE e.IDFilm = f.ID) <> 2 OR length(Synopsis) <> "
                                                  "168 OR PretEnCours <> 'OUI';"))
                  .trimmed(),
              QStringLiteral("0"));
    EXPECT_EQ(cvxTest::sqlite3(db, QStringLiteral("SELECT count(*) FROM affiches;")).trimmed().toInt(),
              expectedPosters(titles));
}

// The same on a MariaDB profile with a table prefix, checked by the server's own CHECK TABLE.
TEST(ImportWriterKill, MariaDbKilledMidRun)
{
    CVX_REQUIRE_MARIADB();
    const QString base = MariaDb::createDatabase(QStringLiteral("importkill"));
    qint64 code = 99;
    QString message;
    cvxDatabase::CreateMySQLDatabase(MariaDb::host(), MariaDb::port(), MariaDb::user(), MariaDb::password(), base,
                                     QStringLiteral("cvx_"), code, message);
    ASSERT_EQ(code, 0) << message.toStdString();
    QProcessEnvironment env;
    env.insert(QStringLiteral("CVX_IMPORT_KILL_TYPE"), QStringLiteral("MySQL"));
    env.insert(QStringLiteral("CVX_IMPORT_KILL_HOST"), MariaDb::host());
    env.insert(QStringLiteral("CVX_IMPORT_KILL_PORT"), QString::number(MariaDb::port()));
    env.insert(QStringLiteral("CVX_IMPORT_KILL_BASE"), base);
    env.insert(QStringLiteral("CVX_IMPORT_KILL_USER"), MariaDb::user());
    env.insert(QStringLiteral("CVX_IMPORT_KILL_PASSWORD"), MariaDb::password());
    env.insert(QStringLiteral("CVX_IMPORT_KILL_PREFIX"), QStringLiteral("cvx_"));
    env.insert(QStringLiteral("CVX_IMPORT_KILL_POSTER"), posterFile());
    QProcess child;
    const qint64 pid = startChild(child, env, "ImportWriterKillChild");
    const auto query = [&base](const QString& sql) {
        const MariaDb::Result r = MariaDb::sql(sql, base);
        EXPECT_TRUE(r.ok) << r.errors.toStdString();
        QStringList lines;
        for (const QStringList& row : r.rows())
            lines << row.join(u'\t');
        return lines;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return query(QStringLiteral("SELECT count(*) FROM cvx_films;")).value(0).toLongLong() >= 1500; }, 60000));
    QTest::qWait(150);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());

    const QStringList checks = query(QStringLiteral("CHECK TABLE cvx_films, cvx_affiches, cvx_emprunteurs;"));
    EXPECT_EQ(checks.filter(QStringLiteral("\tstatus\tOK")).size(), 3) << checks.join(u'\n').toStdString();
    const QStringList titles = query(QStringLiteral("SELECT TitreVF FROM cvx_films ORDER BY ID;"));
    ASSERT_GE(titles.size(), 1500);
    ASSERT_LT(titles.size(), firstTicked(kFilms).size()) << "the run ended before the kill";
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
