/*
 * Builds one XML tree in memory and saves it, and separately loads another and answers queries on
 * it; the two sides share no document. When building, noeuds holds the open groups and
 * niveau_noeud the current one, so CreateXML has to come first and each leaf goes under the
 * current group. When reading, OpenXML settles the encoding and parses; a getter then turns its
 * names into an XPath query, takes the text of a match and converts it, or gives its default.
 * CreateXML clears the kept build misuse, OpenXML the kept read misuse.
 */
#include "cvxXML.h"

#include "cvxFichierDeTravail.h"
#include "cvxSystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcXml, "cvx.common.xml", QtInfoMsg)

// Comments and processing instructions stay nodes, so an element whose first child is one of
// them reads as missing, whatever follows it.
// A leaf that holds only blanks keeps them, so that such a text written reads back the same.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata_single;

// Digits, '-', '.', the middle dot and combining marks are refused in first place: "a1" passes,
// "1a" does not. A colon is refused anywhere, which keeps prefixes out.
bool isNameChar(QChar c, bool first)
{
    if (c.isLetter() || c == u'_')
        return true;
    return !first && (c.isDigit() || c == u'-' || c == u'.' || c == QChar(0xB7) || c.isMark());
}

// An element name without namespace prefix.
bool isName(QStringView text)
{
    // This also makes isNamePath refuse "", "a//b" and "a/", because split keeps the empty steps.
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isNameChar(text[i], i == 0))
            return false;
    }
    return true;
}

// Names or "*" joined by "/": the only text that goes into a query, so that a name read from a
// file can neither break the query nor widen it ("a | //b", "a[2]", "..").
bool isNamePath(const QString& path)
{
    const auto steps = QStringView(path).split(u'/');
    for (const auto step : steps) {
        if (step != u"*" && !isName(step))
            return false;
    }
    return true;
}

