// Any bytes as an own films and loans XML file, and as an NFO file: no crash, no hang; a failed
// read holds no film, and the NFO reader always sets its numeric keys to numbers.
#include "cvxImportReader.h"
#include "cvxNfo.h"
#include "cvxXML.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class NoReport : public cvxImport::Report
{
public:
    void AddMessage(const QString&, qint64) override {}
    void SetProgression(qint64, qint64, const QString&) override {}
    [[nodiscard]] bool Cancelled() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("cvx-fuzz-import-%1.xml").arg(getpid()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();

    cvxImport::Data d;
    d.EmpruntsImport.emplace();
    d.ImportParameters =
        QVariantHash{{cvxImport::kMoviePath, path}, {cvxImport::kBorrowingPath, path}, {cvxImport::kForceFilmVu, true}};
    NoReport report;
    cvxImport::Reader(d, report).XMLImport();
    if (d.PreProcessError && !d.FilmsImport.isEmpty())
        std::abort();
    if (d.MovieCount != d.FilmsImport.size() && !d.PreProcessError)
        std::abort();

    cvxXML xml;
    if (xml.OpenXML(path)) {
        cvxImport::Film film;
        cvxImport::ReadNFO(film, xml, QFileInfo(QStringLiteral("/m/film.mkv")));
        for (const char* key : {"Annee", "Duree", "Note"}) {
            bool ok = false;
            film.value(QLatin1String(key)).toDouble(&ok);
            if (!ok)
                std::abort();
        }
        const double note = film.value(QStringLiteral("Note")).toDouble();
        if (note < 0 || note > 10)
            std::abort();
    }
    return 0;
}
