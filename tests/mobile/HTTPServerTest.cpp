#include "HTTPServer.h"
#include "HTTPConnection.h"
#include "cvxPorts.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxTransfert.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray bytesOfSize(qsizetype n)
{
    QByteArray data(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

// Raw requests from a client of its own: sends each hex-encoded request (byte by byte when told),
// reads until the server closes, prints the answer in hex, one line per request.
const char* kRawClient = R"PY(
import socket, sys, time
port = int(sys.argv[1])
mode = sys.argv[2]
for arg in sys.argv[3:]:
    if arg.startswith("big:"):
        # big:<prefix hex>:<filler hex>:<count>:<suffix hex>, for requests too long to pass
        _, prefix, filler, count, suffix = arg.split(":")
        data = bytes.fromhex(prefix) + bytes.fromhex(filler) * int(count) + bytes.fromhex(suffix)
    else:
        data = bytes.fromhex(arg)
    s = socket.create_connection(("127.0.0.1", port), timeout=15)
    try:
        if mode == "bytewise":
            for b in data:
                s.sendall(bytes([b]))
                time.sleep(0.002)
        else:
            s.sendall(data)
    except OSError:
        pass
    out = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            out += chunk
    except OSError:
        pass
    s.close()
    print(out.hex())
)PY";

// No transfer is ever too slow or stalled for long enough to give its place up.
const cvxDebitUtile kNeverGivesWay{600'000, 0, 600'000};

class MobileServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = cvxTest::tempPath(QStringLiteral("mobile"));
        QDir().mkpath(root + QStringLiteral("/sous"));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/index.html"), index));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/sous/index.html"), QByteArray("sub page")));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/cinovaxel_mobile.data"), bytesOfSize(70'001)));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/vide.data"), QByteArray()));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/a b.txt"), QByteArray("blank")));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/a%b.txt"), QByteArray("percent")));
        ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/A.txt"), QByteArray("letter")));
        // Beside the folder, where no request may reach.
        secret = cvxTest::tempPath(QStringLiteral("Cinovaxel_Preferences.xml"));
        ASSERT_TRUE(cvxTest::writeFile(secret, kSecret));
        ASSERT_TRUE(QFile::link(secret, root + QStringLiteral("/lien")));

        server.rootDir = root;
        port = cvxTest::freePort();
        ASSERT_TRUE(server.Listen(port));
        gTransfertEnCours = false;
        gTransfertTailleKo = gTransfertEnvoyeKo = 0;
    }

    [[nodiscard]] QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }

    // A server of the folder that lets no one go for a long while, listening on a port of its own;
    // nothing when it can't listen.
    std::unique_ptr<HTTPServer> patientServer(qint64& patientPort) const
    {
        auto patient = std::make_unique<HTTPServer>(nullptr, 600'000, kNeverGivesWay);
        patient->rootDir = root;
        patientPort = cvxTest::freePort();
        if (!patient->Listen(patientPort))
            return nullptr;
        return patient;
    }

    // What curl receives, headers included.
    cvxTest::ProgramRun curl(const QStringList& extra, const QString& path) const
    {
        return cvxTest::execute(QStringLiteral("curl"),
                                QStringList{QStringLiteral("-s"), QStringLiteral("-D-"), QStringLiteral("--path-as-is"),
                                            QStringLiteral("--http0.9"), QStringLiteral("--max-time"),
                                            QStringLiteral("10")} +
                                    extra + QStringList{url(path)},
                                {}, cvxTest::WhileRunning::ServeEvents);
    }

    // A request of prefix, count times filler, and suffix, built by the client.
    static QByteArray big(const QByteArray& prefix, char filler, int count, const QByteArray& suffix)
    {
        return "big:" + prefix.toHex() + ':' + QByteArray(1, filler).toHex() + ':' + QByteArray::number(count) + ':' +
               suffix.toHex();
    }

    // The answers to raw requests, one per request.
    QList<QByteArray> raw(const QList<QByteArray>& requests, bool bytewise = false) const
    {
        QStringList args{QStringLiteral("-c"), QString::fromLatin1(kRawClient), QString::number(port),
                         bytewise ? QStringLiteral("bytewise") : QStringLiteral("whole")};
        for (const QByteArray& request : requests)
            args << QString::fromLatin1(request.startsWith("big:") ? request : request.toHex());
        const cvxTest::ProgramRun run =
            cvxTest::execute(QStringLiteral("python3"), args, {}, cvxTest::WhileRunning::ServeEvents);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QList<QByteArray> answers;
        for (const QByteArray& line : run.output.split('\n'))
            if (answers.size() < requests.size())
                answers << QByteArray::fromHex(line.trimmed());
        return answers;
    }

    static QByteArray ok(const QByteArray& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    const QByteArray index = QByteArrayLiteral("<html><title>CINOVAXEL Server</title></html>\r");
    const QByteArray kSecret = QByteArrayLiteral("password=hunter2");
    QString root;
    QString secret;
    HTTPServer server;
    qint64 port = 0;
};

TEST_F(MobileServer, AnswersGetRequestsWithTheExactBytes)
{
    const struct
    {
        const char* path;
        QByteArray expected;
    } cases[] = {
        {"/", ok(index)},
        {"/index.html", ok(index)},
        {"/vide.data", QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")},
        {"/absent.data", QByteArrayLiteral("Error 404.")},
        {"/sous/", ok("sub page")},
        {"/sous", QByteArrayLiteral("Error 404.")},
        {"/a%20b.txt", ok("blank")},
        {"/a%25b.txt", QByteArrayLiteral("Error 404.")}, // %25 gives "%", decoded again: malformed
        {"/%2541.txt", ok("letter")},                    // %25 gives "%", then %41 gives "A"
        {"/index.html?x=1", QByteArrayLiteral("Error 404.")},
        {"/sous%2findex.html", QByteArrayLiteral("Error 404.")},
        {"//index.html", QByteArrayLiteral("Error 404.")},
    };
    for (const auto& c : cases) {
        const cvxTest::ProgramRun run = curl({}, QString::fromLatin1(c.path));
        EXPECT_EQ(run.output, c.expected) << c.path;
    }
}

TEST_F(MobileServer, SendsTheMobileFileWhole)
{
    const QString copy = cvxTest::tempPath(QStringLiteral("copie.data"));
    const cvxTest::ProgramRun run = curl({QStringLiteral("-o"), copy}, QStringLiteral("/cinovaxel_mobile.data"));
    EXPECT_EQ(run.exitCode, 0);
    int exitCode = -1;
    (void)cvxTest::runProgram(QStringLiteral("cmp"), {copy, root + QStringLiteral("/cinovaxel_mobile.data")},
                              &exitCode);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MobileServer, CountsTheTransferInThousandsOfBytes)
{
    const QByteArray body = bytesOfSize(1'234'567);
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/grand.data"), body));
    const cvxTest::ProgramRun run = curl({}, QStringLiteral("/grand.data"));
    EXPECT_TRUE(run.output.startsWith("HTTP/1.1 200 OK\r\nContent-Length: 1234567\r\n\r\n"));
    EXPECT_EQ(run.output.size(), 1'234'611);
    EXPECT_TRUE(run.output.endsWith(body.right(1000)));
    EXPECT_EQ(gTransfertTailleKo, 1234);
    // Every byte taken counts, the header's 44 too: 1,234,611 bytes, told once the client has them.
    EXPECT_TRUE(QTest::qWaitFor([] { return gTransfertEnvoyeKo == 1234 && !gTransfertEnCours; }, 10'000))
        << gTransfertEnvoyeKo;
}

TEST_F(MobileServer, OnlyGetIsAnswered)
{
    const QList<QByteArray> answers = raw({
        "get /index.html HTTP/1.1\r\n\r\n",
        "GET /index.html HTTP/1.1\n\n",
        "POST /index.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
        "HEAD /index.html HTTP/1.1\r\n\r\n",
        "GET\r\n\r\n",
        "GET  /index.html HTTP/1.1\r\n\r\n",
    });
    ASSERT_EQ(answers.size(), 6);
    EXPECT_EQ(answers[0], ok(index));
    EXPECT_EQ(answers[1], ok(index));
    EXPECT_EQ(answers[2], QByteArray()); // no byte, and the connection closed
    EXPECT_EQ(answers[3], QByteArray());
    EXPECT_EQ(answers[4], "Error 404.");
    EXPECT_EQ(answers[5], "Error 404.");
}

TEST_F(MobileServer, ServesNothingOutsideItsFolder)
{
    const QList<QByteArray> paths = {
        "/../Cinovaxel_Preferences.xml",
        "/%2e%2e/Cinovaxel_Preferences.xml",
        "/%252e%252e/Cinovaxel_Preferences.xml",
        "/..%2fCinovaxel_Preferences.xml",
        "/..\\Cinovaxel_Preferences.xml",
        "/sous/../../Cinovaxel_Preferences.xml",
        "/index.html%00",
        "/index.html%00.png",
        "/lien",
        "/%",
        "/%4",
        "/%zz",
        "/" + QByteArray(root.toUtf8()).mid(1) + "/index.html",
        "/C:/index.html",
    };
    QList<QByteArray> requests;
    for (const QByteArray& path : paths)
        requests << "GET " + path + " HTTP/1.1\r\n\r\n";
    const QList<QByteArray> answers = raw(requests);
    ASSERT_EQ(answers.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(answers[i], "Error 404.") << paths[i].toStdString();
}

TEST_F(MobileServer, StaysUpUnderHostileRequests)
{
    const QByteArray longLine = big("GET /", 'a', 1024 * 1024, " HTTP/1.1\r\n\r\n");
    const QByteArray manyHeaders = big("GET /index.html HTTP/1.1\r\n", 'h', 10 * 1024 * 1024, "\r\n\r\n");
    const QList<QByteArray> answers = raw({longLine, manyHeaders});
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0], "Error 404.");
    EXPECT_EQ(answers[1], ok(index));

    const QList<QByteArray> slow = raw({"GET /index.html HTTP/1.1\r\n\r\n"}, true);
    ASSERT_EQ(slow.size(), 1);
    EXPECT_EQ(slow[0], ok(index));

    for (const QByteArray& answer : answers + slow)
        EXPECT_FALSE(answer.contains(kSecret));
    EXPECT_TRUE(server.IsListening());
    EXPECT_EQ(curl({}, QStringLiteral("/")).output, ok(index));
}

TEST_F(MobileServer, IdleClientsAreClosedAndDoNotBlockOthers)
{
    // 50 clients that send nothing, one that asks; then the idle ones must be let go.
    const char* script = R"PY(
import socket, sys, time
port = int(sys.argv[1])
idle = [socket.create_connection(("127.0.0.1", port), timeout=20) for _ in range(50)]
s = socket.create_connection(("127.0.0.1", port), timeout=5)
s.sendall(b"GET / HTTP/1.1\r\n\r\n")
out = b""
while True:
    c = s.recv(65536)
    if not c:
        break
    out += c
print("served" if out.startswith(b"HTTP/1.1 200 OK") else "not served")
start = time.time()
closed = 0
for c in idle:
    try:
        if c.recv(1) == b"":
            closed += 1
    except OSError:
        closed += 1
print(closed, "closed in", int(time.time() - start) < 15)
)PY";
    const cvxTest::ProgramRun run = cvxTest::execute(
        QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), QString::number(port)}, {},
        cvxTest::WhileRunning::ServeEvents);
    EXPECT_EQ(run.output, "served\n50 closed in True\n") << run.errors.toStdString();
}

