#pragma once

#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxDBState.h"
#include "cvxError.h"
#include "cvxFilmListRow.h"
#include "cvxListCellForms.h"
#include "cvxListFilter.h"
#include "cvxListSettings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QSqlQuery;
namespace cvxBusyWait {
class Call;
class Waiter;
} // namespace cvxBusyWait
class cvxDBSearch;
struct cvxFilmListRow;
class cvxFilmListTable;

// The connection to one profile's film database, a SQLite file or prefixed tables on a MySQL
// server, and the operations on it. Each object owns its own connection, which belongs to the
// thread that connected it: a worker connects an object of its own.
class cvxDatabase : private cvxDBState
{
public:
    enum ErrorCodes : qint64
    {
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
    // Asked of the connection from inside one of its own calls (what its wait's turn ran): refused.
    static constexpr qint64 kCodeInsideCall = -7;

    // What CreateSQLiteDatabase does with a file that already holds films.
    enum class ExistingFilms
    {
        Refuse,
        Overwrite
    };

    cvxDatabase();
    virtual ~cvxDatabase();
    cvxDatabase(const cvxDatabase&) = delete;
    cvxDatabase& operator=(const cvxDatabase&) = delete;

    [[nodiscard]] qint64 errorCode() const { return dbErrorCode; }
    [[nodiscard]] QString errorMessage() const { return dbErrorMessage; }
    // The last failure as one value: errorCode and errorMessage, without a title; empty when the
    // last operation went well.
    [[nodiscard]] cvxError LastError() const;
    // The same as the error window shows a failed database operation.
    [[nodiscard]] cvxError SQLError() const;
    // After a failed operation: whether the failure will come again for whatever follows, so that
    // a run over many films ends at once instead of failing film after film. A MySQL connection
    // that the failure lost is opened again once here, as the next operation would: the failure
    // lasts when that fails, and errorCode and errorMessage then say why; otherwise they keep the
    // failure as it was. A connection lost inside a transaction (which went with it) or with a
    // server that did not answer in time lasts as it is, and so does a SQLite file whose disk is
    // full or failing, or that another program still held once the busy wait was over. Opening
    // again ends the failed step: it waits no longer than what is left of the step's answer
    // timeout (a look at a write of unknown outcome included), and when none is left the failure
    // lasts.
    [[nodiscard]] bool FailureLasts();
    // The last failure was a SQLite file that another program holds, or a MySQL server that let a
    // connection wait out its timeout, which the command under way had already met
    // (cvxBusyWait::KnownHeld, KnownSilent): it did not wait, and the failure was told where it was
    // met first. What reads after keeps what it showed and says nothing.
    // A request refused inside a call is told the same way: the call's own end tells its failure.
    [[nodiscard]] bool HeldAsBefore() const
    {
        return ((fileBusy || noAnswer || tableLocked) && heldAtStart) || dbErrorCode == kCodeInsideCall;
    }
    // The last failure was the user's Stop of its wait: for a held file, a held row or the MySQL
    // server's answer; errorMessage then says so.
    [[nodiscard]] bool StoppedByUser() const { return stoppedByUser; }
    // The last failure was a SQLite file that another program held, waited on or not.
    [[nodiscard]] bool FileHeld() const { return fileBusy; }
    // The last failure was a MySQL server that did not answer in time, or was silent before.
    [[nodiscard]] bool ServerSilent() const { return noAnswer; }
    // The last failure was the database library's own lack of memory (SQLite's SQLITE_NOMEM, the
    // MySQL client's 2008): a run stops there as on an allocation of its own that failed.
    [[nodiscard]] bool OutOfMemory() const { return memoryShort; }
    // The last failure is a lack of memory of the program's own, in reading or showing what was
    // read, told as such.
    void SetOutOfMemory();
    // After a failed write: its commit reached the MySQL server, whose answer the connection lost
    // (the server stopped or the link broke on the way back). The server may have kept the write or
    // not: a run must not undo another step on the strength of it, only look (HoldsFilm).
    [[nodiscard]] bool WriteOutcomeUnknown() const { return outcomeUnknown; }
    // The last failure was a film's row that another MySQL connection holds, or the SQLite file
    // that another program holds: the database answered, and the connection is as it was.
    [[nodiscard]] bool HeldByAnother() const { return fileBusy || (dbErrorCode == 1205 && !IsSQLite()); }
    // After an AddRecord of unknown outcome: the ID the film has if the server kept it, to look
    // for with HoldsFilm; -1 otherwise.
    [[nodiscard]] qint64 UnansweredAddID() const { return unansweredAdd; }
    // Where a look stands: at the end of the step whose write went unanswered (a run's film), or
    // in a step of its own that the user began later (OK again in the edit window).
    enum class Look
    {
        EndOfStep,
        OwnStep,
    };
    // Whether a film of that ID is in the database, read outside any transaction; a MySQL
    // connection that a failure lost is opened again once first, whatever the failure was. No
    // answer, with the reason in errorCode and errorMessage, when it can't be read. At the end of
    // the step of a write of unknown outcome, and only there, once: connecting and reading wait no
    // longer than what is left of the step's answer timeout, and not at all when none is.
    [[nodiscard]] std::optional<bool> HoldsFilm(qint64 filmID, Look look = Look::EndOfStep);

