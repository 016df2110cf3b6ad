#include "CSVParser.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;

// The file through a buffer, with a one-byte step back.
class ByteStream
{
public:
    explicit ByteStream(QIODevice& file)
        : m_file(file)
    {
    }

    bool atEnd()
    {
        if (m_pos < m_buffer.size())
            return false;
        fill();
        return m_pos >= m_buffer.size();
    }
    // Only after atEnd() answered false.
    char read() { return m_buffer[m_pos++]; }
    void stepBack() { --m_pos; }

private:
    void fill()
    {
        // Keep the last byte so that a step back after a refill still finds it.
        const QByteArray last = m_buffer.isEmpty() ? QByteArray() : m_buffer.right(1);
        m_buffer = last + m_file.read(1 << 20);
        m_pos = last.size();
    }

    QIODevice& m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

bool holdsBeyondAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The end of the line that starts at start: its CR, LF or CR LF, or the end of the bytes.
qsizetype lineEnd(QByteArrayView bytes, qsizetype start)
{
    const auto end = std::find_if(bytes.begin() + start, bytes.end(), [](char c) { return c == kCR || c == kLF; });
    return end - bytes.begin();
}

// The first line, from 1, that holds a byte beyond ASCII and is not UTF-8, where another line is
// UTF-8 with such bytes; 0 otherwise. Lines end as the records do, at CR, LF or CR LF.
qint64 firstNotUtf8Line(QByteArrayView bytes)
{
    qint64 line = 0;
    qint64 first = 0;
    bool utf8Line = false;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = lineEnd(bytes, start);
        const QByteArrayView text = bytes.sliced(start, end - start);
        ++line;
        const bool high = holdsBeyondAscii(text);
        if (high && text.isValidUtf8())
            utf8Line = true;
        else if (high && first == 0)
            first = line;
        if (utf8Line && first != 0)
            break;
        start = end + (end + 1 < bytes.size() && bytes[end] == kCR && bytes[end + 1] == kLF ? 2 : 1);
    }
    return utf8Line ? first : 0;
}

// A file without a byte-order mark that is UTF-16, as its text; null otherwise. Text in a
// single-byte encoding or in UTF-8 holds no NUL byte, while in UTF-16 every character below U+0100
// (line ends, separators, digits, Latin letters) has one in the high half of its unit, so NULs fall
// on every other byte: their side gives the byte order. The file is taken so only when NULs stand
// on a real share of its units and seldom on the other side, when most of its CR and LF bytes are
// line ends in that order (a text without any must be mostly such characters), and when it
// decodes to valid UTF-16 without a NUL character. A stray NUL beside an LF makes a line end of
// that pair, but it is one of the file's CR and LF bytes, not most of them.
QString unmarkedUtf16(QByteArrayView bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || !std::memchr(bytes.data(), 0, size_t(bytes.size())))
        return {};
    const auto lineByte = [](char b) {
        return b == kCR || b == kLF;
    };
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    qsizetype lineBytes = 0;
    qsizetype lineEndsLE = 0; // units CR or LF when read little-endian
    qsizetype lineEndsBE = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char first = bytes[i];
        const char second = bytes[i + 1];
        evenNuls += first == 0 ? 1 : 0;
        oddNuls += second == 0 ? 1 : 0;
        lineBytes += (lineByte(first) ? 1 : 0) + (lineByte(second) ? 1 : 0);
        lineEndsLE += second == 0 && lineByte(first) ? 1 : 0;
        lineEndsBE += first == 0 && lineByte(second) ? 1 : 0;
    }
    const bool littleEndian = oddNuls > evenNuls;
    const qsizetype nuls = std::max(evenNuls, oddNuls);
    const qsizetype otherNuls = std::min(evenNuls, oddNuls);
    const qsizetype units = bytes.size() / 2;
    const qsizetype lineEnds = littleEndian ? lineEndsLE : lineEndsBE;
    // A title in Chinese or Japanese may run to many letters for the one NUL of its line end, and
    // a few of its letters (U+4E00) have a NUL in the other half.
    if (nuls * 32 < units || otherNuls * 4 > nuls)
        return {};
    if (lineEnds > 0 ? lineEnds * 2 <= lineBytes : nuls * 2 < units)
        return {};
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !text.isValidUtf16() || text.contains(QChar(0)))
        return {};
    return text;
}

