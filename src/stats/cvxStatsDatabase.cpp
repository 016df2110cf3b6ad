/*
 * Runs the statistics' queries on a connection of its own and turns the rows into results. Connect
 * comes first, since it also sets the table prefix that the film selection is built with. A count
 * picks column, labels and ranges by the statistic's key, feeds each row's label to a counter and
 * returns the counter's result; the totals add up raw columns instead. Both poll the cancel
 * function before each row and drop what they have gathered when it says yes.
 */
#include "cvxStatsDatabase.h"

#include "cvxDBSchema.h"
#include "cvxDBSearch.h"
#include "cvxFilmColumns.h"
#include "cvxSearchSQL.h"
#include "cvxStatsLabels.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace cvxSearchKeys;

bool cvxStatsDatabase::Connect(const cvxProfileDatabase& profile)
{
    mPrefix = profile.prefix;
    return profile.Connect(*this) != DBOpenError;
}

std::optional<cvxStatsResult> cvxStatsDatabase::CountStatistic(const cvxStatsRequest& request,
                                                               const Cancelled& cancelled)
{
    const QString key = request.typedeStatistiques;
    const QString column = cvxStatsLabels::ColonneStatistique(key);
    cvxStatsCounter counter(cvxStatsLabels::TranchesStatistique(key, request.monnaie));
    // The option is ignored for a key that can't be ordered by label, so a tick left in the window
    // does no harm.
    const bool orderByLabel = request.bTriLibelles && cvxStatsLabels::TriParLibellePossible(key);

    cvxStatsResult failed;
    failed.failed = true;
    // The column name goes into the SQL text, so an unknown key has to stop here.
    if (column.isEmpty()) {
        failed.erreur = {kCodeUnknownParameter, {}, key, {}};
        return failed;
    }
    if (!Reconnect()) {
        SetError(Connection().lastError());
        // A zero code is replaced, so that the failure still carries one.
        failed.erreur = {errorCode() != 0 ? errorCode() : kCodeNoNativeCode, {}, errorMessage(), {}};
        return failed;
    }

    // Every film with a rating (ratings run from 0 to 10).
    cvxDBSearch search;
    (void)search.AddCriteria(kNumerique, QStringLiteral("Note"), kEstPlusPetitQue, QStringLiteral("99"), {});
    // An exit statistic already selects the films taken out, so bFilmsSortis plays no part in it.
    if (cvxStatsLabels::StatistiqueDeSortie(key))
        (void)search.AddCriteria(kBooleen, QStringLiteral("Sortie"), kEstVrai, {}, {});
    else
        search.includeOut = request.bFilmsSortis;
    const bool mysql = !IsSQLite();
    const cvxSearchSQL::Statement selection = cvxSearchSQL(mysql, mPrefix).IDs(&search);

    QString sql;
    if (key.compare(cvxStatsLabels::kEmprunteur, Qt::CaseInsensitive) == 0) {
        // The fixed row order makes the spelling kept for a label, and the order of equal counts,
        // the same from one run to the next.
        sql = QStringLiteral("SELECT e.Emprunteur FROM ") + Table(cvxDBSchema::kEmprunteurs) +
              QStringLiteral(" e WHERE e.IDFilm IN (") + selection.sql + QStringLiteral(") ORDER BY e.IDFilm, e.ID");
    } else {
        // The server hands dates over as dates, and the empty date as nothing.
        QString value = QStringLiteral("s.") + column;
        if (mysql && cvxFilmColumns::heldAsDate(column))
            value = QStringLiteral("CAST(") + value + QStringLiteral(" AS CHAR)");
        sql = QStringLiteral("SELECT ") + value + QStringLiteral(" FROM ") + Table(cvxDBSchema::kFilms) +
              QStringLiteral(" s WHERE s.ID IN (") + selection.sql + QStringLiteral(") ORDER BY s.ID");
    }

    QSqlQuery query(Connection());
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    // The values are bound by position; the selection is the one part of the statement that brings
    // placeholders.
    for (const QVariant& v : selection.values)
        query.addBindValue(v);
    ok = ok && query.exec();
    if (!ok) {
        SetError(query.lastError());
        failed.erreur = LastError();
        return failed;
    }
    const cvxStatsLabels::Libelles label(key, request.monnaie);
    while (query.next()) {
        if (cancelled && cancelled())
            return std::nullopt;
        counter.Count(label(query.value(0)));
    }
    // next() returns false at the end of the rows and on an error alike; without this check a
    // partial count would pass for a full one.
    if (query.lastError().isValid()) {
        SetError(query.lastError());
        failed.erreur = LastError();
        return failed;
    }
    return counter.Result(orderByLabel);
}

std::optional<cvxStatsFigures::Totaux> cvxStatsDatabase::Totals(const Cancelled& cancelled)
{
    // An empty return means cancelled or failed, and the caller tells them apart by the error, so
    // an old one must not linger.
    ClearError();
    if (!Reconnect()) {
        SetError(Connection().lastError());
        return std::nullopt;
    }
    QSqlQuery query(Connection());
    query.setForwardOnly(true);
    if (!Exec(query, QStringLiteral("SELECT EntreePrix, NombreSupport, Sortie, SortiePrix FROM ") +
                         Table(cvxDBSchema::kFilms)))
        return std::nullopt;
    cvxStatsFigures::Totaux totaux;
    while (query.next()) {
        if (cancelled && cancelled())
            return std::nullopt;
        totaux.Ajouter(query.value(0).toDouble(), query.value(1).toLongLong(), query.value(2).toString(),
                       query.value(3).toDouble());
    }
    if (query.lastError().isValid()) {
        SetError(query.lastError());
        return std::nullopt;
    }
    return totaux;
}