    // 0 until the first connection. Each connection sets -1 first; one that succeeds then sets one
    // more than the highest film ID, or leaves -1 when the films table is empty or that read fails.
    qint64 lastID = 0;
    // The films selected in the main list.
    QList<qint64> selectedID;

    // Many reads in a row (an export) as one read transaction: they see one state of the
    // database and take its locks once. Nothing is written inside it.
    bool BeginRead();
    void EndRead();

    // DBIntegrityError with errorCode set: the flags could not be checked at all. Callers of our
    // own connect through cvxProfileDatabase::Connect, whose answer alone tells how it went.
    virtual ErrorCodes ConnectDatabase(const QString& type, const QString& fileName, const QString& host, qint64 port,
                                       const QString& base, const QString& user, const QString& password,
                                       const QString& prefix);
    virtual void CloseDatabase();
    // Lets the connection go for good: until the next ConnectDatabase every read and write fails,
    // where after CloseDatabase they open it again. A connection that failed is let go so.
    void Disconnect();
    // Seconds a MySQL statement waits for the server's answer before it fails, saying the server
    // did not answer; taken by the next ConnectDatabase. cvxProfileDatabase::Connect sets it: short
    // where a user waits for the answer, longer for runs over a whole collection.
    static constexpr int kUserWaits = 10;
    static constexpr int kLongRun = 120;
    void SetAnswerTimeout(int seconds) { answerSeconds = seconds; }

    // An empty folder stands for the system's temporary folder.
    virtual void SetTempFolder(const QString& folder = {});
    [[nodiscard]] QString TempFolder() const { return tmpFolder; }

    [[nodiscard]] virtual qint64 Count() const;
    [[nodiscard]] virtual qint64 CountAll();
    // False when a figure could not be read (it keeps the caller's value), the first failure kept.
    [[nodiscard]] virtual bool DBCount(qint64& films, qint64& posters, qint64& loans, qint64& posterBytes);
    // The object's own list, refilled in place by every search.
    [[nodiscard]] virtual QList<qint64>& IDList();
    virtual void MySQLDBStats(qint64& filmsData, qint64& filmsIndex, qint64& postersData, qint64& postersIndex,
                              qint64& loansData, qint64& loansIndex);

    // Brings the flag columns back to "OUI"/"NON", all of them or none: one line per repair
    // statement once they are committed, nothing with errorCode set when the repair was undone.
    [[nodiscard]] virtual QStringList UpdateDBIntegrity();
    // Adds the columns an old database lacks, all of them or none. Empty once done, done then
    // holding what to tell the user.
    [[nodiscard]] virtual cvxError UpdateDBSchema(QString* done = nullptr);
    // A dated copy of the SQLite file beside it, or of the MySQL films table; as above.
    [[nodiscard]] virtual cvxError BackupDatabase(QString* done = nullptr);

