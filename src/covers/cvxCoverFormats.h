#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtGlobal>

// The eight cover formats, their sizes at 300 dpi (118 pixels to the centimetre) and the layout of
// a cover sheet at a working scale. Pure arithmetic: the window asks, the drawing follows.
enum class cvxCoverFormat
{
    DVD,            // RBFormatDVD
    DVDSlim,        // RBFormatDVDSlim
    CDStandard,     // RBFormatCDEntier: two spines
    CD,             // RBFormatCD: front (2 faces)
    CD1FaceBoitier, // RBFormatCD1FaceBoitier: one side (box)
    CD1Face,        // RBFormatCD1Face: one side (binder)
    VHS,            // RBFormatVHS
    Personnalise    // RBFormatPerso
};

// The custom format, in pixels at 300 dpi whatever the working scale. Values are those of the
// DVD standard cover until the user or a template changes them.
struct cvxCoverCustomSize
{
    qint64 PersoVersoLargeur = 1535;
    qint64 PersoVersoHauteur = 2160;
    qint64 PersoTrancheLargeur = 163;
    qint64 PersoTrancheHauteur = 2160;
    qint64 PersoRectoLargeur = 1535;
    qint64 PersoRectoHauteur = 2160;
    bool PersoVersoAfficher = true;
    bool PersoTrancheAfficher = true;
    bool PersoRectoAfficher = true;
    qint64 PersoHauteur = 2160;
    bool PersoHauteurUnique = false;

    // Every size held within the custom-size dialog's ranges, so that no stored value can ask for
    // an empty or a gigantic sheet.
    [[nodiscard]] cvxCoverCustomSize Clamped() const;

    friend bool operator==(const cvxCoverCustomSize&, const cvxCoverCustomSize&) = default;
};

// Working sizes of one sheet, in pixels of the working picture (300 dpi / Echelle, truncated).
struct cvxCoverGeometry
{
    cvxCoverFormat format = cvxCoverFormat::DVD;
    qint64 verso_largeur = 0;
    qint64 verso_hauteur = 0;
    qint64 tranche_largeur = 0; // one spine
    qint64 tranche_hauteur = 0;
    qint64 recto_largeur = 0;
    qint64 recto_hauteur = 0;
    qint64 jaquette_largeur = 0; // sum of the truncated widths
    qint64 jaquette_hauteur = 0;
    bool afficherTranche = true; // false: no spine to draw (formats without one, custom with it off)
    bool afficherRecto = true;   // false: no front face

    [[nodiscard]] bool deuxTranches() const { return format == cvxCoverFormat::CDStandard; }
    // Left edges on the sheet: back, spine (the second one for CD standard), first spine, front.
    [[nodiscard]] qint64 versoX() const { return deuxTranches() ? tranche_largeur : 0; }
    [[nodiscard]] qint64 trancheX() const { return deuxTranches() ? verso_largeur + tranche_largeur : verso_largeur; }
    [[nodiscard]] qint64 premiereTrancheX() const { return 0; }
    [[nodiscard]] qint64 rectoX() const
    {
        return deuxTranches() ? verso_largeur + 2 * tranche_largeur : verso_largeur + tranche_largeur;
    }
    // A sheet whose sizes allow a picture; otherwise the previous sheet stays.
    [[nodiscard]] bool valide() const { return jaquette_largeur > 0 && jaquette_hauteur > 0; }
    [[nodiscard]] QSize taille() const { return QSize(int(jaquette_largeur), int(jaquette_hauteur)); }
};

// Which option groups and logo controls a format leaves usable.
struct cvxCoverFormatControls
{
    bool groupeTranche = true;        // PTranche with RReglagesTranche
    bool groupeRecto = true;          // PRecto with RReglagesRecto
    bool trancheLogoActif = true;     // CBTrancheAfficherLogo enabled
    bool trancheLogoDecocher = false; // ... and unticked first
    bool logosActifs = true;          // the four logo radio buttons with STGeneralLogo
    bool versoLogoActif = true;       // CBVersoLogo enabled
    bool versoLogoDecocher = false;   // ... unticked first
    bool versoLogoCocher = false;     // ... ticked (custom only)
    bool perso = false;               // PBModifierPerso and STValeursPerso enabled

