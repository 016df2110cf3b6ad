#include "cvxUpdateServer.h"
#include "cvxAddressShapes.h"
#include "cvxDownloadJob.h"
#include "cvxHttpFixtureServer.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"
#include "cvxTinyProxy.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTranslator>

#include <vector>

#include <gtest/gtest.h>

using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;
using cvxTest::TinyProxy;

namespace {

cvxUpdateServer::Settings settingsFor(const HttpFixtureServer& server)
{
    cvxUpdateServer::Settings s;
    s.address = server.baseUrl();
    s.versionText = cvxUpdateServer::ProgramVersionText();
    return s;
}

cvxDownloadJob::Result download(const cvxUpdateServer::Settings& settings, const QString& file, const QString& target,
                                int totalMs = 0)
{
    cvxDownloadJob job;
    job.setTotalTimeout(totalMs);
    QSignalSpy finished(&job, &cvxDownloadJob::finished);
    job.start(cvxUpdateServer::Request(settings, file), cvxUpdateServer::Proxy(settings), target);
    EXPECT_TRUE(finished.wait(20000));
    return finished.isEmpty() ? cvxDownloadJob::Result{} : finished.first().first().value<cvxDownloadJob::Result>();
}

const QByteArray kCatalogue =
    "<?xml version=\"1.0\"?><scripts><script><nom>A</nom><version>1.0.0</version></script></scripts>";

} // namespace

TEST(UpdateServer, HeadersNameTheProgramAndItsBuild)
{
    struct Case
    {
        const char* shortVersion;
        int stage;
        qint64 build;
        QByteArray referer;
        QByteArray userAgent;
    };
    const Case cases[] = {
        {"1.2.3", 0, 45, "Cinovaxel_PC_1_2_3", "Windows; CINOVAXEL; 1.2.3"},
        {"1.2.3", 2, 45, "Cinovaxel_PC_1_2_3_45", "Windows; CINOVAXEL; 1.2.3.45"},
    };
    for (const Case& c : cases) {
        const QString version = cvxUpdateServer::VersionText(QString::fromLatin1(c.shortVersion), c.stage, c.build);
        EXPECT_EQ(cvxUpdateServer::Referer(version), c.referer);
        EXPECT_EQ(cvxUpdateServer::UserAgent(version), c.userAgent);
    }
    const QString files[] = {QStringLiteral("cvx_scripts.xml")};
    EXPECT_EQ(cvxUpdateServer::FileUrl(QStringLiteral("http://127.0.0.1:81/"), files[0]).toString(),
              QStringLiteral("http://127.0.0.1:81/cvx_scripts.xml"));
    EXPECT_EQ(cvxUpdateServer::FileUrl(QStringLiteral("https://host/maj"), files[0]).toString(),
              QStringLiteral("https://host/maj/cvx_scripts.xml"));
}

namespace {

QStringList gLogged;

void note(QtMsgType, const QMessageLogContext&, const QString& message)
{
    gLogged.append(message);
}

} // namespace

