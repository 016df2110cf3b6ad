/*
 * Lists the films flagged as lent and provides the day count, sort order and status text that go
 * with the list. Lire searches on the flag, reads the running loans of the IDs found and keeps one
 * line per film.
 */
#include "cvxPretsEnCours.h"

#include "CommunTextes.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "lsEmprunts.h"

#include <QHash>

namespace cvxPretsEnCours {

bool Lire(cvxDatabase& db, bool includeOut, QList<Ligne>& lignes)
{
    // Emptied before the search, so a failure never leaves lines of an earlier read.
    lignes.clear();
    cvxDBSearch search;
    (void)search.AddCriteria(cvxSearchKeys::kBooleen, QStringLiteral("PretEnCours"), cvxSearchKeys::kEstVrai, {}, {});
    search.SetIncludeOut(includeOut);
    if (!db.SelectID(&search) || db.errorCode() != 0)
        return false;
    const QList<qint64> ids = db.IDList();
    const std::optional<QList<cvxDatabase::LoanRow>> rows = db.ReadLoans(ids, true);
    if (!rows)
        return false;
    // One line per film, in the search's order; rows come by film then loan, so the last one of
    // a film is its latest running loan.
    QHash<qint64, qsizetype> latest;
    latest.reserve(rows->size());
    // insert() replaces the value of a known key: with film 7 at rows 2 and 3, the entry ends as
    // 3.
    for (qsizetype i = 0; i < rows->size(); ++i)
        latest.insert(rows->at(i).filmID, i);
    lignes.reserve(latest.size());
    // Walks the IDs because a QHash keeps no order of its own.
    for (const qint64 id : ids) {
        const auto found = latest.constFind(id);
        if (found == latest.constEnd())
            continue; // gone since the search
        const cvxDatabase::LoanRow& row = rows->at(found.value());
        lignes.append({row.filmID, row.Reference, row.TitreVF, row.Emprunteur, row.DateEmprunt});
    }
    return true;
}

std::optional<qint64> JoursDepuis(const QString& dateEmprunt, const QDate& aujourdhui)
{
    // Only the date part counts: "2024-03-01 18:30:00" seen from 2024-03-11 gives 10. A loan date
    // after today gives a negative number.
    const QDate date = QDate::fromString(dateEmprunt.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date.daysTo(aujourdhui);
}

int Compare(const QString& dateA, const QString& referenceA, qint64 idA, const QString& dateB,
            const QString& referenceB, qint64 idB)
{
    // Plain text comparison is enough, since year-month-day strings sort as dates do.
    if (const int c = QString::compare(dateA, dateB); c != 0)
        return c;
    if (const int c = QString::compare(referenceA, referenceB, Qt::CaseInsensitive); c != 0)
        return c;
    // Compared instead of subtracted: a 64-bit difference may not fit the int returned.
    return idA < idB ? -1 : (idA > idB ? 1 : 0);
}

QString Etat(qint64 lignes, qint64 cochees)
{
    return Commun::LibelleDynamique(lsEmprunts::kFilmsEmpruntesSelectionnes(), QString::number(lignes),
                                    QString::number(cochees));
}

} // namespace cvxPretsEnCours
