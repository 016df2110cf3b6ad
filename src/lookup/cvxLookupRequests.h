#pragma once

#include "MPref2Catalogue.h"
#include "ScriptRecherche.h"
#include "XFHTTPSocket.h"
#include "cvxError.h"
#include "cvxPageDecoder.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class cvxLookupSession;

// What the requests need of the settings: the services' base addresses (by default the settings'
// own), the TMDb key, the folders, and today's date.
struct cvxLookupRequestSettings
{
    QString urlDVDfr = MPref2::GlobalInitial(QLatin1String(MPref2::kUrlDVDfr)).toString();
    QString urlMovieCovers = MPref2::GlobalInitial(QLatin1String(MPref2::kUrlMovieCovers)).toString();
    QString urlTMDb = MPref2::GlobalInitial(QLatin1String(MPref2::kUrlTMDb)).toString();
    QString cleTMDb;
    QString dossierTemporaire;
    QString dossierCache;
    QString dossierScripts;
    std::function<QDate()> aujourdhui = [] {
        return QDate::currentDate();
    };

    [[nodiscard]] static cvxLookupRequestSettings FromPreferences();
};

// The readers of the answers, one per source and kind. Each takes the answer's bytes and the
// session, and answers the failure to show, if any. An empty reader reads nothing.
struct cvxLookupReaders
{
    using Reader = std::function<cvxError(const QByteArray& reponse, cvxLookupSession& session)>;
    Reader dvdfrListe, dvdfrDetail, movieCoversListe, movieCoversDetail, tmdbListe, tmdbDetail, scriptListe,
        scriptDetail;
    // The MovieCovers site key of a title of the candidates; the title itself when unset.
    std::function<QString(const QString& titre)> decodeIDMC;
};

// How a search script's request source went.
struct cvxScriptRun
{
    enum class Issue
    {
        Executee,           // the source ran
        CompilationEchouee, // it did not compile; the engine has reported why
        Arretee,            // the search stops here: version refused or a failure (in erreur when to show)
    };
    Issue issue = Issue::Executee;
    cvxError erreur;
};

// Runs a search script's request sources: the list request given the script file, the detail
// request given the candidate's key. Unset: the script does not compile.
struct cvxLookupScripts
{
    std::function<cvxScriptRun(const QString& fichierScript)> requeteListe;
    std::function<cvxScriptRun(const QString& cle)> requeteDetail;
    // Told each time the requests set the page encoding, for the script context to follow.
    std::function<void(const QString& encodage)> encodage;
};

// The requests of one lookup: the three sockets, the download cache, the list and detail requests
// of each source, the handling of the answers, and the decoded lines of the page a script reads.
// It works on the session and tells the window what to show through its signals. Every answer,
// a cached one too, comes as a later event: nothing is told from inside a request.
class cvxLookupRequests : public QObject
{
    Q_OBJECT

public:
    // What a list search did.
    enum class Lancement
    {
        PasDeSource, // no active source, or its script file is gone: tell the user to choose one
        Envoyee,     // the request left (or the script's source ran); the form is running
        ChercheeIci, // the day's MovieCovers list was searched at once
        Arretee,     // ended before any request; the form is as it was
    };

    // The search form's entries.
    struct Formulaire
    {
        QString motsCles;
        QString annee;
        bool rechercheEAN = false;
        // Shows the DVDfr terms when they were not accepted yet; the search goes on after it.
        std::function<void()> mentionLegaleDVDfr;
    };

    explicit cvxLookupRequests(cvxLookupSession& session, QObject* parent = nullptr);

    void setSettings(const cvxLookupRequestSettings& settings) { m_settings = settings; }
    void setReaders(const cvxLookupReaders& readers) { m_readers = readers; }
    void setScripts(const cvxLookupScripts& scripts) { m_scripts = scripts; }

    // Sends the request through the socket of its type, or, when the same method, address and
    // content gave a complete answer earlier in the run and its file is still there, hands that
    // file to the type's cache handler by a deferred call. Only http and https are sent.
    // secret: the request carries the user's key, so its redirects keep to its server.
    void SocketOrCache(const QString& method, const QString& url, ScriptRecherche::SocketType type,
                       bool secret = false);