// The server's address may hold a login: neither the message nor the log line of a failed download
// shows it, and an address that can't be requested is named in its message.
TEST(UpdateServer, AFailedDownloadNamesItsAddressWithoutItsLogin)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/maj/cvx_scripts.xml"), HttpReply{404, {}, "gone", 0, {}});
    const QString port = QString::number(server.port());
    const QString refused = QStringLiteral("Only http and https addresses can be requested: ");
    struct Case
    {
        QString address;
        QString named; // the address as the log line names it
        QString message;
    };
    std::vector<Case> cases = {
        {"http://updater:s3cret@127.0.0.1:" + port + "/maj", "http://127.0.0.1:" + port + "/maj/cvx_scripts.xml",
         QStringLiteral("HTTP status 404")},
        {QStringLiteral("ftp://updater:s3cret@127.0.0.1/maj/"), QStringLiteral("ftp://127.0.0.1/maj/cvx_scripts.xml"),
         refused + QStringLiteral("ftp://127.0.0.1/maj/cvx_scripts.xml")},
        {QStringLiteral("file:///etc"), QStringLiteral("file:///etc/cvx_scripts.xml"),
         refused + QStringLiteral("file:///etc/cvx_scripts.xml")},
        {QStringLiteral("not an address"), QStringLiteral("not an address/cvx_scripts.xml"),
         refused + QStringLiteral("not an address/cvx_scripts.xml")},
    };
    // Typed without its "//", an address is named by no more than its scheme.
    for (const cvxTest::AddressShape& shape : cvxTest::AddressesWithoutAuthority("127.0.0.1:" + port + "/maj"))
        cases.push_back({shape.typed, shape.named, refused + shape.named});
    const QString target = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        cvxUpdateServer::Settings settings = settingsFor(server);
        settings.address = c.address;
        gLogged.clear();
        const QtMessageHandler before = qInstallMessageHandler(note);
        const cvxDownloadJob::Result result = download(settings, QStringLiteral("cvx_scripts.xml"), target);
        qInstallMessageHandler(before);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.erreur.message, c.message);
        EXPECT_EQ(gLogged, QStringList{c.named + u' ' + c.message});
        EXPECT_FALSE(gLogged.join(u' ').contains(cvxTest::kShapePassword));
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(UpdateServer, CatalogueComesFromTheServerRootWithTheProgramHeaders)
{
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/cvx_scripts.xml"), HttpReply::ok(kCatalogue, "text/xml"));
    const QString target = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    const cvxUpdateServer::Settings settings = settingsFor(server);

    const cvxDownloadJob::Result result = download(settings, QStringLiteral("cvx_scripts.xml"), target);

    EXPECT_TRUE(result.ok) << result.erreur.text().toStdString();
    EXPECT_EQ(cvxTest::readFile(target), kCatalogue);
    ASSERT_EQ(server.requests().size(), 1);
    const cvxTest::HttpRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/cvx_scripts.xml");
    // The release build names itself 3.10.0.
    EXPECT_EQ(request.header("Referer"), "Cinovaxel_PC_3_10_0");
    EXPECT_EQ(request.header("User-Agent"), "Windows; CINOVAXEL; 3.10.0");
    EXPECT_TRUE(request.header("Via").isEmpty());
}

TEST(UpdateServer, BadAnswersLeaveTheLocalCopyAsItWas)
{
    HttpFixtureServer server;
    const QByteArray big = kCatalogue.left(kCatalogue.size() - 10) + QByteArray(3000, ' ') + "</scripts>";
    struct Case
    {
        const char* name;
        HttpReply reply;
    };
    const Case cases[] = {
        {"missing page", HttpReply{404, {}, "<html><body>Not found</body></html>", 0, {}}},
        {"error with xml body", HttpReply{500, {}, kCatalogue, 0, {}}},
        {"html page", HttpReply::ok("<html><body><p>Maintenance<br></body></html>", "text/html")},
        {"broken xml", HttpReply::ok("<scripts><script><nom>A</nom>", "text/xml")},
        {"empty body", HttpReply::ok("", "text/xml")},
        {"cut-off body", HttpReply{200, {}, big, 0, HttpReply::Fault::TruncatedBody}},
        {"no answer", HttpReply{200, {}, kCatalogue, 0, HttpReply::Fault::CloseWithoutAnswer}},
    };
    const QString target = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    const QByteArray previous = "<scripts><script><nom>Old</nom><version>1.0.0</version></script></scripts>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cvxTest::writeFile(target, previous);
        server.on("GET", QStringLiteral("/cvx_scripts.xml"), c.reply);
        const cvxDownloadJob::Result result = download(settingsFor(server), QStringLiteral("cvx_scripts.xml"), target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(cvxTest::readFile(target), previous);
    }
    // Nothing but the answered file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Whatever language the program's words are in, a cut answer is told as cut, not as a file that
// could not be written.
TEST(UpdateServer, ACutAnswerIsToldAsCutInAnyLanguage)
{
    class French : public QTranslator
    {
    public:
        QString translate(const char*, const char* source, const char*, int) const override
        {
            return qstrcmp(source, "Incomplete answer: %1 of %2 bytes") == 0
                       ? QStringLiteral("Réponse incomplète : %1 octets sur %2")
                       : QString();
        }
        [[nodiscard]] bool isEmpty() const override { return false; }
    };
    French french;
    ASSERT_TRUE(QCoreApplication::installTranslator(&french));
    const auto removed = qScopeGuard([&french] { QCoreApplication::removeTranslator(&french); });

    HttpFixtureServer server;
    // Chunks that end before the length the answer announced: the network layer takes them as whole.
    server.on("GET", QStringLiteral("/cvx_scripts.xml"),
              HttpReply{200,
                        {{"Transfer-Encoding", "chunked"}, {"Content-Length", "4000"}},
                        QByteArray::number(int(kCatalogue.size()), 16) + "\r\n" + kCatalogue + "\r\n0\r\n\r\n",
                        0,
                        {}});
    const QString target = cvxTest::tempPath(QStringLiteral("cut/cinovaxel_scripts.xml"));
    const cvxDownloadJob::Result result = download(settingsFor(server), QStringLiteral("cvx_scripts.xml"), target);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.erreur.code, -1);
    EXPECT_EQ(result.erreur.message, QStringLiteral("Réponse incomplète : %1 octets sur 4000").arg(kCatalogue.size()));
    EXPECT_FALSE(QFile::exists(target));
}