TEST_F(MobileServer, ParallelClientsGetTheWholeFile)
{
    // Twenty phones: each from an address of its own.
    const QByteArray body = bytesOfSize(3'000'017);
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/cinovaxel_mobile.data"), body));
    const QString out = cvxTest::tempPath(QStringLiteral("par"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString script =
        QStringLiteral("cd '%1' && for i in $(seq 20); do curl -sS --interface 127.0.0.$i -o f$i '%2' & done; wait; "
                       "for i in $(seq 20); do cmp -s f$i '%3' || echo bad $i; done")
            .arg(out, url(QStringLiteral("/cinovaxel_mobile.data")), root + QStringLiteral("/cinovaxel_mobile.data"));
    const cvxTest::ProgramRun run = cvxTest::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}, {},
                                                     cvxTest::WhileRunning::ServeEvents);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QByteArray()) << run.errors.toStdString();
}

// Clients of their own process that ask for a file and read it at <rate> bytes a second each, or
// never: each gets a small receive buffer so that the answer stalls at once. They come from
// 127.0.0.1 up to 127.0.0.<addresses>, in turn. Prints how many got the file's first bytes, how
// many were told to come back later and how many got nothing, then reads on until its input
// closes, and prints the numbers (from 0, in the order they connected) of the clients the server
// let go in the middle of their file.
const char* kStalledClients = R"PY(
import os, resource, select, socket, sys
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
port, count, addresses, rate = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
socks = []
for i in range(count):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(20)
    s.bind(("127.0.0.%d" % (1 + i % addresses), 0))
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET /gros.data HTTP/1.1\r\n\r\n")
    socks.append(s)
