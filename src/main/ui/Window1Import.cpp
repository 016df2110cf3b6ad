#include "Window1.h"

#include "CommunGlobals.h"
#include "WImporter.h"
#include "cvxStatusBar.h"

#include <QTableWidget>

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

// The import window is shown modally within the main window; a finished import shows the films
// it added.
void Window1::OuvrirImport()
{
    WImporter* importer = WImporter::instance();
    if (!importer->parentWidget())
        importer->setParent(this, importer->windowFlags() | Qt::Sheet);
    connect(importer, &WImporter::ImportClosed, this, &Window1::ImportTermine, Qt::UniqueConnection);
    importer->exec();
    // Each opening starts from the first tab with nothing read. The window goes now, not at the
    // next turn of the event loop: an opening queued right behind this one would otherwise be
    // handed this window, whose pending delete its own exec() then delivers under it.
    delete importer;
}

// After an import: the latest additions, with the films just written, and fresh counters.
void Window1::ImportTermine()
{
    LBLibrarie->selectRow(4);
    if (const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(4))
        LBListeMiseAJour(*search);
    MaJCompteurs();
}
