// Reading posters: one film's, decoded at the size asked, and many films' at once.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxPosterCodec.h"

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>

#include <new>

QByteArray cvxDatabase::ReadCoverID(qint64 filmID, const std::function<QSize(QSize)>& posterSize)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Run(query,
             QLatin1String("SELECT ID, Taille, Affiche FROM ") + Table(cvxDBSchema::kAffiches) +
                 QLatin1String(" WHERE IDFilm = ? ORDER BY ID LIMIT 1"),
             {filmID}))
        return {};
    if (!query.next())
        return {};
    dbRecord.IDAffiche = query.value(0).toLongLong();
    dbRecord.Taille = query.value(1).toLongLong();
    QByteArray bytes = query.value(2).toByteArray();
    // A picture with no room is shown as none, as a failed decode is.
    QBuffer buffer(&bytes);
    try {
        dbRecord.Affiche =
            buffer.open(QIODevice::ReadOnly) ? cvxPosterCodec::DecodeWithinBudget(buffer, posterSize) : QImage();
    } catch (const std::bad_alloc&) {
        dbRecord.Affiche = QImage();
    }
    buffer.close();
    return bytes;
}

bool cvxDatabase::ReadPosters(const QList<qint64>& ids, const std::function<bool(PosterRow&)>& each)
{
    ClearError();
    if (ids.isEmpty())
        return true;
    if (!Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    const QString table = Table(cvxDBSchema::kAffiches);
    // A QString, not a lazy concatenation that would outlive the marks it refers to.
    const auto inList = [sqlite = IsSQLite()](const QList<qint64>& values, qsizetype first, qsizetype count,
                                              QVariantList& bound) -> QString {
        return cvxDBSchema::idMarks(values, first, count, bound, sqlite) + QLatin1Char(')');
    };
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QVariantList bound;

    // First which poster each film has, without the pictures: many films have none, and then one
    // short statement per 500 films is all.
    constexpr qsizetype kFilms = 500;
    QList<qint64> posterIDs;
    for (qsizetype first = 0; first < ids.size(); first += kFilms) {
        const qsizetype count = std::min(kFilms, ids.size() - first);
        if (!Run(query,
                 QLatin1String("SELECT MIN(ID) FROM ") + table + QLatin1String(" WHERE IDFilm IN (") +
                     inList(ids, first, count, bound) + QLatin1String(" GROUP BY IDFilm"),
                 bound))
            return false;
        while (query.next())
            posterIDs << query.value(0).toLongLong();
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            return false;
        }
        query.finish();
    }

    // Then the pictures, few per statement: the server's answer is held whole in memory.
    constexpr qsizetype kPosters = 100;
    for (qsizetype first = 0; first < posterIDs.size(); first += kPosters) {
        const qsizetype count = std::min(kPosters, posterIDs.size() - first);
        if (!Run(query,
                 QLatin1String("SELECT IDFilm, ID, Taille, Affiche FROM ") + table + QLatin1String(" WHERE ID IN (") +
                     inList(posterIDs, first, count, bound),
                 bound))
            return false;
        while (query.next()) {
            PosterRow row;
            row.filmID = query.value(0).toLongLong();
            row.posterID = query.value(1).toLongLong();
            row.Taille = query.value(2).toLongLong();
            row.Affiche = query.value(3).toByteArray();
            if (!each(row)) {
                query.finish();
                return true;
            }
        }
        if (query.lastError().isValid()) {
            SetError(query.lastError());
            return false;
        }
        query.finish();
    }
    return true;
}
