#pragma once

#include <QString>

// The search form's text rules, free of any window.
namespace cvxLookupForm {

// The keywords proposed for a film title: punctuation to blanks, edition words removed, doubled
// blanks halved once, trimmed. Empty for an empty title (the caller then keeps its keywords).
[[nodiscard]] QString SuggestionMotCle(const QString& title);

// Whether the keywords are an EAN bar code: 13 characters that read as a number.
[[nodiscard]] bool isEAN(const QString& text);

} // namespace cvxLookupForm