// The bytes the parser is given, and in which encoding. pugixml reads UTF-8, UTF-16, UTF-32 and
// Latin-1 itself; another declared encoding (windows-1252...) is decoded here into UTF-8. A document
// read as UTF-8 must be UTF-8: other bytes would come out as replacement characters.
pugi::xml_encoding readableBytes(const QByteArray& bytes, QByteArray* utf8, QString* problem)
{
    // A 16-bit byte order mark, or a zero among the first four bytes, shows units wider than a
    // byte: '<' is 3C 00 in little-endian UTF-16. The parser then tells the wide encodings apart
    // itself.
    const auto wide = [&bytes] {
        if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE"))
            return true;
        for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 4); ++i)
            if (bytes[i] == '\0')
                return true;
        return false;
    };
    if (wide())
        return pugi::encoding_auto;
    const bool mark = bytes.startsWith("\xEF\xBB\xBF");
    QByteArray declared;
    // A UTF-8 byte order mark settles the matter, so a declaration after it is not looked at.
    if (!mark) {
        static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml\\s[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        // Latin-1 maps each byte to one character, so the start of the document can be searched
        // before its encoding is known.
        const auto m = declaration.match(QString::fromLatin1(bytes.left(512)));
        if (m.hasMatch())
            declared = m.captured(1).toLatin1().toLower();
    }
    // The bytes are known to be narrow here, so a document that declares UTF-16 or UTF-32 all the
    // same goes to the UTF-8 check, like one that declares nothing.
    if (!declared.isEmpty() && declared != "utf-8" && declared != "utf8" && !declared.startsWith("utf-16") &&
        !declared.startsWith("utf-32")) {
        // A name that no codec answers to falls through to the UTF-8 check.
        if (QTextCodec* codec = QTextCodec::codecForName(declared)) {
            *utf8 = codec->toUnicode(bytes).toUtf8();
            // The return value also tells OpenXML which buffer to parse: encoding_utf8 means the
            // converted one, encoding_auto the file's own bytes.
            return pugi::encoding_utf8;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding is done for its error flag; the parser still gets the original bytes.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        *problem = QStringLiteral("the document is not UTF-8 and declares no other encoding");
    return pugi::encoding_auto;
}

pugi::xpath_node_set select(const pugi::xml_node& from, const QString& query)
{
    try {
        auto found = from.select_nodes(query.toUtf8().constData());
        // Document order is what block and element indexes count in, and a node set is not bound
        // to come sorted.
        found.sort();
        return found;
    } catch (const pugi::xpath_exception& e) {
        // A rejected query ends as an empty set, so the getters treat it as an element that isn't
        // there.
        qCWarning(lcXml) << "query rejected:" << query << e.what();
        return {};
    }
}

// The text of an element: its first child when that is text, else nothing.
std::optional<QString> textOf(const pugi::xml_node& element)
{
    // Text after another node is not joined on: "12<!--x-->3" gives "12". An element without
    // children yields a null node, whose type is neither of the two.
    const auto child = element.first_child();
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
        return std::nullopt;
    QString text = QString::fromUtf8(child.value());
    // An empty CDATA section gets this far and counts as missing too.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Later matches are not tried when the first has no text: with an empty element followed by a
// filled one of the same name, the result is nothing.
std::optional<QString> firstText(const pugi::xpath_node_set& found)
{
    if (found.empty())
        return std::nullopt;
    return textOf(found.first().node());
}

// Returns i itself when no digit stands there, which leadingInteger uses to detect an absent part.
// Only ASCII digits count.
qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i;
}

// Passes over one sign at most, so "--5" has no digits after its sign and reads as 0.
qsizetype skipSign(QStringView text, qsizetype i)
{
    return i < text.size() && (text[i] == u'-' || text[i] == u'+') ? i + 1 : i;
}

// The longest leading decimal number of the text (after blanks), truncated toward zero and held in
// the 64-bit range; 0 when the text does not begin with a number.
qint64 leadingInteger(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    const qsizetype integerStart = skipSign(text, start);
    const qsizetype integerEnd = skipDigits(text, integerStart);
    qsizetype end = integerEnd;
    // The fraction is passed over only to find an exponent behind it; without one, "12.9" is 12.
    if (end < text.size() && text[end] == u'.')
        end = skipDigits(text, end + 1);
    // Neither side of the dot has a digit, as in "abc", "-" or ".". A text like ".5" goes on,
    // because ".5e1" is 5.
    if (integerEnd == integerStart && end <= integerEnd + 1)
        return 0;

    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        const qsizetype exponentStart = skipSign(text, end + 1);
        const qsizetype exponentEnd = skipDigits(text, exponentStart);
        // An 'e' without digits after it is no exponent: "12e" is read below as 12.
        if (exponentEnd > exponentStart) {
            // The exponent has to be applied before truncating: "1.5e3" is 1500, and "15e-1" is
            // 1.5, so 1.
            const double value = text.mid(start, exponentEnd - start).toDouble();
            // The limits are tested before the cast, since casting a double outside the 64-bit
            // range is undefined. The bound is 2^63, because the largest qint64 has no exact
            // double.
            if (value >= 9223372036854775808.0)
                return std::numeric_limits<qint64>::max();
            if (value <= -9223372036854775808.0)
                return std::numeric_limits<qint64>::min();
            return static_cast<qint64>(value);
        }
    }
    if (integerEnd == integerStart)
        return 0;
    bool ok = false;
    const qint64 value = text.mid(start, integerEnd - start).toLongLong(&ok);
    if (ok)
        return value;
    // What was converted is an optional sign and digits, so only overflow can fail, and the sign
    // picks the limit.
    return text[start] == u'-' ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// Any text other than "OUI", in whatever case, is false, including "1", "true" and " OUI" with its
// blank.
bool toBoolean(const QString& text)
{
    return text.compare(u"OUI", Qt::CaseInsensitive) == 0;
}

// Absent fields stay 0 and those past the third are ignored: "300,-5" gives 255,0,0. Clamping
// comes before the narrowing to int, so a huge number can't wrap round.
QColor toColor(const QString& text)
{
    const auto fields = QStringView(text).split(u',');
    int rgb[3] = {0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < fields.size(); ++i)
        rgb[i] = static_cast<int>(std::clamp<qint64>(leadingInteger(fields[i]), 0, 255));
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Comments and processing instructions beside the root are not counted. OpenXML needs the count
// because the parser accepts several top-level elements.
int rootElements(const pugi::xml_document& doc)
{
    int count = 0;
    for (const auto& node : doc.children()) {
        if (node.type() == pugi::node_element)
            ++count;
    }
    return count;
}

// The library writes its own line ends as line feeds: a carriage return comes from a text, which
// a reader would turn into a line feed unless it is written as a character reference.
struct ByteWriter : pugi::xml_writer
{
    // Grows over several calls, since the library hands over its output in chunks.
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        const QByteArrayView chunk(static_cast<const char*>(data), static_cast<qsizetype>(size));
        // Going byte by byte is right for UTF-8: the value of a carriage return never occurs
        // inside a multi-byte character.
        for (const char c : chunk) {
            if (c == '\r')
                bytes.append("&#13;");
            else
                bytes.append(c);
        }
    }
};

} // namespace

// ---- Writing

bool cvxXML::misuse(cvxError& kept, const QString& what) const
{
    // Each misuse reaches the log, but only the first is kept. The method is const so that the
    // getters can call it with the mutable m_readError.
    qCWarning(lcXml) << what;
    if (kept.isEmpty())
        kept.message = what;
    return false;
}

void cvxXML::CreateXML(const QString& rootName)
{
    m_buildError = {};
    if (!isName(rootName)) {
        misuse(m_buildError, u"invalid element name: " + rootName);
        // Leaving here replaces nothing: a document built earlier stays, with its groups and its
        // level.
        return;
    }
    ledoc = std::make_unique<pugi::xml_document>();
    // Without this node, save would write a declaration that names no encoding.
    auto declaration = ledoc->append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    // The old handles point into the document just released. Emptied, they make noeud() refuse a
    // level that has not been opened in the new one.
    noeuds.fill(pugi::xml_node());
    noeuds[0] = ledoc->append_child(rootName.toUtf8().constData());
    niveau_noeud = 0;
    m_unwritable.clear();
}

bool cvxXML::IsWritableText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            // Steps over the low half of the pair, which the next turn would otherwise take for an
            // unpaired surrogate.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

pugi::xml_node* cvxXML::noeud(qint64 level)
{
    if (level < 0 || level >= static_cast<qint64>(noeuds.size())) {
        misuse(m_buildError, u"nesting level out of range: " + QString::number(level));
        return nullptr;
    }
    // An empty handle converts to false; before CreateXML all eleven are empty.
    if (!noeuds[static_cast<size_t>(level)]) {
        misuse(m_buildError, QStringLiteral("no document being built"));
        return nullptr;
    }
    return &noeuds[static_cast<size_t>(level)];
}

void cvxXML::BeginSubnode(const QString& name)
{
    // The level rises before any check, so a refused group is still balanced by its EndSubnode.
    ++niveau_noeud;
    auto* parent = noeud(niveau_noeud - 1);
    if (!parent)
        return;
    if (!isName(name)) {
        misuse(m_buildError, u"invalid element name: " + name);
        return;
    }
    const auto element = parent->append_child(name.toUtf8().constData());
    // The eleventh nested group is in the document already when its level is found full.
    if (niveau_noeud >= static_cast<qint64>(noeuds.size())) {
        // Level 11 has no slot, so noeud() refuses whatever is added there until the matching
        // EndSubnode.
        misuse(m_buildError, u"nesting level out of range: " + QString::number(niveau_noeud));
        return;
    }
    // The slot may still hold an earlier group closed at this level. That group stays in the
    // document; only the handle moves on.
    noeuds[static_cast<size_t>(niveau_noeud)] = element;
}

void cvxXML::EndSubnode()
{
    // Nothing is checked here: a level that drops below 0 is kept as a misuse by the next call
    // that adds something.
    --niveau_noeud;
}

void cvxXML::AddNodeValue(const QString& name, const QString& text)
{
    auto* current = noeud(niveau_noeud);
    if (!current)
        return;
    if (!isName(name)) {
        misuse(m_buildError, u"invalid element name: " + name);
        return;
    }
    // The leaf is added all the same and WriteXML refuses the document later; the first such name
    // is the one it reports.
    if (m_unwritable.isEmpty() && !IsWritableText(text))
        m_unwritable = name;
    // An empty text reads back as missing, so its getter then gives the default.
    current->append_child(name.toUtf8().constData())
        .append_child(pugi::node_pcdata)
        .set_value(text.toUtf8().constData());
}

void cvxXML::AddNodeBooleanValue(const QString& name, const QVariant& value)
{
    AddNodeValue(name, value.toBool() ? QStringLiteral("OUI") : QStringLiteral("NON"));
}

// Alpha is not stored: a half-transparent red is written "255,0,0" and reads back opaque.
void cvxXML::AddNodeColorValue(const QString& name, const QVariant& value)
{
    const auto color = value.value<QColor>();
    AddNodeValue(name, QString::number(color.red()) + u',' + QString::number(color.green()) + u',' +
                           QString::number(color.blue()));
}

// A value that can't be converted is written as "0", so it reads back as 0 and not as the getter's
// default.
void cvxXML::AddNodeIntegerValue(const QString& name, const QVariant& value)
{
    AddNodeValue(name, QString::number(value.toLongLong()));
}

void cvxXML::AddNodeStringValue(const QString& name, const QVariant& value)
{
    AddNodeValue(name, value.toString());
}

bool cvxXML::WriteXML(const QString& file)
{
    // lastWriteError is left alone here and may still describe an earlier failure.
    if (file.isEmpty())
        return false;
    if (!ledoc) {
        lastWriteError = {QFileDevice::UnspecifiedError, {}, {}, QStringLiteral("no document being built")};
        return misuse(m_buildError, lastWriteError.detail);
    }
    // Refusing before anything is serialized leaves the file on disk untouched.
    if (!m_unwritable.isEmpty()) {
        lastWriteError = {QFileDevice::WriteError,
                          {},
                          {},
                          QStringLiteral("The value of '%1' holds a character that can't be saved").arg(m_unwritable)};
        qCWarning(lcXml) << "writing" << file << "refused:" << lastWriteError.detail;
        return false;
    }
    // The whole document is serialized in memory first, so the file is handed over in one piece.
    // m_buildError is not consulted: a document with a refused call is written too, and the caller
    // learns of it from buildError().
    ByteWriter out;
    ledoc->save(out, "  ", pugi::format_indent, pugi::encoding_utf8);

    if (const cvxError erreur = cvxFichierDeTravail::Ecrire(file, out.bytes)) {
        lastWriteError = erreur;
        qCWarning(lcXml) << "writing" << file << "failed:" << lastWriteError.text();
        return false;
    }
    return true;
}

// ---- Reading

bool cvxXML::OpenXML(const QString& file)
{
    // Both are cleared before any check, so even after a failed open readError tells only of later
    // reads.
    m_openError = {};
    m_readError = {};
    if (file.isEmpty()) {
        m_openError.kind = OpenError::Kind::NoFile;
        m_openError.message = QStringLiteral("Fichier XML non spécifié");
        return false;
    }

    // The message carries the bare file name and the code, as in "films.xml(5)"; the full path and
    // the detail go to the logging category.
    const auto fail = [this, &file](OpenError::Kind kind, qint64 code, const QString& detail) {
        m_openError.kind = kind;
        m_openError.code = code;
        m_openError.message = QStringLiteral("Erreur à l'ouverture de ") + QFileInfo(file).fileName() + u'(' +
                              QString::number(code) + u')';
        m_openError.detail = detail;
        cvxSystemLog::error(m_openError.message);
        qCWarning(lcXml) << "reading" << file << "failed:" << detail;
        return false;
    };

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(OpenError::Kind::Unreadable, in.error(), in.errorString());
    const QByteArray bytes = in.readAll();
    // readAll returns what it could get without signalling a failure; unchecked, a file cut short
    // would go to the parser.
    if (in.error() != QFileDevice::NoError)
        return fail(OpenError::Kind::Unreadable, in.error(), in.errorString());

    // The document's own declaration names its encoding.
    QByteArray utf8;
    QString problem;
    const pugi::xml_encoding encoding = readableBytes(bytes, &utf8, &problem);
    // The previous document is given up only here, once the file has been read; the returns above
    // keep it.
    xDoc = std::make_unique<pugi::xml_document>();
    const QByteArray& text = encoding == pugi::encoding_utf8 ? utf8 : bytes;
    if (problem.isEmpty()) {
        // load_buffer works on its own copy, so the tree outlives the local buffers.
        const auto parsed =
            xDoc->load_buffer(text.constData(), static_cast<size_t>(text.size()), kParseOptions, encoding);
        if (!parsed)
            problem =
                QString::fromUtf8(parsed.description()) + QStringLiteral(" at byte ") + QString::number(parsed.offset);
        else if (rootElements(*xDoc) != 1)
            problem = QStringLiteral("the document must have exactly one root element");
    }
    if (!problem.isEmpty()) {
        // A failed parse can leave part of a tree. Emptied but not released, the document makes
        // later reads find nothing, rather than report that none was loaded.
        xDoc->reset();
        // The file was read without error, so the code is 0 and the kind carries the reason.
        return fail(OpenError::Kind::Malformed, in.error(), problem);
    }
    return true;
}

const pugi::xml_document* cvxXML::readDocument() const
{
    if (!xDoc) {
        misuse(m_readError, QStringLiteral("no XML document loaded"));
        return nullptr;
    }
    return xDoc.get();
}

std::optional<pugi::xpath_node_set> cvxXML::blocMatches(const QString& blocName, qint64 blocIndex,
                                                        const QString& path) const
{
    const auto* doc = readDocument();
    // A bad name yields nothing without being kept as a misuse, unlike a block index out of range.
    if (!doc || !isNamePath(blocName) || !isNamePath(path))
        return std::nullopt;
    // The query asks for a parent element, so the root is never a block. Blocks are numbered
    // through the whole document: one under each of two parents are 0 and 1.
    const auto blocs = select(*doc, u"//*/" + blocName);
    if (blocIndex < 0 || blocIndex >= static_cast<qint64>(blocs.size())) {
        misuse(m_readError, u"block " + QString::number(blocIndex) + u" of " + blocName + u" not found");
        return std::nullopt;
    }
    // The path starts at the block's own node, so a single name selects its direct children, not
    // deeper ones.
    return select(blocs[static_cast<size_t>(blocIndex)].node(), path);
}

qint64 cvxXML::CountSubnode(const QString& name, const QString& parent) const
{
    const auto* doc = readDocument();
    if (!doc || !isNamePath(name) || !isNamePath(parent))
        return 0;
    // Here the parent may be the root. Children of all parents of that name are counted together,
    // including empty ones that a getter would treat as missing.
    return static_cast<qint64>(select(*doc, u"//" + parent + u'/' + name).size());
}

qint64 cvxXML::CountSubnodeBloc(const QString& blocName, const QString& name, qint64 blocIndex) const
{
    const auto found = blocMatches(blocName, blocIndex, name);
    // 0 can mean an empty selection or no such block; in the second case blocMatches has kept the
    // misuse.
    return found ? static_cast<qint64>(found->size()) : 0;
}

std::optional<QString> cvxXML::GetNodeValue(const QString& name) const
{
    const auto* doc = readDocument();
    if (!doc || !isNamePath(name))
        return std::nullopt;
    return firstText(select(*doc, u"//*/" + name));
}

std::optional<QString> cvxXML::GetNodeValueIndexed(const QString& name, qint64 index, const QString& parent) const
{
    const auto* doc = readDocument();
    if (!doc || !isNamePath(name) || !isNamePath(parent))
        return std::nullopt;
    // The position counts within each parent: if the first parent has one such child and the
    // second has two, index 2 gives the second parent's. An index that fits no parent, such as 0,
    // gives nothing and keeps no misuse.
    return firstText(select(*doc, u"//" + parent + u'/' + name + u'[' + QString::number(index) + u']'));
}

std::optional<QString> cvxXML::GetSubnodeValue(qint64 blocIndex, const QString& blocName, const QString& path) const
{
    const auto found = blocMatches(blocName, blocIndex, path);
    return found ? firstText(*found) : std::nullopt;
}

std::optional<QString> cvxXML::GetSubnodeBlocValue(qint64 index, const QString& blocName, const QString& name,
                                                   qint64 blocIndex) const
{
    const auto found = blocMatches(blocName, blocIndex, name);
    // An index past the elements found just reads as missing; only a missing block is kept as a
    // misuse.
    if (!found || index < 0 || index >= static_cast<qint64>(found->size()))
        return std::nullopt;
    return textOf((*found)[static_cast<size_t>(index)].node());
}

std::optional<QString> cvxXML::GetSubnodeBlocAttribute(qint64 index, const QString& blocName, const QString& name,
                                                       const QString& attributeName, qint64 blocIndex) const
{
    const auto found = blocMatches(blocName, blocIndex, name);
    // No element at all is an ordinary absence. Once there are some, an index outside them is a
    // misuse: with two elements, index 2 is kept.
    if (!found || found->empty())
        return std::nullopt;
    if (index < 0 || index >= static_cast<qint64>(found->size())) {
        misuse(m_readError, u"element " + QString::number(index) + u" of " + name + u" not found");
        return std::nullopt;
    }
    const auto element = (*found)[static_cast<size_t>(index)].node();
    QString value = QString::fromUtf8(element.attribute(attributeName.toUtf8().constData()).value());
    // pugixml gives an empty value for an attribute that isn't there, so absent and empty read the
    // same.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString cvxXML::GetMovieValue(const QString& moviePath, const QString& name, qint64 index) const
{
    const auto* doc = readDocument();
    if (!doc || !isNamePath(name))
        return {};
    // moviePath enters the query unchecked, which holds because both callers pass fixed text
    // ending in '/'; a path read from a file would need isNamePath first.
    const auto found = select(*doc, moviePath + name + u'[' + QString::number(index) + u']');
    if (found.empty()) {
        misuse(m_readError, u"no " + name + u" element at position " + QString::number(index));
        return {};
    }
    // An element that is there without text gives an empty string and keeps no misuse.
    return textOf(found.first().node()).value_or(QString());
}

bool cvxXML::GetNodeBooleanValue(const QString& name, bool defaultValue) const
{
    const auto text = GetNodeValue(name);
    // The default stands in for a missing text only; an unknown word such as "abc" is false even
    // when the default is true.
    return text ? toBoolean(*text) : defaultValue;
}

QColor cvxXML::GetNodeColorValue(const QString& name, const QColor& defaultValue) const
{
    const auto text = GetNodeValue(name);
    return text ? toColor(*text) : defaultValue;
}

qint64 cvxXML::GetNodeIntegerValue(const QString& name, qint64 defaultValue) const
{
    const auto text = GetNodeValue(name);
    // A text that is no number gives 0, not the default.
    return text ? leadingInteger(*text) : defaultValue;
}

QString cvxXML::GetNodeStringValue(const QString& name, const QString& defaultValue) const
{
    return GetNodeValue(name).value_or(defaultValue);
}

QString cvxXML::GetNodeStringValueIndexed(const QString& name, qint64 index, const QString& defaultValue,
                                          const QString& parent) const
{
    return GetNodeValueIndexed(name, index, parent).value_or(defaultValue);
}

bool cvxXML::GetSubnodeBlocBooleanValue(qint64 index, const QString& blocName, const QString& name,
                                        bool defaultValue) const
{
    // The block is fixed at 0, so a document without such a block keeps a readError besides giving
    // the default.
    const auto text = GetSubnodeBlocValue(index, blocName, name, 0);
    return text ? toBoolean(*text) : defaultValue;
}

QColor cvxXML::GetSubnodeBlocColorValue(qint64 index, const QString& blocName, const QString& name,
                                        const QColor& defaultValue) const
{
    const auto text = GetSubnodeBlocValue(index, blocName, name, 0);
    return text ? toColor(*text) : defaultValue;
}

qint64 cvxXML::GetSubnodeBlocIntegerValue(qint64 index, const QString& blocName, const QString& name,
                                          qint64 defaultValue) const
{
    const auto text = GetSubnodeBlocValue(index, blocName, name, 0);
    return text ? leadingInteger(*text) : defaultValue;
}

QString cvxXML::GetSubnodeBlocStringValue(qint64 index, const QString& blocName, const QString& name,
                                          const QString& defaultValue) const
{
    return GetSubnodeBlocValue(index, blocName, name, 0).value_or(defaultValue);
}

bool cvxXML::GetSubnodeBooleanValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                    bool defaultValue) const
{
    // Here the index picks the block and the first match of the path is taken; in the Bloc getters
    // it picks the element.
    const auto text = GetSubnodeValue(blocIndex, blocName, path);
    return text ? toBoolean(*text) : defaultValue;
}

QColor cvxXML::GetSubnodeColorValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                    const QColor& defaultValue) const
{
    const auto text = GetSubnodeValue(blocIndex, blocName, path);
    return text ? toColor(*text) : defaultValue;
}

