#pragma once

#include "cvxProfileDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace cvxTest {

// Another client of a MySQL server that holds one row FOR UPDATE inside a transaction of its own,
// or a table locked, until Release or its end.
class RowHolder
{
public:
    explicit RowHolder(const QString& name = QStringLiteral("row-holder"))
        : m_name(name)
    {
    }
    ~RowHolder()
    {
        Release();
        QSqlDatabase::removeDatabase(m_name);
    }
    RowHolder(const RowHolder&) = delete;
    RowHolder& operator=(const RowHolder&) = delete;

    // Empty once the row is held, or what went wrong.
    [[nodiscard]] QString Hold(const cvxProfileDatabase& d, const QString& table, qint64 id)
    {
        QSqlDatabase other = connect(d);
        if (!other.isOpen() || !other.transaction())
            return other.lastError().text();
        QSqlQuery hold(other);
        if (!hold.exec(QStringLiteral("SELECT * FROM %1 WHERE ID = %2 FOR UPDATE").arg(table).arg(id)))
            return hold.lastError().text();
        return {};
    }

    // Locks the tables for writing, as LOCK TABLES ... WRITE does: no other client reads or writes
    // them until Release. Empty once it is, or what went wrong.
    [[nodiscard]] QString LockTables(const cvxProfileDatabase& d, const QStringList& tables)
    {
        QSqlDatabase other = connect(d);
        if (!other.isOpen())
            return other.lastError().text();
        QSqlQuery lock(other);
        if (!lock.exec(QStringLiteral("LOCK TABLES ") + tables.join(QStringLiteral(" WRITE, ")) +
                       QStringLiteral(" WRITE")))
            return lock.lastError().text();
        return {};
    }

    // Ends the transaction (or the table's lock) and the connection.
    void Release()
    {
        if (!QSqlDatabase::contains(m_name))
            return;
        QSqlDatabase other = QSqlDatabase::database(m_name, false);
        if (other.isOpen())
            other.rollback();
        other.close();
    }

private:
    // Its own connection to the profile's database, open unless lastError says why.
    [[nodiscard]] QSqlDatabase connect(const cvxProfileDatabase& d) const
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        other.setHostName(d.host);
        other.setPort(int(d.port));
        other.setUserName(d.user);
        other.setPassword(d.password);
        other.setDatabaseName(d.base);
        (void)other.open();
        return other;
    }

    QString m_name;
};

} // namespace cvxTest
