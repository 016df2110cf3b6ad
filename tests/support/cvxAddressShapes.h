#pragma once

#include <QList>
#include <QString>

namespace cvxTest {

// The password of every address below: no label, message or log line may show it.
inline const QString kShapePassword = QStringLiteral("SEC30");

// An address typed without the "//" of its authority, with a login before its host: Qt reads it as
// a path, in which nothing tells where the login ends.
struct AddressShape
{
    QString typed;
    QString shown; // as a label shows the address typed
    QString named; // as a message names the address once Qt has read it (its scheme in small letters)
};

inline QList<AddressShape> AddressesWithoutAuthority(const QString& hostAndPath)
{
    const QString login = QStringLiteral("u:") + kShapePassword + u'@' + hostAndPath;
    return {
        {"http:/" + login, QStringLiteral("http:"), QStringLiteral("http:")},
        {"http:///" + login, QStringLiteral("http:"), QStringLiteral("http:")},
        {"http//" + login, QString(), QString()},
        {"http: //" + login, QStringLiteral("http:"), QStringLiteral("http:")},
        {"https:/" + login, QStringLiteral("https:"), QStringLiteral("https:")},
        {"HTTP:/" + login, QStringLiteral("HTTP:"), QStringLiteral("http:")},
        {"file:/" + login, QStringLiteral("file:"), QStringLiteral("file:")},
        {u'/' + login, QString(), QString()},
        {"localhost:28970/" + login, QString(), QString()},
    };
}

} // namespace cvxTest
