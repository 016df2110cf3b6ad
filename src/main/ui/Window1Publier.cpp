/*
 * Opens the publish window on the side panel's searches, with the profile's default one picked
 * out. The button does so only while gPreferencesIncorrectes is unset; _FichierPublier_Action
 * itself makes no such check.
 */
#include "Window1.h"

#include "CommunGlobals.h"
#include "MPref2.h"
#include "WPublier.h"
#include "cvxDBSearch.h"
#include "cvxSavedSearches.h"
#include "cvxStatusBar.h"

#include <QTableWidget>

void Window1::cvxButton1Publier_Action()
{
    if (Commun::gPreferencesIncorrectes)
        return;
    _FichierPublier_Action();
}

bool Window1::_FichierPublier_Action()
{
    StatusBar->setLeftMessage({});
    // The side panel's searches are the ones that can be published; the profile names its default.
    QStringList labels;
    for (int row = 0; row < LBLibrarie->rowCount(); ++row) {
        const QTableWidgetItem* label = LBLibrarie->item(row, 0);
        // A row without an item still adds an empty label, so that an index in labels is always a
        // row number of the panel.
        labels << (label ? label->text() : QString());
    }
    const QString defaut = MPref2::PreferencesGetProfilValue(QStringLiteral("publication/liste_defaut")).toString();
    const int rowDefaut = cvxSavedSearches::PublishedRow(labels, int(LBLibrarie->indiceDerniereRecherche),
                                                         int(LBLibrarie->indiceRecherche), defaut);
    QList<WPublier::Recherche> recherches;
    int indice = 0;
    for (int row = 0; row < LBLibrarie->rowCount(); ++row) {
        const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(row);
        if (!search || !LBLibrarie->item(row, 0))
            continue;
        // Skipped rows shift the positions: with row 0 skipped and rowDefaut 2, row 1 is already
        // in the list and indice becomes 1. If the default row itself is skipped, indice stays 0.
        if (row == rowDefaut)
            indice = int(recherches.size());
        recherches.append({labels.at(row), search});
    }
    WPublier* publier = WPublier::instance(this);
    // A name found in the panel shows as the profile writes it.
    const bool trouve = labels.value(rowDefaut).compare(defaut, Qt::CaseInsensitive) == 0;
    publier->setRecherches(recherches, indice, trouve ? defaut : QString());
    publier->exec();
    return true;
}
