#pragma once

#include "cvxMariaDbServer.h"
#include "cvxProfileDatabase.h"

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

} // namespace cvxTest
