// Any bytes as the NFO file beside a media file, read by the disk scan as it reads a user's folder:
// no crash, no hang; the film keeps its media path, and its numeric keys are numbers within their
// bounds. The same bytes are also read as the side picture.
#include "cvxDiskScan.h"
#include "cvxFuzzImport.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using cvxFuzz::NoReport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QDir::temp().filePath(QStringLiteral("cvx-fuzz-scan-%1").arg(getpid()));
    static const bool made = QDir().mkpath(folder);
    if (!made)
        return 0;
    const QDir dir(folder);
    // The first byte says whether the bytes are also the side picture.
    const bool picture = size > 0 && (data[0] & 1);
    if (!cvxFuzz::writeFile(dir.filePath(QStringLiteral("film.mkv")), nullptr, 0) ||
        !cvxFuzz::writeFile(dir.filePath(QStringLiteral("film.nfo")), data, size))
        return 0;
    QFile::remove(dir.filePath(QStringLiteral("film.tbn")));
    if (picture && !cvxFuzz::writeFile(dir.filePath(QStringLiteral("film.tbn")), data, size))
        return 0;

    cvxImport::Data d;
    d.ImportParameters =
        QVariantHash{{cvxImport::kFilePath, folder}, {cvxImport::kExtensionList, QStringList{QStringLiteral("mkv")}}};
    NoReport report;
    // No profile: the duplicate check has no database and is left out.
    cvxImport::DiskScan(d, report, {}).Run(folder);
    if (d.FilmsImport.size() != 1 || d.MovieCount != 1)
        std::abort();
    const cvxImport::Film& film = d.FilmsImport.first();
    if (QFileInfo(film.value(QStringLiteral("MediaChemin"))).fileName() != QLatin1String("film.mkv"))
        std::abort();
    if (film.contains(QStringLiteral("Note"))) {
        bool ok = false;
        const double note = film.value(QStringLiteral("Note")).toDouble(&ok);
        if (!ok || note < 0 || note > 10)
            std::abort();
        for (const char* key : {"Annee", "Duree"}) {
            film.value(QLatin1String(key)).toDouble(&ok);
            if (!ok)
                std::abort();
        }
    }
    return 0;
}
