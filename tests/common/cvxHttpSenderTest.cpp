#include "cvxHttpSender.h"
#include "cvxHttpFixtureServer.h"
#include "cvxWaitFor.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSignalSpy>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

// Whoever hears of the wait a site asks for may drop the request there and then: it never goes again.
TEST(HttpSender, ARequestDroppedWhenItsWaitIsToldNeverGoesAgain)
{
    HttpFixtureServer server;
    server.onSequence("GET", QStringLiteral("/busy"),
                      {HttpReply{429, {{"Retry-After", "0"}}, {}, 0, {}}, HttpReply::ok("at last")});
    server.on("GET", QStringLiteral("/after"), HttpReply::ok("later request"));

    cvxHttpSender sender;
    QSignalSpy finished(&sender, &cvxHttpSender::finished);
    bool told = false;
    QObject::connect(&sender, &cvxHttpSender::waiting, [&] {
        told = true;
        sender.Drop();
    });
    cvxHttpSender::Request request;
    request.request = QNetworkRequest(server.url(QStringLiteral("/busy")));
    request.retryAfterMaxS = 60;
    sender.Send(request);
    ASSERT_TRUE(cvxTest::waitFor([&] { return told; }));
    EXPECT_FALSE(sender.isBusy());

    // A request sent afterwards is the next thing the server hears.
    cvxHttpSender later;
    QSignalSpy laterFinished(&later, &cvxHttpSender::finished);
    request.request = QNetworkRequest(server.url(QStringLiteral("/after")));
    later.Send(request);
    ASSERT_TRUE(cvxTest::waitFor([&] { return !laterFinished.isEmpty(); }));
    QByteArrayList heard;
    for (const cvxTest::HttpRequest& r : server.requests())
        heard << r.path;
    EXPECT_EQ(heard.join(' ').toStdString(), "/busy /after");
    EXPECT_TRUE(finished.isEmpty());
}

// A site may say when to come back in seconds or as a date in any of the three forms of HTTP.
TEST(HttpSender, RetryAfterReadsSecondsAndTheThreeDateFormsOfHttp)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0, 0), Qt::UTC);
    const QDateTime late(QDate(2026, 3, 10), QTime(12, 0, 0, 400), Qt::UTC);
    struct Case
    {
        const char* value;
        QDateTime now;
        qint64 seconds; // -1: no wait it can keep
    };
    const Case cases[] = {
        {"42", now, 42},
        {" 7 ", now, 7},
        {"0", now, 0},
        {"-5", now, -1},
        {"soon", now, -1},
        {"", now, -1},
        {"Tue, 10 Mar 2026 12:00:42 GMT", now, 42},          // IMF-fixdate
        {"Tuesday, 10-Mar-26 12:00:42 GMT", now, 42},        // RFC 850
        {"Tue Mar 10 12:00:42 2026", now, 42},               // asctime
        {"Tue Mar  1 00:00:00 2026", now, 0},                // asctime, a day of one digit; gone by
        {"Wed, 11 Mar 2026 12:00:00 GMT", now, 86400},       // a day ahead
        {"Mon, 09 Mar 2026 12:00:00 GMT", now, 0},           // gone by: go now
        {"Sunday, 10-Mar-75 12:00:00 GMT", now, 1546300800}, // 2075: 49 years ahead
        {"Thursday, 10-Mar-77 12:00:00 GMT", now, 0},        // 1977: more than 50 years ahead is the past
        {"Tue, 10 Mar 2026 12:00:42 CET", now, -1},          // HTTP's dates are GMT
        {"Tue, 10 Mar 2026 25:00:00 GMT", now, -1},          // no such hour
        {"Tue, 31 Feb 2026 12:00:00 GMT", now, -1},          // no such day
        {"Tue, 10 Mars 2026 12:00:42 GMT", now, -1},         // no such month
        {"Tue, 10 Mar 2026 12:00:42 GMT", late, 42},         // 41.6 s: a second not yet over is waited for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(cvxHttpSender::RetryAfterSeconds(c.value, c.now), c.seconds);
    }
}

// Whatever its caller says, a request with a login or a header of its own follows no redirect to
// another host; one that only says how to answer does.
TEST(HttpSender, ARequestThatHoldsALoginKeepsItsRedirectsHomeWhateverItsCallerSays)
{
    HttpFixtureServer server;
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(otherHost.isListening());
    otherHost.setFallback(HttpReply::ok("moved here"));
    server.setFallback(HttpReply{302, {{"Location", otherHost.baseUrl().toUtf8() + "/moved"}}, {}, 0, {}});
    struct Case
    {
        const char* name;
        QByteArray header;
        QByteArray value;
        const char* login; // in the address
        bool followed;
    };
    const Case cases[] = {
        {"a login header", "Authorization", "Basic dXNlcjpwYXNz", "", false},
        {"a cookie", "Cookie", "session=42", "", false},
        {"a key of the caller's own", "X-Api-Key", "USERKEY", "", false},
        {"a login in the address", {}, {}, "user:pass@", false},
        {"a language asked for", "Accept-Language", "fr", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype elsewhere = otherHost.requests().size();
        cvxHttpSender sender;
        QSignalSpy finished(&sender, &cvxHttpSender::finished);
        cvxHttpSender::Request request;
        request.request = QNetworkRequest(QUrl(QStringLiteral("http://") + QLatin1String(c.login) +
                                               QStringLiteral("127.0.0.1:%1/page").arg(server.port())));
        if (!c.header.isEmpty())
            request.request.setRawHeader(c.header, c.value);
        request.rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page, false);
        sender.Send(request);
        ASSERT_TRUE(cvxTest::waitFor([&] { return !finished.isEmpty(); }));
        const auto answer = finished.first().first().value<cvxHttpSender::Answer>();
        if (c.followed) {
            EXPECT_TRUE(answer.failure.isEmpty()) << answer.failure.text().toStdString();
            EXPECT_EQ(answer.body, QByteArray("moved here"));
            ASSERT_EQ(otherHost.requests().size(), elsewhere + 1);
            EXPECT_EQ(otherHost.requests().last().header(c.header), c.value);
        } else {
            EXPECT_EQ(answer.failure.text(),
                      QStringLiteral("Redirect to another server refused: ") + otherHost.baseUrl() + "/moved");
            EXPECT_EQ(otherHost.requests().size(), elsewhere) << "the other host heard of nothing";
        }
    }
}

