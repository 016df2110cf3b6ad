#include "cvxRunEnd.h"

#include "CommunUI.h"
#include "MErreurs.h"
#include "lsCommuns.h"

namespace cvxRunEnd {

void Afficher(const cvxRunTally& bilan, const QString& rapport, const QString& nonFaits, QWidget* fenetre,
              Restes restes)
{
    if (bilan.AllDone()) {
        Commun::AlertBox(rapport, fenetre);
        return;
    }
    const bool erreur = bilan.Stopped() || bool(bilan.FirstFailure());
    // The error window breaks its lines at a carriage return, a message box at a line feed.
    const bool coches = restes == Restes::Coches;
    const QString left = coches ? lsCommuns::kFilmsRestesCoches() : lsCommuns::kFilmsRestesSelectionnes();
    const QString counts = bilan.Counts(rapport, nonFaits, left, erreur ? QLatin1Char('\r') : QLatin1Char('\n'),
                                        coches ? lsCommuns::kFilmsAVerifierDecoches() : QString());
    if (!erreur) {
        Commun::AlertBox(counts, fenetre);
        return;
    }
    // Told once, with what the run did and did not do.
    MErreurs::Afficher(bilan.StopMessage(counts), fenetre);
}

} // namespace cvxRunEnd