TEST(UpdateServer, RequestsGoThroughTheProxyOnlyWhenTheSettingsSaySo)
{
    TinyProxy proxy;
    ASSERT_TRUE(proxy.ready());
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/cvx_scripts.xml"), HttpReply::ok(kCatalogue, "text/xml"));
    const QString target = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    cvxUpdateServer::Settings settings = settingsFor(server);
    settings.proxyHost = QStringLiteral("127.0.0.1");
    settings.proxyPort = proxy.port();

    for (const bool useProxy : {true, false}) {
        SCOPED_TRACE(useProxy ? "proxy" : "direct");
        settings.useProxy = useProxy;
        server.clearRequests();
        const qsizetype logBefore = proxy.log().size();
        const cvxDownloadJob::Result result = download(settings, QStringLiteral("cvx_scripts.xml"), target);
        EXPECT_TRUE(result.ok) << result.erreur.text().toStdString();
        ASSERT_EQ(server.requests().size(), 1);
        const cvxTest::HttpRequest& request = server.requests().first();
        EXPECT_EQ(request.path, "/cvx_scripts.xml");
        EXPECT_EQ(request.header("Via").contains("tinyproxy"), useProxy);
        EXPECT_EQ(request.header("User-Agent"), cvxUpdateServer::UserAgent(cvxUpdateServer::ProgramVersionText()));
        EXPECT_EQ(proxy.log().mid(logBefore).contains("/cvx_scripts.xml"), useProxy);
    }
}

// The file goes into the server address's path, one slash between; the address's query stays its
// query and its fragment is not sent.
TEST(UpdateServer, TheFileGoesIntoTheAddressPathItsQueryKept)
{
    HttpFixtureServer server;
    server.setFallback(HttpReply::ok(kCatalogue, "text/xml"));
    const QString target = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    const std::pair<QString, QByteArray> cases[] = {
        {server.baseUrl(), "/cvx_scripts.xml"},
        {server.baseUrl() + QStringLiteral("/maj//"), "/maj/cvx_scripts.xml"},
        {server.baseUrl() + QStringLiteral("/maj?key=K3Y#F7AG"), "/maj/cvx_scripts.xml?key=K3Y"},
        {server.baseUrl() + QStringLiteral("?key=K3Y&v=2"), "/cvx_scripts.xml?key=K3Y&v=2"},
    };
    for (const auto& [address, asked] : cases) {
        SCOPED_TRACE(address.toStdString());
        server.clearRequests();
        cvxUpdateServer::Settings settings = settingsFor(server);
        settings.address = address;
        const cvxDownloadJob::Result result = download(settings, QStringLiteral("cvx_scripts.xml"), target);
        EXPECT_TRUE(result.ok) << result.erreur.text().toStdString();
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().first().path, asked);
    }
}