poll = select.poll()
for s in socks:
    poll.register(s, select.POLLIN)
waiting = {s.fileno() for s in socks}
while waiting:
    ready = poll.poll(20000)
    if not ready:
        break
    for fd, _ in ready:
        waiting.discard(fd)
        poll.unregister(fd)
served = busy = closed = 0
reading = []
for i, s in enumerate(socks):
    try:
        head = s.recv(12, socket.MSG_PEEK)
    except OSError:
        head = b""
    served += head == b"HTTP/1.1 200"
    busy += head == b"HTTP/1.1 503"
    closed += head == b""
    if head == b"HTTP/1.1 200":
        reading.append(i)
print(served, busy, len(waiting), closed, flush=True)
dropped = set()
while not select.select([0], [], [], 0.25)[0] or os.read(0, 4096):
    for i in reading:
        if rate == 0 or i in dropped:
            continue
        try:
            if not socks[i].recv(max(1, rate // 4), socket.MSG_DONTWAIT):
                dropped.add(i)
        except BlockingIOError:
            pass
        except OSError:
            dropped.add(i)
for i in reading:
    if socks[i].getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 1)[0] != 1:  # no longer established
        dropped.add(i)
print(*sorted(dropped), flush=True)
)PY";

// The clients, running until the test ends or lets them go.
// A client script of the test's, running until the test ends or closes its input.
std::unique_ptr<QProcess> startScript(const char* script, const QList<qint64>& arguments)
{
    auto process = std::make_unique<cvxTest::Process>();
    QStringList args{QStringLiteral("-c"), QString::fromLatin1(script)};
    for (const qint64 argument : arguments)
        args << QString::number(argument);
    process->start(QStringLiteral("python3"), args);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

std::unique_ptr<QProcess> startStalledClients(qint64 port, int count, int addresses = 1, int rate = 0)
{
    return startScript(kStalledClients, {port, count, addresses, rate});
}

// The clients that got the start of their file and were let go before the end, once their input
// closes and they have gone.
QByteArray droppedClients(QProcess& clients)
{
    clients.closeWriteChannel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clients.state() == QProcess::NotRunning; }, 30'000));
    return clients.readLine().trimmed();
}

