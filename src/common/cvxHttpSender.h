#pragma once

#include "cvxClock.h"
#include "cvxError.h"
#include "cvxHttpGuard.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class cvxFichierDeTravail;
class cvxHttpInflater;
class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QTimer;

// Sends every request of the program, one at a time, by the guard's rules (see
// docs/decisions/network-requests.md): its own network manager, redirects followed here, the answer
// read as sent and unpacked here as it comes, stopped at its bound, the wait a site asks for with a
// 429, and an answer to a file written beside its target and put in place only once it came whole.
// Every outcome comes by finished, never from inside Send.
class cvxHttpSender : public QObject
{
    Q_OBJECT

public:
    // What the network layer may hold of an answer before it is read: the bound is checked on
    // what is read, so this is all it can cost beyond the bound.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    struct Request
    {
        QNetworkRequest request; // the address and the headers
        QByteArray method = "GET";
        QByteArray body;
        bool hasBody = false;
        // The bound, the times, and whether the request carries a secret, which limits its redirects: a
        // page's unless set, so that no request goes without a bound or a total time. A request whose
        // address holds a login or that has a header other than those that only say how to answer
        // carries one whatever this says.
        cvxHttpGuard::Rules rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page);
        // Empty: the answer is kept in memory. Otherwise the answer goes to a working file beside it.
        QString file;
        // Asked before a whole answer takes the file's place, with the working file that holds it:
        // why it must not, or nothing.
        std::function<QString(qint64 status, const QString& answer)> acceptFile;
        // A 429 asking for a wait of at most this many seconds is waited for once, then the request
        // goes again; 0: a 429 is an answer like any other.
        int retryAfterMaxS = 0;
    };

    // What kind of failure ended a request, for a caller that treats one kind apart, never by its
    // words, which may be translated.
    enum class Fault
    {
        None,
        Transfer,    // the network layer's, a rule of the guard's, or a caller's refusal
        Incomplete,  // an answer that ended before the length it announced or its compressed stream's end
        FileRefused, // a whole answer that the request's acceptFile refused
        File,        // the working file could not be made or written
    };

    struct Answer
    {
        // Empty when a whole answer came, whatever its HTTP status. Its code is one a user may read:
        // the network layer's error number (a cut answer's, for an incomplete one), or 0.
        cvxError failure;
        Fault fault = Fault::None;
        qint64 status = 0;
        QByteArray body; // an answer kept in memory
        QList<QNetworkReply::RawHeaderPair> headers;
        QUrl url; // where the answer came from, after the redirects
        [[nodiscard]] QByteArray header(const QByteArray& name) const;
    };

    explicit cvxHttpSender(QObject* parent = nullptr, cvxClock clock = {});
    ~cvxHttpSender() override;

    void setProxy(const QNetworkProxy& proxy);
    // The proxy of the settings: an HTTP proxy whose field holds its name, maybe after a scheme and
    // a login, which goes to the proxy and nowhere else; an explicit "no proxy" otherwise, so that
    // nothing of the environment applies. A port outside 1-65535 is none.
    [[nodiscard]] static QNetworkProxy ProxyOf(bool use, const QString& field, qint64 port);
    // The proxy as a message names it: its name and port, never its login.
    [[nodiscard]] static QString ProxyName(const QNetworkProxy& proxy);
    // Starts a request; one running or waiting is dropped first, without any event.
    void Send(const Request& request);
    // Ends with this failure without sending anything, told by finished like any outcome; one
    // running or waiting is dropped first, without any event.
    void Refuse(const cvxError& failure);
    // Ends the request under way, or the wait before it goes again, without any event. A file
    // target is left as it was.
    void Drop();
    // Ends the request under way; finished follows with "Transfer stopped".
    void Cancel();
    [[nodiscard]] bool isBusy() const;
    // A header of the answer coming or last come.
    [[nodiscard]] QByteArray responseHeader(const QByteArray& name) const;

    // The seconds of a Retry-After value, a number or an HTTP date in any of its three forms, a
    // second begun counted whole; -1 when it is neither.
    [[nodiscard]] static qint64 RetryAfterSeconds(const QByteArray& value, const QDateTime& now);

signals:
    void headersReceived(qint64 status);
    void receiveProgress(qint64 received, qint64 total);
    void sendProgress(qint64 sent, qint64 total);
    // The site asked to wait this long with a 429; the request goes again once it is over.
    void waiting(qint64 seconds);
    // The server asks for a login: whoever has one fills it in at once. Asked once per request, so a
    // second challenge means the login was refused and its 401 is the answer.
    void authenticationRequired(QAuthenticator* authenticator);
    void finished(const cvxHttpSender::Answer& answer);

private:
    void startReply();
    [[nodiscard]] QNetworkReply* post(const cvxHttpGuard::Outgoing& sent);
    void attach(cvxHttpGuard* guard);
    void read();
    [[nodiscard]] bool keep(const QByteArray& piece);
    void onFinished(QNetworkReply* reply);
    void finish(Answer answer);
    void finishLater(const cvxError& failure, Fault fault = Fault::Transfer);
    void releaseReply();

    QNetworkAccessManager* m_manager;
    QTimer* m_wait;
    QDeadlineTimer m_waitEnd;
    cvxClock m_clock;
    Request m_request;
    QPointer<QNetworkReply> m_reply;
    QPointer<cvxHttpGuard> m_guard;
    QList<QNetworkReply::RawHeaderPair> m_headers;
    std::unique_ptr<cvxFichierDeTravail> m_file;
    // An answer kept in memory, as read: one block grown to the size of the answer would be copied
    // on the way, twice the bound at the peak.
    QList<QByteArray> m_page;
    std::shared_ptr<cvxHttpInflater> m_inflater;
    qint64 m_read = 0; // as sent
    qint64 m_kept = 0; // as unpacked
    bool m_writeFailed = false;
    bool m_retried = false;
    bool m_loginAsked = false;
    quint64 m_generation = 0;
};

Q_DECLARE_METATYPE(cvxHttpSender::Answer)
