#pragma once

#include "cvxLogExport.h"

#include <QListWidget>

class QMenu;

// The log list of the export window: one line per event, coloured by kind, optionally stamped
// with the time; its context menu exports the whole log.
class cvxLBTrace : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int kKindRole = Qt::UserRole;

    explicit cvxLBTrace(QWidget* parent = nullptr);

    // Which exports the context menu offers; set before the list opens.
    bool ExportAsClipboard = false;
    bool ExportAsHTML = false;
    bool ExportAsRTF = true;
    bool ExportAsTXT = false;

    virtual void AddLine(qint64 kind, const QString& text);
    // The line with "YYYY-MM-DD HH:MM:SS : " before it, at the current local time.
    virtual void AddLineDate(qint64 kind, const QString& text);

    virtual void DumpClipboard(const QString& title);
    virtual void DumpHTML(const QString& title);
    virtual void DumpRTF(const QString& title);
    virtual void DumpTXT(const QString& title);

    // Writes the log in a file format to the path, without a dialog (the name heads the HTML page);
    // on failure the user is told which file and why, the system log gets its line, and any old
    // file stays as it was.
    bool DumpTo(cvxLogExport::Format format, const QString& path, const QString& name);

    [[nodiscard]] QList<cvxLogLine> Lines() const;
    // The width the one column is given: the list's width at opening, raised to the widest
    // text painted so far.
    [[nodiscard]] int ColumnWidth() const { return mColumnWidth; }

    // Fills the context menu; an empty list offers nothing.
    virtual void ConstructContextualMenu(QMenu& menu);
    virtual void ContextualMenuAction(const QString& caption);

    [[nodiscard]] static QString kLBTraceExportLogClipboard();
    [[nodiscard]] static QString kLBTraceExportLogHTML();
    [[nodiscard]] static QString kLBTraceExportLogRTF();
    [[nodiscard]] static QString kLBTraceExportLogTXT();
    [[nodiscard]] static QString kLBTraceExportLogError();

    // Seen by the painter, which widens the column for the next line.
    void notePaintedWidth(int width) { maxW = std::max(maxW, width); }

signals:
    void LinesAdded(cvxLBTrace* list);

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Dump(const QString& word, const QString& title);
    void applyColumnWidth();

    int maxW = 100;
    int mColumnWidth = 100;
    bool mOpened = false;
};
