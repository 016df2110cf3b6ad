#pragma once

#include "cvxError.h"

#include <QString>

// The fixed English sentences of the script compiler's error and warning codes, and the minimum
// program version a search script may ask for. Not localized: the sentences read the same in every
// interface language.
namespace cvxScriptErrors {

// The sentence of a compile-error code, placeholders left as they stand; empty for a code the
// table does not hold (3, 4, 87 and anything outside 1..170).
[[nodiscard]] QString ErrorCodeToString(qint64 code);
// The sentence of a compiler-warning code (1..13); empty for any other code.
[[nodiscard]] QString WarningCodeToString(qint64 code);

// The codes that have an error sentence, in ascending order.
[[nodiscard]] QList<qint64> ErrorCodes();

// False when the program is older than the script's minimum version. The first three "."-separated
// fields are compared as numbers; an empty or missing field reads 0, a fourth one is not read.
[[nodiscard]] bool VersionCinovaxelCompatible(const QString& versionMini, const QString& programVersion);

// What the error window (code 0) says when a script is refused: siteCaption is the site button's
// caption, versionMini the script's minimum version as written.
[[nodiscard]] cvxError RefusVersion(const QString& siteCaption, const QString& versionMini);

} // namespace cvxScriptErrors
