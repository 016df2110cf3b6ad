#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// One download of an XML file from the update server. The answer is kept aside and replaces the
// target file, atomically, only when it came with HTTP 200, arrived whole and is well-formed XML:
// an error page, a cut-off body or broken XML leaves the previous copy as it was.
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

    // Larger answers are refused: the files fetched here are a few kilobytes.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kTimeoutMs = 60000;

    explicit cvxDownloadJob(QObject* parent = nullptr);

    // How long a request may wait for data before it fails; kTimeoutMs unless set.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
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
    void onReadyRead();
    void onFinished();

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QString m_target;
    QByteArray m_body;
    bool m_tooLarge = false;
    int m_timeoutMs = kTimeoutMs;
};
