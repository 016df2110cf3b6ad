#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlError;
class QSqlQuery;

// What an operation has to tell the user; its caller shows it (the error window when a title is
// given, else a message box).
struct cvxDBOutcome
{
    bool ok = true;
    qint64 code = 0;
    QString title;
    QString message;
};

// The connection to one profile's film database, a SQLite file or prefixed tables on a MySQL
// server, and the operations on it. Each object owns its own connection, which belongs to the
// thread that connected it: a worker connects an object of its own.
class cvxDatabase
{
public:
    enum ErrorCodes : qint64 {
        DBOk = 0,
        DBOpenError = 1,
        DBOldFormat = 2,
        DBIntegrityError = 3,
    };

    // Codes of our own in errorCode, beside those the connection reports.
    static constexpr qint64 kCodeFileNotFound = 1;
    static constexpr qint64 kCodeUnknownParameter = -1;
    static constexpr qint64 kCodeNoNativeCode = -2; // the driver failed without giving a code
    static constexpr qint64 kCodeHoldsFilms = -3;
    static constexpr qint64 kCodeDamagedFile = -999;

    // What CreateSQLiteDatabase does with a file that already holds films.
    enum class ExistingFilms { Refuse, Overwrite };

    cvxDatabase();
    virtual ~cvxDatabase();
    cvxDatabase(const cvxDatabase&) = delete;
    cvxDatabase& operator=(const cvxDatabase&) = delete;

    [[nodiscard]] qint64 errorCode() const { return dbErrorCode; }
    [[nodiscard]] QString errorMessage() const { return dbErrorMessage; }

    // One more than the highest film ID when last connected; -1 when there was none.
    qint64 lastID = 0;
    // The films selected in the main list.
    QList<qint64> selectedID;

    virtual ErrorCodes ConnectDatabase(const QString& type, const QString& fileName, const QString& host, qint64 port,
                                       const QString& base, const QString& user, const QString& password,
                                       const QString& prefix);
    virtual void CloseDatabase();

    // An empty folder stands for the system's temporary folder.
    virtual void SetTempFolder(const QString& folder = {});
    [[nodiscard]] QString TempFolder() const { return tmpFolder; }

    [[nodiscard]] virtual qint64 Count() const;
    [[nodiscard]] virtual qint64 CountAll();
    virtual void DBCount(qint64& films, qint64& posters, qint64& loans, qint64& posterBytes);
    // The object's own list, refilled in place by every search.
    [[nodiscard]] virtual QList<qint64>& IDList();
    virtual void MySQLDBStats(qint64& filmsData, qint64& filmsIndex, qint64& postersData, qint64& postersIndex,
                              qint64& loansData, qint64& loansIndex);

    // Brings the flag columns back to "OUI"/"NON"; one line per repair statement that ran.
    [[nodiscard]] virtual QStringList UpdateDBIntegrity();
    // Adds the columns an old database lacks, all of them or none.
    [[nodiscard]] virtual cvxDBOutcome UpdateDBSchema();
    // A dated copy of the SQLite file beside it, or of the MySQL films table.
    [[nodiscard]] virtual cvxDBOutcome BackupDatabase();

    [[nodiscard]] static QString BackupSQLiteDatabase(const QString& databasePath, const QString& folder,
                                                      const QString& profileName);
    static void CheckMySQLDatabase(const QString& host, qint64 port, const QString& user, const QString& password,
                                   const QString& databaseName, qint64& code, QString& message);
    [[nodiscard]] static QString CreateInternalSQLiteDatabase(qint64& code, QString& message);
    static void CreateMySQLDatabase(const QString& host, qint64 port, const QString& user, const QString& password,
                                    const QString& base, const QString& prefix, qint64& code, QString& message);
    static void CreateSQLiteDatabase(const QString& file, qint64& code, QString& message,
                                     ExistingFilms existing = ExistingFilms::Refuse);
    [[nodiscard]] static bool RestoreSQLiteDatabase(const QString& backupPath, const QString& databasePath,
                                                    qint64& code, QString& message);

    // The first free name stem + counter (two digits at least, from 01) + ".data" in a folder.
    [[nodiscard]] static QString FirstFreeName(const QString& folder, const QString& stem);

protected:
    // Runs a select whose first column is a film ID and refills the ID list in place.
    bool FillIDList(const QString& select, const QVariantList& values = {});

    [[nodiscard]] bool IsSQLite() const;
    // A table's name as statements write it: bare for SQLite, prefixed and quoted for MySQL.
    [[nodiscard]] QString Table(const char* name) const;
    // Connects when the connection is not open; an open connection is left as it is.
    bool Reconnect();
    void ClearError();
    void SetError(const QSqlError& error);
    bool Exec(QSqlQuery& query, const QString& statement);

private:
    ErrorCodes CheckDBVersion();
    bool CheckDBIntegrity();
    void GetLastID();
    bool ReadColumns(QStringList& columns, QSqlError& error);
    [[nodiscard]] QString NotAFilmDatabase() const;
    // The column compared byte for byte, letter case included, in both engines.
    [[nodiscard]] QString Exact(const char* column) const;
    void ReplaceConnection(const QString& driver);

    QSqlDatabase db;
    QString dbConnectionName;
    qint64 dbErrorCode = 0;
    QString dbErrorMessage;
    QString dbFilePath;
    QList<qint64> dbID;
    QString dbPrefix;
    QString dbType;
    QString tmpFolder;
};
