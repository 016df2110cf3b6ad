#pragma once

#include <QString>

#include <ostream>

// GoogleTest shows a QString in a failed check as its text in quotes, not as bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
