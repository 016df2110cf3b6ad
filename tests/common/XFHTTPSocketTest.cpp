#include "XFHTTPSocket.h"
#include "cvxHttpFixtureServer.h"
#include "cvxHttpGuard.h"
#include "cvxPorts.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

struct Answer
{
    QString url;
    qint64 status = 0;
    QString file;
};

// Waits for the one outcome of a request: an answer or an error.
struct Outcome
{
    explicit Outcome(cvxHttpSocket& socket)
        : files(&socket, &cvxHttpSocket::FileReceived)
        , errors(&socket, &cvxHttpSocket::Error)
    {
    }
    bool wait()
    {
        return cvxTest::waitFor([&] { return !files.isEmpty() || !errors.isEmpty(); });
    }
    [[nodiscard]] Answer answer() const
    {
        if (files.isEmpty())
            return {};
        const QList<QVariant> a = files.first();
        return {a[0].toString(), a[1].toLongLong(), a[2].toString()};
    }
    [[nodiscard]] cvxError failure() const
    {
        return errors.isEmpty() ? cvxError{} : errors.first().first().value<cvxError>();
    }
    [[nodiscard]] QString error() const { return failure().text(); }

    QSignalSpy files;
    QSignalSpy errors;
};

// Exposes the base notification, to see what the socket does inside it.
class ProbeSocket : public XFHTTPSocket
{
public:
    using XFHTTPSocket::Event_FileReceived;
    using XFHTTPSocket::Event_PageReceived;
};

class PlainProbe : public cvxHttpSocket
{
public:
    using cvxHttpSocket::Event_FileReceived;
};

// Sends a GET into a file that must end in Error, and gives that error: no answer came and the
// file never appeared.
cvxError failedDownload(const QString& url, const QString& name)
{
    XFHTTPSocket socket;
    Outcome outcome(socket);
    const QString file = cvxTest::tempPath(name);
    socket.Send(QStringLiteral("GET"), url, file);
    EXPECT_TRUE(outcome.wait()) << url.toStdString();
    EXPECT_TRUE(outcome.files.isEmpty()) << url.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << url.toStdString();
    return outcome.failure();
}

} // namespace

TEST(XFHTTPSocket, AnswersReachTheOwnerOnlyAfterTheNotificationHasReturned)
{
    ProbeSocket deferred;
    QSignalSpy files(&deferred, &cvxHttpSocket::FileReceived);
    QSignalSpy pages(&deferred, &cvxHttpSocket::PageReceived);
    deferred.Event_FileReceived(QStringLiteral("http://127.0.0.1/a"), 404, QStringLiteral("/tmp/x"));
    deferred.Event_PageReceived(QStringLiteral("http://127.0.0.1/b"), 200, "page");
    EXPECT_EQ(files.size(), 0);
    EXPECT_EQ(pages.size(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], (QList<QVariant>{QStringLiteral("http://127.0.0.1/a"), qint64(404), QStringLiteral("/tmp/x")}));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0][2].toByteArray(), QByteArray("page"));

    // The framework's plain socket tells at once.
    PlainProbe plain;
    QSignalSpy plainFiles(&plain, &cvxHttpSocket::FileReceived);
    plain.Event_FileReceived(QStringLiteral("u"), 200, QStringLiteral("f"));
    EXPECT_EQ(plainFiles.size(), 1);
}

TEST(XFHTTPSocket, WithoutAHandlerAnAnswerIsDroppedAndItsFileStays)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/page"), HttpReply::ok("body"));
    XFHTTPSocket socket;
    const QString file = cvxTest::tempPath(QStringLiteral("answer"));
    socket.Send(QStringLiteral("GET"), server.url(QStringLiteral("/page")).toString(), file);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(cvxTest::waitFor([&] { return !socket.isBusy(); }));
    EXPECT_FALSE(socket.IsEventImplemented(QStringLiteral("FileReceived")));
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("body"));
}

