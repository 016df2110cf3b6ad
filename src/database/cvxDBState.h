#pragma once

#include "cvxDBBorrowerList.h"
#include "cvxDBRecord.h"
#include "cvxError.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlError>
#include <QString>

#include <optional>

// What a cvxDatabase's operations leave behind: the last failure, what is known of the connection
// and its transactions, and the last reads. All of it, in one value, so that a turn given inside
// one of its calls hands back the whole of it (cvxBusyWait::Call), whatever the turn asked of it.
struct cvxDBState
{
    qint64 dbErrorCode = 0;
    QString dbErrorMessage;
    bool readTransaction = false;
    bool callerTransaction = false;
    // The failure that made SQLite end the caller's transaction itself (a full disk does): what
    // the rest of the transaction and its commit then answer.
    std::optional<cvxError> lostTransaction;
    // Since the operation began (ClearError): a MySQL failure that took the whole timeout is a
    // server that did not answer, one that came at once a connection that was dropped.
    QElapsedTimer operationClock;
    // A MySQL statement failed with 2006 or 2013: the connection is gone until opened again.
    bool connectionLost = false;
    // The last of those failures was a server that did not answer in time.
    bool noAnswer = false;
    // The last failure was a table another client of the server locked, beyond the server's wait.
    bool tableLocked = false;
    // Since it was last opened, the connection met its server silent.
    bool lostToSilence = false;
    // The last failure was the user's Stop of the wait for the server's answer.
    bool stoppedByUser = false;
    // The waits of a connection opened again for what was left of a step; 0 for the usual ones.
    int waitBound = 0;
    // How long a statement waits for a row another client holds, in all its tries.
    int heldRowSeconds = 0;
    // The session's lock wait is heldRowSeconds (true) or none, the statement tried again in
    // slices; unknown on a connection just opened.
    std::optional<bool> serverWaitsForRows;
    // The last failure was a SQLite write to a disk that is full or failing.
    bool diskFailed = false;
    // The last failure was a SQLite file that another program held beyond the busy wait.
    bool fileBusy = false;
    // The file was known held when the operation began.
    bool heldAtStart = false;
    // The last failure was the library's lack of memory.
    bool memoryShort = false;
    // The last failure was a commit sent whose answer was lost.
    bool outcomeUnknown = false;
    // The operation failed before its own statements: the MySQL server did not answer a trial
    // handshake or stopped answering after it (cvxServerWait::Open), or the session's lock wait
    // lost the connection. The failure the next SetError sets instead of the driver's.
    std::optional<QSqlError> failedFirst;
    // The film that commit added, if the server kept it.
    qint64 unansweredAdd = -1;

    // The last reads: the IDs of a search, a film, its loans, the criteria a search left out.
    QList<qint64> dbID;
    cvxDBRecord dbRecord;
    cvxDBBorrowerList dbBorrowerList;
    QList<qint64> dbSkippedCriteria;
};