    [[nodiscard]] static QString BackupSQLiteDatabase(const QString& databasePath, const QString& folder,
                                                      const QString& profileName);
    // The same, with why the copy could not be made when the name is empty (a full disk says so).
    [[nodiscard]] static QString BackupSQLiteDatabase(const QString& databasePath, const QString& folder,
                                                      const QString& profileName, cvxError& error);
    // These answer the driver's or the file system's code and message; empty when all went well.
    [[nodiscard]] static cvxError CheckMySQLDatabase(const QString& host, qint64 port, const QString& user,
                                                     const QString& password, const QString& databaseName);
    // The new file's path; empty, with the reason in error, when it could not be made.
    [[nodiscard]] static QString CreateInternalSQLiteDatabase(cvxError& error);
    // A checked copy of a film database file, under a new name of the data folder's databases
    // folder: made beside as a working file, then placed under the first free name, never over a
    // file. beforePlacing is told each name and the copy (its file) before it is placed there, and
    // answers a failure that stops it. The new file's path; empty, with the reason, when none.
    [[nodiscard]] static QString
    CopyIntoNewInternalFile(const QString& source,
                            const std::function<cvxError(const QString& path, const QFileInfo& copy)>& beforePlacing,
                            cvxError& error);
    [[nodiscard]] static cvxError CreateMySQLDatabase(const QString& host, qint64 port, const QString& user,
                                                      const QString& password, const QString& base,
                                                      const QString& prefix);
    [[nodiscard]] static cvxError CreateSQLiteDatabase(const QString& file,
                                                       ExistingFilms existing = ExistingFilms::Refuse);
    // A failure CreateSQLiteDatabase told was SQLite's own lack of memory, as OutOfMemory() tells
    // it of a connection's.
    [[nodiscard]] static bool OutOfMemory(const cvxError& created);
    // Puts the backup in the database's place, once checked as a film database. A backup that is
    // the database file itself is refused (code -1).
    [[nodiscard]] static bool RestoreSQLiteDatabase(const QString& backupPath, const QString& databasePath,
                                                    cvxError& error);

    // The first free name stem + counter (two digits at least, from 01) + ".data" in a folder.
    [[nodiscard]] static QString FirstFreeName(const QString& folder, const QString& stem);

protected:
    // Runs a select whose first column is a film ID and refills the ID list in place.
    bool FillIDList(const QString& select, const QVariantList& values = {});

