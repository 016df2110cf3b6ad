#include "cvxHttpSender.h"

#include "cvxFichierDeTravail.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>

#include <algorithm>

QByteArray cvxHttpSender::Answer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

cvxHttpSender::cvxHttpSender(QObject* parent, cvxClock clock)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_wait(new QTimer(this))
    , m_clock(std::move(clock))
{
    qRegisterMetaType<cvxHttpSender::Answer>();
    // A coarse timer may fire a twentieth early: a retry before its time meets a second 429.
    m_wait->setSingleShot(true);
    m_wait->setTimerType(Qt::PreciseTimer);
    connect(m_wait, &QTimer::timeout, this, [this] {
        if (!m_waitEnd.hasExpired()) {
            m_wait->start(int(std::max<qint64>(1, m_waitEnd.remainingTime())));
            return;
        }
        startReply();
    });
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                if (reply != m_reply || m_loginAsked)
                    return;
                m_loginAsked = true;
                emit authenticationRequired(authenticator);
            });
}

cvxHttpSender::~cvxHttpSender()
{
    Drop();
}

void cvxHttpSender::setProxy(const QNetworkProxy& proxy)
{
    m_manager->setProxy(proxy);
}

bool cvxHttpSender::HoldsCredentials(const QNetworkRequest& request)
{
    if (!request.url().userInfo().isEmpty())
        return true;
    // A script may send its key under any name: every header but those that say how to answer is
    // taken for a secret.
    static const QByteArrayList kHarmless = {"User-Agent",      "Referer",         "Accept",        "Accept-Charset",
                                             "Accept-Encoding", "Accept-Language", "Cache-Control", "Pragma",
                                             "Content-Type",    "Content-Length"};
    for (const QByteArray& name : request.rawHeaderList()) {
        const bool harmless = std::any_of(kHarmless.begin(), kHarmless.end(), [&name](const QByteArray& h) {
            return h.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!harmless)
            return true;
    }
    return false;
}

qint64 cvxHttpSender::RetryAfterSeconds(const QByteArray& value, const QDateTime& now)
{
    bool number = false;
    const qint64 seconds = value.trimmed().toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : seconds;
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(value.trimmed()), Qt::RFC2822Date);
    if (!date.isValid())
        return -1;
    return std::max<qint64>(0, now.secsTo(date));
}

void cvxHttpSender::Send(const Request& request)
{
    Drop();
    m_request = request;
    m_retried = false;
    m_headers.clear();
    const QUrl address = request.request.url();
    if (!cvxHttpGuard::IsWebAddress(address)) {
        finishLater({QNetworkReply::ProtocolUnknownError,
                     {},
                     tr("Only http and https addresses can be requested: %1").arg(address.toString()),
                     {}});
        return;
    }
    startReply();
}

void cvxHttpSender::startReply()
{
    m_page.clear();
    m_read = 0;
    m_writeFailed = false;
    if (!m_request.file.isEmpty()) {
        m_file = std::make_unique<cvxFichierDeTravail>();
        if (const cvxError opened = m_file->Ouvrir(m_request.file)) {
            m_file.reset();
            finishLater({0, {}, opened.detail, {}});
            return;
        }
    }
    QNetworkRequest request = m_request.request;
    cvxHttpGuard::Prepare(request, m_request.rules);
    const QByteArray& method = m_request.method;
    QNetworkReply* reply = nullptr;
    if (m_request.hasBody)
        reply = m_manager->sendCustomRequest(request, method, m_request.body);
    else if (method == "GET")
        reply = m_manager->get(request);
    else if (method == "HEAD")
        reply = m_manager->head(request);
    else
        reply = m_manager->sendCustomRequest(request, method);
    attach(cvxHttpGuard::Watch(reply, m_request.rules, m_request.hasBody ? m_request.body : QByteArray()));
}

