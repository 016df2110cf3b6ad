// Any bytes as a saved-search file: no crash, no hang, and a file that reads writes a file that
// reads back to the same search.
#include "cvxDBSearch.h"
#include "cvxSavedSearchFile.h"
#include "cvxXML.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString tempFile(const char* what)
{
    return QDir::temp().filePath(
        QStringLiteral("fuzz_savedsearch_%1_%2.XML")
            .arg(QString::fromLatin1(what), QString::number(QCoreApplication::applicationPid())));
}

// Whether XML 1.0 can carry every text the file writes: a lenient reader lets control characters
// through, which the writer refuses rather than drop.
bool writable(const cvxDBSearch& search)
{
    bool all = cvxXML::IsWritableText(search.name) && cvxXML::IsWritableText(search.logicalOperator);
    for (qint64 n = 0; n < search.numberOfItem; ++n) {
        const auto i = size_t(n);
        for (const QString* text : {&search.item[i], &search.itemType[i], &search.itemOperator[i],
                                    &search.firstValue[i], &search.secondValue[i]})
            all = all && cvxXML::IsWritableText(*text);
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString input = tempFile("in");
    static const QString output = tempFile("out");
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();

    cvxDBSearch first;
    if (!cvxDBSearch::LectureRecherche(input, first))
        return 0;
    if (first.numberOfItem < 0 || first.numberOfItem > cvxDBSearch::kSlots)
        std::abort();
    // The write answers its failure, empty when it wrote the file; it fails on unwritable text only.
    const bool canWrite = writable(first);
    if (bool(cvxSavedSearchFile::Write(output, first, QStringLiteral("1"))) == canWrite)
        std::abort();
    if (!canWrite)
        return 0;
    cvxDBSearch second;
    if (!cvxDBSearch::LectureRecherche(output, second))
        std::abort();

    // Slots past the file's own items were never read: only those it held take part.
    cvxXML xml;
    if (!xml.OpenXML(input))
        std::abort();
    const qint64 items =
        std::min<qint64>(xml.CountSubnode(QStringLiteral("item"), QStringLiteral("*")), cvxDBSearch::kSlots);
    if (second.name != first.name || second.includeOut != first.includeOut ||
        second.numberOfItem != first.numberOfItem || second.logicalOperator != first.logicalOperator)
        std::abort();
    for (qint64 n = 0; n < std::min(first.numberOfItem, items); ++n) {
        const auto i = size_t(n);
        if (second.item[i] != first.item[i] || second.itemType[i] != first.itemType[i] ||
            second.itemOperator[i] != first.itemOperator[i] || second.firstValue[i] != first.firstValue[i] ||
            second.secondValue[i] != first.secondValue[i])
            std::abort();
    }
    return 0;
}
