#include "cvxImportReader.h"

#include "cvxImportWriter.h"
#include "cvxImportXml.h"

#include "CSVParser.h"
#include "CommunConversions.h"
#include "CommunImages.h"
#include "CommunTextes.h"
#include "MPref2.h"
#include "cvxDiskScan.h"
#include "cvxMemory.h"
#include "cvxNfo.h"
#include "cvxPosterCodec.h"
#include "lsCommuns.h"
#include "lsImporter.h"
#include "lsRechercheInternet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <new>

namespace cvxImport {

namespace {

const QString kCR = QStringLiteral("\r");

// A file that begins with a UTF-8 byte-order mark is UTF-8, whatever encoding was chosen; so is
// one that is valid UTF-8 throughout and holds more than ASCII, as other programs write it; and a
// UTF-16 file, marked or not, is handed over in UTF-8.
QString encodingOf(const CSVParser& parser, const QString& chosen)
{
    return parser.utf8Mark || parser.utf8Text || parser.utf16Mark || parser.utf16Text ? QStringLiteral("UTF8") : chosen;
}

// The positions of the own films CSV file: the columns' order, with each path before its type.
const std::array<QString, kFilmKeyCount>& CSVFilmKeys()
{
    static const std::array<QString, kFilmKeyCount> keys = [] {
        std::array<QString, kFilmKeyCount> k = FilmKeys();
        for (const auto& [type, path] : {std::pair("BAType", "BAChemin"), std::pair("MediaType", "MediaChemin")})
            std::swap(k[size_t(FilmKeyIndex(QLatin1StringView(type)))],
                      k[size_t(FilmKeyIndex(QLatin1StringView(path)))]);
        return k;
    }();
    return keys;
}

const QStringList kLoanKeys = {QStringLiteral("ID"),         QStringLiteral("DateHeureMAJ"),
                               QStringLiteral("Emprunteur"), QStringLiteral("DateEmprunt"),
                               QStringLiteral("DateRetour"), QStringLiteral("IDFilm")};

// base + "." + lower-case extension, the key under which a folder's files are looked up.
QString sideKey(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    return name.left(dot + 1) + name.mid(dot + 1).toLower();
}

// Decoded by content, by the poster codec: a ".TBN" holds JPEG bytes.
QImage readPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return cvxPosterCodec::Decode(file);
}

// A picture file's size as its header gives it, decoded by content; invalid for no picture. Read
// by the poster codec, which looks up no plugin under QtGui's lock.
QSize pictureSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return cvxPosterCodec::SizeOf(file);
}

// A picture decoded in a work that holds the memory reserve: the reserve's mark is looked at on
// both sides of the decode, whose large allocation is made in our code.
QImage decodePicture(QIODevice& device, QString* refusal)
{
    cvxMemory::ThrowIfShort();
    QImage picture = cvxPosterCodec::Decode(device, refusal);
    cvxMemory::ThrowIfShort();
    return picture;
}

// Whether Qt shows a JPEG file, in a work that holds the memory reserve: the reserve's mark looked
// at on both sides of the check.
bool jpegShows(QIODevice& device, QString* refusal)
{
    cvxMemory::ThrowIfShort();
    const bool shows = cvxPosterCodec::JpegShows(device, refusal);
    cvxMemory::ThrowIfShort();
    return shows;
}

// The price as the profile shows it, whichever decimal mark the file used.
QString readPrice(QString text, const QString& separator)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return Commun::ConversionDecimale(text, QString::fromLatin1(Commun::kSQL2LOC), separator);
}

} // namespace

// --- poster and side files ---------------------------------------------------------------

PosterFolder::PosterFolder(const QString& folder)
    : m_folder(folder)
{
    const QDir dir(folder);
    m_exists = !folder.isEmpty() && dir.exists();
    if (!m_exists)
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const auto exact = [](const QString& name) {
        return name.endsWith(QLatin1String(".JPG")) || name.endsWith(QLatin1String(".PNG"));
    };
    // Listed unsorted: sorting 50,000 names costs more than the lookups.
    for (const QString& name : names) {
        const QString key = sideKey(name);
        const auto it = m_names.find(key);
        // The exact name the exporter writes wins over another case of it; between other cases,
        // the first in the folder's order by name.
        if (it == m_names.end())
            m_names.insert(key, name);
        else if (exact(name) || (!exact(*it) && std::pair(name.compare(*it, Qt::CaseInsensitive), name.compare(*it)) <
                                                    std::pair(0, 0)))
            *it = name;
    }
}

