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
    return QDir::temp().filePath(QStringLiteral("fuzz_savedsearch_%1_%2.XML")
                                     .arg(QString::fromLatin1(what), QString::number(QCoreApplication::applicationPid())));
}

// What an XML 1.0 file can carry of a text: the writer leaves out the control characters that a
// lenient reader let through.
QString xmlText(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return text;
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
    // The write answers its failure, empty when it wrote the file.
    if (cvxSavedSearchFile::Write(output, first, QStringLiteral("1")))
        std::abort();
    cvxDBSearch second;
    if (!cvxDBSearch::LectureRecherche(output, second))
        std::abort();

    // Slots past the file's own items were never read: only those it held take part.
    cvxXML xml;
    if (!xml.OpenXML(input))
        std::abort();
    const qint64 items = std::min<qint64>(xml.CountSubnode(QStringLiteral("item"), QStringLiteral("*")),
                                          cvxDBSearch::kSlots);
    if (second.name != xmlText(first.name) || second.includeOut != first.includeOut ||
        second.numberOfItem != first.numberOfItem || second.logicalOperator != xmlText(first.logicalOperator))
        std::abort();
    for (qint64 n = 0; n < std::min(first.numberOfItem, items); ++n) {
        const auto i = size_t(n);
        if (second.item[i] != xmlText(first.item[i]) || second.itemType[i] != xmlText(first.itemType[i]) ||
            second.itemOperator[i] != xmlText(first.itemOperator[i]) ||
            second.firstValue[i] != xmlText(first.firstValue[i]) ||
            second.secondValue[i] != xmlText(first.secondValue[i]))
            std::abort();
    }
    return 0;
}
