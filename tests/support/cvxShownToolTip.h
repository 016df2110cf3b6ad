#pragma once

#include "cvxWaitFor.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace cvxTest {

// The text a tooltip (or a label left to guess its format) shows, as Qt lays it out: as markup
// whenever Qt takes it for markup, a picture as U+FFFC.
inline QString shownAsQtRendersIt(const QString& text)
{
    QTextDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText();
}

// Asks the widget for its tooltip at a point, as the mouse resting there would, and answers the text
// the tooltip shows; empty when none comes.
inline QString toolTipAt(QWidget* widget, const QPoint& point)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &help);
    if (!waitFor([] { return QToolTip::isVisible(); }))
        return {};
    const QString shown = shownAsQtRendersIt(QToolTip::text());
    QToolTip::hideText();
    return shown;
}

} // namespace cvxTest
