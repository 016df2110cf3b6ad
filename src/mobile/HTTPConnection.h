#pragma once

#include "cvxDebitUtile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QTcpSocket;

// One client of the mobile server: one GET request, answered with a whole file or "Error 404.",
// then the connection closes. Everything else gets no byte.
class HTTPConnection : public QObject
{
    Q_OBJECT

public:
    // The longest request line read, and how long a client has to send its whole request.
    static constexpr qsizetype kLigneMax = 8 * 1024;
    static constexpr int kDelaiLigneMs = 10'000;
    // How often what the client has taken of its answer is measured.
    static constexpr int kMesureMs = 200;
    // The most one event reads of a client's bytes: the rest waits in the system for the next
    // event, so that a client that sends faster than it is read holds the program no longer.
    static constexpr qsizetype kLectureMax = 64 * 1024;
    // Bytes handed to the socket at a time, so a large file is never held whole in memory.
    static constexpr qint64 kMorceau = 256 * 1024;
    // The answer of a client that can't have a place, or a descriptor for its file, now.
    static constexpr char kOccupe[] = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nConnection: close\r\n"
                                      "Content-Length: 0\r\n\r\n";

    // delaiInactifMs: how long the client may take none of the file it asked for; debit: how its
    // rate is judged.
    HTTPConnection(QTcpSocket* socket, const QString& rootDir, int delaiInactifMs, const cvxDebitUtile& debit,
                   QObject* parent = nullptr);
    ~HTTPConnection() override;

    // What the buffered bytes hold so far.
    struct Ligne
    {
        enum class Etat
        {
            Incomplete,
            TropLongue,
            Complete
        } etat = Etat::Incomplete;
        QByteArray methode;
        QByteArray chemin;
        // Empty for a request of the line alone, which has no headers to wait for.
        QByteArray version;
        // Where the line ends, at its CR or LF.
        qsizetype fin = -1;
    };
    // The request line is everything up to the first CR or LF, split on single blanks: the
    // method, the path, then the version.
    [[nodiscard]] static Ligne LireLigne(const QByteArray& recu);

    // Percent-decoding, repeated until no "%" is left; each byte of the field is one Latin-1
    // character. Nothing for a "%" without two hexadecimal digits after it, or for a decoded
    // control character.
    [[nodiscard]] static std::optional<QString> ConvertURLString(const QByteArray& field);

    // The file of the served folder a request path names, as an absolute path; nothing when there
    // is no regular file there or when the path would lead out of the folder.
    [[nodiscard]] static std::optional<QString> GetHTTPFileFromPath(const QString& rootDir, const QByteArray& path);

    // Bytes of the current answer the client has taken: handed to the system and acknowledged.
    [[nodiscard]] qint64 cumulBytes() const { return m_cumulBytes; }

    // Bytes per second the client has taken of its file over at least the last window, or since
    // it began when that was less than a window ago; nothing when no file is under way or it
    // began too short a while ago to tell.
    [[nodiscard]] std::optional<qint64> Debit() const;
    // The file under way has had no byte taken for the stall time.
    [[nodiscard]] bool Bloque() const;
    // What closing the connection now would cost its client, once at most kLectureMax more of what
    // has come for it is read.
    enum class Depart
    {
        // Its answer is under way, or its request is whole: the client would lose its answer.
        Impossible,
        // Its answer is all with the system.
        Servi,
        // Part of a request has come, the rest is awaited.
        Entame,
        // Nothing has come yet: a client that has just connected may be sending its request.
        Muet
    };
    [[nodiscard]] Depart SiOnFermait();
    // Closes the connection at once; the object goes from the event loop.
    void Abandonner();

private:
    void Event_DataAvailable();
    void Recevoir(const QByteArray& donnees);
    void Event_SendProgress(qint64 bytesSent);
    void Event_Error();
    // Whether the bytes end the request's headers, from where the request line ends on.
    [[nodiscard]] bool FinDesEntetes(const QByteArray& octets);
    void ProcessHeaders(const QByteArray& methode, const QByteArray& chemin);
    void EnvoyerLaSuite();
    void Terminer();
    // Waits for the client again, at most that long.
    void Attendre(int delaiMs);
    // Notes how much of its answer the client has taken by now: what is handed to the system and
    // no longer waits there for the client.
    void NoterLeProgres();
    void FermerMesure();

    QPointer<QTcpSocket> m_socket;
    QString m_rootDir;
    QByteArray m_recu;
    // The request line, once read; its headers are awaited until a line of their own is empty.
    std::optional<Ligne> m_ligne;
    bool m_ligneVide = false;
    bool m_repondu = false;
    bool m_ecritureFermee = false;
    QFile m_fichier;
    bool m_enCours = false;
    qint64 m_cumulBytes = 0;
    // Bytes of the current answer handed to the system.
    qint64 m_ecrits = 0;
    qint64 m_totalBytes = 0;
    qint64 m_resteALire = 0;
    int m_delaiInactifMs;
    QTimer m_delai;
    QTimer m_mesure;
    // Once the whole file is handed to the system, in place of the file's descriptor.
    int m_mesureFd = -1;

    struct Releve
    {
        qint64 ms;
        qint64 octets;
    };
    cvxDebitUtile m_debit;
    QElapsedTimer m_horloge;
    // Of the file under way, oldest first, a few to a window: only the latest one older than the
    // window is kept of those.
    QList<Releve> m_releves;
    qint64 m_debutMs = 0;
    qint64 m_dernierProgresMs = 0;
};