// Redirects to addresses of 100 KB, one Qt can't read full of what its message on it quotes, one
// to another server that it reads: refused, each named by a bounded part of it, without its login.
TEST(HttpSender, ARedirectToAHugeAddressIsNamedInAFewWords)
{
    HttpFixtureServer server;
    const QByteArray quotes = QByteArray("\";x").repeated(34000);
    const struct
    {
        QByteArray target;
        QString refused;
        QString named; // how the address named begins
    } cases[] = {
        {"http://u:SEC30@h:80" + quotes + "/x",
         QStringLiteral("Redirect to an address other than http or https refused: "), QStringLiteral("http://h")},
        {"http://u:SEC30@127.0.0.2:9/" + quotes + "?key=SEC30", QStringLiteral("Redirect to another server refused: "),
         QStringLiteral("http://127.0.0.2:9/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        server.setFallback(HttpReply{302, {{"Location", c.target}}, {}, 0, {}});
        cvxHttpSender sender;
        QSignalSpy finished(&sender, &cvxHttpSender::finished);
        cvxHttpSender::Request request;
        request.request = QNetworkRequest(server.url(QStringLiteral("/page")));
        request.rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page, true);
        sender.Send(request);
        ASSERT_TRUE(cvxTest::waitFor([&] { return !finished.isEmpty(); }));
        const auto answer = finished.first().first().value<cvxHttpSender::Answer>();
        ASSERT_TRUE(answer.failure.text().startsWith(c.refused)) << answer.failure.text().left(200).toStdString();
        const QString named = answer.failure.text().mid(c.refused.size());
        EXPECT_TRUE(named.startsWith(c.named)) << named.left(100).toStdString();
        EXPECT_LE(named.size(), 257);
        EXPECT_FALSE(named.contains(QStringLiteral("SEC30")));
    }
}

// The proxy's field as typed: its name, maybe after a scheme and a login, which go to the proxy
// alone. A scheme typed with one slash made a proxy named "http".
TEST(HttpSender, TheProxysFieldGivesItsNameAndLogin)
{
    const struct
    {
        const char* field;
        qint64 port;
        const char* name;
        const char* user;
        const char* password;
    } cases[] = {
        {"http:/pxuser:PXSEC8@127.0.0.1", 38975, "127.0.0.1:38975", "pxuser", "PXSEC8"},
        {"http:///pxuser:PXSEC8@127.0.0.1", 38975, "127.0.0.1:38975", "pxuser", "PXSEC8"},
        {"HTTP://pxuser:PXSEC8@127.0.0.1:3128", 0, "127.0.0.1:3128", "pxuser", "PXSEC8"},
        {"pxuser:PXSEC8@proxy.example", 8080, "proxy.example:8080", "pxuser", "PXSEC8"},
        {"proxy.example:3128", 0, "proxy.example:3128", "", ""},
        {" 127.0.0.1 ", 3128, "127.0.0.1:3128", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const QNetworkProxy proxy = cvxHttpSender::ProxyOf(true, QString::fromLatin1(c.field), c.port);
        EXPECT_EQ(cvxHttpSender::ProxyName(proxy), QString::fromLatin1(c.name));
        EXPECT_EQ(proxy.user(), QString::fromLatin1(c.user));
        EXPECT_EQ(proxy.password(), QString::fromLatin1(c.password));
    }
}

// A proxy that takes the request and never answers is named in the failure, without its login:
// "No answer from the server" blamed a server the request never reached.
TEST(HttpSender, AProxyThatNeverAnswersIsNamed)
{
    HttpFixtureServer silent;
    silent.setFallback(HttpReply{200, {}, "late", 30000, {}});
    cvxHttpSender sender;
    sender.setProxy(cvxHttpSender::ProxyOf(true, QStringLiteral("pxuser:PXSEC8@127.0.0.1"), silent.port()));
    QSignalSpy finished(&sender, &cvxHttpSender::finished);
    cvxHttpSender::Request request;
    request.request = QNetworkRequest(QUrl(QStringLiteral("http://films.example/page")));
    request.rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page, false);
    request.rules.silenceMs = 1000;
    sender.Send(request);
    ASSERT_TRUE(cvxTest::waitFor([&] { return !finished.isEmpty(); }));
    ASSERT_EQ(silent.requests().size(), 1) << "the request went to the proxy";
    const auto answer = finished.first().first().value<cvxHttpSender::Answer>();
    EXPECT_EQ(answer.failure.text(), QStringLiteral("No answer from proxy 127.0.0.1:%1 for 1 s").arg(silent.port()));
}
