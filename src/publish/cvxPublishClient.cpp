#include "cvxPublishClient.h"

#include "CommunConversions.h"
#include "CommunHttp.h"
#include "CommunTextes.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxHttpGuard.h"
#include "cvxMemory.h"
#include "cvxTexts.h"
#include "cvxUrlJoin.h"
#include "lsCommuns.h"
#include "lsPublication.h"

#include <QAuthenticator>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <new>
#include <optional>

namespace {

QString kSiteDemandeAttente()
{
    return cvxTexts::lookup("lsPublication.kSiteDemandeAttente",
                            "The site asks to wait %1 s before the next request: waiting");
}
QString kSiteDemandeAttenteLongue()
{
    return cvxTexts::lookup("lsPublication.kSiteDemandeAttenteLongue",
                            "The site asks the program to wait %1 s before its next request. Start publishing "
                            "again later.");
}
QString kSiteDemandeAttenteSansDuree()
{
    return cvxTexts::lookup("lsPublication.kSiteDemandeAttenteSansDuree",
                            "The site asks the program to wait before its next request. Start publishing again "
                            "later.");
}

const QString kOuvrir = QStringLiteral("Open");
const QString kEcrire = QStringLiteral("Write");

// An answer as one JSON object; blank text is an object without members. Nothing when it is no
// JSON object.
std::optional<QJsonObject> objetJSON(const QByteArray& answer)
{
    if (answer.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A member's value as text, so that "101" and 101 read alike.
QString texte(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers only where an integer holds them exactly: beyond, the conversion is undefined.
        if (std::fabs(d) < 9e15 && d == std::floor(d))
            return QString::number(qint64(d));
    }
    return value.toVariant().toString();
}

const QString kServicePath = QStringLiteral("/rest/api.php");
const QString kServiceItem = QStringLiteral("rquest");

// A request's address as a line shows it: without the site's login, key and fragment, then the
// service asked.
QString adresseAffichee(const QString& url)
{
    const QString service = QUrlQuery(QUrl(url)).queryItemValue(kServiceItem, QUrl::FullyEncoded);
    return cvxHttpGuard::Printable(url) + u'?' + kServiceItem + u'=' + service;
}

// "Error", the failure's number when it has one, and its reason.
QString ligneErreur(const cvxError& error)
{
    if (error.code == 0)
        return lsCommuns::kErreur() + u' ' + error.text();
    return lsCommuns::kErreur() + u' ' + QString::number(error.code) + u' ' + error.text();
}

QString ligneREST(qint64 status)
{
    return Commun::LibelleDynamique(lsPublication::kErreurREST(), QString::number(status),
                                    Commun::GetHTTPStatusCode(status));
}

// The leading number of the text before its first ".", 0 when there is none.
qint64 versionMajeure(const QString& version)
{
    const QString major = version.section(u'.', 0, 0);
    qsizetype digits = 0;
    while (digits < major.size() && major.at(digits).isDigit() && major.at(digits).unicode() < 128)
        ++digits;
    if (digits == 0)
        return 0;
    // More digits than a version ever has is still a recent version.
    return digits > 9 ? 999999999 : major.left(digits).toLongLong();
}

} // namespace

cvxPublishSettings cvxPublishSettings::FromPreferences()
{
    auto profil = [](const char* key) {
        return MPref2::PreferencesGetProfilValue(QLatin1String(key));
    };
    auto global = [](const char* key) {
        return MPref2::PreferencesGetGlobalValue(QLatin1String(key));
    };
    cvxPublishSettings s;
    s.urlSite = MPref2::AsText(profil("publication/url_site_publication"));
    s.codeAcces = MPref2::AsText(profil("publication/code_acces"));
    s.repertoireAffiches = MPref2::AsText(profil("publication/repertoire_affiches"));
    s.dbTableFilms = MPref2::AsText(profil("publication/db_table_films"));
    s.formatDates = MPref2::AsText(profil("preferences_generales/format_dates"));
    s.htaccess = MPref2::AsBoolean(profil("publication/htaccess"));
    s.htIdentifiant = MPref2::AsText(profil("publication/ht_identifiant"));
    s.htMotDePasse = MPref2::AsText(profil("publication/ht_motdepasse"));
    s.utiliserProxy = MPref2::AsBoolean(global("proxy/utiliser_proxy"));
    s.proxyHost = MPref2::AsText(global("proxy/URL"));
    s.proxyPort = int(MPref2::AsInteger(global("proxy/port")));
    s.prepare.articlesALaFin = MPref2::AsBoolean(profil("preferences_generales/articles_a_la_fin"));
    s.prepare.articlesMode = MPref2::AsInteger(profil("preferences_generales/articles_a_la_fin_mode"));
    s.prepare.tailleAffiches = MPref2::AsInteger(profil("publication/taille_affiches"));
    s.prepare.forceChmod = MPref2::AsBoolean(profil("publication/force_chmod"));
    return s;
}

cvxPublishClient::cvxPublishClient(int timeoutMs, QObject* parent, cvxClock clock)
    : QObject(parent)
    , URLConnectionREST(new cvxHttpSender(this, clock))
    , m_timeoutMs(timeoutMs)
    , m_clock(std::move(clock))
{
    // No proxy until a run start sets one; certificates are checked, their errors never ignored.
    URLConnectionREST->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    connect(URLConnectionREST, &cvxHttpSender::authenticationRequired, this, &cvxPublishClient::onAuthentication);
    connect(URLConnectionREST, &cvxHttpSender::waiting, this, [this](qint64 seconds) {
        emit ligne(Warning, Commun::LibelleDynamique(kSiteDemandeAttente(), QString::number(seconds)));
    });
    connect(URLConnectionREST, &cvxHttpSender::finished, this, &cvxPublishClient::onFinished);
}

cvxPublishClient::~cvxPublishClient()
{
    Disconnect();
}

bool cvxPublishClient::lancePublication(const cvxPublishSettings& settings)
{
    // An answer of an earlier start must not be read under the new step.
    Disconnect();
    m_settings = settings;
    emit ligne(Step, lsPublication::kPretraitement());
    emit ligne(Info, lsPublication::kVerificationDesPreferences());
    if (m_settings.urlSite.isEmpty()) {
        emit ligne(Error, lsPublication::kAdressePublicationNonSpecifiee() + u' ' +
                              lsPublication::kModifierLesReglages() + u'.');
        return false;
    }
    // Held from the start of the run to its end: without it whole, nothing is sent.
    if (!tenirReserve()) {
        emit ligne(Error, m_plusDeMemoire.message);
        stop();
        return false;
    }
    emit progression(true);
    emit ligne(Info, lsPublication::kVerificationAccesServeur());
    URLConnectionREST->setProxy(
        cvxHttpSender::ProxyOf(m_settings.utiliserProxy, m_settings.proxyHost, m_settings.proxyPort));
    remoteID.clear();
    remoteIDmem.clear();
    etapeControle = EtapeServeur;
    envoyer(false, QStringLiteral("check_server"), {});
    return true;
}

bool cvxPublishClient::isBusy() const
{
    return URLConnectionREST->isBusy();
}

void cvxPublishClient::Disconnect()
{
    URLConnectionREST->Drop();
}

QUrl cvxPublishClient::url(const QString& service) const
{
    // The address as stored: no slash added or removed.
    return cvxUrlJoin::Joined(m_settings.urlSite, kServicePath, kServiceItem + u'=' + service);
}

void cvxPublishClient::envoyerRequete(const QString& service, const cvxPublishRequest& entries)
{
    cvxPublishRequest request;
    request.insert(QStringLiteral("code"), m_settings.codeAcces);
    for (const QString& key : entries.keys())
        request.insert(key, entries.value(key));
    envoyer(true, service, request.toJson());
}

void cvxPublishClient::envoyer(bool post, const QString& service, const QByteArray& body)
{
    Disconnect();
    m_url = url(service);
    cvxHttpSender::Request request;
    request.request = QNetworkRequest(m_url);
    request.request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("CINOVAXEL"));
    request.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The requests carry the access code and the login: they keep to the site's server.
    request.rules = cvxHttpGuard::ForKind(cvxHttpGuard::Kind::Page, true);
    request.rules.silenceMs = m_timeoutMs;
    if (m_totalMs > 0)
        request.rules.totalMs = m_totalMs;
    request.retryAfterMaxS = kRetryAfterMaxS;
    if (post) {
        request.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.method = "POST";
        request.body = body;
        request.hasBody = true;
    }
    URLConnectionREST->Send(request);
}

