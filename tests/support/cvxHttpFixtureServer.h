#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <utility>

class QTcpServer;

namespace cvxTest {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method;
    QByteArray target;  // as on the request line: "/path?query", or "http://host/path" from a proxy client
    QByteArray path;    // path and query, also when the target is an absolute address
    QByteArray version; // "HTTP/1.1"
    HttpHeaders headers;
    QByteArray body;
    int connection = 0;    // which TCP connection carried it, counted from 1
    qint64 receivedMs = 0; // when its head and body were in, on the monotonic clock, in ms
    QDateTime receivedAt;  // the same on the wall clock, for an answer that names a date

    // The first value of a header, whatever the case of its name.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

struct HttpReply
{
    enum class Fault
    {
        None,
        TruncatedBody,      // Content-Length of the whole body, half of it sent, then the connection closes
        CloseWithoutAnswer, // the connection closes once the request is read
    };

    int status = 200;
    HttpHeaders headers; // Content-Length is added unless given
    QByteArray body;
    int delayMs = 0; // before answering
    Fault fault = Fault::None;
    int trickleMs = 0;          // when set, the body goes one byte at a time, one every trickleMs
    qint64 streamBytes = 0;     // when set, the body is this many bytes of body repeated, sent as the client reads
    bool announceLength = true; // false: no Content-Length, the end of the body is the connection's
    bool chunked = false;       // with streamBytes: sent in chunks as the client reads, and without end when -1

    [[nodiscard]] static HttpReply ok(const QByteArray& body,
                                      const QByteArray& contentType = "text/plain; charset=utf-8");
    // A 200 whose body is bytes of pattern repeated, with or without a Content-Length.
    [[nodiscard]] static HttpReply streamed(const QByteArray& pattern, qint64 bytes, bool announceLength);
    // A 200 whose chunked body is pattern repeated as long as the client reads.
    [[nodiscard]] static HttpReply endlessChunks(const QByteArray& pattern);
    // A 200 whose body comes one byte every ms.
    [[nodiscard]] static HttpReply trickled(const QByteArray& body, int ms);
};

// A loopback HTTP/1.1 server with canned answers, running on the event loop of the thread that
// creates it. It records every request for assertions. Keeps connections alive as clients ask;
// request bodies must come with Content-Length (chunked ones are refused with 501).
class HttpFixtureServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpFixtureServer(QObject* parent = nullptr); // listens on 127.0.0.1, on a free port
    // Listens on another loopback address, such as 127.0.0.2: another host for the client.
    explicit HttpFixtureServer(const QHostAddress& address, QObject* parent = nullptr);
    ~HttpFixtureServer() override;

    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString baseUrl() const; // "http://127.0.0.1:<port>"
    [[nodiscard]] QUrl url(const QString& pathAndQuery) const;

    // The answer to a method and target. A request's target is looked up as sent, then as path and
    // query, then as path alone, so "/search" answers "/search?q=x" unless that one has its own.
    void on(const QByteArray& method, const QString& target, const HttpReply& reply);
    // Answers in turn: each request of that method and target takes the next, the last one stays.
    void onSequence(const QByteArray& method, const QString& target, const QList<HttpReply>& replies);
    // The answer to everything else: 404 unless set.
    void setFallback(const HttpReply& reply);

    [[nodiscard]] const QList<HttpRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until the server has received count requests in all; false on timeout.
    [[nodiscard]] bool waitForRequests(qsizetype count, int timeoutMs = 5000);
    // Requests whose client closed the connection before their answer was sent: once a request is
    // abandoned, its answer can never be read.
    [[nodiscard]] qsizetype abandonedRequests() const { return m_abandoned; }
    [[nodiscard]] bool waitForAbandonedRequests(qsizetype count, int timeoutMs = 10000);
    // Bytes of streamed bodies the kernel took from the server, chunk framing included; may be read
    // from another thread than the server's.
    [[nodiscard]] qint64 bodyBytesSent() const { return m_bodyBytesSent.load(); }
    // The TCP connections clients opened, whatever they sent on them.
    [[nodiscard]] int connections() const { return m_connections; }

private:
    friend class HttpFixtureConnection;
    [[nodiscard]] HttpReply record(const HttpRequest& request);

    QTcpServer* m_server;
    QMap<std::pair<QByteArray, QByteArray>, QList<HttpReply>> m_replies;
    HttpReply m_fallback;
    QHostAddress m_address;
    QList<HttpRequest> m_requests;
    int m_connections = 0;
    qsizetype m_abandoned = 0;
    std::atomic<qint64> m_bodyBytesSent = 0;
};

} // namespace cvxTest
