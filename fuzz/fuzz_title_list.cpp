// Any bytes as a list of titles, read in each encoding: no crash, no hang; every line read gives at
// most one film, and every film has a title.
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
    static const QString path = QDir::temp().filePath(QStringLiteral("cvx-fuzz-titles-%1.txt").arg(getpid()));
    if (!cvxFuzz::writeFile(path, data, size))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    for (const char* encoding : {"UTF8", "WindowsANSI", "ISOLatin1", "MacRoman", "other"}) {
        cvxImport::Data d;
        d.ImportParameters =
            QVariantHash{{cvxImport::kFilePath, path}, {cvxImport::kEncoding, QString::fromLatin1(encoding)}};
        NoReport report;
        cvxImport::Reader(d, report).ThreadAction(cvxImport::TitleListSource);
        if (d.FilmsImport.size() > lines)
            std::abort();
        for (const auto& film : d.FilmsImport)
            if (film.value(QStringLiteral("TitreVF")).isEmpty())
                std::abort();
    }
    return 0;
}
