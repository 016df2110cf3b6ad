#pragma once

#include "cvxDebitUtile.h"

#include <QHostAddress>
#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QTcpServer>

#include <memory>

class HTTPConnection;

// The mobile transfer server: serves the files of one folder (rootDir) to GET requests.
class HTTPServer : public QTcpServer
{
    Q_OBJECT

public:
    // The code reported for a port outside 1..65535.
    static constexpr qint64 kErreurPort = -1;
    // Clients served at once: each one sending a file holds two descriptors. Beyond them a
    // client is told to come back later.
    static constexpr qsizetype kConnexionsMax = 32;
    // Places one client address may hold: a few slow readers must leave room for another phone.
    static constexpr qsizetype kConnexionsParAdresse = 4;
    // How long a client may go without taking any byte of its answer before it is let go.
    static constexpr int kDelaiInactifMs = 30'000;
    // How soon accepting starts again after the descriptors ran out.
    static constexpr int kRepriseMs = 100;

    // debit: what a transfer must keep up to hold its place while others wait.
    explicit HTTPServer(QObject* parent = nullptr, int delaiInactifMs = kDelaiInactifMs, cvxDebitUtile debit = {});
    ~HTTPServer() override;

    QString rootDir;

    // Starts listening on every interface. A port that can't be used is reported through
    // erreurServeur, after the caller has returned to the event loop, like any later error.
    bool Listen(qint64 port);
    void StopListening();
    [[nodiscard]] bool IsListening() const { return isListening(); }

    // The number at the start of a text, the fraction dropped; 0 when it doesn't start with one.
    [[nodiscard]] static qint64 PortDepuisTexte(const QString& texte);

    // Clients connected right now.
    [[nodiscard]] qsizetype NombreConnexions() const { return m_connexions.size(); }

signals:
    // Listening stopped on an error; the owner tells the user.
    void erreurServeur(qint64 code);

protected:
    void incomingConnection(qintptr descripteur) override;

private:
    struct Place
    {
        HTTPConnection* connexion;
        QHostAddress adresse;
    };

    void Event_Error(qint64 code);
    // Takes the clients waiting in the system's queue, a server's worth at a time.
    void Accepter();
    // Accepting failed for want of a descriptor: the clients waiting are told to come back later
    // through the one kept for it, and accepting goes on in a while.
    void RefuserFauteDeDescripteurs();
    // Makes room for a new client of that address, among that address's places only when told;
    // false when no one gives way.
    bool LibererUnePlace(const QHostAddress& adresse, bool seulementLesSiennes);
    void Liberer(qsizetype index);
    [[nodiscard]] qsizetype PlacesDe(const QHostAddress& adresse) const;

    int m_delaiInactifMs;
    // Kept while listening, so that a client can still be told to wait when descriptors run out.
    int m_reserve = -1;
    // The socket layer's own accepting is paused: it tells no error when descriptors run out, and
    // tries again at once, for ever.
    std::unique_ptr<QSocketNotifier> m_attente;
    cvxDebitUtile m_debit;
    QList<Place> m_connexions; // oldest first
};
