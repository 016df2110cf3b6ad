#pragma once

#include "cvxScriptLexer.h"
#include "cvxScriptProgram.h"

// Builds the syntax tree. A statement with a syntax error is left out and parsing goes on at the
// next line, so that later errors can be reported too.
[[nodiscard]] std::unique_ptr<cvxScriptProgram>
cvxScriptParse(const std::vector<cvxScriptToken>& tokens, int nestingLimit, std::vector<cvxScriptLexError>& errors);

// Words that can't name a variable, a constant or a method.
[[nodiscard]] bool cvxScriptIsReserved(const QString& word);
