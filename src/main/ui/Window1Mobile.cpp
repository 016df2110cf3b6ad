#include "CommunGlobals.h"
#include "WMobile.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxStatusBar.h"

#include <QTableWidget>

// The mobile window takes the list's selection and the side panel's searches.
void Window1::cvxButton1Mobile_Action()
{
    StatusBar->setLeftMessage({});
    MemoriseSelection();
    cvxMobileChoix choix;
    if (Commun::currentDB)
        choix.selection = Commun::currentDB->selectedID;
    const int choisie = LibrarieSelectedRow();
    for (int row = 0; row < LBLibrarie->rowCount(); ++row) {
        const auto search = LibrarieSearch(row);
        if (LibrarieIsHeader(row) || !search)
            continue;
        if (row == choisie)
            choix.rechercheChoisie = int(choix.recherches.size());
        const QTableWidgetItem* cell = LBLibrarie->item(row, 0);
        choix.recherches.append({cell ? cell->text() : QString(), search});
    }
    WMobile::Ouvrir(choix, this);
}
