#include "cvxImportXml.h"

#include "cvxMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <pugixml.hpp>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace cvxImport {

namespace {

void store(Film& film, QLatin1StringView key, QByteArrayView value)
{
    film.insertUtf8(key, value);
}

void store(Loan& loan, QLatin1StringView key, QByteArrayView value)
{
    loan.insert(QString(key), TextOfUtf8(value));
}

// --- the general reader ----------------------------------------------------------------------

// Read as a stream: the document of 50,000 films is never built.
class FullReader
{
public:
    template <class Record>
    [[nodiscard]] static bool read(const QByteArray& bytes, QStringView recordName, XmlRecords<Record>& out)
    {
        // Handed over as bytes, the reader would follow the declaration: a file that names another
        // encoding goes as text.
        QXmlStreamReader xml;
        if (declaresOtherEncoding(bytes))
            xml.addData(QString::fromUtf8(bytes));
        else
            xml.addData(bytes);
        xml.setNamespaceProcessing(false);
        int depth = 0;
        bool inRecord = false;
        QString field;      // the field whose first node is awaited
        int fieldDepth = 0; // 0 when none is
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            const bool node = isNode(xml, token);
            if (node && depth == 1) {
                cvxMemory::ThrowIfShort();
                ++out.children;
                // A node other than an element is named after its target or entity.
                if ((token == QXmlStreamReader::ProcessingInstruction &&
                     xml.processingInstructionTarget() == recordName) ||
                    (token == QXmlStreamReader::EntityReference && xml.name() == recordName))
                    out.records.append({out.children, Record()});
            }
            if (node && fieldDepth != 0 && depth == fieldDepth) {
                store(out.records.last().second, field, xml, token);
                fieldDepth = 0;
            }
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 2 && xml.qualifiedName() == recordName) {
                    out.records.append({out.children, Record()});
                    inRecord = true;
                } else if (depth == 3 && inRecord) {
                    field.resize(0); // its room is kept for the next one
                    field.append(xml.qualifiedName());
                    fieldDepth = depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == fieldDepth)
                    fieldDepth = 0;
                if (depth == 2)
                    inRecord = false;
                --depth;
            }
        }
        return !xml.hasError();
    }

private:
    static bool declaresOtherEncoding(const QByteArray& bytes)
    {
        static const QRegularExpression declaration(
            QStringLiteral(R"(^(?:\x{FEFF})?<\?xml[^>]*?encoding\s*=\s*["']([^"']*)["'][^>]*\?>)"));
        const QString start = QString::fromUtf8(bytes.left(512));
        const QRegularExpressionMatch m = declaration.match(start);
        if (!m.hasMatch())
            return false;
        const QString name = m.captured(1);
        return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0 &&
               name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0;
    }

    static bool isNode(const QXmlStreamReader& xml, QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            return true;
        case QXmlStreamReader::Characters: {
            if (xml.isCDATA())
                return true;
            const QStringView t = xml.text();
            return std::any_of(t.begin(), t.end(), [](QChar c) { return !c.isSpace(); });
        }
        default:
            return false;
        }
    }

    static QStringView valueOf(const QXmlStreamReader& xml, QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
            return xml.text();
        case QXmlStreamReader::ProcessingInstruction:
            return xml.processingInstructionData();
        default:
            return {};
        }
    }

    static void store(Film& film, const QString& key, const QXmlStreamReader& xml, QXmlStreamReader::TokenType token)
    {
        film.insert(QStringView(key), valueOf(xml, token));
    }

    static void store(Loan& loan, const QString& key, const QXmlStreamReader& xml, QXmlStreamReader::TokenType token)
    {
        loan.insert(key, valueOf(xml, token).toString());
    }
};

// --- the quick reader ------------------------------------------------------------------------

