/*
 * Fills in the standard DVD sizes of the custom format and picks the wide or narrow window layout.
 */
#include "cvxCoverState.h"

void cvxCoverState::PersoDVDStandard()
{
    PersoRectoAfficher = true;
    PersoTrancheAfficher = true;
    PersoVersoAfficher = true;
    PersoRectoLargeur = 1535;
    PersoRectoHauteur = 2160;
    PersoTrancheLargeur = 163;
    PersoTrancheHauteur = 2160;
    PersoVersoLargeur = 1535;
    PersoVersoHauteur = 2160;
    PersoHauteurUnique = false;
    PersoHauteur = 2160;
}

cvxCoverLayout cvxCoverLayout::ForScreen(int largeurDisponible, int gaucheFenetre)
{
    cvxCoverLayout layout;
    layout.gauche = gaucheFenetre;
    if (largeurDisponible > 1024) {
        layout.largeur = 1120;
        layout.largeurApercu = 690;
        layout.EchelleApercu = 4.8;
        layout.aideVisible = true;
        layout.gauche = gaucheFenetre - 55;
        // A window at 200 moves to 145; one at 40 would land at -15 and is put at 10 instead.
        if (layout.gauche < 0)
            layout.gauche = 10;
    }
    return layout;
}
