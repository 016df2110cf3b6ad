#include "cvxPlainText.h"

#include <QTextDocument>

QString cvxPlainText::toolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
