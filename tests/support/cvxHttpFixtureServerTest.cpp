/*
 * Runs the fixture server against real HTTP clients, Qt's network stack and the curl program, and
 * checks both sides: what the client got and what the server recorded. Each test makes its own
 * server, so replies, requests and counts start empty. The server lives on the test's own thread
 * and answers only while that thread's event loop runs, so every wait here has to turn that loop.
 * The tests thus register replies first, send, wait, then read the records.
 */
#include "cvxHttpFixtureServer.h"
#include "cvxTestEnvironment.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

struct Fetched
{
    // Stays 0 when no status line came, since an unset attribute converts to 0.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 elapsedMs = 0;
};

// Blocks until the reply finishes or 10 seconds pass. A timeout is a non-fatal failure, as gtest's
// ASSERT macros need a void function; the caller then gets whatever had arrived.
Fetched fetch(QNetworkAccessManager& nam, const QByteArray& method, const QUrl& url, const QByteArray& body = {})
{
    QNetworkRequest request(url);
    request.setRawHeader("X-Cvx-Test", "yes");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // Checked before waiting: a reply that finished before the spy existed would never signal it,
    // and the wait would run out.
    EXPECT_TRUE(reply->isFinished() || finished.wait(10000)) << url.toString().toStdString();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error(),
            timer.elapsed()};
}

} // namespace

TEST(HttpFixtureServer, AnswersQtClientsAsConfiguredAndRecordsTheirRequests)
{
    HttpFixtureServer server;
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    const QByteArray big(4000, 'x');
    server.on("GET", QStringLiteral("/films"), HttpReply::ok("all films"));
    server.on("GET", QStringLiteral("/films?id=7"), HttpReply::ok("film 7"));
    // The last two values are delayMs and fault; the empty braces give Fault::None.
    server.on("POST", QStringLiteral("/films"), HttpReply{201, {{"Location", "/films/8"}}, "created", 0, {}});
    server.on("GET", QStringLiteral("/slow"), HttpReply{200, {}, "late", 300, {}});
    // Announces 4000 bytes and sends 2000 before closing, so the client sees status 200 and an
    // error together.
    server.on("GET", QStringLiteral("/cut"), HttpReply{200, {}, big, 0, HttpReply::Fault::TruncatedBody});
    server.on("GET", QStringLiteral("/hang-up"), HttpReply{200, {}, "never", 0, HttpReply::Fault::CloseWithoutAnswer});

    struct Case
    {
        QByteArray method;
        QString target;
        QByteArray requestBody;
        int status;
        // Empty means not compared, as for /cut, where only part of the body arrives.
        QByteArray body;
        bool failed;
        int minMs;
    };
    // With id=7 the target has its own reply; id=9 has none and falls back to the path /films,
    // hence "all films".
    const Case cases[] = {
        {"GET", QStringLiteral("/films?id=7"), {}, 200, "film 7", false, 0},
        {"GET", QStringLiteral("/films?id=9"), {}, 200, "all films", false, 0},
        {"POST", QStringLiteral("/films"), "title=Am%C3%A9lie", 201, "created", false, 0},
        {"GET", QStringLiteral("/nowhere"), {}, 404, "not found", true, 0},
        {"GET", QStringLiteral("/slow"), {}, 200, "late", false, 300},
        {"GET", QStringLiteral("/cut"), {}, 200, {}, true, 0},
        {"GET", QStringLiteral("/hang-up"), {}, 0, {}, true, 0},
    };
    QNetworkAccessManager nam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Fetched got = fetch(nam, c.method, server.url(c.target), c.requestBody);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.error != QNetworkReply::NoError, c.failed) << got.error;
        if (!c.body.isEmpty()) {
            EXPECT_EQ(got.body, c.body);
        }
        EXPECT_GE(got.elapsedMs, c.minMs);

        ASSERT_FALSE(server.requests().isEmpty());
        // Requests pile up over the loop, so the last one is this case's. The reference holds only
        // until another request is recorded.
        const cvxTest::HttpRequest& request = server.requests().constLast();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target.toUtf8());
        EXPECT_EQ(request.body, c.requestBody);
        // Asked for in lower case although sent as X-Cvx-Test: the lookup ignores case.
        EXPECT_EQ(request.header("x-cvx-test"), "yes");
        if (!c.requestBody.isEmpty()) {
            EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        }
    }
}

// A client configured with a proxy sends the whole address on the request line.
TEST(HttpFixtureServer, RecordsProxyStyleRequests)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/page"), HttpReply::ok("through the proxy"));
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
    // Nothing needs to listen on port 9: the client connects only to the proxy, which is the
    // fixture itself.
    const Fetched got = fetch(nam, "GET", QUrl(QStringLiteral("http://127.0.0.1:9/page?x=1")));
    EXPECT_EQ(got.body, "through the proxy");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "http://127.0.0.1:9/page?x=1");
    EXPECT_EQ(server.requests()[0].path, "/page?x=1");
}

TEST(HttpFixtureServer, ServesCurlOnOneKeptAliveConnection)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/a"), HttpReply::ok("A"));
    server.on("POST", QStringLiteral("/b"), HttpReply::ok("B"));
    // The --next option starts a fresh set of options, so the X-From header is given twice. The
    // posted bytes contain a blank line, the mark that ends a request's head, to show that the
    // body is read by its length and not cut there.
    const cvxTest::ProgramRun run =
        cvxTest::execute(QStringLiteral("curl"),
                         {QStringLiteral("-sS"), QStringLiteral("-H"), QStringLiteral("X-From: curl"),
                          server.url(QStringLiteral("/a")).toString(), QStringLiteral("--next"),
                          QStringLiteral("--data-binary"), QStringLiteral("@-"), QStringLiteral("-H"),
                          QStringLiteral("X-From: curl"), server.url(QStringLiteral("/b")).toString()},
                         "posted\r\n\r\nbytes", cvxTest::WhileRunning::ServeEvents);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, "AB");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].method, "POST");
    EXPECT_EQ(server.requests()[1].body, "posted\r\n\r\nbytes");
    for (const cvxTest::HttpRequest& r : server.requests()) {
        EXPECT_EQ(r.header("X-From"), "curl");
        // Both requests came over the first connection, so it was kept open between them.
        EXPECT_EQ(r.connection, 1);
    }
}

TEST(HttpFixtureServer, CountsTheRequestsLeftBeforeTheirAnswer)
{
    HttpFixtureServer server;
    // The 60-second delay outlasts both waits below, so the answer cannot go out before the abort.
    server.on("GET", QStringLiteral("/slow"), HttpReply{200, {}, "late", 60000, {}});
    server.on("GET", QStringLiteral("/fast"), HttpReply::ok("now"));
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);

    // Answered: nothing was left.
    EXPECT_EQ(fetch(nam, "GET", server.url(QStringLiteral("/fast"))).body, QByteArray("now"));

    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(server.url(QStringLiteral("/slow")))));
    // The count includes /fast, so 2 means /slow has reached the server; aborting earlier could
    // leave it no request to count as abandoned.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.abandonedRequests(), 0);
    reply->abort();
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    EXPECT_EQ(server.abandonedRequests(), 1);
}