void cvxPublishClient::onAuthentication(QAuthenticator* authenticator)
{
    QString login;
    QString password;
    if (URLConnectionREST_AuthenticationRequested(authenticator->realm(), login, password)) {
        authenticator->setUser(login);
        authenticator->setPassword(password);
    }
}

void cvxPublishClient::onFinished(const cvxHttpSender::Answer& answer)
{
    // The answer's callback, on the window's thread: a shortage while it is handled ends the run
    // here, never thrown on.
    try {
        const cvxError& failure = answer.failure;
        // An HTTP status makes an answer, whatever it is; a transfer that broke off after its
        // status line (cut body, time-out) or that the guard ended is no whole answer.
        if (failure.isEmpty() && answer.status > 0) {
            if (answer.status == 429) {
                attendreRefuse(answer.header("Retry-After"));
                return;
            }
            URLConnectionREST_FileReceived(m_url.toString(QUrl::FullyEncoded), answer.status, answer.body);
            return;
        }
        // The run has a number of its own for the site's name alone; the network layer's numbers
        // tell the user nothing, so its other failures go by their reason.
        const qint64 number =
            failure.code == QNetworkReply::HostNotFoundError || failure.code == QNetworkReply::ProxyNotFoundError
                ? kErreurDNS
                : 0;
        URLConnectionREST_Error({number, {}, failure.message, {}});
    } catch (const std::bad_alloc&) {
        sansMemoire();
    }
}

