#pragma once

#include "cvxDatabase.h"
#include "cvxFilmRun.h"

#include <QDate>
#include <QList>
#include <QString>

// Writes one value into every film of the main list's selection, through a cvxFilmRun: a film
// deleted meanwhile (or, lending, already on loan) is skipped; a film that can't be read or
// written is not done, and a failure that lasts (a busy file, a server gone) ends the run there.
namespace cvxSelectionOperations {

struct Result
{
    // The films written (done), skipped (done too: nothing is left to do for them), not done, and
    // the lasting failure that ended the run.
    cvxRunTally tally;
    qint64 written = 0;
    qint64 skipped = 0;
};

// FilmVu = "OUI" or "NON".
[[nodiscard]] Result MarquerSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& vu,
                                      const cvxFilmRun::Telling& telling = {},
                                      const cvxFilmRun::Progress& progress = {});
// Note = a rating "0" to "10".
[[nodiscard]] Result NoterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& note,
                                    const cvxFilmRun::Telling& telling = {}, const cvxFilmRun::Progress& progress = {});
// A new current loan to the borrower, dated today, for each film not on loan already: a film
// that is lent keeps its loan, which would otherwise be overwritten and lost from its history.
[[nodiscard]] Result PreterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& emprunteur,
                                     const QDate& today, const cvxFilmRun::Telling& telling = {},
                                     const cvxFilmRun::Progress& progress = {});

} // namespace cvxSelectionOperations
