#pragma once

#include <QString>
#include <QTcpServer>

// The mobile transfer server: serves the files of one folder (rootDir) to GET requests.
class HTTPServer : public QTcpServer
{
    Q_OBJECT

public:
    // The code reported for a port outside 1..65535.
    static constexpr qint64 kErreurPort = -1;

    explicit HTTPServer(QObject* parent = nullptr);

    QString rootDir;

    // Starts listening on every interface. A port that can't be used is reported through
    // erreurServeur, after the caller has returned to the event loop, like any later error.
    bool Listen(qint64 port);
    void StopListening();
    [[nodiscard]] bool IsListening() const { return isListening(); }

    // The number at the start of a text, the fraction dropped; 0 when it doesn't start with one.
    [[nodiscard]] static qint64 PortDepuisTexte(const QString& texte);

signals:
    // Listening stopped on an error; the owner tells the user.
    void erreurServeur(qint64 code);

protected:
    void incomingConnection(qintptr descripteur) override;

private:
    void Event_Error(qint64 code);
};
