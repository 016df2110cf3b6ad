/*
 * Clears what killed runs left in the export and posters' folders, and after a failure gives up
 * both outputs before the base class takes back what was made.
 */
#include "cvxExportEcrivainFichiers.h"

#include "cvxFichierDeTravail.h"

cvxExportEcrivainFichiers::cvxExportEcrivainFichiers(cvxExportContexte& contexte)
    : cvxExportEcrivain(contexte)
    , mAffiches(contexte)
{
}

void cvxExportEcrivainFichiers::Nettoyer()
{
    cvxFichierDeTravail::RetirerTousRestes(c.o.repertoire);
    mAffiches.Nettoyer();
}

void cvxExportEcrivainFichiers::Abandonner()
{
    for (cvxExportSortie* s : {mFilms.get(), mEmprunts.get()})
        if (s)
            s->Abandonner();
    cvxExportEcrivain::Abandonner();
}
