#pragma once

#include "cvxCoverFormats.h"
#include "cvxCoverOptions.h"

#include <QImage>
#include <QString>

#include <array>

class cvxDBRecord;
class QPainter;

// The media logos in their two colours, indexed by cvxCoverLogo. The black one is dark on a light
// ground: its darkness is the shape that lets the spine's background show around the logo.
struct cvxCoverLogoPictures
{
    std::array<QImage, 4> noir;
    std::array<QImage, 4> blanc;
};

// Labels the back face prints, in the interface language (the window passes its texts).
struct cvxCoverLabels
{
    QString avec = QStringLiteral("With");
    QString de = QStringLiteral("From");
};

// Layout values of the back face: its left edge x0, margin m, gap g, first baseline y, base text
// size s and poster box p (0 when no poster is drawn), in working pixels.
struct cvxCoverBackMeasures
{
    qint64 x0 = 0;
    qint64 m = 0;
    qint64 g = 0;
    qint64 y = 0;
    qint64 s = 0;
    qint64 p = 0;
    bool compact = false;
    bool affiche = false;

    friend bool operator==(const cvxCoverBackMeasures&, const cvxCoverBackMeasures&) = default;
};

// One cover sheet: front, spine(s) and back drawn from the options and one film into a picture
// at the working scale. The window owns one, sets its options and film, and shows or prints
// jaquette_prevue. No widget is involved, so every face is checked at pixels without a display.
class cvxCoverDrawing
{
public:
    double Echelle = cvxCoverFormats::kEchelleApercu;
    cvxCoverOptions options;           // read by every face; the back face lowers the line limits
    const cvxDBRecord* film = nullptr; // tempFilm; none draws the faces without film values
    cvxCoverLogoPictures logos;
    cvxCoverLabels libelles;

    cvxCoverGeometry geometrie;
    QImage jaquette;        // the working sheet
    QImage jaquette_prevue; // the sheet as the last face left it: what the preview shows
    qint64 Hauteur_Synopsis = 9999;
    qint64 Hauteur_Bonus = 0;
    qint64 Hauteur_Commentaires = 0;
    // The last drawing stopped for lack of memory; the window tells the user.
    bool plusDeMemoire = false;

    // The geometry of the options' format at Echelle (custom sizes held within their ranges) and
    // a new blank sheet. A sheet that can't be made keeps the previous one; false then.
    bool InitialiseJaquette();

    // Front, spine(s), back, in that order.
    void DessineJaquette();
    void DessineRecto();
    void DessineTranche();
    void DessineTrancheNew(bool premiereTranche);
    void DessineVerso();

    [[nodiscard]] static cvxCoverBackMeasures
    MesuresVerso(const cvxCoverOptions& options, const cvxCoverGeometry& geometrie, double echelle, bool avecAffiche);

    // The sheet at 300 dpi for printing: geometry and faces at scale 1.0, then the working scale
    // back as it was. A null picture when memory runs out.
    [[nodiscard]] QImage FeuilleImpression();
    // Draws a 300-dpi sheet on a page of that resolution at its true size, from the page's corner,
    // without making a copy at the printer's resolution.
    static void DessineSurLaPage(QPainter& page, const QImage& feuille, double resolution);

private:
    [[nodiscard]] QString valeurFilm(const char* colonne) const;
    [[nodiscard]] QImage affiche() const;
    [[nodiscard]] QImage logoMasque(cvxCoverLogo type, bool blanc, qint64 largeur);
    void versoBas(QPainter& peintre, qint64 x0, qint64 m, qint64 g);
};
