#pragma once

#include "cvxFilmRun.h"

#include <QList>
#include <QString>

#include <functional>

class cvxDBRecord;
class cvxDatabase;
struct cvxProfileDatabase;

// Returning lent films on a date.
namespace cvxRetourPrets {

// Whether a typed return date can be stored: a date of the display format, not empty and not
// one of the no-date forms.
[[nodiscard]] bool DateValide(const QString& date, const QString& format);

struct Retour
{
    // Done: returned, or deleted meanwhile; not done: tried and failed, or left by a stop.
    cvxRunTally bilan;
    qint64 rendus = 0;
};

// Returns each film on the date (display format, checked by DateValide) through a cvxFilmRun: its
// current loan gets the return date and its flag "NON", each film in its own write, its poster
// neither read nor written; a failure that lasts ends the run. filmRendu is called with the
// record of each film written.
[[nodiscard]] Retour Rendre(cvxDatabase& db, const QList<qint64>& ids, const QString& date, const QString& format,
                            const std::function<void(const cvxDBRecord&)>& filmRendu,
                            const cvxFilmRun::Telling& telling = {}, const cvxFilmRun::Progress& progress = {});
// The same on a connection of its own to the profile's database: one that can't be opened (a
// file another program holds, a server gone) ends the return before its first film, with its
// failure and every film not done.
[[nodiscard]] Retour Rendre(const cvxProfileDatabase& base, const QString& tempFolder, const QList<qint64>& ids,
                            const QString& date, const QString& format,
                            const std::function<void(const cvxDBRecord&)>& filmRendu,
                            const cvxFilmRun::Telling& telling = {}, const cvxFilmRun::Progress& progress = {});

// "No movie returned.", "One movie returned." or "<n> movies returned.".
[[nodiscard]] QString Message(qint64 rendus);

} // namespace cvxRetourPrets