// The files the export writes hold a declaration, elements without attributes and text with the
// usual references. Those are parsed whole by pugixml, several times faster. A file holding
// anything else is left to the general reader, which reads it as before or refuses it: a DTD, a
// comment, an attribute, a name outside plain ASCII, an odd reference or character, and whatever
// pugixml lets through that the general reader refuses. So pugixml never expands an entity.
class QuickReader
{
public:
    // False when the file is left to the general reader; out is then untouched.
    template <class Record>
    [[nodiscard]] static bool read(char* buffer, size_t size, std::string_view recordName, XmlRecords<Record>& out)
    {
        const std::string_view bytes(buffer, size);
        const Declaration declared = declaration(bytes);
        if (declared == Declaration::Unsure)
            return false;
        pugi::xml_document doc;
        // Text outside the root is kept as a fragment keeps it, to be seen and refused; no
        // reference is replaced by pugixml, every one is checked here.
        const unsigned options = pugi::parse_declaration | pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi |
                                 pugi::parse_cdata | pugi::parse_eol | pugi::parse_embed_pcdata | pugi::parse_fragment;
        if (!doc.load_buffer_inplace(buffer, size, options, pugi::encoding_utf8))
            return false;
        pugi::xml_node root = doc.first_child();
        if (declared == Declaration::Plain) {
            if (root.type() != pugi::node_declaration)
                return false;
            root = root.next_sibling();
        }
        if (root.type() != pugi::node_element || root.next_sibling())
            return false;
        // The records are counted first: a list of 50,000 grown by steps moves them all a few
        // times over.
        qsizetype records = 0;
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
            records += child.type() == pugi::node_element && recordName == child.name() ? 1 : 0;
        out.records.reserve(records);
        Walk<Record> walk{recordName, out, {}, {}};
        if (!walk.all(root)) {
            out = {};
            return false;
        }
        return true;
    }

private:
    enum class Declaration
    {
        None,
        Plain,  // version 1.0, an encoding name, standalone yes or no, all well written
        Unsure, // another one, or another processing instruction named like it
    };

    static bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    static Declaration declaration(std::string_view s)
    {
        if (s.starts_with("\xEF\xBB\xBF"))
            s.remove_prefix(3);
        if (!s.starts_with("<?xml"))
            return Declaration::None;
        s.remove_prefix(5);
        const auto spaces = [&s] {
            size_t n = 0;
            while (n < s.size() && space(s[n]))
                ++n;
            s.remove_prefix(n);
            return n > 0;
        };
        // 1 for the pseudo-attribute with a value it takes, 0 for none, -1 for a bad one.
        const auto pseudo = [&](std::string_view name, auto takes) {
            const std::string_view before = s;
            if (!spaces() || !s.starts_with(name)) {
                s = before;
                return 0;
            }
            s.remove_prefix(name.size());
            spaces();
            if (!s.starts_with('='))
                return -1;
            s.remove_prefix(1);
            spaces();
            if (s.empty() || (s[0] != '"' && s[0] != '\''))
                return -1;
            const size_t close = s.find(s[0], 1);
            if (close == std::string_view::npos)
                return -1;
            const std::string_view value = s.substr(1, close - 1);
            s.remove_prefix(close + 1);
            return takes(value) ? 1 : -1;
        };
        const auto encodingName = [](std::string_view v) {
            return !v.empty() && letter(v[0]) && std::all_of(v.begin(), v.end(), [](char c) {
                return letter(c) || digit(c) || c == '.' || c == '_' || c == '-';
            });
        };
        if (pseudo("version", [](std::string_view v) { return v == "1.0"; }) != 1 ||
            pseudo("encoding", encodingName) < 0 ||
            pseudo("standalone", [](std::string_view v) { return v == "yes" || v == "no"; }) < 0)
            return Declaration::Unsure;
        spaces();
        return s.starts_with("?>") ? Declaration::Plain : Declaration::Unsure;
    }

    // A name of plain ASCII without a colon, which both readers take alike.
    static bool plainName(const char* name)
    {
        if (!letter(*name) && *name != '_')
            return false;
        for (++name; *name; ++name)
            if (!letter(*name) && !digit(*name) && *name != '_' && *name != '-' && *name != '.')
                return false;
        return true;
    }

    // The bytes a text's scan stops at: the controls XML leaves out, "]" for "]]>", the lead byte of
    // U+FFFE and U+FFFF, and the start of a reference.
    static constexpr std::array<bool, 256> kStops = [] {
        std::array<bool, 256> stops{};
        for (int c = 0; c < 0x20; ++c)
            stops[size_t(c)] = c != '\t' && c != '\n' && c != '\r';
        stops[size_t(']')] = stops[0xEF] = stops[size_t('&')] = true;
        return stops;
    }();

    static bool xmlChar(char32_t c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    }

