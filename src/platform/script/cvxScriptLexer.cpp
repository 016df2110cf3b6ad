/*
 * Walks the source once from left to right with a single index and turns it into words, numbers,
 * strings, symbols and line breaks for the parser. The branches of the main loop are tried in a
 * fixed order, and each one moves the index forward before going back to the top, so the loop ends
 * on whatever input it gets. The small lambdas share the line number and line start, which gives
 * tokens and errors the same 1-based positions. A stray character, a malformed hex number or an
 * unclosed string adds an error and no token.
 */
#include "cvxScriptLexer.h"

#include "cvxScriptProgram.h"

#include <cctype>

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

std::vector<cvxScriptToken> cvxScriptTokenize(const QString& source, std::vector<cvxScriptLexError>& errors)
{
    std::vector<cvxScriptToken> tokens;
    const qsizetype n = source.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lineStart = 0;
    // Stamps the token with the current line, so it must run before newline() moves line and
    // lineStart on. The returned reference points into the vector and holds only until the next
    // push.
    auto push = [&](cvxScriptToken::Kind kind, qsizetype start) -> cvxScriptToken& {
        cvxScriptToken t;
        t.kind = kind;
        t.line = line;
        t.column = static_cast<int>(start - lineStart) + 1;
        tokens.push_back(std::move(t));
        return tokens.back();
    };
    auto skipToLineEnd = [&] {
        while (i < n && source[i] != u'\r' && source[i] != u'\n')
            ++i;
    };
    // Expects source[i] to be CR or LF. CR LF is stepped over as one break, so the line count goes
    // up by one, not two.
    auto newline = [&] {
        if (source[i] == u'\r' && i + 1 < n && source[i + 1] == u'\n')
            ++i;
        ++i;
        ++line;
        lineStart = i;
    };

    while (i < n) {
        const QChar c = source[i];
        if (c == u'\r' || c == u'\n') {
            push(cvxScriptToken::Kind::Newline, i);
            newline();
            continue;
        }
        if (c == u' ' || c == u'\t' || c == QChar(0xA0) || c == u'\f' || c == u'\v') {
            ++i;
            continue;
        }
        if (c == u'\'' || (c == u'/' && i + 1 < n && source[i + 1] == u'/')) {
            skipToLineEnd();
            continue;
        }
        const qsizetype start = i;
        // An underscore with a word character behind it starts a name such as _x and is left to
        // the word branch. In "foo_" the underscore already belongs to the word, so it joins no
        // lines.
        if (c == u'_' && (i + 1 >= n || !isWordChar(source[i + 1]))) {
            // Continuation: only blanks or a comment may follow on this line.
            qsizetype j = i + 1;
            while (j < n && (source[j] == u' ' || source[j] == u'\t'))
                ++j;
            const bool comment =
                j < n && (source[j] == u'\'' || (source[j] == u'/' && j + 1 < n && source[j + 1] == u'/'));
            if (j >= n || source[j] == u'\r' || source[j] == u'\n' || comment) {
                i = j;
                skipToLineEnd();
                // The break is consumed without a Newline token, so the parser sees one long
                // statement, while later tokens still report their real line.
                if (i < n)
                    newline();
                continue;
            }
            errors.push_back({line, static_cast<int>(start - lineStart) + 1, cvxScriptCode::Syntax});
            ++i;
            continue;
        }
        if (isWordStart(c)) {
            while (i < n && isWordChar(source[i]))
                ++i;
            const QString word = source.mid(start, i - start);
            // Compared as a whole word, so "remark" stays a name.
            if (word.compare(u"rem", Qt::CaseInsensitive) == 0) {
                skipToLineEnd();
                continue;
            }
            push(cvxScriptToken::Kind::Word, start).text = word;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && source[i + 1].isDigit())) {
            while (i < n && source[i].isDigit())
                ++i;
            bool real = false;
            // The dot counts only with a digit behind it: "1.5" is one Double, while "1.x" gives
            // the integer 1, the symbol "." and the word x.
            if (i < n && source[i] == u'.' && i + 1 < n && source[i + 1].isDigit()) {
                real = true;
                ++i;
                while (i < n && source[i].isDigit())
                    ++i;
            }
            if (i < n && (source[i] == u'e' || source[i] == u'E')) {
                // j looks ahead, and the exponent is taken only if a digit follows. "2e3" is a
                // Double; in "2e" the number ends before the e, which then starts a word.
                qsizetype j = i + 1;
                if (j < n && (source[j] == u'+' || source[j] == u'-'))
                    ++j;
                if (j < n && source[j].isDigit()) {
                    real = true;
                    i = j;
                    while (i < n && source[i].isDigit())
                        ++i;
                }
            }
            const QString text = source.mid(start, i - start);
            bool ok = false;
            // A whole number too large for qint64 falls through to Double: 9223372036854775807
            // stays an Integer, 9223372036854775808 does not.
            if (!real) {
                const qint64 v = text.toLongLong(&ok);
                if (ok) {
                    auto& t = push(cvxScriptToken::Kind::Integer, start);
                    t.integer = v;
                    t.text = text;
                    continue;
                }
            }
            auto& t = push(cvxScriptToken::Kind::Double, start);
            t.real = text.toDouble();
            t.text = text;
            continue;
        }
        if (c == u'&' && i + 1 < n && (source[i + 1] == u'h' || source[i + 1] == u'H')) {
            i += 2;
            const qsizetype digits = i;
            while (i < n && isxdigit(source[i].toLatin1()) && source[i].unicode() < 128)
                ++i;
            bool ok = false;
            const quint64 v = source.mid(digits, i - digits).toULongLong(&ok, 16);
            // Fails without digits, with more than 64 bits, or with a word character stuck to the
            // end. "&h1G" gives one error, and the G is skipped so that it does not turn up as a
            // name.
            if (!ok || (i < n && isWordChar(source[i]))) {
                errors.push_back({line, static_cast<int>(start - lineStart) + 1, cvxScriptCode::Syntax});
                while (i < n && isWordChar(source[i]))
                    ++i;
                continue;
            }
            auto& t = push(cvxScriptToken::Kind::Integer, start);
            // The 64 bits are taken over as they are: &hFF is 255, &hFFFFFFFFFFFFFFFF becomes -1.
            // The token's text stays empty.
            t.integer = static_cast<qint64>(v);
            continue;
        }
        if (c == u'"') {
            QString text;
            ++i;
            bool closed = false;
            while (i < n && source[i] != u'\r' && source[i] != u'\n') {
                if (source[i] == u'"') {
                    if (i + 1 < n && source[i + 1] == u'"') {
                        text += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += source[i];
                ++i;
            }
            // The line break is still unread here, so the main loop emits its Newline as usual.
            if (!closed) {
                errors.push_back({line, static_cast<int>(start - lineStart) + 1, cvxScriptCode::EndQuoteMissing});
                continue;
            }
            push(cvxScriptToken::Kind::String, start).text = text;
            continue;
        }
        // Tried before the single characters, else "<=" would come out as "<" and "=".
        static const QString twoChars[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
        bool matched = false;
        for (const QString& s : twoChars) {
            if (QStringView(source).mid(i, 2) == s) {
                push(cvxScriptToken::Kind::Symbol, start).text = s;
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringView(u"+-*/\\^=<>(),.").contains(c)) {
            push(cvxScriptToken::Kind::Symbol, start).text = QString(c);
            ++i;
            continue;
        }
        errors.push_back({line, static_cast<int>(start - lineStart) + 1, cvxScriptCode::Syntax});
        ++i;
    }
    // Newline and End are added even to an empty source, so the list is never empty and the last
    // line is ended like the others.
    cvxScriptToken end;
    end.kind = cvxScriptToken::Kind::Newline;
    end.line = line;
    end.column = static_cast<int>(i - lineStart) + 1;
    tokens.push_back(end);
    end.kind = cvxScriptToken::Kind::End;
    tokens.push_back(end);
    return tokens;
}
