/*
 * Turns calls made with strings into one cvxHttpSender request and its outcome into signals.
 * Headers, content, kind and times gather in members until either Send calls start, which builds
 * the request and hands it to the sender. The sender's finished signal leads to onFinished, which
 * reports by the address and file path that start stored. Content, its type and the secret mark
 * must therefore be set before each Send that needs them, while headers, kind and times stay.
 */
#include "cvxHttpSocket.h"

#include <QAuthenticator>
#include <QNetworkRequest>
#include <QUrl>

cvxHttpSocket::cvxHttpSocket(QObject* parent)
    : QObject(parent)
    , m_sender(new cvxHttpSender(this))
{
    connect(m_sender, &cvxHttpSender::authenticationRequired, this, [this](QAuthenticator* authenticator) {
        emit AuthenticationRequired(authenticator ? authenticator->realm() : QString());
    });
    connect(m_sender, &cvxHttpSender::headersReceived, this, &cvxHttpSocket::HeadersReceived);
    connect(m_sender, &cvxHttpSender::receiveProgress, this, &cvxHttpSocket::ReceiveProgress);
    connect(m_sender, &cvxHttpSender::sendProgress, this, &cvxHttpSocket::SendProgress);
    connect(m_sender, &cvxHttpSender::finished, this, &cvxHttpSocket::onFinished);
}

cvxHttpSocket::~cvxHttpSocket()
{
    // Ends a running transfer while this object's members still exist: the sender is a child,
    // deleted only later by QObject's destructor.
    m_sender->Drop();
}

void cvxHttpSocket::ClearRequestHeaders()
{
    m_headers.clear();
}

void cvxHttpSocket::Disconnect()
{
    m_sender->Drop();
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
        // Keeps one entry per name whatever its case: setting "Accept" and then "ACCEPT" leaves
        // one header, spelled "Accept", with the second value.
        if (header.compare(key, Qt::CaseInsensitive) == 0) {
            stored = value.toUtf8();
            return;
        }
    }
    m_headers.append({key, value.toUtf8()});
}

QString cvxHttpSocket::ResponseHeader(const QString& name) const
{
    return QString::fromUtf8(m_sender->responseHeader(name.toUtf8()));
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
    const cvxHttpGuard::Rules rules = cvxHttpGuard::ForKind(kind);
    // Copied field by field so that a silence time set by setTransferTimeout outlasts a change of
    // kind.
    m_rules.maxBytes = rules.maxBytes;
    m_rules.totalMs = rules.totalMs;
}

bool cvxHttpSocket::isBusy() const
{
    return m_sender->isBusy();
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
    cvxHttpSender::Request request;
    request.body = m_content;
    request.hasBody = m_hasContent;
    const QByteArray contentType = m_contentType;
    const bool secret = m_secret;
    // Cleared before the checks below, so a refused Send uses up the content and the secret mark
    // too.
    m_content.clear();
    m_contentType.clear();
    m_hasContent = false;
    m_secret = false;
    // May replace the values of a transfer still running: Refuse and Send both drop it without an
    // event, so onFinished can't pair them with its answer.
    m_url = url;
    m_filePath = toFile ? file : QString();

    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid()) {
        m_sender->Refuse({0, {}, tr("Not a valid address: %1").arg(cvxHttpGuard::Printable(url)), {}});
        return;
    }
    // An empty path means an answer in memory to the sender and to onFinished, so it can't stand
    // for a file.
    if (toFile && file.isEmpty()) {
        m_sender->Refuse({0, {}, tr("No file to receive the answer"), {}});
        return;
    }

    request.request = QNetworkRequest(address);
    for (const auto& [name, value] : m_headers)
        request.request.setRawHeader(name, value);
    // Set after the stored headers, so the content's type replaces a Content-Type among them.
    if (request.hasBody && !contentType.isEmpty())
        request.request.setRawHeader("Content-Type", contentType);
    request.method = method.toUtf8();
    request.rules = m_rules;
    // The sender adds a login or a header of the request's own.
    request.rules.carriesSecret = secret;
    // At 0 the kind's total time stands.
    if (m_totalMs > 0)
        request.rules.totalMs = m_totalMs;
    request.file = m_filePath;
    m_sender->Send(request);
}

void cvxHttpSocket::onFinished(const cvxHttpSender::Answer& answer)
{
    if (!answer.failure.isEmpty()) {
        emit Error(answer.failure);
        return;
    }
    if (m_filePath.isEmpty())
        Event_PageReceived(m_url, answer.status, answer.body);
    else
        Event_FileReceived(m_url, answer.status, m_filePath);
}