QString cvxXML::GetSubnodeIndexedBlocStringAttribute(qint64 index, const QString& blocName, const QString& name,
                                                     qint64 blocIndex, const QString& attributeName,
                                                     const QString& defaultValue) const
{
    return GetSubnodeBlocAttribute(index, blocName, name, attributeName, blocIndex).value_or(defaultValue);
}

QString cvxXML::GetSubnodeIndexedBlocStringValue(qint64 index, const QString& blocName, const QString& name,
                                                 qint64 blocIndex, const QString& defaultValue) const
{
    // Unlike GetSubnodeBlocStringValue, this takes the block from the caller, so elements of later
    // blocks can be reached.
    return GetSubnodeBlocValue(index, blocName, name, blocIndex).value_or(defaultValue);
}

qint64 cvxXML::GetSubnodeIntegerValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                      qint64 defaultValue) const
{
    const auto text = GetSubnodeValue(blocIndex, blocName, path);
    return text ? leadingInteger(*text) : defaultValue;
}

QString cvxXML::GetSubnodeStringValue(qint64 blocIndex, const QString& blocName, const QString& path,
                                      const QString& defaultValue) const
{
    return GetSubnodeValue(blocIndex, blocName, path).value_or(defaultValue);
}

QString cvxXML::GetSubnodeStringValueIndexed(const QString& name, qint64 index) const
{
    // Matches a movie element at any depth, the root included.
    return GetMovieValue(QStringLiteral("//movie/"), name, index);
}

QString cvxXML::GetSubnodeStringValueIndexed1(const QString& name, qint64 index) const
{
    // Matches only a movie directly inside a movies element, so a document whose root is movie
    // gives a readError here.
    return GetMovieValue(QStringLiteral("//movies/movie/"), name, index);
}