void cvxPublishClient::attendreRefuse(const QByteArray& retryAfter)
{
    const qint64 seconds = cvxHttpSender::RetryAfterSeconds(retryAfter, m_clock.now());
    emit ligne(Error, seconds >= 0 ? Commun::LibelleDynamique(kSiteDemandeAttenteLongue(), QString::number(seconds))
                                   : kSiteDemandeAttenteSansDuree());
    stop();
}

void cvxPublishClient::stop()
{
    emit arret();
}

void cvxPublishClient::URLConnectionREST_FileReceived(const QString& url, qint64 httpStatus, const QByteArray& answer)
{
    if (httpStatus == 200) {
        if (answer.isEmpty()) {
            emit ligne(Error, lsPublication::kPasDeDonneesRecues1());
            emit ligne(Error, lsPublication::kPasDeDonneesRecues2());
            emit ligne(Error, lsPublication::kPasDeDonneesRecues3());
            emit ligne(Error, lsPublication::kModifiezLesReglages());
            stop();
            return;
        }
        switch (etapeControle) {
        case EtapeServeur:
            etapeServeurOK();
            break;
        case EtapeConfiguration:
            etapeConfiguration(answer);
            break;
        case EtapeRepertoireAffiches:
            etapeRepertoireOK();
            break;
        case EtapeTable:
            etapeTable(answer);
            break;
        case EtapeListeFilms:
            etapeListe(answer);
            break;
        case EtapeFilm:
            etapeFilm(answer);
            break;
        case EtapeDate:
            etapeDateOK();
            break;
        default:
            break;
        }
        return;
    }
    if (httpStatus != 401 && httpStatus != 412 && httpStatus != 424) {
        emit ligne(Error, adresseAffichee(url));
        emit ligne(Error, ligneREST(httpStatus));
        stop();
        return;
    }
    const std::optional<QJsonObject> object = objetJSON(answer);
    if (!object) {
        emit erreurJSON({0, {}, lsPublication::kErreurJSON(), {}});
        stop();
        return;
    }
    if (httpStatus == 401) {
        if (object->contains(u"error_code")) {
            const QString code = texte(object->value(u"error_code"));
            if (code == u"100")
                emit ligne(Error, lsPublication::kMethodeRESTInterdite());
            else if (code == u"101")
                emit ligne(Error, lsPublication::kPasDIdentifant());
            else
                emit ligne(Error, lsPublication::kIdentifiantIncorrect());
        } else {
            emit ligne(Error, ligneREST(401));
        }
        emit ligne(Error, lsPublication::kModifiezLesReglages());
        emit ligne(Error, lsPublication::kPasDeDonneesRecues3());
        stop();
        return;
    }
    if (httpStatus == 412) {
        emit ligne(Error, lsPublication::kErreurAccesMySQL());
        if (object->contains(u"error_msg"))
            emit ligne(Error, texte(object->value(u"error_msg")));
        else
            emit ligne(Error, ligneREST(412));
        stop();
        return;
    }
    const QString code = object->contains(u"error_code") ? texte(object->value(u"error_code")) : QString();
    switch (etapeControle) {
    case EtapeRepertoireAffiches:
    case EtapeTable:
    case EtapeFilm:
    case EtapeDate:
        echecEtape(code);
        return;
    default:
        // A step without failure lines of its own still says why it stops.
        emit ligne(Error, ligneREST(424));
        stop();
    }
}

