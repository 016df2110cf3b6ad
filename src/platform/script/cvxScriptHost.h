#pragma once

#include "cvxScriptValue.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

// Thrown by a host method or property to end the run with a runtime error carrying the message.
class cvxScriptHostError : public std::runtime_error
{
public:
    explicit cvxScriptHostError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// What a script may reach besides its own code: a table of methods (one name may carry several
// overloads, told apart by argument count and types) and of properties. Names are matched
// without regard to letter case, as every identifier of the language.
struct cvxScriptHost
{
    struct Method
    {
        QString name;
        std::vector<cvxScriptType> parameters;
        cvxScriptType result = cvxScriptType::Nothing; // Nothing: a sub, no value
        std::function<cvxScriptValue(const std::vector<cvxScriptValue>&)> call;
    };
    struct Property
    {
        QString name;
        cvxScriptType type = cvxScriptType::String;
        std::function<cvxScriptValue()> get;
        std::function<void(const cvxScriptValue&)> set; // empty: read-only
    };

    std::vector<Method> methods;
    std::vector<Property> properties;
};
