#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A log line as the log list holds it: its text and its kind (1 a step, 2 an error, else plain).
struct cvxLogLine
{
    QString text;
    qint64 kind = 0;
};

// The forms a log is handed out in: names, page and documents, built without a display.
namespace cvxLogExport {

enum class Format
{
    Clipboard,
    HTML,
    RTF,
    TXT,
};

// The format that a format word ("CLIPBOARD", "HTML", "RTF", "TXT") names; false for any other.
[[nodiscard]] bool FormatFromWord(const QString& word, Format* format);

// "Log <title> - YYYY-MM-DD HH-MM-SS"; for HTML without the blanks around the title and the dash,
// and with the blank of the stamp as "_".
[[nodiscard]] QString ExportName(Format format, const QString& title, const QDateTime& when);

// The running program's file name without ".exe".
[[nodiscard]] QString ProgramTitle();

// The name line, then the lines, each ending with CR LF.
[[nodiscard]] QString ClipboardText(const QString& name, const QList<cvxLogLine>& lines);
// The lines only, each ending with CR LF, in UTF-8.
[[nodiscard]] QByteArray Txt(const QList<cvxLogLine>& lines);
// An XHTML 1.0 Transitional page in UTF-8, CR LF line ends, the name as title and heading.
[[nodiscard]] QByteArray Html(const QString& name, const QList<cvxLogLine>& lines);
// An RTF document, 7-bit ASCII, one paragraph per line in Courier 12 pt, coloured by kind.
[[nodiscard]] QByteArray Rtf(const QList<cvxLogLine>& lines);

// Writes the bytes in place of the file, all or nothing; on failure the old file stays and
// the answer says why.
[[nodiscard]] cvxError WriteFile(const QString& path, const QByteArray& bytes);

} // namespace cvxLogExport