// Descriptors this process has open right now.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Lowers the number of descriptors this process may open to those open now and more, until the
// test ends.
void limitDescriptors(int more)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = rlim_t(openDescriptors() + more);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    cvxTest::atTestEnd([before] { (void)::setrlimit(RLIMIT_NOFILE, &before); });
}

// The first line of the clients: how many were served, told to wait, given no answer, closed.
QList<QByteArray> clientCounts(QProcess& clients)
{
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return clients.canReadLine() || clients.state() == QProcess::NotRunning; }, 80'000));
    const QList<QByteArray> counts = clients.readLine().trimmed().split(' ');
    EXPECT_EQ(counts.size(), 4) << clients.readAllStandardError().toStdString();
    return counts;
}

// What curl receives for the start page, from a client address of its choosing.
QByteArray startPageFrom(qint64 port, const char* from)
{
    return cvxTest::execute(QStringLiteral("curl"),
                            {QStringLiteral("-s"), QStringLiteral("-D-"), QStringLiteral("--max-time"),
                             QStringLiteral("10"), QStringLiteral("--interface"), QLatin1String(from),
                             QStringLiteral("http://127.0.0.1:%1/").arg(port)},
                            {}, cvxTest::WhileRunning::ServeEvents)
        .output;
}

TEST_F(MobileServer, ClientsThatNeverReadCannotTakeAllDescriptors)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    // A server that lets no one go for a long while: only the number of clients is bounded here.
    qint64 patientPort = 0;
    const std::unique_ptr<HTTPServer> patient = patientServer(patientPort);
    ASSERT_TRUE(patient);

    // Room for a few dozen clients, not for 150 of them with their open file.
    limitDescriptors(100);

    // From many addresses, so that the number of clients is bounded, not the number of each one's.
    std::unique_ptr<QProcess> clients = startStalledClients(patientPort, 150, 50);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clients->canReadLine() || clients->state() == QProcess::NotRunning; }, 80'000));
    const QList<QByteArray> counts = clients->readLine().trimmed().split(' ');
    ASSERT_EQ(counts.size(), 4) << clients->readAllStandardError().toStdString();
    const int served = counts[0].toInt();
    const int busy = counts[1].toInt();
    const int closed = counts[3].toInt();
    EXPECT_GE(served, 1);
    EXPECT_LE(served, int(HTTPServer::kConnexionsMax));
    // The others were told to come back later, or let go before their request was read: which of
    // the two depends on how the connections and requests interleave on a busy machine.
    EXPECT_EQ(served + busy + closed, 150) << counts.join(' ').toStdString();
    EXPECT_EQ(counts[2], "0") << "clients that got no answer at all";
    EXPECT_LE(patient->NombreConnexions(), HTTPServer::kConnexionsMax);

    // While they hold on: the program still opens files, and a new client is told to wait.
    QTemporaryFile file(cvxTest::tempPath(QStringLiteral("still-XXXXXX")));
    EXPECT_TRUE(file.open()) << file.errorString().toStdString();
    EXPECT_TRUE(patient->IsListening());
    const QString index = QStringLiteral("http://127.0.0.1:%1/").arg(patientPort);
    const auto fetch = [&index] {
        return cvxTest::execute(QStringLiteral("curl"),
                                {QStringLiteral("-s"), QStringLiteral("-D-"), QStringLiteral("--max-time"),
                                 QStringLiteral("10"), index},
                                {}, cvxTest::WhileRunning::ServeEvents)
            .output;
    };
    EXPECT_TRUE(fetch().startsWith("HTTP/1.1 503 Service Unavailable\r\n"));

    // Once they go, their places are free again.
    clients->closeWriteChannel();
    ASSERT_TRUE(clients->waitForFinished(30'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fetch() == ok(this->index); }, 30'000));
}

