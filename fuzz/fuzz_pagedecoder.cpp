// Any page text through the reference table and the line cutter: no crash, no hang, and lines
// that only ever come from the page.
#include "cvxPageDecoder.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString cleaned = cvxPageDecoder::TransformeAccents(page);
    QList<cvxPageDecoder::Ligne> rows;
    cvxPageDecoder::DecodePageHTML(cleaned, rows);
    // Each piece of the page gives one or two lines, never more.
    if (rows.size() > 2 * (cleaned.count(QLatin1Char('>')) + 1))
        std::abort();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].numero.isEmpty() && rows[i].numero != QString::number(i))
            std::abort();
    }
    (void)cvxPageDecoder::RemoveAccents(page);
    return 0;
}
