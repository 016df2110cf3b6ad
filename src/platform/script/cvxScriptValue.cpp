/*
 * Makes the tagged values that scripts work with and converts them to text, whole numbers and
 * floating point. Each factory sets the type tag together with the one field that belongs to it,
 * and the conversions switch on that tag to choose the field to read. Conversions report no
 * failure: text that isn't a number gives 0, and Nothing gives an empty string or 0.
 */
#include "cvxScriptValue.h"

#include <cmath>
#include <limits>

QString cvxScriptTypeName(cvxScriptType type)
{
    switch (type) {
    case cvxScriptType::Boolean:
        return QStringLiteral("Boolean");
    case cvxScriptType::Integer:
        return QStringLiteral("Integer");
    case cvxScriptType::Double:
        return QStringLiteral("Double");
    case cvxScriptType::String:
        return QStringLiteral("String");
    case cvxScriptType::Nothing:
        break;
    }
    return QStringLiteral("Nothing");
}

cvxScriptValue cvxScriptValue::boolean(bool v)
{
    cvxScriptValue r;
    r.type = cvxScriptType::Boolean;
    r.b = v;
    return r;
}

cvxScriptValue cvxScriptValue::integer(qint64 v)
{
    cvxScriptValue r;
    r.type = cvxScriptType::Integer;
    r.i = v;
    return r;
}

cvxScriptValue cvxScriptValue::real(double v)
{
    cvxScriptValue r;
    r.type = cvxScriptType::Double;
    r.d = v;
    return r;
}

cvxScriptValue cvxScriptValue::string(QString v)
{
    cvxScriptValue r;
    r.type = cvxScriptType::String;
    r.s = std::move(v);
    return r;
}

// The tag holds the element type, so only isArray tells an array of Integer from a single Integer.
// The element store is allocated even while the array is empty.
cvxScriptValue cvxScriptValue::array(cvxScriptType elementType)
{
    cvxScriptValue r;
    r.type = elementType;
    r.isArray = true;
    r.elements = std::make_shared<cvxScriptArray>();
    return r;
}

cvxScriptValue cvxScriptValue::defaultOf(cvxScriptType type)
{
    switch (type) {
    case cvxScriptType::Boolean:
        return boolean(false);
    case cvxScriptType::Integer:
        return integer(0);
    case cvxScriptType::Double:
        return real(0);
    case cvxScriptType::String:
        return string({});
    case cvxScriptType::Nothing:
        break;
    }
    return {};
}

QString cvxScriptValue::toString() const
{
    switch (type) {
    case cvxScriptType::Boolean:
        return b ? QStringLiteral("True") : QStringLiteral("False");
    case cvxScriptType::Integer:
        return QString::number(i);
    case cvxScriptType::Double:
        // Whole numbers below 1e15 in size print without exponent or sign on zero: 3.0 gives 3 and
        // -0.0 gives 0. Others keep 15 significant digits, so 0.1 + 0.2 gives 0.3 and 1e15 gives
        // 1e+15.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    case cvxScriptType::String:
        return s;
    case cvxScriptType::Nothing:
        break;
    }
    return {};
}

qint64 cvxScriptValue::toInteger() const
{
    switch (type) {
    case cvxScriptType::Integer:
        return i;
    case cvxScriptType::Boolean:
        return b ? 1 : 0;
    case cvxScriptType::Double: {
        // toward zero; out-of-range and NaN values are held at the ends, never undefined
        if (std::isnan(d))
            return 0;
        // The literal rounds to 2^63, one above the largest qint64, so equality must be caught
        // here too, before the cast.
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(d);
    }
    case cvxScriptType::String:
        return s.trimmed().toLongLong();
    case cvxScriptType::Nothing:
        break;
    }
    return 0;
}

double cvxScriptValue::toDouble() const
{
    switch (type) {
    case cvxScriptType::Integer:
        return static_cast<double>(i);
    case cvxScriptType::Double:
        return d;
    case cvxScriptType::Boolean:
        return b ? 1 : 0;
    case cvxScriptType::String:
        return s.trimmed().toDouble();
    case cvxScriptType::Nothing:
        break;
    }
    return 0;
}
