#pragma once

#include "cvxTestEnvironment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace cvxTest {

// The MariaDB server of the test run, on 127.0.0.1 (tests/support/mariadb-fixture.sh).
// Under ctest it is the one server that the "mariadb" fixture starts for the whole run: a test
// folder asks for it with cvx_add_folder_tests(<folder> ... FIXTURES mariadb). A test program run
// by hand starts its own server on first use and stops it when it ends.
class MariaDb
{
public:
    // The test user over TCP, or root over the server's socket (to create other users...).
    enum class Login
    {
        Test,
        Root
    };

    // What the mariadb command-line client printed (--batch --skip-column-names).
    struct Result
    {
        bool ok = false;
        QByteArray output;
        QByteArray errors;
        // One list of fields per output line, with the client's escapes (\t, \n, \\, \0) undone;
        // SQL NULL comes out as "NULL".
        [[nodiscard]] QList<QStringList> rows() const;
    };

    // True when the server answers; otherwise error() says why (see CVX_REQUIRE_MARIADB).
    [[nodiscard]] static bool available();
    [[nodiscard]] static QString error();

    [[nodiscard]] static QString host();
    [[nodiscard]] static int port();
    [[nodiscard]] static QString user();
    [[nodiscard]] static QString password();
    [[nodiscard]] static QString socketPath();
    // How long the server took to initialise and start.
    [[nodiscard]] static double startSeconds();

    // A new empty database whose name starts with the hint and is unique in the run, so that tests
    // running side by side never share one; dropped when the running test ends. Empty on failure.
    [[nodiscard]] static QString createDatabase(const QString& prefixHint);

    // An open QMYSQL connection to the database as the test user, talking utf8mb4; the connection
    // is removed when the running test ends. Not open on failure (see lastError()).
    [[nodiscard]] static QSqlDatabase connect(const QString& database, const QString& connectionName = {});

    // Runs SQL statements through the real mariadb client, for results to compare ours with.
    [[nodiscard]] static Result sql(const QString& statements, const QString& database = {}, Login login = Login::Test);
};

// Runs tests/support/mariadb-fixture.sh with these arguments. Each server it starts is a copy of the
// build folder's one initialised data folder, made by the first start of the build's servers.
[[nodiscard]] ProgramRun mariaDbFixture(const QStringList& arguments);

// The key=value lines of the info file that mariadb-fixture.sh writes for a server it started.
[[nodiscard]] QHash<QString, QString> readMariaDbInfo(const QString& path);

} // namespace cvxTest

// Fails the running test, with the reason, when there is no MariaDB server.
#define CVX_REQUIRE_MARIADB()                                                                                          \
    do {                                                                                                               \
        if (!::cvxTest::MariaDb::available())                                                                          \
            GTEST_FAIL() << ::cvxTest::MariaDb::error().toStdString();                                                 \
    } while (false)
