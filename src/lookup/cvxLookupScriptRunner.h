#pragma once

#include "EnvListe.h"
#include "cvxLookupRequests.h"
#include "cvxScriptEngine.h"

#include <functional>
#include <memory>

class cvxLookupSession;

// Runs the four sources of a search script on one lookup: source 0 at the list request, 1 on each
// list page, 2 at the detail request, 3 on each detail page. It owns the script engine and the
// context EnvListe (kept in the session's ListeTitres), answers the requests' script hooks and
// readers, and says through its callbacks what the window shows.
class cvxLookupScriptRunner : private EnvListe::Fenetre
{
public:
    cvxLookupScriptRunner(cvxLookupSession& session, cvxLookupRequests& requetes);
    ~cvxLookupScriptRunner() override;

    // The user's current choices of the script's options, read before sources 0 and 2.
    struct Choix
    {
        bool inclureRoles = false;
        bool inclureNotes = false;
        QString radio;
    };
    std::function<Choix()> choix;
    // The keywords field, unchanged.
    std::function<QString()> motsCles;
    // The minimum-version test of the script; it shows its own message when it answers false.
    std::function<bool(const QString& versionMini)> versionCompatible;
    // The compile error's sentence for its code.
    std::function<QString(qint64 code)> phraseErreur;
    // A message box over the lookup window (compile and runtime alerts, cvx_AfficheMessage).
    std::function<void(const QString& message)> alerte;

    // What the requests call: sources 0 and 2, and the readers of script answers.
    [[nodiscard]] cvxLookupScripts hooks();
    [[nodiscard]] cvxLookupReaders::Reader lecteurListe();
    [[nodiscard]] cvxLookupReaders::Reader lecteurDetail();

    // The Stop button: the running source ends at its next step.
    void Arreter() { m_moteur.Stop(); }
    [[nodiscard]] cvxScriptEngine& moteur() { return m_moteur; }
    [[nodiscard]] EnvListe& contexte() { return *m_contexte; }

private:
    cvxScriptRun requeteListe(const QString& fichier);
    cvxScriptRun requeteDetail(const QString& cle);
    cvxError analyse(const QByteArray& reponse, bool liste);
    // Runs one source; false when it did not compile (its alert was shown). A run refused
    // because another is under way comes back in refus.
    bool executer(int numero, cvxError& refus);
    void prendreChoix();

    // EnvListe::Fenetre
    void SocketOrCache(const QString& methode, const QString& url, ScriptRecherche::SocketType type) override;
    void SetHeader(ScriptRecherche::SocketType type, const QString& nom, const QString& valeur) override;
    QString MotsCles() const override;
    void RechercheListeEnCours(bool enCours) override;
    void MontrerProgressionImage() override;
    void AfficheMessage(const QString& message) override;
    QString RemoveAccents(const QString& texte) const override;
    void AjouterCandidat(const QString& cle, const QString& titre) override;
    bool AUnCandidat() const override;
    QString TitreDernierCandidat() const override;
    void RenommerDernierCandidat(const QString& titre) override;
    qsizetype NombreLignesPage() const override;
    QString LignePage(qsizetype index) const override;
    void ViderLignesPage() override;
    cvxDBRecord& tempRecord() override;
    QString& ParamDetail() override;
    qint64& NumeroPage() override;

    cvxLookupSession& m_session;
    cvxLookupRequests& m_requetes;
    cvxScriptEngine m_moteur;
    std::shared_ptr<EnvListe> m_contexte;
};
