#include "cvxDownloadJob.h"

#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QXmlStreamReader>

Q_LOGGING_CATEGORY(lcDownload, "cvx.lookup.download", QtInfoMsg)

namespace {

QString XmlProblem(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    bool sawRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            sawRoot = true;
    }
    if (reader.hasError())
        return reader.errorString();
    return sawRoot ? QString() : QStringLiteral("no root element");
}

} // namespace

cvxDownloadJob::cvxDownloadJob(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

cvxDownloadJob::~cvxDownloadJob()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void cvxDownloadJob::setKind(cvxHttpGuard::Kind kind)
{
    const cvxHttpGuard::Rules rules = cvxHttpGuard::ForKind(kind);
    m_rules.maxBytes = rules.maxBytes;
    m_rules.totalMs = rules.totalMs;
}

void cvxDownloadJob::start(QNetworkRequest request, const QNetworkProxy& proxy, const QString& targetPath)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_target = targetPath;
    m_body.clear();
    if (!request.url().isValid() || targetPath.isEmpty()) {
        // Told through the event loop, like every other outcome.
        const Result result{
            false, 0, {QNetworkReply::ProtocolUnknownError, {}, QStringLiteral("no valid address or target"), {}}};
        QMetaObject::invokeMethod(
            this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
        return;
    }
    cvxHttpGuard::Rules rules = m_rules;
    if (m_totalMs > 0)
        rules.totalMs = m_totalMs;
    cvxHttpGuard::Prepare(request, rules);
    m_manager->setProxy(proxy);
    attach(cvxHttpGuard::Watch(m_manager->get(request), rules));
}

void cvxDownloadJob::attach(cvxHttpGuard* guard)
{
    m_guard = guard;
    m_reply = guard->reply();
    connect(m_reply, &QNetworkReply::readyRead, this, &cvxDownloadJob::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &cvxDownloadJob::onFinished);
}

void cvxDownloadJob::abort()
{
    if (m_guard)
        m_guard->Cancel();
}

bool cvxDownloadJob::isRunning() const
{
    return m_reply && m_reply->isRunning();
}

void cvxDownloadJob::onReadyRead()
{
    if (!m_reply)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_guard && m_guard->IsRedirect())
        return;
    // Past the bound nothing more is kept; the guard ends the transfer.
    if (m_body.size() + bytes.size() <= m_rules.maxBytes)
        m_body += bytes;
}

void cvxDownloadJob::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    if (cvxHttpGuard* next = m_guard ? m_guard->FollowRedirect() : nullptr) {
        reply->disconnect(this);
        reply->deleteLater();
        attach(next);
        return;
    }
    const cvxError failure = m_guard ? m_guard->Failure() : cvxError{};
    if (failure.isEmpty())
        onReadyRead();
    reply->deleteLater();
    m_reply = nullptr;

    Result result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString probleme;
    if (!failure.isEmpty()) {
        probleme = failure.message;
    } else if (reply->error() != QNetworkReply::NoError) {
        probleme = reply->errorString();
    } else if (result.httpStatus != 200) {
        probleme = QStringLiteral("HTTP status %1").arg(result.httpStatus);
    } else {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != m_body.size())
            probleme = QStringLiteral("incomplete answer");
        else
            probleme = XmlProblem(m_body);
    }
    if (probleme.isEmpty()) {
        QDir().mkpath(QFileInfo(m_target).absolutePath());
        if (const cvxError erreur = cvxFichierDeTravail::Ecrire(m_target, m_body))
            probleme = QStringLiteral("cannot write %1: %2").arg(m_target, erreur.detail);
    }
    result.ok = probleme.isEmpty();
    if (!result.ok) {
        // A body past the bound is a body problem like a cut one.
        const bool tooLarge = failure.code == QNetworkReply::UnknownContentError;
        qint64 code = -1;
        if (!failure.isEmpty())
            code = tooLarge ? -1 : failure.code;
        else if (result.httpStatus != 0 && result.httpStatus != 200)
            code = result.httpStatus;
        else if (reply->error() != QNetworkReply::NoError)
            code = int(reply->error());
        result.erreur = {code, {}, probleme, {}};
        qCInfo(lcDownload) << reply->url().toString() << probleme;
    }
    m_body.clear();
    emit finished(result);
}
