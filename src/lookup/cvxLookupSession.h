#pragma once

#include "cvxDBRecord.h"
#include "cvxError.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The script context a running search script talks to; defined with the script engine.
class EnvListe;
class cvxDatabase;

// One row of the candidate list: the value its detail request needs (hidden column 0) and the
// title line shown (column 1).
struct cvxLookupCandidate
{
    QString cle;
    QString titre;
};

// One row of the review list. Row i is field i of champs_base. The raw values are the cells'
// tags; the shown texts are their display forms.
struct cvxLookupReviewRow
{
    bool coche = false;
    QString champ;
    QString libelle;
    QString valeurInternet;
    QString valeurInternetAffichee;
    QString valeurActuelle;
    QString valeurActuelleAffichee;
};

// What the film edit window holds when it opens the lookup: each reviewed field's control text
// (carriage returns between lines), its poster, and whether the film is a new one.
struct cvxLookupEdition
{
    QHash<QString, QString> textes;
    QImage image;
    bool nouveau = false;
};

// The checked found values, as the merge hands them to the film: the fields in the order they are
// written, each with its raw value; the poster when its row is checked and one was found.
struct cvxLookupFusion
{
    QList<std::pair<QString, QString>> valeurs;
    std::optional<QImage> affiche;
    // A checked trailer row: the link becomes a web address.
    bool baTypeURL = false;
};

// The batch buttons' enabled states.
struct cvxLookupLot
{
    bool precedent = false;
    bool suivant = true;
    bool majPrecedent = false;
    bool majSuivant = false;
};

// The state that every operation of one internet lookup shares. One session per lookup window:
// a new window starts from a new session, so nothing of a former lookup is left.
class cvxLookupSession
{
public:
    cvxLookupSession();

    // The open event's working values: the 17 reviewed fields, empty film and internet records,
    // batch position 0.
    void Ouvrir();

    // The reviewed fields, in review-list order.
    [[nodiscard]] static const QStringList& ChampsBase();

    // Position of a field in champs_base (letter case ignored), -1 when it is not reviewed.
    [[nodiscard]] qsizetype IndexChamp(const QString& champ) const;

    QStringList champs_base;
    // The internet poster; null when there is none.
    QImage image;
    // Which option box (1 or 2) carries the script's roles / notes option, -1 for none.
    qint64 inclureNoteIndex = 0;
    qint64 inclureRoleIndex = 0;
    qint64 indiceImageXBMC = 0;
    // Batch mode: position of the current film in the selected IDs.
    qint64 indiceSelection = 0;
    // The active script's sources: list request, list analysis, detail request, detail analysis.
    std::array<QString, 4> lesScripts;
    // Created by the open event; none before.
    std::shared_ptr<EnvListe> ListeTitres;
    QStringList listeTypesAffiches;
    QStringList listeURLAffiches;
    qint64 NumeroPage = 0;
    QString ParamDetail;
    bool RechercheImageEnCours = false;
    // "#DVDFR", "#MOVIECOVERS", "#TMDB_xx", an active script's name, or empty when none.
    QString siteDeRechercheCourant;
    // The chosen source's home page.
    QString sSiteDeRecherche;
    // The film being looked up, and the values found for the chosen candidate. Both none until
    // the open event creates them.
    std::optional<cvxDBRecord> tempFilm;
    std::optional<cvxDBRecord> tempRecord;
    QString versionMini;

    // The batch: the IDs selected in the main window (list mode), in list order.
    QList<qint64> selection;

    QList<cvxLookupCandidate> candidats;
    QList<cvxLookupReviewRow> revue;

    // Review ---------------------------------------------------------------------------------
    // A value as a list cell shows it, on one line: carriage returns of long texts become blanks,
    // of name lists ", "; a runtime gets " mn".
    [[nodiscard]] static QString FormeAffichee(const QString& champ, const QString& valeur);

    // The found-value column from tempRecord, then the save-and-move buttons' states.
    void RemplirDetail();
    // The user's correction of a row's found value.
    void ModifierValeurInternet(qsizetype ligne, const QString& texte);

    // List mode: the current values and first check marks of tempFilm; with no film under
    // review, empty current values and no check mark. False when there is none.
    bool ValeursActuellesListe();
    // Edit mode: the current values of the edit window's controls, then its pre-checks.
    void ValeursActuellesEdition(const cvxLookupEdition& edition);
    // The current poster (list mode: the stored one, none when its key is -1).
    QImage afficheActuelle;

    // Merge ----------------------------------------------------------------------------------
    [[nodiscard]] cvxLookupFusion Fusion() const;
    // Writes the merge into a film record: each checked field but the poster, then the poster.
    static void AppliquerFusion(const cvxLookupFusion& fusion, cvxDBRecord& film);
    // List mode: reads the film under review again, merges the checked values into it and writes
    // it back. Nothing to do without a film under review. Written, the film under review and its
    // current values are the stored ones, the check marks left as they were. False, with the
    // database's error, when the read or the write failed; the stored film is then as it was.
    [[nodiscard]] bool MettreAJourFilm(cvxDatabase& db, const cvxLookupFusion& fusion, cvxError& erreur);

    // Batch ----------------------------------------------------------------------------------
    // Two films selected or more.
    [[nodiscard]] bool EnLot() const { return selection.size() >= 2; }
    // "p/n", 1-based.
    [[nodiscard]] QString Compteur() const;
    // Moves to the next (+1) or previous (-1) film within the selection; the save-and-move
    // buttons are off until found values come for that film. False at either end.
    bool Deplacer(int sens);
    // Reads the film at the batch position into tempFilm, none when the read fails.
    [[nodiscard]] bool LireFilm(cvxDatabase& db, cvxError& erreur);
    cvxLookupLot lot;
};