    static void appendUtf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // One reference after its "&", appended to out; false for one the quick reader doesn't take.
    static bool reference(std::string_view& s, std::string& out)
    {
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
        for (const auto& [name, c] : kNamed)
            if (s.starts_with(name)) {
                out += c;
                s.remove_prefix(name.size());
                return true;
            }
        if (!s.starts_with('#'))
            return false;
        s.remove_prefix(1);
        const bool hex = s.starts_with('x');
        if (hex)
            s.remove_prefix(1);
        char32_t c = 0;
        size_t n = 0;
        for (; n < s.size() && s[n] != ';'; ++n) {
            const char d = s[n];
            int v;
            if (digit(d))
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else
                return false;
            c = c * (hex ? 16 : 10) + char32_t(v);
            if (c > 0x10FFFF)
                return false;
        }
        if (n == 0 || n == s.size() || !xmlChar(c))
            return false;
        appendUtf8(out, c);
        s.remove_prefix(n + 1);
        return true;
    }

    // The text with its references replaced, in scratch when it holds one; false when the quick
    // reader leaves it to the general one.
    static bool text(std::string_view raw, std::string& scratch, std::string_view& value)
    {
        size_t i = 0;
        const auto scan = [&raw, &i] {
            while (i < raw.size() && !kStops[static_cast<unsigned char>(raw[i])])
                ++i;
        };
        scan();
        if (i == raw.size()) {
            value = raw;
            return true;
        }
        scratch.assign(raw.substr(0, i));
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == '&') {
                std::string_view rest = raw.substr(i + 1);
                if (!reference(rest, scratch))
                    return false;
                i = raw.size() - rest.size();
            } else if (c == ']') {
                if (raw.substr(i).starts_with("]]>"))
                    return false;
                scratch += c;
                ++i;
            } else if (static_cast<unsigned char>(c) == 0xEF) {
                if (raw.substr(i).starts_with("\xEF\xBF\xBE") || raw.substr(i).starts_with("\xEF\xBF\xBF"))
                    return false;
                scratch += c;
                ++i;
            } else {
                return false; // a control character
            }
            const size_t from = i;
            scan();
            scratch.append(raw.substr(from, i - from));
        }
        value = scratch;
        return true;
    }

    // Blank as the general reader judges it: every character a space in Unicode's sense.
    static bool blank(std::string_view v)
    {
        for (size_t i = 0; i < v.size();) {
            const auto b = static_cast<unsigned char>(v[i]);
            if (b < 0x80) {
                if (!space(v[i]))
                    return false;
                ++i;
                continue;
            }
            // Valid UTF-8: the file was checked, the references were written here.
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            char32_t c = b & (0x3F >> (length - 1));
            for (int k = 1; k < length && i + size_t(k) < v.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(v[i + size_t(k)]) & 0x3F);
            if (!QChar::isSpace(c))
                return false;
            i += size_t(length);
        }
        return true;
    }

    template <class Record> struct Walk
    {
        std::string_view recordName;
        XmlRecords<Record>& out;
        std::string scratch;
        QLatin1StringView field; // the field whose first node is awaited, null when none is
        bool inRecord = false;

        // Every node under the root, the root's children at depth 2, in document order.
        bool all(pugi::xml_node root)
        {
            pugi::xml_node n = root;
            int depth = 1;
            for (;;) {
                if (!visit(n, depth))
                    return false;
                if (const pugi::xml_node child = n.first_child()) {
                    n = child;
                    ++depth;
                    continue;
                }
                for (;;) {
                    if (n == root)
                        return true;
                    if (const pugi::xml_node next = n.next_sibling()) {
                        n = next;
                        break;
                    }
                    n = n.parent();
                    --depth;
                }
            }
        }

        bool visit(pugi::xml_node n, int depth)
        {
            if (n.type() == pugi::node_pcdata)
                return visitText(n.value(), depth);
            if (n.type() != pugi::node_element || n.first_attribute() || !plainName(n.name()))
                return false;
            const QLatin1StringView name(n.name());
            node(depth, name, {});
            if (depth == 2 && inRecord) {
                // The record's columns take their room at once.
                qsizetype room = 0;
                for (pugi::xml_node f = n.first_child(); f; f = f.next_sibling())
                    room += qsizetype(std::char_traits<char>::length(f.value()));
                reserve(out.records.last().second, room);
            }
            // A first text of the element is kept as its value.
            return !*n.value() || visitText(n.value(), depth + 1);
        }

        bool visitText(const char* raw, int depth)
        {
            std::string_view value;
            if (!text(raw, scratch, value))
                return false;
            if (!blank(value))
                node(depth, {}, QByteArrayView(value.data(), qsizetype(value.size())));
            return true;
        }

        // A node: an element when it has a name, else a text that is not blank.
        void node(int depth, QLatin1StringView name, QByteArrayView value)
        {
            if (!field.isNull() && depth <= 3)
                field = {};
            if (!field.isNull() && depth == 4) {
                store(out.records.last().second, field, name.isNull() ? value : QByteArrayView());
                field = {};
            }
            if (depth == 2) {
                // Between two records, where a lack of memory can stop the read.
                cvxMemory::ThrowIfShort();
                ++out.children;
                inRecord = !name.isNull() && std::string_view(name.data(), size_t(name.size())) == recordName;
                if (inRecord)
                    out.records.append({out.children, Record()});
            } else if (depth == 3 && inRecord && !name.isNull()) {
                field = name;
            }
        }

        static void reserve(Film& film, qsizetype bytes) { film.reserveText(bytes); }
        static void reserve(Loan&, qsizetype) {}
    };
};

