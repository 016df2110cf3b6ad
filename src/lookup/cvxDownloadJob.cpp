#include "cvxDownloadJob.h"

#include "cvxFichierDeTravail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QXmlStreamReader>

Q_LOGGING_CATEGORY(lcDownload, "cvx.lookup.download", QtInfoMsg)

namespace {

QString XmlProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Within the bound of its kind: read whole, as a stream reader of a file would wait for more.
    QXmlStreamReader reader(file.readAll());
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
    , m_sender(new cvxHttpSender(this))
{
    connect(m_sender, &cvxHttpSender::finished, this, &cvxDownloadJob::onFinished);
}

cvxDownloadJob::~cvxDownloadJob()
{
    m_sender->Drop();
}

void cvxDownloadJob::setKind(cvxHttpGuard::Kind kind)
{
    const cvxHttpGuard::Rules rules = cvxHttpGuard::ForKind(kind);
    m_rules.maxBytes = rules.maxBytes;
    m_rules.totalMs = rules.totalMs;
}

void cvxDownloadJob::start(QNetworkRequest request, const QNetworkProxy& proxy, const QString& targetPath)
{
    m_target = targetPath;
    m_address = request.url();
    if (targetPath.isEmpty()) {
        m_sender->Refuse({QNetworkReply::ProtocolUnknownError, {}, QStringLiteral("no target"), {}});
        return;
    }
    cvxHttpSender::Request r;
    r.request = request;
    r.rules = m_rules;
    // The update server's files carry nothing of the user's; the sender adds what the request holds.
    r.rules.carriesSecret = false;
    if (m_totalMs > 0)
        r.rules.totalMs = m_totalMs;
    r.file = targetPath;
    r.acceptFile = [](qint64 status, const QString& answer) {
        if (status != 200)
            return QStringLiteral("HTTP status %1").arg(status);
        return XmlProblem(answer);
    };
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    m_sender->setProxy(proxy);
    m_sender->Send(r);
}

void cvxDownloadJob::abort()
{
    m_sender->Cancel();
}

bool cvxDownloadJob::isRunning() const
{
    return m_sender->isBusy();
}

void cvxDownloadJob::onFinished(const cvxHttpSender::Answer& answer)
{
    Result result;
    result.httpStatus = int(answer.status);
    result.ok = answer.failure.isEmpty();
    if (!result.ok) {
        const cvxError& failure = answer.failure;
        qint64 code = failure.code;
        QString message = failure.message;
        switch (answer.fault) {
        case cvxHttpSender::Fault::FileRefused:
            code = result.httpStatus != 0 && result.httpStatus != 200 ? result.httpStatus : -1;
            break;
        case cvxHttpSender::Fault::Incomplete:
            code = -1;
            break;
        case cvxHttpSender::Fault::File:
            code = -1;
            message = QStringLiteral("cannot write %1: %2").arg(m_target, failure.message);
            break;
        default:
            if (failure.code == QNetworkReply::UnknownContentError)
                code = -1; // past the bound or unreadable: a body problem like a cut one
            break;
        }
        result.erreur = {code, {}, message, {}};
        // The address the request was sent to, when it has not come to one.
        const QUrl address = answer.url.isEmpty() ? m_address : answer.url;
        qCInfo(lcDownload).noquote() << cvxHttpGuard::Printable(address) << message;
    }
    emit finished(result);
}
