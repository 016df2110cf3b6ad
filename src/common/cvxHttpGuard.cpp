#include "cvxHttpGuard.h"

#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

int defaultPort(const QUrl& url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// From http to https on the same host: a secret only gains protection. The port stays, or goes from
// http's default to https's.
bool upgradedOrigin(const QUrl& from, const QUrl& to)
{
    if (from.scheme().compare(u"http", Qt::CaseInsensitive) != 0 ||
        to.scheme().compare(u"https", Qt::CaseInsensitive) != 0 ||
        from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int fromPort = from.port(80);
    const int toPort = to.port(443);
    return toPort == fromPort || (fromPort == 80 && toPort == 443);
}

// Errors that only say the server answered with an error status: the answer itself came whole. The
// same numbers also tell of an answer whose content could not be read, such as a compressed body the
// network layer refused to unpack; then the status itself is no error.
bool isStatusOnly(QNetworkReply::NetworkError error, int status)
{
    return status >= 400 &&
           ((error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
            (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError));
}

bool isContentError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
}

} // namespace

cvxHttpGuard::Rules cvxHttpGuard::ForKind(Kind kind, bool carriesSecret)
{
    constexpr qint64 MB = 1024 * 1024;
    // Each bound leaves room for the largest answer of its kind.
    switch (kind) {
    case Kind::Page:
        return {carriesSecret, 16 * MB, kSilenceMs, 180000};
    case Kind::Picture:
        return {carriesSecret, 16 * MB, kSilenceMs, 180000};
    case Kind::Script:
        return {carriesSecret, 2 * MB, kSilenceMs, 120000};
    case Kind::Catalogue:
        return {carriesSecret, 64 * MB, kSilenceMs, 600000};
    }
    return {carriesSecret, 16 * MB, kSilenceMs, 180000};
}

void cvxHttpGuard::Prepare(QNetworkRequest& request, const Rules& rules)
{
    request.setTransferTimeout(rules.silenceMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

cvxHttpGuard* cvxHttpGuard::Watch(QNetworkReply* reply, const Rules& rules, const Outgoing& sent)
{
    QElapsedTimer started;
    started.start();
    return new cvxHttpGuard(reply, rules, sent, reply->url(), {reply->url()}, started);
}

cvxHttpGuard::cvxHttpGuard(QNetworkReply* reply, const Rules& rules, const Outgoing& sent, const QUrl& origin,
                           const QList<QUrl>& chain, const QElapsedTimer& started)
    : QObject(reply)
    , m_reply(reply)
    , m_rules(rules)
    , m_origin(origin)
    , m_method(sent.method)
    , m_body(sent.body)
    , m_hasBody(sent.hasBody)
    , m_chain(chain)
    , m_started(started)
    , m_total(new QTimer(this))
{
    connect(reply, &QNetworkReply::metaDataChanged, this, &cvxHttpGuard::onMetaData);
    connect(reply, &QNetworkReply::finished, m_total, &QTimer::stop);
    m_total->setSingleShot(true);
    connect(m_total, &QTimer::timeout, this, &cvxHttpGuard::refuseTotalTime);
    if (m_rules.totalMs > 0)
        m_total->start(int(std::max<qint64>(0, m_rules.totalMs - m_started.elapsed())));
}

void cvxHttpGuard::Cancel()
{
    m_cancelled = true;
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

QNetworkReply* cvxHttpGuard::reply() const
{
    return m_reply;
}

bool cvxHttpGuard::IsRedirect() const
{
    if (!m_reply)
        return false;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
           m_reply->hasRawHeader("Location");
}

std::optional<cvxHttpGuard::Outgoing> cvxHttpGuard::NextRequest()
{
    if (!m_refusal.isEmpty() || m_cancelled || !IsRedirect() || m_reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    const QUrl target = m_reply->url().resolved(QUrl::fromEncoded(m_reply->rawHeader("Location")));
    if (m_chain.size() > kMaxRedirects) {
        // Some sites send a request back to an address once, to set a cookie: only a chain past the
        // bound is judged, and told as a loop when it came back to an address.
        const bool loop =
            m_chain.contains(target) || QSet<QUrl>(m_chain.begin(), m_chain.end()).size() < m_chain.size();
        refuse(QNetworkReply::TooManyRedirectsError,
               loop ? tr("Too many redirects: the server sends the request round in a loop")
                    : tr("Too many redirects: more than %1 without reaching an answer").arg(kMaxRedirects));
        return std::nullopt;
    }
    if (!IsWebAddress(target)) {
        refuse(QNetworkReply::ProtocolUnknownError,
               tr("Redirect to an address other than http or https refused: %1").arg(Printable(target)));
        return std::nullopt;
    }
    if (m_rules.carriesSecret && !sameOrigin(target, m_origin) && !upgradedOrigin(m_origin, target)) {
        refuse(QNetworkReply::InsecureRedirectError,
               tr("Redirect to another server refused: %1").arg(Printable(target)));
        return std::nullopt;
    }
    if (m_rules.totalMs > 0 && m_started.elapsed() >= m_rules.totalMs) {
        refuseTotalTime();
        return std::nullopt;
    }

    Outgoing next{m_reply->request(), m_method, m_body, m_hasBody};
    next.request.setUrl(target);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 307 and 308 send the same request again; the others become a GET, as browsers do.
    if (status != 307 && status != 308 && m_method != "HEAD") {
        next.method = "GET";
        next.body.clear();
        next.hasBody = false;
        next.request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    next.request.setAttribute(QNetworkRequest::CustomVerbAttribute, QVariant());
    // The network layer gave the first request the length of its body; the next gets its own.
    next.request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
    return next;
}

cvxHttpGuard* cvxHttpGuard::Follow(QNetworkReply* next, const Outgoing& sent) const
{
    return new cvxHttpGuard(next, m_rules, sent, m_origin, m_chain + QList<QUrl>{next->url()}, m_started);
}

void cvxHttpGuard::onMetaData()
{
    if (!m_reply || IsRedirect())
        return;
    // A declared length past the bound is refused before any of the body is read.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (m_rules.maxBytes > 0 && length.isValid() && length.toLongLong() > m_rules.maxBytes)
        (void)Accept(length.toLongLong());
}

bool cvxHttpGuard::Accept(qint64 bytes)
{
    if (m_rules.maxBytes > 0 && bytes > m_rules.maxBytes)
        refuse(QNetworkReply::UnknownContentError,
               tr("The answer is too large (more than %1)").arg(SizeText(m_rules.maxBytes)));
    return m_refusal.isEmpty();
}

void cvxHttpGuard::Unreadable(const QString& why)
{
    refuse(QNetworkReply::UnknownContentError, unreadableText(why));
}

QString cvxHttpGuard::unreadableText(const QString& why)
{
    return tr("The server's answer could not be read: %1").arg(why);
}

void cvxHttpGuard::refuse(qint64 code, const QString& message)
{
    if (!m_refusal.isEmpty() || m_cancelled)
        return;
    m_refusal = {code, {}, message, {}};
    m_total->stop();
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void cvxHttpGuard::refuseTotalTime()
{
    refuse(QNetworkReply::TimeoutError,
           tr("The answer did not come in full within %1 s").arg(QLocale().toString(m_rules.totalMs / 1000.0)));
}

cvxError cvxHttpGuard::Failure() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    if (!m_reply)
        return {};
    const QNetworkReply::NetworkError error = m_reply->error();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An interim status is no answer.
    if (error == QNetworkReply::NoError && status > 0 && status < 200)
        return {QNetworkReply::ProtocolFailure, {}, tr("The server sent no answer"), {}};
    if (error == QNetworkReply::NoError || isStatusOnly(error, status))
        return {};
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        if (m_cancelled)
            return {error, {}, tr("Transfer stopped"), {}};
        // Nobody else cancels a watched reply: the network layer ended it for its silence.
        [[fallthrough]];
    case QNetworkReply::TimeoutError:
        return {QNetworkReply::TimeoutError,
                {},
                tr("No answer from the server for %1 s").arg(QLocale().toString(m_rules.silenceMs / 1000.0)),
                {}};
    default:
        break;
    }
    // The answer came but its content can't be read: never a whole answer, however its status reads.
    if (status > 0 && isContentError(error)) {
        const QString why = m_reply->errorString();
        return {error, {}, unreadableText(why.isEmpty() ? tr("network error %1").arg(int(error)) : why), {}};
    }
    return {error, {}, m_reply->errorString(), {}};
}

QString cvxHttpGuard::Printable(const QUrl& url)
{
    // Read as an address, a password typed with a '/' may still be taken for a port and a path.
    if (url.isValid())
        return Printable(url.toString(QUrl::RemoveUserInfo));
    // Qt keeps the text of an address it could not read only in its error message, quoted, before
    // the parts it read: the text is the quoted piece that, read again, fails the same way.
    const QString error = url.errorString();
    const QLatin1String mark("; source was \"");
    const qsizetype start = error.indexOf(mark);
    if (start < 0)
        return {};
    const qsizetype from = start + mark.size();
    const QLatin1String close("\";");
    for (qsizetype end = error.indexOf(close, from); end >= 0; end = error.indexOf(close, end + 1)) {
        const QString given = error.mid(from, end - from);
        if (QUrl(given).errorString() == error)
            return Printable(given);
    }
    // Never the message itself, which holds the parts Qt read, the login among them.
    const qsizetype end = error.indexOf(close, from);
    return Printable(error.mid(from, end < 0 ? -1 : end - from));
}

namespace {

// Where an address typed as text holds its parts. Nothing is taken for granted of the text: a
// password may hold '/', '?', '#' or '@' unencoded, so that the login runs to the last '@' after the
// scheme, and the host begins there; without "//", the whole text may be an authority.
struct AddressParts
{
    qsizetype authority = 0; // where the login or the host begins
    qsizetype host = 0;      // where the host begins
    qsizetype end = 0;       // where the query or the fragment begins, or the text's end
};

AddressParts addressParts(const QString& address)
{
    AddressParts parts;
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        parts.authority = scheme + 3;
    else if (address.startsWith(QLatin1String("//")))
        parts.authority = 2;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    parts.host = at >= parts.authority ? at + 1 : parts.authority;
    parts.end = address.size();
    for (const QChar mark : {QLatin1Char('?'), QLatin1Char('#')}) {
        if (const qsizetype cut = address.indexOf(mark, parts.host); cut >= 0)
            parts.end = std::min(parts.end, cut);
    }
    return parts;
}

} // namespace

QString cvxHttpGuard::Printable(const QString& address)
{
    const AddressParts parts = addressParts(address);
    return address.left(parts.authority) + address.mid(parts.host, parts.end - parts.host);
}

bool cvxHttpGuard::HoldsSecret(const QString& address)
{
    const AddressParts parts = addressParts(address);
    return parts.host > parts.authority || parts.end < address.size();
}

bool cvxHttpGuard::IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QString cvxHttpGuard::SizeText(qint64 bytes)
{
    constexpr qint64 MB = 1024 * 1024;
    if (bytes >= MB)
        return tr("%1 MB").arg(QLocale().toString(double(bytes) / MB, 'g', 3));
    return tr("%1 KB").arg(QLocale().toString(double(bytes) / 1024, 'g', 3));
}
