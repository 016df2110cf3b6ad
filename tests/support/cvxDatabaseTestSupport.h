#pragma once

#include "cvxDatabase.h"
#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace cvxDatabaseTest {

using cvxTest::sqlite3;

// A new, empty film database in the test's folder.
inline QString newFilmDatabase(const QString& name = QStringLiteral("films.data"))
{
    const QString path = cvxTest::tempPath(name);
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    return path;
}

// The POSIX record locks this process holds on the file (SQLite's are such), as the kernel lists
// them in /proc/locks; -1 when the file is not there.
inline int locksHeldOn(const QString& file)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    const QByteArray device = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(quint64(st.st_ino));
    int held = 0;
    for (const QByteArray& line : cvxTest::readFile(QStringLiteral("/proc/locks")).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "POSIX" && fields[4] == QByteArray::number(::getpid()) &&
            fields[5] == device)
            ++held;
    }
    return held;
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
