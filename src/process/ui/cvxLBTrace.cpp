/*
 * Keeps a log as list rows, each with its text and kind, and exports the whole of it to the
 * clipboard or a file. Painting a row measures its text, and the next AddLine turns the largest
 * measure into the column width, so the column follows the text one step behind. An export goes
 * from the menu caption to a Dump method for its format, then to Dump, which fills the clipboard
 * or asks for a path and leaves the writing to DumpTo.
 */
#include "cvxLBTrace.h"

#include "CommunUI.h"
#include "cvxSystemLog.h"
#include "cvxTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

class TraceDelegate : public QStyledItemDelegate
{
public:
    explicit TraceDelegate(cvxLBTrace* list)
        : QStyledItemDelegate(list)
        , mList(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const qint64 kind = index.data(cvxLBTrace::kKindRole).toLongLong();
        QColor ink = opt.palette.color(QPalette::Text);
        if (kind == 1)
            ink = QColor(0x0F, 0x7F, 0xFE);
        else if (kind == 2)
            ink = QColor(0xFF, 0x00, 0x00);
        if (opt.state.testFlag(QStyle::State_Selected))
            ink = Qt::white;
        // Both text roles get the same ink, so the colour holds whichever one the style picks for
        // a selected row.
        opt.palette.setColor(QPalette::Text, ink);
        opt.palette.setColor(QPalette::HighlightedText, ink);
        // Only recorded here: the new layout waits for the next AddLine, so a paint does not
        // change the geometry it is drawing.
        mList->notePaintedWidth(opt.fontMetrics.horizontalAdvance(opt.text));
        QStyledItemDelegate::paint(painter, opt, QModelIndex());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(mList->ColumnWidth());
        return size;
    }

private:
    cvxLBTrace* mList;
};

} // namespace

cvxLBTrace::cvxLBTrace(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new TraceDelegate(this));
    // One row's size stands for all, which fits because the size hint gives each row the same
    // column width.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The export captions are also the keys of the menu: ContextualMenuAction finds the export by
// comparing texts, so two formats must not share a caption.
QString cvxLBTrace::kLBTraceExportLogClipboard()
{
    return cvxTexts::lookup("cvxLBTrace.kLBTraceExportLogClipboard", "Export to clipboard");
}

QString cvxLBTrace::kLBTraceExportLogHTML()
{
    return cvxTexts::lookup("cvxLBTrace.kLBTraceExportLogHTML", "Export to HTML");
}

QString cvxLBTrace::kLBTraceExportLogRTF()
{
    return cvxTexts::lookup("cvxLBTrace.kLBTraceExportLogRTF", "Export to RTF");
}

QString cvxLBTrace::kLBTraceExportLogTXT()
{
    return cvxTexts::lookup("cvxLBTrace.kLBTraceExportLogTXT", "Export to TXT");
}

QString cvxLBTrace::kLBTraceExportLogError()
{
    return cvxTexts::lookup("cvxLBTrace.kLBTraceExportLogError", "The log could not be written to %1: %2");
}

void cvxLBTrace::showEvent(QShowEvent* event)
{
    // Only the first showing takes the list's own width; a later one would throw away what
    // painting has added since.
    if (!mOpened) {
        mOpened = true;
        maxW = viewport()->width();
        applyColumnWidth();
    }
    QListWidget::showEvent(event);
}

// For example, with a column of 380 a painted text of 500 raises maxW to 500, and the next call
// lays the rows out again at 500. An unchanged width returns early, which spares a full layout for
// each line added.
void cvxLBTrace::applyColumnWidth()
{
    if (mColumnWidth == maxW)
        return;
    mColumnWidth = maxW;
    doItemsLayout();
}

void cvxLBTrace::AddLine(qint64 kind, const QString& text)
{
    auto* line = new QListWidgetItem(text);
    line->setData(kKindRole, kind);
    addItem(line);
    scrollToBottom();
    applyColumnWidth();
    // Sent last, so that a listener already finds the line in Lines().
    emit LinesAdded(this);
}

// The stamp becomes part of the row's text, so exports carry it too. The line goes through the
// virtual AddLine, and an override of that one sees it as well.
void cvxLBTrace::AddLineDate(qint64 kind, const QString& text)
{
    AddLine(kind, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" : ") +
                      text);
}

