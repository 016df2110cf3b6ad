#include "HTTPConnection.h"

#include "cvxTransfert.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

#include <cerrno>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kErreur404 = QByteArrayLiteral("Error 404.");

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

HTTPConnection::HTTPConnection(QTcpSocket* socket, const QString& rootDir, int delaiInactifMs,
                               const cvxDebitUtile& debit, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_rootDir(rootDir)
    , m_delaiInactifMs(delaiInactifMs)
    , m_debit(debit)
{
    m_horloge.start();
    socket->setParent(this);
    socket->setReadBufferSize(kLectureMax);
    connect(socket, &QTcpSocket::readyRead, this, &HTTPConnection::Event_DataAvailable);
    connect(socket, &QTcpSocket::bytesWritten, this, &HTTPConnection::Event_SendProgress);
    connect(socket, &QTcpSocket::errorOccurred, this, &HTTPConnection::Event_Error);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        NoterLeProgres();
        deleteLater();
    });
    // A client that never finishes its request doesn't hold the connection for ever.
    m_delai.setSingleShot(true);
    // Also how long a client may go on sending once it has its answer, and how long it may take
    // nothing of a file it asked for: each one holds descriptors that the program needs.
    connect(&m_delai, &QTimer::timeout, this, &HTTPConnection::Abandonner);
    // The system takes far more than a slow phone reads in a while: what the phone took is
    // measured from what still waits there, not told by the socket's writes.
    m_mesure.setInterval(kMesureMs);
    connect(&m_mesure, &QTimer::timeout, this, [this] { Event_SendProgress(0); });
    Attendre(kDelaiLigneMs);
}

void HTTPConnection::Attendre(int delaiMs)
{
    m_delai.setInterval(qMin(delaiMs, m_delaiInactifMs));
    m_delai.start();
}

void HTTPConnection::Abandonner()
{
    m_delai.stop();
    m_mesure.stop();
    if (m_enCours && m_socket && m_socket->socketDescriptor() != -1) {
        // What is still queued for a client let go in the middle of its file would only hold the
        // system's buffers: the connection is reset, and the client knows at once.
        const linger sansAttente{1, 0};
        (void)::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
    }
    m_enCours = false;
    m_fichier.close();
    // The socket's last descriptor is the socket layer's, so that it ends the connection.
    FermerMesure();
    if (m_socket)
        m_socket->abort();
    deleteLater();
}

void HTTPConnection::FermerMesure()
{
    if (m_mesureFd >= 0)
        ::close(m_mesureFd);
    m_mesureFd = -1;
}

HTTPConnection::~HTTPConnection()
{
    FermerMesure();
    gTransfertEnCours = false;
}

HTTPConnection::Ligne HTTPConnection::LireLigne(const QByteArray& recu)
{
    Ligne ligne;
    qsizetype fin = -1;
    for (qsizetype i = 0; i < recu.size() && i <= kLigneMax; ++i) {
        if (recu.at(i) == '\r' || recu.at(i) == '\n') {
            fin = i;
            break;
        }
    }
    if (fin < 0) {
        ligne.etat = recu.size() > kLigneMax ? Ligne::Etat::TropLongue : Ligne::Etat::Incomplete;
        return ligne;
    }
    if (fin > kLigneMax) {
        ligne.etat = Ligne::Etat::TropLongue;
        return ligne;
    }
    ligne.etat = Ligne::Etat::Complete;
    ligne.fin = fin;
    const QList<QByteArray> champs = recu.left(fin).split(' ');
    ligne.methode = champs.value(0);
    ligne.chemin = champs.value(1);
    ligne.version = champs.value(2);
    return ligne;
}