TEST(XFHTTPSocket, EveryStatusIsDeliveredWithItsFileAndTransportFailuresAreErrors)
{
    HttpFixtureServer server;
    const QByteArray big(5000, 'x');
    server.on("GET", QStringLiteral("/ok"), HttpReply::ok("good page"));
    server.on("GET", QStringLiteral("/missing"), HttpReply{404, {}, "no such film", 0, {}});
    server.on("GET", QStringLiteral("/broken"), HttpReply{500, {}, "server trouble", 0, {}});
    server.on("GET", QStringLiteral("/cut"), HttpReply{200, {}, big, 0, HttpReply::Fault::TruncatedBody});
    server.on("GET", QStringLiteral("/hang-up"), HttpReply{200, {}, "never", 0, HttpReply::Fault::CloseWithoutAnswer});
    server.on("GET", QStringLiteral("/slow"), HttpReply{200, {}, "late", 3000, {}});

    struct Case
    {
        const char* path;
        qint64 status; // 0: an error is expected
        QByteArray body;
    };
    const Case cases[] = {
        {"/ok", 200, "good page"},
        {"/missing", 404, "no such film"},
        {"/broken", 500, "server trouble"},
        {"/cut", 0, {}},
        {"/hang-up", 0, {}},
        {"/slow", 0, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        XFHTTPSocket socket;
        socket.setTransferTimeout(500);
        Outcome outcome(socket);
        const QString file = cvxTest::tempPath(QStringLiteral("answer-%1").arg(++n));
        ASSERT_TRUE(cvxTest::writeFile(file, "earlier copy"));
        const QString url = server.url(QString::fromLatin1(c.path)).toString();
        socket.Send(QStringLiteral("GET"), url, file);
        EXPECT_EQ(cvxTest::readFile(file), QByteArray("earlier copy")) << c.path << ": untouched while it comes";
        ASSERT_TRUE(outcome.wait()) << c.path;
        if (c.status != 0) {
            EXPECT_TRUE(outcome.errors.isEmpty()) << c.path << outcome.error().toStdString();
            const Answer a = outcome.answer();
            EXPECT_EQ(a.url, url);
            EXPECT_EQ(a.status, c.status) << c.path;
            EXPECT_EQ(a.file, file);
            EXPECT_EQ(cvxTest::readFile(file), c.body) << c.path;
        } else {
            EXPECT_TRUE(outcome.files.isEmpty()) << c.path;
            EXPECT_FALSE(outcome.error().isEmpty()) << c.path;
            EXPECT_EQ(cvxTest::readFile(file), QByteArray("earlier copy"))
                << c.path << ": a failed answer replaces nothing";
        }
        EXPECT_EQ(
            QDir(QFileInfo(file).path())
                .entryList({QFileInfo(file).fileName() + u'*', QStringLiteral(".~cvx-*")}, QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(file).fileName()})
            << c.path << ": no partly written copy is left beside it";
    }
}

TEST(XFHTTPSocket, AClosedPortIsAnErrorWithTheNetworksNumberAndWords)
{
    const cvxTest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const cvxError failure =
        failedDownload(QStringLiteral("http://127.0.0.1:%1/page").arg(closed.port()), QStringLiteral("closed-port"));
    EXPECT_EQ(failure.code, 1); // QNetworkReply::ConnectionRefusedError
    EXPECT_EQ(failure.text(), QStringLiteral("Connection refused"));
}

// An address that can't be sent is named in its failure, without the login or the key it holds.
TEST(XFHTTPSocket, AnAddressRefusedIsNamedWithoutItsLoginOrKey)
{
    const struct
    {
        const char* address;
        const char* told;
    } cases[] = {
        {"http://user:s3cret@exa mple.org/films?api_key=K3Y", "Not a valid address: http://exa mple.org"},
        {"http://user:s3cret@example.org/a b?api_key=K3Y#top", "Not a valid address: http://example.org/a b"},
        {"ftp://user:s3cret@127.0.0.1/films?api_key=K3Y",
         "Only http and https addresses can be requested: ftp://127.0.0.1/films"},
    };
    for (const auto& c : cases) {
        const cvxError failure = failedDownload(QString::fromUtf8(c.address), QStringLiteral("refused"));
        EXPECT_EQ(failure.text(), QString::fromUtf8(c.told)) << c.address;
    }
}

TEST(XFHTTPSocket, HeadersStayUntilClearedAndContentGoesWithOneRequest)
{
    HttpFixtureServer server;
    server.setFallback(HttpReply::ok("fine"));
    XFHTTPSocket socket;
    const auto send = [&](const QString& method, const QString& path) {
        Outcome outcome(socket);
        socket.Send(method, server.url(path).toString(),
                    cvxTest::tempPath(QStringLiteral("f-") + QString::number(qHash(path))));
        EXPECT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.answer().status, 200) << outcome.error().toStdString();
    };
    socket.SetRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("CINOVAXEL"));
    socket.SetRequestHeader(QStringLiteral("X-Sc"), QStringLiteral("un"));
    socket.SetRequestHeader(QStringLiteral("x-sc"), QStringLiteral("deux"));
    EXPECT_EQ(socket.RequestHeader(QStringLiteral("X-SC")), QStringLiteral("deux"));
    socket.SetRequestContent("idmc=A%26B", QStringLiteral("application/x-www-form-urlencoded"));
    send(QStringLiteral("POST"), QStringLiteral("/form"));
    send(QStringLiteral("GET"), QStringLiteral("/after"));
    socket.ClearRequestHeaders();
    send(QStringLiteral("GET"), QStringLiteral("/cleared"));

    const auto& r = server.requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].method, QByteArray("POST"));
    EXPECT_EQ(r[0].body, QByteArray("idmc=A%26B"));
    EXPECT_EQ(r[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(r[0].header("User-Agent"), QByteArray("CINOVAXEL"));
    EXPECT_EQ(r[0].header("X-Sc"), QByteArray("deux"));
    EXPECT_EQ(r[1].method, QByteArray("GET"));
    EXPECT_TRUE(r[1].body.isEmpty());
    EXPECT_EQ(r[1].header("User-Agent"), QByteArray("CINOVAXEL"));
    EXPECT_NE(r[2].header("User-Agent"), QByteArray("CINOVAXEL"));
    EXPECT_TRUE(r[2].header("X-Sc").isEmpty());
}

TEST(XFHTTPSocket, OnlyWebAddressesAreSentAndNothingAnswersInsideSend)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/away"), HttpReply{302, {{"Location", "/there"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/there"), HttpReply::ok("moved here"));
    server.on("GET", QStringLiteral("/to-file"), HttpReply{302, {{"Location", "file:///etc/passwd"}}, {}, 0, {}});

    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                               QStringLiteral("data:text/plain,x"), QStringLiteral("not an address")}) {
        XFHTTPSocket socket;
        Outcome outcome(socket);
        bool returned = false;
        QObject::connect(&socket, &cvxHttpSocket::Error, [&returned] { EXPECT_TRUE(returned); });
        socket.Send(QStringLiteral("GET"), url, cvxTest::tempPath(QStringLiteral("refused")));
        returned = true;
        EXPECT_TRUE(outcome.errors.isEmpty());
        ASSERT_TRUE(outcome.wait()) << url.toStdString();
        EXPECT_FALSE(outcome.error().isEmpty());
        EXPECT_FALSE(QFile::exists(cvxTest::tempPath(QStringLiteral("refused"))));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    XFHTTPSocket socket;
    Outcome followed(socket);
    const QString file = cvxTest::tempPath(QStringLiteral("moved"));
    socket.Send(QStringLiteral("GET"), server.url(QStringLiteral("/away")).toString(), file);
    ASSERT_TRUE(followed.wait());
    EXPECT_EQ(followed.answer().status, 200) << followed.error().toStdString();
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("moved here"));

    Outcome refused(socket);
    socket.Send(QStringLiteral("GET"), server.url(QStringLiteral("/to-file")).toString(), file);
    ASSERT_TRUE(refused.wait());
    EXPECT_TRUE(refused.files.isEmpty());
    EXPECT_FALSE(refused.error().isEmpty());
}

