#include "cvxDiskScan.h"

#include "CommunFichiers.h"
#include "CommunTextes.h"
#include "cvxDBSchema.h"
#include "cvxDatabase.h"
#include "cvxMemory.h"
#include "cvxNfo.h"
#include "cvxXML.h"
#include "lsCommuns.h"
#include "lsImporter.h"

#include <QDir>

// The profile's database as the scan asks it: is this exact media path already a film's?
class cvxDiskScanDatabase : public cvxDatabase
{
public:
    // Compared byte for byte on both engines: a path differing in case, accents or by a "_" is
    // another file.
    [[nodiscard]] bool SelectMediaPath(const QString& path)
    {
        const QString column = IsSQLite() ? QStringLiteral("MediaChemin") : QStringLiteral("BINARY MediaChemin");
        return FillIDList(QLatin1String("SELECT ID FROM ") + Table(cvxDBSchema::kFilms) + QLatin1String(" WHERE ") +
                              column + QLatin1String(" = ?"),
                          {path});
    }
};

namespace cvxImport {

DiskScan::DiskScan(Data& data, Report& report, const ProfileSettings& settings, int maxDepth)
    : m_data(data)
    , m_report(report)
    , m_settings(settings)
    , m_maxDepth(maxDepth)
{
}

DiskScan::~DiskScan() = default;

cvxDiskScanDatabase* DiskScan::database()
{
    if (!m_db) {
        m_db = std::make_unique<cvxDiskScanDatabase>();
        m_connected = m_settings.database.Connect(*m_db) != cvxDatabase::DBOpenError;
    }
    return m_connected ? m_db.get() : nullptr;
}

void DiskScan::Run(const QString& folderPath)
{
    const QFileInfo folder(QDir::fromNativeSeparators(folderPath));
    if (folderPath.isEmpty() || !folder.isDir())
        return;
    RecurseScanFolder(folder, 0);
}

void DiskScan::RecurseScanFolder(const QFileInfo& folder, int depth)
{
    // The read holds the memory reserve: a shortage stops it between two folders or two films.
    cvxMemory::ThrowIfShort();
    if (m_stopped || m_report.Cancelled()) {
        m_data.PreProcessError = true;
        m_stopped = true;
        return;
    }
    if (folder.fileName().startsWith(QLatin1Char('.')) || depth > m_maxDepth)
        return;
    m_report.AddMessage(QDir::toNativeSeparators(folder.absoluteFilePath()), IconNone);

    const QStringList extensions = m_data.parameter(kExtensionList).toStringList();
    const QDir dir(folder.absoluteFilePath());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList names;
    names.reserve(entries.size());
    for (const QFileInfo& e : entries)
        names << e.fileName();
    const SideFiles sides(names);

    for (const QFileInfo& entry : entries) {
        if (m_stopped)
            return;
        if (entry.fileName().startsWith(QLatin1Char('.')) || entry.isSymLink())
            continue;
        if (entry.isDir()) {
            RecurseScanFolder(entry, depth + 1);
            continue;
        }
        const QString extension = Commun::Extension(entry);
        const bool media = std::any_of(extensions.cbegin(), extensions.cend(), [&extension](const QString& e) {
            return e.compare(extension, Qt::CaseInsensitive) == 0;
        });
        if (!media)
            continue;
        // A stop is seen before each media file, so that it also ends a folder without sub-folders.
        if (m_report.Cancelled()) {
            m_data.PreProcessError = true;
            m_stopped = true;
            return;
        }
        ReadScannedFileDatas(entry, sides);
    }
}

void DiskScan::ReadScannedFileDatas(const QFileInfo& file, const SideFiles& sides)
{
    Film film;
    film.Importer = true;
    const QString mediaPath = QDir::toNativeSeparators(file.absoluteFilePath());
    film.insert(QStringLiteral("MediaChemin"), mediaPath);
    film.insert(QStringLiteral("MediaType"), QStringLiteral("Fichier"));

    const QString base = Commun::NameWithoutExtension(file);
    const QDir folder = file.absoluteDir();
    const QString nfo = sides.Find(base, QStringLiteral("NFO"));
    cvxXML xml;
    bool lu = !nfo.isEmpty() && xml.OpenXML(folder.filePath(nfo));
    if (lu) {
        // A damaged description is no description: the scan goes on with the file's name.
        Film described = film;
        ReadNFO(described, xml, file);
        lu = xml.readError().isEmpty();
        if (lu)
            film = std::move(described);
    }
    if (!lu)
        film.insert(QStringLiteral("TitreVF"), base);

    for (const char* extension : {"TBN", "PNG", "JPG"}) {
        const QString name = sides.Find(base, QLatin1String(extension));
        if (name.isEmpty())
            continue;
        // Only the first picture that exists is tried; it is decoded by content, the reserve's mark
        // looked at on both sides.
        cvxMemory::ThrowIfShort();
        QString refusal;
        Thumb thumb = ThumbnailOfFile(folder.filePath(name), &refusal);
        cvxMemory::ThrowIfShort();
        if (!thumb.isNull()) {
            if (!m_data.ImportParameters)
                m_data.ImportParameters.emplace();
            m_data.ImportParameters->insert(kPosterPath, kPosterPathScanDisk);
            film.Affiche = std::move(thumb);
            film.ScanDiskCoverPath = QDir::toNativeSeparators(folder.filePath(name));
        } else {
            m_report.AddMessage(PictureLeftOut(folder.filePath(name), refusal), IconAlert);
        }
        break;
    }

    cvxDiskScanDatabase* db = database();
    // After one failed check the others are left out: one line says it.
    if (db && db->errorCode() == 0) {
        if (!db->SelectMediaPath(mediaPath))
            m_report.AddMessage(lsCommuns::kMessageSQL() + QLatin1Char(' ') + db->errorMessage(), IconError);
        else if (!db->IDList().isEmpty())
            film.Importer = false;
    }

    m_data.FilmsImport.append(std::move(film));
    ++m_data.MovieCount;
    m_report.SetProgression(0, 0,
                            Commun::LibelleDynamique(lsImporter::kFilmsLus(), QString::number(m_data.MovieCount)));
    cvxMemory::ThrowIfShort();
}

} // namespace cvxImport