void cvxPublishClient::etapeServeurOK()
{
    emit ligne(Done, lsPublication::kServeurOK());
    etapeControle = EtapeConfiguration;
    emit progression(true);
    emit ligne(Info, lsPublication::kVerificationDeLaConfiguration());
    envoyerRequete(QStringLiteral("get_config"));
}

void cvxPublishClient::etapeConfiguration(const QByteArray& answer)
{
    const std::optional<QJsonObject> object = objetJSON(answer);
    if (!object) {
        emit erreurJSON({0, {}, lsPublication::kErreurJSON(), {}});
        stop();
        return;
    }
    auto echec = [this](const QStringList& lines) {
        for (const QString& line : lines)
            emit ligne(Error, line);
        emit ligne(Error, lsPublication::kModifiezLesReglages());
        stop();
    };
    struct Controle
    {
        const char* member;
        QString attendu;
        QString (*indetermine)(const QString&);
        QString (*incorrect)(const QString&);
    };
    const Controle controles[] = {
        {"POSTERS_DIRECTORY", m_settings.repertoireAffiches, lsPublication::kRepertoireAffichesIndetermine,
         lsPublication::kRepertoireAffichesIncorrect},
        {"DB_TABLE", QStringLiteral("cvx_") + m_settings.dbTableFilms, lsPublication::kTableMySQLIndertimee,
         lsPublication::kTableMySQLIncorrecte},
        {"API_VERSION", QStringLiteral("1.1.0"), lsPublication::kVersionAPIIndeterminee,
         lsPublication::kVersionAPIIncorrecte},
    };
    for (const Controle& c : controles) {
        const QString member = QLatin1String(c.member);
        if (!object->contains(member)) {
            echec({c.indetermine({})});
            return;
        }
        const QString serveur = texte(object->value(member));
        if (serveur.compare(c.attendu, Qt::CaseInsensitive) != 0) {
            echec(
                {c.incorrect({}), Commun::LibelleDynamique(lsPublication::kComparaisonValeurs(), c.attendu, serveur)});
            return;
        }
    }
    if (!object->contains(u"PHP_VERSION")) {
        echec({lsPublication::kVersionAPIIndeterminee()});
        return;
    }
    if (versionMajeure(texte(object->value(u"PHP_VERSION"))) < 5) {
        echec({lsPublication::kVersionPHPAncienne()});
        return;
    }
    emit ligne(Info, lsPublication::kCreationRepertoireAffiches());
    etapeControle = EtapeRepertoireAffiches;
    emit progression(true);
    envoyerRequete(QStringLiteral("create_poster_directory"));
}

