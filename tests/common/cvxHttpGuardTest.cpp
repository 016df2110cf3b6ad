#include "cvxHttpGuard.h"
#include "cvxQStringPrinter.h"

#include <QUrl>

#include <gtest/gtest.h>

// An address as typed, whatever it holds, loses all that can be a login, a key or a fragment; one
// that holds none of them is shown as it is.
TEST(HttpGuard, AnAddressAsTypedShowsNoLoginNorKey)
{
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"http://pguser:PAGE/SECRET1@host.example/site", "http://host.example/site"},
        {"http://pguser:1234/SECRET1@host.example:8080/site", "http://host.example:8080/site"},
        {"https://pguser:SE?CR#E@T1@host.example/site?key=K3Y#top", "https://host.example/site"},
        {"http://pguser@host.example", "http://host.example"},
        {"http://host.example/site?code=K3Y", "http://host.example/site"},
        {"http://host.example/site#K3Y", "http://host.example/site"},
        {"pguser:SECRET1@host.example/site", "host.example/site"},
        {"//pguser:SECRET1@host.example/site", "//host.example/site"},
        {"http://[bad/pguser:SECRET1@host.example", "http://host.example"},
        {"http://host.example:8080/site/", "http://host.example:8080/site/"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(cvxHttpGuard::Printable(typed), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(cvxHttpGuard::HoldsSecret(typed), typed != QString::fromUtf8(c.shown)) << c.typed;
    }
}

// An address Qt could not read is named as it was given, cut the same way; one it read loses the
// login it found.
TEST(HttpGuard, AnAddressQtCouldNotReadIsNamedAsGiven)
{
    const struct
    {
        const char* given;
        const char* shown;
    } cases[] = {
        {"http://pguser:PAGE/SECRET1@host.example/site?key=K3Y", "http://host.example/site"},
        {"http://pguser:SECRET1@host.example:99999/maj", "http://host.example:99999/maj"},
        {"http://[bad/maj", "http://[bad/maj"},
        {"http://ho st/a\"; host = \"x", "http://ho st/a\"; host = \"x"},
        {"ftp://pguser:SECRET1@host.example/films?key=K3Y", "ftp://host.example/films"},
        {"http://pguser:1234/SECRET1@host.example/site", "http://host.example/site"},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromUtf8(c.given));
        EXPECT_EQ(cvxHttpGuard::Printable(url), QString::fromUtf8(c.shown)) << c.given;
    }
}