void cvxHttpSender::attach(cvxHttpGuard* guard)
{
    QNetworkReply* reply = guard->reply();
    // The network layer stops reading the socket while this much waits to be read: a bound checked
    // on what is read then holds what the transfer costs.
    reply->setReadBufferSize(kReadBufferBytes);
    m_reply = reply;
    m_guard = guard;
    m_read = 0;
    m_loginAsked = false;
    // A redirect's own headers, body and progress are no answer's.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, guard] {
        if (reply != m_reply || guard->IsRedirect())
            return;
        m_headers = reply->rawHeaderPairs();
        emit headersReceived(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this, &cvxHttpSender::read);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, guard](qint64 received, qint64 total) {
        if (reply == m_reply && !guard->IsRedirect())
            emit receiveProgress(received, total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        if (reply == m_reply)
            emit sendProgress(sent, total < 0 ? 0 : total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void cvxHttpSender::read()
{
    QNetworkReply* reply = m_reply;
    if (!reply || !reply->isOpen() || !m_guard)
        return;
    const bool redirect = m_guard->IsRedirect();
    while (reply->bytesAvailable() > 0) {
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty())
            break;
        m_read += bytes.size();
        // Past the bound the guard ends the transfer and nothing more is kept.
        if (!m_guard->Accept(m_read))
            return;
        if (redirect)
            continue;
        if (m_file) {
            if (m_file->Fichier().write(bytes) != bytes.size())
                m_writeFailed = true;
        } else {
            m_page.append(bytes);
        }
    }
}

void cvxHttpSender::onFinished(QNetworkReply* reply)
{
    if (reply != m_reply || !m_guard)
        return;
    cvxHttpGuard* guard = m_guard;
    if (cvxHttpGuard* next = guard->FollowRedirect()) {
        reply->disconnect(this);
        reply->deleteLater();
        attach(next);
        return;
    }
    read();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    answer.url = reply->url();
    answer.headers = reply->rawHeaderPairs();
    m_headers = answer.headers;
    answer.failure = guard->Failure();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (answer.failure.isEmpty() && m_request.method != "HEAD" && length.isValid() && length.toLongLong() != m_read)
        answer.failure = {
            kIncompleteAnswer, {}, tr("Incomplete answer: %1 of %2 bytes").arg(m_read).arg(length.toLongLong()), {}};

    if (answer.failure.isEmpty() && answer.status == 429 && m_request.retryAfterMaxS > 0 && !m_retried) {
        const qint64 seconds = RetryAfterSeconds(reply->rawHeader("Retry-After"), m_clock.now());
        if (seconds >= 0 && seconds <= m_request.retryAfterMaxS) {
            m_retried = true;
            releaseReply();
            // At least the time asked, counted from the answer that asked for it. Running before it
            // is told, so that a listener that drops the request ends the wait too.
            m_waitEnd = QDeadlineTimer(seconds * 1000, Qt::PreciseTimer);
            m_wait->start(int(seconds * 1000));
            emit waiting(seconds);
            return;
        }
    }

    if (answer.failure.isEmpty() && m_file) {
        QFile& file = m_file->Fichier();
        if (m_writeFailed || !file.flush()) {
            answer.failure = {0, {}, file.errorString(), {}};
        } else if (m_request.acceptFile) {
            if (const QString refused = m_request.acceptFile(answer.status, m_file->Chemin()); !refused.isEmpty())
                answer.failure = {kFileRefused, {}, refused, {}};
        }
        if (answer.failure.isEmpty()) {
            if (const cvxError placed = m_file->Remplacer())
                answer.failure = {0, {}, placed.detail, {}};
        }
    }
    if (answer.failure.isEmpty() && !m_file) {
        answer.body.reserve(m_read);
        while (!m_page.isEmpty())
            answer.body += m_page.takeFirst();
    }
    finish(answer);
}

void cvxHttpSender::finish(Answer answer)
{
    releaseReply();
    emit finished(answer);
}

void cvxHttpSender::finishLater(const cvxError& failure)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, failure] {
            if (generation != m_generation)
                return;
            Answer answer;
            answer.failure = failure;
            emit finished(answer);
        },
        Qt::QueuedConnection);
}

void cvxHttpSender::releaseReply()
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    m_guard = nullptr;
    m_file.reset(); // drops a working file that never took its target's place
    m_page.clear();
}

void cvxHttpSender::Drop()
{
    ++m_generation;
    m_wait->stop();
    releaseReply();
}

void cvxHttpSender::Cancel()
{
    if (m_wait->isActive()) {
        Drop();
        finishLater({QNetworkReply::OperationCanceledError, {}, tr("Transfer stopped"), {}});
        return;
    }
    if (m_guard)
        m_guard->Cancel();
}

bool cvxHttpSender::isBusy() const
{
    return m_reply != nullptr || m_wait->isActive();
}

QByteArray cvxHttpSender::responseHeader(const QByteArray& name) const
{
    if (m_reply)
        return m_reply->rawHeader(name);
    for (const auto& [key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