void cvxPublishClient::etapeRepertoireOK()
{
    emit ligne(Info, lsPublication::kCreationTable());
    etapeControle = EtapeTable;
    emit progression(true);
    envoyerRequete(QStringLiteral("create_table"));
}

void cvxPublishClient::etapeTable(const QByteArray& answer)
{
    // The site answers "KO" when its database refused the table.
    const std::optional<QJsonObject> object = objetJSON(answer);
    if (object && object->contains(u"status") && texte(object->value(u"status")) == u"KO") {
        echecEtape({});
        return;
    }
    emit ligne(Info, lsPublication::kRecuperationListeDesFilms());
    etapeControle = EtapeListeFilms;
    emit progression(true);
    envoyerRequete(QStringLiteral("get_movie_list"));
}

void cvxPublishClient::etapeListe(const QByteArray& answer)
{
    const std::optional<QJsonObject> object = objetJSON(answer);
    if (!object) {
        emit erreurJSON({0, {}, lsPublication::kErreurJSON(), {}});
        stop();
        return;
    }
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < remoteID.size(); ++i)
        index.insert(remoteID.at(i).first, i);
    QHash<QString, qsizetype> indexMem;
    for (qsizetype i = 0; i < remoteIDmem.size(); ++i)
        indexMem.insert(remoteIDmem.at(i).first, i);
    remoteID.reserve(remoteID.size() + object->size());
    remoteIDmem.reserve(remoteIDmem.size() + object->size());
    qint64 count = 0;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (it.key() == u"status" || it.key() == u"msg")
            continue;
        const QString stamp = texte(it.value());
        if (const auto at = index.constFind(it.key()); at != index.constEnd()) {
            remoteID[*at].second = stamp;
        } else {
            index.insert(it.key(), remoteID.size());
            remoteID.append({it.key(), stamp});
        }
        if (const auto at = indexMem.constFind(it.key()); at != indexMem.constEnd()) {
            remoteIDmem[*at].second = stamp;
        } else {
            indexMem.insert(it.key(), remoteIDmem.size());
            remoteIDmem.append({it.key(), stamp});
        }
        ++count;
    }
    // A long list may have drawn on the reserve: the comparison is not made without room.
    if (cvxMemory::Short()) {
        sansMemoire();
        return;
    }
    emit ligne(Info, Commun::LibelleDynamique(lsPublication::kNbFilmsServeur(), QString::number(count)));
    emit ligne(Step, lsPublication::kFinDeLaPreparation());
    emit ligne(Info, lsPublication::kComparaisonsDesDonnees());
    emit listeRecue();
}

void cvxPublishClient::publier()
{
    m_total = process.size();
    m_tally = cvxRunTally(m_total);
    etapeControle = EtapeFilm;
    // Held whole again for the films: a shortage the preparation came through, and that is over,
    // is not theirs.
    if (!tenirReserve()) {
        sansMemoire();
        return;
    }
    processData();
}