    [[nodiscard]] bool IsSQLite() const;
    // A table's name as statements write it: bare for SQLite, prefixed and quoted for MySQL.
    [[nodiscard]] QString Table(const char* name) const;
    // The same for another film database this connection reaches: the schema of a file attached
    // (SQLite), or another prefix of this base (MySQL); the connection's own without one.
    [[nodiscard]] QString TableIn(const std::optional<QString>& other, const char* name) const;
    // Connects when the connection is not open; an open connection is left as it is.
    bool Reconnect();
    // Opens the connection and gives a SQLite one the program's LIKE.
    bool Open();
    // Met at the start of an operation: the file held, or the server silent, in this command.
    [[nodiscard]] bool KnownAtStart() const;
    // The MySQL database as the command's marks know it: host:port/base.
    [[nodiscard]] QString LockKey() const;
    // A statement failed on a table another client locked (1205 after the server's own wait): the
    // rest of the command meets it at once.
    void NoteTableLocked();
    // The pick-list statement over one of our columns of one of our tables.
    [[nodiscard]] QString DistinctValuesStatement(const QString& name, const char* base) const;
    // After a read failed because the MySQL server dropped the connection (it restarted, or timed
    // the connection out): connects again, once, so that the read can run again. False when the
    // failure was another one, inside a transaction, or when connecting failed, which errorCode
    // and errorMessage then tell.
    bool ReopenLostConnection();
    // The one way every read runs: once, and once more on a new connection when the first met a
    // MySQL connection the server had dropped (it restarted, or timed the idle connection out),
    // before anything is told. The read clears the error pair first; a write never comes here
    // (BeginWrite, and a write of unknown outcome is looked at first: HoldsFilm).
    // docs/decisions/mysql-connection.md
    template <typename Once> auto Reading(Once once) -> decltype(once())
    {
        if constexpr (std::is_void_v<decltype(once())>) {
            once();
            if (ReopenLostConnection())
                once();
        } else {
            auto answer = once();
            if (ReopenLostConnection())
                answer = once();
            return answer;
        }
    }
    // Starts a transaction of our own for a write, on a SQLite file in WAL with the write's lock
    // (BEGIN IMMEDIATE).
    // A MySQL connection known to be lost (a statement failed with 2006 or 2013, or the BEGIN itself
    // does) is opened again once first: nothing of the write has been sent then, and nothing of it
    // is ever sent twice.
    bool BeginWrite();
    // The connection's file is in WAL, as SQLite found it when it last read it.
    [[nodiscard]] bool InWal();
    // Commits the connection's transaction; a failure goes to the error pair, and a commit sent
    // whose answer the connection lost sets WriteOutcomeUnknown.
    bool CommitWrite();
    void ClearError();
    void SetError(const QSqlError& error);
    // The failure's words when the user's Stop ended its wait (cvxBusyWait::TakeStoppedByUser).
    void TellStopped(bool byUser);
    // Runs the statement (exec); one that meets a row another client holds (1205) is tried again
    // in short slices, up to the lock wait's bound, each slice giving the run its turn (its window
    // paints, its Stop ends the wait). A failure is set as the last error.
    // docs/decisions/mysql-connection.md
    bool ExecWaiting(QSqlQuery& query, const std::function<bool(QSqlQuery&)>& exec);
    // The session's lock wait: heldRowSeconds, or none while a run gives its turn (ExecWaiting
    // then tries again in slices). Set at each operation's start, so that every statement runs
    // under the one the run's turn asks for. False when that lost the connection, which the next
    // SetError tells.
    [[nodiscard]] bool ServerWaitsForRows(bool waits);
    bool Exec(QSqlQuery& query, const QString& statement);
    // For subclasses that run statements of their own on this object's connection.
    [[nodiscard]] QSqlDatabase& Connection() { return db; }
    [[nodiscard]] QString Prefix() const { return dbPrefix; }

private:
    ErrorCodes CheckDBVersion();
    qint64 AddFilm(cvxDBRecord& rec, const cvxDBBorrowerList* loans, const QByteArray& readyJpeg);
    bool CheckDBIntegrity();
    bool GetLastID();
    bool ReadColumns(QStringList& columns, QSqlError& error);
    [[nodiscard]] QString NotAFilmDatabase() const;
    // The column compared byte for byte, letter case included, in both engines.
    [[nodiscard]] QString Exact(const char* column) const;
    void ReplaceConnection(const QString& driver);
    // Opens a lost MySQL connection again; false, with the reason in the error pair, when it can't.
    // With a bound, connecting and each answer wait at most that many seconds on this connection.
    bool OpenAgain(int boundSeconds = 0);
    // Statements kept prepared hold the connection: let them go before it closes or goes.
    void ForgetPreparedStatements();
    // Asked from the turn a wait of this connection gives (a timer's read, a paint): refused and
    // told (kCodeInsideCall), so that nothing goes to a connection inside a call, whatever the
    // engine. The state of the operation that waits is its own again once the turn is over.
    [[nodiscard]] bool RefusedInCall();

    QSqlDatabase db;
    // ReadID and AddRecord run once per film in whole-collection runs: their statements stay
    // prepared on the connection, made again after a change of connection or a failure.
    QSqlQuery readIdQuery;
    QSqlQuery addFilmQuery;
    QSqlQuery addPosterQuery;
    QSqlQuery addLoanQuery;
    // SQLite only: MySQL runs them as plain statements.
    QSqlQuery savepointQuery;
    QSqlQuery releaseQuery;
    // The connection's name as the profile was connected: what a record read on it and a list's
    // filter know it by. Opened again, the connection may be one made under another name
    // (cvxServerWait::Open), still this one to them.
    QString dbConnectionName;
    QString dbFilePath;
    QString dbPrefix;
    QString dbType;
    QString tmpFolder;
    int answerSeconds = kUserWaits;
    // The connection's own busy handler.
    std::unique_ptr<cvxBusyWait::Waiter> busyWait;
    // Marked while one of the connection's statements waits and gives the run its turn.
    std::unique_ptr<cvxBusyWait::Call> call;

