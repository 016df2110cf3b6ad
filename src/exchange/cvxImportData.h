#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// What the import window reads into memory before the review: one film record per film, the loans
// grouped by the ID their film has in the source, and the settings of the source being read.
namespace cvxImport {

// What the next start of the import window does.
enum ImportSteps : qint64
{
    XMLSource = 0,
    TitleListSource = 1,
    TitleListRead = 2,
    ReviewReady = 3,
    CSVSource = 4,
    AMCSource = 5,
    ScanDiskSource = 6,
    NoSource = 8,
};

// The film columns, in the order of the review list's columns 2 to 38.
inline constexpr int kFilmKeyCount = 37;
[[nodiscard]] const std::array<QString, kFilmKeyCount>& FilmKeys();
// Index of a key in FilmKeys(), -1 for another name.
[[nodiscard]] int FilmKeyIndex(const QString& key);
[[nodiscard]] int FilmKeyIndex(QStringView key);
[[nodiscard]] int FilmKeyIndex(QLatin1StringView key);

// The keys of the source settings.
inline const QString kMoviePath = QStringLiteral("MoviePath");
inline const QString kBorrowingPath = QStringLiteral("BorrowingPath");
inline const QString kPosterPath = QStringLiteral("PosterPath");
inline const QString kForceFilmVu = QStringLiteral("ForceFilmVu");
inline const QString kIgnore1stLine = QStringLiteral("Ignore1stLine");
inline const QString kEncoding = QStringLiteral("Encoding");
inline const QString kSeparator = QStringLiteral("Separator");
inline const QString kFilePath = QStringLiteral("FilePath");
inline const QString kExtensionList = QStringLiteral("ExtensionList");
inline const QString kDateFormat = QStringLiteral("DateFormat");
inline const QString kReference = QStringLiteral("Reference");
inline const QString kWebAddress = QStringLiteral("WebAddress");
inline const QString kPosterPathAMC = QStringLiteral("<AMC>");
inline const QString kPosterPathScanDisk = QStringLiteral("<ScanDisk>");

// The icons of a message, as the progress windows number them.
enum Icons : qint64
{
    IconAlert = 0,
    IconInfo = 1,
    IconError = 2,
    IconOK = 3,
    IconNone = 4,
};

// How a reader talks to the window that runs it, from the worker thread.
class Report
{
public:
    virtual ~Report() = default;
    virtual void AddMessage(const QString& text, qint64 icon) = 0;
    virtual void SetProgression(qint64 value, qint64 max, const QString& text) = 0;
    [[nodiscard]] virtual bool Cancelled() const = 0;
};

// A poster thumbnail kept as its bare 16-bit pixels: a QImage per film costs its own header, 10 MB
// over 50,000 films. Given any picture, it keeps it at 16 bits a pixel.
class Thumb
{
public:
    Thumb() = default;
    Thumb(const QImage& picture) { *this = picture; }
    Thumb& operator=(const QImage& picture);

    // A picture found whose pixels are made only when it is shown (PosterFolder::ReadThumbnail):
    // 50,000 films read for a write-out decode none.
    [[nodiscard]] static Thumb Pending(QSize size);
    [[nodiscard]] bool isPending() const { return m_width != 0 && m_pixels.isEmpty(); }

    [[nodiscard]] bool isNull() const { return m_width == 0; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    // The picture to show; a null image for none, and while it is pending.
    [[nodiscard]] QImage image() const;

private:
    friend Thumb ThumbnailAsIs(const QImage& picture);
    QByteArray m_pixels; // lines of width x 2 bytes, one after the other
    quint16 m_width = 0;
    quint16 m_height = 0;
};

// One film read. The 37 columns are kept by position, as UTF-8 in one buffer, rather than in a
// dictionary: 50,000 films stay small. A column is present only when the reader found a value.
class Film
{
public:
    bool Importer = true;
    Thumb Affiche; // the 45 x 45 thumbnail; null for none
    QString AMCCoverPath;
    QString ScanDiskCoverPath;

    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] QString value(const QString& key, const QString& defaultValue = {}) const;
    void insert(const QString& key, const QString& value);
    void insert(QStringView key, QStringView value);
    // A key in ASCII and its value in UTF-8, as an XML file holds them; a null value is an empty
    // column, or a null text under another key.
    void insertUtf8(QLatin1StringView key, QByteArrayView value);
    // Room for that many more bytes of columns, taken at once rather than column by column.
    void reserveText(qsizetype bytes) { m_text.reserve(m_text.size() + bytes); }
    void remove(const QString& key);
    [[nodiscard]] bool hasColumn(int index) const { return m_length[static_cast<size_t>(index)] != kAbsent; }
    [[nodiscard]] QString column(int index) const;
    // Keys other than the columns, as an XML file may hold them.
    [[nodiscard]] const QHash<QString, QString>& otherKeys() const { return m_other; }

private:
    void setColumn(int index, QStringView value);
    void setColumnUtf8(int index, QByteArrayView bytes);

