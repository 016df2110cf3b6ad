/*
 * Turns values into the text the export files carry: escaped XML, quoted CSV fields, prices and
 * encoded lines. The XML and CSV paths work in two steps: a quick scan asks whether a value needs
 * any change, and only a value that does goes through the slower rewriting. The forms that append
 * write straight at the end of the caller's buffer and leave what it already holds alone. Encoding
 * is a separate last step on a whole line, because fields are built as UTF-16. Nothing is kept
 * between calls; the tables are constant.
 */
#include "cvxExportText.h"

#include "CommunConversions.h"
#include "CommunTextes.h"
#include "CommunValeurs.h"
#include "lsCommuns.h"

#include <QDir>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cvxExportText {

namespace {

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Windows code page 1252, bytes 0x80 to 0x9F (0 where the code page has no character); the
// rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte is the place in the table plus first: U+20AC stands at index 0 of kWindows1252 and
// gives 0x80, but at index 91 of kMacRoman and gives 0xDB. The test on 0 keeps a hole of the table
// from matching a NUL. A character that is not found gives "?".
template <size_t N> char lookup(const std::array<char16_t, N>& table, char16_t c, int first)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == c && c != 0)
            return char(first + int(i));
    return '?';
}

// Each character gives exactly one byte, so reserving the line's size is enough. ASCII passes as
// it is whatever the page. macRoman is tested before windows, and with both false the line is
// written as Latin-1.
QByteArray encodeSingleByte(const QString& line, bool macRoman, bool windows)
{
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        // A surrogate pair is one character to the reader, so it gives one "?" and not two. A lone
        // surrogate is not caught here and ends as "?" in the branches below.
        if (QChar::isHighSurrogate(c) && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the 16-bit plane
            out.append('?');
        } else if (c < 0x80) {
            out.append(char(c));
        } else if (macRoman) {
            out.append(lookup(kMacRoman, c, 0x80));
        } else if (windows && (c < 0xA0 || c > 0xFF)) {
            // U+00A0 to U+00FF skip the table, since the page equals Latin-1 there. U+0080 to
            // U+009F do go through it: the control U+0081 is not in the table and becomes "?"
            // rather than byte 0x81.
            out.append(lookup(kWindows1252, c, 0x80));
        } else if (c >= 0xA0 && c <= 0xFF) {
            out.append(char(c));
        } else {
            out.append('?');
        }
    }
    return out;
}

// Judges a whole code point. echapper copies surrogate pairs before it asks, so from there only
// single 16-bit units arrive: U+0001 and U+FFFE are refused, tab and LF pass.
bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Stricter than allowedInXml on purpose of speed alone: tab, LF and surrogates are turned down
// here though echapper may keep them unchanged. A wrong "no" only costs time; a wrong "yes" would
// put a raw character in the file.
bool xmlSimple(char16_t u)
{
    return u >= 0x20 && u != u'&' && u != u'<' && u != u'>' && (u < 0xD800 || (u > 0xDFFF && u < 0xFFFE));
}

// Whether a text holds nothing to escape or leave out. Eight characters are looked at at once; a
// run that holds one of them, or anything from U+D800 on, is looked at character by character.
bool xmlSimple(const QString& text)
{
    const char16_t* c = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // SSE2 compares signed: with the top bit flipped, the signed order is the unsigned one.
    const __m128i haut = _mm_set1_epi16(short(0x8000));
    // U+0041 flipped is -32703, above this limit of -32736, so it is no control; U+E000 flipped is
    // 24576, above the surrogate limit of 22527, so it stops the run.
    const __m128i controle = _mm_set1_epi16(short(0x20 ^ 0x8000));
    const __m128i surrogats = _mm_set1_epi16(short(0xD7FF ^ 0x8000));
    const __m128i et = _mm_set1_epi16(u'&');
    const __m128i inf = _mm_set1_epi16(u'<');
    const __m128i sup = _mm_set1_epi16(u'>');
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i signe = _mm_xor_si128(x, haut);
        const __m128i a = _mm_or_si128(_mm_cmplt_epi16(signe, controle), _mm_cmpgt_epi16(signe, surrogats));
        const __m128i b =
            _mm_or_si128(_mm_cmpeq_epi16(x, et), _mm_or_si128(_mm_cmpeq_epi16(x, inf), _mm_cmpeq_epi16(x, sup)));
        // A hit is not yet an answer: U+E000 stops the run but is simple. i stays at the start of
        // the run, and the loop below judges it and all that follows.
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0)
            break;
    }
#endif
    // Takes the last characters short of eight, the rest after a stopped run, or the whole text
    // without SSE2. An empty text is simple.
    for (; i < n; ++i)
        if (!xmlSimple(c[i]))
            return false;
    return true;
}

// Whether a text holds none of four characters, eight characters looked at at once.
bool sansAucun(const QString& text, const char16_t (&quatre)[4])
{
    const char16_t* c = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi16(short(quatre[0]));
    const __m128i b = _mm_set1_epi16(short(quatre[1]));
    const __m128i d = _mm_set1_epi16(short(quatre[2]));
    const __m128i e = _mm_set1_epi16(short(quatre[3]));
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i trouve = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, a), _mm_cmpeq_epi16(x, b)),
                                            _mm_or_si128(_mm_cmpeq_epi16(x, d), _mm_cmpeq_epi16(x, e)));
        // Equality does not depend on the sign, so nothing is flipped here, and a hit is final:
        // there is no need to look at the run again.
        if (_mm_movemask_epi8(trouve) != 0)
            return false;
    }
