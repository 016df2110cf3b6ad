#pragma once

#include <QList>
#include <QString>

// The film list's column widths from a list setting's widths text: comma-separated entries, a
// width in pixels ("120") or a share of the width left over ("1*", "2*"); a leading "-" is
// dropped. Missing or unreadable entries take a share of 1; no column gets less than its minimum.
namespace cvxListColumnWidths {

[[nodiscard]] QList<int> Resolve(const QString& widths, const QList<int>& minimums, int available);

} // namespace cvxListColumnWidths