std::optional<QString> HTTPConnection::ConvertURLString(const QByteArray& field)
{
    QString texte = QString::fromLatin1(field);
    // Each replacement only changes its own place, so the first "%" is never before it.
    qsizetype debut = 0;
    for (;;) {
        const qsizetype p = texte.indexOf(QLatin1Char('%'), debut);
        if (p < 0)
            break;
        if (p + 2 >= texte.size())
            return std::nullopt;
        const int haut = hexDigit(texte.at(p + 1));
        const int bas = hexDigit(texte.at(p + 2));
        if (haut < 0 || bas < 0)
            return std::nullopt;
        const int code = haut * 16 + bas;
        if (code < 0x20 || code == 0x7F)
            return std::nullopt;
        texte.replace(p, 3, QChar(code));
        debut = p;
    }
    for (const QChar c : std::as_const(texte)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    return texte;
}

std::optional<QString> HTTPConnection::GetHTTPFileFromPath(const QString& rootDir, const QByteArray& path)
{
    const QList<QByteArray> champs = path.split('/');
    if (champs.size() < 2)
        return std::nullopt;
    const QString racine = QFileInfo(rootDir).canonicalFilePath();
    if (racine.isEmpty())
        return std::nullopt;
    QString courant = racine;
    for (qsizetype i = 1; i < champs.size(); ++i) {
        QString nom;
        if (champs.at(i).isEmpty()) {
            // "a//b" names nothing; a final "/" names the folder's start page.
            if (i != champs.size() - 1)
                return std::nullopt;
            nom = QStringLiteral("index.html");
        } else {
            const std::optional<QString> decode = ConvertURLString(champs.at(i));
            if (!decode)
                return std::nullopt;
            nom = *decode;
        }
        if (nom == QLatin1String("..") || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')) ||
            nom.contains(QLatin1Char(':')))
            return std::nullopt;
        courant += QLatin1Char('/') + nom;
        if (!QFileInfo::exists(courant))
            return std::nullopt;
    }
    const QFileInfo info(courant);
    if (!info.isFile())
        return std::nullopt;
    // A link inside the folder may point out of it.
    const QString canonique = info.canonicalFilePath();
    if (canonique.isEmpty() || !canonique.startsWith(racine + QLatin1Char('/')))
        return std::nullopt;
    return canonique;
}

void HTTPConnection::Event_DataAvailable()
{
    if (m_socket)
        Recevoir(m_socket->readAll());
}

HTTPConnection::Depart HTTPConnection::SiOnFermait()
{
    // The socket layer's buffer is emptied on each of its signals: what is not read yet waits in
    // the system, where the client's request may be whole already. A phone's request is far
    // shorter than one read: a client whose request goes on past it is sending more than a request.
    const int descripteur = m_socket ? int(m_socket->socketDescriptor()) : -1;
    char octets[4096];
    ssize_t lus = 0;
    for (qsizetype pris = 0; !m_repondu && descripteur >= 0 && pris < kLectureMax &&
                             (lus = ::recv(descripteur, octets, sizeof octets, MSG_DONTWAIT)) > 0;
         pris += lus)
        Recevoir(QByteArray(octets, qsizetype(lus)));
    if (!m_repondu)
        return m_ligne || !m_recu.isEmpty() ? Depart::Entame : Depart::Muet;
    return !m_enCours && (!m_socket || m_socket->bytesToWrite() == 0) ? Depart::Servi : Depart::Impossible;
}

void HTTPConnection::Recevoir(const QByteArray& donnees)
{
    if (m_repondu)
        return; // one request per connection: what follows is dropped
    if (m_ligne) {
        if (FinDesEntetes(donnees))
            ProcessHeaders(m_ligne->methode, m_ligne->chemin);
        return;
    }
    m_recu += donnees;
    const Ligne ligne = LireLigne(m_recu);
    switch (ligne.etat) {
    case Ligne::Etat::Incomplete:
        return;
    case Ligne::Etat::TropLongue:
        m_recu.clear();
        m_repondu = true;
        Attendre(m_delaiInactifMs);
        m_socket->write(kErreur404);
        return;
    case Ligne::Etat::Complete: {
        // Answered, and holding a file, only once the whole request is in: a request that never
        // ends keeps no phone from its place.
        const QByteArray suite = m_recu.mid(ligne.fin);
        m_recu.clear();
        m_ligne = ligne;
        if (ligne.version.isEmpty() || FinDesEntetes(suite))
            ProcessHeaders(ligne.methode, ligne.chemin);
        return;
    }
    }
}

bool HTTPConnection::FinDesEntetes(const QByteArray& octets)
{
    // The headers end with a line that is empty but for its CR. Nothing of them is kept: only
    // where they end matters.
    for (const char c : octets) {
        if (c == '\n') {
            if (m_ligneVide)
                return true;
            m_ligneVide = true;
        } else if (c != '\r') {
            m_ligneVide = false;
        }
    }
    return false;
}

void HTTPConnection::ProcessHeaders(const QByteArray& methode, const QByteArray& chemin)
{
    m_repondu = true;
    Attendre(m_delaiInactifMs);
    if (methode.compare("GET", Qt::CaseInsensitive) != 0) {
        // Not ours to answer: close without a byte, so idle connections don't pile up.
        Terminer();
        return;
    }
    const std::optional<QString> fichier = GetHTTPFileFromPath(m_rootDir, chemin);
    if (fichier) {
        const int fd = ::open(QFile::encodeName(*fichier).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
            // The file is there: the phone may have it once a transfer ends.
            m_socket->write(kOccupe, sizeof kOccupe - 1);
            return;
        }
        if (fd >= 0 && !m_fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            ::close(fd);
    }
    if (!m_fichier.isOpen()) {
        m_socket->write(kErreur404);
        return;
    }
    m_totalBytes = m_fichier.size();
    m_resteALire = m_totalBytes;
    m_cumulBytes = 0;
    m_ecrits = 0;
    m_debutMs = m_horloge.elapsed();
    m_dernierProgresMs = m_debutMs;
    m_releves = {{m_debutMs, 0}};
    m_mesure.start();
    m_enCours = true;
    gTransfertEnCours = true;
    gTransfertTailleKo = m_totalBytes / 1000;
    m_socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\n"));
    m_socket->write(QByteArrayLiteral("Content-Length: ") + QByteArray::number(m_totalBytes) +
                    QByteArrayLiteral("\r\n"));
    m_socket->write(QByteArrayLiteral("\r\n"));
    EnvoyerLaSuite();
}

void HTTPConnection::EnvoyerLaSuite()
{
    while (m_resteALire > 0 && m_socket && m_socket->bytesToWrite() < kMorceau) {
        const QByteArray morceau = m_fichier.read(qMin(kMorceau, m_resteALire));
        if (morceau.isEmpty()) {
            // The file shrank or can't be read: the promised length can't be kept.
            m_resteALire = 0;
            m_enCours = false;
            m_fichier.close();
            m_socket->abort();
            deleteLater();
            return;
        }
        m_resteALire -= morceau.size();
        m_socket->write(morceau);
    }
    if (m_resteALire == 0 && m_fichier.isOpen()) {
        m_fichier.close();
        // Measured from now on through a descriptor of the socket's own, in the file's stead: the
        // socket layer lets its own go as soon as the client closes, before it tells why, and
        // what the client took by then is measured last.
        if (m_socket)
            m_mesureFd = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    }
}

void HTTPConnection::Event_SendProgress(qint64 bytesSent)
{
    m_ecrits += bytesSent;
    NoterLeProgres();
    EnvoyerLaSuite();
    if (m_socket && m_repondu && m_resteALire == 0 && m_socket->bytesToWrite() == 0)
        Terminer();
}

void HTTPConnection::NoterLeProgres()
{
    int enAttente = 0;
    const int descripteur = m_mesureFd >= 0 ? m_mesureFd : m_socket ? int(m_socket->socketDescriptor()) : -1;
    if (descripteur < 0 || ::ioctl(descripteur, SIOCOUTQ, &enAttente) != 0)
        return;
    const qint64 pris = m_ecrits - qBound<qint64>(0, qint64(enAttente), m_ecrits);
    if (pris <= m_cumulBytes)
        return;
    m_cumulBytes = pris;
    gTransfertEnvoyeKo = m_cumulBytes / 1000;
    if (!m_enCours)
        return;
    Attendre(m_delaiInactifMs); // the client takes its file: it may have more time
    const qint64 maintenant = m_horloge.elapsed();
    m_dernierProgresMs = maintenant;
    if (m_releves.isEmpty() || maintenant - m_releves.constLast().ms >= qMax(1, m_debit.fenetreMs / 16))
        m_releves.append({maintenant, m_cumulBytes});
    // Later measures start at the latest reading a window old, or at a newer one.
    while (m_releves.size() > 1 && m_releves.at(1).ms <= maintenant - m_debit.fenetreMs)
        m_releves.removeFirst();
}

std::optional<qint64> HTTPConnection::Debit() const
{
    if (!m_enCours || m_releves.isEmpty())
        return std::nullopt;
    const qint64 maintenant = m_horloge.elapsed();
    const qint64 debutFenetre = maintenant - m_debit.fenetreMs;
    if (m_releves.constFirst().ms > debutFenetre) {
        // Younger than a window: readers that come back before a window is up are judged too.
        const qint64 age = maintenant - m_debutMs;
        if (age < m_debit.premierJugementMs)
            return std::nullopt;
        return m_cumulBytes * 1000 / qMax<qint64>(1, age);
    }
    // Bytes taken since the latest reading at least a window old, over the time since then.
    Releve depart = m_releves.constFirst();
    for (const Releve& releve : m_releves) {
        if (releve.ms > debutFenetre)
            break;
        depart = releve;
    }
    return (m_cumulBytes - depart.octets) * 1000 / qMax<qint64>(1, maintenant - depart.ms);
}

bool HTTPConnection::Bloque() const
{
    return m_enCours && m_horloge.elapsed() - m_dernierProgresMs >= m_debit.blocageMs;
}

void HTTPConnection::Terminer()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        gTransfertEnCours = false;
        m_mesure.stop();
        m_enCours = false;
        m_fichier.close();
        FermerMesure();
        deleteLater();
        return;
    }
    // Only our side is closed: closing while the client still sends (a long header, a body)
    // would reset the connection and could cost the client the answer it has not read yet.
    // What it sends is dropped until it closes, for a while at most.
    if (!m_ecritureFermee) {
        m_ecritureFermee = true;
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    }
    // A file is under way, and judged, until the client has taken all that waits for it.
    if (m_enCours && m_cumulBytes < m_ecrits)
        return;
    gTransfertEnCours = false;
    m_mesure.stop();
    m_enCours = false;
    FermerMesure();
    Attendre(kDelaiLigneMs);
}

void HTTPConnection::Event_Error()
{
    // What the client took before it went.
    NoterLeProgres();
    gTransfertEnCours = false;
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState) {
        FermerMesure();
        deleteLater();
    }
}
