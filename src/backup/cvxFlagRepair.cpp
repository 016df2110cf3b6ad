#include "cvxFlagRepair.h"

#include "cvxProfileDatabase.h"
#include "lscvxDB.h"

namespace cvxFlagRepair {

QString Outcome::errorLine() const
{
    QString line = lscvxDB::kErreurLorsDeLaMiseAJour() + QStringLiteral(" : ");
    if (erreur.code != 0)
        line += QStringLiteral("[") + QString::number(erreur.code) + QStringLiteral("] ");
    return line + erreur.message;
}

Outcome Run(const cvxProfileDatabase& profile)
{
    Outcome outcome;
    cvxDatabase db;
    // One update over the whole films table.
    const cvxDatabase::ErrorCodes answer = profile.Connect(db, cvxDatabase::kLongRun);
    if (answer == cvxDatabase::DBOpenError) {
        outcome.erreur = db.LastError();
        return outcome;
    }
    // An old table gets its new columns at start-up first; its flags are not this repair's.
    if (answer == cvxDatabase::DBOldFormat) {
        outcome.erreur.message = lscvxDB::kAncienFormat();
        return outcome;
    }
    QStringList lines = db.UpdateDBIntegrity();
    if (db.errorCode() != 0) {
        // Rolled back: none of the lines stands for a change kept.
        outcome.erreur = db.LastError();
        return outcome;
    }
    outcome.lines = lines;
    return outcome;
}

} // namespace cvxFlagRepair
