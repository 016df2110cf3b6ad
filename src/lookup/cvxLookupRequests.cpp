/*
 * Runs the searches of the lookup window: a list request, then the detail of a chosen row, with a
 * third socket for pictures. A request is answered from ScriptRecherche::FileCache when its file
 * is still there, otherwise it goes to the socket of its type. Both ways end in lireListe,
 * lireDetail or montrerImage, which work on the shared session and report by signals. The site
 * name in the session picks the address and the reader, and m_attente holds, for each socket, the
 * cache key its answer is to be stored under. Arreter makes pending work void.
 */
#include "cvxLookupRequests.h"

#include "CommunFichiers.h"
#include "CommunImages.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxFichierDeTravail.h"
#include "cvxLookupSession.h"
#include "cvxLookupUrls.h"
#include "cvxPosterCodec.h"
#include "cvxTexts.h"
#include "lsCommuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextCodec>

using SocketType = ScriptRecherche::SocketType;

namespace {

// Texts of the lookup window.
QString kChargement()
{
    // The text is looked up at each call, not once when the program starts.
    return cvxTexts::lookup("lsRechercheInternet.kChargement", "Loading");
}
QString kChargementDeLaPage()
{
    return cvxTexts::lookup("lsRechercheInternet.kChargementDeLaPage", "Loading page");
}
QString kDecodagePage()
{
    return cvxTexts::lookup("lsRechercheInternet.kDecodagePage", "Decoding page");
}
QString kErreurLancementScript()
{
    return cvxTexts::lookup("lsRechercheInternet.kErreurLancementScript", "Error running script");
}
QString kAfficheIllisible()
{
    return cvxTexts::lookup("lsRechercheInternet.kAfficheIllisible", "The poster received is not a picture");
}

// The site is compared with these names as a whole; a non-empty site that is neither of them nor a
// TMDb one is taken as the file name of a script.
const QString kDVDfr = QStringLiteral("#DVDFR");
const QString kMovieCovers = QStringLiteral("#MOVIECOVERS");
const QString kFichierMovieCovers = QStringLiteral("moviecovers.txt");

bool estTMDb(const QString& site)
{
    // Only the prefix counts, because the rest of the name is passed on to LangueTMDb to choose
    // the language.
    return site.left(5) == u"#TMDB";
}

// A script's name from the settings is a plain file name of the active-scripts folder.
bool nomDeScriptSur(const QString& nom)
{
    // The name is appended to "Actifs/", so a separator or ".." would lead to another folder:
    // "../a" is refused, "a.txt" is accepted.
    return !nom.isEmpty() && nom != u"." && nom != u".." && !nom.contains(QLatin1Char('/')) &&
           !nom.contains(QLatin1Char('\\')) && !nom.contains(QChar(0));
}

int indice(SocketType type)
{
    // The enumerator's value is the slot in m_attente, so a new socket type needs a slot of its
    // own there.
    return int(type);
}

// Replaces the target with a copy of the source; the old file stays whole until the copy is.
cvxError remplace(const QString& source, const QString& cible)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return cvxError{0, in.errorString(), {}, {}};
    const QByteArray bytes = in.readAll();
    // A cvxError tests true when it holds a failure, so this branch is taken only when the copy
    // could not be written.
    if (const cvxError erreur = cvxFichierDeTravail::Ecrire(cible, bytes))
        return cvxError{0, erreur.detail, {}, {}};
    return cvxError{};
}

} // namespace

// Takes a snapshot of the preferences: later changes to them are not seen until this is called
// again. The aujourdhui member is not set here and keeps its default.
cvxLookupRequestSettings cvxLookupRequestSettings::FromPreferences()
{
    const auto global = [](const char* key) {
        return MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(key)));
    };
    cvxLookupRequestSettings settings;
    settings.urlDVDfr = global(MPref2::kUrlDVDfr);
    settings.urlMovieCovers = global(MPref2::kUrlMovieCovers);
    settings.urlTMDb = global(MPref2::kUrlTMDb);
    settings.cleTMDb = global(MPref2::kCleTMDb);
    settings.dossierTemporaire = MPref2::PreferencesGetTemporaryFolder();
    settings.dossierCache = MPref2::PreferencesGetCacheFolder();
    settings.dossierScripts = MPref2::PreferencesGetScriptFolder();
    return settings;
}

