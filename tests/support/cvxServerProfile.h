#pragma once

#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"
#include "cvxSettingsTable.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace cvxTest {

// A profile's database on the test run's MariaDB server, as its owner logs in.
inline cvxProfileDatabase serverProfile(const QString& base, const QString& prefix,
                                        const QString& password = MariaDb::password())
{
    cvxProfileDatabase d;
    d.type = QStringLiteral("MySQL");
    d.host = MariaDb::host();
    d.port = MariaDb::port();
    d.base = base;
    d.user = MariaDb::user();
    d.password = password;
    d.prefix = prefix;
    return d;
}

// A profile's keys that name its database, as the settings store keeps them.
inline cvxSettingsTable profileTable(const cvxProfileDatabase& d)
{
    cvxSettingsTable table;
    table.insert(QStringLiteral("database/type"), d.type);
    table.insert(QStringLiteral("database/filename"), d.filename);
    table.insert(QStringLiteral("database/host"), d.host);
    table.insert(QStringLiteral("database/port"), d.port);
    table.insert(QStringLiteral("database/base"), d.base);
    table.insert(QStringLiteral("database/user"), d.user);
    table.insert(QStringLiteral("database/password"), d.password);
    table.insert(QStringLiteral("database/prefix"), d.prefix);
    return table;
}

// What the server's own client prints for the statements in the profile's database, trimmed; a
// statement that fails fails the test.
inline QString serverOutput(const cvxProfileDatabase& d, const QString& statements)
{
    const MariaDb::Result result = MariaDb::sql(statements, d.base);
    EXPECT_TRUE(result.ok) << result.errors.toStdString();
    return QString::fromUtf8(result.output).trimmed();
}

// A new database on the server, dropped at the test's end, holding the film tables under that
// prefix. A failure of either step fails the test and leaves the answer's base empty.
inline cvxProfileDatabase serverFilmDatabase(const QString& hint, const QString& prefix)
{
    const QString base = MariaDb::createDatabase(hint);
    if (base.isEmpty()) {
        ADD_FAILURE() << "no database for " << hint.toStdString() << ": " << MariaDb::error().toStdString();
        return serverProfile({}, prefix);
    }
    const cvxError dbError = cvxDatabase::CreateMySQLDatabase(MariaDb::host(), MariaDb::port(), MariaDb::user(),
                                                              MariaDb::password(), base, prefix);
    if (dbError.code != 0) {
        ADD_FAILURE() << "film tables in " << base.toStdString() << ": " << dbError.code << " "
                      << dbError.message.toStdString();
        return serverProfile({}, prefix);
    }
    return serverProfile(base, prefix);
}

// A profile's database handed to a child process of the test through its environment.
inline void putInEnvironment(QProcessEnvironment& env, const cvxProfileDatabase& d)
{
    env.insert(QStringLiteral("CVX_CHILD_DB_TYPE"), d.type);
    env.insert(QStringLiteral("CVX_CHILD_DB_FILENAME"), d.filename);
    env.insert(QStringLiteral("CVX_CHILD_DB_HOST"), d.host);
    env.insert(QStringLiteral("CVX_CHILD_DB_PORT"), QString::number(d.port));
    env.insert(QStringLiteral("CVX_CHILD_DB_BASE"), d.base);
    env.insert(QStringLiteral("CVX_CHILD_DB_USER"), d.user);
    env.insert(QStringLiteral("CVX_CHILD_DB_PASSWORD"), d.password);
    env.insert(QStringLiteral("CVX_CHILD_DB_PREFIX"), d.prefix);
}

// In the child: the database its parent put in the environment.
inline cvxProfileDatabase profileFromEnvironment()
{
    cvxProfileDatabase d;
    d.type = qEnvironmentVariable("CVX_CHILD_DB_TYPE");
    d.filename = qEnvironmentVariable("CVX_CHILD_DB_FILENAME");
    d.host = qEnvironmentVariable("CVX_CHILD_DB_HOST");
    d.port = qEnvironmentVariable("CVX_CHILD_DB_PORT").toLongLong();
    d.base = qEnvironmentVariable("CVX_CHILD_DB_BASE");
    d.user = qEnvironmentVariable("CVX_CHILD_DB_USER");
    d.password = qEnvironmentVariable("CVX_CHILD_DB_PASSWORD");
    d.prefix = qEnvironmentVariable("CVX_CHILD_DB_PREFIX");
    return d;
}

} // namespace cvxTest
