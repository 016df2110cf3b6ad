#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>

// What the writers need of a poster: its file's bytes and, when the owner shows the films as they
// pass, its thumbnail.
struct cvxAfficheEncodee
{
    bool lue = false; // the stored bytes gave a picture
    // The poster is left out, why kept for the line that names it: the stored bytes gave no picture
    // (none at all, refused for its size, or damaged), or the file's picture could not be encoded.
    bool omise = false;
    QSize taille;
    QString raison;
    // The poster is written, and named with this: a stored JPEG cut short, kept as Qt shows it.
    QString remarque;
    QByteArray octets;
    QImage vignette;
};

// The one poster encoding of every format, made on a pool thread for the films read by block, in
// a run that holds the memory reserve.
struct cvxExportEncodage
{
    bool fichier = false; // the format writes a picture file
    bool redimensionner = false;
    QString largeur;
    QString hauteur;
    bool vignette = false;

    [[nodiscard]] bool utile() const { return fichier || vignette; }

    [[nodiscard]] cvxAfficheEncodee operator()(const QImage& affiche) const;
    // The poster of its stored bytes, decoded by the codec: std::bad_alloc for a shortage. Stored
    // bytes that are empty are a poster left out. A poster made smaller is scaled as it is
    // decoded, a JPEG at a fraction of its sides, and the thumbnail alone is decoded at its size,
    // so that neither needs the room of the whole picture; a JPEG written at its own size is
    // written as stored (TelleQuelle).
    [[nodiscard]] cvxAfficheEncodee operator()(const QByteArray& stockee) const;
    // Whether the stored bytes are written as they are: a JPEG written at its own size, whole and
    // within the readers' bound, once Qt shows it at an eighth of its sides. Its decode and encode
    // would hold the whole picture (96 MB for 6,000 x 4,000 pixels) for a copy of it; a JPEG cut
    // short is written as Qt shows it, and one past the bound is refused as Qt's reader refuses it.
    [[nodiscard]] bool TelleQuelle(const QByteArray& stockee) const;
    // What the poster of those stored bytes holds at most while it is decoded and encoded, as the
    // codec reckons it from the header; 0 for none.
    [[nodiscard]] size_t Octets(const QByteArray& stockee) const;
    // The size a poster is decoded at for its own: empty for its own size.
    [[nodiscard]] std::function<QSize(QSize)> TailleDecodee() const;
    // The line a poster written from its stored bytes is named with: a JPEG cut short, written as
    // Qt shows it.
    void Remarquer(cvxAfficheEncodee& encodee, const QByteArray& stockee) const;
};