TEST_F(MobileServer, SlowReadersOfOneAddressLeaveRoomForAnotherPhone)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    qint64 patientPort = 0;
    const std::unique_ptr<HTTPServer> patient = patientServer(patientPort);
    ASSERT_TRUE(patient);

    // More readers than the server has places, all from one address, none of them taking its file.
    std::unique_ptr<QProcess> clients = startStalledClients(patientPort, 40);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clients->canReadLine() || clients->state() == QProcess::NotRunning; }, 80'000));
    const QList<QByteArray> counts = clients->readLine().trimmed().split(' ');
    ASSERT_EQ(counts.size(), 4) << clients->readAllStandardError().toStdString();
    EXPECT_EQ(counts[0].toInt(), int(HTTPServer::kConnexionsParAdresse)) << counts.join(' ').toStdString();
    EXPECT_EQ(counts[1].toInt() + counts[3].toInt(), 40 - int(HTTPServer::kConnexionsParAdresse))
        << counts.join(' ').toStdString();
    EXPECT_EQ(counts[2], "0") << "clients that got no answer at all";

    // Another phone still gets its file; one more reader from the first address is told to wait.
    EXPECT_EQ(startPageFrom(patientPort, "127.0.0.2"), ok(index));
    EXPECT_TRUE(startPageFrom(patientPort, "127.0.0.1").startsWith("HTTP/1.1 503 Service Unavailable\r\n"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return patient->NombreConnexions() == HTTPServer::kConnexionsParAdresse; }, 20'000))
        << patient->NombreConnexions();
    clients->closeWriteChannel();
    ASSERT_TRUE(clients->waitForFinished(30'000));
}

TEST_F(MobileServer, ReadersBelowAUsefulRateGiveTheirPlacesUp)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    // A reader taking 1 KB/s is far below 50 KB/s: judged over a window of a second, or from its
    // start when it is younger than a window of ten minutes; none is let go for taking nothing.
    for (const int window : {1'000, 600'000}) {
        HTTPServer server(nullptr, 600'000, {window, 50'000, 600'000});
        server.rootDir = root;
        const qint64 serverPort = cvxTest::freePort();
        ASSERT_TRUE(server.Listen(serverPort));

        // Five readers at 1 KB/s from each of eight addresses: four places each, every place taken.
        std::unique_ptr<QProcess> readers = startStalledClients(serverPort, 40, 8, 1000);
        const QList<QByteArray> counts = clientCounts(*readers);
        ASSERT_EQ(counts.size(), 4);
        EXPECT_EQ(counts[0].toInt() + counts[1].toInt() + counts[3].toInt(), 40) << counts.join(' ').toStdString();
        EXPECT_EQ(counts[2], "0") << "clients that got no answer at all";

        // A phone at a ninth address is served once they have been that slow for a while.
        EXPECT_TRUE(QTest::qWaitFor([&] { return startPageFrom(serverPort, "127.0.0.9") == ok(index); }, 60'000))
            << window;
        EXPECT_LE(server.NombreConnexions(), HTTPServer::kConnexionsMax);
        EXPECT_FALSE(droppedClients(*readers).isEmpty()) << "no slow reader was let go: " << window;
    }
}

// One phone reading slowly but steadily through a small receive buffer, paced by itself; prints
// what it read, and how its connection ended when it ended before the target.
const char* kSteadyReader = R"PY(
import socket, sys, time
port, rate, target = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(("127.0.0.1", port))
s.sendall(b"GET /gros.data HTTP/1.1\r\n\r\n")
got, start = 0, time.monotonic()
while got < target:
    time.sleep(0.05)
    want = min(target, int((time.monotonic() - start) * rate)) - got
    while want > 0:
        try:
            chunk = s.recv(min(want, 65536), socket.MSG_DONTWAIT)
        except BlockingIOError:
            break
        except OSError:
            print("reset after", got)
            sys.exit()
        if not chunk:
            print("closed after", got)
            sys.exit()
        got += len(chunk)
        want -= len(chunk)
print("read", got, flush=True)
sys.stdin.read()
)PY";

TEST_F(MobileServer, AloneASteadySlowReaderIsNeverCutOff)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    // Let go after five seconds without taking anything; never for its rate.
    HTTPServer server(nullptr, 5'000, kNeverGivesWay);
    server.rootDir = root;
    const qint64 serverPort = cvxTest::freePort();
    ASSERT_TRUE(server.Listen(serverPort));

    // 8 KB/s for eight seconds: what the system takes in at once lasts far longer at that rate.
    cvxTest::Process reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kSteadyReader), QString::number(serverPort),
                  QStringLiteral("8000"), QStringLiteral("64000")});
    ASSERT_TRUE(reader.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reader.canReadLine() || reader.state() == QProcess::NotRunning; }, 60'000));
    EXPECT_EQ(reader.readLine(), "read 64000\n") << reader.readAllStandardError().toStdString();
    // The progress is what the phone took, give or take what its small buffer holds.
    EXPECT_GE(gTransfertEnvoyeKo, 32);
    EXPECT_LE(gTransfertEnvoyeKo, 64 + 64);
    EXPECT_TRUE(gTransfertEnCours);
    EXPECT_EQ(server.NombreConnexions(), 1);
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(30'000));
}

// Requests from 127.0.0.1 up to 127.0.0.8 in turn whose headers never end: prints how many were
// sent, then, once its input closes, how many got any byte of an answer.
const char* kUnfinishedRequests = R"PY(
import resource, socket, sys
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
port, count = int(sys.argv[1]), int(sys.argv[2])
socks = []
for i in range(count):
    s = socket.socket()
    s.bind(("127.0.0.%d" % (1 + i % 8), 0))
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET /gros.data HTTP/1.1\r\nHost: phone\r\n")
    socks.append(s)
print(len(socks), flush=True)
sys.stdin.read()
answered = 0
for s in socks:
    try:
        answered += len(s.recv(1, socket.MSG_DONTWAIT)) > 0
    except OSError:
        pass
print(answered, flush=True)
)PY";

