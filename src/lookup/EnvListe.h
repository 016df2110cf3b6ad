#pragma once

#include "ScriptRecherche.h"
#include "cvxScriptHost.h"

#include <QString>
#include <QStringList>

class cvxDBRecord;

// The context of a running search script: its public properties and the functions of its host
// table are all that a script can reach. It holds no lookup logic: each function acts on the
// lookup through Fenetre, which the lookup window (or a headless test) provides.
class EnvListe
{
public:
    // What the context reaches of the lookup.
    class Fenetre
    {
    public:
        virtual ~Fenetre() = default;
        virtual void SocketOrCache(const QString& methode, const QString& url, ScriptRecherche::SocketType type) = 0;
        // A header set on the list or detail socket, kept for its later requests.
        virtual void SetHeader(ScriptRecherche::SocketType type, const QString& nom, const QString& valeur) = 0;
        virtual QString MotsCles() const = 0;
        virtual void RechercheListeEnCours(bool enCours) = 0;
        virtual void MontrerProgressionImage() = 0;
        // A message for the user; the run waits until it is closed.
        virtual void AfficheMessage(const QString& message) = 0;
        [[nodiscard]] virtual QString RemoveAccents(const QString& texte) const = 0;

        // The candidates list: adding a row, and the title of the row added last.
        virtual void AjouterCandidat(const QString& cle, const QString& titre) = 0;
        [[nodiscard]] virtual bool AUnCandidat() const = 0;
        [[nodiscard]] virtual QString TitreDernierCandidat() const = 0;
        virtual void RenommerDernierCandidat(const QString& titre) = 0;

        // The decoded lines of the received page (column 0 of LBDecode).
        [[nodiscard]] virtual qsizetype NombreLignesPage() const = 0;
        [[nodiscard]] virtual QString LignePage(qsizetype index) const = 0; // from 0
        virtual void ViderLignesPage() = 0;

        virtual cvxDBRecord& tempRecord() = 0;
        virtual QString& ParamDetail() = 0;
        virtual qint64& NumeroPage() = 0;
    };

    explicit EnvListe(Fenetre& fenetre);
    EnvListe(const EnvListe&) = delete;
    EnvListe& operator=(const EnvListe&) = delete;

    // The table a script engine calls: the functions below under their script names, and the
    // properties.
    [[nodiscard]] const cvxScriptHost& host() const { return m_host; }

    QString Encodage = QStringLiteral("UTF-8");
    QString cvx_IdentifiantDetail;
    bool cvx_InclureNotes = false;
    bool cvx_InclureRoles = false;
    qint64 cvx_IndexRecherche = -1;
    QString cvx_Radio;

    void cvx_AfficheMessage(const QString& message);
    [[nodiscard]] QString cvx_DernierTitre() const;
    void cvx_EncodagePage(const QString& encodage);
    [[nodiscard]] static QString cvx_EncodeURL(const QString& texte);
    void cvx_HeaderDetail(const QString& nom, const QString& valeur);
    void cvx_HeaderListe(const QString& nom, const QString& valeur);
    void cvx_MemoriseDernierTitre(const QString& titre);
    void cvx_MemoriseTitre(const QString& cle, const QString& titre);
    void cvx_MemoriseValeur(const QString& champ, const QString& valeur);
    [[nodiscard]] QString cvx_MotsCles() const;
    [[nodiscard]] qint64 cvx_NombreLignes() const;
    [[nodiscard]] QString cvx_ParametreDetail() const;
    qint64 cvx_Recherche(const QString& texte, qint64 premiere, bool exact);
    qint64 cvx_Recherche(const QString& texte, qint64 premiere, qint64 derniere, bool exact);
    qint64 cvx_Recherche(const QString& texte, qint64 premiere, const QString& arret, bool exact);
    void cvx_RequeteDetail(const QString& methode, const QString& url);
    void cvx_RequeteDetailSuite(const QString& methode, const QString& url, const QString& parametre);
    void cvx_RequeteImage(const QString& methode, const QString& url);
    void cvx_RequeteListe(const QString& methode, const QString& url);
    void cvx_RequetePageSuivanteListe(const QString& methode, const QString& url, const QString& page);
    [[nodiscard]] QString cvx_SansAccent(const QString& texte) const;
    [[nodiscard]] QString cvx_Valeur(const QString& champ) const;
    [[nodiscard]] QString cvx_ValeurLigne(qint64 numero) const;

private:
    // Bound and unknown-field reports: kept nowhere, a script sees only the results.
    void cvx_DebugMsg(const QString& message) const;
    void cvx_DebugMsg(const QString& message, qint64 niveau) const;
    [[nodiscard]] qint64 rechercheJusquA(const QString& texte, qint64 premiere, qint64 derniere, bool exact) const;

    Fenetre& m_fenetre;
    cvxScriptHost m_host;
};
