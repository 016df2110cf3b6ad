#pragma once

#include "cvxDBRecord.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the cover window keeps beside its controls: the sheet's sizes, the scales, the cover
// picture and its preview copy, the face colours, the custom format, the back's line limits, the
// film being covered, the template in use and the two flags that hold drawing back.
struct cvxCoverState
{
    // Sizes of the sheet in working pixels (300 dpi divided by Echelle).
    qint64 recto_largeur = 0;
    qint64 recto_hauteur = 0;
    qint64 tranche_largeur = 0;
    qint64 tranche_hauteur = 0;
    qint64 verso_largeur = 0;
    qint64 verso_hauteur = 0;
    qint64 jaquette_largeur = 0;
    qint64 jaquette_hauteur = 0;

    // Printed pixels per working pixel (2.4 on screen, 1.0 to print) and per preview pixel.
    double Echelle = 2.4;
    double EchelleApercu = 4.8;

    QImage jaquette;
    QImage jaquette_prevue;

    QColor CouleurFondRecto{0, 0, 0};
    QColor CouleurFondTranche{0, 0, 0};
    QColor CouleurFondVerso{0, 0, 0};
    QColor CouleurTexteRecto{0, 0, 0};
    QColor CouleurTexteTranche{0, 0, 0};
    QColor CouleurTexteVerso{0, 0, 0};

    // The custom format, in printed pixels at 300 dpi.
    bool PersoRectoAfficher = false;
    qint64 PersoRectoLargeur = 0;
    qint64 PersoRectoHauteur = 0;
    bool PersoTrancheAfficher = false;
    qint64 PersoTrancheLargeur = 0;
    qint64 PersoTrancheHauteur = 0;
    bool PersoVersoAfficher = false;
    qint64 PersoVersoLargeur = 0;
    qint64 PersoVersoHauteur = 0;
    bool PersoHauteurUnique = false;
    qint64 PersoHauteur = 0;

    // Lines the back's three texts take; 9999 until a drawing has measured them.
    static constexpr qint64 kNonMesure = 9999;
    qint64 Hauteur_Synopsis = kNonMesure;
    qint64 Hauteur_Bonus = 0;
    qint64 Hauteur_Commentaires = 0;

    qint64 indiceSelection = 0;
    cvxDBRecord tempFilm;

    QString NomModele;
    QString NouveauModele;
    QStringList ListeThemes;
    bool ModificationEnCours = false;

    bool bLectureReglages = false;
    bool RafraichirFenetre = false;

    // The custom format of a standard DVD cover, as the opening and the defaults set it.
    void PersoDVDStandard();
};

// The window's two layouts: wide when the screen leaves more than 1024 pixels, narrow otherwise.
struct cvxCoverLayout
{
    int largeur = 1010;      // the window's width
    int gauche = 0;          // the window's left edge
    int largeurApercu = 580; // GBApercu's width
    double EchelleApercu = 5.6;
    bool aideVisible = false; // STAideApercu shown

    // The layout for the screen's available width, with the window placed at that left edge: the
    // wide window keeps its centre by moving 55 pixels left, but not past the screen's edge.
    [[nodiscard]] static cvxCoverLayout ForScreen(int largeurDisponible, int gaucheFenetre);
};