TEST_F(MobileServer, RequestsWhoseHeadersNeverEndTakeNoPlace)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    qint64 patientPort = 0;
    const std::unique_ptr<HTTPServer> patient = patientServer(patientPort);
    ASSERT_TRUE(patient);

    cvxTest::Process requests;
    requests.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kUnfinishedRequests),
                                               QString::number(patientPort), QStringLiteral("200")});
    ASSERT_TRUE(requests.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return requests.canReadLine() || requests.state() == QProcess::NotRunning; }, 60'000));
    ASSERT_EQ(requests.readLine(), "200\n") << requests.readAllStandardError().toStdString();
    // Every one of them has been seen: the server holds all the places it gives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return patient->NombreConnexions() == HTTPServer::kConnexionsMax; }, 30'000))
        << patient->NombreConnexions();

    EXPECT_EQ(startPageFrom(patientPort, "127.0.0.9"), ok(index));
    // The same request with its end gets its file.
    const QList<QByteArray> answers = raw({"GET /index.html HTTP/1.1\r\nHost: phone\r\n\r\n"});
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0], ok(index));

    requests.closeWriteChannel();
    ASSERT_TRUE(requests.waitForFinished(30'000));
    EXPECT_EQ(requests.readLine(), "0\n") << "unfinished requests that were answered";
}

// Requests whose headers never end, count of them at once from 127.0.0.1, each one sent again on a
// new connection as soon as the server closes it, at most rate a second. Prints "ready" once all
// are sent; stops once its input closes, or after a minute, and prints how many connections it made.
const char* kUnfinishedFlood = R"PY(
import resource, select, socket, struct, sys, time
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
port, count, rate = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
end = time.monotonic() + 60
made = 0
socks = {}
poll = select.poll()
poll.register(0, select.POLLIN)
def connect():
    global made
    s = socket.socket()
    # Neither a listening test nor a later one finds its port taken by the flood's connections.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    s.settimeout(5)
    s.bind(("127.0.0.1", 0))
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /cinovaxel_mobile.data HTTP/1.1\r\nHost: phone\r\n")
    except OSError:
        pass
    made += 1
    socks[s.fileno()] = s
    poll.register(s, select.POLLIN)
for _ in range(count):
    connect()
print("ready", flush=True)
budget, last, closed = 0.0, time.monotonic(), 0
while time.monotonic() < end:
    now = time.monotonic()
    budget, last = min(float(count), budget + (now - last) * rate), now
    while closed and budget >= 1:
        budget, closed = budget - 1, closed - 1
        connect()
    for fd, _ in poll.poll(5):
        if fd == 0:
            end = 0
            continue
        poll.unregister(fd)
        socks.pop(fd).close()
        closed += 1
for s in socks.values():
    s.close()
print(made, flush=True)
)PY";

TEST_F(MobileServer, PhoneAmidAFloodOfUnfinishedRequestsGetsItsFileOrIsToldToWait)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    qint64 patientPort = 0;
    const std::unique_ptr<HTTPServer> patient = patientServer(patientPort);
    ASSERT_TRUE(patient);

    // From the phone's own address, the hardest case: each new request takes one of its places.
    std::unique_ptr<QProcess> flood = startScript(kUnfinishedFlood, {patientPort, 200, 1000});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return flood->canReadLine() || flood->state() == QProcess::NotRunning; }, 60'000));
    ASSERT_EQ(flood->readLine(), "ready\n") << flood->readAllStandardError().toStdString();

    // The phone asks again and again while the flood goes on: each try ends with the whole file
    // (its md5 checked) or with "come back later", never with nothing.
    const QString folder = cvxTest::tempPath(QStringLiteral("phone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString script =
        QStringLiteral("cd '%1' && want=$(md5sum < '%2') && for i in $(seq 15); do "
                       "code=$(curl -sS --max-time 20 -o try -w '%{http_code}' '%3' 2>&1); rc=$?; "
                       "if [ \"$code\" = 200 ] && [ \"$(md5sum < try)\" = \"$want\" ]; then echo \"$rc file\"; "
                       "else echo \"$rc $code\"; fi; rm -f try; done")
            .arg(folder, root + QStringLiteral("/cinovaxel_mobile.data"),
                 QStringLiteral("http://127.0.0.1:%1/cinovaxel_mobile.data").arg(patientPort));
    const auto tries = [&script] {
        return cvxTest::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}, {},
                                cvxTest::WhileRunning::ServeEvents)
            .output.toStdString();
    };
    const std::string served = QByteArrayLiteral("0 file\n").repeated(15).toStdString();
    const std::string toldToWait = QByteArrayLiteral("0 503\n").repeated(15).toStdString();
    // The flood's requests give way to the phone's.
    EXPECT_EQ(tries(), served);

    // Readers that take nothing of their files hold every place of the address: the phone is told
    // to come back later.
    std::unique_ptr<QProcess> readers = startStalledClients(patientPort, int(HTTPServer::kConnexionsParAdresse));
    EXPECT_EQ(clientCounts(*readers).join(' ').toStdString(), "4 0 0 0");
    EXPECT_EQ(tries(), toldToWait);
    readers->closeWriteChannel();
    ASSERT_TRUE(readers->waitForFinished(30'000));

    // The flood held no more than its places.
    EXPECT_LE(patient->NombreConnexions(), HTTPServer::kConnexionsParAdresse);
    flood->closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood->state() == QProcess::NotRunning; }, 30'000));
    EXPECT_GE(flood->readAllStandardOutput().trimmed().toInt(), 200);
}