QList<qint64> PosterFolder::IDs() const
{
    QList<qint64> ids;
    const QLatin1String prefix("Cinovaxel_");
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        const QString& key = it.key();
        if (!key.startsWith(prefix) || !(key.endsWith(QLatin1String(".jpg")) || key.endsWith(QLatin1String(".png"))))
            continue;
        const QStringView digits = QStringView(key).mid(prefix.size(), key.size() - prefix.size() - 4);
        bool ok = false;
        const qint64 id = digits.toLongLong(&ok);
        // Only the name Candidates() gives for that ID.
        if (ok && id >= 0 && QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')) == digits)
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QStringList PosterFolder::Candidates(qint64 id) const
{
    QStringList files;
    if (!m_exists)
        return files;
    const QString base = QStringLiteral("Cinovaxel_") + QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'));
    for (const char* extension : {".jpg", ".png"}) {
        const QString name = m_names.value(base + QLatin1String(extension));
        if (!name.isEmpty())
            files << QDir(m_folder).filePath(name);
    }
    return files;
}

QImage PosterFolder::Read(qint64 id) const
{
    for (const QString& file : Candidates(id)) {
        QImage picture = readPicture(file);
        if (!picture.isNull())
            return picture;
    }
    return {};
}

Thumb PosterFolder::ReadThumbnail(qint64 id) const
{
    // For the review's window: a thumbnail without room stays pending, never thrown.
    try {
        for (const QString& file : Candidates(id)) {
            Thumb thumb = ThumbnailOfFile(file);
            if (!thumb.isNull())
                return thumb;
        }
    } catch (const std::bad_alloc&) {
    }
    return {};
}

Thumb PosterFolder::FindThumbnail(qint64 id) const
{
    for (const QString& file : Candidates(id)) {
        Thumb thumb = Thumb::Pending(ThumbnailSize(pictureSize(file)));
        if (!thumb.isNull())
            return thumb;
    }
    return {};
}

QString PosterFolder::LeftOut(qint64 id) const
{
    const QStringList files = Candidates(id);
    if (files.isEmpty())
        return {};
    // The first file is the one the read named; its header is read again, which is all it had.
    const QString& path = files.first();
    QFile file(path);
    QString refusal;
    if (!file.open(QIODevice::ReadOnly))
        refusal = file.errorString();
    else if (file.size() == 0)
        refusal = lsCommuns::kAfficheVide();
    else if (!cvxPosterCodec::SizeOf(file).isValid() && file.seek(0))
        (void)cvxPosterCodec::Decode(file, &refusal);
    return PictureLeftOut(path, refusal);
}

Poster PosterFolder::ReadPoster(qint64 id) const
{
    Poster first;
    for (const QString& file : Candidates(id)) {
        Poster poster = ReadPosterFile(file);
        if (!poster.isNull())
            return poster;
        // Where no file gives one, the first tells why.
        if (first.failure.isEmpty())
            first = std::move(poster);
    }
    return first;
}

Poster ReadPosterFile(const QString& path)
{
    Poster poster;
    poster.file = path;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        poster.failure = Commun::AfficheOmise(QDir::toNativeSeparators(path), {}, file.errorString());
        return poster;
    }
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A JPEG is stored as it is once Qt shows it; any other is decoded, to be encoded in JPEG.
    const bool jpeg = cvxPosterCodec::FormatOf(bytes) == "jpeg";
    // The room the check or the decode holds, taken from the pictures' budget first, so that the
    // threads making films ready hold no more than it at once. A JPEG is checked at an eighth of
    // its sides.
    cvxThreads::Budget::Hold place = cvxThreads::pictures().take(size_t(cvxPosterCodec::DecodeBytes(
        buffer, jpeg ? [](QSize size) { return QSize((size.width() + 7) / 8, (size.height() + 7) / 8); }
                     : std::function<QSize(QSize)>())));
    QString refusal;
    if (jpeg) {
        if (jpegShows(buffer, &refusal)) {
            // Kept as Qt shows it, and named.
            if (cvxPosterCodec::JpegCutShort(bytes) && buffer.seek(0))
                poster.failure = Commun::AfficheOmise(QDir::toNativeSeparators(path), cvxPosterCodec::SizeOf(buffer),
                                                      lsCommuns::kAfficheTronquee());
            poster.jpeg = std::move(bytes);
        }
    } else {
        poster.picture = decodePicture(buffer, &refusal);
        if (!poster.picture.isNull())
            poster.place = std::move(place);
    }
    if (bytes.isEmpty() && poster.isNull()) {
        poster.failure = Commun::AfficheOmise(QDir::toNativeSeparators(path), {}, lsCommuns::kAfficheVide());
    } else if (poster.isNull()) {
        const Commun::AfficheRefusee why = Commun::PourquoiRefusee(bytes, refusal);
        poster.failure = Commun::AfficheOmise(QDir::toNativeSeparators(path), why.taille, why.raison);
    }
    return poster;
}

QImage ReadPosterID(const QString& folder, qint64 id)
{
    return PosterFolder(folder).Read(id);
}

SideFiles::SideFiles(const QStringList& names)
{
    for (const QString& name : names) {
        const QString key = sideKey(name);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const bool upper = dot >= 0 && name.mid(dot + 1) == name.mid(dot + 1).toUpper();
        if (!m_names.contains(key) || upper)
            m_names.insert(key, name);
    }
}

QString SideFiles::Find(const QString& base, const QString& extension) const
{
    return m_names.value(base + QLatin1Char('.') + extension.toLower());
}

// --- the run ------------------------------------------------------------------------------

ProfileSettings ProfileSettings::FromPreferences()
{
    const auto value = [](const char* key) {
        return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key)));
    };
    ProfileSettings settings;
    settings.decimalSeparator = value("preferences_generales/separateur_decimal");
    if (settings.decimalSeparator.isEmpty())
        settings.decimalSeparator = QStringLiteral(",");
    settings.database = cvxProfileDatabase::FromPreferences();
    settings.zone = value("preferences_generales/zone");
    settings.note = value("preferences_generales/note");
    settings.tempFolder = MPref2::PreferencesGetTemporaryFolder();
    return settings;
}

