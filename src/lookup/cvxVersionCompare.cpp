/*
 * Turns each version text into three numbers and compares those, so that 1.2.10 ranks above 1.2.9.
 */
#include "cvxVersionCompare.h"

#include <QStringList>

#include <array>
#include <limits>

namespace cvxVersionCompare {
namespace {

std::array<qint64, 3> Fields(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    std::array<qint64, 3> fields{};
    for (qsizetype i = 0; i < qsizetype(fields.size()) && i < parts.size(); ++i)
        fields[size_t(i)] = FieldValue(parts[i]);
    return fields;
}

} // namespace

qint64 FieldValue(const QString& field)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const QString text = field.trimmed();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The largest value ends in 5807: after ...580 the digit 7 still fits, while 8 gives kMax.
        const int digit = c.unicode() - '0';
        // An absurdly long field saturates rather than wrapping round to a small number.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

bool IsNewer(const QString& offered, const QString& current)
{
    // Arrays compare from the left, so the first differing field decides.
    return Fields(offered) > Fields(current);
}

} // namespace cvxVersionCompare
