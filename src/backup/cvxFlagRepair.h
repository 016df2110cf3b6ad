#pragma once

#include <QStringList>

struct cvxProfileDatabase;

// The upgrade window's work: the repair of the flag columns on a connection of its own.
namespace cvxFlagRepair {

// The lines to list: one per repair step once the repair is committed, then the outcome. A
// database that needed nothing, that could not be checked, or whose repair was undone ends with
// that outcome, never with "Database updated".
[[nodiscard]] QStringList Run(const cvxProfileDatabase& profile);

} // namespace cvxFlagRepair
