#include "HTTPServer.h"

#include "HTTPConnection.h"
#include "cvxTransfert.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Told at once and closed, without an object or a timer: a flood of clients costs nothing more.
void refuser(qintptr descripteur)
{
    const int fd = int(descripteur);
    // A request already received is read first: closing on unread bytes would reset the
    // connection, and the client could lose the answer. Never more than one read's worth: a
    // client that goes on sending past it loses its answer either way.
    char recu[4096];
    ssize_t lus = 0;
    for (qsizetype pris = 0;
         pris < HTTPConnection::kLectureMax && (lus = ::recv(fd, recu, sizeof recu, MSG_DONTWAIT)) > 0; pris += lus) {
    }
    (void)::send(fd, HTTPConnection::kOccupe, sizeof HTTPConnection::kOccupe - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(fd);
}

// The client's address, an IPv4 one in its own form even when it reaches a dual-stack socket.
QHostAddress adresseDuClient(qintptr descripteur)
{
    sockaddr_storage pair{};
    socklen_t taille = sizeof pair;
    if (::getpeername(int(descripteur), reinterpret_cast<sockaddr*>(&pair), &taille) != 0)
        return {};
    const QHostAddress adresse(reinterpret_cast<const sockaddr*>(&pair));
    bool ipv4 = false;
    const quint32 v4 = adresse.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4) : adresse;
}

} // namespace

HTTPServer::HTTPServer(QObject* parent, int delaiInactifMs, cvxDebitUtile debit)
    : QTcpServer(parent)
    , m_delaiInactifMs(delaiInactifMs)
    , m_debit(debit)
{
}

HTTPServer::~HTTPServer()
{
    StopListening();
}

bool HTTPServer::Listen(qint64 port)
{
    qint64 code = kErreurPort;
    if (port >= 1 && port <= 65535) {
        if (listen(QHostAddress::Any, static_cast<quint16>(port))) {
            if (m_reserve < 0)
                m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            pauseAccepting();
            m_attente = std::make_unique<QSocketNotifier>(socketDescriptor(), QSocketNotifier::Read);
            connect(m_attente.get(), &QSocketNotifier::activated, this, &HTTPServer::Accepter);
            return true;
        }
        code = static_cast<qint64>(serverError());
    }
    // Reported from the event loop, as the socket layer reports its own errors.
    QTimer::singleShot(0, this, [this, code] { Event_Error(code); });
    return false;
}

void HTTPServer::StopListening()
{
    // Maybe from its own signal: it goes from the event loop, and tells nothing more.
    if (m_attente) {
        m_attente->setEnabled(false);
        m_attente.release()->deleteLater();
    }
    close();
    if (m_reserve >= 0)
        ::close(m_reserve);
    m_reserve = -1;
}

qint64 HTTPServer::PortDepuisTexte(const QString& texte)
{
    const QString t = texte.trimmed();
    qsizetype i = 0;
    bool negatif = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        negatif = t.at(i++) == QLatin1Char('-');
    qint64 valeur = 0;
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
        // Past any port: the rest of the digits change nothing that matters.
        if (valeur < 1'000'000'000)
            valeur = valeur * 10 + (t.at(i).unicode() - '0');
    }
    return negatif ? -valeur : valeur;
}

void HTTPServer::incomingConnection(qintptr descripteur)
{
    const QHostAddress adresse = adresseDuClient(descripteur);
    if ((PlacesDe(adresse) >= kConnexionsParAdresse && !LibererUnePlace(adresse, true)) ||
        (m_connexions.size() >= kConnexionsMax && !LibererUnePlace(adresse, false))) {
        refuser(descripteur);
        return;
    }
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descripteur)) {
        delete socket;
        refuser(descripteur);
        return;
    }
    auto* connexion = new HTTPConnection(socket, rootDir, m_delaiInactifMs, m_debit, this);
    m_connexions.append({connexion, adresse});
    connect(connexion, &QObject::destroyed, this, [this, connexion] {
        m_connexions.removeIf([connexion](const Place& p) { return p.connexion == connexion; });
    });
}

qsizetype HTTPServer::PlacesDe(const QHostAddress& adresse) const
{
    return std::count_if(m_connexions.cbegin(), m_connexions.cend(),
                         [&adresse](const Place& p) { return p.adresse == adresse; });
}

