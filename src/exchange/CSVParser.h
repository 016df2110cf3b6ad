#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Reads a delimited text file byte by byte and hands each completed record to its owner as a
// list of byte fields. It never decodes: the receiver gives the fields their encoding. CR, LF
// and CR LF each end a record; a quoted field may hold separators and line ends, and a doubled
// enclosure inside it stands for one.
class CSVParser
{
public:
    using LineHandler = std::function<void(CSVParser& parser, qint64 line, const QList<QByteArray>& fields)>;
    // The error's code is the line met, 0 when the file could not be opened at all.
    using ErrorHandler = std::function<void(CSVParser& parser, qint64 field, const cvxError& error)>;

    // Only the first byte of the separator and of the enclosure counts.
    QByteArray fieldseparator = ",";
    QByteArray fieldenclosure = "\"";
    // Removed from every field once read; a doubled sequence stands for one. Empty: none.
    QByteArray FieldsEscapedBy;
    bool treatFirstLineAsHeaders = false;
    // Set by a handler to end the read after the record in hand.
    bool bStop = false;
    // Set by parse when the file began with a UTF-8 byte-order mark, which is skipped: the file is
    // then UTF-8 whatever encoding was chosen.
    bool utf8Mark = false;
    // Set by parse when the file has no mark but is valid UTF-8 throughout and holds bytes beyond
    // ASCII: it is then UTF-8 too.
    bool utf8Text = false;
    // Set by parse when the file holds UTF-8 text but not throughout: the first line (from 1) that
    // is not UTF-8, which keeps the file in the chosen encoding. 0 otherwise.
    qint64 notUtf8Line = 0;
    // Set by parse when the file began with a UTF-16 byte-order mark (a spreadsheet's "Unicode
    // text"): it is read as UTF-16 and its fields handed over in UTF-8.
    bool utf16Mark = false;
    // Set by parse when the file has no mark but its bytes show UTF-16, NULs on every other byte:
    // it is read so too.
    bool utf16Text = false;

    // The events; each is raised only when set. The fields are the parser's own row, emptied
    // once the handler returns.
    LineHandler newLine;
    LineHandler headers;
    ErrorHandler csvError;

    // Reads the whole file; returns at its end, on a stop, or at once when it can't be opened.
    void parse(const QString& path);

private:
    void newField(QByteArray& text);
    void handleLine(qint64 line);

    QList<QByteArray> currentRow;
};