    [[nodiscard]] Lancement LancerRecherche(const Formulaire& formulaire);
    // The detail request of the candidate in that row; nothing for a row that is not there.
    void LanceRechercheDetail(qsizetype row);
    // Ends the three transfers and empties the decoded lines.
    void Arreter();

    // Cuts a page into the decoded lines, after those already there.
    void DecodePageHTML(const QString& page);
    // A received answer read in the page encoding, its references replaced, then cut into lines.
    void DecoderReponse(const QByteArray& reponse);
    // The text of each decoded line, as a script reads them; and emptying them.
    [[nodiscard]] const QStringList& LignesPage() const { return m_lignesPage; }
    void ViderLignesPage();
    void SetEncodage(const QString& encodage);
    // Fills the internet values of the review rows from the internet record.
    void RemplirDetail();

    // The page encoding of the script context: "UTF-8" for each new list search, "ISO-8859-1"
    // after a MovieCovers detail request.
    QString Encodage = QStringLiteral("UTF-8");
    // The decoded lines of the last page(s), with their numbers; changed only through the
    // operations above.
    QList<cvxPageDecoder::Ligne> LBDecode;

    XFHTTPSocket* ZekoSocketListe;
    XFHTTPSocket* ZekoSocketDetail;
    cvxHttpSocket* ZekoSocketImage;

signals:
    // The list status line (STEtatListe) and the detail status line (STEtat).
    void etatListe(const QString& texte);
    void etat(const QString& texte);
    // The search form's running or idle state.
    void rechercheListeEnCours(bool enCours);
    // The candidates were emptied (common end of a list search), or a reader changed them.
    void candidatsChanges();
    // A detail request starts: no poster, no poster menu, no size text, no review selection.
    void detailDebut();
    // The detail request has left: progress bar shown, the form running, the picture bar hidden.
    void detailEnvoye();
    // A detail answer came whole with status 200: OK becomes the default button.
    void detailRecu();
    // The review values changed (a detail reader ran).
    void detailChange();
    // The detail transfer is over: progress bar hidden, form idle.
    void detailTermine();
    // The detail transfer failed: progress bar hidden, candidates and keywords enabled.
    void detailEchoue();
    // The picture transfer: progress in kilobytes, its end, and the picture shown with its size.
    void progressionImage(double valeur, qint64 maximum);
    void imageTerminee();
    // The picture transfer failed: its progress bar hidden, candidates and keywords enabled.
    void imageEchouee();
    void imageAffichee(const QString& tailleTexte);
    // A failure to show in the error window.
    void echec(const cvxError& erreur);

private:
    void envoyer(const QString& method, const QString& url, ScriptRecherche::SocketType type, bool secret);
    void finListe();
    [[nodiscard]] QString nouveauFichier() const;
    [[nodiscard]] bool testeStatut(qint64 status, ScriptRecherche::SocketType type, const QString& file);
    // The transfer of that socket ended without an answer to keep: no entry is left for it.
    void oublie(ScriptRecherche::SocketType type);
    void enregistre(ScriptRecherche::SocketType type, const QString& file);
    void lireListe(const QString& file);
    void lireDetail(const QString& file);
    // False when the file is no picture.
    [[nodiscard]] bool montrerImage(const QString& file);
    [[nodiscard]] cvxError lire(const cvxLookupReaders::Reader& reader, const QString& file);
    void scriptTermine(const cvxScriptRun& run, bool liste);

    void SocketListeCache(const QString& file);
    void SocketDetailCache(const QString& file);
    void SocketImageCache(const QString& file);

    cvxLookupSession& m_session;
    cvxLookupRequestSettings m_settings;
    cvxLookupReaders m_readers;
    cvxLookupScripts m_scripts;
    // The cache key of the transfer under way on each socket; empty when its answer is not kept.
    std::array<QString, 3> m_attente;
    // Goes up at each stop; a cache answer handed on before it is dropped.
    quint64 m_generation = 0;
    QStringList m_lignesPage;
};
