#pragma once

#include "cvxError.h"
#include "cvxHttpGuard.h"
#include "cvxHttpSender.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

// An asynchronous HTTP socket over QNetworkAccessManager. Request headers stay on the socket until
// ClearRequestHeaders; request content goes with the next Send only. One transfer at a time: a
// Send while one runs ends the running one silently. Only http and https addresses are sent.
// Every transfer goes through cvxHttpSender by the guard's rules: redirects kept to the same server
// for a request that carries a secret, an answer no larger than its kind needs, a total time.
//
// An answer that came whole is reported by FileReceived or PageReceived with its HTTP status,
// whatever the status. Everything else (no connection, certificate refused, a cut body, the
// transfer time-out) is reported by Error: the reason as its message, with the network error
// number when the transfer itself failed (0 otherwise). A file answer goes to a temporary file
// beside the target, which takes the target's place only when the answer came whole: a failed or
// ended transfer leaves the target as it was. Nothing is reported from inside Send.
class cvxHttpSocket : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTransferTimeoutMs = cvxHttpGuard::kSilenceMs;

    explicit cvxHttpSocket(QObject* parent = nullptr);
    ~cvxHttpSocket() override;

    void ClearRequestHeaders();
    // Ends the running transfer without any event; the target file is left as it was.
    void Disconnect();
    [[nodiscard]] QString RequestHeader(const QString& name) const;
    void SetRequestHeader(const QString& name, const QString& value);
    [[nodiscard]] QString ResponseHeader(const QString& name) const;
    // The answer in memory, reported by PageReceived.
    void Send(const QString& method, const QString& url);
    // The answer's body written into the file, reported by FileReceived.
    void Send(const QString& method, const QString& url, const QString& file);
    void SetRequestContent(const QByteArray& content, const QString& mimeType);

    // A transfer that receives nothing for this long ends in Error.
    void setTransferTimeout(int ms) { m_rules.silenceMs = ms; }
    // The size bound and total time of what the next requests fetch, and where they may be redirected.
    void setKind(cvxHttpGuard::Kind kind);
    // The next request carries a secret of the user's, such as a key in its address: its redirects
    // keep to its server. The sender takes a request whose address or headers hold a login for one
    // anyway.
    void SetCarriesSecret() { m_secret = true; }
    // A transfer that has not ended this long after it was sent ends in Error, whatever its kind.
    void setTotalTimeout(int ms) { m_totalMs = ms; }
    [[nodiscard]] bool isBusy() const;

signals:
    void AuthenticationRequired(const QString& realm);
    void Error(const cvxError& reason);
    void FileReceived(const QString& url, qint64 httpStatus, const QString& file);
    void HeadersReceived(qint64 httpStatus);
    void PageReceived(const QString& url, qint64 httpStatus, const QByteArray& content);
    void ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);
    void SendProgress(qint64 bytesSent, qint64 totalBytes);

protected:
    // Where a complete answer is handed on; XFHTTPSocket defers them.
    virtual void Event_FileReceived(const QString& url, qint64 httpStatus, const QString& file);
    virtual void Event_PageReceived(const QString& url, qint64 httpStatus, const QByteArray& content);

private:
    void start(const QString& method, const QString& url, const QString& file, bool toFile);
    void onFinished(const cvxHttpSender::Answer& answer);

    cvxHttpSender* m_sender;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_content;
    QByteArray m_contentType;
    bool m_hasContent = false;
    bool m_secret = false;
    QString m_url;
    QString m_filePath;
    cvxHttpGuard::Rules m_rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page);
    int m_totalMs = 0;
};
