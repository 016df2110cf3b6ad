#include "Window1.h"

#include "CommunGlobals.h"
#include "WImporter.h"
#include "cvxStatusBar.h"

bool Window1::_FichierImporter_Action()
{
    StatusBar->setLeftMessage({});
    OuvrirImport();
    return false;
}

void Window1::cvxButtonImporter_Action()
{
    if (Commun::gPreferencesIncorrectes)
        return;
    StatusBar->setLeftMessage({});
    OuvrirImport();
}

// The import window is shown modally within the main window; a finished import refreshes the
// counters (the films themselves are written by the import run).
void Window1::OuvrirImport()
{
    WImporter* importer = WImporter::instance();
    if (!importer->parentWidget())
        importer->setParent(this, importer->windowFlags() | Qt::Sheet);
    connect(importer, &WImporter::ImportClosed, this, &Window1::MaJCompteurs, Qt::UniqueConnection);
    importer->exec();
    // Each opening starts from the first tab with nothing read.
    importer->deleteLater();
}
