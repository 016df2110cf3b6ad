#pragma once

#include "cvxRunTally.h"

#include <QString>

class QWidget;

// The end of every run over films that counts, told the same way whichever run it was.
namespace cvxRunEnd {

// Every film done: the report in a box. Otherwise the counts (cvxRunTally::Counts, in notDone's
// words): after a lasting failure, that failure with the counts in one error window; after a run
// that kept its films' failures for its end, the first of them the same way; else in a box. The
// caller then leaves the films not done selected.
void Afficher(const cvxRunTally& bilan, const QString& rapport, const QString& nonFaits, QWidget* fenetre);

} // namespace cvxRunEnd