Reader::Reader(Data& data, Report& report, ProfileSettings settings)
    : m_data(data)
    , m_report(report)
    , m_settings(std::move(settings))
{
}

Reader::~Reader() = default;

void Reader::parse(CSVParser& parser, const QString& path, const QString& encoding)
{
    parser.csvError = [this](CSVParser&, qint64, const cvxError& error) {
        if (error.code == 0) {
            // The file could not be read at all: the read has failed, it did not find 0 films.
            m_report.AddMessage(error.text(), IconError);
            m_data.PreProcessError = true;
        } else {
            m_report.AddMessage(error.text(), IconAlert);
        }
    };
    parser.parse(QDir::fromNativeSeparators(path));
    // Read in the chosen encoding, the file's UTF-8 lines come out garbled: the user is told why.
    if (parser.notUtf8Line > 0)
        m_report.AddMessage(Commun::LibelleDynamique(lsImporter::kPasEntierementUTF8(),
                                                     QFileInfo(QDir::fromNativeSeparators(path)).fileName(), encoding,
                                                     QString::number(parser.notUtf8Line)),
                            IconAlert);
}

void Reader::ThreadAction(ImportSteps step)
{
    if (step == ReviewReady) {
        Writer writer(m_data, m_report, m_settings);
        writer.ImportDatabase();
        m_data.NotImported = writer.NotImported();
        return;
    }
    // A read that can't get memory stops there for every source: what it had read is let go, so
    // that the window goes on, and the run ends as failed, told why; the profile is not touched.
    try {
        cvxMemory::HoldReserve();
        read(step);
    } catch (const std::bad_alloc&) {
        m_posters.reset();
        m_data.FilmsImport = {};
        if (m_data.EmpruntsImport)
            m_data.EmpruntsImport.emplace();
        m_data.PreProcessError = true;
        m_report.AddMessage(lsCommuns::kPlusDeMemoire(), IconError);
    }
}