// A copy in row order, which later changes to the list do not touch.
QList<cvxLogLine> cvxLBTrace::Lines() const
{
    QList<cvxLogLine> lines;
    lines.reserve(count());
    for (int i = 0; i < count(); ++i)
        lines.append({item(i)->text(), item(i)->data(kKindRole).toLongLong()});
    return lines;
}

void cvxLBTrace::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    ConstructContextualMenu(menu);
    if (menu.isEmpty())
        return;
    // The menu gives null when it is dismissed, and nothing is exported.
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(chosen->text());
}

void cvxLBTrace::ConstructContextualMenu(QMenu& menu)
{
    if (count() == 0)
        return;
    if (ExportAsRTF)
        menu.addAction(kLBTraceExportLogRTF());
    if (ExportAsTXT)
        menu.addAction(kLBTraceExportLogTXT());
    if (ExportAsHTML)
        menu.addAction(kLBTraceExportLogHTML());
    if (ExportAsClipboard)
        menu.addAction(kLBTraceExportLogClipboard());
}

// A caption that matches none of the four does nothing, so a subclass that adds entries to the
// menu has to handle them in its own override.
void cvxLBTrace::ContextualMenuAction(const QString& caption)
{
    const QString title = cvxLogExport::ProgramTitle();
    if (caption == kLBTraceExportLogRTF())
        DumpRTF(title);
    else if (caption == kLBTraceExportLogTXT())
        DumpTXT(title);
    else if (caption == kLBTraceExportLogHTML())
        DumpHTML(title);
    else if (caption == kLBTraceExportLogClipboard())
        DumpClipboard(title);
}

void cvxLBTrace::DumpClipboard(const QString& title)
{
    Dump(QStringLiteral("CLIPBOARD"), title);
}

void cvxLBTrace::DumpHTML(const QString& title)
{
    Dump(QStringLiteral("HTML"), title);
}

void cvxLBTrace::DumpRTF(const QString& title)
{
    Dump(QStringLiteral("RTF"), title);
}

void cvxLBTrace::DumpTXT(const QString& title)
{
    Dump(QStringLiteral("TXT"), title);
}

void cvxLBTrace::Dump(const QString& word, const QString& title)
{
    using cvxLogExport::Format;
    Format format{};
    // An unknown word or an empty log ends here, before the clipboard is replaced or a dialog
    // opens.
    if (!cvxLogExport::FormatFromWord(word, &format) || count() == 0)
        return;
    const QString name = cvxLogExport::ExportName(format, title, QDateTime::currentDateTime());
    if (format == Format::Clipboard) {
        QGuiApplication::clipboard()->setText(cvxLogExport::ClipboardText(name, Lines()));
        return;
    }
    const QString extension = format == Format::HTML  ? QStringLiteral(".html")
                              : format == Format::RTF ? QStringLiteral(".rtf")
                                                      : QStringLiteral(".txt");
    // The extension serves the proposed name and the filter; the content follows the format,
    // whatever ending the user types. The rows are read after the dialog, so lines added while it
    // is open are exported too.
    const QString path = QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(name + extension),
                                                      QLatin1Char('*') + extension);
    if (path.isEmpty())
        return;
    (void)DumpTo(format, path, name);
}

// The content is built whole in memory before the file is touched. True means written; the
// clipboard is no file and gives false without a message.
bool cvxLBTrace::DumpTo(cvxLogExport::Format format, const QString& path, const QString& name)
{
    using cvxLogExport::Format;
    const QList<cvxLogLine> lines = Lines();
    QByteArray bytes;
    switch (format) {
    case Format::HTML:
        bytes = cvxLogExport::Html(name, lines);
        break;
    case Format::RTF:
        bytes = cvxLogExport::Rtf(lines);
        break;
    case Format::TXT:
        bytes = cvxLogExport::Txt(lines);
        break;
    case Format::Clipboard:
        return false;
    }
    const cvxError error = cvxLogExport::WriteFile(path, bytes);
    if (!error)
        return true;
    cvxSystemLog::error(format == Format::RTF ? QStringLiteral("Erreur à l'écriture du fichier RTF")
                                              : QStringLiteral("Erreur à l'écriture du fichier dump"));
    // Both values go into one arg call: with two calls in a row, a path that itself contains %2
    // would receive the error detail.
    Commun::AlertBox(kLBTraceExportLogError().arg(QDir::toNativeSeparators(path), error.detail), this);
    return false;
}