// One sender from 127.0.0.1 that sends header bytes as fast as loopback takes them: a request line,
// then a header that never ends, on a new connection each time the server lets the last one go.
// Once it has sent 4 MB it opens four more connections, and prints "ready"; then a new one every
// 50 ms in place of its oldest, each of which the server makes room for among the address's places.
// It stops once its input closes, or after 20 s, and prints how many bytes it sent.
const char* kHeaderFlood = R"PY(
import os, select, socket, sys, tempfile, threading, time
port = int(sys.argv[1])
SO_SNDBUFFORCE = 32
end = time.monotonic() + 20
sent = 0
started = threading.Event()
def flood():
    global sent
    # From a file in the page cache, so that the kernel alone copies it.
    filler = tempfile.TemporaryFile()
    filler.write(b"X-Filler: " + b"a" * (16 << 20))
    filler.flush()
    size = filler.tell()
    while time.monotonic() < end:
        try:
            s = socket.socket()
            # A send buffer far past the usual bound (as root): the kernel moves its bytes as soon as
            # the server reads, without waiting for this thread.
            try:
                s.setsockopt(socket.SOL_SOCKET, SO_SNDBUFFORCE, 32 << 20)
            except OSError:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 32 << 20)
            s.settimeout(5)
            s.connect(("127.0.0.1", port))
            s.sendall(b"GET /index.html HTTP/1.1\r\n")
            while time.monotonic() < end:
                offset = 0
                while offset < size:
                    n = os.sendfile(s.fileno(), filler.fileno(), offset, size - offset)
                    offset += n
                    sent += n
                    if sent >= 4 << 20:
                        started.set()
        except OSError:
            time.sleep(0.01)
threading.Thread(target=flood, daemon=True).start()
started.wait(20)
more = []
while time.monotonic() < end and not select.select([sys.stdin], [], [], 0 if len(more) < 4 else 0.05)[0]:
    try:
        more.append(socket.create_connection(("127.0.0.1", port), timeout=5))
    except OSError:
        continue
    if len(more) > 4:
        more.pop(0).close()
    elif len(more) == 4:
        print("ready", flush=True)
end = 0
print(sent, flush=True)
)PY";

// A client that sends faster than it is read holds the server's thread no longer than one read:
// while it sends, the event loop goes on, another phone gets its file and stopping the server
// takes effect.
TEST_F(MobileServer, OneSenderFlatOutLeavesTheProgramRunning)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticks.start(20);

    cvxTest::Process sender;
    sender.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kHeaderFlood), QString::number(port)});
    ASSERT_TRUE(sender.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sender.canReadLine() || sender.state() == QProcess::NotRunning; }, 60'000));
    ASSERT_EQ(sender.readLine(), "ready\n") << sender.readAllStandardError().toStdString();

    // A phone of another address, while the sender sends.
    cvxTest::Process phone;
    phone.start(QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("-D-"), QStringLiteral("--max-time"), QStringLiteral("10"),
                 QStringLiteral("--interface"), QStringLiteral("127.0.0.2"), url(QStringLiteral("/"))});
    ASSERT_TRUE(phone.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone.state() == QProcess::NotRunning; }, 30'000));
    EXPECT_EQ(phone.readAllStandardOutput(), ok(index));

    // Stopped, the server takes no one more.
    server.StopListening();
    QTcpSocket late;
    QSignalSpy refused(&late, &QTcpSocket::errorOccurred);
    late.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !refused.isEmpty() || late.state() == QAbstractSocket::ConnectedState; }, 10'000));
    EXPECT_EQ(late.error(), QAbstractSocket::ConnectionRefusedError);

    EXPECT_EQ(sender.state(), QProcess::Running) << "all that happened while the sender sent";
    EXPECT_LT(longestGap, 1000) << "the event loop stood still for " << longestGap << " ms";
    sender.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, 30'000));
    EXPECT_GE(sender.readAllStandardOutput().trimmed().toLongLong(), 16 << 20) << "the sender sent flat out";
}

