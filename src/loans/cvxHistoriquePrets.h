#pragma once

#include "LBHistoriqueRowClass.h"
#include "cvxError.h"
#include "cvxProfileDatabase.h"

#include <QList>
#include <QString>

#include <atomic>

// The loan history of the whole collection, gathered on a worker thread through a connection of
// its own: every loan of every film, running or returned. The progress counters and the stop
// request may be touched from another thread while Run works; the rows and the error are read
// once it has returned.
class cvxHistoriquePrets
{
public:
    cvxProfileDatabase database;
    QString tempFolder;
    bool includeOut = false;
    QString formatDates;

    std::atomic<qint64> progressionMax{0};
    std::atomic<qint64> progressionValeur{0};
    std::atomic<bool> stop{false};

    // The gathered rows, in the order of the films and of their loans.
    QList<LBHistoriqueRowClass> lignes;
    // A failed connection or search, with the database's code and message; the rows are then empty.
    cvxError erreur;

    // False after a failure, or when stopped; a stopped gathering keeps no row.
    bool Run();

    // The order of the history list by a column (0 borrower, 1 title, 2 loan date, 3 return
    // date), on the rows' tags, each key without regard to letter case. Negative, 0 or positive.
    [[nodiscard]] static int Compare(const LBHistoriqueRowClass& a, const LBHistoriqueRowClass& b, int column);
};