    // Searches ------------------------------------------------------------------------------------
    // Statements built from a cvxDBSearch (cvxDatabaseRecherche.cpp). Criteria that can't be
    // used are left out, and listed in SkippedCriteria() for the caller to tell the user
    // (lscvxDB::kUnknownParameter, once for each).
public:
    // The IDs of the films the search selects into IDList(); every film without a search. The
    // quick filter keeps those the list's fill keeps (filterColumn containing filterText). False,
    // with errorCode set, when the statement could not run; false without a change when the
    // object was never connected.
    [[nodiscard]] virtual bool SelectID(const cvxDBSearch* search, const QString& filterText = {},
                                        const QString& filterColumn = {});

    // The film list's rows for a search, in the order the database gives them, with IDList()
    // holding their IDs. columns names the list's columns (films or current-loan columns, "ID",
    // or empty for a column without text); the quick filter keeps the films whose filterColumn
    // contains filterText. Cells and sort keys take the settings given, never the profile's of the
    // moment. Rows and IDs are emptied first; errorCode tells a failure. Nothing changes when the
    // object was never connected.
    virtual void SelectAndFillList(QList<cvxFilmListRow>& rows, const QStringList& columns, const cvxDBSearch* search,
                                   const cvxListSettings& settings, const QString& filterText = {},
                                   const QString& filterColumn = {});

    [[nodiscard]] const QList<qint64>& SkippedCriteria() const { return dbSkippedCriteria; }
    // Reads ahead what the quick search in that column needs, so that its first keystroke doesn't
    // wait for it (SQLite profiles; nothing otherwise).
    void PrepareListFilter(const QString& column);

    // The number of rows of the films table, films taken out included; nothing, with errorCode
    // set, when they could not be counted (cvxDatabaseListe.cpp).
    [[nodiscard]] virtual std::optional<qint64> CountFilms();
    // Told the films read so far while a list is read, on the calling thread, about every
    // kRowsReadStep films: a progress can move while the rows arrive.
    using RowsRead = std::function<void(qint64 films)>;
    static constexpr qint64 kRowsReadStep = 200;
    // SelectAndFillList into a table of columns; the table is emptied first. It is the window's
    // list: read under the memory reserve, a read that finds no room ends with the table empty and
    // OutOfMemory() set, and never throws.
    virtual void SelectAndFillTable(cvxFilmListTable& table, const QStringList& columns, const cvxDBSearch* search,
                                    const cvxListSettings& settings, const QString& filterText = {},
                                    const QString& filterColumn = {}, const RowsRead& rowsRead = {});
    // A film's state dot, and whether it is on loan whatever its dot shows.
    struct FilmFlags
    {
        cvxFilmListRow::State state = cvxFilmListRow::State::None;
        bool lent = false;
    };
    // The flags of the films, read a few hundred at a time; films that are not there are left
    // out. Nothing, with errorCode set, when a read failed.
    [[nodiscard]] virtual std::optional<QHash<qint64, FilmFlags>> ReadFilmFlags(const QList<qint64>& ids);

private:
    // Into rows, a table, or both.
    void FillList(QList<cvxFilmListRow>* rows, cvxFilmListTable* table, const QStringList& columns,
                  const cvxDBSearch* search, const cvxListSettings& settings, const QString& filterText,
                  const QString& filterColumn, const RowsRead& rowsRead = {});
    // The reads above once, without connecting again after a lost connection.
    void FillListOnce(QList<cvxFilmListRow>* rows, cvxFilmListTable* table, const QStringList& columns,
                      const cvxDBSearch* search, const cvxListSettings& settings, const QString& filterText,
                      const QString& filterColumn, const RowsRead& rowsRead);
    bool FillIDListOnce(const QString& select, const QVariantList& values);
    [[nodiscard]] std::optional<qint64> CountFilmsOnce();
    [[nodiscard]] std::optional<QHash<qint64, FilmFlags>> ReadFilmFlagsOnce(const QList<qint64>& ids);
    // Where a list column takes its text: a column of the list statement (-1: none), in a form.
    struct ListCell
    {
        int source = -1;
        cvxListCellForms::Form form = cvxListCellForms::Form::AsStored;
    };
    // The list statement stepped through SQLite's own interface on the connection's handle,
    // without the driver's per-value conversions (cvxDatabaseListe.cpp).
    void StepListSQLite(const QString& sql, const QVariantList& values, const QList<ListCell>& cells,
                        const cvxListSettings& settings, cvxFilmListTable& table, const RowsRead& rowsRead);
    // What the list of an unfiltered statement depends on, for the quick search's held list.
    [[nodiscard]] cvxListFilter::Key ListFilterKey(const QString& sql, const QVariantList& values,
                                                   const QStringList& columns, const cvxListSettings& settings) const;
    // Reads the films' texts of the quick search's column into the held list.
    [[nodiscard]] bool LoadFilterColumn(const QString& column);
    // The database's change counters, for a key; false when they can't be read.
    [[nodiscard]] bool ListStamps(cvxListFilter::Key& key) const;

