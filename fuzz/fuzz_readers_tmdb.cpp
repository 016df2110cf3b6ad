// Any bytes as a TMDb search or movie answer: no crash, no hang; the poster lists stay parallel.
#include "cvxTmdbParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)cvxTmdbParser::ReadList(answer);
    const cvxDetailReading detail = cvxTmdbParser::ReadDetail(
        answer, {true, QStringLiteral("English"), QStringLiteral("http://img"), QStringLiteral("http://video")});
    if (detail.listeURLAffiches.size() != detail.listeTypesAffiches.size())
        std::abort();
    if (detail.pictureRequests.size() > 1)
        std::abort();
    return 0;
}
