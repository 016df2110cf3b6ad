/*
 * Ties two menu identifiers to the main window: one runs the update check to its end, the other
 * shows the about box without waiting. Both handlers return true.
 */
#include "cvxAboutMenus.h"

#include "MenuBar1.h"
#include "WAPropos.h"
#include "WRechercheVersion.h"

namespace cvxAboutMenus {

void AddMenuHandlers(QWidget* mainWindow)
{
    MenuBar1* bar = MenuBar1::instance();
    bar->AddMenuHandler(mainWindow, QStringLiteral("AideVerifierMisesAJour"),
                        [] { return WRechercheVersion::AideVerifierMisesAJour(); });
    bar->AddMenuHandler(mainWindow, QStringLiteral("AppleAbout"), [] {
        WAPropos* box = WAPropos::instance();
        box->show();
        box->raise();
        return true;
    });
}

} // namespace cvxAboutMenus
