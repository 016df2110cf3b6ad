// Any bytes as an own films and loans XML file, and as an NFO file: no crash, no hang; a failed
// read holds no film, and the NFO reader always sets its numeric keys to numbers. The quick XML
// reader reads whatever it takes exactly as the general reader alone does.
#include "cvxFuzzImport.h"
#include "cvxImportReader.h"
#include "cvxImportXml.h"
#include "cvxNfo.h"
#include "cvxXML.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using cvxFuzz::NoReport;

namespace {

bool same(const cvxImport::Film& a, const cvxImport::Film& b)
{
    for (int i = 0; i < cvxImport::kFilmKeyCount; ++i)
        if (a.hasColumn(i) != b.hasColumn(i) || a.column(i) != b.column(i))
            return false;
    return a.otherKeys() == b.otherKeys();
}

bool same(const cvxImport::Loan& a, const cvxImport::Loan& b)
{
    return a == b;
}

// Both ways of reading give the same records, or both fail.
template <class Record> void compareReaders(const QString& path, QStringView name)
{
    cvxImport::XmlRecords<Record> any, full;
    const cvxImport::XmlRead howAny = cvxImport::ReadXmlFile(path, name, any);
    const cvxImport::XmlRead howFull = cvxImport::ReadXmlFile(path, name, full, cvxImport::XmlReaders::FullOnly);
    if ((howAny == cvxImport::XmlRead::Failed) != (howFull == cvxImport::XmlRead::Failed))
        std::abort();
    if (any.children != full.children || any.records.size() != full.records.size())
        std::abort();
    for (qsizetype i = 0; i < any.records.size(); ++i)
        if (any.records[i].first != full.records[i].first || !same(any.records[i].second, full.records[i].second))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("cvx-fuzz-import-%1.xml").arg(getpid()));
    if (!cvxFuzz::writeFile(path, data, size))
        return 0;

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

    compareReaders<cvxImport::Film>(path, u"Film");
    compareReaders<cvxImport::Loan>(path, u"Emprunt");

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