// Room for a file's bytes. A large file's is asked for in huge pages where the system has them:
// 80 MB in small pages cost tens of thousands of page faults and misses, longer than the parse.
class FileBuffer
{
public:
    explicit FileBuffer(size_t size)
        : m_size(size)
    {
#ifdef Q_OS_LINUX
        constexpr size_t kHuge = size_t(2) << 20;
        if (size >= 2 * kHuge) {
            const size_t length = (size + kHuge - 1) / kHuge * kHuge;
            void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                (void)madvise(p, length, MADV_HUGEPAGE); // a hint: small pages do as well
                m_data = static_cast<char*>(p);
                m_mapped = length;
                return;
            }
        }
#endif
        m_heap.reset(new (std::nothrow) char[size]);
        m_data = m_heap.get();
    }
    ~FileBuffer()
    {
#ifdef Q_OS_LINUX
        if (m_mapped)
            munmap(m_data, m_mapped);
#endif
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    [[nodiscard]] char* data() const
    {
        return m_data;
    }
    [[nodiscard]] size_t size() const
    {
        return m_size;
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;
    std::unique_ptr<char[]> m_heap;
};

// The file's bytes with a line feed after them: parsed in place as a fragment, a text at the very
// end would lose its last byte. Null when the file can't be read so, or is no UTF-8.
std::unique_ptr<FileBuffer> quickBytes(QFile& file)
{
    const qint64 size = file.size();
    if (size <= 0 || size >= std::numeric_limits<qsizetype>::max() - 1)
        return {};
    auto bytes = std::make_unique<FileBuffer>(size_t(size) + 1);
    char* data = bytes->data();
    if (!data || file.read(data, size) != size || !file.atEnd())
        return {};
    data[size] = '\n';
    // pugixml would stop at a NUL.
    if (!QByteArrayView(data, qsizetype(size)).isValidUtf8() || std::memchr(data, 0, size_t(size)))
        return {};
    return bytes;
}

template <class Record>
XmlRead readFile(const QString& path, QStringView recordName, XmlRecords<Record>& out, XmlReaders readers)
{
    out = {};
    QFile file(QDir::fromNativeSeparators(path));
    if (path.isEmpty() || QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly))
        return XmlRead::Failed;
    if (readers == XmlReaders::Any) {
        const std::unique_ptr<FileBuffer> bytes = quickBytes(file);
        const std::string name = recordName.toString().toStdString();
        if (bytes && QuickReader::read(bytes->data(), bytes->size(), name, out))
            return XmlRead::Quick;
        // The quick reader parsed in place: the general one reads the file again.
        if (!file.seek(0))
            return XmlRead::Failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !bytes.isValidUtf8())
        return XmlRead::Failed;
    if (!FullReader::read(bytes, recordName, out)) {
        out = {};
        return XmlRead::Failed;
    }
    return XmlRead::Full;
}

} // namespace

XmlRead ReadXmlFile(const QString& path, QStringView recordName, XmlRecords<Film>& out, XmlReaders readers)
{
    return readFile(path, recordName, out, readers);
}

XmlRead ReadXmlFile(const QString& path, QStringView recordName, XmlRecords<Loan>& out, XmlReaders readers)
{
    return readFile(path, recordName, out, readers);
}

} // namespace cvxImport
