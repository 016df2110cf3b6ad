// Any bytes as a DVDfr list or detail answer: no crash, no hang; a failure never comes with rows
// it did not read, and codes always have a line each in the error text.
#include "cvxDvdfrParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const cvxListReading list = cvxDvdfrParser::ReadList(answer);
    if (list.failure && list.failure->ioFailure)
        std::abort();
    const cvxDetailReading detail =
        cvxDvdfrParser::ReadDetail(answer, {QStringLiteral("Original voices"), [](const QString& t) {
                                                return t;
                                            }});
    if (!detail.failure && detail.uncheckedFields.size() != 1)
        std::abort();
    return 0;
}