// The three sockets are children of this object and go with it. Their signals are wired once,
// here, so each handler finds what belongs to the current request in m_session and m_attente.
cvxLookupRequests::cvxLookupRequests(cvxLookupSession& session, QObject* parent)
    : QObject(parent)
    , ZekoSocketListe(new XFHTTPSocket(this))
    , ZekoSocketDetail(new XFHTTPSocket(this))
    , ZekoSocketImage(new cvxHttpSocket(this))
    , m_session(session)
{
    ZekoSocketImage->setKind(cvxHttpGuard::Kind::Picture);

    // List socket.
    connect(ZekoSocketListe, &cvxHttpSocket::ReceiveProgress, this, [this](qint64 recu, qint64 total) {
        // A total of 0 means the size is not known and is left out: "Loading page 1 (2048/8192)"
        // against "Loading page 1 (2048)".
        emit etatListe(kChargementDeLaPage() + QLatin1Char(' ') + QString::number(m_session.NumeroPage) +
                       QStringLiteral(" (") + QString::number(recu) +
                       (total != 0 ? QLatin1Char('/') + QString::number(total) : QString()) + QLatin1Char(')'));
    });
    const auto envoi = [this](qint64 premier, qint64 second) {
        emit etatListe(lsCommuns::kEnvoiDeLaRequete() + QStringLiteral(" (") + QString::number(premier) +
                       (second != 0 ? QLatin1Char('/') + QString::number(second) : QString()) + QLatin1Char(')'));
    };
    connect(ZekoSocketListe, &cvxHttpSocket::SendProgress, this, envoi);
    connect(ZekoSocketListe, &cvxHttpSocket::Error, this, [this](const cvxError& raison) {
        // The key is dropped before the signals go out, so a slot that starts a new request from
        // one of them does not lose its own key here.
        oublie(SocketType::Liste);
        emit etatListe(raison.text());
        emit rechercheListeEnCours(false);
    });
    connect(ZekoSocketListe, &cvxHttpSocket::FileReceived, this,
            [this](const QString&, qint64 status, const QString& file) {
                emit rechercheListeEnCours(false);
                if (!testeStatut(status, SocketType::Liste, file))
                    return;
                // Stored before it is read, so the same request can be served from the file even
                // when the reader reports a failure.
                enregistre(SocketType::Liste, file);
                lireListe(file);
            });

    // Detail socket.
    connect(ZekoSocketDetail, &cvxHttpSocket::Error, this, [this](const cvxError& raison) {
        oublie(SocketType::Detail);
        emit etat(raison.text());
        emit detailEchoue();
    });
    connect(ZekoSocketDetail, &cvxHttpSocket::ReceiveProgress, this, [this](qint64 recu, qint64 total) {
        emit etat(kChargement() + QStringLiteral(" (") + QString::number(recu) +
                  (total != 0 ? QLatin1Char('/') + QString::number(total) : QString()) + QLatin1Char(')'));
    });
    connect(ZekoSocketDetail, &cvxHttpSocket::SendProgress, this, envoi);
    connect(ZekoSocketDetail, &cvxHttpSocket::FileReceived, this,
            [this](const QString&, qint64 status, const QString& file) {
                // A new detail answer also ends the list's busy state, as it does in
                // SocketDetailCache.
                emit rechercheListeEnCours(false);
                if (testeStatut(status, SocketType::Detail, file)) {
                    enregistre(SocketType::Detail, file);
                    emit detailRecu();
                    lireDetail(file);
                    return;
                }
                // Reached only for a status other than 200; testeStatut has already shown the text
                // and deleted the file, so what remains is to end the detail step.
                emit detailTermine();
            });

    // Picture socket.
    connect(ZekoSocketImage, &cvxHttpSocket::Error, this, [this](const cvxError& raison) {
        oublie(SocketType::Image);
        emit etat(raison.text());
        emit imageEchouee();
    });
    // The amounts are given in thousands of bytes, the first with its fraction and the second cut
    // to a whole number: 2500 of 10500 gives 2.5 and 10.
    connect(ZekoSocketImage, &cvxHttpSocket::ReceiveProgress, this,
            [this](qint64 recu, qint64 total) { emit progressionImage(double(recu) / 1000.0, total / 1000); });
    connect(ZekoSocketImage, &cvxHttpSocket::FileReceived, this,
            [this](const QString&, qint64 status, const QString& file) {
                if (testeStatut(status, SocketType::Image, file)) {
                    // Unlike the list and the detail, a picture is stored only after it has been
                    // decoded and shown.
                    if (montrerImage(file)) {
                        enregistre(SocketType::Image, file);
                    } else {
                        // Never served again as a poster.
                        emit etat(kAfficheIllisible());
                        oublie(SocketType::Image);
                        QFile::remove(file);
                    }
                }
                emit imageTerminee();
            });
}