    static constexpr quint32 kAbsent = 0xFFFFFFFF;
    // Where each column's bytes start in the buffer, and how many there are; a value replaced is
    // appended anew.
    QByteArray m_text;
    std::array<quint32, kFilmKeyCount> m_offset{};
    std::array<quint32, kFilmKeyCount> m_length = absentColumns();
    QHash<QString, QString> m_other;

    static constexpr std::array<quint32, kFilmKeyCount> absentColumns()
    {
        std::array<quint32, kFilmKeyCount> a{};
        for (auto& v : a)
            v = kAbsent;
        return a;
    }
};

} // namespace cvxImport

// A film moves as its bytes: a list of 50,000 grows without copying each one.
Q_DECLARE_TYPEINFO(cvxImport::Film, Q_RELOCATABLE_TYPE);

namespace cvxImport {

// One loan read: its columns by name ("Importer" true for the CSV reader's loans).
using Loan = QVariantHash;
using Loans = QHash<QString, QList<Loan>>;

struct Data
{
    QStringList AMCFields;
    qint64 BorrowingCount = 0;
    std::optional<Loans> EmpruntsImport;
    QList<Film> FilmsImport;
    std::optional<QVariantHash> ImportParameters;
    qint64 MovieCount = 0;
    qint64 PosterCount = 0;
    bool PreProcessError = false;
    // After a write-out: the ticked films (their rows) that it did not import, which an import
    // again should take alone; none before.
    std::optional<QList<qint64>> NotImported;

    [[nodiscard]] QVariant parameter(const QString& key) const
    {
        return ImportParameters ? ImportParameters->value(key) : QVariant();
    }
    [[nodiscard]] bool hasParameter(const QString& key) const
    {
        return ImportParameters && ImportParameters->contains(key);
    }
    // The number of loans filed under a film's ID.
    [[nodiscard]] qint64 LoanCount(const Film& film) const;
};

// UTF-8 as text, a leading U+FEFF kept as a character like any other; null for null bytes.
[[nodiscard]] QString TextOfUtf8(QByteArrayView utf8);

// The field's bytes read as text in one of the encodings of the import tabs ("MacRoman",
// "ISOLatin1", "UTF8", "WindowsANSI"); any other name reads each byte as one character.
[[nodiscard]] QString Decode(const QByteArray& bytes, const QString& encoding);

// A thumbnail that fits 45 x 45 pixels, null for a null picture.
[[nodiscard]] Thumb Thumbnail(const QImage& picture);
// The size of the thumbnail of a picture of that size, a pixel at least each side; empty for none.
[[nodiscard]] QSize ThumbnailSize(QSize picture);
// The thumbnail of a picture already decoded at its ThumbnailSize(), taken as it is.
[[nodiscard]] Thumb ThumbnailAsIs(const QImage& picture);
// The thumbnail of a picture file, its format known by its content, by the poster codec: a JPEG
// decoded at a fraction of its size. Null when the file is no picture the codec decodes, with why
// in refusal where the codec tells; std::bad_alloc when the room for the picture or its thumbnail
// can't be had. The reserve's mark is the caller's to look at.
[[nodiscard]] Thumb ThumbnailOfFile(const QString& path, QString* refusal = nullptr);
// The line of the read's messages that names a picture file it leaves out, one that gave no
// thumbnail, with why the codec refused it.
[[nodiscard]] QString PictureLeftOut(const QString& path, const QString& refusal);

} // namespace cvxImport
