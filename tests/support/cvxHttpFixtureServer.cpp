#include "cvxHttpFixtureServer.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace cvxTest {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool hasHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// One client connection: reads requests one after the other and answers each in turn.
class HttpFixtureConnection : public QObject
{
public:
    HttpFixtureConnection(HttpFixtureServer* server, QTcpSocket* socket, int number)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_number(number)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &HttpFixtureConnection::readRequests);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            if (m_answering)
                ++m_server->m_abandoned;
            deleteLater();
        });
    }

private:
    void readRequests()
    {
        m_buffer += m_socket->readAll();
        while (!m_answering) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            HttpRequest request;
            const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            if (requestLine.size() != 3) {
                answer(HttpReply{400, {}, {}, 0, HttpReply::Fault::None}, false, false);
                return;
            }
            request.method = requestLine[0];
            request.target = requestLine[1];
            request.version = requestLine[2];
            request.connection = m_number;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
                answer(HttpReply{501, {}, "chunked request bodies are not supported", 0, HttpReply::Fault::None}, false,
                       false);
                return;
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (m_buffer.size() < headEnd + 4 + length)
                return;
            request.body = m_buffer.mid(headEnd + 4, length);
            QElapsedTimer clock;
            clock.start();
            request.receivedMs = clock.msecsSinceReference();
            request.receivedAt = QDateTime::currentDateTimeUtc();
            m_buffer.remove(0, headEnd + 4 + length);
            if (request.target.startsWith('/')) {
                request.path = request.target;
            } else {
                // A proxy client sends the whole address.
                request.path = QUrl::fromEncoded(request.target).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
                if (!request.path.startsWith('/'))
                    request.path.prepend('/');
            }

            const QByteArray connectionHeader = request.header("Connection").toLower();
            const bool keepAlive = request.version == "HTTP/1.1" ? !connectionHeader.contains("close")
                                                                 : connectionHeader.contains("keep-alive");
            const HttpReply reply = m_server->record(request);
            m_answering = true;
            const bool head = request.method == "HEAD";
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, this,
                                   [this, reply, keepAlive, head] { answer(reply, keepAlive, head); });
            else
                answer(reply, keepAlive, head);
        }
    }

    void answer(const HttpReply& reply, bool keepAlive, bool head)
    {
        if (reply.fault == HttpReply::Fault::CloseWithoutAnswer) {
            m_answering = false;
            m_socket->disconnectFromHost();
            return;
        }
        const bool truncated = reply.fault == HttpReply::Fault::TruncatedBody;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto& [key, value] : reply.headers) {
            if (!(truncated && key.compare("Content-Length", Qt::CaseInsensitive) == 0))
                out += key + ": " + value + "\r\n";
        }
        const bool chunked = reply.chunked && reply.streamBytes != 0;
        const bool streamed = reply.streamBytes > 0 || reply.trickleMs > 0 || chunked;
        const qint64 length = reply.streamBytes > 0 ? reply.streamBytes : reply.body.size();
        if (chunked)
            out += "Transfer-Encoding: chunked\r\n";
        else if (reply.announceLength && (truncated || !hasHeader(reply.headers, "Content-Length")))
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        // Without a length and without chunks, the body ends with the connection.
        const bool endsWithClose = !reply.announceLength && !chunked;
        if (!keepAlive || truncated || streamed || endsWithClose)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (!head && !streamed)
            out += truncated ? reply.body.left(reply.body.size() / 2) : reply.body;
        m_socket->write(out);
        if (!head && streamed) {
            stream(reply);
            return;
        }
        m_answering = false;
        if (!keepAlive || truncated || endsWithClose) {
            m_socket->disconnectFromHost();
            return;
        }
        if (!m_buffer.isEmpty())
            QTimer::singleShot(0, this, &HttpFixtureConnection::readRequests);
    }

    // The body of a streamed answer: a byte per tick, or chunks as fast as the client reads them.
    void stream(const HttpReply& reply)
    {
        if (reply.trickleMs > 0) {
            auto* tick = new QTimer(this);
            connect(tick, &QTimer::timeout, this, [this, tick, body = reply.body, sent = qsizetype(0)]() mutable {
                if (sent >= body.size()) {
                    tick->stop();
                    m_socket->disconnectFromHost();
                    return;
                }
                m_socket->write(body.mid(sent++, 1));
            });
            tick->start(reply.trickleMs);
            return;
        }
        // A small send buffer: what the kernel takes from the server is then little more than what
        // reached the client's side, so a count of bytes sent says what the client let in.
        m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        QByteArray chunk = reply.body.isEmpty() ? QByteArray("x") : reply.body;
        while (chunk.size() < 64 * 1024)
            chunk += chunk;
        m_streamLeft = reply.streamBytes;
        if (reply.chunked)
            chunk = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        m_chunk = chunk;
        m_endless = reply.chunked && reply.streamBytes < 0;
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
            m_server->m_bodyBytesSent += std::min(written, m_queued);
            m_queued -= std::min(written, m_queued);
            feed();
        });
        m_queued = 0;
        feed();
    }

    void feed()
    {
        while ((m_endless || m_streamLeft > 0) && m_socket->bytesToWrite() < 1024 * 1024) {
            const qint64 n = m_endless ? m_chunk.size() : std::min<qint64>(m_streamLeft, m_chunk.size());
            m_socket->write(m_chunk.constData(), n);
            m_queued += n;
            if (!m_endless)
                m_streamLeft -= n;
        }
        if (!m_endless && m_streamLeft == 0 && m_socket->bytesToWrite() == 0)
            m_socket->disconnectFromHost();
    }

    HttpFixtureServer* m_server;
    QTcpSocket* m_socket;
    int m_number;
    qint64 m_streamLeft = -1;
    qint64 m_queued = 0; // body bytes written to the socket and not yet taken by the kernel
    bool m_endless = false;
    QByteArray m_chunk;
    QByteArray m_buffer;
    bool m_answering = false;
};

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpReply HttpReply::ok(const QByteArray& body, const QByteArray& contentType)
{
    return HttpReply{200, {{"Content-Type", contentType}}, body, 0, Fault::None};
}

