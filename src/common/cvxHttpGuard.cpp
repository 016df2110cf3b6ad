#include "cvxHttpGuard.h"

#include "cvxPlainText.h"

#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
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

// How many ends of the quoted text in Qt's message on an address are tried.
constexpr int kSourceTries = 4;

// What Qt's message on an address it could not read puts after its quote of the text: its end, or
// the parts it read, each " name = \"".
bool partFollows(const QString& error, qsizetype at)
{
    if (at >= error.size())
        return true;
    if (error.at(at) != u' ')
        return false;
    static const QLatin1String parts[] = {
        QLatin1String(" scheme = \""),   QLatin1String(" userinfo = \""), QLatin1String(" host = \""),
        QLatin1String(" port = \""),     QLatin1String(" path = \""),     QLatin1String(" query = \""),
        QLatin1String(" fragment = \""),
    };
    const QStringView rest = QStringView(error).mid(at);
    return std::any_of(std::begin(parts), std::end(parts),
                       [rest](QLatin1String part) { return rest.startsWith(part); });
}

// What a line shows of an address at most: an outside server may name one of any length.
constexpr qsizetype kShownLength = 256;

QString bounded(const QString& shown)
{
    if (shown.size() <= kShownLength)
        return shown;
    const qsizetype cut = shown.at(kShownLength - 1).isHighSurrogate() ? kShownLength - 1 : kShownLength;
    return shown.left(cut) + QChar(0x2026);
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
    // Nobody else cancels a watched reply: the network layer ended it for its silence.
    if (EndedSilent())
        return {QNetworkReply::TimeoutError,
                {},
                tr("No answer from the server for %1 s").arg(QLocale().toString(m_rules.silenceMs / 1000.0)),
                {}};
    if (error == QNetworkReply::OperationCanceledError)
        return {error, {}, tr("Transfer stopped"), {}};
    // The answer came but its content can't be read: never a whole answer, however its status reads.
    if (status > 0 && isContentError(error)) {
        const QString why = m_reply->errorString();
        return {error, {}, unreadableText(why.isEmpty() ? tr("network error %1").arg(int(error)) : why), {}};
    }
    return {error, {}, m_reply->errorString(), {}};
}

bool cvxHttpGuard::EndedSilent() const
{
    if (!m_refusal.isEmpty() || !m_reply)
        return false;
    const QNetworkReply::NetworkError error = m_reply->error();
    return error == QNetworkReply::TimeoutError || (error == QNetworkReply::OperationCanceledError && !m_cancelled);
}

QString cvxHttpGuard::Printable(const QUrl& url)
{
    // Its text without the login Qt found, then cut as any address is: its query and fragment go.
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
    // The quote ends at a '";' that the message's end or a part Qt read follows. Only a few such ends
    // are read again, each in one pass: an address full of '";' costs a few reads of it, never one
    // for each.
    int tries = 0;
    for (qsizetype end = error.indexOf(close, from); end >= 0 && tries < kSourceTries;
         end = error.indexOf(close, end + 1)) {
        if (!partFollows(error, end + close.size()))
            continue;
        ++tries;
        const QString given = error.mid(from, end - from);
        if (QUrl(given).errorString() == error)
            return Printable(given);
    }
    // Never the message itself, which holds the parts Qt read, the login among them.
    const qsizetype end = error.indexOf(close, from);
    return Printable(error.mid(from, end < 0 ? -1 : end - from));
}

