#include "HTTPServer.h"

#include "HTTPConnection.h"
#include "cvxTransfert.h"

#include <QTcpSocket>
#include <QTimer>

HTTPServer::HTTPServer(QObject* parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::acceptError, this,
            [this](QAbstractSocket::SocketError erreur) { Event_Error(static_cast<qint64>(erreur)); });
}

bool HTTPServer::Listen(qint64 port)
{
    qint64 code = kErreurPort;
    if (port >= 1 && port <= 65535) {
        if (listen(QHostAddress::Any, static_cast<quint16>(port)))
            return true;
        code = static_cast<qint64>(serverError());
    }
    // Reported from the event loop, as the socket layer reports its own errors.
    QTimer::singleShot(0, this, [this, code] { Event_Error(code); });
    return false;
}

void HTTPServer::StopListening()
{
    close();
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
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descripteur)) {
        delete socket;
        return;
    }
    new HTTPConnection(socket, rootDir, this);
}

void HTTPServer::Event_Error(qint64 code)
{
    close();
    gServeurActif = false;
    emit erreurServeur(code);
}
