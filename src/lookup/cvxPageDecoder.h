#pragma once

#include "cvxError.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QTextCodec;

// How a search script sees a received page: read in the script's encoding, its character
// references replaced, then cut at the tags into numbered lines.
namespace cvxPageDecoder {

// One row of the decoded lines: the text, and for a text between tags its own row index.
struct Ligne
{
    QString texte;
    QString numero;

    friend bool operator==(const Ligne&, const Ligne&) = default;
};

// The encoding of that internet name, letter case ignored; UTF-8 for an empty or unknown name.
[[nodiscard]] QTextCodec* LocateEncoding(const QString& name);

// The text after the fixed table of character references and clean-ups, applied in order.
[[nodiscard]] QString TransformeAccents(const QString& text);

// The accented Latin letters of the folding table replaced by their plain forms, byte for byte.
[[nodiscard]] QString RemoveAccents(const QString& text);

// Appends the page's lines after the rows already there. The page is cut in one go: nothing else
// runs meanwhile, so no request can empty the rows half-way.
void DecodePageHTML(const QString& page, QList<Ligne>& rows);

// The received file read whole in the named encoding, then through TransformeAccents; the answer
// says why when the file can't be read.
[[nodiscard]] cvxError ReadPage(const QString& file, const QString& encodingName, QString& page);

} // namespace cvxPageDecoder