// A login typed before the proxy's name goes to the proxy, which asks for it; a proxy whose name
// does not resolve or whose port refuses is named, without its login, where the network layer
// names the server.
TEST(UpdateServer, TheProxysLoginGoesToItAndItsNameIsToldWithoutIt)
{
    TinyProxy proxy(QStringLiteral("pxuser"), QStringLiteral("PXSECRET"));
    ASSERT_TRUE(proxy.ready());
    HttpFixtureServer server;
    server.on("GET", QStringLiteral("/cvx_scripts.xml"), HttpReply::ok(kCatalogue, "text/xml"));
    const QString target = cvxTest::tempPath(QStringLiteral("cache/cinovaxel_scripts.xml"));
    const QString port = QString::number(proxy.port());
    const cvxTest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const struct
    {
        QString field;
        qint64 port;
        QString message; // empty: the file came
    } cases[] = {
        {QStringLiteral("pxuser:PXSECRET@127.0.0.1"), proxy.port(), {}},
        // Without it, the proxy lets nothing through.
        {QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("Proxy requires authentication")},
        {"http://pxuser:PXSECRET@127.0.0.1:" + port, 0, {}},
        // One slash after the scheme: the proxy was named "http".
        {QStringLiteral("http:/pxuser:PXSECRET@127.0.0.1"), proxy.port(), {}},
        {QStringLiteral("pxuser:PXSECRET@noproxy.invalid"), 3128,
         QStringLiteral("Proxy noproxy.invalid:3128 not found")},
        {QStringLiteral("pxuser:PXSECRET%40noproxy.invalid"), 3128,
         QStringLiteral("Proxy noproxy.invalid:3128 not found")},
        {QStringLiteral("pxuser:PXSECRET@127.0.0.1"), closed.port(),
         QStringLiteral("Proxy 127.0.0.1:%1 refused the connection").arg(closed.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        server.clearRequests();
        cvxUpdateServer::Settings settings = settingsFor(server);
        settings.useProxy = true;
        settings.proxyHost = c.field;
        settings.proxyPort = c.port;
        gLogged.clear();
        const QtMessageHandler before = qInstallMessageHandler(note);
        const cvxDownloadJob::Result result = download(settings, QStringLiteral("cvx_scripts.xml"), target);
        qInstallMessageHandler(before);
        EXPECT_EQ(result.ok, c.message.isEmpty()) << result.erreur.text().toStdString();
        EXPECT_EQ(result.erreur.message, c.message);
        ASSERT_EQ(server.requests().size(), c.message.isEmpty() ? 1 : 0);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(server.requests().first().header("Via").contains("tinyproxy"));
        }
        for (const QString& line : gLogged)
            EXPECT_FALSE(line.contains(u"PXSECRET") || line.contains(u"pxuser")) << line.toStdString();
    }
}

TEST(UpdateServer, DownloadsKeepToTheServerTheirSizeAndTheirTime)
{
    HttpFixtureServer server;
    HttpFixtureServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
    otherHost.setFallback(HttpReply::ok(kCatalogue, "text/xml"));
    struct Case
    {
        const char* name;
        HttpReply reply;
        QString message;
    };
    const Case cases[] = {
        {"too large", HttpReply::streamed("<scripts>", 17 * 1024 * 1024, false),
         QStringLiteral("The answer is too large (more than 16 MB)")},
        {"trickle", HttpReply::trickled(kCatalogue, 100), QStringLiteral("The answer did not come in full within 1 s")},
    };
    const QString target = cvxTest::tempPath(QStringLiteral("bounded/cinovaxel_scripts.xml"));
    const QByteArray previous = "<scripts><script><nom>Old</nom><version>1.0.0</version></script></scripts>";
    ASSERT_TRUE(cvxTest::writeFile(target, previous));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", QStringLiteral("/cvx_scripts.xml"), c.reply);
        const cvxDownloadJob::Result result =
            download(settingsFor(server), QStringLiteral("cvx_scripts.xml"), target, c.reply.trickleMs > 0 ? 1000 : 0);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.erreur.message, c.message);
        EXPECT_EQ(cvxTest::readFile(target), previous);
    }
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The update files carry nothing of the user's: a server that moved them elsewhere is followed.
    server.on("GET", QStringLiteral("/cvx_scripts.xml"),
              HttpReply{302, {{"Location", otherHost.baseUrl().toUtf8() + "/moved/cvx_scripts.xml"}}, {}, 0, {}});
    const cvxDownloadJob::Result moved = download(settingsFor(server), QStringLiteral("cvx_scripts.xml"), target);
    EXPECT_TRUE(moved.ok) << moved.erreur.text().toStdString();
    EXPECT_EQ(cvxTest::readFile(target), kCatalogue);
    ASSERT_EQ(otherHost.requests().size(), 1);
    EXPECT_EQ(otherHost.requests().first().path, QByteArray("/moved/cvx_scripts.xml"));
}