    // The list last filled without a quick-search text, narrowed in memory while the text grows.
    std::shared_ptr<cvxListFilter> listFilter = std::make_shared<cvxListFilter>();

    // End of searches -----------------------------------------------------------------------------

    // ---- Films, posters and loans (cvxDatabaseFilms.cpp, cvxDatabaseEmprunts.cpp,
    //      cvxDatabaseValeurs.cpp) ----
public:
    static constexpr qint64 kCodeFilmNotFound = -4;
    static constexpr qint64 kCodePosterNotEncoded = -5;
    // A file whose films table has no key on ID may hold several films under one ID: a write by
    // that ID would change them all, so it is refused.
    static constexpr qint64 kCodeSharedID = -6;

    // Reads a film, with its current loan and, when asked, its poster, into the object's own
    // record and returns that record. errorCode 0 means it holds the film; a film that is not
    // there gives kCodeFilmNotFound and a cleared record.
    [[nodiscard]] virtual cvxDBRecord& ReadID(qint64 filmID, bool withPoster);
    // As ReadID with its poster, the poster decoded at the size posterSize gives for its own, for a
    // caller that shows or writes it smaller: decoded whole to be made smaller, a poster of 6,000 x
    // 4,000 pixels cost the phone export and the print 180 MB.
    [[nodiscard]] cvxDBRecord& ReadIDPosterSized(qint64 filmID, const std::function<QSize(QSize)>& posterSize);
    // Reads many films, each as ReadID reads it without its poster, a few statements per 500
    // films, and hands each to `each` in no set order; a film that is not there is left out.
    // `each` answers false to stop. False, with errorCode set, when a read failed.
    [[nodiscard]] bool ReadFilms(const QList<qint64>& ids, const std::function<bool(cvxDBRecord&)>& each);
    // Adds the film with its poster, its current loan and the given loans in one transaction:
    // all of them or nothing. Returns the new ID, stored in the record with the poster's and
    // loan's keys; the ID the record had when the film could not be added. A poster that is still
    // the JPEG read, by this database or another, goes in as its stored bytes.
    [[nodiscard]] virtual qint64 AddRecord(cvxDBRecord& rec, const cvxDBBorrowerList* loans = nullptr);
    // AddRecord with the poster already as a JPEG file's bytes, stored as they are instead of
    // the record's picture; empty bytes store the record's picture, if any.
    [[nodiscard]] qint64 AddRecordWithJpeg(cvxDBRecord& rec, const cvxDBBorrowerList* loans, const QByteArray& jpeg);
    // Writes a stored film back, with its poster and current loan, in one transaction; the
    // record gets the keys of the poster and loan rows it added. Of a film this database read,
    // only what was changed since is written: the columns, loan and poster left as read keep
    // their stored bytes. After a write of unknown outcome the record keeps the keys of the rows
    // it added, so that writing it again writes over them where the server kept them.
    virtual void UpdateRecord(cvxDBRecord& rec);
    // Deletes a film with all its loans and posters, all or nothing; nothing when other films
    // share its ID (kCodeSharedID).
    virtual void DeleteID(qint64 filmID);