// Answers a request from the file cache or sends it. In both cases the answer comes through the
// handlers later, not during this call; callers count on that, since LancerRecherche empties the
// candidates after calling it.
void cvxLookupRequests::SocketOrCache(const QString& method, const QString& url, SocketType type, bool secret)
{
    const QString cle = ScriptRecherche::CacheKey(method, url);
    const auto trouve = ScriptRecherche::FileCache.constFind(cle);
    // A cache entry can outlive its file; the request is then sent again, and its answer replaces
    // the entry under the same key.
    if (trouve != ScriptRecherche::FileCache.cend() && QFileInfo::exists(*trouve)) {
        const QString file = *trouve;
        // Queued, so that the caller finishes first: run at once, a cached list would be read and
        // then wiped by finListe. The file name is copied because the cache entry may be gone by
        // then. The generation is captured too: queued at 4, the call does nothing if Arreter has
        // made it 5.
        QMetaObject::invokeMethod(
            this,
            [this, type, file, generation = m_generation] {
                // Stopped since: the answer belongs to a search that is over.
                if (generation != m_generation)
                    return;
                switch (type) {
                case SocketType::Liste:
                    SocketListeCache(file);
                    break;
                case SocketType::Detail:
                    SocketDetailCache(file);
                    break;
                case SocketType::Image:
                    SocketImageCache(file);
                    break;
                }
            },
            Qt::QueuedConnection);
        return;
    }
    envoyer(method, url, type, secret);
    // Noted only for a request that was sent; enregistre turns it into a cache entry when the
    // answer is accepted, oublie discards it.
    m_attente[indice(type)] = cle;
}

void cvxLookupRequests::envoyer(const QString& method, const QString& url, SocketType type, bool secret)
{
    // Each request writes to a new file, so an answer never overwrites one that the cache still
    // points to.
    const QString file = nouveauFichier();
    cvxHttpSocket* socket = type == SocketType::Liste    ? ZekoSocketListe
                            : type == SocketType::Detail ? ZekoSocketDetail
                                                         : ZekoSocketImage;
    if (secret)
        socket->SetCarriesSecret();
    socket->Send(method, url, file);
}

QString cvxLookupRequests::nouveauFichier() const
{
    return QDir(m_settings.dossierTemporaire).filePath(Commun::GenerateUUID());
}

// Lets only status 200 through. Any other status shows its text, on the list's line or the
// detail's according to the type, and deletes the file, so the caller must not use it after a
// false. A 500 gives the error word followed by " (HTTP Status = 500)".
bool cvxLookupRequests::testeStatut(qint64 status, SocketType type, const QString& file)
{
    if (status == 200)
        return true;
    const QString texte = status == 404 ? lsCommuns::kPageIntrouvable404()
                                        : lsCommuns::kErreur() + QStringLiteral(" (HTTP Status = ") +
                                              QString::number(status) + QLatin1Char(')');
    if (type == SocketType::Liste)
        emit etatListe(texte);
    else
        emit etat(texte);
    // An error page is never kept, nor served later as an answer.
    oublie(type);
    QFile::remove(file);
    return false;
}

void cvxLookupRequests::oublie(SocketType type)
{
    // Held by reference so that the final clear empties the slot itself. The cache entry removed,
    // if there is one, is the old one whose file had disappeared.
    QString& cle = m_attente[indice(type)];
    if (!cle.isEmpty())
        ScriptRecherche::FileCache.remove(cle);
    cle.clear();
}

void cvxLookupRequests::enregistre(SocketType type, const QString& file)
{
    QString& cle = m_attente[indice(type)];
    // An empty key means an answer not to be kept, such as the posted MovieCovers form or one
    // stopped by Arreter.
    if (!cle.isEmpty())
        ScriptRecherche::FileCache.insert(cle, file);
    cle.clear();
}