#endif
    for (; i < n; ++i)
        if (c[i] == quatre[0] || c[i] == quatre[1] || c[i] == quatre[2] || c[i] == quatre[3])
            return false;
    return true;
}

// The escaping itself, for a text xmlSimple turned down.
void echapper(QString& out, const QString& text)
{
    // The 16 extra places cover a few escapes; with more of them the string grows by itself.
    out.reserve(out.size() + text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        char32_t c = ch.unicode();
        // Both halves are copied together and ++i steps over the second. Taken alone, each half
        // would be dropped by the test below.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(ch);
            out.append(text.at(++i));
            continue;
        }
        // What is refused vanishes without a mark: "a", U+0001, "b" gives "ab".
        if (ch.isSurrogate() || !allowedInXml(c))
            continue;
        switch (c) {
        case u'&':
            out.append(QLatin1String("&amp;"));
            break;
        case u'<':
            out.append(QLatin1String("&lt;"));
            break;
        case u'>':
            out.append(QLatin1String("&gt;"));
            break;
        case u'\r':
            out.append(QLatin1String("&#13;"));
            break;
        default:
            out.append(ch);
        }
    }
}

} // namespace

void AjouterXmlUtf8(QByteArray& out, const QString& text)
{
    if (text.isEmpty())
        return;
    // Most values hold nothing to escape: encoded straight into the output, with no text made.
    const bool simple = xmlSimple(text);
    QString echappe;
    if (!simple)
        echapper(echappe, text);
    // The view only points at text or echappe, so echappe has to live until the encoding is done;
    // that is why it is declared outside the test.
    const QStringView vue = simple ? QStringView(text) : QStringView(echappe);
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype debut = out.size();
    // requiredSpace is an upper bound, not the real length. The array is first made large enough
    // for the worst case, then cut back to where the encoder stopped; without the cut, unwritten
    // bytes would stay at the end.
    out.resize(debut + utf8.requiredSpace(vue.size()));
    char* fin = utf8.appendToBuffer(out.data() + debut, vue);
    out.truncate(fin - out.constData());
}

void AjouterXmlText(QString& out, const QString& text)
{
    // Most values hold nothing to escape or leave out: they are added as they are.
    if (xmlSimple(text))
        out += text;
    else
        echapper(out, text);
}

// A simple text is returned as it is and shares its characters with the argument.
QString XmlText(const QString& text)
{
    if (xmlSimple(text))
        return text;
    QString out;
    echapper(out, text);
    return out;
}

// The point is fixed so that XML does not follow the locale. CSV prices pass here too and get
// their own separator afterwards, through kind 3 of AjouterChampCSV.
QString Prix(double value)
{
    return Commun::DecimaleAffichee(value, QStringLiteral("."));
}

void AjouterChampCSV(QString& ligne, const QString& value, qint64 kind, const QString& separateurDecimal)
{
    // Most fields hold nothing to change: quoted as they are, without a copy.
    if (kind != 3) {
        const bool lignes = kind == 1 || kind == 2;
        // Has to name every character that the replacements below change for this kind, or such a
        // value would leave by the short way unchanged. The quote fills the places a kind does not
        // need. Kind 1 leaves CR out, as a CR may stay.
        const char16_t changes[] = {u'"', u'\f', lignes ? u'\n' : u'"', kind == 2 ? u'\r' : u'"'};
        if (sansAucun(value, changes)) {
            ligne += u'"';
            ligne += value;
            ligne += u'"';
            return;
        }
    }
    QString v = value;
    // Doubled before the outer quotes are added, which must stay single: a"b becomes "a""b". The
    // field separator needs no care, since every field is quoted.
    v.replace(u'"', QLatin1String("\"\""));
    v.replace(u'\f', u' ');
    switch (kind) {
    case 1:
        v = Commun::LignesCR(v);
        break;
    case 2:
        // LF is made CR first, so that one replacement then serves both: "A", LF, "B" gives "A,
        // B".
        v = Commun::LignesCR(v);
        v.replace(u'\r', QLatin1String(", "));
        break;
    case 3:
        v = Commun::ConversionDecimale(v, QStringLiteral("SQL2LOC"), separateurDecimal);
        break;
    default:
        break;
    }
    ligne += u'"';
    ligne += v;
    ligne += u'"';
}

// separateurDecimal is read for kind 3 only, so callers with other kinds pass an empty one.
QString DB2CSV(const QString& value, qint64 kind, const QString& separateurDecimal)
{
    QString champ;
    AjouterChampCSV(champ, value, kind, separateurDecimal);
    return champ;
}

// The names are compared exactly, case included. "UTF8" has no test of its own and reaches the
// last line like an unknown name; no byte order mark is added.
QByteArray Encode(const QString& line, const QString& encodage)
{
    if (encodage == u"MacRoman")
        return encodeSingleByte(line, true, false);
    if (encodage == u"ISOLatin1")
        return encodeSingleByte(line, false, false);
    if (encodage == u"WindowsANSI")
        return encodeSingleByte(line, false, true);
    return line.toUtf8();
}

// The reason goes in twice, within the message and alone. When it is empty the message ends after
// the path, with no empty brackets.
cvxError Impossible(const QString& chemin, const QString& raison)
{
    QString texte = Commun::LibelleDynamique(lsCommuns::kImpossibleDEnregistrer(), QDir::toNativeSeparators(chemin));
    if (!raison.isEmpty())
        texte += QLatin1String(" (") + raison + u')';
    return {0, {}, texte, raison};
}

} // namespace cvxExportText
