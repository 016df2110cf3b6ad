#pragma once

#include "cvxDatabase.h"
#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace cvxTest {

inline const QString kMariaDbFixtureScript = QStringLiteral(CVX_SOURCE_DIR "/tests/support/mariadb-fixture.sh");

// A MariaDB server of this test alone, which it can stop and start again without disturbing the
// tests that share the run's server.
class OwnMariaDb
{
public:
    // Its state stands in the test's folder (a child's, in the child's), which goes with the test;
    // the data folder it starts from is the one every server of the build copies (mariaDbFixture).
    // A child names its server.
    explicit OwnMariaDb(const QString& child = {})
    {
        static int made = 0;
        m_state = cvxTest::tempPath(
            QStringLiteral("own-mariadb-%1-%2").arg(child.isEmpty() ? QStringLiteral("state") : child).arg(++made));
    }
    ~OwnMariaDb()
    {
        resume();
        (void)cvxTest::mariaDbFixture({QStringLiteral("stop"), m_state});
        if (m_again)
            m_again->waitForFinished(30'000);
    }
    OwnMariaDb(const OwnMariaDb&) = delete;
    OwnMariaDb& operator=(const OwnMariaDb&) = delete;

    [[nodiscard]] QString start()
    {
        // Its folder in the test's: whatever ends the test, the server's files go with it.
        const cvxTest::ProgramRun run =
            cvxTest::mariaDbFixture({QStringLiteral("start"), m_state, cvxTest::tempRoot()});
        if (run.exitCode != 0)
            return QString::fromUtf8(run.errors);
        m_info.insert(cvxTest::readMariaDbInfo(m_state + QStringLiteral("/info")));
        return {};
    }

    [[nodiscard]] QString value(const char* key) const { return m_info.value(QLatin1String(key)); }
    [[nodiscard]] qint64 port() const { return value("port").toLongLong(); }

    [[nodiscard]] bool sql(const QString& statements, const QString& base = {}) const
    {
        return run(statements, base).exitCode == 0;
    }
    // What the mariadb client prints for a query, one row a line, fields separated by tabs.
    [[nodiscard]] QString query(const QString& statements, const QString& base) const
    {
        return QString::fromUtf8(run(statements, base).output).trimmed();
    }

    // The profile's settings of a database of this server.
    [[nodiscard]] cvxProfileDatabase profile(const QString& base) const
    {
        cvxProfileDatabase p;
        p.type = QStringLiteral("MySQL");
        p.host = value("host");
        p.port = port();
        p.base = base;
        p.user = value("user");
        p.password = value("password");
        p.prefix = QStringLiteral("p_");
        return p;
    }

    // A new database of that name with the film tables under the prefix "p_"; empty, or what went
    // wrong.
    [[nodiscard]] QString createFilmDatabase(const QString& base) const
    {
        if (!sql(QStringLiteral("CREATE DATABASE ") + base))
            return QStringLiteral("no database ") + base;
        const cvxError failed = cvxDatabase::CreateMySQLDatabase(value("host"), port(), value("user"),
                                                                 value("password"), base, QStringLiteral("p_"));
        return failed.code == 0 ? QString() : QString::number(failed.code) + u' ' + failed.message;
    }

    // Starts the server with a database of three films, the first lent to Zoé, under the prefix
    // "p_"; empty, or what went wrong.
    [[nodiscard]] QString startWith(const QString& base)
    {
        if (const QString failed = start(); !failed.isEmpty())
            return failed;
        if (const QString failed = createFilmDatabase(base); !failed.isEmpty())
            return failed;
        if (!sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, Sortie, PretEnCours, FilmVu) VALUES "
                                "(1, 'Film 1', 'NON', 'OUI', 'NON'), (2, 'Film 2', 'NON', 'NON', 'NON'), "
                                "(3, 'Film 3', 'NON', 'NON', 'NON');"
                                "INSERT INTO p_emprunteurs (IDFilm, Emprunteur) VALUES (1, 'Zoé');"),
                 base))
            return QStringLiteral("films not added");
        return {};
    }

    // Stops the server's process as kill -STOP does, until resume(): it holds its connections but
    // answers nothing. Waits until every thread of it is stopped, handling no events meanwhile: a
    // run's timer would take its next film inside this wait, and this wait could not end before
    // that film's wait for the server does.
    [[nodiscard]] bool pause()
    {
        m_paused = m_again ? qint64(m_again->processId()) : value("pid").toLongLong();
        if (m_paused <= 0 || ::kill(pid_t(m_paused), SIGSTOP) != 0)
            return false;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_paused);
        const auto stopped = [&tasks] {
            for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QByteArray stat = cvxTest::readFile(tasks + u'/' + task + QStringLiteral("/stat"));
                const qsizetype close = stat.lastIndexOf(')');
                if (close < 0 || stat.mid(close + 2, 1) != "T")
                    return false;
            }
            return true;
        };
        for (const QDeadlineTimer deadline(10'000); !stopped(); QThread::msleep(5))
            if (deadline.hasExpired())
                return false;
        return true;
    }
    void resume()
    {
        if (m_paused > 0)
            ::kill(pid_t(m_paused), SIGCONT);
        m_paused = 0;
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
        m_again = std::make_unique<cvxTest::Process>();
        QStringList args{QStringLiteral("--defaults-file=") + value("dir") + QStringLiteral("/my.cnf")};
        if (::getuid() == 0)
            args << QStringLiteral("--user=root");
        m_again->setProcessChannelMode(QProcess::MergedChannels);
        m_again->start(QStringLiteral("mariadbd"), args);
        if (!m_again->waitForStarted())
            return false;
        // A server that ended says why; one that still starts is waited for, two minutes on a
        // loaded machine, where a minute once did not do.
        const bool answers = QTest::qWaitFor(
            [this] {
                return m_again->state() != QProcess::Running ||
                       cvxTest::execute(QStringLiteral("mariadb-admin"),
                                        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + value("socket"),
                                         QStringLiteral("-uroot"), QStringLiteral("ping")})
                               .exitCode == 0;
            },
            120'000);
        if (answers && m_again->state() == QProcess::Running)
            return true;
        std::fprintf(stderr, "the server started again did not answer: %s\n", m_again->readAll().constData());
        return false;
    }

private:
    [[nodiscard]] cvxTest::ProgramRun run(const QString& statements, const QString& base) const
    {
        QStringList args{QStringLiteral("--defaults-file=") + value("dir") + QStringLiteral("/cvx.cnf"),
                         QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                         QStringLiteral("--execute=") + statements};
        if (!base.isEmpty())
            args << base;
        return cvxTest::execute(QStringLiteral("mariadb"), args);
    }

    QString m_state;
    qint64 m_paused = 0;
    QHash<QString, QString> m_info;
    std::unique_ptr<QProcess> m_again;
};

} // namespace cvxTest