void Reader::read(ImportSteps step)
{
    switch (step) {
    case XMLSource:
        XMLImport();
        break;
    case CSVSource: {
        m_data.MovieCount = 0;
        m_data.PosterCount = 0;
        CSVParser films;
        films.fieldseparator = m_data.parameter(kSeparator).toString().toUtf8();
        films.treatFirstLineAsHeaders = m_data.parameter(kIgnore1stLine).toBool();
        films.newLine = [this](CSVParser& p, qint64, const QList<QByteArray>& f) {
            CSVParserFilms_newLine(p, f);
        };
        parse(films, m_data.parameter(kMoviePath).toString(), m_data.parameter(kEncoding).toString());
        m_data.BorrowingCount = 0;
        if (m_data.hasParameter(kBorrowingPath) && !m_data.PreProcessError) {
            CSVParser loans;
            loans.fieldseparator = films.fieldseparator;
            loans.treatFirstLineAsHeaders = films.treatFirstLineAsHeaders;
            loans.newLine = [this](CSVParser& p, qint64, const QList<QByteArray>& f) {
                CSVParserBorrowings_newLine(p, f);
            };
            parse(loans, m_data.parameter(kBorrowingPath).toString(), m_data.parameter(kEncoding).toString());
        }
        break;
    }
    case TitleListSource: {
        CSVParser titles;
        titles.newLine = [this](CSVParser& p, qint64, const QList<QByteArray>& f) {
            CSVParserListeTitres_newLine(p, f);
        };
        parse(titles, m_data.parameter(kFilePath).toString(), m_data.parameter(kEncoding).toString());
        break;
    }
    case TitleListRead:
        break;
    case ScanDiskSource: {
        m_data.MovieCount = 0;
        DiskScan scan(m_data, m_report, m_settings);
        scan.Run(m_data.parameter(kFilePath).toString());
        break;
    }
    case AMCSource: {
        CSVParser amc;
        amc.fieldseparator = m_data.parameter(kSeparator).toString().toUtf8();
        amc.newLine = [this](CSVParser& p, qint64 line, const QList<QByteArray>& f) {
            CSVParserAMC_newLine(p, line, f);
        };
        parse(amc, m_data.parameter(kFilePath).toString(), QStringLiteral("WindowsANSI"));
        break;
    }
    case NoSource:
    default:
        // The window starts no run without a source; a run that has none reads nothing.
        m_report.AddMessage(lsImporter::kAucuneSourceChoisie(), IconError);
        m_data.PreProcessError = true;
        break;
    }
}

void Reader::cancelCheck(CSVParser& parser)
{
    cvxMemory::ThrowIfShort();
    if (!m_report.Cancelled())
        return;
    parser.bStop = true;
    m_report.AddMessage(lsRechercheInternet::kTraitementInterrompu(), IconError);
    m_data.PreProcessError = true;
}

Thumb Reader::posterByID(const QString& id)
{
    const QString folder = m_data.parameter(kPosterPath).toString();
    if (!m_posters)
        m_posters = std::make_unique<PosterFolder>(QDir::fromNativeSeparators(folder));
    return m_posters->FindThumbnail(id.toLongLong());
}

// --- own CSV ------------------------------------------------------------------------------

