// Any bytes as a delimited import file, through the parser and each reader behind it: no crash,
// no hang; every film holds its tick, and the loans counted are the loans filed.
#include "cvxFuzzImport.h"
#include "cvxImportReader.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using cvxFuzz::NoReport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("cvx-fuzz-import-%1.csv").arg(getpid()));
    if (!cvxFuzz::writeFile(path, data, size))
        return 0;
    // The first byte picks the separator and the encoding, so that every setting gets its turn.
    const char* encodings[] = {"UTF8", "WindowsANSI", "ISOLatin1", "MacRoman"};
    const unsigned pick = size > 0 ? data[0] : 0;
    const QString sep = (pick & 1) ? QStringLiteral(";") : QStringLiteral(",");
    const QString encoding = QString::fromLatin1(encodings[(pick >> 1) & 3]);
    for (const cvxImport::ImportSteps step : {cvxImport::CSVSource, cvxImport::TitleListSource, cvxImport::AMCSource}) {
        cvxImport::Data d;
        d.EmpruntsImport.emplace();
        d.ImportParameters =
            QVariantHash{{cvxImport::kMoviePath, path},     {cvxImport::kBorrowingPath, path},
                         {cvxImport::kFilePath, path},      {cvxImport::kSeparator, sep},
                         {cvxImport::kEncoding, encoding},  {cvxImport::kIgnore1stLine, bool(pick & 8)},
                         {cvxImport::kForceFilmVu, false},  {cvxImport::kDateFormat, "JJ/MM/AAAA"},
                         {cvxImport::kReference, "Number"}, {cvxImport::kWebAddress, "Media"}};
        NoReport report;
        cvxImport::Reader(d, report).ThreadAction(step);
        qint64 filed = 0;
        for (const auto& loans : *d.EmpruntsImport)
            filed += loans.size();
        if (filed != d.BorrowingCount)
            std::abort();
        for (const auto& film : d.FilmsImport)
            if (!film.Importer)
                std::abort();
    }
    return 0;
}