// A request refused before it left is told from the event loop; a Send right after it ends it like a
// running one: its failure never comes during the next request.
TEST(XFHTTPSocket, ARequestRefusedBeforeItLeftIsNeverToldDuringTheNextOne)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/page"), HttpReply{200, {}, "next page", 200, {}});
    for (const QString& refused : {QStringLiteral("ftp://127.0.0.1/x"), QString()}) {
        SCOPED_TRACE(refused.isEmpty() ? "no file to write into" : "no web address");
        XFHTTPSocket socket;
        Outcome outcome(socket);
        const QString file = cvxTest::tempPath(QStringLiteral("next"));
        if (refused.isEmpty())
            socket.Send(QStringLiteral("GET"), server.url(QStringLiteral("/page")).toString(), QString());
        else
            socket.Send(QStringLiteral("GET"), refused, file);
        socket.Send(QStringLiteral("GET"), server.url(QStringLiteral("/page")).toString(), file);
        ASSERT_TRUE(outcome.wait());
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.error().toStdString();
        EXPECT_EQ(outcome.answer().status, 200);
        EXPECT_EQ(cvxTest::readFile(file), QByteArray("next page"));
    }
}

TEST(XFHTTPSocket, DisconnectInMidTransferEndsItSilently)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/slow"), HttpReply{200, {}, "late", 800, {}});
    XFHTTPSocket socket;
    Outcome outcome(socket);
    const QString file = cvxTest::tempPath(QStringLiteral("stopped"));
    ASSERT_TRUE(cvxTest::writeFile(file, "earlier copy"));
    socket.Send(QStringLiteral("GET"), server.url(QStringLiteral("/slow")).toString(), file);
    ASSERT_TRUE(server.waitForRequests(1));
    socket.Disconnect();
    EXPECT_FALSE(socket.isBusy());
    // Once the connection is closed, the late answer can never be read.
    ASSERT_TRUE(server.waitForAbandonedRequests(1));
    EXPECT_TRUE(outcome.files.isEmpty());
    EXPECT_TRUE(outcome.errors.isEmpty());
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("earlier copy"));
    EXPECT_EQ(QDir(QFileInfo(file).path())
                  .entryList({QStringLiteral("stopped*"), QStringLiteral(".~cvx-*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("stopped")});
}

TEST(XFHTTPSocket, SelfSignedCertificateEndsInTheErrorPath)
{
    const QString key = cvxTest::tempPath(QStringLiteral("tls/key.pem"));
    const QString cert = cvxTest::tempPath(QStringLiteral("tls/cert.pem"));
    int exitCode = -1;
    (void)cvxTest::runProgram(QStringLiteral("openssl"),
                              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                               "1", "-subj", "/CN=127.0.0.1"},
                              &exitCode);
    ASSERT_EQ(exitCode, 0);

    cvxTest::Process server;
    server.setWorkingDirectory(cvxTest::tempPath(QStringLiteral("tls")));
    server.start(QStringLiteral("openssl"),
                 {"s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-WWW", "-quiet"});
    ASSERT_TRUE(server.waitForStarted(5000));
    const quint16 port = cvxTest::listeningPort(server);
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("tls/page.html")), "secret page"));
    // The server does answer a client that skips the certificate check.
    const cvxTest::ProgramRun insecure =
        cvxTest::execute(QStringLiteral("curl"),
                         {"-sk", "--max-time", "10", QStringLiteral("https://127.0.0.1:%1/page.html").arg(port)});
    ASSERT_EQ(insecure.exitCode, 0);
    EXPECT_EQ(insecure.output, QByteArray("secret page"));

    const cvxError failure =
        failedDownload(QStringLiteral("https://127.0.0.1:%1/page.html").arg(port), QStringLiteral("tls-answer"));
    EXPECT_FALSE(failure.text().isEmpty());
    server.kill();
    server.waitForFinished(3000);
}

