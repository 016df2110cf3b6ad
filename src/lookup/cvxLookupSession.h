#pragma once

#include "cvxDBRecord.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The script context a running search script talks to; defined with the script engine.
class EnvListe;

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
};
