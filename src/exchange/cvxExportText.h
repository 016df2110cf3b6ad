#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QString>

// Text forms shared by the export writers: XML text, CSV fields, prices and the CSV output
// encodings.
namespace cvxExportText {

// Element text for an XML 1.0 file: &, < and > escaped, CR kept as a character reference (a
// parser turns a raw CR into LF), and the characters XML 1.0 forbids left out, so that every
// export reads back.
[[nodiscard]] QString XmlText(const QString& text);
// The same added at the end of out.
void AjouterXmlText(QString& out, const QString& text);
// The same as UTF-8, added at the end of out.
void AjouterXmlUtf8(QByteArray& out, const QString& text);

// "0.00" with "." whatever the locale: at least one digit before the point, two after it.
[[nodiscard]] QString Prix(double value);

// One quoted CSV field. Kinds: 0 plain, 1 multi-line text (LF becomes CR), 2 list (LF and CR
// become ", "), 3 price in storage form shown with the decimal separator; any other kind as 0.
[[nodiscard]] QString DB2CSV(const QString& value, qint64 kind, const QString& separateurDecimal);
// The same field added at the end of a line.
void AjouterChampCSV(QString& ligne, const QString& value, qint64 kind, const QString& separateurDecimal);

// The encodings of the CSV tab, by the text of its menu row: "MacRoman", "ISOLatin1", "UTF8",
// "WindowsANSI". A character the encoding lacks becomes "?". Any other name gives UTF-8.
[[nodiscard]] QByteArray Encode(const QString& line, const QString& encodage);

// A file of the export that could not be saved: "Unable to save <path> (<reason>)" as its message,
// the log's line, and the file system's reason as its detail.
[[nodiscard]] cvxError Impossible(const QString& chemin, const QString& raison);

} // namespace cvxExportText
