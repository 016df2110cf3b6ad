/*
 * Maps each statistic's key to its column and to the rule that turns a stored value into a label.
 * A table holds one row per statistic, and the lookups search it without regard to letter case.
 * Libelles resolves the key once, prepares the fixed texts and is then called for each value; the
 * preset ranges come from the same range functions, so a counted label matches its preset exactly.
 * Adding a statistic takes a table row, and also an entry in the exit or ordering tests where
 * these apply.
 */
#include "cvxStatsLabels.h"

#include "lsPrincipal.h"
#include "lsStats.h"

#include <array>
#include <cmath>

namespace cvxStatsLabels {

namespace {

// Libelles stores the rule as an int, where -1 stands for an unknown key.
enum class Rule
{
    Text,
    Year,
    Rating,
    Seen,
    Duration,
    Price,
};

struct Statistic
{
    // UTF-16, because keys such as "Année" hold accented letters; they must match the tags of the
    // window's list.
    const char16_t* key;
    const char* column;
    Rule rule;
};

constexpr std::array kStatistics{
    Statistic{u"Genre", "Genre", Rule::Text},
    Statistic{u"Support", "Support", Rule::Text},
    Statistic{u"Pays", "Pays", Rule::Text},
    Statistic{u"Année", "Annee", Rule::Text},
    Statistic{u"Edition", "Edition", Rule::Text},
    Statistic{u"Zone", "Zone", Rule::Text},
    Statistic{u"Type de l'entrée", "EntreeType", Rule::Text},
    Statistic{u"Source de l'entrée", "EntreeSource", Rule::Text},
    Statistic{u"Type de la sortie", "SortieType", Rule::Text},
    Statistic{u"Destinataire de la sortie", "SortieDestinataire", Rule::Text},
    Statistic{u"Date de l'entrée", "EntreeDate", Rule::Year},
    Statistic{u"Date de la sortie", "SortieDate", Rule::Year},
    Statistic{u"Note", "Note", Rule::Rating},
    Statistic{u"Films visionnés", "FilmVu", Rule::Seen},
    Statistic{u"Durée", "Duree", Rule::Duration},
    Statistic{u"Tranche de prix de l'entrée", "EntreePrix", Rule::Price},
    Statistic{u"Tranche de prix de la sortie", "SortiePrix", Rule::Price},
    Statistic{u"Emprunteur", "Emprunteur", Rule::Text},
};

// The pointer leads into the constant table and stays valid; null means the key is no count.
const Statistic* find(const QString& key)
{
    for (const Statistic& s : kStatistics)
        if (key.compare(QString::fromUtf16(s.key), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool is(const QString& key, const QString& other)
{
    return key.compare(other, Qt::CaseInsensitive) == 0;
}

// Upper bounds, lowest range first; the top range has none.
constexpr std::array kDurationBounds{30, 60, 90, 120, 150};
// Seven bounds make eight ranges. The lowest and top labels spell out 5 and 50 themselves, as the
// duration labels do 30 and 150, so a changed outer bound needs its text changed too.
constexpr std::array kPriceBounds{5, 10, 15, 20, 25, 30, 50};

QString middle(int low, int high, const QString& unitLow, const QString& unitHigh)
{
    // The number is filled in before the unit, so a percent sign in a currency text is not taken
    // for a place marker.
    return QStringLiteral(">= %1%2 ").arg(low).arg(unitLow) + lsStats::kEt() +
           QStringLiteral(" < %1%2").arg(high).arg(unitHigh);
}

// Range i of a table, 0 the lowest; count ranges in all.
QString durationRange(size_t i)
{
    const size_t top = kDurationBounds.size();
    if (i == 0)
        return lsStats::kMoinsDe() + QStringLiteral(" 30mn");
    if (i == top)
        return lsStats::kPlusDe() + QStringLiteral(" 150mn");
    return middle(kDurationBounds[i - 1], kDurationBounds[i], QStringLiteral("mn"), QStringLiteral("mn"));
}

QString priceRange(size_t i, const QString& m)
{
    const size_t top = kPriceBounds.size();
    if (i == 0)
        return lsStats::kMoinsDe() + QStringLiteral(" 5 ") + m;
    if (i == top)
        return lsStats::kPlusDe() + QStringLiteral(" 50 ") + m;
    const QString unit = QLatin1Char(' ') + m;
    return middle(kPriceBounds[i - 1], kPriceBounds[i], unit, unit);
}

template <typename Bounds, typename Value> size_t rangeOf(const Bounds& bounds, Value v)
{
    size_t i = 0;
    // A value equal to a bound moves on to the next range: 30 minutes gives index 1, ">= 30mn" to
    // "< 60mn", and 150 passes all five bounds to index 5, the top range.
    while (i < bounds.size() && !(v < bounds[i]))
        ++i;
    return i;
}

} // namespace

QString ColonneStatistique(const QString& key)
{
    const Statistic* s = find(key);
    return s ? QString::fromLatin1(s->column) : QString();
}

bool StatistiqueDeSortie(const QString& key)
{
    return is(key, QStringLiteral("Type de la sortie")) || is(key, QStringLiteral("Destinataire de la sortie")) ||
           is(key, kTrancheSortie) || is(key, QStringLiteral("Date de la sortie"));
}

bool TriParLibellePossible(const QString& key)
{
    return is(key, QStringLiteral("Date de l'entrée")) || is(key, QStringLiteral("Date de la sortie")) ||
           is(key, QStringLiteral("Année")) || is(key, QStringLiteral("Note"));
}

QString LibelleStatistique(const QString& key, const QVariant& value, const QString& currency)
{
    return Libelles(key, currency)(value);
}

Libelles::Libelles(const QString& key, const QString& currency)
{
    const Statistic* s = find(key);
    // mRule stays at -1, and every call then gives an empty label.
    if (!s)
        return;
    mRule = int(s->rule);
    mBorrower = is(key, kEmprunteur);
    mUndefined = lsStats::kNonDefini();
    if (s->rule == Rule::Seen) {
        mSeen = lsStats::kFilmsVisionnés();
        mNotSeen = lsPrincipal::kFilmsAVoir();
    } else if (s->rule == Rule::Duration) {
        // The loop includes size() itself, since there is one range more than there are bounds.
        // The list runs lowest first, to be indexed by rangeOf.
        for (size_t i = 0; i <= kDurationBounds.size(); ++i)
            mRanges << durationRange(i);
    } else if (s->rule == Rule::Price) {
        for (size_t i = 0; i <= kPriceBounds.size(); ++i)
            mRanges << priceRange(i, currency);
    }
}

QString Libelles::operator()(const QVariant& value) const
{
    if (mRule < 0)
        return {};
    // This return comes before the fallback below, so an empty borrower keeps an empty label and
    // does not become "undefined".
    if (mBorrower)
        return value.toString();
    QString label;
    switch (Rule(mRule)) {
    case Rule::Text:
        label = value.toString();
        break;
    case Rule::Year:
        // Takes the year from a date text that starts with it: "2004-05-17" gives "2004".
        label = value.toString().left(4);
        break;
    case Rule::Rating:
        // Two digits make the text order follow the numbers: "07" sorts before "10", where "7"
        // would come after it.
        label = QString::asprintf("%02lld", static_cast<long long>(value.toLongLong()));
        break;
    case Rule::Seen:
        label = value.toString().compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0 ? mSeen : mNotSeen;
        break;
    case Rule::Duration: {
        const double d = value.toDouble();
        // NaN is below no bound and would land in the top range; it and the infinities are taken
        // as 0. Text that is no number also converts to 0, so it counts in the lowest range.
        label = mRanges[qsizetype(rangeOf(kDurationBounds, std::isfinite(d) ? std::trunc(d) : 0.0))];
        break;
    }
    case Rule::Price: {
        const double p = value.toDouble();
        label = mRanges[qsizetype(rangeOf(kPriceBounds, std::isfinite(p) ? p : 0.0))];
        break;
    }
    }
    // A null or empty stored value ends up here and is counted under one common label.
    return label.isEmpty() ? mUndefined : label;
}

QStringList TranchesStatistique(const QString& key, const QString& currency)
{
    QStringList ranges;
    if (is(key, kDuree)) {
        // Testing before the decrement lets an unsigned index run from 5 down to 0 without
        // wrapping. Top first is needed because the counter reads presets backwards, which puts
        // the lowest range first in the legend.
        for (size_t i = kDurationBounds.size() + 1; i-- > 0;)
            ranges << durationRange(i);
    } else if (is(key, kTrancheEntree) || is(key, kTrancheSortie)) {
        for (size_t i = kPriceBounds.size() + 1; i-- > 0;)
            ranges << priceRange(i, currency);
    }
    return ranges;
}

} // namespace cvxStatsLabels
