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

void cvxDownloadJob::start(QNetworkRequest request, const QNetworkProxy& proxy, const QString& targetPath)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_target = targetPath;
    m_body.clear();
    m_tooLarge = false;
    if (!request.url().isValid() || targetPath.isEmpty()) {
        // Told through the event loop, like every other outcome.
        const Result result{
            false, 0, {QNetworkReply::ProtocolUnknownError, {}, QStringLiteral("no valid address or target"), {}}};
        QMetaObject::invokeMethod(
            this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
        return;
    }
    request.setTransferTimeout(m_timeoutMs);
    m_manager->setProxy(proxy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &cvxDownloadJob::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &cvxDownloadJob::onFinished);
}

void cvxDownloadJob::abort()
{
    if (m_reply)
        m_reply->abort();
}

bool cvxDownloadJob::isRunning() const
{
    return m_reply && m_reply->isRunning();
}

void cvxDownloadJob::onReadyRead()
{
    if (!m_reply)
        return;
    if (m_body.size() + m_reply->bytesAvailable() > kMaxBytes) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    m_body += m_reply->readAll();
}

void cvxDownloadJob::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    if (!m_tooLarge && reply->bytesAvailable() > 0)
        m_body += reply->readAll();

    Result result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString probleme;
    if (m_tooLarge) {
        probleme = QStringLiteral("answer larger than %1 bytes").arg(kMaxBytes);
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
        qint64 code = -1;
        if (!m_tooLarge && result.httpStatus != 0 && result.httpStatus != 200)
            code = result.httpStatus;
        else if (!m_tooLarge && reply->error() != QNetworkReply::NoError)
            code = int(reply->error());
        result.erreur = {code, {}, probleme, {}};
        qCInfo(lcDownload) << reply->url().toString() << probleme;
    }
    m_body.clear();
    emit finished(result);
}
