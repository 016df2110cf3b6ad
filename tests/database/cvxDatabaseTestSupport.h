#pragma once

#include "cvxDatabase.h"
#include "cvxTestEnvironment.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace cvxDatabaseTest {

using cvxTest::sqlite3;

// A new, empty film database in the test's folder.
inline QString newFilmDatabase(const QString& name = QStringLiteral("films.data"))
{
    const QString path = cvxTest::tempPath(name);
    qint64 code = 0;
    QString message;
    cvxDatabase::CreateSQLiteDatabase(path, code, message);
    EXPECT_EQ(code, 0) << message.toStdString();
    return path;
}

// Connects a SQLite database as a profile of type "RealSQL" does.
inline cvxDatabase::ErrorCodes connectFile(cvxDatabase& db, const QString& path)
{
    return db.ConnectDatabase(QStringLiteral("RealSQL"), path, {}, 0, {}, {}, {}, {});
}

} // namespace cvxDatabaseTest