void Reader::CSVParserFilms_newLine(CSVParser& parser, const QList<QByteArray>& fields)
{
    Film film;
    film.Importer = true;
    const QString encoding = encodingOf(parser, m_data.parameter(kEncoding).toString());
    const auto& keys = CSVFilmKeys();
    for (qsizetype i = 0; i < fields.size() && i < kFilmKeyCount; ++i) {
        QString text = Decode(fields[i], encoding);
        if (i == 10 || i == 11)
            text.replace(QStringLiteral(", "), kCR);
        else if (i == 24 || i == 29)
            text = readPrice(text, m_settings.decimalSeparator);
        film.insert(keys[static_cast<size_t>(i)], text);
    }
    if (m_data.hasParameter(kPosterPath) && film.contains(QStringLiteral("ID"))) {
        film.Affiche = posterByID(film.value(QStringLiteral("ID")));
        if (!film.Affiche.isNull())
            ++m_data.PosterCount;
        else if (const QString line = m_posters->LeftOut(film.value(QStringLiteral("ID")).toLongLong());
                 !line.isEmpty())
            m_report.AddMessage(line, IconAlert);
    }
    if (m_data.parameter(kForceFilmVu).toBool())
        film.insert(QStringLiteral("FilmVu"), QStringLiteral("OUI"));
    m_data.FilmsImport.append(std::move(film));
    ++m_data.MovieCount;
    m_report.SetProgression(0, 0,
                            Commun::LibelleDynamique(lsImporter::kFilmsLus(), QString::number(m_data.MovieCount)));
    cancelCheck(parser);
}

void Reader::CSVParserBorrowings_newLine(CSVParser& parser, const QList<QByteArray>& fields)
{
    Loan loan;
    loan.insert(QStringLiteral("Importer"), true);
    const QString encoding = encodingOf(parser, m_data.parameter(kEncoding).toString());
    for (qsizetype i = 0; i < fields.size() && i < kLoanKeys.size(); ++i)
        loan.insert(kLoanKeys[i], Decode(fields[i], encoding));
    // A line too short to name its film is filed under the empty ID, which no film has.
    const QString idFilm = loan.value(QStringLiteral("IDFilm")).toString();
    if (!m_data.EmpruntsImport)
        m_data.EmpruntsImport.emplace();
    (*m_data.EmpruntsImport)[idFilm].append(loan);
    ++m_data.BorrowingCount;
    m_report.SetProgression(
        0, 0, Commun::LibelleDynamique(lsImporter::kEmpruntsLus(), QString::number(m_data.BorrowingCount)));
    cancelCheck(parser);
}

// --- title list ---------------------------------------------------------------------------

void Reader::CSVParserListeTitres_newLine(CSVParser& parser, const QList<QByteArray>& fields)
{
    if (!fields.isEmpty()) {
        const QString title = Decode(fields.first(), encodingOf(parser, m_data.parameter(kEncoding).toString()));
        if (!title.isEmpty()) {
            Film film;
            film.insert(QStringLiteral("TitreVF"), title);
            m_data.FilmsImport.append(std::move(film));
        }
    }
    m_report.SetProgression(
        0, 0, Commun::LibelleDynamique(lsImporter::kFilmsLus(), QString::number(m_data.FilmsImport.size())));
    cancelCheck(parser);
}

// --- Ant Movie Catalog --------------------------------------------------------------------