TEST(XFHTTPSocket, EveryTransferKeepsToItsServerItsSizeAndItsTime)
{
    HttpFixtureServer server;
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    HttpFixtureServer otherPort;
    ASSERT_TRUE(otherHost.isListening());
    otherHost.setFallback(HttpReply::ok("stolen"));
    otherPort.setFallback(HttpReply::ok("stolen"));
    const QByteArray elsewhere = otherHost.baseUrl().toUtf8() + "/catch?key=SECRET";
    const QByteArray nextDoor = otherPort.baseUrl().toUtf8() + "/catch";
    server.on("GET", QStringLiteral("/to-host"), HttpReply{302, {{"Location", elsewhere}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/to-port"), HttpReply{307, {{"Location", nextDoor}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/loop"), HttpReply{302, {{"Location", "/loop"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/hop1"), HttpReply{302, {{"Location", "/hop2"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/hop2"), HttpReply{302, {{"Location", elsewhere}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/ping"), HttpReply{302, {{"Location", "/pong"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/pong"), HttpReply{301, {{"Location", "/ping"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/to-file"), HttpReply{302, {{"Location", "file:///etc/passwd"}}, {}, 0, {}});
    // Twenty addresses, none twice: a long chain, no loop.
    for (int i = 1; i < 20; ++i)
        server.on("GET", QStringLiteral("/far%1").arg(i),
                  HttpReply{302, {{"Location", "/far" + QByteArray::number(i + 1)}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/far20"), HttpReply::ok("too far"));
    server.on("GET", QStringLiteral("/silent"), HttpReply{200, {}, "late", 30000, {}});
    server.on("GET", QStringLiteral("/trickle"), HttpReply::trickled(QByteArray(400, 't'), 100));
    // Past the bound of a page, sent without a length and with one.
    server.on("GET", QStringLiteral("/huge"), HttpReply::streamed("0123456789", 17 * 1024 * 1024, false));
    server.on("GET", QStringLiteral("/declared"), HttpReply::streamed("0123456789", 17 * 1024 * 1024, true));

    struct Case
    {
        const char* path;
        QString error; // the start of what the user is told
    };
    const Case cases[] = {
        {"/to-host", QStringLiteral("Redirect to another server refused: ") + otherHost.baseUrl() + "/catch"},
        {"/to-port", QStringLiteral("Redirect to another server refused: ") + otherPort.baseUrl() + "/catch"},
        {"/loop", QStringLiteral("Too many redirects: the server sends the request round in a loop")},
        {"/hop1", QStringLiteral("Redirect to another server refused: ") + otherHost.baseUrl() + "/catch"},
        {"/ping", QStringLiteral("Too many redirects: the server sends the request round in a loop")},
        {"/to-file", QStringLiteral("Redirect to an address other than http or https refused: file:///etc/passwd")},
        {"/far1", QStringLiteral("Too many redirects: more than 10 without reaching an answer")},
        {"/silent", QStringLiteral("No answer from the server for 1 s")},
        {"/trickle", QStringLiteral("The answer did not come in full within 2 s")},
        {"/huge", QStringLiteral("The answer is too large (more than 16 MB)")},
        {"/declared", QStringLiteral("The answer is too large (more than 16 MB)")},
    };
    const QString folder = cvxTest::tempPath(QStringLiteral("rules"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Case& c : cases) {
        XFHTTPSocket socket;
        socket.setTransferTimeout(1000);
        if (QByteArray(c.path) == "/trickle")
            socket.setTotalTimeout(2000);
        Outcome outcome(socket);
        const QString file = folder + QStringLiteral("/answer");
        // As a request with the user's key in its address: its redirects keep to its server.
        socket.SetCarriesSecret();
        socket.Send(QStringLiteral("GET"), server.url(QString::fromLatin1(c.path)).toString(), file);
        ASSERT_TRUE(outcome.wait()) << c.path;
        EXPECT_TRUE(outcome.files.isEmpty()) << c.path;
        EXPECT_EQ(outcome.error(), c.error) << c.path;
        QFile::remove(file);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.path << ": nothing is left";
    }
    EXPECT_TRUE(otherHost.requests().isEmpty()) << "the other host heard of nothing";
    EXPECT_TRUE(otherPort.requests().isEmpty()) << "the other port heard of nothing";

    // A chain of redirects on the same server is followed to its end; a 307 sends the form again.
    server.on("POST", QStringLiteral("/chain1"), HttpReply{302, {{"Location", "/chain2"}}, {}, 0, {}});
    for (int i = 2; i < 5; ++i)
        server.on("GET", QStringLiteral("/chain%1").arg(i),
                  HttpReply{i == 4 ? 307 : 303, {{"Location", "/chain" + QByteArray::number(i + 1)}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/chain5"), HttpReply::ok("arrived"));
    server.on("POST", QStringLiteral("/form"), HttpReply{307, {{"Location", "/form-end"}}, {}, 0, {}});
    server.on("POST", QStringLiteral("/form-end"), HttpReply::ok("posted"));
    for (const auto& [path, body] : {std::pair{"/chain1", QByteArray("arrived")}, {"/form", "posted"}}) {
        XFHTTPSocket socket;
        Outcome chained(socket);
        const QString file = folder + QStringLiteral("/chained");
        socket.SetRequestContent("title=Alien", QStringLiteral("application/x-www-form-urlencoded"));
        server.clearRequests();
        socket.Send(QStringLiteral("POST"), server.url(QString::fromLatin1(path)).toString(), file);
        ASSERT_TRUE(chained.wait()) << path;
        EXPECT_EQ(chained.answer().status, 200) << path << chained.error().toStdString();
        EXPECT_EQ(cvxTest::readFile(file), body) << path;
        ASSERT_FALSE(server.requests().isEmpty());
        EXPECT_EQ(server.requests().last().body, QByteArray(path == QByteArray("/form") ? "title=Alien" : ""))
            << path << ": a 302 turns the form into a GET, a 307 sends it again";
    }
    EXPECT_EQ(server.requests().size(), 2);

    // A request that carries nothing of the user's may go to another server.
    XFHTTPSocket open;
    Outcome followed(open);
    const QString file = folder + QStringLiteral("/followed");
    open.Send(QStringLiteral("GET"), server.url(QStringLiteral("/to-host")).toString(), file);
    ASSERT_TRUE(followed.wait());
    EXPECT_EQ(followed.answer().status, 200) << followed.error().toStdString();
    EXPECT_EQ(cvxTest::readFile(file), QByteArray("stolen"));
    ASSERT_EQ(otherHost.requests().size(), 1);
    EXPECT_EQ(otherHost.requests().first().path, QByteArray("/catch?key=SECRET"));
}

namespace {

// What the gzip program makes of bytes: with -n its header holds no name nor time, so its deflate data
// starts 10 bytes in and ends before its 8 bytes of CRC32 and size.
QByteArray gzipped(const QByteArray& plain)
{
    const cvxTest::ProgramRun run = cvxTest::execute(QStringLiteral("gzip"), {"-n", "-c"}, plain);
    EXPECT_EQ(run.exitCode, 0);
    return run.output;
}

QString md5sum(const QString& file)
{
    return QString::fromLatin1(cvxTest::runProgram(QStringLiteral("md5sum"), {file}).left(32));
}

} // namespace

// The program asks for gzip and deflate and unpacks them itself, as they come: an answer is judged on
// the bytes sent, against the length announced and against the stream's own end. A cut or damaged one
// is no answer and replaces nothing; a bomb stops at the bound as it passes it.
TEST(XFHTTPSocket, ACompressedAnswerIsWholeOnlyWhenItsBytesAndItsStreamAre)
{
    QByteArray plain;
    for (int i = 0; i < 3000; ++i)
        plain += "<tr><td>Film " + QByteArray::number(i * 7919 % 10007) + "</td><td>" + QByteArray::number(i) +
                 "</td></tr>\n";
    const QByteArray gz = gzipped(plain);
    ASSERT_GT(gz.size(), 1000);
    // Servers send deflate wrapped as zlib, as the standard says, or bare, as some do.
    const QByteArray zlib = qCompress(plain).mid(4);
    const QByteArray raw = gz.mid(10, gz.size() - 18);
    QByteArray badCrc = gz;
    badCrc[badCrc.size() - 6] = char(badCrc[badCrc.size() - 6] ^ 0x55);
    QByteArray badSize = gz;
    badSize[badSize.size() - 2] = char(badSize[badSize.size() - 2] ^ 0x01);
    QByteArray badData = gz;
    for (qsizetype i = gz.size() / 3; i < gz.size() / 3 + 16; ++i)
        badData[i] = char(0xff);
    // 256 MB of zeros in about 1 MB: the network layer once told it only at its 60 s of silence.
    const cvxTest::ProgramRun bomb =
        cvxTest::execute(QStringLiteral("sh"), {"-c", "head -c 268435456 /dev/zero | gzip -1 -n -c"});
    ASSERT_EQ(bomb.exitCode, 0);
    ASSERT_GT(bomb.output.size(), 1024 * 1024);

    // Told as the same cut of an answer sent as it is.
    const QString cut = QStringLiteral("Connection closed");
    const QString unreadable = QStringLiteral("The server's answer could not be read: ");
    struct Case
    {
        const char* name;
        QByteArray encoding;
        QByteArray body;
        bool cut; // the whole length announced, half the body sent, then the connection closes
        QString error;
    };
    const Case cases[] = {
        {"gzip", "gzip", gz, false, {}},
        {"deflate as zlib", "deflate", zlib, false, {}},
        {"bare deflate", "deflate", raw, false, {}},
        {"no encoding", "identity", plain, false, {}},
        {"no encoding cut at half", "identity", plain, true, cut},
        {"gzip cut at half", "gzip", gz, true, cut},
        {"deflate as zlib cut at half", "deflate", zlib, true, cut},
        {"bare deflate cut at half", "deflate", raw, true, cut},
        {"gzip without its trailer", "gzip", gz.chopped(8), false,
         QStringLiteral("Incomplete answer: the gzip data stops before its end")},
        {"deflate as zlib without its check", "deflate", zlib.chopped(4), false,
         QStringLiteral("Incomplete answer: the deflate data stops before its end")},
        {"bare deflate that stops inside its last block", "deflate", raw.chopped(raw.size() / 4), false,
         QStringLiteral("Incomplete answer: the deflate data stops before its end")},
        {"gzip whose CRC is wrong", "gzip", badCrc, false, unreadable + QStringLiteral("the gzip data is damaged")},
        {"gzip whose size is wrong", "gzip", badSize, false, unreadable + QStringLiteral("the gzip data is damaged")},
        {"gzip damaged inside", "gzip", badData, false, unreadable + QStringLiteral("the gzip data is damaged")},
        {"an encoding not asked for", "br", gz, false,
         unreadable + QStringLiteral("it came in the encoding br, which the program does not read")},
        {"a bomb", "gzip", bomb.output, false, QStringLiteral("The answer is too large (more than 16 MB)")},
    };
    HttpFixtureServer server;
    const QString earlier = cvxTest::tempPath(QStringLiteral("compressed/earlier"));
    ASSERT_TRUE(cvxTest::writeFile(earlier, "earlier copy of the page"));
    const QString earlierMd5 = md5sum(earlier);
    const QString plainFile = cvxTest::tempPath(QStringLiteral("compressed/plain"));
    ASSERT_TRUE(cvxTest::writeFile(plainFile, plain));
    const QString plainMd5 = md5sum(plainFile);
    int n = 0;
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/c%1").arg(++n);
        server.on("GET", path,
                  HttpReply{200,
                            {{"Content-Encoding", c.encoding}, {"Content-Type", "text/html"}},
                            c.body,
                            0,
                            c.cut ? HttpReply::Fault::TruncatedBody : HttpReply::Fault::None});
        for (const bool toFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (toFile ? " into a file" : " in memory"));
            const QString file = cvxTest::tempPath(QStringLiteral("compressed/answer"));
            ASSERT_TRUE(QFile::copy(earlier, file) || (QFile::remove(file) && QFile::copy(earlier, file)));
            XFHTTPSocket socket;
            Outcome outcome(socket);
            QSignalSpy pages(&socket, &cvxHttpSocket::PageReceived);
            const QString url = server.url(path).toString();
            if (toFile)
                socket.Send(QStringLiteral("GET"), url, file);
            else
                socket.Send(QStringLiteral("GET"), url);
            // The silence limit is the default 60 s: a bomb must be told long before it.
            ASSERT_TRUE(cvxTest::waitFor(
                [&] { return !pages.isEmpty() || !outcome.files.isEmpty() || !outcome.errors.isEmpty(); }, 30000));
            EXPECT_EQ(server.requests().last().header("Accept-Encoding").toStdString(), "gzip, deflate");
            if (c.error.isEmpty()) {
                ASSERT_TRUE(outcome.errors.isEmpty()) << outcome.error().toStdString();
                if (toFile)
                    EXPECT_EQ(md5sum(file), plainMd5);
                else
                    EXPECT_TRUE(pages.first().at(2).toByteArray() == plain);
            } else {
                EXPECT_TRUE(pages.isEmpty() && outcome.files.isEmpty()) << "a broken answer is none";
                EXPECT_EQ(outcome.error(), c.error);
                EXPECT_EQ(md5sum(file), earlierMd5) << "the earlier file is left byte for byte";
            }
            EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{QStringLiteral("answer"), QStringLiteral("earlier"), QStringLiteral("plain")}))
                << "no working file is left";
        }
    }
}

// An answer marked as compressed is whole as gzip(1) reads it: a body with no byte is no stream, a
// member that follows a whole one must be whole too, and what is not a member after the last one
// (a newline, zeros, a note) is left. Into a file, only a whole answer takes the earlier one's place.
TEST(XFHTTPSocket, ACompressedAnswerIsWholeAsGzipReadsIt)
{
    const QByteArray first = gzipped("first member\n");
    const QByteArray second = gzipped("second member\n");
    struct Case
    {
        const char* name;
        QByteArray encoding;
        QByteArray body;
        // What gzip is given to judge the body: after a member, gzip reads the next two bytes as a
        // member's mark before it looks at them, so a lone byte is judged as gzip judges two.
        QByteArray judgedAs = body;
    };
    const Case cases[] = {
        {"gzip with no body", "gzip", ""},
        {"deflate with no body", "deflate", ""},
        {"a newline after the member", "gzip", first + "\n", first + "\n\n"},
        {"CR LF after the member", "gzip", first + "\r\n"},
        {"zeros after the member", "gzip", first + QByteArray(512, '\0')},
        {"a note after the member", "gzip", first + "<!-- 3 ms -->\n"},
        {"two members then zeros", "gzip", first + second + QByteArray(64, '\0')},
        {"a second member cut", "gzip", first + second.left(15)},
        {"a second member's mark alone", "gzip", first + second.left(2)},
        {"a second member's first byte alone", "gzip", first + second.left(1)},
        {"a second member damaged", "gzip", first + second.left(4) + QByteArray(24, 'x')},
    };
    HttpFixtureServer server;
    const QString earlier = cvxTest::tempPath(QStringLiteral("gzip/earlier"));
    ASSERT_TRUE(cvxTest::writeFile(earlier, "earlier copy of the page"));
    const QString earlierMd5 = md5sum(earlier);
    const QString file = cvxTest::tempPath(QStringLiteral("gzip/answer"));
    const QString unpacked = cvxTest::tempPath(QStringLiteral("gzip/unpacked"));
    int n = 0;
    for (const Case& c : cases) {
        // What the stream's own program makes of it: gzip -dc's output, and whether gzip -t finds
        // it whole (2 is "trailing garbage ignored"); Python's zlib for deflate.
        const cvxTest::ProgramRun judged =
            c.encoding == "gzip"
                ? cvxTest::execute(QStringLiteral("gzip"), {"-t"}, c.judgedAs)
                : cvxTest::execute(QStringLiteral("python3"),
                                   {"-c", "import sys, zlib; d = zlib.decompressobj(); "
                                          "d.decompress(sys.stdin.buffer.read()); sys.exit(0 if d.eof else 1)"},
                                   c.judgedAs);
        const bool whole = judged.exitCode == 0 || (c.encoding == "gzip" && judged.exitCode == 2);
        if (whole) {
            ASSERT_TRUE(cvxTest::writeFile(unpacked, cvxTest::execute(QStringLiteral("gzip"), {"-dc"}, c.body).output));
        }
        for (const bool announced : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (announced ? " with its length" : " ended by the close"));
            const QString path = QStringLiteral("/g%1").arg(++n);
            HttpReply reply{200, {{"Content-Encoding", c.encoding}, {"Content-Type", "text/html"}}, c.body, 0, {}};
            reply.announceLength = announced;
            server.on("GET", path, reply);
            ASSERT_TRUE(QFile::remove(file) || !QFile::exists(file));
            ASSERT_TRUE(QFile::copy(earlier, file));
            XFHTTPSocket socket;
            Outcome outcome(socket);
            socket.Send(QStringLiteral("GET"), server.url(path).toString(), file);
            ASSERT_TRUE(outcome.wait());
            if (whole) {
                EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.error().toStdString();
                EXPECT_EQ(md5sum(file), md5sum(unpacked));
            } else {
                EXPECT_TRUE(outcome.files.isEmpty()) << "gzip finds no whole stream there";
                EXPECT_TRUE(outcome.error().startsWith(QLatin1String("Incomplete answer: ")) ||
                            outcome.error().startsWith(QLatin1String("The server's answer could not be read: ")))
                    << outcome.error().toStdString();
                EXPECT_EQ(md5sum(file), earlierMd5) << "the earlier file is left byte for byte";
            }
        }
    }

    // These have no body whatever their headers say.
    for (const auto& [method, status] : {std::pair{"HEAD", 200}, {"GET", 204}, {"GET", 304}}) {
        SCOPED_TRACE(std::string(method) + " answered " + std::to_string(status));
        const QString path = QStringLiteral("/empty%1").arg(status);
        server.on(method, path, HttpReply{status, {{"Content-Encoding", "gzip"}}, status == 200 ? first : "", 0, {}});
        XFHTTPSocket socket;
        Outcome outcome(socket);
        QSignalSpy pages(&socket, &cvxHttpSocket::PageReceived);
        socket.Send(QString::fromLatin1(method), server.url(path).toString());
        ASSERT_TRUE(cvxTest::waitFor([&] { return !pages.isEmpty() || !outcome.errors.isEmpty(); }));
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.error().toStdString();
        EXPECT_EQ(pages.isEmpty() ? 0 : pages.first().at(1).toLongLong(), status);
    }
}

namespace {

// The process's peak resident memory since the last reset, in bytes.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// What this process has taken from the kernel with its read calls, its sockets' among them.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A fixture server on a thread of its own: it pushes at loopback speed whatever the client's thread does.
class ServerThread : public QThread
{
public:
    explicit ServerThread(std::function<void(HttpFixtureServer&)> setUp)
        : m_setUp(std::move(setUp))
    {
        start();
        m_ready.acquire();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }
    [[nodiscard]] QString url(const QString& path) const { return m_base + path; }
    [[nodiscard]] qint64 bodyBytesSent() const { return m_server.load()->bodyBytesSent(); }

protected:
    void run() override
    {
        HttpFixtureServer server;
        m_setUp(server);
        m_base = server.baseUrl();
        m_server = &server;
        m_ready.release();
        exec();
        m_server = nullptr;
    }

private:
    std::function<void(HttpFixtureServer&)> m_setUp;
    QString m_base;
    std::atomic<HttpFixtureServer*> m_server = nullptr;
    QSemaphore m_ready;
};

} // namespace

TEST(XFHTTPSocket, ABoundCostsLittleMoreThanItselfWhateverTheServerPushes)
{
    const ServerThread server([](HttpFixtureServer& s) {
        s.on("GET", QStringLiteral("/endless"), HttpReply::endlessChunks("0123456789abcdef"));
        s.on("GET", QStringLiteral("/unannounced"), HttpReply::streamed("0123456789", 1024LL * 1024 * 1024, false));
    });
    constexpr qint64 MB = 1024 * 1024;
    const qint64 bound = 16 * MB;
    // The most the kernel lets a socket's receive buffer grow to.
    const QList<QByteArray> receiveBuffer =
        cvxTest::readFile(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem")).simplified().split(' ');
    ASSERT_EQ(receiveBuffer.size(), 3);
    const qint64 receiveBufferMost = receiveBuffer[2].toLongLong();
    for (const char* path : {"/endless", "/unannounced"}) {
        for (const bool toFile : {false, true}) {
            SCOPED_TRACE(std::string(path) + (toFile ? " into a file" : " in memory"));
            XFHTTPSocket socket;
            Outcome outcome(socket);
            QSignalSpy pages(&socket, &cvxHttpSocket::PageReceived);
            ASSERT_TRUE(resetPeakResident());
            const qint64 before = peakResident();
            const qint64 sentBefore = server.bodyBytesSent();
            const qint64 readBefore = bytesRead();
            const QString url = server.url(QString::fromLatin1(path));
            if (toFile)
                socket.Send(QStringLiteral("GET"), url, cvxTest::tempPath(QStringLiteral("bounded")));
            else
                socket.Send(QStringLiteral("GET"), url);
            ASSERT_TRUE(cvxTest::waitFor([&] { return !outcome.errors.isEmpty() || !pages.isEmpty(); }, 60000));
            EXPECT_EQ(outcome.error(), QStringLiteral("The answer is too large (more than 16 MB)"));
            const qint64 grown = peakResident() - before;
            // Counted once the server's side has seen the connection go.
            qint64 sent = 0;
            EXPECT_TRUE(cvxTest::waitFor([&] {
                const qint64 now = server.bodyBytesSent() - sentBefore;
                const bool still = now == sent;
                sent = now;
                return still && now > 0;
            }));
            const qint64 read = bytesRead() - readBefore;
            // The program reads and holds little more than the bound: with every core busy, the
            // network layer's thread was seen to take up to 9 MB more before the end reached it,
            // where reading without bounds took 90 MB and more. What the server sent on top of what
            // was read is what the kernel held between them: the server's send buffer is small, the
            // client's receive buffer grows as the kernel sees fit, up to its most.
            EXPECT_GE(sent, bound);
            EXPECT_LT(read, bound + 16 * MB) << read / MB << " MB read";
            EXPECT_LT(grown, bound + 16 * MB) << grown / MB << " MB more at the peak";
            EXPECT_LT(sent, bound + 16 * MB + receiveBufferMost) << sent / MB << " MB sent";
        }
    }
}

TEST(XFHTTPSocket, OnlyARequestThatCarriesASecretKeepsItsRedirectsToItsServer)
{
    HttpFixtureServer server;
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(otherHost.isListening());
    otherHost.setFallback(HttpReply::ok("moved here"));
    const QByteArray port = QByteArray::number(server.port());
    server.on("GET", QStringLiteral("/to-host"),
              HttpReply{302, {{"Location", otherHost.baseUrl().toUtf8() + "/moved"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/to-https"),
              HttpReply{301, {{"Location", "https://127.0.0.1:" + port + "/s"}}, {}, 0, {}});
    server.on("GET", QStringLiteral("/to-https-host"),
              HttpReply{301, {{"Location", "https://127.0.0.2:" + port + "/s"}}, {}, 0, {}});

    struct Case
    {
        const char* name;
        const char* path;
        bool key; // the caller says the request carries one
        std::pair<const char*, const char*> header;
        bool followed;
    };
    const Case cases[] = {
        {"a keyless page to another host", "/to-host", false, {}, true},
        {"a page that only asks for a language to another host", "/to-host", false, {"Accept-Language", "fr"}, true},
        {"a key to another host", "/to-host", true, {}, false},
        {"a login to another host", "/to-host", false, {"Authorization", "Basic dXNlcjpwYXNz"}, false},
        {"a key in a header of the caller's own to another host", "/to-host", false, {"X-Api-Key", "USERKEY"}, false},
        {"a key from http to https on its host", "/to-https", true, {}, true},
        {"a key to https on another host", "/to-https-host", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype elsewhere = otherHost.requests().size();
        const int connections = server.connections();
        XFHTTPSocket socket;
        socket.setTransferTimeout(30000);
        Outcome outcome(socket);
        if (c.key)
            socket.SetCarriesSecret();
        if (c.header.first)
            socket.SetRequestHeader(QLatin1String(c.header.first), QLatin1String(c.header.second));
        const bool https = QByteArray(c.path).startsWith("/to-https");
        socket.Send(QStringLiteral("GET"), server.url(QString::fromLatin1(c.path)).toString(),
                    cvxTest::tempPath(QStringLiteral("redirected")));
        // Followed to https, the fixture (no TLS) sees a second connection that never gets an answer.
        ASSERT_TRUE(cvxTest::waitFor([&] {
            return !outcome.files.isEmpty() || !outcome.errors.isEmpty() ||
                   (https && c.followed && server.connections() >= connections + 2);
        }));
        if (!c.followed) {
            EXPECT_TRUE(outcome.error().startsWith(u"Redirect to another server refused: "))
                << outcome.error().toStdString();
            EXPECT_EQ(otherHost.requests().size(), elsewhere) << "the other host heard of nothing";
            if (c.header.first) {
                EXPECT_EQ(server.requests().last().header(c.header.first), QByteArray(c.header.second));
            }
        } else if (https) {
            EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.error().toStdString();
            EXPECT_EQ(server.connections(), connections + 2);
        } else {
            EXPECT_EQ(outcome.answer().status, 200) << outcome.error().toStdString();
            ASSERT_EQ(otherHost.requests().size(), elsewhere + 1);
            EXPECT_EQ(otherHost.requests().last().path, QByteArray("/moved"));
            if (c.header.first) {
                EXPECT_EQ(otherHost.requests().last().header(c.header.first), QByteArray(c.header.second));
            }
        }
    }
}
