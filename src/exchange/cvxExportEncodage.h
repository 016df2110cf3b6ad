#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// What the writers need of a poster: its file's bytes and, when the owner shows the films as they
// pass, its thumbnail.
struct cvxAfficheEncodee
{
    bool lue = false; // the stored bytes gave a picture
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
};
