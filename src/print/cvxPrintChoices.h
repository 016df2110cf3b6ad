#pragma once

#include "cvxPrintJob.h"

#include <QList>
#include <QString>

#include <utility>

// The rules of the print window's choices, kept apart from its widgets.
namespace cvxPrintChoices {

// Which controls a choice of films enables.
struct Enabling
{
    bool recherche = false; // PMRecherche
    bool depuisLe = false;  // EFDepuisLe
    bool format = false;    // GBFormat
    bool theme = false;     // PBTheme
    bool colonnes = false;  // PBColonnes
    bool tri = false;       // GBTri

    bool operator==(const Enabling&) const = default;
};
[[nodiscard]] Enabling EnablingFor(cvxPrintJob::Selection selection, bool listeModele);

// The 17 sort keys with their labels, in the order of the labels.
[[nodiscard]] QList<std::pair<QString, QString>> SortKeys();

// The caption of the list-selection choice for a count of selected films.
[[nodiscard]] QString SelectionCaption(qint64 count);

} // namespace cvxPrintChoices
