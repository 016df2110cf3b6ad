#include "cvxHttpSender.h"

#include "cvxFichierDeTravail.h"
#include "cvxHttpInflater.h"

#include <QAuthenticator>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// The encodings asked for, which the sender unpacks itself.
constexpr char kAcceptEncoding[] = "gzip, deflate";

QByteArray headerIn(const QList<QNetworkReply::RawHeaderPair>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A request may carry a secret when its address has a login or it has a header other than those
// that only say how to answer: a script may send its key under any name.
bool holdsCredentials(const QNetworkRequest& request)
{
    if (!request.url().userInfo().isEmpty())
        return true;
    static const QByteArrayList kHarmless = {"User-Agent",      "Referer",         "Accept",        "Accept-Charset",
                                             "Accept-Encoding", "Accept-Language", "Cache-Control", "Pragma",
                                             "Content-Type",    "Content-Length"};
    const QList<QByteArray> names = request.rawHeaderList();
    return std::any_of(names.begin(), names.end(), [](const QByteArray& name) {
        return std::none_of(kHarmless.begin(), kHarmless.end(),
                            [&name](const QByteArray& h) { return h.compare(name, Qt::CaseInsensitive) == 0; });
    });
}

bool allDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number of min to max digits; -1 when it is none.
int digits(const QByteArray& text, qsizetype min, qsizetype max)
{
    return text.size() >= min && text.size() <= max && allDigits(text) ? text.toInt() : -1;
}

// A date in one of the three forms of HTTP, always GMT: IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT",
// RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT", asctime "Sun Nov  6 08:49:37 1994". Invalid otherwise.
QDateTime httpDate(const QByteArray& value, const QDateTime& now)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto month = [](const QByteArray& name) {
        for (int i = 0; i < 12; ++i) {
            if (name == kMonths[i])
                return i + 1;
        }
        return -1;
    };
    const QByteArrayList parts = value.simplified().split(' ');
    int day = -1;
    int mon = -1;
    int year = -1;
    QByteArray time;
    if (parts.size() == 6 && parts[0].endsWith(',') && parts[5] == "GMT") {
        day = digits(parts[1], 1, 2);
        mon = month(parts[2]);
        year = digits(parts[3], 4, 4);
        time = parts[4];
    } else if (parts.size() == 4 && parts[0].endsWith(',') && parts[3] == "GMT") {
        const QByteArrayList date = parts[1].split('-');
        if (date.size() != 3)
            return {};
        day = digits(date[0], 1, 2);
        mon = month(date[1]);
        // A two-digit year more than 50 years ahead is the last one of those digits gone by.
        const int yy = digits(date[2], 2, 2);
        const int thisYear = now.toUTC().date().year();
        year = yy < 0 ? -1 : thisYear / 100 * 100 + yy;
        if (year > thisYear + 50)
            year -= 100;
        time = parts[2];
    } else if (parts.size() == 5 && !parts[0].endsWith(',')) {
        mon = month(parts[1]);
        day = digits(parts[2], 1, 2);
        time = parts[3];
        year = digits(parts[4], 4, 4);
    } else {
        return {};
    }
    const QByteArrayList hms = time.split(':');
    if (hms.size() != 3 || day < 0 || mon < 0 || year < 0)
        return {};
    const QDate date(year, mon, day);
    const QTime clock(digits(hms[0], 2, 2), digits(hms[1], 2, 2), digits(hms[2], 2, 2));
    if (!date.isValid() || !clock.isValid())
        return {};
    return QDateTime(date, clock, Qt::UTC);
}

// How long a Retry-After asks to wait, to the millisecond of a date; -1 for no wait that can be kept.
qint64 retryAfterMs(const QByteArray& value, const QDateTime& now)
{
    const QByteArray text = value.trimmed();
    if (allDigits(text)) {
        // Past what an int holds, a wait is as long as one: too long to keep anyway.
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        return (ok ? std::min<qint64>(seconds, std::numeric_limits<int>::max()) : std::numeric_limits<int>::max()) *
               1000;
    }
    const QDateTime date = httpDate(text, now);
    if (!date.isValid())
        return -1;
    return std::max<qint64>(0, now.msecsTo(date));
}

