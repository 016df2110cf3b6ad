/*
 * Holds the records an import read fills and the conversions that feed them. A Film finds a
 * column's position through FilmKeyIndex() and keeps its UTF-8 bytes in one shared buffer; names
 * outside the fixed columns go to a side dictionary. Field bytes become text through Decode() or
 * TextOfUtf8(). Posters become a Thumb, either with its pixels, by way of ThumbnailAsIs() or an
 * assigned picture, or pending with its size alone. A null Thumb means no picture, so the code
 * here keeps null, pending and filled apart.
 */
#include "cvxImportData.h"

#include "CommunImages.h"
#include "cvxPosterCodec.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace cvxImport {

namespace {

// 72 dots per inch, as the program's scaled pictures carry it.
constexpr int kDotsPerMeter72 = 2835;

} // namespace

// The position in this array is the column's identity: Film's offsets and lengths are indexed by
// it, and the CSV reader relies on fixed places, such as 10 and 11 for lists of people and 24 and
// 29 for prices. Moving or inserting a name means changing those too, along with kFilmKeyCount.
const std::array<QString, kFilmKeyCount>& FilmKeys()
{
    static const std::array<QString, kFilmKeyCount> keys = {
        QStringLiteral("ID"),
        QStringLiteral("DateHeureMAJ"),
        QStringLiteral("TitreVF"),
        QStringLiteral("TitreVO"),
        QStringLiteral("Genre"),
        QStringLiteral("Pays"),
        QStringLiteral("Annee"),
        QStringLiteral("Duree"),
        QStringLiteral("Note"),
        QStringLiteral("Synopsis"),
        QStringLiteral("Acteurs"),
        QStringLiteral("Realisateurs"),
        QStringLiteral("Commentaires"),
        QStringLiteral("Support"),
        QStringLiteral("NombreSupport"),
        QStringLiteral("Edition"),
        QStringLiteral("Zone"),
        QStringLiteral("Langues"),
        QStringLiteral("SousTitres"),
        QStringLiteral("Audio"),
        QStringLiteral("Bonus"),
        QStringLiteral("EntreeType"),
        QStringLiteral("EntreeSource"),
        QStringLiteral("EntreeDate"),
        QStringLiteral("EntreePrix"),
        QStringLiteral("Sortie"),
        QStringLiteral("SortieType"),
        QStringLiteral("SortieDestinataire"),
        QStringLiteral("SortieDate"),
        QStringLiteral("SortiePrix"),
        QStringLiteral("PretEnCours"),
        QStringLiteral("FilmVu"),
        QStringLiteral("Reference"),
        QStringLiteral("BAType"),
        QStringLiteral("BAChemin"),
        QStringLiteral("MediaType"),
        QStringLiteral("MediaChemin"),
    };
    return keys;
}

// Goes through a hash built once, on the first call. The match is exact, case included.
int FilmKeyIndex(const QString& key)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < kFilmKeyCount; ++i)
            h.insert(FilmKeys()[static_cast<size_t>(i)], i);
        return h;
    }();
    return index.value(key, -1);
}

// Compares bytes, so a key straight from a file needs no QString made for it.
int FilmKeyIndex(QLatin1StringView key)
{
    // Latin-1 loses nothing here, as the column names are plain ASCII.
    static const std::array<QByteArray, kFilmKeyCount> latin1 = [] {
        std::array<QByteArray, kFilmKeyCount> a;
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = FilmKeys()[i].toLatin1();
        return a;
    }();
    // Files list the columns in order mostly: the one after the last found is tried first.
    static thread_local int next = 0;
    const QByteArrayView bytes(key.data(), key.size());
    // After "Genre", at 4, next is 5 and "Pays" is found with one comparison. After the last
    // column next is 37, one past the end, hence the range test before the array is read. The hint
    // is kept per thread, so threads reading different files don't disturb each other's.
    if (next < kFilmKeyCount && latin1[size_t(next)] == bytes)
        return next++;
    // A column skipped or out of order costs a scan from the start, which then sets the hint
    // again. An unknown key leaves the hint where it was.
    for (int i = 0; i < kFilmKeyCount; ++i)
        if (latin1[size_t(i)] == bytes) {
            next = i + 1;
            return i;
        }
    return -1;
}

