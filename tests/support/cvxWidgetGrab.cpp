#include "cvxWidgetGrab.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>

namespace cvxTest {

QString menuStructure(const QMenu& menu)
{
    QStringList elements;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            elements << QStringLiteral("|");
        else if (!action->isEnabled())
            elements << u'[' + action->text() + u']';
        else
            elements << (action->isChecked() ? u"*" : u"") + action->text();
    }
    return elements.join(u' ');
}

QImage grab(QWidget* widget)
{
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    if (!widget->isVisible() && !widget->testAttribute(Qt::WA_Resized))
        widget->adjustSize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
    return widget->grab().toImage();
}

QString grabToPng(QWidget* widget, const QString& name)
{
    QString fileName = name;
    fileName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QDir dir(QStringLiteral(CVX_TEST_SCREENSHOT_DIR));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString path = dir.filePath(fileName + QStringLiteral(".png"));
    return grab(widget).save(path, "PNG") ? path : QString();
}

QStringList wavyUnderlined(const QPlainTextEdit& edit)
{
    QStringList pieces;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                pieces << block.text().mid(range.start, range.length);
    return pieces;
}

} // namespace cvxTest
