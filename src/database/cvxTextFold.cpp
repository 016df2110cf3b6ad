/*
 * Gives a SQLite connection a LIKE that ignores case beyond ASCII, by registering its own like()
 * over the built-in one. For each row, SQLite calls that function, which folds the text and runs
 * it against a pattern that was split into tokens and folded the same way, so matching is a plain
 * byte comparison. The token list is left with SQLite as auxiliary data between calls. Bytes that
 * form no whole UTF-8 sequence pass through one at a time, unchanged.
 */
#include "cvxTextFold.h"

#include <QChar>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <string_view>
#include <vector>

namespace cvxTextFold {
namespace {

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at text[0] and its code point; 1 and no code point for a byte
// that starts no whole sequence.
size_t decode(const unsigned char* text, size_t size, char32_t& point)
{
    // Reads text[0] unconditionally, so size must be at least 1.
    const unsigned char c = text[0];
    if (c < 0x80) {
        point = c;
        return 1;
    }
    size_t length = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        point = c & 0x07;
    }
    // A stray continuation byte leaves length at 0, and a sequence cut off by the end of the text
    // has length above size. Both consume one byte, so callers' loops keep advancing.
    if (length == 0 || length > size) {
        point = 0xFFFFFFFF;
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!continuation(text[i])) {
            point = 0xFFFFFFFF;
            return 1;
        }
        // Each continuation byte adds six bits: C3 89 starts as 3, then 3 << 6 | 9 gives U+00C9.
        point = (point << 6) | (text[i] & 0x3F);
    }
    return length;
}