    // SQLite: another film database file on this connection, so that one commit covers a write
    // here and a delete there (DeleteOtherID). Only outside a transaction; false, with
    // errorCode set, when it could not be attached.
    [[nodiscard]] bool AttachFile(const QString& file);
    void DetachFile();
    // Whether one commit over this file and the one attached is one for SQLite: both in a
    // rollback journal (another program may have left either in WAL, where each file commits on
    // its own). Inside a transaction that wrote both, no other program can change that before
    // the commit. Empty, with errorCode set, when it could not be read.
    [[nodiscard]] std::optional<bool> AttachedCommitIsOne();
    // DeleteID of another film database this connection reaches, inside the caller's transaction:
    // the file attached (SQLite), or the tables under another prefix of this base (MySQL).
    void DeleteOtherID(qint64 filmID, const QString& otherPrefix = {});

    // A transaction of the caller's, so that many films share one commit. The writes above join
    // it through a savepoint, so each film stays all or nothing inside it. False, with errorCode
    // set, when it could not start or commit (a failed commit is rolled back).
    [[nodiscard]] bool StartTransaction();
    [[nodiscard]] bool CommitTransaction();
    void RollbackTransaction();
    // SQLite, for a new file that takes its name only once whole and is deleted when unfinished:
    // commits on this connection no longer wait for the disk, and the journal stays in memory.
    // The file itself keeps its usual journal.
    void WriteWithoutWaiting();

    // A film's loans in ascending row ID, keyed by the row ID: the object's own list, refilled
    // by every call.
    [[nodiscard]] virtual cvxDBBorrowerList& ReadAllBorrowID(qint64 filmID);
    // The loans of many films in a few statements, each film's list as ReadAllBorrowID gives it,
    // keyed by film ID; a film without loans is left out. Nothing, with errorCode set, when a
    // read failed.
    [[nodiscard]] std::optional<QHash<qint64, cvxDBBorrowerList>> ReadBorrowLists(const QList<qint64>& ids);
    // The loans of many films in a few statements, with the film's reference and title: one row
    // per loan, by film ID then loan ID. runningOnly keeps the loans not yet returned, and a film
    // without such a loan then gives one row whose loanID is 0, so that a lent film without its
    // loan row still shows. Nothing, with errorCode set, when a read failed.
    struct LoanRow
    {
        qint64 filmID = 0;
        QString Reference;
        QString TitreVF;
        qint64 loanID = 0;
        QString Emprunteur;
        QString DateEmprunt;
        QString DateRetour;
    };
    [[nodiscard]] virtual std::optional<QList<LoanRow>> ReadLoans(const QList<qint64>& ids, bool runningOnly);
    // The poster of many films, the one ReadID reads (the lowest row ID), as stored bytes: a
    // statement per 500 films finds them, one per 100 posters reads them. Handed to `each` in no
    // set order, films without one left out.
    // `each` answers false to stop. False, with errorCode set, when a read failed.
    struct PosterRow
    {
        qint64 filmID = 0;
        qint64 posterID = 0;
        qint64 Taille = 0;
        QByteArray Affiche;
    };
    [[nodiscard]] bool ReadPosters(const QList<qint64>& ids, const std::function<bool(PosterRow&)>& each);
    // Every borrower named in the loans table (its name, prefix included) once, in ascending
    // order as the database compares texts; none, with errorCode set, when they can't be read.
    // Leaves errorCode alone otherwise.
    [[nodiscard]] virtual QStringList GetBorrowerList(const QString& table);
    // Renames the loans of exactly that borrower, in one transaction.
    virtual void RenameBorrower(const QString& oldName, const QString& newName);