    friend bool operator==(const cvxCoverFormatControls&, const cvxCoverFormatControls&) = default;
};

namespace cvxCoverFormats {

inline constexpr double kEchelleApercu = 2.4; // working scale of the preview
inline constexpr double kEchelleImpression = 1.0;
inline constexpr double kPixelsParCentimetre = 118.0;
inline constexpr double kDpi = 300.0;
inline constexpr double kLargeurLogoTranche = 153.4; // 1.3 cm: narrower spines carry no logo

// The custom-size dialog's ranges in millimetres and the pixels they give.
inline constexpr int kLargeurMinMm = 100;
inline constexpr int kLargeurMaxMm = 140;
inline constexpr int kTrancheMinMm = 5;
inline constexpr int kTrancheMaxMm = 30;
inline constexpr int kHauteurMinMm = 100;
inline constexpr int kHauteurMaxMm = 200;
inline constexpr qint64 kLargeurMinPx = 1180;
inline constexpr qint64 kLargeurMaxPx = 1652;
inline constexpr qint64 kTrancheMinPx = 59;
inline constexpr qint64 kTrancheMaxPx = 354;
inline constexpr qint64 kHauteurMinPx = 1180;
inline constexpr qint64 kHauteurMaxPx = 2360;

// The value stored under format_jaquette, and back; any other text (or none) is DVD standard.
[[nodiscard]] QString NomFormat(cvxCoverFormat format);
[[nodiscard]] cvxCoverFormat FormatDepuisNom(const QString& nom);

// The working sizes of a format at a scale (InitialiseJaquette without the picture). Custom sizes
// are used as given; clamp them first when they come from outside.
[[nodiscard]] cvxCoverGeometry InitialiseJaquette(cvxCoverFormat format, const cvxCoverCustomSize& perso,
                                                  double echelle);

// 4.8 on screens wider than 1024 pixels, else 5.6.
[[nodiscard]] double EchelleApercuPourEcran(int largeurDisponible);
// The preview canvas: the 300-dpi sheet divided by echelleApercu, centred in the group box.
[[nodiscard]] QSize TailleApercu(const cvxCoverGeometry& geometrie, double echelle, double echelleApercu);
[[nodiscard]] QRect RectangleApercu(const cvxCoverGeometry& geometrie, double echelle, double echelleApercu,
                                    const QRect& groupe);

// Millimetres to pixels at 300 dpi, trunc(mm × 118 / 10), and back, round(px × 10 / 118).
[[nodiscard]] qint64 MillimetresVersPixels(int millimetres);
[[nodiscard]] int PixelsVersMillimetres(qint64 pixels);
// The slider's new pixels: the stored ones while the millimetres they show did not change.
[[nodiscard]] qint64 PixelsApresDialogue(qint64 pixelsStockes, int millimetres);

// A custom spine narrower than 1.3 cm carries no logo.
[[nodiscard]] bool LogoTranchePermis(qint64 largeurTranchePixels);
[[nodiscard]] cvxCoverFormatControls Controles(cvxCoverFormat format, const cvxCoverCustomSize& perso);

// Where a 300-dpi sheet lands on a page of that resolution: its true size, from (0, 0).
[[nodiscard]] QRectF RectangleImpression(const QSize& feuille300dpi, double resolution);
// The sheet at its true size is larger than the page's printable area (in device pixels): the
// user is told before printing rather than getting a cut cover.
[[nodiscard]] bool DepasseLaPage(const QSize& feuille300dpi, double resolution, const QSizeF& zoneImprimable);

} // namespace cvxCoverFormats
