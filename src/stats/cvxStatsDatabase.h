#pragma once

#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "cvxStatsCount.h"
#include "cvxStatsFigures.h"

#include <functional>
#include <optional>

// What a statistic is asked for: the list row's key and the two options, with the profile's
// currency for the price ranges.
struct cvxStatsRequest
{
    QString typedeStatistiques;
    bool bFilmsSortis = false;
    bool bTriLibelles = false;
    QString monnaie;
};

// The counts of the statistics window, on a connection of their own. Each reads the statistic's
// column of the selected films in one statement and stops between two rows when asked.
class cvxStatsDatabase : public cvxDatabase
{
public:
    using Cancelled = std::function<bool()>;

    // Connects with the profile's settings; false with errorCode set when it can't.
    [[nodiscard]] bool Connect(const cvxProfileDatabase& profile);

    // The films with a rating (films taken out only when asked; only those for an exit
    // statistic), or their loans for "Emprunteur". Nothing when cancelled.
    [[nodiscard]] std::optional<cvxStatsResult> CountStatistic(const cvxStatsRequest& request,
                                                               const Cancelled& cancelled = {});

    // Every film, films taken out included. Nothing when cancelled or on failure (errorCode set).
    [[nodiscard]] std::optional<cvxStatsFigures::Totaux> Totals(const Cancelled& cancelled = {});

private:
    QString mPrefix;
};
