#pragma once

#include "cvxLookupReading.h"

#include <functional>

// The DVDfr XML answers: the title search (candidate rows) and the film request (the internet
// record). Element names, and the values of the "type" attribute, match whatever their letter case.
namespace cvxDvdfrParser {

// Each child of the root is one candidate. Its row is made when the entry ends, from the entry's own
// fields; an entry without "id" makes none.
[[nodiscard]] cvxListReading ReadList(const QByteArray& answer);
[[nodiscard]] cvxListReading ReadListFile(const QString& path);

struct DetailTexts
{
    QString voixEnVO;                                         // heading of voices listed first
    std::function<QString(const QString&)> transformeAccents; // character entities decoded
};

// The film's values, the covers to ask for and the errors the service sent. Values written before a
// failure stay in the record.
[[nodiscard]] cvxDetailReading ReadDetail(const QByteArray& answer, const DetailTexts& texts);
[[nodiscard]] cvxDetailReading ReadDetailFile(const QString& path, const DetailTexts& texts);

} // namespace cvxDvdfrParser