// Compares the names one by one, which spares the QString that a lookup in the hash would need.
int FilmKeyIndex(QStringView key)
{
    const auto& keys = FilmKeys();
    for (int i = 0; i < kFilmKeyCount; ++i)
        if (keys[size_t(i)] == key)
            return i;
    return -1;
}

// The index must lie between 0 and 36; it isn't checked. An absent column gives a null text, while
// a column present with no bytes gives an empty one.
QString Film::column(int index) const
{
    const auto i = static_cast<size_t>(index);
    if (m_length[i] == kAbsent)
        return {};
    return TextOfUtf8(QByteArrayView(m_text.constData() + m_offset[i], qsizetype(m_length[i])));
}

bool Film::contains(const QString& key) const
{
    const int i = FilmKeyIndex(key);
    return i >= 0 ? hasColumn(i) : m_other.contains(key);
}

// The default stands in only for a missing key: a column that is present but empty returns its
// empty text.
QString Film::value(const QString& key, const QString& defaultValue) const
{
    const int i = FilmKeyIndex(key);
    if (i < 0)
        return m_other.value(key, defaultValue);
    return hasColumn(i) ? column(i) : defaultValue;
}

void Film::insert(QStringView key, QStringView value)
{
    const int i = FilmKeyIndex(key);
    if (i < 0) {
        m_other.insert(key.toString(), value.toString());
        return;
    }
    setColumn(i, value);
}

void Film::insert(const QString& key, const QString& value)
{
    const int i = FilmKeyIndex(key);
    if (i < 0) {
        m_other.insert(key, value);
        return;
    }
    setColumn(i, value);
}

void Film::insertUtf8(QLatin1StringView key, QByteArrayView value)
{
    const int i = FilmKeyIndex(key);
    if (i < 0) {
        m_other.insert(QString(key), TextOfUtf8(value));
        return;
    }
    setColumnUtf8(i, value);
}

void Film::setColumn(int i, QStringView value)
{
    // The temporary UTF-8 bytes live until the call returns, long enough for the view on them to
    // be copied.
    setColumnUtf8(i, value.toUtf8());
}

void Film::setColumnUtf8(int i, QByteArrayView bytes)
{
    // The offset is the buffer's size before the append, so it must be taken first. With 10 bytes
    // held, "1999" gets offset 10 and length 4, and the buffer ends at 14. A replaced value's old
    // bytes stay in the buffer, no longer pointed to. A null value gets length 0, which is
    // present, unlike kAbsent.
    m_offset[static_cast<size_t>(i)] = static_cast<quint32>(m_text.size());
    m_length[static_cast<size_t>(i)] = static_cast<quint32>(bytes.size());
    // Grown by exactly the value: left to grow by itself, the buffer keeps a third of its room
    // unused, 20 MB over 50,000 films.
    m_text.reserve(m_text.size() + bytes.size());
    m_text.append(bytes);
}

// A column is only marked absent: its bytes stay in the buffer, since taking them out would shift
// the offsets of those after them.
void Film::remove(const QString& key)
{
    const int i = FilmKeyIndex(key);
    if (i < 0)
        m_other.remove(key);
    else
        m_length[static_cast<size_t>(i)] = kAbsent;
}

Thumb& Thumb::operator=(const QImage& picture)
{
    // Emptied first, so that a null picture, or one with a side too long for the 16-bit sizes,
    // leaves a null thumbnail rather than the former one.
    m_pixels.clear();
    m_width = m_height = 0;
    if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        return *this;
    const QImage pixels =
        picture.format() == QImage::Format_RGB16 ? picture : picture.convertToFormat(QImage::Format_RGB16);
    // Two bytes a pixel, without the padding QImage adds to align its lines on 4 bytes: 45 pixels
    // take 90 bytes here and 92 there. That is why the lines are copied one at a time and not as
    // one block.
    const qsizetype line = qsizetype(pixels.width()) * 2;
    m_pixels.reserve(line * pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        m_pixels.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), line);
    // Set after the pixels: a width without pixels means pending, which an allocation that throws
    // midway must not leave behind.
    m_width = quint16(pixels.width());
    m_height = quint16(pixels.height());
    return *this;
}