void Reader::CSVParserAMC_newLine(CSVParser& parser, qint64 line, const QList<QByteArray>& fields)
{
    if (line == 1) {
        for (const QByteArray& f : fields)
            m_data.AMCFields.append(QString::fromLatin1(f));
        return;
    }

    const auto position = [this](const char* name) {
        for (qsizetype i = 0; i < m_data.AMCFields.size(); ++i)
            if (m_data.AMCFields[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    const QString reference = m_data.parameter(kReference).toString();
    const QString webAddress = m_data.parameter(kWebAddress).toString();
    const QString csvFolder =
        QFileInfo(QDir::fromNativeSeparators(m_data.parameter(kFilePath).toString())).absolutePath();

    Film film;
    film.insert(QStringLiteral("FilmVu"), QStringLiteral("OUI"));
    for (qsizetype j = 0; j < fields.size(); ++j) {
        QString text = Decode(fields[j], encodingOf(parser, QStringLiteral("WindowsANSI")));
        if (position("Number") == j) {
            if (reference == QLatin1String("Number"))
                film.insert(QStringLiteral("Reference"), text);
            continue;
        }
        if (j == 1)
            continue;
        if (position("MediaLabel") == j) {
            if (reference == QLatin1String("Label"))
                film.insert(QStringLiteral("Reference"), text);
        } else if (position("Date") == j) {
            film.insert(QStringLiteral("EntreeDate"),
                        Commun::ConversionDate(text, QString::fromLatin1(Commun::kLOC2SQL),
                                               m_data.parameter(kDateFormat).toString()));
        } else if (position("UserRating") == j) {
            film.insert(QStringLiteral("Note"), NumberText(LeadingNumber(text)));
        } else if (position("OriginalTitle") == j) {
            film.insert(QStringLiteral("TitreVO"), text);
        } else if (position("TranslatedTitle") == j) {
            film.insert(QStringLiteral("TitreVF"), text);
        } else if (position("Director") == j) {
            film.insert(QStringLiteral("Realisateurs"), text.replace(QStringLiteral(", "), kCR));
        } else if (position("Country") == j) {
            film.insert(QStringLiteral("Pays"), text.replace(QStringLiteral(", "), QStringLiteral(" / ")));
        } else if (position("Category") == j) {
            film.insert(QStringLiteral("Genre"), text.replace(QStringLiteral(", "), QStringLiteral(" / ")));
        } else if (position("Year") == j) {
            film.insert(QStringLiteral("Annee"), text);
        } else if (position("Length") == j) {
            film.insert(QStringLiteral("Duree"), text);
        } else if (position("Actors") == j) {
            film.insert(QStringLiteral("Acteurs"), text.replace(QStringLiteral(", "), kCR));
        } else if (position("URL") == j) {
            if (text.isEmpty())
                continue;
            if (webAddress == QLatin1String("Media")) {
                film.insert(QStringLiteral("MediaChemin"), text);
                film.insert(QStringLiteral("MediaType"), QStringLiteral("URL"));
            } else if (webAddress == QLatin1String("Trailer")) {
                film.insert(QStringLiteral("BAChemin"), text);
                film.insert(QStringLiteral("BAType"), QStringLiteral("URL"));
            }
        } else if (position("Description") == j) {
            film.insert(QStringLiteral("Synopsis"), text.replace(QStringLiteral("\\n"), kCR));
        } else if (position("Comments") == j) {
            film.insert(QStringLiteral("Bonus"), text.replace(QStringLiteral("\\n"), kCR));
        } else if (position("AudioFormat") == j) {
            film.insert(QStringLiteral("Audio"), text);
        } else if (position("Languages") == j) {
            film.insert(QStringLiteral("Langues"), text);
        } else if (position("Subtitles") == j) {
            film.insert(QStringLiteral("SousTitres"), text);
        } else if (position("Disks") == j) {
            film.insert(QStringLiteral("NombreSupport"), text);
        } else if (position("Picture") == j && !text.isEmpty()) {
            // A name inside the CSV file's folder, "\" counting as a separator; nothing outside it.
            const QString path =
                QDir::cleanPath(QDir(csvFolder).filePath(text.replace(QLatin1Char('\\'), QLatin1Char('/'))));
            const QString canonical = QFileInfo(path).canonicalFilePath();
            const QString folder = QFileInfo(csvFolder).canonicalFilePath();
            const bool within = canonical.isEmpty()
                                    ? path.startsWith(QDir::cleanPath(csvFolder) + QLatin1Char('/'))
                                    : !folder.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'));
            if (!within || canonical.isEmpty()) {
                m_report.AddMessage(
                    Commun::AfficheOmise(QDir::toNativeSeparators(path), {},
                                         within ? lsCommuns::kFichierIntrouvable() : lsCommuns::kAfficheHorsDossier()),
                    IconAlert);
                continue;
            }
            // Under the read's reserve: the mark looked at on both sides of the decode.
            cvxMemory::ThrowIfShort();
            QString refusal;
            Thumb thumb = ThumbnailOfFile(canonical, &refusal);
            cvxMemory::ThrowIfShort();
            if (thumb.isNull()) {
                m_report.AddMessage(PictureLeftOut(canonical, refusal), IconAlert);
                continue;
            }
            if (!m_data.ImportParameters)
                m_data.ImportParameters.emplace();
            m_data.ImportParameters->insert(kPosterPath, kPosterPathAMC);
            film.Affiche = std::move(thumb);
            film.AMCCoverPath = QDir::toNativeSeparators(canonical);
        }
    }
    if (film.value(QStringLiteral("TitreVF")).isEmpty()) {
        film.insert(QStringLiteral("TitreVF"), film.contains(QStringLiteral("TitreVO"))
                                                   ? film.value(QStringLiteral("TitreVO"))
                                                   : QStringLiteral("Sans titre"));
    }
    m_data.FilmsImport.append(std::move(film));
    ++m_data.MovieCount;
    m_report.SetProgression(
        0, 0, Commun::LibelleDynamique(lsImporter::kFilmsLus(), QString::number(m_data.FilmsImport.size())));
    cancelCheck(parser);
}

// --- own XML ------------------------------------------------------------------------------

void Reader::XMLImport()
{
    const QString moviePath = m_data.parameter(kMoviePath).toString();
    const QString movieName = QFileInfo(QDir::fromNativeSeparators(moviePath)).fileName();
    // The loans file is read beside the films file; it is used only once the films are.
    XmlRecords<Loan> loansFile;
    const bool withLoans = m_data.hasParameter(kBorrowingPath);
    const QString loansPath = m_data.parameter(kBorrowingPath).toString();
    // Where no thread can start, each read is done on this thread when its result is needed.
    std::optional<cvxThreads::Aside<bool>> loansReading;
    if (withLoans)
        loansReading.emplace(
            [&loansFile, &loansPath] { return ReadXmlFile(loansPath, u"Emprunt", loansFile) != XmlRead::Failed; });

    // While the films file is read, the poster folder is listed and the posters of the IDs its
    // names give are looked up; a film whose ID is not among them is looked up on its own.
    struct Found
    {
        std::unique_ptr<PosterFolder> folder;
        QHash<qint64, Thumb> thumbs;
    };
    std::atomic<bool> stopLookups{false}; // outlives the reading aside, which waits for the lookups
    std::optional<cvxThreads::Aside<Found>> posterFolder;
    if (m_data.hasParameter(kPosterPath) && !m_posters)
        posterFolder.emplace(
            [folder = QDir::fromNativeSeparators(m_data.parameter(kPosterPath).toString()), &stopLookups] {
                // Where memory runs short, the lookups stop between two posters.
                Found found{std::make_unique<PosterFolder>(folder), {}};
                cvxMemory::ThrowIfShort();
                const QList<qint64> ids = found.folder->IDs();
                const std::vector<Thumb> thumbs = ParallelMap<Thumb>(ids.size(), [&](qsizetype j) {
                    cvxMemory::ThrowIfShort();
                    return stopLookups ? Thumb() : found.folder->FindThumbnail(ids[j]);
                });
                found.thumbs.reserve(ids.size());
                for (qsizetype j = 0; j < ids.size(); ++j) {
                    cvxMemory::ThrowIfShort();
                    found.thumbs.insert(ids[j], thumbs[size_t(j)]);
                }
                return found;
            });
    // A read that stops early doesn't wait for all the lookups: set before the aside is waited for.
    const auto stopOnReturn = qScopeGuard([&stopLookups] { stopLookups = true; });

    XmlRecords<Film> filmsFile;
    QList<std::pair<qint64, Film>>& films = filmsFile.records;
    if (ReadXmlFile(moviePath, u"Film", filmsFile) == XmlRead::Failed) {
        m_report.AddMessage(Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(), movieName),
                            IconAlert);
        m_report.AddMessage(lsImporter::kFichierFilmIncorrect(), IconError);
        m_data.PreProcessError = true;
        return;
    }
    if (filmsFile.children == 0) {
        m_report.AddMessage(lsImporter::kVerifierFichierCinovaxelCorrect(), IconAlert);
        m_report.AddMessage(lsImporter::kAucunFilmAImporter(), IconAlert);
        m_data.PreProcessError = true;
        return;
    }

    bool loansRead = false;
    if (withLoans) {
        loansRead = loansReading->get();
        if (!loansRead) {
            m_report.AddMessage(Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(),
                                                         QFileInfo(QDir::fromNativeSeparators(loansPath)).fileName()),
                                IconAlert);
            m_report.AddMessage(lsImporter::kFichierEmpruntIncorrect(), IconError);
        }
    }

    m_data.MovieCount = 0;
    m_data.BorrowingCount = 0;
    m_data.PosterCount = 0;
    const bool posters = m_data.hasParameter(kPosterPath);
    const bool forceSeen = m_data.parameter(kForceFilmVu).toBool();
    const auto cancelled = [this] {
        cvxMemory::ThrowIfShort();
        if (!m_report.Cancelled())
            return false;
        m_report.AddMessage(lsRechercheInternet::kTraitementInterrompu(), IconError);
        m_data.PreProcessError = true;
        return true;
    };

    // The other children of the root are passed over as the films' positions show them; a cancel
    // is still seen after each of them.
    const qint64 n = filmsFile.children;
    qint64 i = 0;
    // The texts are looked up once, not for each of 50,000 films.
    const QString readingFilms = lsImporter::kLectureDesFilms();
    const QString readingLoans = lsImporter::kLectureDesEmprunts();
    m_data.FilmsImport.reserve(films.size());
    // The posters of the next films are looked up together, a batch at a time.
    constexpr qsizetype kBatch = 1024;
    std::vector<Thumb> thumbs;
    QHash<qint64, Thumb> found;
    if (posterFolder) {
        Found f = posterFolder->get();
        m_posters = std::move(f.folder);
        found = std::move(f.thumbs);
    }
    for (qsizetype k = 0; k < films.size(); ++k) {
        if (posters && k % kBatch == 0) {
            const auto& batch = std::as_const(films);
            thumbs = ParallelMap<Thumb>(std::min(kBatch, films.size() - k), [&](qsizetype j) {
                cvxMemory::ThrowIfShort();
                const Film& f = batch.at(k + j).second;
                if (!f.contains(QStringLiteral("ID")))
                    return Thumb();
                const qint64 id = f.value(QStringLiteral("ID")).toLongLong();
                const auto it = found.constFind(id);
                return it != found.cend() ? *it : m_posters->FindThumbnail(id);
            });
        }
        auto& [position, film] = films[k];
        for (; i + 1 < position; ++i)
            if (cancelled())
                return;
        i = position;
        m_report.SetProgression(i, n, Commun::LibelleDynamique(readingFilms, QString::number(i), QString::number(n)));
        if (posters && film.contains(QStringLiteral("ID"))) {
            film.Affiche = std::move(thumbs[size_t(k % kBatch)]);
            if (!film.Affiche.isNull())
                ++m_data.PosterCount;
            else if (const QString line = m_posters->LeftOut(film.value(QStringLiteral("ID")).toLongLong());
                     !line.isEmpty())
                m_report.AddMessage(line, IconAlert);
        }
        if (forceSeen)
            film.insert(QStringLiteral("FilmVu"), QStringLiteral("OUI"));
        m_data.FilmsImport.append(std::move(film));
        ++m_data.MovieCount;
        if (cancelled())
            return;
    }
    films = {};
    for (; i < n; ++i)
        if (cancelled())
            return;

    if (!loansRead)
        return;
    if (!m_data.EmpruntsImport)
        m_data.EmpruntsImport.emplace();
    const qint64 m = loansFile.children;
    i = 0;
    for (auto& [position, loan] : loansFile.records) {
        for (; i + 1 < position; ++i)
            if (cancelled())
                return;
        i = position;
        m_report.SetProgression(i, m, Commun::LibelleDynamique(readingLoans, QString::number(i), QString::number(m)));
        const bool complete = loan.contains(QStringLiteral("ID")) && loan.contains(QStringLiteral("DateEmprunt")) &&
                              loan.contains(QStringLiteral("DateRetour")) &&
                              loan.contains(QStringLiteral("Emprunteur")) && loan.contains(QStringLiteral("IDFilm"));
        if (complete) {
            (*m_data.EmpruntsImport)[loan.value(QStringLiteral("IDFilm")).toString()].append(loan);
            ++m_data.BorrowingCount;
        }
        if (cancelled())
            return;
    }
    for (; i < m; ++i)
        if (cancelled())
            return;
}

} // namespace cvxImport
