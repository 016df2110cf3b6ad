#pragma once

#include <QString>

// Versions "x.y.z" compared field by field as whole numbers: 1.2.10 is below 1.3.0 and 3.10.0 above
// 3.9.9. Only the first three fields count; a field reads as the number its text starts with, 0
// when it starts with no digit; a missing field reads 0.
namespace cvxVersionCompare {

[[nodiscard]] qint64 FieldValue(const QString& field);

// True only when the offered version is strictly higher than the current one.
[[nodiscard]] bool IsNewer(const QString& offered, const QString& current);

} // namespace cvxVersionCompare
