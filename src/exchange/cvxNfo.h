#pragma once

#include "cvxImportData.h"

#include "cvxError.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QString>

class cvxXML;

namespace cvxImport {

// Fills a film from a media-center NFO document already loaded into the reader; the media file
// gives the default title. The poster and fanart addresses go into the comments between their
// marker lines, so that an export to NFO writes them again.
void ReadNFO(Film& film, const cvxXML& xml, const QFileInfo& media);

// The number a text begins with (blanks before it skipped; a point as decimal mark), 0 for none.
[[nodiscard]] double LeadingNumber(const QString& text);
// A number as decimal text, without a fractional part when it is whole.
[[nodiscard]] QString NumberText(double value);

} // namespace cvxImport

// The NFO file beside a film's media may be a media center's own, holding far more than the export
// writes (IDs, ratings, sets, roles, file info, play counts).
namespace cvxNfo {

// True when the file holds nothing but what the export writes into an NFO.
[[nodiscard]] bool EstNfoExporte(const QString& chemin);
// Before the NFO at chemin is replaced: a file the export did not write is copied to chemin + ".bak"
// (or ".bak-1", ".bak-2"... when that name is taken). Gives the copy's path, empty when no copy
// was needed; answers the reason when the copy could not be made, so the file must stay.
[[nodiscard]] cvxError GarderNfoExistant(const QString& chemin, QString* copie);
// The side pictures the export wrote: where, and the SHA-256 of the bytes it wrote there, kept in a
// file of sha256sum's lines. A picture that still holds those bytes is the export's own to replace,
// whatever the film's poster has become since.
class RegistreImages
{
public:
    // Reads the record kept at fichier, less the pictures that are gone or hold other bytes since;
    // without one (no name, a missing or unreadable file) it holds nothing, and every picture of
    // other bytes is kept aside.
    explicit RegistreImages(QString fichier);
    // The record of the preferences folder, the export's own; empty without a preferences folder.
    [[nodiscard]] static QString FichierPreferences();

    // Whether octets are what the export last wrote at chemin.
    [[nodiscard]] bool Ecrite(const QString& chemin, const QByteArray& octets) const;
    void Noter(const QString& chemin, const QByteArray& octets);
    void Oublier(const QString& chemin);
    // Writes the record down when it changed, and names it.
    [[nodiscard]] cvxError Enregistrer();
    [[nodiscard]] const QString& fichier() const { return mFichier; }

private:
    QString mFichier;
    QHash<QString, QByteArray> mEmpreintes; // absolute path -> digest in hexadecimal
    bool mChange = false;
};

// The same for the side picture at chemin, which octets are to replace: a picture of any other
// bytes than those and than the export wrote there may be a media center's or the user's,
// whatever the NFO beside it names.
[[nodiscard]] cvxError GarderTbnExistant(const QString& chemin, const QByteArray& octets,
                                         const RegistreImages& registre, QString* copie);

} // namespace cvxNfo