bool cvxPublishClient::tenirReserve()
{
    m_plusDeMemoire = {0, {}, lsCommuns::kPlusDeMemoire(), {}};
    try {
        cvxMemory::HoldReserve();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void cvxPublishClient::sansMemoire()
{
    // No answer of the run is handled after it.
    Disconnect();
    try {
        if (etapeControle == EtapeFilm || etapeControle == EtapeDate)
            arretFilms(m_plusDeMemoire);
        else
            emit ligne(Error, m_plusDeMemoire.message);
    } catch (const std::bad_alloc&) {
        // No room even for the counts: the words alone, looked up at the start.
        m_tally.Stop(m_plusDeMemoire);
        emit ligne(Error, m_plusDeMemoire.message);
    }
    stop();
}

void cvxPublishClient::arretFilms(const cvxError& failure)
{
    m_tally.Stop(failure);
    emit ligne(Error,
               failure.text() + QLatin1String(" - ") +
                   Commun::LibelleDynamique(lsPublication::kFilmsPubliesEtNon(), QString::number(m_tally.DoneCount()),
                                            QString::number(m_tally.NotDoneCount())));
}

void cvxPublishClient::processData()
{
    // On the window's thread: the reserve is looked at between films, and a shortage while a film
    // is made ready is caught here, never thrown out of the slot or the answer's callback.
    try {
        if (envoyerSuivant())
            return;
    } catch (const std::bad_alloc&) {
        // Told below, once what the film held is let go.
    }
    sansMemoire();
}

bool cvxPublishClient::envoyerSuivant()
{
    for (;;) {
        emit progressionValeur(m_total - process.size());
        if (cvxMemory::Short())
            return false;
        if (process.isEmpty()) {
            const QDate today = m_clock.today();
            etapeControle = EtapeDate;
            cvxPublishRequest entries;
            entries.insert(QStringLiteral("DateMAJ"),
                           Commun::ConversionDate(today.toString(u"yyyy-MM-dd"), QStringLiteral("SQL2LOC"),
                                                  m_settings.formatDates));
            emit progression(true);
            envoyerRequete(QStringLiteral("update_publishing_date"), entries);
            return true;
        }
        const cvxPublishComparison::Entry entry = process.takeFirst();
        etapeControle = EtapeFilm;
        const bool suppression = entry.action != u"ADD" && entry.action != u"UPDATE";
        cvxPublishRequest entries;
        if (bForcerMAJ)
            entries.insert(QStringLiteral("ForceUpdate"), QStringLiteral("YES"));
        entries.insert(QStringLiteral("ID"), entry.id);
        entries.insert(QStringLiteral("ACTION"), entry.action);
        QString error;
        const cvxError lecture =
            m_db ? cvxPublication::prepareData(*m_db, entry.id, entries, suppression, m_settings.prepare) : cvxError{};
        if (!m_db || lecture) {
            // The database library's own lack of memory is told as any shortage.
            if (m_db && m_db->OutOfMemory())
                return false;
            // Every film left would fail the same way: the run ends here, told once.
            if (m_db && m_db->FailureLasts()) {
                arretFilms(lecture);
                stop();
                return true;
            }
            error =
                m_db ? lecture.message
                     : Commun::LibelleDynamique(lsPublication::kErreurSQLPublication(), entry.id, QStringLiteral("-1"));
            // A removal needs the ID alone; a film gone since the comparison is simply not there.
            if (!suppression || !m_db || m_db->errorCode() != 0)
                emit ligne(Error, error);
            // Sent without its data, an addition or update would leave an empty film on the site.
            if (!suppression)
                continue;
        }
        // Drawn on while the film was made ready: it is not sent.
        if (cvxMemory::Short())
            return false;
        bForcerMAJ = false;
        emit progression(true);
        envoyerRequete(QStringLiteral("publish"), entries);
        return true;
    }
}

void cvxPublishClient::etapeFilm(const QByteArray& answer)
{
    std::optional<QJsonObject> object;
    try {
        object = objetJSON(answer);
    } catch (const std::bad_alloc&) {
        // The site's 200 says it took the film, whatever room there is to read what it answered.
        m_tally.CountDone();
        throw;
    }
    if (!object) {
        emit erreurJSON({0, {}, lsPublication::kErreurJSON(), {}});
        stop();
        return;
    }
    // Counted before its line, which a shortage may cut short.
    m_tally.CountDone();
    QString nom;
    if (object->contains(u"TitreVF") && !texte(object->value(u"TitreVF")).isEmpty())
        nom = texte(object->value(u"TitreVF"));
    else if (object->contains(u"ID"))
        nom = QStringLiteral("ID ") + texte(object->value(u"ID"));
    if (object->contains(u"action")) {
        const QString action = texte(object->value(u"action"));
        if (action == u"ADD")
            nom += QStringLiteral(" -> ") + lsPublication::kAjoute();
        else if (action == u"UPDATE")
            nom += QStringLiteral(" -> ") + lsPublication::kMisAJour();
        else if (action == u"DELETE")
            nom += QStringLiteral(" -> ") + lsPublication::kSupprime();
    }
    emit ligne(Info, nom);
    processData();
}

void cvxPublishClient::etapeDateOK()
{
    emit ligne(Step, lsPublication::kFinDePublication());
    emit progression(false);
    emit termine();
}

void cvxPublishClient::echecEtape(const QString& code)
{
    switch (etapeControle) {
    case EtapeRepertoireAffiches:
        emit ligne(Error, lsPublication::kErreurCreationRepertoireAffiches());
        break;
    case EtapeTable:
        emit ligne(Error, Commun::LibelleDynamique(lsPublication::kErreurCreationTable(),
                                                   QStringLiteral("cvx_") + m_settings.dbTableFilms));
        break;
    case EtapeFilm:
        if (code == u"300" || code == u"500")
            emit ligne(Error, lsPublication::kErreurAjoutMAJFilm() + u'(' + code + u')');
        else if (code == u"301")
            emit ligne(Error, Commun::LibelleDynamique(lsPublication::kErreurAjoutAffiche(), kOuvrir));
        else if (code == u"302")
            emit ligne(Error, Commun::LibelleDynamique(lsPublication::kErreurAjoutAffiche(), kEcrire));
        break;
    case EtapeDate:
        if (code == u"400")
            emit ligne(Error, Commun::LibelleDynamique(lsPublication::kErreurMAJDatePublication(), kOuvrir));
        else if (code == u"401")
            emit ligne(Error, Commun::LibelleDynamique(lsPublication::kErreurMAJDatePublication(), kEcrire));
        break;
    default:
        break;
    }
    stop();
}

void cvxPublishClient::URLConnectionREST_Error(const cvxError& error)
{
    emit arret();
    if (error.code == kErreurDNS && m_settings.utiliserProxy) {
        // Through a proxy, the sender only ever has the proxy's name to resolve.
        const QNetworkProxy proxy = cvxHttpSender::ProxyOf(true, m_settings.proxyHost, m_settings.proxyPort);
        emit ligne(Error, lsCommuns::kResolutionNomImpossible() + u' ' + lsPublication::kVerifierProxy() +
                              QStringLiteral(" ( ") + cvxHttpSender::ProxyName(proxy) + u')');
    } else if (error.code == kErreurDNS) {
        emit ligne(Error, lsCommuns::kResolutionNomImpossible() + u' ' + lsPublication::kVerifierURLSitePublication() +
                              QStringLiteral(" ( ") + cvxHttpGuard::Printable(m_settings.urlSite) + u')');
    } else if (etapeControle == EtapeFilm && m_tally.Total() > 0) {
        // The site is gone in the middle of the films: the count of those it took goes with the error.
        arretFilms({error.code, {}, ligneErreur(error), {}});
    } else {
        emit ligne(Error, ligneErreur(error));
    }
}

bool cvxPublishClient::URLConnectionREST_AuthenticationRequested(const QString& realm, QString& login,
                                                                 QString& password) const
{
    Q_UNUSED(realm)
    if (!m_settings.htaccess)
        return false;
    login = m_settings.htIdentifiant;
    password = m_settings.htMotDePasse;
    return true;
}
