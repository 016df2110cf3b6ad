/*
 * Tallies labels as they come in, then orders the tallies and cuts them down to the legend's
 * slots. A hash leads from the folded label to a position in the entry list, and the list itself
 * keeps the order of first meeting, which settles ties. Result leaves the counter unchanged.
 */
#include "cvxStatsCount.h"

#include "lsStats.h"

#include <algorithm>
#include <numeric>

cvxStatsCounter::cvxStatsCounter(const QStringList& presets)
    : mPreset(!presets.isEmpty())
{
    for (const QString& label : presets) {
        mIndex.insert(label.toCaseFolded(), mEntries.size());
        mEntries.append({label, 0});
    }
}

void cvxStatsCounter::Count(const QString& label)
{
    ++mTotal;
    const QString key = label.toCaseFolded();
    const auto it = mIndex.constFind(key);
    if (it != mIndex.cend()) {
        ++mEntries[*it].count;
        return;
    }
    mIndex.insert(key, mEntries.size());
    mEntries.append({label, 1});
}

cvxStatsResult cvxStatsCounter::Result(bool orderByLabel) const
{
    cvxStatsResult r;
    // Ascending, so that the slots read the list backwards. Equal counts keep the order in which
    // their labels were first met once handed over.
    QList<qsizetype> order(mEntries.size());
    // With presets this order stays as it is, so the slots start from the last preset.
    std::iota(order.begin(), order.end(), 0);
    if (!mPreset) {
        if (orderByLabel)
            std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
                const int c = mEntries[a].label.compare(mEntries[b].label);
                return c != 0 ? c < 0 : a > b;
            });
        else
            std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
                if (mEntries[a].count != mEntries[b].count)
                    return mEntries[a].count < mEntries[b].count;
                // Counts 4, 7, 4 sort to entries 2, 0, 1; read backwards that is 1, 0, 2.
                return a > b;
            });
    }
    const qsizetype n = order.size();
    // Twelve entries leave ten single slots, so the first two of the order are summed. When
    // ordered by label these are the lowest labels, not the smallest counts.
    if (n > kSlots)
        for (qsizetype i = 0; i < n - (kSlots - 1); ++i)
            r.compteur_autre += mEntries[order[i]].count;
    // Presets make entries without any total; leaving here keeps nombre_element at 0 and avoids a
    // division by zero.
    if (mTotal == 0)
        return r;
    r.nombre_element = n;
    const double total = double(mTotal);
    const auto put = [&](const QString& label, qint64 count) {
        r.legende << label;
        r.le_compteur << count;
        r.pourcentage << double(count * 100) / total;
    };
    const qsizetype single = n > kSlots ? kSlots - 1 : n;
    for (qsizetype k = 0; k < single; ++k) {
        const Entry& e = mEntries[order[n - 1 - k]];
        put(e.label, e.count);
    }
    if (n > kSlots)
        put(lsStats::kAutres(), r.compteur_autre);
    return r;
}
