#include "cvxMariaDbServer.h"
#include "cvxChildProcess.h"
#include "cvxOwnMariaDb.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using cvxTest::MariaDb;

// Texts that a wrong character set, a hand-made escape or a lost byte would change.
static const QStringList kTitles = {
    QStringLiteral("Amélie 🎬🍿"),    QStringLiteral("O'Brien \"quoted\" `back`"),
    QStringLiteral("tab\there\nnew line"), QStringLiteral("back\\slash; DROP TABLE films; --"),
    QStringLiteral("日本語のタイトル"),    QStringLiteral(""),
};

TEST(MariaDbFixture, Utf8mb4TextRoundTripsThroughQmysqlAndMatchesTheClient)
{
    CVX_REQUIRE_MARIADB();
    const QString name = MariaDb::createDatabase(QStringLiteral("support"));
    ASSERT_FALSE(name.isEmpty());
    QSqlDatabase db = MariaDb::connect(name);
    ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();

    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@character_set_client, @@character_set_connection, "
                                      "@@character_set_results")));
    ASSERT_TRUE(q.next());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(q.value(i).toString(), QStringLiteral("utf8mb4")) << i;

    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE films (id INT PRIMARY KEY, title TEXT NOT NULL) "
                                      "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO films (id, title) VALUES (?, ?)")));
    for (int i = 0; i < kTitles.size(); ++i) {
        q.bindValue(0, i);
        q.bindValue(1, kTitles[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    ASSERT_TRUE(q.exec(QStringLiteral("SELECT title FROM films ORDER BY id")));
    QStringList read;
    while (q.next())
        read << q.value(0).toString();
    EXPECT_EQ(read, kTitles);

    // The client's view: same texts, and the emoji stored as one character each.
    const MariaDb::Result cli =
        MariaDb::sql(QStringLiteral("SELECT title, CHAR_LENGTH(title) FROM films ORDER BY id"), name);
    ASSERT_TRUE(cli.ok) << cli.errors.toStdString();
    const QList<QStringList> rows = cli.rows();
    ASSERT_EQ(rows.size(), kTitles.size());
    for (int i = 0; i < kTitles.size(); ++i) {
        EXPECT_EQ(rows[i].value(0), kTitles[i]) << i;
        EXPECT_EQ(rows[i].value(1).toInt(), kTitles[i].toUcs4().size()) << i;
    }
}

TEST(MariaDbFixture, TestDatabasesAreSeparateAndTheServerIsPrivate)
{
    CVX_REQUIRE_MARIADB();
    const QString a = MariaDb::createDatabase(QStringLiteral("Same hint!"));
    const QString b = MariaDb::createDatabase(QStringLiteral("Same hint!"));
    EXPECT_NE(a, b);
    const MariaDb::Result both = MariaDb::sql(QStringLiteral("SHOW DATABASES LIKE 'same_hint_%'"));
    EXPECT_EQ(both.rows(), (QList<QStringList>{{a}, {b}}));

    const MariaDb::Result root =
        MariaDb::sql(QStringLiteral("SELECT CURRENT_USER(), @@bind_address, @@port, @@datadir LIKE '/var/lib/mysql%'"),
                     {}, MariaDb::Login::Root);
    EXPECT_EQ(root.rows(), (QList<QStringList>{{QStringLiteral("root@localhost"), QStringLiteral("127.0.0.1"),
                                                QString::number(MariaDb::port()), QStringLiteral("0")}}));

    // Root only through the socket: no password-less root over TCP.
    QSqlDatabase tcpRoot = MariaDb::connect(QString());
    tcpRoot.close();
    tcpRoot.setUserName(QStringLiteral("root"));
    tcpRoot.setPassword(QString());
    EXPECT_FALSE(tcpRoot.open());
}

// The owner of a test's own server dies with the server's folder already gone (the owner's
// temporary folder, removed with it): the server's keeper still ends the server.
TEST(MariaDbFixture, AServerWhoseOwnerDiedWithItsFolderIsEnded)
{
    const QString state = cvxTest::tempPath(QStringLiteral("orphan-state"));
    const QString script = QStringLiteral(CVX_SOURCE_DIR "/tests/support/mariadb-fixture.sh");
    // The shell is the owner: it starts the server, removes its folder and ends.
    cvxTest::Process owner;
    owner.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" start \"$1\" && rm -rf \"$(sed -n 's/^dir=//p' \"$1/info\")\""), script,
                 state});
    ASSERT_TRUE(owner.waitForFinished(60'000));
    ASSERT_EQ(owner.exitCode(), 0) << owner.readAllStandardError().toStdString();
    const QString pid = cvxTest::readMariaDbInfo(state + QStringLiteral("/info")).value(QStringLiteral("pid"));
    ASSERT_FALSE(pid.isEmpty());
    const QString proc = QStringLiteral("/proc/") + pid;
    const bool ended = QTest::qWaitFor([&proc] { return !QFileInfo::exists(proc); }, 30'000);
    if (!ended)
        ::kill(pid_t(pid.toLongLong()), SIGKILL);
    EXPECT_TRUE(ended) << "the server outlived its owner";
}

// A build folder whose servers have no initialised data folder yet, three of them started at once
// (test programs run by hand side by side): the first makes it while the others wait, and each
// server starts and answers. Made by each at once, one start's folder replaced the other's under
// it and the start failed.
TEST(MariaDbFixture, ServersStartedAtOnceOnANewBuildFolderEachStart)
{
    const QString script = QStringLiteral(CVX_SOURCE_DIR "/tests/support/mariadb-fixture.sh");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CVX_MARIADB_TEMPLATE"), cvxTest::tempPath(QStringLiteral("new-build/template")));
    std::vector<std::unique_ptr<cvxTest::Process>> starts;
    QStringList states;
    for (int i = 0; i < 3; ++i) {
        states << cvxTest::tempPath(QStringLiteral("at-once-%1").arg(i));
        auto& start = starts.emplace_back(std::make_unique<cvxTest::Process>());
        start->setProcessEnvironment(environment);
        start->start(script, {QStringLiteral("start"), states.back(), cvxTest::tempRoot()});
    }
    const auto stop = qScopeGuard([&] {
        for (const QString& state : states)
            (void)cvxTest::execute(script, {QStringLiteral("stop"), state});
    });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(starts[i]->waitForFinished(240'000));
        ASSERT_EQ(starts[i]->exitCode(), 0) << starts[i]->readAllStandardError().toStdString();
        const QString dir = cvxTest::readMariaDbInfo(states[i] + QStringLiteral("/info")).value(QStringLiteral("dir"));
        const cvxTest::ProgramRun answer =
            cvxTest::execute(QStringLiteral("mariadb"),
                             {QStringLiteral("--defaults-file=%1/cvx.cnf").arg(dir),
                              QStringLiteral("--skip-column-names"), QStringLiteral("--execute=SELECT 6 * 7")});
        EXPECT_EQ(answer.output.trimmed(), "42") << answer.errors.toStdString();
    }
}

namespace {

// A test's own server, paused (as a test that hangs on it leaves it), and the test waits to be killed
// at its time bound, having told the server's folder and number.
CVX_TEST_CHILD(PausedServerPastItsTimeBoundChild)
{
    cvxTest::OwnMariaDb own(QStringLiteral("PausedServerPastItsTimeBoundChild"));
    const QString failed = own.start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_TRUE(own.pause());
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_TOLD_IN"),
                                   QFile::encodeName(own.value("dir")) + '\n' + own.value("pid").toUtf8() + '\n'));
    (void)QTest::qWaitFor([] { return false; }, 600'000);
}

// A test's own server started, stopped and started again, as the test's programs start it.
CVX_TEST_CHILD(OwnServerStartedAgainChild)
{
    cvxTest::OwnMariaDb own(QStringLiteral("OwnServerStartedAgainChild"));
    const QString failed = own.start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_TRUE(own.stop());
    ASSERT_TRUE(own.startAgain());
    EXPECT_EQ(own.query(QStringLiteral("SELECT 6 * 7"), {}).toStdString(), "42");
}

} // namespace

// Debian's PATH for a user who is not root has no /usr/sbin, where the server stands: a test's own
// server starts and starts again all the same. Called by name, it was not found, and no test of
// MariaDB ran.
TEST(MariaDbFixture, ATestsOwnServerStartsOnTheDefaultPathOfAUserWhoIsNotRoot)
{
    const cvxTest::ChildEnd end =
        cvxTest::runChildren(
            "OwnServerStartedAgainChild",
            {{{QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games")}}})
            .front();
    EXPECT_TRUE(end.ended && end.normal) << end.output.toStdString() << end.errors.toStdString();
}

// CTest kills a test at its time bound, its server paused: the server's folder goes with the test,
// as its programs do, and the server ends. The folder stood in the run's temporary folder, where
// the run's last check found it; its server's keeper ends the server, half a minute later.
TEST(MariaDbFixture, ATestsOwnServerGoesWithTheTestCTestKillsAtItsTimeBound)
{
    const cvxTest::PastItsTimeBound run = cvxTest::runChildPastItsTimeBound("PausedServerPastItsTimeBoundChild", 15);
    ASSERT_TRUE(run.output.contains("Timeout")) << run.output.toStdString();
    ASSERT_EQ(run.told.size(), 2) << "the test told no two lines within its time bound:\n" << run.output.toStdString();
    const QByteArrayList& lines = run.told;
    const QString folder = QFile::decodeName(lines[0]);
    const qint64 server = lines[1].toLongLong();
    ASSERT_TRUE(folder.contains(QLatin1String("/cvx-mariadb-"))) << folder.toStdString();
    ASSERT_GT(server, 0);
    const QString proc = QStringLiteral("/proc/%1").arg(server);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 20'000))
        << folder.toStdString() << " is still there";
    // Its keeper asks it to stop, then kills it: on a loaded machine that took over 20 s.
    const bool ended = QTest::qWaitFor([&] { return !QFileInfo::exists(proc); }, 60'000);
    if (!ended)
        ::kill(pid_t(server), SIGKILL);
    EXPECT_TRUE(ended) << "the server outlived the test";
}