TEST_F(MobileServer, PhoneIsToldToWaitWhenDescriptorsRunOut)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    qint64 patientPort = 0;
    const std::unique_ptr<HTTPServer> patient = patientServer(patientPort);
    ASSERT_TRUE(patient);
    // Few enough to take them all.
    limitDescriptors(64);

    std::unique_ptr<QProcess> readers = startStalledClients(patientPort, 2, 2);
    EXPECT_EQ(clientCounts(*readers).join(' ').toStdString(), "2 0 0 0");
    const QStringList phone{QStringLiteral("-sS"),
                            QStringLiteral("-D-"),
                            QStringLiteral("--max-time"),
                            QStringLiteral("20"),
                            QStringLiteral("--interface"),
                            QStringLiteral("127.0.0.3"),
                            QStringLiteral("http://127.0.0.1:%1/cinovaxel_mobile.data").arg(patientPort)};
    // The program has taken every descriptor but those left: none for the phone's connection, or
    // one for it and none for its file.
    for (const int left : {0, 1}) {
        cvxTest::Process curl;
        curl.start(QStringLiteral("curl"), phone);
        ASSERT_TRUE(curl.waitForStarted());
        std::vector<int> taken;
        for (int fd = 0; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back(fd);
        for (int i = 0; i < left && !taken.empty(); ++i) {
            ::close(taken.back());
            taken.pop_back();
        }
        const bool ended = QTest::qWaitFor([&] { return curl.state() == QProcess::NotRunning; }, 30'000);
        for (const int fd : taken)
            ::close(fd);
        ASSERT_TRUE(ended) << left;
        const QByteArray answer = curl.readAllStandardOutput();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 503 Service Unavailable\r\n") &&
                    answer.contains("\r\nRetry-After: 5\r\n") && answer.contains("\r\nConnection: close\r\n"))
            << left << ": " << answer.toStdString() << curl.readAllStandardError().toStdString();
        EXPECT_TRUE(patient->IsListening()) << left;
    }

    // Once the readers go, the phone has its file.
    readers->closeWriteChannel();
    ASSERT_TRUE(readers->waitForFinished(30'000));
    const QString copy = cvxTest::tempPath(QStringLiteral("copie.data"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return cvxTest::execute(QStringLiteral("curl"),
                                    QStringList{QStringLiteral("-sf"), QStringLiteral("-o"), copy} + phone.mid(2), {},
                                    cvxTest::WhileRunning::ServeEvents)
                       .exitCode == 0;
        },
        30'000));
    int exitCode = -1;
    (void)cvxTest::runProgram(QStringLiteral("cmp"), {copy, root + QStringLiteral("/cinovaxel_mobile.data")},
                              &exitCode);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MobileServer, PhoneWhoseDownloadsBrokeOffTakesOverTheOldest)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    // Stalled after a fifth of a second, never let go for its rate nor for taking nothing.
    HTTPServer server(nullptr, 600'000, {600'000, 0, 200});
    server.rootDir = root;
    const qint64 serverPort = cvxTest::freePort();
    ASSERT_TRUE(server.Listen(serverPort));

    // Four downloads from one address that stop taking anything: every place of the address.
    std::unique_ptr<QProcess> downloads = startStalledClients(serverPort, 4);
    EXPECT_EQ(clientCounts(*downloads).join(' '), "4 0 0 0");

    // The same phone asks again: its oldest stalled download gives way, and only that one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return startPageFrom(serverPort, "127.0.0.1") == ok(index); }, 30'000));
    EXPECT_EQ(droppedClients(*downloads), "0");
}

TEST_F(MobileServer, ClientThatTakesNothingIsLetGoAfterTheIdleTime)
{
    ASSERT_TRUE(cvxTest::writeFile(root + QStringLiteral("/gros.data"), bytesOfSize(8 * 1024 * 1024)));
    HTTPServer hasty(nullptr, 300);
    hasty.rootDir = root;
    const qint64 hastyPort = cvxTest::freePort();
    ASSERT_TRUE(hasty.Listen(hastyPort));

    // Every client has the start of its file, then takes nothing more while still connected.
    std::unique_ptr<QProcess> clients = startStalledClients(hastyPort, 3);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clients->canReadLine() || clients->state() == QProcess::NotRunning; }, 60'000));
    EXPECT_EQ(clients->readLine(), "3 0 0 0\n") << clients->readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasty.NombreConnexions() == 0; }, 30'000))
        << hasty.NombreConnexions() << " clients still held";
    EXPECT_EQ(clients->state(), QProcess::Running);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gTransfertEnCours);
}

TEST(MobileServerPort, RefusesPortsItCannotUse)
{
    const struct
    {
        const char* text;
        qint64 port;
    } texts[] = {{"8080", 8080}, {"8080abc", 8080}, {"80.9", 80}, {"abc", 0},
                 {"", 0},        {" 81", 81},       {"-5", -5},   {"70000", 70000}};
    for (const auto& t : texts)
        EXPECT_EQ(HTTPServer::PortDepuisTexte(QString::fromLatin1(t.text)), t.port) << t.text;

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    for (const qint64 port : {qint64(0), qint64(70000), qint64(-5), qint64(holder.serverPort())}) {
        HTTPServer server;
        gServeurActif = true;
        QSignalSpy errors(&server, &HTTPServer::erreurServeur);
        EXPECT_FALSE(server.Listen(port)) << port;
        // Told from the event loop, like the socket layer's own errors.
        EXPECT_TRUE(gServeurActif);
        ASSERT_TRUE(errors.wait(2000)) << port;
        EXPECT_FALSE(gServeurActif);
        EXPECT_FALSE(server.IsListening());
    }
}

} // namespace