cvxError cvxLookupRequests::lire(const cvxLookupReaders::Reader& reader, const QString& file)
{
    // A site whose reader was not supplied counts as read without error, and the session stays as
    // it was.
    if (!reader)
        return cvxError{};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return cvxError{0, f.errorString(), {}, {}};
    return reader(f.readAll(), m_session);
}

// Gives the answer to the reader of the current site. The candidates are announced before any
// failure, so that rows read up to that point are shown.
void cvxLookupRequests::lireListe(const QString& file)
{
    const QString& site = m_session.siteDeRechercheCourant;
    cvxError erreur;
    if (site == kMovieCovers) {
        // The data file is copied to the cache folder and read from there; the date of that copy
        // is what lets LancerRecherche skip the download for the rest of the day.
        const QString copie = QDir(m_settings.dossierCache).filePath(kFichierMovieCovers);
        erreur = remplace(file, copie);
        if (!erreur)
            erreur = lire(m_readers.movieCoversListe, copie);
        emit rechercheListeEnCours(false);
    } else if (estTMDb(site)) {
        erreur = lire(m_readers.tmdbListe, file);
    } else if (site == kDVDfr) {
        erreur = lire(m_readers.dvdfrListe, file);
    } else {
        erreur = lire(m_readers.scriptListe, file);
    }
    emit candidatsChanges();
    if (erreur)
        emit echec(erreur);
}

// Same choice of reader as lireListe. The order of signals matters: detailChange goes out in every
// case, then either echec or detailTermine, never both.
void cvxLookupRequests::lireDetail(const QString& file)
{
    const QString& site = m_session.siteDeRechercheCourant;
    cvxError erreur;
    if (site == kDVDfr)
        erreur = lire(m_readers.dvdfrDetail, file);
    else if (estTMDb(site))
        erreur = lire(m_readers.tmdbDetail, file);
    else if (site == kMovieCovers)
        erreur = lire(m_readers.movieCoversDetail, file);
    else
        erreur = lire(m_readers.scriptDetail, file);
    emit detailChange();
    if (erreur) {
        // The steps after a failure are skipped: the progress bar stays as it is.
        emit echec(erreur);
        return;
    }
    emit detailTermine();
}

bool cvxLookupRequests::montrerImage(const QString& file)
{
    // A picture that can't be read leaves the poster shown, the one OK stores, as it is.
    QImage image = cvxPosterCodec::Load(file);
    if (image.isNull())
        return false;
    m_session.image = std::move(image);
    // Measured on the session's picture, because the local one has been moved from.
    const QString taille = Commun::CalculTailleImage(m_session.image);
    const qsizetype ligne = m_session.champs_base.indexOf(QStringLiteral("Affiche"));
    // The review rows are addressed by position in champs_base. The test covers a field list
    // without "Affiche", where indexOf gives -1, and a review that is empty or shorter.
    if (ligne >= 0 && ligne < m_session.revue.size()) {
        m_session.revue[ligne].valeurInternet = taille;
        m_session.revue[ligne].valeurInternetAffichee = taille;
    }
    emit imageAffichee(taille);
    return true;
}

// Stands in for the list socket's FileReceived handler, without the status test or the storing:
// the file is already in the cache.
void cvxLookupRequests::SocketListeCache(const QString& file)
{
    emit rechercheListeEnCours(false);
    lireListe(file);
}

void cvxLookupRequests::SocketDetailCache(const QString& file)
{
    emit rechercheListeEnCours(false);
    emit detailRecu();
    lireDetail(file);
}

void cvxLookupRequests::SocketImageCache(const QString& file)
{
    emit rechercheListeEnCours(false);
    (void)montrerImage(file);
    // Sent whether or not the picture could be shown, so that whoever waits for the picture step
    // is released in both cases.
    emit imageTerminee();
}

