#pragma once

#include "cvxDatabase.h"

#include <QDate>
#include <QList>
#include <QString>

// Writes one value into every film of the main list's selection. A film that can't be read
// (deleted meanwhile) is left out in silence; a film whose write fails is counted, and the first
// failure is kept for the caller to show once.
namespace cvxSelectionOperations {

struct Result
{
    qint64 written = 0;
    qint64 skipped = 0; // could not be read, or (lending) already on loan
    qint64 failed = 0;
    cvxError firstFailure;
};

// FilmVu = "OUI" or "NON".
[[nodiscard]] Result MarquerSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& vu);
// Note = a rating "0" to "10".
[[nodiscard]] Result NoterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& note);
// A new current loan to the borrower, dated today, for each film not on loan already: a film
// that is lent keeps its loan, which would otherwise be overwritten and lost from its history.
[[nodiscard]] Result PreterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& emprunteur,
                                     const QDate& today);

} // namespace cvxSelectionOperations
