#pragma once

#include "cvxError.h"

#include <QList>
#include <QString>

#include <functional>

class cvxDBRecord;
class cvxDatabase;

// Returning lent films on a date.
namespace cvxRetourPrets {

// Whether a typed return date can be stored: a date of the display format, not empty and not
// one of the no-date forms.
[[nodiscard]] bool DateValide(const QString& date, const QString& format);

// A film that could not be returned, and the database's error for why.
struct Echec
{
    qint64 ID = 0;
    cvxError erreur;
};

// Returns each film on the date (display format, checked by DateValide): its current loan gets the
// return date and its flag "NON", each film in its own write. filmRendu is called with the record
// of each film written; the films that could not be read or written are in echecs. The count of
// films returned.
qint64 Rendre(cvxDatabase& db, const QList<qint64>& ids, const QString& date, const QString& format,
              const std::function<void(const cvxDBRecord&)>& filmRendu, QList<Echec>& echecs);

// "No movie returned.", "One movie returned." or "<n> movies returned.".
[[nodiscard]] QString Message(qint64 rendus);

} // namespace cvxRetourPrets
