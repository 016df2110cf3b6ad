#pragma once

#include "cvxDatabase.h"
#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace cvxDatabaseTest {

using cvxTest::sqliteShell;

// A new, empty film database in the test's folder.
inline QString newFilmDatabase(const QString& name = QStringLiteral("films.data"))
{
    const QString path = cvxTest::tempPath(name);
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    return path;
}

// Connects a SQLite database as a profile of type "RealSQL" does.
inline cvxDatabase::ErrorCodes connectFile(cvxDatabase& db, const QString& path)
{
    return db.ConnectDatabase(QStringLiteral("RealSQL"), path, {}, 0, {}, {}, {}, {});
}

// A profile's database settings over a test database: `base` with `prefix` on the run's MariaDB
// server, or the SQLite `file`.
inline cvxProfileDatabase profileOver(bool mariadb, const QString& base, const QString& prefix, const QString& file)
{
    cvxProfileDatabase p;
    if (mariadb) {
        p.type = QStringLiteral("MySQL");
        p.host = cvxTest::MariaDb::host();
        p.port = cvxTest::MariaDb::port();
        p.base = base;
        p.user = cvxTest::MariaDb::user();
        p.password = cvxTest::MariaDb::password();
        p.prefix = prefix;
    } else {
        p.type = QStringLiteral("RealSQL");
        p.filename = file;
    }
    return p;
}

} // namespace cvxDatabaseTest
