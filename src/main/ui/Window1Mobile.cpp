#include "CommunGlobals.h"
#include "WMobile.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxFilmListMenu.h"
#include "cvxStatusBar.h"

// The mobile window takes the list's selection and the side panel's searches.
void Window1::cvxButton1Mobile_Action()
{
    if (Commun::gPreferencesIncorrectes)
        return;
    StatusBar->setLeftMessage({});
    mListeMenu->MemoriseSelection();
    cvxMobileChoix choix;
    if (Commun::currentDB)
        choix.selection = Commun::currentDB->selectedID;
    choix.recherches = SideSearches();
    WMobile::Ouvrir(choix, this);
}