// A size that is empty or too large gives a null thumbnail, which PosterFolder::FindThumbnail()
// takes as a sign to try the next file.
Thumb Thumb::Pending(QSize size)
{
    Thumb thumb;
    if (size.width() > 0 && size.height() > 0 && size.width() <= 0xFFFF && size.height() <= 0xFFFF) {
        thumb.m_width = quint16(size.width());
        thumb.m_height = quint16(size.height());
    }
    return thumb;
}

QImage Thumb::image() const
{
    if (isNull() || isPending())
        return {};
    QImage picture(m_width, m_height, QImage::Format_RGB16);
    const qsizetype line = qsizetype(m_width) * 2;
    // Each line goes to where QImage places it, since its lines may be longer than the ones kept.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(picture.scanLine(y), m_pixels.constData() + y * line, size_t(line));
    // 72 dots per inch is 72 / 0.0254 = 2834.6 dots per meter, rounded to 2835.
    picture.setDotsPerMeterX(kDotsPerMeter72);
    picture.setDotsPerMeterY(kDotsPerMeter72);
    return picture;
}

qint64 Data::LoanCount(const Film& film) const
{
    // Without the ID test, a film that has no ID would be given an empty one, and with it the
    // loans too short to name their film, which the CSV reader files under the empty ID.
    if (!EmpruntsImport || !film.contains(QStringLiteral("ID")))
        return 0;
    const auto it = EmpruntsImport->constFind(film.value(QStringLiteral("ID")));
    return it == EmpruntsImport->cend() ? 0 : it->size();
}

namespace {

// Bytes 0x80 to 0xFF. Windows-1252 leaves five bytes undefined; they read as the C1 controls, as
// Windows itself maps them.
constexpr char16_t kWindows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Bytes 0x80 to 0xFF of Mac OS Roman, at index byte - 0x80. The same byte differs between the two
// tables: 0x8E is U+00E9 here and U+017D in Windows-1252.
constexpr char16_t kMacRoman[128] = {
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

// One byte gives exactly one character, so the text's length is known at the start and each
// uninitialized place gets written.
QString decodeTable(const QByteArray& bytes, const char16_t (&high)[128])
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // char may be signed: without the cast, 0xE9 would be negative, pass the test below 0x80
        // and miss the table.
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return text;
}

} // namespace

QString TextOfUtf8(QByteArrayView utf8)
{
    // Keeps a null value apart from an empty one, as insertUtf8() promises for keys other than the
    // columns.
    if (!utf8.data())
        return {};
    // QString::fromUtf8() would drop it.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom).decode(utf8);
    return QString::fromUtf8(utf8);
}

QString Decode(const QByteArray& bytes, const QString& encoding)
{
    // Unlike TextOfUtf8(), this drops a byte-order mark at the start of the field. The names are
    // compared exactly; the CSV readers also pass "UTF8" when the file itself proved to be
    // Unicode, whatever the user chose.
    if (encoding == QLatin1String("UTF8"))
        return QString::fromUtf8(bytes);
    if (encoding == QLatin1String("WindowsANSI"))
        return decodeTable(bytes, kWindows1252);
    if (encoding == QLatin1String("MacRoman"))
        return decodeTable(bytes, kMacRoman);
    // Serves "ISOLatin1" and any unknown name: each byte becomes the character of the same value,
    // so no input fails.
    return QString::fromLatin1(bytes);
}