// A second begun counts whole, so that a wait told or bounded in seconds is never shorter.
qint64 wholeSeconds(qint64 ms)
{
    return ms < 0 ? -1 : (ms + 999) / 1000;
}

// Why a compressed body can't be read.
QString unreadable(const cvxHttpInflater& inflater)
{
    const QString encoding = QString::fromLatin1(inflater.Encoding());
    return inflater.IsKnownEncoding()
               ? cvxHttpSender::tr("the %1 data is damaged").arg(encoding)
               : cvxHttpSender::tr("it came in the encoding %1, which the program does not read").arg(encoding);
}

} // namespace

QByteArray cvxHttpSender::Answer::header(const QByteArray& name) const
{
    return headerIn(headers, name);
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

QNetworkProxy cvxHttpSender::ProxyOf(bool use, const QString& field, qint64 port)
{
    if (!use)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, {}, quint16(port > 0 && port <= 65535 ? port : 0));
    const QString text = field.trimmed();
    // A scheme typed with one slash or three ("http:/host") is a scheme all the same: what follows
    // is the proxy's name, which was taken for a host "http".
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:/+"));
    const QRegularExpressionMatch typed = scheme.match(text);
    const QString address = QStringLiteral("http://") + (typed.hasMatch() ? text.mid(typed.capturedLength()) : text);
    const QUrl url(address);
    if (text.isEmpty())
        return proxy;
    if (url.isValid() && !url.host().isEmpty()) {
        proxy.setHostName(url.host());
        proxy.setUser(url.userName(QUrl::FullyDecoded));
        proxy.setPassword(url.password(QUrl::FullyDecoded));
        if (proxy.port() == 0 && url.port() > 0)
            proxy.setPort(quint16(url.port()));
    } else {
        // Nothing tells where a login ends in a name Qt can't read: only what can be its host is kept.
        const QString shown = cvxHttpGuard::Printable(address);
        proxy.setHostName(shown.mid(shown.indexOf(QLatin1String("//")) + 2));
    }
    return proxy;
}

QString cvxHttpSender::ProxyName(const QNetworkProxy& proxy)
{
    const QString host =
        proxy.hostName().contains(QLatin1Char(':')) ? u'[' + proxy.hostName() + u']' : proxy.hostName();
    return proxy.port() > 0 ? host + u':' + QString::number(proxy.port()) : host;
}

qint64 cvxHttpSender::RetryAfterSeconds(const QByteArray& value, const QDateTime& now)
{
    return wholeSeconds(retryAfterMs(value, now));
}

void cvxHttpSender::Send(const Request& request)
{
    Drop();
    m_request = request;
    m_request.rules.carriesSecret = request.rules.carriesSecret || holdsCredentials(request.request);
    m_retried = false;
    m_headers.clear();
    const QUrl address = request.request.url();
    if (!cvxHttpGuard::IsWebAddress(address)) {
        finishLater({QNetworkReply::ProtocolUnknownError,
                     {},
                     tr("Only http and https addresses can be requested: %1").arg(cvxHttpGuard::Printable(address)),
                     {}});
        return;
    }
    startReply();
}

void cvxHttpSender::Refuse(const cvxError& failure)
{
    Drop();
    m_headers.clear();
    finishLater(failure);
}