    // The distinct non-empty values of a column of the films or loans table (its name, prefix
    // included), in ascending order as the database compares texts, for a pick list; empty when
    // the column or table is not one of ours, nothing with errorCode set when the connection
    // can't be opened or the query fails. Leaves errorCode alone otherwise.
    [[nodiscard]] virtual std::optional<QStringList> DistinctValues(const QString& column, const QString& table);

    // The text a cell of the film list shows for a stored value, in the forms given.
    [[nodiscard]] static QString FormatField(const QString& column, const QString& value,
                                             const cvxListCellForms& forms);

private:
    void ReadIDOnce(qint64 filmID, bool withPoster, const std::function<QSize(QSize)>& posterSize = {});
    void ReadAllBorrowIDOnce(qint64 filmID);
    [[nodiscard]] std::optional<QHash<qint64, cvxDBBorrowerList>> ReadBorrowListsOnce(const QList<qint64>& ids);
    [[nodiscard]] std::optional<QList<LoanRow>> ReadLoansOnce(const QList<qint64>& ids, bool runningOnly);
    [[nodiscard]] std::optional<QStringList> DistinctValuesOnce(const QString& column, const QString& table);
    void ReadCurrentBorrowID(qint64 filmID);
    // "SELECT <a loan's columns as stored text> FROM emprunteurs", for the loan lists.
    [[nodiscard]] QString LoanListColumns() const;
    // Into the record's picture, whole or at the size posterSize gives, within the pictures' budget;
    // answers the stored bytes.
    QByteArray ReadCoverID(qint64 filmID, const std::function<QSize(QSize)>& posterSize);
    // Within the caller's transaction; stops at the first failure.
    void AddBorrowers(const cvxDBBorrowerList& loans, qint64 filmID, const QString& stamp);
    [[nodiscard]] static bool CheckCurrentBorrow(const cvxDBBorrowerList* loans);

    // Prepares, binds the values in order and runs; a failure goes to the error pair.
    bool Run(QSqlQuery& query, const QString& statement, const QVariantList& values = {});
    // Prepares a kept statement when it is not prepared yet; a failure goes to the error pair.
    bool Keep(QSqlQuery& kept, const std::function<QString()>& statement);
    // Runs a kept statement with the values bound in order. A failure goes to the error pair and
    // lets the kept statements go (a lost server connection leaves them unusable).
    bool RunKept(QSqlQuery& kept, const QVariantList& values);
    bool InsertKept(QSqlQuery& kept, const char* table, const QStringList& columns, const QVariantList& values);
    bool Insert(QSqlQuery& query, const char* table, const QStringList& columns, const QVariantList& values);
    // The key of the row the query just inserted.
    bool NewRowID(QSqlQuery& query, qint64& id);
    // True when the table has a row with that ID for that film.
    bool RowOfFilm(const char* table, qint64 id, qint64 filmID, bool& exists);
    // Sets kCodeFilmNotFound when no film has that ID (if `needed`) and kCodeSharedID when
    // several have; false when the film can't be written by its ID alone.
    bool OneFilmOfID(qint64 filmID, bool needed, const std::optional<QString>& other = {});
    // DeleteID in the connection's own films or another's (TableIn).
    void DeleteIn(qint64 filmID, const std::optional<QString>& other);
    bool BeginTransaction();
    // Commits when no step failed, else rolls back; false when the work was not kept.
    bool EndTransaction();
    // A column read as its stored text: MySQL gives dates as text only when asked.
    [[nodiscard]] QString StoredText(const char* column) const;
    // "SELECT <the fields as stored text> FROM films WHERE ", for reading films.
    [[nodiscard]] QString SelectFilms(const QStringList& fields) const;
    // A date as the table can hold it: MySQL has no empty date.
    [[nodiscard]] QString DateToStore(const QString& date) const;

    // After a failed write in the caller's transaction: keeps the failure when SQLite ended it.
    void NoteLostTransaction();
    // ---- end of films, posters and loans ----
};
