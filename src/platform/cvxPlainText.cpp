/*
 * Makes outside text show literally, either as escaped HTML for a tooltip or as a single line with
 * its control characters spelled out.
 */
#include "cvxPlainText.h"

#include <QTextDocument>

QString cvxPlainText::toolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString cvxPlainText::inLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const QChar::Category category = QChar::category(c);
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                            category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
                            category == QChar::Other_Surrogate;
        if (!hidden) {
            line += QStringView(text).mid(i, units);
        } else if (c == u'\n') {
            line += QLatin1String("\\n");
        } else if (c == u'\r') {
            line += QLatin1String("\\r");
        } else if (c == u'\t') {
            line += QLatin1String("\\t");
        } else {
            const QString hex = QString::number(uint(c), 16).toUpper();
            line += c > 0xFFFF ? QLatin1String("\\U") + hex.rightJustified(8, u'0')
                               : QLatin1String("\\u") + hex.rightJustified(4, u'0');
        }
        // The loop's own step covers one unit, so a pair moves on by one more here.
        i += units - 1;
    }
    return line;
}