void encode(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out.push_back(char(point));
    } else if (point < 0x800) {
        out.push_back(char(0xC0 | (point >> 6)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(char(0xE0 | (point >> 12)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (point >> 18)));
        out.push_back(char(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    }
}

// at must lie before the end of text; Matches checks that before each call.
size_t sequenceLength(std::string_view text, size_t at)
{
    char32_t point = 0;
    return decode(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, point);
}

// A LIKE pattern read once per statement: runs of folded literal text, '_' and '%'.
struct Pattern
{
    enum class Kind
    {
        Text,
        One,
        Any
    };
    struct Token
    {
        Kind kind;
        // Filled for Kind::Text alone.
        std::string text;
    };
    std::vector<Token> tokens;

    Pattern(const unsigned char* pattern, size_t size, char32_t escape)
    {
        std::string literal;
        const auto flush = [&] {
            // The swap hands the run to the new token and leaves literal empty for the next one.
            if (!literal.empty())
                tokens.push_back({Kind::Text, {}}), std::swap(tokens.back().text, literal);
        };
        for (size_t i = 0; i < size;) {
            char32_t point = 0;
            size_t length = decode(pattern + i, size - i, point);
            // The character after the escape joins the literal even if it is '%' or '_'. An escape
            // character that ends the pattern has nothing to escape and is read like any other.
            if (point == escape && i + length < size) {
                i += length;
                length = decode(pattern + i, size - i, point);
                AppendFolded(literal, reinterpret_cast<const char*>(pattern + i), length);
            } else if (point == U'%') {
                // The pending literal must go in first to keep the tokens in pattern order. A run
                // of '%' becomes one token: "a%%b" gives Text, Any, Text.
                flush();
                if (tokens.empty() || tokens.back().kind != Kind::Any)
                    tokens.push_back({Kind::Any, {}});
            } else if (point == U'_') {
                flush();
                tokens.push_back({Kind::One, {}});
            } else {
                AppendFolded(literal, reinterpret_cast<const char*>(pattern + i), length);
            }
            i += length;
        }
        flush();
    }

    // Greedy, going back to the last '%' on a mismatch: enough for '%' and '_' patterns.
    [[nodiscard]] bool Matches(std::string_view text) const
    {
        // text must already be folded, as the tokens are. With "%ab" on "aab", '%' first takes
        // nothing and "ab" fails at 0; resumeAt moves to 1, "ab" fits there, and both tokens and
        // text are used up.
        const size_t none = size_t(-1);
        size_t t = 0;
        size_t at = 0;
        size_t afterAny = none;
        size_t resumeAt = 0;
        for (;;) {
            if (t < tokens.size()) {
                const Token& token = tokens[t];
                if (token.kind == Kind::Any) {
                    afterAny = ++t;
                    resumeAt = at;
                    continue;
                }
                if (token.kind == Kind::One && at < text.size()) {
                    at += sequenceLength(text, at);
                    ++t;
                    continue;
                }
                if (token.kind == Kind::Text && text.substr(at).starts_with(token.text)) {
                    at += token.text.size();
                    ++t;
                    continue;
                }
            } else if (at == text.size() || (afterAny == tokens.size())) {
                // Either the text ended with the tokens, or the last token is '%', which takes
                // whatever remains.
                return true;
            }
            if (afterAny == none || resumeAt >= text.size())
                return false;
            // Moves by a whole sequence, so that a retry starts on a character and '_' keeps
            // counting characters, not bytes.
            resumeAt += sequenceLength(text, resumeAt);
            at = resumeAt;
            t = afterAny;
        }
    }
};

void deletePattern(void* pattern)
{
    delete static_cast<Pattern*>(pattern);
}

// like(pattern, text [, escape]): what "text LIKE pattern [ESCAPE escape]" calls.
void like(sqlite3_context* context, int count, sqlite3_value** values)
{
    // Returning with no result set makes the SQL result NULL, as LIKE gives for a NULL operand.
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
            return;
    char32_t escape = 0xFFFFFFFF;
    if (count == 3) {
        const auto* e = sqlite3_value_text(values[2]);
        const size_t size = size_t(sqlite3_value_bytes(values[2]));
        if (!e || size == 0 || decode(e, size, escape) != size) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The pattern is read once per statement and kept with it.
    auto* pattern = static_cast<Pattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<Pattern> read;
    if (!pattern) {
        read = std::make_unique<Pattern>(sqlite3_value_text(values[0]), size_t(sqlite3_value_bytes(values[0])), escape);
        pattern = read.get();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    // Keeps its capacity from row to row, sparing an allocation per call; each thread has its own.
    thread_local std::string folded;
    folded.clear();
    if (text)
        AppendFolded(folded, text, size_t(sqlite3_value_bytes(values[1])));
    sqlite3_result_int(context, pattern->Matches(folded) ? 1 : 0);
    // Handed over only after matching: SQLite may destroy the data during this very call, so
    // pattern must not be used afterwards.
    if (read)
        sqlite3_set_auxdata(context, 0, read.release(), deletePattern);
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    // The type name is checked before the cast, since other drivers' handles hold other types. The
    // pointer stays the driver's.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

} // namespace

// Appends without clearing out, which lets the pattern reader gather a literal piece by piece.
// Folding maps one code point to one, so '_' counts the same in folded text, though the byte
// length may change.
void AppendFolded(std::string& out, const char* text, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    out.reserve(out.size() + size);
    for (size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : char(c));
            ++i;
            continue;
        }
        char32_t point = 0;
        const size_t length = decode(bytes + i, size - i, point);
        // A malformed byte comes back with length 1 and is copied as it stands, not folded.
        const char32_t folded = length > 1 ? QChar::toCaseFolded(point) : point;
        if (folded == point)
            out.append(text + i, length);
        else
            encode(out, folded);
        i += length;
    }
}

// The registration belongs to one open connection, so each new one needs its own call. Other
// drivers have nothing to install and count as success. Both arities are needed: SQLite calls the
// three-argument form when LIKE has an ESCAPE clause.
bool InstallLike(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return true;
    sqlite3* connection = handleOf(db);
    if (!connection)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(connection, "like", 2, flags, nullptr, like, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(connection, "like", 3, flags, nullptr, like, nullptr, nullptr, nullptr) ==
               SQLITE_OK;
}

} // namespace cvxTextFold
