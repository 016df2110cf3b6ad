#pragma once

#include <QString>

namespace Commun {

// The reason phrase of an HTTP status code, "(unknown)" for a code not in the program's table.
[[nodiscard]] QString GetHTTPStatusCode(qint64 code);

} // namespace Commun
