#pragma once

#include "cvxError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a statistic hands to the legend and the chart. Slots run in legend order: the largest
// count first (or the greatest label first when ordered by label; the lowest range first for a
// range statistic), ten single entries and "Others" when there are twelve or more.
struct cvxStatsResult
{
    qint64 nombre_element = 0; // distinct labels counted; 0 when nothing was counted
    qint64 compteur_autre = 0;
    // The slots written, at most 11; none when nothing was counted.
    QStringList legende;
    QList<qint64> le_compteur;
    QList<double> pourcentage;

    // A database failure ends the count with nothing counted; erreur holds the database's code and
    // message.
    bool failed = false;
    cvxError erreur;
};

// Counts labels, without regard to letter case; a label keeps the spelling it was first met in.
class cvxStatsCounter
{
public:
    // Range statistics start with their preset labels, each at 0, and keep their order.
    explicit cvxStatsCounter(const QStringList& presets = {});

    void Count(const QString& label);
    [[nodiscard]] qint64 Total() const { return mTotal; }

    // Orders, folds into "Others" and computes the shares.
    [[nodiscard]] cvxStatsResult Result(bool orderByLabel) const;

    static constexpr qsizetype kSlots = 11;

private:
    struct Entry
    {
        QString label;
        qint64 count = 0;
    };
    QList<Entry> mEntries;
    QHash<QString, qsizetype> mIndex; // folded label -> entry
    bool mPreset = false;
    qint64 mTotal = 0;
};