// Starts a search on the current site. PasDeSource, Arretee and ChercheeIci return early and leave
// the candidates to what was done so far; Envoyee goes through finListe, which empties them to
// make room for the coming answer.
cvxLookupRequests::Lancement cvxLookupRequests::LancerRecherche(const Formulaire& formulaire)
{
    // The socket is reused from one search to the next, so a header set for one site, such as the
    // User-Agent of DVDfr, must not go along to another.
    ZekoSocketListe->ClearRequestHeaders();
    SetEncodage(QStringLiteral("UTF-8"));
    const QString site = m_session.siteDeRechercheCourant;
    // MovieCovers answers with its whole data file.
    ZekoSocketListe->setKind(site == kMovieCovers ? cvxHttpGuard::Kind::Catalogue : cvxHttpGuard::Kind::Page);
    if (site.isEmpty())
        return Lancement::PasDeSource;

    if (site == kDVDfr) {
        if (formulaire.mentionLegaleDVDfr)
            formulaire.mentionLegaleDVDfr();
        ZekoSocketListe->SetRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("CINOVAXEL"));
        // Keywords shaped like a bar code switch to the EAN search even when the form did not ask
        // for it.
        const bool ean = cvxLookupUrls::isEAN(formulaire.motsCles) || formulaire.rechercheEAN;
        SocketOrCache(QStringLiteral("GET"), cvxLookupUrls::DVDfrListe(m_settings.urlDVDfr, formulaire.motsCles, ean),
                      SocketType::Liste);
    } else if (site == kMovieCovers) {
        const QFileInfo donnees(QDir(m_settings.dossierCache).filePath(kFichierMovieCovers));
        // The copy serves for one calendar day: a file written at 23:59 is fetched again after
        // midnight. It is read on the spot, and the return avoids finListe, which would wipe the
        // rows just read.
        if (donnees.exists() && donnees.lastModified().date() == m_settings.aujourdhui()) {
            const cvxError erreur = lire(m_readers.movieCoversListe, donnees.filePath());
            emit candidatsChanges();
            emit rechercheListeEnCours(false);
            if (erreur)
                emit echec(erreur);
            return Lancement::ChercheeIci;
        }
        SocketOrCache(QStringLiteral("GET"), cvxLookupUrls::MovieCoversDonnees(m_settings.urlMovieCovers),
                      SocketType::Liste);
    } else if (estTMDb(site)) {
        // The address is built with the TMDb key, hence the final true, which makes envoyer call
        // SetCarriesSecret before sending.
        SocketOrCache(QStringLiteral("GET"),
                      cvxLookupUrls::TMDbListe(m_settings.urlTMDb, cvxLookupUrls::LangueTMDb(site), m_settings.cleTMDb,
                                               formulaire.motsCles, formulaire.annee),
                      SocketType::Liste, true);
    } else {
        // A script whose file has gone since it was chosen is no source: the previous script's
        // sources are never run in its place.
        const QString fichier = QDir(m_settings.dossierScripts).filePath(QStringLiteral("Actifs/") + site);
        if (!nomDeScriptSur(site) || !QFileInfo(fichier).isFile())
            return Lancement::PasDeSource;
        // Without a script runner the outcome is a failed compilation with an empty error, so the
        // code below needs no case of its own for it.
        const cvxScriptRun run = m_scripts.requeteListe
                                     ? m_scripts.requeteListe(fichier)
                                     : cvxScriptRun{cvxScriptRun::Issue::CompilationEchouee, cvxError{}};
        // An empty error means a stop with nothing to report; echec is sent only for a real one.
        if (run.issue == cvxScriptRun::Issue::Arretee) {
            if (run.erreur)
                emit echec(run.erreur);
            return Lancement::Arretee;
        }
        emit etatListe(run.issue == cvxScriptRun::Issue::Executee ? QString() : kErreurLancementScript());
    }
    finListe();
    return Lancement::Envoyee;
}

// Puts the window in the waiting state of a new search. It must run before an answer is read,
// which holds because cached answers are queued.
void cvxLookupRequests::finListe()
{
    ViderLignesPage();
    m_session.candidats.clear();
    emit candidatsChanges();
    emit rechercheListeEnCours(true);
    m_session.NumeroPage = 1;
}

