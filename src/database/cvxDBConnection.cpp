/*
 * Gives each Qt SQL connection a name of its own and takes it out of Qt's registry when its owner
 * goes. The static helpers set up a connection before it is opened, for a SQLite file or a MySQL
 * server, and turn a driver's failure into a cvxError. The MySQL time limits are kept nowhere but
 * in the connect options text, which one helper writes and another parses back.
 */
#include "cvxDBConnection.h"

#include "cvxDatabase.h"
#include "cvxSuperJournal.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QUrl>

#include <atomic>

// The class declares name before connection, so the name is already made when addDatabase takes
// it; swapping the two members would break this.
cvxDBConnection::cvxDBConnection(const QString& driver)
    : name(uniqueName())
    , connection(QSqlDatabase::addDatabase(driver, name))
{
}

cvxDBConnection::~cvxDBConnection()
{
    remove(connection, name);
}

QString cvxDBConnection::uniqueName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("cvxDatabase-%1").arg(++counter);
}

void cvxDBConnection::remove(QSqlDatabase& connection, const QString& name)
{
    if (name.isEmpty())
        return;
    connection.close();
    // removeDatabase wants no handle left on the connection: Qt warns of one still in use. The
    // caller's own handle is emptied here for that reason.
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void cvxDBConnection::setExistingSQLiteFile(QSqlDatabase& connection, const QString& path)
{
    // Before SQLite first reads the file: it would drop the journals of a commit found elsewhere.
    cvxSuperJournal::FreeFoundElsewhere(path);
    // mode=rw: SQLite refuses a missing file instead of creating an empty database.
    connection.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1String("?mode=rw"));
    // Without this option the driver would take the whole URI for a plain file name. A "?" within
    // the path is encoded as %3F and so does not start the parameters.
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
}

// The answer timeouts, and the reconnect of a read and of a write: docs/decisions/mysql-connection.md.
void cvxDBConnection::setMySQLServer(QSqlDatabase& connection, const QString& host, qint64 port, const QString& user,
                                     const QString& password, const QString& databaseName, int answerSeconds)
{
    connection.setHostName(host);
    connection.setPort(int(port));
    connection.setUserName(user);
    connection.setPassword(password);
    connection.setDatabaseName(databaseName);
    setMySQLTimeouts(connection, kConnectSeconds, answerSeconds);
}

// Overwrites all connect options the connection had. The second number fills both %2 places: 10
// and 30 give 10 to connect, 30 to read and 30 to write.
void cvxDBConnection::setMySQLTimeouts(QSqlDatabase& connection, int connectSeconds, int answerSeconds)
{
    connection.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                                "MYSQL_OPT_WRITE_TIMEOUT=%2")
                                     .arg(connectSeconds)
                                     .arg(answerSeconds));
}

// An option without "=" or with an unreadable number leaves the default in place. The write limit
// is not looked at, being the same as the read limit.
cvxDBConnection::MySQLTimeouts cvxDBConnection::mySQLTimeouts(const QSqlDatabase& connection)
{
    MySQLTimeouts waits;
    for (const QString& option : connection.connectOptions().split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equal = option.indexOf(u'=');
        if (equal < 0)
            continue;
        bool ok = false;
        const unsigned int seconds = QStringView(option).mid(equal + 1).trimmed().toUInt(&ok);
        const QStringView name = QStringView(option).left(equal).trimmed();
        if (ok && name == QLatin1String("MYSQL_OPT_CONNECT_TIMEOUT"))
            waits.connectSeconds = seconds;
        else if (ok && name == QLatin1String("MYSQL_OPT_READ_TIMEOUT"))
            waits.answerSeconds = seconds;
    }
    return waits;
}

// The low byte carries SQLite's primary code: 267 & 0xff is 11, a damaged file. The sqlite flag
// matters, since a MySQL code such as 1035 has the low byte 11 too.
cvxError cvxDBConnection::errorOf(const QSqlError& error, bool sqlite)
{
    bool numeric = false;
    qint64 code = error.nativeErrorCode().toLongLong(&numeric);
    if (!numeric || code == 0)
        code = cvxDatabase::kCodeNoNativeCode;
    // SQLITE_CORRUPT and SQLITE_NOTADB, extended codes included: the file is damaged or no database.
    else if (sqlite && ((code & 0xff) == 11 || (code & 0xff) == 26))
        code = cvxDatabase::kCodeDamagedFile;
    return {code, {}, error.text(), {}};
}