void cvxHttpSender::startReply()
{
    m_page.clear();
    m_writeFailed = false;
    if (!m_request.file.isEmpty()) {
        m_file = std::make_unique<cvxFichierDeTravail>();
        // A download is a file of the program's own: a link standing at its name is replaced, and
        // what it names is never written.
        if (const cvxError opened =
                m_file->Ouvrir(m_request.file, cvxFichierDeTravail::Mode::Seul, cvxFichierDeTravail::Lien::Remplacer)) {
            m_file.reset();
            finishLater({0, {}, opened.detail, {}}, Fault::File);
            return;
        }
    }
    QNetworkRequest request = m_request.request;
    cvxHttpGuard::Prepare(request, m_request.rules);
    const cvxHttpGuard::Outgoing sent{request, m_request.method, m_request.body, m_request.hasBody};
    attach(cvxHttpGuard::Watch(post(sent), m_request.rules, sent));
}

QNetworkReply* cvxHttpSender::post(const cvxHttpGuard::Outgoing& sent)
{
    // Asked for by name, the encodings come as sent: the network layer unpacks only those it asked
    // for itself, and then drops the length and takes a cut stream for a whole one.
    QNetworkRequest request = sent.request;
    request.setRawHeader("Accept-Encoding", kAcceptEncoding);
    if (sent.hasBody)
        return m_manager->sendCustomRequest(request, sent.method, sent.body);
    if (sent.method == "GET")
        return m_manager->get(request);
    if (sent.method == "HEAD")
        return m_manager->head(request);
    return m_manager->sendCustomRequest(request, sent.method);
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
    m_kept = 0;
    m_inflater.reset();
    m_loginAsked = false;
    // A redirect's own headers, body and progress are no answer's.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, guard] {
        if (reply != m_reply || guard->IsRedirect())
            return;
        m_headers = reply->rawHeaderPairs();
        if (!m_inflater)
            m_inflater = std::make_shared<cvxHttpInflater>(headerIn(m_headers, "Content-Encoding"));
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
        if (!m_inflater)
            m_inflater = std::make_shared<cvxHttpInflater>(QByteArray());
        // Past the bound the guard ends the transfer inside Feed, and the answer with it: the
        // inflater lives on until Feed has returned.
        const std::shared_ptr<cvxHttpInflater> inflater = m_inflater;
        if (!inflater->Feed(bytes, [this](const QByteArray& piece) { return keep(piece); })) {
            if (inflater->IsDamaged() && m_guard)
                m_guard->Unreadable(unreadable(*inflater));
            return;
        }
    }
}

bool cvxHttpSender::keep(const QByteArray& piece)
{
    // Unpacked, the answer is held to the same bound: a bomb ends as it passes it.
    m_kept += piece.size();
    if (!m_guard->Accept(m_kept))
        return false;
    if (m_file) {
        if (m_file->Fichier().write(piece) != piece.size())
            m_writeFailed = true;
    } else {
        m_page.append(piece);
    }
    return true;
}

