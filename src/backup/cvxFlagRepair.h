#pragma once

#include "cvxError.h"

#include <QStringList>

struct cvxProfileDatabase;

// The upgrade window's work: the repair of the flag columns on a connection of its own.
namespace cvxFlagRepair {

struct Outcome
{
    // One line per repair statement, only once the repair is committed.
    QStringList lines;
    // The failure that left the database unchanged, with the database's code when it gave one;
    // empty when it was repaired.
    cvxError erreur;

    [[nodiscard]] bool ok() const { return erreur.isEmpty(); }
    // The one line that tells the failure.
    [[nodiscard]] QString errorLine() const;
};

[[nodiscard]] Outcome Run(const cvxProfileDatabase& profile);

} // namespace cvxFlagRepair
