// Any bytes as a MovieCovers detail answer, and any text as a candidate for the site key: no crash,
// no hang; the site key never grows and the cover address never leaves the site.
#include "cvxMovieCoversParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString title = QString::fromLatin1(answer.left(200));
    const QString key = cvxMovieCoversParser::DecodeIDMC(title);
    if (key.size() > title.size())
        std::abort();
    const QString base = QStringLiteral("http://site/");
    const cvxDetailReading detail = cvxMovieCoversParser::ReadDetail(answer, title, base);
    for (const QString& address : detail.pictureRequests) {
        if (!address.startsWith(base + QStringLiteral("getjpg.html/")) || address.count(QLatin1Char('/')) != 4)
            std::abort();
    }
    (void)cvxMovieCoversParser::DurationMinutes(title);
    return 0;
}
