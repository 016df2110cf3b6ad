/*
 * Loads answer files and turns their texts into numbers and titles for the readers; the functions
 * share no state, and ReadFile reports trouble through its return value.
 */
#include "cvxLookupReading.h"

#include <QFile>

namespace cvxLookupReading {

std::optional<cvxReadFailure> ReadFile(const QString& path, QByteArray& contents)
{
    contents.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return cvxReadFailure{file.error(), true, file.errorString()};
    }
    contents = file.readAll();
    // readAll itself reports no error, so the file is asked afterwards; contents may then hold the
    // part read before the failure.
    if (file.error() != QFileDevice::NoError) {
        return cvxReadFailure{file.error(), true, file.errorString()};
    }
    return std::nullopt;
}

double NumericValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        ++i;
    }
    bool digits = false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        return 0.0;
    }
    return text.mid(start, i - start).toDouble();
}

QString TitleCase(const QString& text)
{
    // Lowering everything first leaves only the word starts to raise: "L'ÉTÉ 3RD" gives "L'Été
    // 3rd".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isLetterOrNumber()) {
            if (wordStart) {
                c = c.toUpper();
            }
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

} // namespace cvxLookupReading
