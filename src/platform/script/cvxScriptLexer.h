#pragma once

#include <QString>

#include <vector>

struct cvxScriptToken
{
    enum class Kind : unsigned char
    {
        Word,
        Integer,
        Double,
        String,
        Symbol,
        Newline,
        End
    };
    Kind kind = Kind::End;
    QString text; // words as written, symbols as "<=", strings without their quotes
    qint64 integer = 0;
    double real = 0;
    int line = 1;
    int column = 1;
};

struct cvxScriptLexError
{
    int line = 0;
    int column = 0;
    int code = 0;
};

// Cuts a source into tokens. Lines end with CR, LF or CR LF; a " _" at the end of a line joins the
// next one; comments start with ', // or Rem. Errors are collected, the cutting goes on after them.
[[nodiscard]] std::vector<cvxScriptToken> cvxScriptTokenize(const QString& source,
                                                            std::vector<cvxScriptLexError>& errors);
