#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkReply;
class QTimer;

// The rules every request of the program goes by, whatever sends it: where its redirects may lead,
// how many bytes its answer may have and how long the whole transfer may take, beside the limit on
// silence. A guard watches one reply for cvxHttpSender, ends it as soon as it breaks a rule, and
// says afterwards why the transfer failed, in the program's words. It rules on each redirect and
// gives the request that follows it, which the sender sends: the network layer's own following
// breaks off after two of them.
class cvxHttpGuard : public QObject
{
    Q_OBJECT

public:
    // What is fetched, which sets the answer's size bound and its total time.
    enum class Kind
    {
        Page,      // a page or an answer of a service: lists, details, the site's answers, the version file
        Picture,   // a poster
        Script,    // a search script
        Catalogue, // a whole catalogue: the MovieCovers data file, the script catalogue
    };
    struct Rules
    {
        // A request that carries a secret (an access code, a key, a login) follows redirects only to
        // the same scheme, host and port, or from http to https on the same host; one that carries
        // none follows them to any http or https address.
        bool carriesSecret = true;
        qint64 maxBytes = 0;
        int silenceMs = kSilenceMs;
        int totalMs = 0;
    };

    // A request as the sender sends it: the first one, or the one a redirect leads to.
    struct Outgoing
    {
        QNetworkRequest request;
        QByteArray method;
        QByteArray body;
        bool hasBody = false;
    };

    static constexpr int kSilenceMs = 60000;
    static constexpr int kMaxRedirects = 10;

    [[nodiscard]] static Rules ForKind(Kind kind, bool carriesSecret = true);
    // What the network layer applies itself: the silence limit, and no redirect of its own.
    static void Prepare(QNetworkRequest& request, const Rules& rules);
    // Watches the reply to a request from now until it finishes; the guard is the reply's child. Its
    // method and body are kept for a redirect that must send them again.
    static cvxHttpGuard* Watch(QNetworkReply* reply, const Rules& rules, const Outgoing& sent);

    [[nodiscard]] QNetworkReply* reply() const;
    // The reply's status asks to go to another address: its body is no answer.
    [[nodiscard]] bool IsRedirect() const;
    // Once a redirect's reply has finished: the request to send to its target; nothing when the
    // reply is no redirect or when the rules refuse it, which Failure then tells.
    [[nodiscard]] std::optional<Outgoing> NextRequest();
    // Watches the reply to the request NextRequest gave, going on counting and timing.
    [[nodiscard]] cvxHttpGuard* Follow(QNetworkReply* next, const Outgoing& sent) const;

    // Ends the transfer because its owner stops it.
    void Cancel();
    // The bytes of the answer so far, as read or as unpacked: false, with the transfer ended, once
    // they pass the bound.
    [[nodiscard]] bool Accept(qint64 bytes);
    // Ends the transfer because its body can't be read, for the reason given.
    void Unreadable(const QString& why);
    // Once the reply has finished: why no whole answer came, or nothing when one did, whatever its
    // HTTP status. The code is the network layer's error number.
    [[nodiscard]] cvxError Failure() const;
    // Once the reply has finished: it ended for its silence, which Failure tells as no answer.
    [[nodiscard]] bool EndedSilent() const;

    // An http or https address with a host: the only kind a request is sent to or redirected to.
    [[nodiscard]] static bool IsWebAddress(const QUrl& url);

    // An address as a message or a log line may show it: without its login, nor its query and
    // fragment, where keys go, nor its path from a mark of a key without them (';', '&', their
    // encoded forms and those of '?' and '#', a line break, an address inside it). An address Qt
    // reads loses the login of its authority alone, so that what is shown is where a request goes;
    // one it can't read shows no more than what can be its host, since nothing tells where its login
    // ends; one in which Qt finds no authority ("http:/u:p@h") stops before a login in its path. Only
    // a scheme at the start counts. Its control and format characters are written out
    // (cvxPlainText::inLine), and what is shown is cut after 256 of them: an outside server may send
    // an address of any length.
    [[nodiscard]] static QString Printable(const QUrl& url);
    [[nodiscard]] static QString Printable(const QString& address);
    // The address as typed may hold what Printable leaves out: a login, a query or a fragment, or a
    // mark that may end a login anywhere in it.
    [[nodiscard]] static bool HoldsSecret(const QString& address);

    // "12 MB", "300 KB": a bound as the user reads it.
    [[nodiscard]] static QString SizeText(qint64 bytes);

private:
    cvxHttpGuard(QNetworkReply* reply, const Rules& rules, const Outgoing& sent, const QUrl& origin,
                 const QList<QUrl>& chain, const QElapsedTimer& started);
    void onMetaData();
    void refuse(qint64 code, const QString& message);
    void refuseTotalTime();
    [[nodiscard]] static QString unreadableText(const QString& why);

    QPointer<QNetworkReply> m_reply;
    Rules m_rules;
    QUrl m_origin;
    QByteArray m_method;
    QByteArray m_body;
    bool m_hasBody;
    // The addresses asked so far, this one last: a chain that comes back to one is a loop.
    QList<QUrl> m_chain;
    QElapsedTimer m_started;
    QTimer* m_total;
    cvxError m_refusal;
    bool m_cancelled = false;
};
