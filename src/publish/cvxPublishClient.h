#pragma once

#include "cvxClock.h"
#include "cvxHttpSender.h"
#include "cvxPublication.h"
#include "cvxRunTally.h"

#include <QDate>
#include <QObject>

#include <functional>

class QAuthenticator;
class cvxDatabase;

// What a publishing run reads of the profile in use and of the proxy settings.
struct cvxPublishSettings
{
    QString urlSite;
    QString codeAcces;
    QString repertoireAffiches;
    QString dbTableFilms;
    QString formatDates;
    bool htaccess = false;
    QString htIdentifiant;
    QString htMotDePasse;
    bool utiliserProxy = false;
    QString proxyHost;
    int proxyPort = 0;
    cvxPublication::PrepareOptions prepare;

    [[nodiscard]] static cvxPublishSettings FromPreferences();
};

// The publishing run against the site's API: one request at a time, each answer deciding the next.
// It logs lines (kind, text) and tells the window what to show; the window owns the comparison.
class cvxPublishClient : public QObject
{
    Q_OBJECT

public:
    enum Etape : qint64
    {
        EtapeServeur = 0,
        EtapeConfiguration = 1,
        EtapeRepertoireAffiches = 3,
        EtapeTable = 4,
        EtapeListeFilms = 20,
        EtapeFilm = 100,
        EtapeDate = 101,
    };
    enum Kind
    {
        Info = 0,
        Done = 1,
        Error = 2,
        Step = 3,
        Warning = 4,
    };
    // The run's number for a site name that can't be resolved.
    static constexpr qint64 kErreurDNS = 103;
    static constexpr int kDefaultTimeoutMs = 60000;
    // The longest wait a site may ask for with its 429 before the request is sent once more.
    static constexpr int kRetryAfterMaxS = 60;

    // The clock gives the publishing date.
    explicit cvxPublishClient(int timeoutMs = kDefaultTimeoutMs, QObject* parent = nullptr, cvxClock clock = {});
    ~cvxPublishClient() override;

    // The run's state: the step whose answer is awaited, the site's films, the queue.
    qint64 etapeControle = 0;
    cvxRemoteFilms remoteID;
    cvxRemoteFilms remoteIDmem;
    QList<cvxPublishComparison::Entry> process;
    bool bForcerMAJ = false;

    // Starts a run with the server check. A request still out is dropped first and its answer is
    // never handled. False, with its error line and nothing sent, when no address is set, or when
    // the memory reserve can't be had (the run then stops).
    bool lancePublication(const cvxPublishSettings& settings);
    // The settings of the requests to come (the film stage reads them again).
    void setSettings(const cvxPublishSettings& settings) { m_settings = settings; }
    // Where the films to send are read; none makes every addition and update unreadable.
    void setDatabase(cvxDatabase* db) { m_db = db; }

    // The user's start of the film stage: the queue's films one by one, then the date. Without the
    // memory reserve whole, no film is sent.
    void publier();
    // Sends the next queued film, or the publishing date once the queue is empty; a shortage of
    // memory before it is sent ends the run there, told.
    void processData();
    // A POST of "code" and the entries to the service.
    void envoyerRequete(const QString& service, const cvxPublishRequest& entries = {});
    // Drops the request under way, or the wait before it is sent again: no event comes for it.
    void Disconnect();
    [[nodiscard]] bool isBusy() const;
    // A request that has not ended this long after it was sent fails; its kind's time unless set.
    void setTotalTimeout(int ms) { m_totalMs = ms; }

    // The three events of the HTTP client; public so that recorded answers can be replayed.
    void URLConnectionREST_FileReceived(const QString& url, qint64 httpStatus, const QByteArray& answer);
    void URLConnectionREST_Error(const cvxError& error);
    [[nodiscard]] bool URLConnectionREST_AuthenticationRequested(const QString& realm, QString& login,
                                                                 QString& password) const;

signals:
    void ligne(int kind, const QString& text);
    // The progress bar shown or hidden, and its value during the film stage.
    void progression(bool visible);
    void progressionValeur(qint64 valeur);
    // The run stopped on an error: the window offers its settings again.
    void arret();
    // The site's list is in remoteID and remoteIDmem: the window compares and enables its options.
    void listeRecue();
    // An answer that should be JSON is not: the window tells the user before the run stops.
    void erreurJSON(const cvxError& error);
    // The publishing date was recorded: the run is complete.
    void termine();

private:
    void envoyer(bool post, const QString& service, const QByteArray& body);
    void onFinished(const cvxHttpSender::Answer& answer);
    // The site's 429 that the sender did not wait for: a second one, or a wait too long or of no length.
    void attendreRefuse(const QByteArray& retryAfter);
    void onAuthentication(QAuthenticator* authenticator);
    void stop();
    [[nodiscard]] QUrl url(const QString& service) const;

    void etapeServeurOK();
    void etapeConfiguration(const QByteArray& answer);
    void etapeRepertoireOK();
    void etapeTable(const QByteArray& answer);
    void etapeListe(const QByteArray& answer);
    void etapeFilm(const QByteArray& answer);
    void etapeDateOK();
    void echecEtape(const QString& code);
    // A failure that ends the film stage: one line with it and the films published and not.
    void arretFilms(const cvxError& failure);
    // processData's work: true once the next request is sent or the run stopped on its own
    // failure; false when memory is short, the film not sent. std::bad_alloc when a film's data
    // finds no room.
    [[nodiscard]] bool envoyerSuivant();
    // Holds the memory reserve again, its words looked up first; false when it can't be had whole.
    [[nodiscard]] bool tenirReserve();
    // The run ends told "Out of memory", with the films published and not in the film stage.
    void sansMemoire();

    cvxHttpSender* URLConnectionREST;
    int m_totalMs = 0;
    QUrl m_url;
    int m_timeoutMs;
    qint64 m_total = 0;
    // The films the site took, from the start of the film stage.
    cvxRunTally m_tally;
    // Looked up at the run's start, so that telling a shortage needs no lookup.
    cvxError m_plusDeMemoire;
    cvxPublishSettings m_settings;
    cvxDatabase* m_db = nullptr;
    cvxClock m_clock;
};
