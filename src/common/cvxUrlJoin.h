#pragma once

#include <QString>
#include <QUrl>

// Every request to a service whose address is a setting is built here: the service's path goes
// into the address's path and its parameters after the address's own query, so that a query or a
// fragment in the setting stays where it belongs instead of swallowing what follows it.
namespace cvxUrlJoin {

enum class Slash
{
    AsGiven, // the path is appended as it is: no slash added or removed
    One,     // one slash between the address's path and the path, whatever each had
};

// The address with the path after its own and the query (already encoded) after its own, joined
// by '&'; its fragment stays last. An address Qt can't read gives an invalid address, which the
// sender refuses and names.
[[nodiscard]] QUrl Joined(const QString& address, const QString& path, const QString& query = {},
                          Slash slash = Slash::AsGiven);

} // namespace cvxUrlJoin
