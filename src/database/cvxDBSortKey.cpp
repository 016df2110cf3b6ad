/*
 * Orders films for sorted lists: operator< goes from value to title to ID, each consulted only
 * when the one before ties. The values' types decide whether compare works on integers, doubles or
 * texts.
 */
#include "cvxDBSortKey.h"

#include <cmath>

namespace {

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& v)
{
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

template <typename T> int threeWay(T a, T b)
{
    // Compares instead of subtracting, which could overflow for distant integers.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareTexts(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

int cvxDBSortKey::compare(const QVariant& a, const QVariant& b)
{
    // Integers stay out of double, which can't tell neighbours apart beyond 2^53.
    if (isIntegral(a) && isIntegral(b))
        return threeWay(a.toLongLong(), b.toLongLong());
    if (isNumber(a) && isNumber(b)) {
        // NaN goes first, so that it stays comparable with every number.
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN against 3 compares false with true and gives -1; two NaNs tie.
        if (std::isnan(x) || std::isnan(y))
            return threeWay(!std::isnan(x), !std::isnan(y));
        return threeWay(x, y);
    }
    // A number against a text lands here too, compared by its digits.
    return compareTexts(a.toString(), b.toString());
}

bool operator<(const cvxDBSortKey& a, const cvxDBSortKey& b)
{
    if (const int byValue = cvxDBSortKey::compare(a.value, b.value); byValue != 0)
        return byValue < 0;
    if (const int byTitle = compareTexts(a.title, b.title); byTitle != 0)
        return byTitle < 0;
    return a.id < b.id;
}
