#pragma once

#include "cvxError.h"

#include <QSqlDatabase>
#include <QString>

class QSqlError;

// A framework connection under a name of its own, removed when the object goes. Used by the
// database objects and by the operations that open a connection for one call.
class cvxDBConnection
{
public:
    explicit cvxDBConnection(const QString& driver);
    ~cvxDBConnection();
    cvxDBConnection(const cvxDBConnection&) = delete;
    cvxDBConnection& operator=(const cvxDBConnection&) = delete;

    [[nodiscard]] QSqlDatabase& db() { return connection; }

    // A connection name used by no other connection of the process.
    [[nodiscard]] static QString uniqueName();
    // Removes a connection once nothing uses it any more.
    static void remove(QSqlDatabase& connection, const QString& name);

    // Points a SQLite connection at an existing file, which opening will never create. A commit over
    // several files found elsewhere since is freed first (cvxSuperJournal::FreeFoundElsewhere).
    static void setExistingSQLiteFile(QSqlDatabase& connection, const QString& path);
    // Seconds a MySQL connection waits for the server's greeting, and by default for a statement's
    // answer: a server that is stopped or swamped fails the call instead of holding the caller.
    static constexpr int kConnectSeconds = 10;
    // MySQL connection parameters; the driver talks utf8mb4.
    static void setMySQLServer(QSqlDatabase& connection, const QString& host, qint64 port, const QString& user,
                               const QString& password, const QString& databaseName,
                               int answerSeconds = kConnectSeconds);
    // The waits alone, taken by the connection's next open.
    static void setMySQLTimeouts(QSqlDatabase& connection, int connectSeconds, int answerSeconds);
    struct MySQLTimeouts
    {
        unsigned int connectSeconds = kConnectSeconds;
        unsigned int answerSeconds = kConnectSeconds;
    };
    // The waits setMySQLTimeouts gave the connection; the defaults for one it never set.
    [[nodiscard]] static MySQLTimeouts mySQLTimeouts(const QSqlDatabase& connection);

    // The connection's own code and message of a failure. A damaged SQLite file gets its own code;
    // a failure without a code never reads as success.
    [[nodiscard]] static cvxError errorOf(const QSqlError& error, bool sqlite);
    // SQLITE_BUSY or SQLITE_LOCKED, extended codes included: another connection still held the
    // file once the busy wait was over.
    [[nodiscard]] static bool sqliteBusy(qint64 code) { return (code & 0xff) == 5 || (code & 0xff) == 6; }

private:
    QString name;
    QSqlDatabase connection;
};
