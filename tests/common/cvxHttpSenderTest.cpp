#include "cvxHttpSender.h"
#include "cvxHttpFixtureServer.h"
#include "cvxWaitFor.h"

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
