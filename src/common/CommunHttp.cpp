/*
 * Looks up the wording shown for an HTTP status code by binary search in a constant table. The
 * table is ordered by code and that order is checked at compile time, so a new entry must go in
 * its numeric place. The lookup keeps no state and answers a fixed text for a code without an
 * entry.
 */
#include "CommunHttp.h"

#include <algorithm>
#include <iterator>

namespace Commun {
namespace {

// One table row. texte points to a string literal, so it lives as long as the program and is not
// freed.
struct Phrase
{
    qint64 code;
    const char* texte;
};

// Sorted by code. Some phrases are the program's own wording and are shown as they are.
constexpr Phrase kPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {118, "Connection timed out"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {210, "Content Different"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Moved Temporarily"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {306, "(aucun)"},
    {307, "Temporary Redirect"},
    {310, "Too many Redirects"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Time-out"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested range unsatisfiable"},
    {417, "Expectation failed"},
    {418, "I’m a teapot"},
    {422, "Unprocessable entity"},
    {423, "Locked"},
    {424, "Method failure"},
    {425, "Unordered Collection"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {449, "Retry With"},
    {450, "Blocked by Windows Parental Controls"},
    {456, "Unrecoverable Error"},
    {499, "client has closed connection"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway ou Proxy Error"},
    {503, "Service Unavailable"},
    {504, "Gateway Time-out"},
    {505, "HTTP Version not supported"},
    {506, "Variant also negociate"},
    {507, "Insufficient storage"},
    {508, "Loop detected"},
    {509, "Bandwidth Limit Exceeded"},
    {510, "Not extended"},
};

// std::lower_bound relies on this order: a misplaced row stops the build instead of making some
// codes impossible to find. Two rows with the same code would still pass, and the lookup would
// give the first.
static_assert(std::is_sorted(std::begin(kPhrases), std::end(kPhrases),
                             [](const Phrase& a, const Phrase& b) { return a.code < b.code; }));

} // namespace

QString GetHTTPStatusCode(qint64 code)
{
    // Finds the first row whose code is not below the one asked: 404 lands on its own row, 208 on
    // the row of 210, and 600 on the end.
    const auto it = std::lower_bound(std::begin(kPhrases), std::end(kPhrases), code,
                                     [](const Phrase& p, qint64 c) { return p.code < c; });
    // The end is tested first, since it can't be dereferenced. The equality turns away neighbours
    // such as 210 found for 208. The texts are read as UTF-8 because the one for 418 holds a
    // typographic apostrophe.
    if (it != std::end(kPhrases) && it->code == code)
        return QString::fromUtf8(it->texte);
    return QStringLiteral("(unknown)");
}

} // namespace Commun
