#include "cvxDatabaseTestSupport.h"
#include "cvxFilmListTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTest>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

const QString kScript = QStringLiteral(CVX_SOURCE_DIR "/tests/support/mariadb-fixture.sh");

// A MariaDB server of this test alone, which it can stop and start again without disturbing the
// tests that share the run's server.
class OwnServer
{
public:
    OwnServer()
    {
        // Beside the run's server, its initialised data folder is kept between runs.
        const QString shared = qEnvironmentVariable("CVX_MARIADB_INFO");
        m_state = shared.isEmpty() ? cvxTest::tempPath(QStringLiteral("mariadb-state"))
                                   : QFileInfo(shared).absolutePath() + QStringLiteral("-restart");
    }
    ~OwnServer()
    {
        (void)cvxTest::execute(kScript, {QStringLiteral("stop"), m_state});
        if (m_again)
            m_again->waitForFinished(30'000);
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    [[nodiscard]] QString start()
    {
        const cvxTest::ProgramRun run = cvxTest::execute(kScript, {QStringLiteral("start"), m_state});
        if (run.exitCode != 0)
            return QString::fromUtf8(run.errors);
        for (const QByteArray& line : cvxTest::readFile(m_state + QStringLiteral("/info")).split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                m_info.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return {};
    }

    [[nodiscard]] QString value(const char* key) const { return m_info.value(QLatin1String(key)); }
    [[nodiscard]] qint64 port() const { return value("port").toLongLong(); }

    [[nodiscard]] bool sql(const QString& statements, const QString& base = {}) const
    {
        QStringList args{QStringLiteral("--defaults-file=") + value("dir") + QStringLiteral("/cvx.cnf"),
                         QStringLiteral("--execute=") + statements};
        if (!base.isEmpty())
            args << base;
        return cvxTest::execute(QStringLiteral("mariadb"), args).exitCode == 0;
    }

    // Stops the server and waits until it is gone.
    [[nodiscard]] bool stop()
    {
        const bool asked =
            cvxTest::execute(QStringLiteral("mariadb-admin"),
                             {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + value("socket"),
                              QStringLiteral("-uroot"), QStringLiteral("shutdown")})
                .exitCode == 0;
        if (m_again)
            return asked && m_again->waitForFinished(60'000);
        return asked && QTest::qWaitFor([this] { return !QFileInfo::exists(value("dir") + "/pid"); }, 60'000);
    }

    // Starts it again on the same port and data, and waits until it answers.
    [[nodiscard]] bool startAgain()
    {
        m_again = std::make_unique<QProcess>();
        QStringList args{QStringLiteral("--defaults-file=") + value("dir") + QStringLiteral("/my.cnf")};
        if (::getuid() == 0)
            args << QStringLiteral("--user=root");
        m_again->start(QStringLiteral("mariadbd"), args);
        if (!m_again->waitForStarted())
            return false;
        return QTest::qWaitFor(
            [this] {
                return m_again->state() == QProcess::Running &&
                       cvxTest::execute(QStringLiteral("mariadb-admin"),
                                        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + value("socket"),
                                         QStringLiteral("-uroot"), QStringLiteral("ping")})
                               .exitCode == 0;
            },
            60'000);
    }

private:
    QString m_state;
    QHash<QString, QString> m_info;
    std::unique_ptr<QProcess> m_again;
};

} // namespace

// The server restarts while the program holds its connection: the next read connects again and
// gets its answer; a server that stays down is told as a lost connection.
TEST(cvxDatabaseReconnect, ReadsGoOnAfterTheServerRestarts)
{
    OwnServer server;
    const QString failed = server.start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QString base = QStringLiteral("films_restart");
    ASSERT_TRUE(server.sql(QStringLiteral("CREATE DATABASE ") + base));
    const cvxError dbError = cvxDatabase::CreateMySQLDatabase(server.value("host"), server.port(), server.value("user"),
                                                              server.value("password"), base, QStringLiteral("p_"));
    ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
    ASSERT_TRUE(server.sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                          "(1, 'Film 1', 'NON', 'OUI', 'NON'), (2, 'Film 2', 'NON', 'NON', 'NON'), "
                                          "(3, 'Film 3', 'NON', 'NON', 'NON');"
                                          "INSERT INTO p_emprunteurs (IDFilm, Emprunteur) VALUES (1, 'Zoé');"),
                           base));

    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("MySQL"), {}, server.value("host"), server.port(), base,
                                 server.value("user"), server.value("password"), QStringLiteral("p_")),
              cvxDatabase::DBOk)
        << db.errorMessage().toStdString();
    ASSERT_EQ(db.CountFilms(), 3);

    // Each read in turn is the first one after a restart.
    const struct
    {
        const char* read;
        std::function<bool(cvxDatabase&)> answers;
    } reads[] = {
        {"count",
         [](cvxDatabase& d) {
             return d.CountFilms() == 3;
         }},
        {"list",
         [](cvxDatabase& d) {
             cvxFilmListTable table(1);
             d.SelectAndFillTable(table, {QStringLiteral("TitreVF")}, nullptr, cvxListSettings::FromProfile());
             return d.errorCode() == 0 && table.rowCount() == 3;
         }},
        {"film",
         [](cvxDatabase& d) {
             return d.ReadID(2, true).TitreVF == QStringLiteral("Film 2") && d.errorCode() == 0;
         }},
        {"ids",
         [](cvxDatabase& d) {
             return d.SelectID(nullptr) && d.IDList().size() == 3;
         }},
        {"loans",
         [](cvxDatabase& d) {
             return d.ReadAllBorrowID(1).count() == 1 && d.errorCode() == 0;
         }},
    };
    for (const auto& r : reads) {
        ASSERT_TRUE(server.stop()) << r.read;
        ASSERT_TRUE(server.startAgain()) << r.read;
        EXPECT_TRUE(r.answers(db)) << r.read << ": " << db.errorCode() << " " << db.errorMessage().toStdString();
    }

    ASSERT_TRUE(server.stop());
    EXPECT_EQ(db.CountFilms(), std::nullopt);
    EXPECT_TRUE(db.errorMessage().startsWith(QStringLiteral("The connection to the MySQL server was lost")))
        << db.errorMessage().toStdString();
}
