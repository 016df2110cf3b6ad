#pragma once

#include "cvxError.h"

#include <QString>

namespace cvxFileCopy {

// Copies a database file into a new file of the target name, which must not exist yet. The source
// is read through the process's kept descriptor of it (cvxSQLiteFile), never opened and closed. The copy takes its
// name only once whole, with the source's permissions; its disk writes are started, not awaited.
// False when it could not be made, and then nothing is left under the name; error then says why
// (the system's code and text: a full disk says so).
[[nodiscard]] bool CopyToNewFile(const QString& source, const QString& target, cvxError* error = nullptr);

// Starts the disk writes of a whole file without waiting for them, as a copy above leaves them.
// False when the file could not be opened or its writes not started.
[[nodiscard]] bool StartWriting(const QString& path);

} // namespace cvxFileCopy
