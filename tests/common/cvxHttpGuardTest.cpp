#include "cvxHttpGuard.h"
#include "cvxQStringPrinter.h"

#include <QUrl>

#include <gtest/gtest.h>

// The shapes an address may take, as typed into a setting or as Qt read it. What is shown keeps no
// password, key or fragment; an address Qt reads is shown as Qt sends it (a '@' in its path is no
// login), one it can't read shows no more than its host. Whatever may hold a login is sealed.
TEST(HttpGuard, AnAddressShowsNoLoginNorKey)
{
    const struct
    {
        const char* typed;
        const char* shown;
        bool sealed;
    } cases[] = {
        {"http://pguser:PAGE/SECRET1@host.example/site", "http://host.example", true},
        // Qt reads a port and a path here, and sends it so: it is shown as it goes.
        {"http://pguser:1234/SECRET1@host.example:8080/site", "http://pguser:1234/SECRET1@host.example:8080/site",
         true},
        {"http://127.0.0.1:18960/@me/site", "http://127.0.0.1:18960/@me/site", true},
        // A mark of a login only after a "?": where the host begins can't be told.
        {"https://pguser:SE?CR#E@T1@host.example/site?key=K3Y#top", "https://", true},
        {"http://pguser@host.example", "http://host.example", true},
        {"http://pguser:SECRET1@[::1]:8080/site?k#f", "http://[::1]:8080/site", true},
        {"http://host.example/site?code=K3Y", "http://host.example/site", true},
        {"http://host.example/site#K3Y", "http://host.example/site", true},
        {"http://host.example/a@b/c?code=K3Y", "http://host.example/a@b/c", true},
        {"pguser:SECRET1@host.example/site", "host.example/site", true},
        {"u:SEC12@host/x?r=http://y", "host/x", true},
        {"//pguser:SECRET1@host.example/site", "//host.example/site", true},
        {"http://[bad/pguser:SECRET1@host.example", "http://host.example", true},
        {"http://pguser:SECRET1%40host.example/site", "http://host.example", true},
        {"http://pguser:SECRET1\xef\xbc\xa0host.example/site", "http://host.example", true},
        {"http://pguser:SECRET1\xef\xb9\xabhost.example:8080/site", "http://host.example", true},
        {"http://pguser:SECRET1@host.example:99999/maj", "http://host.example", true},
        {"http://host.example:8080/site/", "http://host.example:8080/site/", false},
        // Typed without the "//" of their authority, Qt reads these as a path: what is shown stops
        // before the login, at the scheme or before it.
        {"http:/u:SEC30@127.0.0.1:28970/site", "http:", true},
        {"http:///u:SEC30@127.0.0.1:28970/site", "http:", true},
        {"http//u:SEC30@127.0.0.1:28970/site", "", true},
        {"http: //u:SEC30@127.0.0.1:28970/site", "http:", true},
        {"https:/u:SEC30@127.0.0.1:28970/site?key=K3Y", "https:", true},
        {"HTTP:/u:SEC30@127.0.0.1:28970/site", "HTTP:", true},
        {"file:/u:SEC30@127.0.0.1:28970/site", "file:", true},
        {"/u:SEC30@127.0.0.1:28970/site", "", true},
        {"localhost:28970/u:SEC30@127.0.0.1:28970/site", "", true},
        {"127.0.0.1:28970/u:SEC30@127.0.0.1:28970/site", "127.0.0.1", true},
        {"u:SE/C30@127.0.0.1:28970/site", "", true},
        {"http:/u:SEC30%40127.0.0.1:28970/site", "http:", true},
        {"u:SEC30%40127.0.0.1/site", "127.0.0.1/site", true},
        {"http:/site/a.html?to=u@x", "http:/site/a.html", true},
        // No second line; a mark of direction written out, as any text from outside in a line.
        {"http://host.example/a\nb?k=K3Y", "http://host.example/a", true},
        {"http://host.example/a%0D%0AK3Y", "http://host.example/a", true},
        {"http://host.example/\u202Etxt.exe", "http://host.example/\\u202Etxt.exe", true},
        // A key in the path, with no '?' before it, or with one percent-encoded.
        {"http://host.example/site;key=K3Y", "http://host.example/site", true},
        {"http://host.example/site;jsessionid=K3Y", "http://host.example/site", true},
        {"http://host.example/site&password=K3Y", "http://host.example/site", true},
        {"http://host.example/site%3Fkey=K3Y", "http://host.example/site", true},
        {"http://host.example/site%3fkey=K3Y", "http://host.example/site", true},
        {"http://host.example/site%23K3Y", "http://host.example/site", true},
        {"host.example/site;key=K3Y", "host.example/site", true},
        // An address inside the path, whose login nothing bounds.
        {"http://host.example/go/https://u:SEC30@other.example/x", "http://host.example/go/", true},
        {"http://host.example/go/http:/u:SEC30@other.example/x", "http://host.example/go/", true},
        {"not an address", "not an address", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(cvxHttpGuard::Printable(typed), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(cvxHttpGuard::HoldsSecret(typed), c.sealed) << c.typed;
    }
}

// An address Qt could not read is named by the text it was given, as that text is shown; one it
// read loses the login it found.
TEST(HttpGuard, AnAddressQtReadIsShownAsItsText)
{
    const struct
    {
        const char* given;
        const char* shown;
    } cases[] = {
        {"http://pguser:PAGE/SECRET1@host.example/site?key=K3Y", "http://host.example"},
        {"http://pguser:SECRET1@host.example:99999/maj", "http://host.example"},
        {"http://[bad/maj", "http://[bad"},
        {"http://[::1/maj", "http://[::1"},
        {"http://ho st/a\"; host = \"x", "http://ho st"},
        {"ftp://pguser:SECRET1@host.example/films?key=K3Y", "ftp://host.example/films"},
        {"http://pguser:1234/SECRET1@host.example/site", "http://pguser:1234/SECRET1@host.example/site"},
        {"http://pguser:SECRET1%40host.example/site", "http://host.example"},
        {"u:SEC12@host/x?r=http://y", "host/x"},
        {"HTTP:/u:SEC30@127.0.0.1:28970/site", "http:"},
        {"file:/u:SEC30@127.0.0.1:28970/site", "file:"},
        {"http:///u:SEC30@127.0.0.1:28970/site", "http:"},
        {"/u:SEC30@127.0.0.1:28970/site", ""},
        {"http://host.example/site;key=K3Y", "http://host.example/site"},
        {"http://host.example/a%0Ab", "http://host.example/a"},
        {"http://host.example/a\nb", "http://host.example/a"},
        {"http://host.example/go/http://u:SEC30@other.example/x", "http://host.example/go/"},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromUtf8(c.given));
        EXPECT_EQ(cvxHttpGuard::Printable(url), QString::fromUtf8(c.shown)) << c.given;
    }
}

// An address an outside server sends may be of any length and full of what Qt's message on it
// quotes: what is shown of it is bounded, and keeps no login, whether Qt reads it or not.
TEST(HttpGuard, ALongAddressIsShownCutAndWithoutItsLogin)
{
    const QString quotes = QStringLiteral("\";x").repeated(34000);
    const struct
    {
        QString given;
        QString start; // what is shown begins so
    } cases[] = {
        {QStringLiteral("http://u:SEC30@h:80") + quotes + QStringLiteral("/x"), QStringLiteral("http://")},
        {QStringLiteral("http://host.example/") + QStringLiteral("a").repeated(100000) + QStringLiteral("?key=SEC30"),
         QStringLiteral("http://host.example/aaaa")},
        {QStringLiteral("http://u:SEC30@host.example/") + quotes, QStringLiteral("http://host.example/")},
    };
    for (const auto& c : cases) {
        for (const QString& shown : {cvxHttpGuard::Printable(QUrl(c.given)), cvxHttpGuard::Printable(c.given)}) {
            SCOPED_TRACE(c.given.left(40).toStdString());
            EXPECT_LE(shown.size(), 257);
            EXPECT_TRUE(shown.startsWith(c.start)) << shown.left(60).toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("SEC30")));
        }
        EXPECT_TRUE(cvxHttpGuard::HoldsSecret(c.given));
    }
}
