#include "cvxFlagRepair.h"

#include "cvxProfileDatabase.h"
#include "lscvxDB.h"

namespace cvxFlagRepair {

QStringList Run(const cvxProfileDatabase& profile)
{
    const auto failure = [](const QString& message) -> QString {
        return lscvxDB::kErreurLorsDeLaMiseAJour() + QStringLiteral(" : ") + message;
    };
    cvxDatabase db;
    const cvxDatabase::ErrorCodes answer = profile.Connect(db);
    if (db.errorCode() != 0)
        return {failure(db.errorMessage())};
    switch (answer) {
    case cvxDatabase::DBOk:
        return {lscvxDB::kAJour()};
    case cvxDatabase::DBIntegrityError:
        break;
    default:
        // An old table is upgraded elsewhere; its flags were not checked.
        return {failure(lscvxDB::kAncienFormat())};
    }
    QStringList lines = db.UpdateDBIntegrity();
    if (db.errorCode() != 0)
        return {failure(db.errorMessage())};
    lines.append(lscvxDB::kLaBaseAEteMiseAJour());
    return lines;
}

} // namespace cvxFlagRepair
