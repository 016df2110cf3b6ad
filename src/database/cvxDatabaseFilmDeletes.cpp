// Deleting a film, from this profile's file or another's attached to the connection.

#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxSuperJournal.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace {
const QString kAttached = QStringLiteral("cvx_other");
}

bool cvxDatabase::AttachFile(const QString& file)
{
    ClearError();
    if (!IsSQLite() || !Reconnect()) {
        SetError(db.lastError());
        return false;
    }
    // The attach opens the file as a connection does: a commit found elsewhere is freed first.
    cvxSuperJournal::FreeFoundElsewhere(file);
    QSqlQuery query(db);
    return Run(query, QStringLiteral("ATTACH DATABASE ? AS ") + kAttached, {file});
}

void cvxDatabase::DetachFile()
{
    if (RefusedInCall())
        return;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("DETACH DATABASE ") + kAttached))
        qCWarning(lcDatabase) << "detach failed:" << query.lastError().text();
}

std::optional<bool> cvxDatabase::AttachedCommitIsOne()
{
    if (RefusedInCall())
        return std::nullopt;
    ClearError();
    QSqlQuery query(db);
    const auto value = [&](const QString& schema, const char* pragma) -> std::optional<QString> {
        if (!Exec(query, QLatin1String("PRAGMA ") + schema + QLatin1Char('.') + QLatin1String(pragma)))
            return std::nullopt;
        const QString answer = query.next() ? query.value(0).toString().toLower() : QString();
        query.finish();
        return answer;
    };
    // SQLite writes the super-journal that makes the files' commits one only for a file in a
    // rollback journal whose syncs are on (vdbeCommit); it reads both here, in the transaction that
    // holds both files, where no other program can change either before the commit.
    bool one = true;
    for (const QString& schema : {QStringLiteral("main"), kAttached}) {
        const std::optional<QString> mode = value(schema, "journal_mode");
        const std::optional<QString> synchronous = value(schema, "synchronous");
        if (!mode || !synchronous)
            return std::nullopt;
        one = one &&
              (*mode == QLatin1String("delete") || *mode == QLatin1String("truncate") ||
               *mode == QLatin1String("persist")) &&
              *synchronous != QLatin1String("0");
    }
    return one;
}

void cvxDatabase::DeleteOtherID(qint64 filmID, const QString& otherPrefix)
{
    DeleteIn(filmID, IsSQLite() ? kAttached : otherPrefix);
}

void cvxDatabase::DeleteID(qint64 filmID)
{
    DeleteIn(filmID, {});
}

void cvxDatabase::DeleteIn(qint64 filmID, const std::optional<QString>& other)
{
    ClearError();
    if (!Reconnect()) {
        SetError(db.lastError());
        return;
    }
    if (!BeginTransaction())
        return;
    (void)OneFilmOfID(filmID, false, other);
    const struct
    {
        const char* table;
        const char* key;
    } steps[] = {
        {cvxDBSchema::kEmprunteurs, "IDFilm"},
        {cvxDBSchema::kAffiches, "IDFilm"},
        {cvxDBSchema::kFilms, "ID"},
    };
    QSqlQuery query(db);
    for (const auto& step : steps) {
        if (dbErrorCode != 0)
            break;
        (void)Run(query,
                  QLatin1String("DELETE FROM ") + TableIn(other, step.table) + QLatin1String(" WHERE ") +
                      QLatin1String(step.key) + QLatin1String(" = ?"),
                  {filmID});
    }
    (void)EndTransaction();
}
