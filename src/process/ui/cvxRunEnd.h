#pragma once

#include "cvxRunTally.h"

#include <QString>

class QWidget;

// The end of every run over films that counts, told the same way whichever run it was:
// docs/decisions/film-run.md.
namespace cvxRunEnd {

// Where the caller leaves the films not done, as the end tells it: selected in a list, or ticked
// in a list of check boxes.
enum class Restes
{
    Selectionnes,
    Coches,
};

// Every film done: the report in a box. Otherwise the counts (cvxRunTally::Counts, in notDone's
// words): after a lasting failure, that failure with the counts in one error window; after a run
// that kept its films' failures for its end, the first of them the same way; else in a box. The
// caller then leaves the films not done as `restes` says.
void Afficher(const cvxRunTally& bilan, const QString& rapport, const QString& nonFaits, QWidget* fenetre,
              Restes restes = Restes::Selectionnes);

} // namespace cvxRunEnd