// What the bytes of a file without a byte-order mark tell of its encoding.
struct Content
{
    // Valid UTF-8 throughout, with a byte beyond ASCII.
    bool utf8 = false;
    qint64 notUtf8Line = 0;
    // The file's text when it is UTF-16.
    QString utf16;
};

// A text in a single-byte encoding almost never passes as UTF-8: its accented letters would have
// to come in the exact pairs and triples of UTF-8. The file is mapped rather than read where it
// can be; the read goes on from the start.
Content examine(QFile& file)
{
    Content content;
    if (file.isSequential())
        return content;
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray read = mapped ? QByteArray() : file.readAll();
    file.seek(0);
    const QByteArrayView bytes = mapped ? QByteArrayView(mapped, size) : QByteArrayView(read);
    const auto unmap = qScopeGuard([&] {
        if (mapped)
            file.unmap(mapped);
    });
    content.utf16 = unmarkedUtf16(bytes);
    if (!content.utf16.isNull())
        return content;
    const bool beyondAscii = holdsBeyondAscii(bytes);
    content.utf8 = beyondAscii && bytes.isValidUtf8();
    if (beyondAscii && !content.utf8)
        content.notUtf8Line = firstNotUtf8Line(bytes);
    return content;
}

enum class State
{
    FieldStart,
    Unquoted,
    Quoted,
    QuoteSeen,
    StrayQuote,
};

} // namespace

void CSVParser::newField(QByteArray& text)
{
    if (!FieldsEscapedBy.isEmpty()) {
        static const QByteArray placeholder("\0\1\0", 3);
        text.replace(QByteArray(FieldsEscapedBy).append(FieldsEscapedBy), placeholder);
        text.replace(FieldsEscapedBy, QByteArray());
        text.replace(placeholder, FieldsEscapedBy);
    }
    currentRow.append(text);
    text.clear();
}

void CSVParser::handleLine(qint64 line)
{
    LineHandler& handler = (treatFirstLineAsHeaders && line == 1) ? headers : newLine;
    if (handler)
        handler(*this, line, currentRow);
    currentRow.clear();
}

