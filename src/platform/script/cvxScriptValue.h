#pragma once

#include <QString>

#include <memory>
#include <vector>

// The value types of the script language. Integer is 64-bit; text is String.
enum class cvxScriptType : unsigned char
{
    Nothing,
    Boolean,
    Integer,
    Double,
    String
};

[[nodiscard]] QString cvxScriptTypeName(cvxScriptType type);

struct cvxScriptValue;
using cvxScriptArray = std::vector<cvxScriptValue>;

// One value as the interpreter and its host exchange it. An array value shares its elements
// (arrays are references, as in the language).
struct cvxScriptValue
{
    cvxScriptType type = cvxScriptType::Nothing;
    bool isArray = false;
    bool b = false;
    qint64 i = 0;
    double d = 0;
    QString s;
    std::shared_ptr<cvxScriptArray> elements;

    cvxScriptValue() = default;
    static cvxScriptValue boolean(bool v);
    static cvxScriptValue integer(qint64 v);
    static cvxScriptValue real(double v);
    static cvxScriptValue string(QString v);
    static cvxScriptValue array(cvxScriptType elementType);
    static cvxScriptValue defaultOf(cvxScriptType type);

    // Plain conversions the host may rely on once the call was matched by type.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] qint64 toInteger() const;
    [[nodiscard]] double toDouble() const;
};
