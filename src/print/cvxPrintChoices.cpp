/*
 * Turns the print window's choices into plain values that can be computed without any widget:
 * which controls are live, the sort keys in label order, and the caption of the selection. Each
 * function depends on its arguments and on the labels of the interface language, and keeps no
 * state.
 */
#include "cvxPrintChoices.h"

#include "CommunTextes.h"
#include "MPrefsListe.h"
#include "cvxDBRecord.h"
#include "lsCommuns.h"
#include "lsImpression.h"

#include <algorithm>

namespace cvxPrintChoices {

Enabling EnablingFor(cvxPrintJob::Selection selection, bool listeModele)
{
    using S = cvxPrintJob::Selection;
    Enabling e;
    // Loan printouts have a fixed layout and order, so everything stays disabled.
    if (selection == S::Emprunteurs || selection == S::FilmsEmpruntes || selection == S::PretsEnCours)
        return e;
    e.recherche = selection == S::Recherche;
    e.depuisLe = selection == S::DepuisLe;
    e.format = true;
    e.theme = listeModele;
    e.colonnes = !listeModele;
    e.tri = true;
    return e;
}

QList<std::pair<QString, QString>> SortKeys()
{
    static const char* const keys[] = {"ID",    "TitreVF", "TitreVO", "Genre",      "Reference",   "EntreeDate",
                                       "Duree", "Note",    "Annee",   "Support",    "Acteurs",     "Realisateurs",
                                       "Pays",  "Edition", "Zone",    "EntreeType", "EntreeSource"};
    QList<std::pair<QString, QString>> list;
    for (const char* k : keys)
        list.append({QString::fromLatin1(k), cvxDBRecord::GetDBLabel(QString::fromLatin1(k))});
    // Sorted on the translated label, not on the key, so the order changes with the language; keys
    // with equal labels keep the order of the table.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return MPrefsListe::NameLess(a.second, b.second); });
    return list;
}

QString SelectionCaption(qint64 count)
{
    return lsImpression::kUtiliserLaSelectionDuModeListe() + QStringLiteral(" - ") +
           Commun::LibelleDynamique(lsCommuns::kFilms(), QString::number(count));
}

} // namespace cvxPrintChoices