bool HTTPServer::LibererUnePlace(const QHostAddress& adresse, bool seulementLesSiennes)
{
    const auto concernee = [&](const Place& p) {
        return !seulementLesSiennes || p.adresse == adresse;
    };
    // A client that has had its answer, or has not asked yet, gives way to a new one: idle
    // connections never keep a phone from its file. Of those that have not asked, one that has
    // sent nothing goes last, the oldest first: a phone that has just connected is sending its
    // request, while the part of a request that a flood sends comes with its connection.
    qsizetype choisie = -1;
    auto rang = HTTPConnection::Depart::Impossible;
    for (qsizetype i = 0; i < m_connexions.size() && rang != HTTPConnection::Depart::Servi; ++i) {
        if (!concernee(m_connexions.at(i)))
            continue;
        const HTTPConnection::Depart depart = m_connexions.at(i).connexion->SiOnFermait();
        if (depart != HTTPConnection::Depart::Impossible && (choisie < 0 || depart < rang)) {
            choisie = i;
            rang = depart;
        }
    }
    if (choisie >= 0) {
        Liberer(choisie);
        return true;
    }
    // A phone whose downloads broke off asks again: its stalled transfers are gone for it.
    qsizetype plusAncienne = -1;
    bool toutesBloquees = true;
    for (qsizetype i = 0; i < m_connexions.size() && toutesBloquees; ++i) {
        if (m_connexions.at(i).adresse == adresse) {
            toutesBloquees = m_connexions.at(i).connexion->Bloque();
            if (plusAncienne < 0)
                plusAncienne = i;
        }
    }
    if (plusAncienne >= 0 && toutesBloquees) {
        Liberer(plusAncienne);
        return true;
    }
    // Someone waits: the slowest transfer below a useful rate gives its place up, so that a few
    // addresses reading a trickle each can't hold every place.
    qsizetype plusLente = -1;
    qint64 pire = m_debit.octetsParSeconde;
    for (qsizetype i = 0; i < m_connexions.size(); ++i) {
        if (!concernee(m_connexions.at(i)))
            continue;
        const std::optional<qint64> debit = m_connexions.at(i).connexion->Debit();
        if (debit && *debit < pire) {
            pire = *debit;
            plusLente = i;
        }
    }
    if (plusLente < 0)
        return false;
    Liberer(plusLente);
    return true;
}

void HTTPServer::Liberer(qsizetype index)
{
    HTTPConnection* connexion = m_connexions.takeAt(index).connexion;
    connexion->Abandonner();
}

void HTTPServer::Accepter()
{
    // The rest of the queue waits for the next event: a flood of clients never holds the program.
    for (qsizetype n = 0; n < kConnexionsMax; ++n) {
        const int client = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            incomingConnection(client);
            if (!m_attente)
                return; // stopped meanwhile
            continue;
        }
        switch (errno) {
        case EAGAIN:
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            RefuserFauteDeDescripteurs();
            return;
        case EBADF:
        case EINVAL:
        case ENOTSOCK:
        case EOPNOTSUPP:
            Event_Error(static_cast<qint64>(QAbstractSocket::UnsupportedSocketOperationError));
            return;
        default:
            // The error of one client that went while it waited (the network errors Linux passes
            // on): the next one is taken.
            break;
        }
    }
}

void HTTPServer::RefuserFauteDeDescripteurs()
{
    if (m_reserve >= 0)
        ::close(m_reserve);
    // At most a server's worth at a time, as the queue is taken when there are descriptors.
    int erreur = EAGAIN;
    for (qsizetype n = 0; n < kConnexionsMax; ++n) {
        const int client = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            refuser(client);
        } else if (const int e = errno; e == EAGAIN || e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM ||
                                        e == EBADF || e == EINVAL) {
            erreur = e;
            break;
        }
    }
    m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (erreur == EAGAIN)
        return;
    // Without even the kept one: the queue waits, and is not looked at again at once.
    m_attente->setEnabled(false);
    QTimer::singleShot(kRepriseMs, m_attente.get(), [notifier = m_attente.get()] { notifier->setEnabled(true); });
}

void HTTPServer::Event_Error(qint64 code)
{
    StopListening();
    gServeurActif = false;
    emit erreurServeur(code);
}
