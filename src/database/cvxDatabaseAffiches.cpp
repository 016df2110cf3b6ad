// Reading the posters of many films at once.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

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
    // Only the first poster of each film travels: a film may hold others that no reader shows.
    const QString head = QLatin1String("SELECT IDFilm, ID, Taille, Affiche FROM ") + table +
                         QLatin1String(" WHERE ID IN (SELECT MIN(ID) FROM ") + table +
                         QLatin1String(" WHERE IDFilm IN (");
    // Few films per statement: the server's answer is held whole in memory.
    constexpr qsizetype kChunk = 100;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (qsizetype first = 0; first < ids.size(); first += kChunk) {
        const qsizetype count = std::min(kChunk, ids.size() - first);
        QString marks;
        QVariantList values;
        values.reserve(count);
        for (qsizetype k = 0; k < count; ++k) {
            marks += k ? QLatin1String(",?") : QLatin1String("?");
            values << ids.at(first + k);
        }
        if (!Run(query, head + marks + QLatin1String(") GROUP BY IDFilm)"), values))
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