void cvxHttpSender::onFinished(QNetworkReply* reply)
{
    if (reply != m_reply || !m_guard)
        return;
    cvxHttpGuard* guard = m_guard;
    if (const std::optional<cvxHttpGuard::Outgoing> next = guard->NextRequest()) {
        reply->disconnect(this);
        reply->deleteLater();
        attach(guard->Follow(post(*next), *next));
        return;
    }
    read();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    answer.url = reply->url();
    answer.headers = reply->rawHeaderPairs();
    m_headers = answer.headers;
    // These have no body whatever their headers say; any other answer's body is judged as sent.
    const bool bodyless = m_request.method == "HEAD" || answer.status == 204 || answer.status == 304;
    // With no byte, a body in an encoding not read here was never looked at.
    if (!bodyless && m_inflater && !m_inflater->IsKnownEncoding())
        guard->Unreadable(unreadable(*m_inflater));
    answer.failure = guard->Failure();
    // Through a proxy, the name that does not resolve and the port that refuses are the proxy's,
    // whatever host the network layer names.
    const QNetworkProxy::ProxyType through = m_manager->proxy().type();
    if (through == QNetworkProxy::HttpProxy || through == QNetworkProxy::Socks5Proxy) {
        const QString proxy = ProxyName(m_manager->proxy());
        const qint64 code = answer.failure.code;
        if (code == QNetworkReply::HostNotFoundError || code == QNetworkReply::ProxyNotFoundError)
            answer.failure = {QNetworkReply::ProxyNotFoundError, {}, tr("Proxy %1 not found").arg(proxy), {}};
        else if (code == QNetworkReply::ConnectionRefusedError || code == QNetworkReply::ProxyConnectionRefusedError)
            answer.failure = {
                QNetworkReply::ProxyConnectionRefusedError, {}, tr("Proxy %1 refused the connection").arg(proxy), {}};
        // Nothing came back at all: the proxy is the one that was silent.
        else if (guard->EndedSilent() && answer.status == 0)
            answer.failure = {QNetworkReply::ProxyTimeoutError,
                              {},
                              tr("No answer from proxy %1 for %2 s")
                                  .arg(proxy, QLocale().toString(m_request.rules.silenceMs / 1000.0)),
                              {}};
    }
    if (!answer.failure.isEmpty())
        answer.fault = Fault::Transfer;
    // Told as the network layer tells an answer cut before its length.
    const auto incomplete = [&answer](const QString& message) {
        answer.failure = {QNetworkReply::RemoteHostClosedError, {}, message, {}};
        answer.fault = Fault::Incomplete;
    };
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (answer.failure.isEmpty() && !bodyless && length.isValid() && length.toLongLong() != m_read)
        incomplete(tr("Incomplete answer: %1 of %2 bytes").arg(m_read).arg(length.toLongLong()));
    // An answer marked as compressed with no byte has no stream: it is no empty answer.
    if (answer.failure.isEmpty() && !bodyless && m_inflater && m_inflater->IsCut()) {
        const QString encoding = QString::fromLatin1(m_inflater->Encoding());
        incomplete(m_read == 0 ? tr("Incomplete answer: no %1 data came").arg(encoding)
                               : tr("Incomplete answer: the %1 data stops before its end").arg(encoding));
    }

    if (answer.failure.isEmpty() && answer.status == 429 && m_request.retryAfterMaxS > 0 && !m_retried) {
        const qint64 ms = retryAfterMs(answer.header("Retry-After"), m_clock.now());
        const qint64 seconds = wholeSeconds(ms);
        if (ms >= 0 && seconds <= m_request.retryAfterMaxS) {
            m_retried = true;
            releaseReply();
            // At least the time asked, counted from the answer that asked for it, to the millisecond
            // of a date. Running before it is told, so that a listener that drops the request ends
            // the wait too.
            m_waitEnd = QDeadlineTimer(ms, Qt::PreciseTimer);
            m_wait->start(int(ms));
            emit waiting(seconds);
            return;
        }
    }

    if (answer.failure.isEmpty() && m_file) {
        QFile& file = m_file->Fichier();
        if (m_writeFailed || !file.flush()) {
            answer.failure = {0, {}, file.errorString(), {}};
            answer.fault = Fault::File;
        } else if (m_request.acceptFile) {
            if (const QString refused = m_request.acceptFile(answer.status, m_file->Chemin()); !refused.isEmpty()) {
                answer.failure = {0, {}, refused, {}};
                answer.fault = Fault::FileRefused;
            }
        }
        if (answer.failure.isEmpty()) {
            if (const cvxError placed = m_file->Remplacer()) {
                answer.failure = {0, {}, placed.detail, {}};
                answer.fault = Fault::File;
            }
        }
    }
    if (answer.failure.isEmpty() && !m_file) {
        answer.body.reserve(m_kept);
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

void cvxHttpSender::finishLater(const cvxError& failure, Fault fault)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, failure, fault] {
            if (generation != m_generation)
                return;
            Answer answer;
            answer.failure = failure;
            answer.fault = fault;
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
    m_inflater.reset();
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
    return headerIn(m_headers, name);
}