// The longer side sets the factor and both sides are cut to whole pixels, never rounded up: 450 x
// 900 has factor 20 and gives 22 x 45. A picture under 45 pixels has a factor below 1 and is
// enlarged.
QSize ThumbnailSize(QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    // The scaling of Commun::ModifierEchelleImage.
    const double factor = std::max(picture.width() / 45.0, picture.height() / 45.0);
    // A side the scaling takes below a pixel keeps one: a poster far longer than it is wide is a
    // poster all the same, and its film is imported with it or told why not.
    const double width = std::max(1.0, std::trunc(picture.width() / factor));
    // The floor of one pixel shows in a 9 x 900 picture: 9 / 20 = 0.45 is cut to 0, then raised to
    // 1, for a result of 1 x 45.
    const double height = std::max(1.0, std::trunc(picture.height() / factor));
    return {int(width), int(height)};
}

Thumb Thumbnail(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // Not through Commun::ModifierEchelleImage: setting the source's resolution would copy a
    // picture the caller still shares, a whole poster for each thumbnail.
    const QSize size = ThumbnailSize(picture.size());
    if (size.isEmpty())
        return {};
    // A picture already at its size isn't resampled; ThumbnailAsIs() still handles its
    // transparency and pixel format.
    if (picture.size() == size)
        return ThumbnailAsIs(picture);
    // On this thread, as every poster is scaled in a run.
    const QImage scaled = cvxPosterCodec::Scaled(picture, size);
    if (scaled.isNull())
        return {};
    return ThumbnailAsIs(scaled);
}

// Does no resizing: the caller brings the picture at its final size. Null comes back for a null
// picture, a side over 65535, or a working copy that could not be made.
Thumb ThumbnailAsIs(const QImage& picture)
{
    if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        return {};
    // The pixels kept are allocated first, before the working copies: freed after them, those
    // would leave a hole in the heap under every thumbnail.
    Thumb thumb;
    const qsizetype line = qsizetype(picture.width()) * 2;
    thumb.m_pixels.reserve(line * qsizetype(picture.height()));
    QImage opaque;
    if (picture.hasAlphaChannel()) {
        // Transparent parts show white, as on the page.
        opaque = cvxPosterCodec::Scaled(picture, picture.size());
        if (opaque.isNull())
            return {};
    } else {
        opaque = picture;
    }
    const QImage converted =
        opaque.format() == QImage::Format_RGB16 ? opaque : opaque.convertToFormat(QImage::Format_RGB16);
    if (converted.isNull())
        return {};
    // The appends stay within the room reserved above, so the buffer doesn't move while it fills.
    for (int y = 0; y < converted.height(); ++y)
        thumb.m_pixels.append(reinterpret_cast<const char*>(converted.constScanLine(y)), line);
    thumb.m_width = quint16(picture.width());
    thumb.m_height = quint16(picture.height());
    return thumb;
}

// Two failures are kept apart: a null thumbnail means that this file gives no picture, so the
// caller may try another or name it as left out, while std::bad_alloc means that memory ran out.
// PosterFolder::ReadThumbnail() catches the latter; in a read, Reader::ThreadAction() ends the run
// on it.
Thumb ThumbnailOfFile(const QString& path, QString* refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The refusal is optional; callers that only try the next file pass none.
        if (refusal != nullptr)
            *refusal = file.errorString();
        return {};
    }
    // JPEG decodes at a fraction of its size for a fraction of the work.
    const QImage picture = cvxPosterCodec::DecodeScaled(file, ThumbnailSize, refusal);
    if (picture.isNull())
        return {};
    // The picture was had: a thumbnail not made found no room.
    Thumb thumb = ThumbnailAsIs(picture);
    // A picture decoded to thumbnail size is far below the 65535 limit, so a null result here
    // can't be blamed on the file.
    if (thumb.isNull())
        throw std::bad_alloc();
    return thumb;
}

// Called after a thumbnail was refused, with the reason the codec gave, if any. The line is built
// even if the file no longer opens, so the user still sees which picture is missing.
QString PictureLeftOut(const QString& path, const QString& refusal)
{
    QFile file(path);
    (void)file.open(QIODevice::ReadOnly); // its header read again only to name it
    const Commun::AfficheRefusee why = Commun::PourquoiRefusee(file, refusal);
    return Commun::AfficheOmise(QDir::toNativeSeparators(path), why.taille, why.raison);
}

} // namespace cvxImport
