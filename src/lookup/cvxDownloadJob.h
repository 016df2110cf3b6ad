#pragma once

#include "cvxError.h"
#include "cvxHttpGuard.h"
#include "cvxHttpSender.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

// One download of an XML file from the update server. The answer is kept aside and replaces the
// target file, atomically, only when it came with HTTP 200, arrived whole and is well-formed XML:
// an error page, a cut-off body or broken XML leaves the previous copy as it was. The transfer goes
// through cvxHttpSender: it carries nothing of the user's, so its redirects may lead to any web
// address; the size bound and total time are its kind's.
class cvxDownloadJob : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        int httpStatus = 0; // 0 when no answer came
        // Empty when ok. Its code: the HTTP status of a refused answer, else the client's error
        // number, else -1 for a body that is cut off, too large, unwritable or not XML; its message
        // what went wrong, for diagnostics.
        cvxError erreur;
    };

    static constexpr int kTimeoutMs = cvxHttpGuard::kSilenceMs;

    explicit cvxDownloadJob(QObject* parent = nullptr);

    // How long a request may wait for data before it fails; kTimeoutMs unless set.
    void setTimeout(int milliseconds) { m_rules.silenceMs = milliseconds; }
    // What the next requests fetch (a page unless set): its size bound and total time.
    void setKind(cvxHttpGuard::Kind kind);
    // How long a whole transfer may take; its kind's unless set.
    void setTotalTimeout(int milliseconds) { m_totalMs = milliseconds; }
    ~cvxDownloadJob() override;

    // Starts the request and returns at once; finished() follows, also for a request that
    // cannot start. A job runs one request at a time: a running one is aborted first.
    void start(QNetworkRequest request, const QNetworkProxy& proxy, const QString& targetPath);
    // Ends a running request; finished() follows with an error.
    void abort();
    [[nodiscard]] bool isRunning() const;

signals:
    void finished(const cvxDownloadJob::Result& result);

private:
    void onFinished(const cvxHttpSender::Answer& answer);

    cvxHttpSender* m_sender;
    QString m_target;
    QUrl m_address;
    cvxHttpGuard::Rules m_rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page);
    int m_totalMs = 0;
};