// Asks for the film of one candidate. A row outside the list is ignored without any signal, so
// detailDebut always stands for a real row.
void cvxLookupRequests::LanceRechercheDetail(qsizetype row)
{
    if (row < 0 || row >= m_session.candidats.size())
        return;
    emit detailDebut();
    emit etat(kChargement());
    ZekoSocketDetail->ClearRequestHeaders();

    const QString site = m_session.siteDeRechercheCourant;
    // A copy, so the candidate stays valid if a slot or the script changes the list meanwhile.
    const cvxLookupCandidate candidat = m_session.candidats.at(row);
    if (site == kDVDfr) {
        SocketOrCache(QStringLiteral("GET"), cvxLookupUrls::DVDfrDetail(m_settings.urlDVDfr, candidat.cle),
                      SocketType::Detail);
    } else if (site == kMovieCovers) {
        // MovieCovers films are asked for by title; without a decoder the title is sent as it
        // stands.
        const QString cle = m_readers.decodeIDMC ? m_readers.decodeIDMC(candidat.titre) : candidat.titre;
        ZekoSocketDetail->SetRequestContent(cvxLookupUrls::MovieCoversFormulaire(cle),
                                            QStringLiteral("application/x-www-form-urlencoded"));
        // Sets what DecoderReponse will decode with; LancerRecherche puts UTF-8 back at the next
        // search.
        SetEncodage(QStringLiteral("ISO-8859-1"));
        // The form is posted every time and its answer is not kept.
        m_attente[indice(SocketType::Detail)].clear();
        ZekoSocketDetail->Send(QStringLiteral("POST"), cvxLookupUrls::MovieCoversDetail(m_settings.urlMovieCovers),
                               nouveauFichier());
    } else if (estTMDb(site)) {
        SocketOrCache(QStringLiteral("GET"),
                      cvxLookupUrls::TMDbDetail(m_settings.urlTMDb, candidat.cle, m_settings.cleTMDb,
                                                cvxLookupUrls::LangueTMDb(site)),
                      SocketType::Detail, true);
    } else {
        // Emptied before the script runs, so that no value of the film looked at before is mixed
        // with the new one.
        if (m_session.tempRecord)
            m_session.tempRecord->Clear();
        const cvxScriptRun run = m_scripts.requeteDetail
                                     ? m_scripts.requeteDetail(candidat.cle)
                                     : cvxScriptRun{cvxScriptRun::Issue::CompilationEchouee, cvxError{}};
        // Leaves before detailEnvoye, and the decoded lines of the last page are kept.
        if (run.issue == cvxScriptRun::Issue::Arretee) {
            if (run.erreur)
                emit echec(run.erreur);
            return;
        }
        emit etat(run.issue == cvxScriptRun::Issue::Executee ? QString() : kErreurLancementScript());
    }
    ViderLignesPage();
    emit detailEnvoye();
}

void cvxLookupRequests::Arreter()
{
    // Makes cached answers already queued void; Disconnect has no hold on those, as they never
    // went through a socket.
    ++m_generation;
    ZekoSocketListe->Disconnect();
    ZekoSocketDetail->Disconnect();
    ZekoSocketImage->Disconnect();
    // With its key gone, an answer that still arrived could not enter the cache.
    for (QString& cle : m_attente)
        cle.clear();
    ViderLignesPage();
}

void cvxLookupRequests::DecodePageHTML(const QString& page)
{
    emit etat(kDecodagePage());
    // Lines add up over several pages, so only the new ones are copied: with 120 lines before and
    // 30 added, the loop runs from 120 to 149.
    const qsizetype avant = LBDecode.size();
    cvxPageDecoder::DecodePageHTML(page, LBDecode);
    for (qsizetype i = avant; i < LBDecode.size(); ++i)
        m_lignesPage.append(LBDecode.at(i).texte);
    emit etat(QString());
}

void cvxLookupRequests::DecoderReponse(const QByteArray& reponse)
{
    // The order counts: bytes become text under the current encoding, then TransformeAccents runs
    // on that text, and only then is the page cut into lines.
    DecodePageHTML(cvxPageDecoder::TransformeAccents(cvxPageDecoder::LocateEncoding(Encodage)->toUnicode(reponse)));
}

void cvxLookupRequests::ViderLignesPage()
{
    // Both lists are emptied together, since m_lignesPage holds the texts of LBDecode at the same
    // positions.
    LBDecode.clear();
    m_lignesPage.clear();
}

void cvxLookupRequests::SetEncodage(const QString& encodage)
{
    Encodage = encodage;
    // The scripts are told at once, so that they and DecoderReponse work with the same encoding.
    if (m_scripts.encodage)
        m_scripts.encodage(encodage);
}

void cvxLookupRequests::RemplirDetail()
{
    m_session.RemplirDetail();
}
