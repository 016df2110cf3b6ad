#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class cvxDatabase;

// The films lent at present, as the loans window lists them.
namespace cvxPretsEnCours {

struct Ligne
{
    qint64 ID = 0;
    QString Reference;
    QString TitreVF;     // as stored
    QString Emprunteur;  // of the film's current loan
    QString DateEmprunt; // as stored, "YYYY-MM-DD"
};

// Every lent film (flag "OUI"), films taken out of the collection only when includeOut, each with
// its current loan; the latest loan counts when a film has more than one running. False, with the
// database's errorCode set, when the search or the read failed.
[[nodiscard]] bool Lire(cvxDatabase& db, bool includeOut, QList<Ligne>& lignes);

// Whole days from the stored loan date to today; nothing for no date or a date that is not one.
[[nodiscard]] std::optional<qint64> JoursDepuis(const QString& dateEmprunt, const QDate& aujourdhui);

// The list's order: loan date, then reference without regard to letter case, then ID, so that
// only a row and itself compare equal. Negative, 0 or positive.
[[nodiscard]] int Compare(const QString& dateA, const QString& referenceA, qint64 idA, const QString& dateB,
                          const QString& referenceB, qint64 idB);

// "%1 movie(s) lent - %2 movie(s) checked."
[[nodiscard]] QString Etat(qint64 lignes, qint64 cochees);

} // namespace cvxPretsEnCours
