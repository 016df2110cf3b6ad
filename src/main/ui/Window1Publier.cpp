#include "Window1.h"

#include "MPref2.h"
#include "WPublier.h"
#include "cvxDBSearch.h"

#include <QTableWidget>

bool Window1::_FichierPublier_Action()
{
    // The side panel's searches are the ones that can be published; the profile names its default.
    const QString defaut = MPref2::PreferencesGetProfilValue(QStringLiteral("publication/liste_defaut")).toString();
    QList<WPublier::Recherche> recherches;
    int indice = 0;
    for (int row = 0; row < LBLibrarie->rowCount(); ++row) {
        const std::shared_ptr<cvxDBSearch> search = LibrarieSearch(row);
        const QTableWidgetItem* label = LBLibrarie->item(row, 0);
        if (!search || !label)
            continue;
        if (label->text() == defaut)
            indice = int(recherches.size());
        recherches.append({label->text(), search});
    }
    WPublier* publier = WPublier::instance(this);
    publier->setRecherches(recherches, indice);
    publier->exec();
    return true;
}