HttpReply HttpReply::streamed(const QByteArray& pattern, qint64 bytes, bool announceLength)
{
    HttpReply reply = ok(pattern, "application/octet-stream");
    reply.streamBytes = bytes;
    reply.announceLength = announceLength;
    return reply;
}

HttpReply HttpReply::endlessChunks(const QByteArray& pattern)
{
    HttpReply reply = ok(pattern, "application/octet-stream");
    reply.streamBytes = -1;
    reply.chunked = true;
    reply.announceLength = false;
    return reply;
}

HttpReply HttpReply::trickled(const QByteArray& body, int ms)
{
    HttpReply reply = ok(body);
    reply.trickleMs = ms;
    return reply;
}

HttpFixtureServer::HttpFixtureServer(QObject* parent)
    : HttpFixtureServer(QHostAddress(QHostAddress::LocalHost), parent)
{
}

HttpFixtureServer::HttpFixtureServer(const QHostAddress& address, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_fallback{404, {{"Content-Type", "text/plain"}}, "not found", 0, HttpReply::Fault::None}
    , m_address(address)
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            new HttpFixtureConnection(this, socket, ++m_connections);
    });
    m_server->listen(address, 0);
}

HttpFixtureServer::~HttpFixtureServer() = default;

bool HttpFixtureServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpFixtureServer::port() const
{
    return m_server->serverPort();
}

QString HttpFixtureServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(port());
}

QUrl HttpFixtureServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void HttpFixtureServer::on(const QByteArray& method, const QString& target, const HttpReply& reply)
{
    m_replies.insert({method, target.toUtf8()}, {reply});
}

void HttpFixtureServer::onSequence(const QByteArray& method, const QString& target, const QList<HttpReply>& replies)
{
    if (!replies.isEmpty())
        m_replies.insert({method, target.toUtf8()}, replies);
}

void HttpFixtureServer::setFallback(const HttpReply& reply)
{
    m_fallback = reply;
}

bool HttpFixtureServer::waitForRequests(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

bool HttpFixtureServer::waitForAbandonedRequests(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_abandoned >= count; }, timeoutMs);
}

HttpReply HttpFixtureServer::record(const HttpRequest& request)
{
    m_requests.append(request);
    const qsizetype query = request.path.indexOf('?');
    for (const QByteArray& key :
         {request.target, request.path, request.path.left(query < 0 ? request.path.size() : query)}) {
        const auto it = m_replies.find({request.method, key});
        if (it != m_replies.end())
            return it->size() > 1 ? it->takeFirst() : it->first();
    }
    return m_fallback;
}

} // namespace cvxTest