namespace {

// Where the authority begins: after a scheme's "//" at the very start, after a leading "//", or
// at the start, where the whole text up to its path may be an authority. A "://" further on (in a
// query, say) is no scheme.
qsizetype authorityStart(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QRegularExpressionMatch found = scheme.match(address);
    if (found.hasMatch())
        return found.capturedLength();
    return address.startsWith(QLatin1String("//")) ? 2 : 0;
}

qsizetype firstOf(const QString& address, qsizetype from, QLatin1String marks)
{
    for (qsizetype i = from; i < address.size(); ++i) {
        const char16_t c = address.at(i).unicode();
        if (c < 0x80 && std::find(marks.begin(), marks.end(), char(c)) != marks.end())
            return i;
    }
    return address.size();
}

// Where what an address shows of its path ends, from from: at its query or fragment, and at what
// may begin a key without them: a ';' (";key=", ";jsessionid="), a '&' ("&password=" with no
// '?'), a '?', '#', ';' or '&' percent-encoded, a line break (raw or encoded: a second line) and an
// address inside the path, whose login nothing bounds.
qsizetype pathEnd(const QString& address, qsizetype from)
{
    static const QRegularExpression mark(QStringLiteral("[?#;&\\x00-\\x1f\\x7f]|%(?:3[fFbB]|2[36]|0[aAdD])|"
                                                        "(?<![A-Za-z0-9+.-])[A-Za-z][A-Za-z0-9+.-]*:/"));
    const QRegularExpressionMatch found = mark.match(address, from);
    return found.hasMatch() ? found.capturedStart() : address.size();
}

// What can end a login in an address typed by hand: '@', or what a user put for it and Qt does not
// take for one (its percent-encoding, the full-width and small forms).
bool atMark(const QString& address, qsizetype i, qsizetype& length)
{
    const QChar c = address.at(i);
    length = 1;
    if (c == u'@' || c == QChar(0xFF20) || c == QChar(0xFE6B))
        return true;
    length = 3;
    return c == u'%' && address.mid(i + 1, 2).compare(QLatin1String("40"), Qt::CaseInsensitive) == 0;
}

// Where the host begins in [from, to): after the last login mark, or at from.
qsizetype hostStart(const QString& address, qsizetype from, qsizetype to, bool anyMark)
{
    qsizetype host = from;
    for (qsizetype i = from; i < to; ++i) {
        qsizetype length = 1;
        if (anyMark ? atMark(address, i, length) : address.at(i) == u'@')
            host = i + length;
    }
    return std::min(host, to);
}

bool holdsAtMark(const QString& address, qsizetype from = 0)
{
    for (qsizetype i = from; i < address.size(); ++i) {
        qsizetype length = 1;
        if (atMark(address, i, length))
            return true;
    }
    return false;
}

// An address in which Qt finds no authority ("http:/u:p@host", "/u:p@host"): nothing tells where a
// login in its path ends, and Qt sends it nowhere. A login written at the very start, before any '/',
// is cut as from an authority; a mark of one further on leaves the scheme alone, or nothing when the
// text after it may belong to that login.
QString withoutAuthorityShown(const QString& address)
{
    const qsizetype limit = firstOf(address, 0, QLatin1String("?#"));
    const qsizetype shownEnd = std::min(limit, pathEnd(address, firstOf(address, 0, QLatin1String("/?#"))));
    const qsizetype segmentEnd = firstOf(address, 0, QLatin1String("/?#"));
    for (qsizetype i = segmentEnd; i < limit; ++i) {
        qsizetype length = 1;
        if (!atMark(address, i, length))
            continue;
        const qsizetype colon = address.indexOf(u':');
        const QString scheme = QUrl(address).scheme();
        const bool cleanScheme = !scheme.isEmpty() && colon == scheme.size() &&
                                 (colon + 1 == address.size() || !address.at(colon + 1).isLetterOrNumber());
        return cleanScheme ? address.left(colon + 1) : QString();
    }
    const qsizetype host = hostStart(address, 0, segmentEnd, true);
    return address.mid(host, std::max(host, shownEnd) - host);
}

// An address Qt reads: its login is cut from its authority alone (up to the first '/', '?' or '#'),
// as Qt reads it, so that a '@' in its path stays; its query and fragment go.
QString readableShown(const QString& address)
{
    if (QUrl(address).authority().isEmpty() && holdsAtMark(address))
        return withoutAuthorityShown(address);
    const qsizetype authority = authorityStart(address);
    const qsizetype authorityEnd = firstOf(address, authority, QLatin1String("/?#"));
    const qsizetype host = hostStart(address, authority, authorityEnd, false);
    const qsizetype end = pathEnd(address, authorityEnd);
    return address.left(authority) + address.mid(host, end - host);
}

// An address Qt can't read: nothing tells where its login ends, so only what can be its host is
// shown, after the last mark of a login before any query or fragment and without a port or a path.
// When such a mark comes only after a '?' or a '#', these may be in the password as well as in a
// query: then no host can be told.
QString unreadableShown(const QString& address)
{
    const qsizetype authority = authorityStart(address);
    const qsizetype limit = firstOf(address, authority, QLatin1String("?#"));
    const qsizetype host = hostStart(address, authority, limit, true);
    if (host == authority && holdsAtMark(address, limit))
        return address.left(authority);
    qsizetype end = firstOf(address, host, QLatin1String("/?#:\\"));
    if (address.mid(host, 1) == u"[") {
        const qsizetype close = address.indexOf(u']', host);
        end = close >= 0 && close < limit ? close + 1 : firstOf(address, host, QLatin1String("/?#\\"));
    }
    return address.left(authority) + address.mid(host, std::min(end, limit) - host);
}

} // namespace

QString cvxHttpGuard::Printable(const QString& address)
{
    // A line break or a mark of direction typed into an address is written out, as in any text
    // from outside that a line shows.
    return cvxPlainText::inLine(bounded(QUrl(address).isValid() ? readableShown(address) : unreadableShown(address)));
}

bool cvxHttpGuard::HoldsSecret(const QString& address)
{
    // Sealing more than needed costs nothing: any mark that may end a login counts, wherever it is.
    return Printable(address) != address || holdsAtMark(address);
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