void CSVParser::parse(const QString& path)
{
    bStop = false;
    utf8Mark = false;
    utf8Text = false;
    notUtf8Line = 0;
    utf16Mark = false;
    utf16Text = false;
    currentRow.clear();

    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || QFileInfo(path).isDir()) {
        if (csvError)
            csvError(*this, 0,
                     {0,
                      {},
                      QStringLiteral("Erreur à l'ouverture du fichier.\rLe fichier ") + QFileInfo(path).fileName() +
                          QStringLiteral(" est peut-être vérouillé par une autre application."),
                      {}});
        return;
    }

    // Spreadsheets put a byte-order mark before a UTF-8 file's first quote.
    const QByteArray mark = file.peek(3);
    utf8Mark = mark == QByteArrayView("\xEF\xBB\xBF");
    utf16Mark = mark.startsWith("\xFF\xFE") || mark.startsWith("\xFE\xFF");
    // Their "Unicode text" is UTF-16: read whole, it is parsed as the same text in UTF-8.
    QBuffer utf16AsUtf8;
    if (utf8Mark) {
        file.read(3);
    } else if (utf16Mark) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringConverter::Flag::Default);
        const QString text = decoder.decode(file.readAll());
        utf16AsUtf8.setData(text.toUtf8());
    } else {
        const Content content = examine(file);
        utf16Text = !content.utf16.isNull();
        utf8Text = content.utf8;
        notUtf8Line = content.notUtf8Line;
        if (utf16Text)
            utf16AsUtf8.setData(content.utf16.toUtf8());
    }
    const bool utf16 = utf16Mark || utf16Text;
    if (utf16)
        utf16AsUtf8.open(QIODevice::ReadOnly);

    const char sep = fieldseparator.isEmpty() ? ',' : fieldseparator.at(0);
    const char enc = fieldenclosure.isEmpty() ? '"' : fieldenclosure.at(0);
    ByteStream in(utf16 ? static_cast<QIODevice&>(utf16AsUtf8) : file);
    State state = State::FieldStart;
    QByteArray field;
    qint64 fieldNumber = 1;
    qint64 lineNumber = 0;

    // After a CR that ended a record, an LF right behind it belongs to the same line end.
    const auto swallowLF = [&in](char ended) {
        if (ended == kCR && !in.atEnd() && in.read() != kLF)
            in.stepBack();
    };
    const auto endLine = [&](char ended) {
        handleLine(lineNumber);
        fieldNumber = 1;
        swallowLF(ended);
    };
    const auto strayQuote = [&] {
        if (csvError)
            csvError(*this, fieldNumber,
                     {lineNumber,
                      {},
                      QStringLiteral("An error occured reading field %1 of line %2").arg(fieldNumber).arg(lineNumber),
                      {}});
        field.clear();
        ++fieldNumber;
    };
    // A record cut short by a bad field still ends at its own line end, so it never runs into
    // the next line; it is delivered only when it kept a field.
    const auto endDamagedLine = [&](char ended) {
        if (!currentRow.isEmpty())
            handleLine(lineNumber);
        fieldNumber = 1;
        swallowLF(ended);
    };

    while (!bStop && !in.atEnd()) {
        const char b = in.read();
        switch (state) {
        case State::FieldStart:
            if (fieldNumber == 1)
                ++lineNumber;
            if (b == sep) {
                newField(field);
                ++fieldNumber;
            } else if (b == enc) {
                state = State::Quoted;
            } else if (b == kCR || b == kLF) {
                newField(field);
                endLine(b);
            } else {
                field.append(b);
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (b == enc) {
                state = State::StrayQuote;
            } else if (b == sep) {
                newField(field);
                ++fieldNumber;
                state = State::FieldStart;
            } else if (b == kCR || b == kLF) {
                newField(field);
                endLine(b);
                state = State::FieldStart;
            } else {
                field.append(b);
            }
            break;
        case State::Quoted:
            if (b == enc)
                state = State::QuoteSeen;
            else
                field.append(b);
            break;
        case State::QuoteSeen:
            if (b == enc) {
                field.append(enc);
                state = State::Quoted;
            } else if (b == sep) {
                newField(field);
                ++fieldNumber;
                state = State::FieldStart;
            } else if (b == kCR || b == kLF) {
                newField(field);
                endLine(b);
                state = State::FieldStart;
            } else {
                field.append(b);
                state = State::Quoted;
            }
            break;
        case State::StrayQuote: {
            // The byte after the stray enclosure is skipped, unless it ends the line.
            strayQuote();
            state = State::FieldStart;
            char stop = b;
            bool lineEnd = (b == kCR || b == kLF);
            while (!lineEnd && !in.atEnd()) {
                stop = in.read();
                if (stop == kCR || stop == kLF)
                    lineEnd = true;
                else if (stop == sep)
                    break;
            }
            if (lineEnd)
                endDamagedLine(stop);
            break;
        }
        }
    }

    if (state == State::StrayQuote) {
        strayQuote();
        if (!currentRow.isEmpty())
            handleLine(lineNumber);
    } else if (!field.isEmpty()) {
        if (state == State::Quoted) {
            if (csvError)
                csvError(*this, fieldNumber,
                         {lineNumber,
                          {},
                          QStringLiteral("Unterminated quote on line %1 field %2").arg(lineNumber).arg(fieldNumber),
                          {}});
        } else {
            newField(field);
            handleLine(lineNumber);
        }
    }
    currentRow.clear();
}
