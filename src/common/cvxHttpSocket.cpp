#include "cvxHttpSocket.h"

#include "cvxFichierDeTravail.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

cvxHttpSocket::cvxHttpSocket(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply*, QAuthenticator* authenticator) {
                emit AuthenticationRequired(authenticator ? authenticator->realm() : QString());
            });
}

cvxHttpSocket::~cvxHttpSocket()
{
    dropReply();
}

void cvxHttpSocket::ClearRequestHeaders()
{
    m_headers.clear();
}

void cvxHttpSocket::Disconnect()
{
    dropReply();
}

QString cvxHttpSocket::RequestHeader(const QString& name) const
{
    const QByteArray key = name.toUtf8().toLower();
    for (const auto& [header, value] : m_headers) {
        if (header.toLower() == key)
            return QString::fromUtf8(value);
    }
    return {};
}

void cvxHttpSocket::SetRequestHeader(const QString& name, const QString& value)
{
    const QByteArray key = name.toUtf8();
    for (auto& [header, stored] : m_headers) {
        if (header.compare(key, Qt::CaseInsensitive) == 0) {
            stored = value.toUtf8();
            return;
        }
    }
    m_headers.append({key, value.toUtf8()});
}

QString cvxHttpSocket::ResponseHeader(const QString& name) const
{
    return m_reply ? QString::fromUtf8(m_reply->rawHeader(name.toUtf8())) : QString();
}

void cvxHttpSocket::Send(const QString& method, const QString& url)
{
    start(method, url, {}, false);
}

void cvxHttpSocket::Send(const QString& method, const QString& url, const QString& file)
{
    start(method, url, file, true);
}

void cvxHttpSocket::SetRequestContent(const QByteArray& content, const QString& mimeType)
{
    m_content = content;
    m_contentType = mimeType.toUtf8();
    m_hasContent = true;
}

void cvxHttpSocket::setKind(cvxHttpGuard::Kind kind)
{
    const cvxHttpGuard::Rules rules = cvxHttpGuard::ForKind(kind, m_rules.redirects);
    m_rules.maxBytes = rules.maxBytes;
    m_rules.totalMs = rules.totalMs;
}

bool cvxHttpSocket::isBusy() const
{
    return m_reply != nullptr;
}

void cvxHttpSocket::Event_FileReceived(const QString& url, qint64 httpStatus, const QString& file)
{
    emit FileReceived(url, httpStatus, file);
}

void cvxHttpSocket::Event_PageReceived(const QString& url, qint64 httpStatus, const QByteArray& content)
{
    emit PageReceived(url, httpStatus, content);
}

void cvxHttpSocket::start(const QString& method, const QString& url, const QString& file, bool toFile)
{
    dropReply();
    const QByteArray content = m_content;
    const QByteArray contentType = m_contentType;
    const bool hasContent = m_hasContent;
    m_content.clear();
    m_contentType.clear();
    m_hasContent = false;

    const QUrl address(url, QUrl::StrictMode);
    if (!cvxHttpGuard::IsWebAddress(address)) {
        fail({0, {}, tr("Only http and https addresses can be requested: %1").arg(url), {}});
        return;
    }
    if (toFile && file.isEmpty()) {
        fail({0, {}, tr("No file to receive the answer"), {}});
        return;
    }

    QNetworkRequest request(address);
    for (const auto& [name, value] : m_headers)
        request.setRawHeader(name, value);
    if (hasContent && !contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    cvxHttpGuard::Rules rules = m_rules;
    if (m_totalMs > 0)
        rules.totalMs = m_totalMs;
    cvxHttpGuard::Prepare(request, rules);

    m_url = url;
    m_filePath = toFile ? file : QString();
    m_page.clear();
    m_written = 0;
    m_writeFailed = false;
    if (toFile) {
        m_file = std::make_unique<cvxFichierDeTravail>();
        if (const cvxError opened = m_file->Ouvrir(file)) {
            m_file.reset();
            fail({0, {}, opened.detail, {}});
            return;
        }
    }

    QNetworkReply* reply = hasContent ? m_manager->sendCustomRequest(request, method.toUtf8(), content)
                                      : m_manager->sendCustomRequest(request, method.toUtf8());
    attach(cvxHttpGuard::Watch(reply, rules, hasContent ? content : QByteArray()));
}

void cvxHttpSocket::attach(cvxHttpGuard* guard)
{
    QNetworkReply* reply = guard->reply();
    m_reply = reply;
    m_guard = guard;
    // A redirect's own headers, body and progress are no answer's.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, guard] {
        if (reply == m_reply && !guard->IsRedirect())
            emit HeadersReceived(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this, &cvxHttpSocket::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, guard](qint64 received, qint64 total) {
        if (reply == m_reply && !guard->IsRedirect())
            emit ReceiveProgress(received, total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        if (reply == m_reply)
            emit SendProgress(sent, total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::finished, this, &cvxHttpSocket::onFinished);
}

void cvxHttpSocket::fail(const cvxError& reason)
{
    // Reported from the event loop, never from inside the Send that failed.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit Error(reason); }, Qt::QueuedConnection);
}

void cvxHttpSocket::onReadyRead()
{
    if (!m_reply || !m_reply->isOpen())
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_guard && m_guard->IsRedirect())
        return;
    // Past the bound nothing more is kept; the guard ends the transfer.
    if (m_written + bytes.size() > m_rules.maxBytes)
        return;
    if (m_file) {
        if (m_file->Fichier().write(bytes) != bytes.size())
            m_writeFailed = true;
    } else {
        m_page += bytes;
    }
    m_written += bytes.size();
}

void cvxHttpSocket::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    if (cvxHttpGuard* next = m_guard ? m_guard->FollowRedirect() : nullptr) {
        reply->disconnect(this);
        reply->deleteLater();
        attach(next);
        return;
    }
    onReadyRead();
    const qint64 status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    cvxError reason = m_guard ? m_guard->Failure() : cvxError{};
    if (reason.isEmpty()) {
        if (length.isValid() && length.toLongLong() != m_written)
            reason.message = tr("Incomplete answer: %1 of %2 bytes").arg(m_written).arg(length.toLongLong());
        else if (m_writeFailed)
            reason.message = m_file->Fichier().errorString();
        else if (const cvxError placed = m_file ? m_file->Remplacer() : cvxError{})
            reason.message = placed.detail;
    }

    const QString url = m_url;
    const QString file = m_filePath;
    const QByteArray page = m_page;
    if (!reason.isEmpty()) {
        dropReply();
        emit Error(reason);
        return;
    }
    // Put in place above: the target now holds the whole answer.
    m_file.reset();
    m_reply = nullptr;
    reply->deleteLater();
    m_page.clear();
    if (file.isEmpty())
        Event_PageReceived(url, status, page);
    else
        Event_FileReceived(url, status, file);
}

void cvxHttpSocket::dropReply()
{
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_file.reset(); // drops the working file
    m_page.clear();
}
