// The connection object: its tables' names, and a connection refused inside its own call.

#include "cvxDatabase.h"

#include "cvxBusyWait.h"
#include "cvxDBConnection.h"
#include "cvxDBSchema.h"
#include "cvxServerWait.h"
#include "lscvxDB.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSqlQuery>

#include <optional>

Q_LOGGING_CATEGORY(lcDatabase, "cvx.database", QtInfoMsg)

namespace {

const QString kRealSQL = QStringLiteral("RealSQL");

} // namespace

cvxDatabase::cvxDatabase()
    : call(std::make_unique<cvxBusyWait::Call>([this] {
        // Whatever the turn asks of this connection, it has its state back after.
        return [this, kept = static_cast<const cvxDBState&>(*this)] {
            static_cast<cvxDBState&>(*this) = kept;
        };
    }))
{
    SetTempFolder();
}

cvxDatabase::~cvxDatabase()
{
    ForgetPreparedStatements();
    cvxDBConnection::remove(db, db.connectionName());
    cvxServerWait::Forget(*call);
}

void cvxDatabase::ForgetPreparedStatements()
{
    readIdQuery = QSqlQuery();
    addFilmQuery = QSqlQuery();
    addPosterQuery = QSqlQuery();
    addLoanQuery = QSqlQuery();
    savepointQuery = QSqlQuery();
    releaseQuery = QSqlQuery();
}

void cvxDatabase::SetTempFolder(const QString& folder)
{
    tmpFolder = folder.isEmpty() ? QDir::tempPath() : folder;
}

bool cvxDatabase::IsSQLite() const
{
    return dbType == kRealSQL;
}

QString cvxDatabase::Table(const char* name) const
{
    return TableIn({}, name);
}

QString cvxDatabase::TableIn(const std::optional<QString>& other, const char* name) const
{
    if (IsSQLite())
        return other ? *other + QLatin1Char('.') + QLatin1String(name) : QString(QLatin1String(name));
    return cvxDBSchema::mysqlIdentifier(other.value_or(dbPrefix) + QLatin1String(name));
}

QString cvxDatabase::Exact(const char* column) const
{
    // MySQL compares texts without letter case under the tables' collation.
    if (IsSQLite())
        return QLatin1String(column);
    return QLatin1String("BINARY ") + QLatin1String(column);
}

bool cvxDatabase::RefusedInCall()
{
    if (!call->Inside())
        return false;
    qCWarning(lcDatabase) << "an operation was asked of a connection inside a call";
    dbErrorCode = kCodeInsideCall;
    dbErrorMessage = lscvxDB::kConnexionDansUnAppel();
    return true;
}

bool cvxDatabase::KnownAtStart() const
{
    // A read the program started by itself does not wait either: its failure is told nowhere.
    if (IsSQLite())
        return cvxBusyWait::KnownHeld(dbFilePath) || cvxBusyWait::OwnAccord();
    return db.isValid() && (cvxBusyWait::KnownSilent(db.hostName() + u':' + QString::number(db.port())) ||
                            cvxBusyWait::KnownLocked(LockKey()));
}

QString cvxDatabase::LockKey() const
{
    return db.hostName() + u':' + QString::number(db.port()) + u'/' + db.databaseName();
}

void cvxDatabase::NoteTableLocked()
{
    tableLocked = true;
    if (cvxBusyWait::TurnGiven())
        cvxBusyWait::MarkLocked(LockKey());
}
