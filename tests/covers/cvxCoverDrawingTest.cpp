// The cover faces drawn into a picture and checked at pixels, at the positions worked out by hand
// from the print sizes (300 dpi, E = 1 unless said). Text is DejaVu Sans.
#include "cvxCoverDrawing.h"
#include "cvxCoverDrawingTestSupport.h"
#include "cvxCoverDrawingText.h"
#include "cvxDBRecord.h"
#include "cvxTestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace cvxCoverDrawingTest;
using F = cvxCoverFormat;

const QColor kFond(255, 255, 0); // yellow backgrounds
const QColor kTexte(0, 0, 255);  // blue texts
const QColor kAutre(0, 160, 0);  // what the sheet held before a face was drawn

// A 100 x 40 black block on white, the shape of every logo; its white twin is white on black.
cvxCoverLogoPictures logosDeTest()
{
    cvxCoverLogoPictures l;
    for (std::size_t i = 0; i < 4; ++i) {
        l.noir[i] = plein(100, 40, Qt::black);
        l.blanc[i] = plein(100, 40, Qt::white);
    }
    return l;
}

struct Couverture
{
    cvxDBRecord film;
    cvxCoverDrawing dessin;

    explicit Couverture(F format, double echelle = 1.0)
    {
        dessin.Echelle = echelle;
        dessin.film = &film;
        dessin.logos = logosDeTest();
        cvxCoverOptions& o = dessin.options;
        o.format_jaquette = format;
        o.general_police = QStringLiteral("DejaVu Sans");
        for (QColor* c : {&o.recto_couleur_fond, &o.tranche_couleur_fond, &o.verso_couleur_fond})
            *c = kFond;
        for (QColor* c : {&o.recto_couleur_texte, &o.tranche_couleur_texte, &o.verso_couleur_texte})
            *c = kTexte;
    }
    bool initialise()
    {
        if (!dessin.InitialiseJaquette())
            return false;
        dessin.jaquette.fill(kAutre);
        return true;
    }
    [[nodiscard]] QColor px(int x, int y) const { return dessin.jaquette.pixelColor(x, y); }
};

// Pixels of the region whose colour is near the given one.
QRect etendue(const QImage& image, const QRect& region, const std::function<bool(QColor)>& garde)
{
    QRect r;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (garde(image.pixelColor(x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}

bool bleuatre(QColor c)
{
    return c.blue() > 128 && c.red() < 200 && c.green() < 200;
}

bool magenta(QColor c)
{
    return c == kAffiche;
}

TEST(cvxCoverDrawing, FrontColoursOutlineAndWhiteRepaint)
{
    Couverture c(F::DVD);
    ASSERT_TRUE(c.initialise());
    c.dessin.options.recto_titrevf = c.dessin.options.recto_titrevo = c.dessin.options.recto_genre = false;
    c.dessin.DessineRecto();
    EXPECT_EQ(c.px(2500, 1000), kFond);
    for (const QPoint p : {QPoint(1698, 1000), QPoint(3232, 1000), QPoint(2500, 0), QPoint(2500, 2159)})
        EXPECT_EQ(c.px(p.x(), p.y()), QColor(Qt::black)) << p.x() << "," << p.y();
    // Everything left of the front is painted white, whatever it held.
    EXPECT_EQ(c.px(0, 0), QColor(Qt::white));
    EXPECT_EQ(c.px(1697, 2159), QColor(Qt::white));
    EXPECT_EQ(c.dessin.jaquette_prevue.size(), QSize(3233, 2160));
}

TEST(cvxCoverDrawing, FrontPosterAtTheSliderSizes)
{
    const struct
    {
        int pourcent;
        QRect attendu; // the poster's visible pixels
    } cases[] = {
        {70, QRect(1961, 324, 1008, 1512)},
        // Full height: the outline covers its top and bottom rows.
        {100, QRect(1745, 1, 1440, 2158)},
        // Larger than the front: cut by the sheet, the outline and the white repaint left of it.
        {125, QRect(1699, 1, 3231 - 1699 + 1, 2158)},
    };
    for (const auto& cas : cases) {
        Couverture c(F::DVD);
        c.film.Affiche = plein(1000, 1500, kAffiche);
        c.dessin.options.recto_taille_affiche = cas.pourcent;
        ASSERT_TRUE(c.initialise());
        c.dessin.DessineRecto();
        EXPECT_EQ(etendue(c.dessin.jaquette, c.dessin.jaquette.rect(), magenta), cas.attendu) << cas.pourcent;
    }
}

// The lowest and highest rows holding text of the given colour in a band of the front.
QRect encreTitre(const Couverture& c, int x0, int x1, int y0, int y1)
{
    return etendue(c.dessin.jaquette, QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1), bleuatre);
}

TEST(cvxCoverDrawing, FrontTitleBaselineOfTheTwoLayouts)
{
    // "HHHH" has no descender: its ink ends on the row above the baseline. The standard layout's
    // first baseline is 150, the two-face CD's 75 (at E = 2.4: 62 and 31).
    const struct
    {
        F format;
        double echelle;
        int ligneDeBase;
        double tailleApproximative; // the title's size: the base size less one
    } cases[] = {{F::DVD, 1.0, 150, 99}, {F::CD, 1.0, 75, 75}, {F::DVD, 2.4, 62, 40}, {F::CD, 2.4, 31, 30}};
    for (const auto& cas : cases) {
        Couverture c(cas.format, cas.echelle);
        c.dessin.options.titre = QStringLiteral("HHHH");
        c.dessin.options.recto_titrevo = c.dessin.options.recto_genre = false;
        ASSERT_TRUE(c.initialise());
        c.dessin.DessineRecto();
        const auto& g = c.dessin.geometrie;
        const QRect encre =
            encreTitre(c, int(g.rectoX()) + 1, int(g.jaquette_largeur) - 2, 1, int(g.recto_hauteur) - 2);
        SCOPED_TRACE(cvxCoverFormats::NomFormat(cas.format).toStdString() + " " + std::to_string(cas.echelle));
        ASSERT_FALSE(encre.isNull());
        EXPECT_NEAR(encre.bottom(), cas.ligneDeBase - 1, 1);
        // DejaVu Sans capitals stand 0.73 em high.
        EXPECT_NEAR(encre.height(), 0.73 * cas.tailleApproximative, 2.0);
        // Centred on the front.
        EXPECT_NEAR((encre.left() + encre.right()) / 2.0, g.rectoX() + g.recto_largeur / 2.0, 2.0);
    }
}

TEST(cvxCoverDrawing, FrontTitlesStayWithinTheirLimitAndEveryLoopEnds)
{
    const struct
    {
        QString titre;
        int ligneTaille;
    } cases[] = {
        {QString(60, QLatin1Char('W')), 1},   // shrunk until narrower than 1535 - 16
        {QString(5000, QLatin1Char('W')), 1}, // never fits: drawn at size 1, cut at its room
        {QString(40, QLatin1Char('W')), -1},  // no size row: base size 0
    };
    for (const auto& cas : cases) {
        Couverture c(F::DVD);
        c.dessin.options.titre = cas.titre;
        c.dessin.options.titreVO = cas.titre;
        c.dessin.options.general_taille_police = cas.ligneTaille;
        c.dessin.options.recto_genre = false;
        ASSERT_TRUE(c.initialise());
        c.dessin.DessineRecto();
        // Any mark on the background, however faint at size 1.
        const QRect encre =
            etendue(c.dessin.jaquette, QRect(1699, 1, 3231 - 1699 + 1, 2158), [](QColor p) { return p != kFond; });
        ASSERT_FALSE(encre.isNull()) << cas.titre.size();
        EXPECT_GE(encre.left(), 1698 + 8);
        EXPECT_LE(encre.right(), 3232 - 8);
    }
}

TEST(cvxCoverDrawing, FrontGenreIsShortenedNearTheBottom)
{
    Couverture c(F::DVD);
    c.film.Genre = QString(200, QLatin1Char('H'));
    c.dessin.options.recto_titrevf = c.dessin.options.recto_titrevo = false;
    ASSERT_TRUE(c.initialise());
    c.dessin.DessineRecto();
    const QRect encre = encreTitre(c, 1699, 3231, 1, 2158);
    // Baseline 2160 - 120, within 1535 - 2 x 100 centred on the front.
    EXPECT_NEAR(encre.bottom(), 2039, 1);
    EXPECT_GE(encre.left(), 1698 + 100);
    EXPECT_LE(encre.right(), 3232 - 100);
}

TEST(cvxCoverDrawing, OneSideFormatsHaveNoFrontNorSpine)
{
    for (F format : {F::CD1Face, F::CD1FaceBoitier}) {
        Couverture c(format);
        ASSERT_TRUE(c.initialise());
        const QImage avant = c.dessin.jaquette.copy();
        c.dessin.DessineRecto();
        c.dessin.DessineTranche();
        EXPECT_EQ(c.dessin.jaquette, avant);
        EXPECT_TRUE(c.dessin.jaquette_prevue.isNull());
    }
}

// Columns of the spine holding title ink, in the band's middle third.
QRect encreTranche(const Couverture& c, int x, int largeur)
{
    const int h = int(c.dessin.geometrie.tranche_hauteur);
    return etendue(c.dessin.jaquette, QRect(x + 1, h / 3, largeur - 2, h / 3), bleuatre);
}

Couverture trancheSeule(F format, qint64 largeurTranche = 0)
{
    Couverture c(format);
    cvxCoverOptions& o = c.dessin.options;
    if (largeurTranche > 0)
        o.perso.PersoTrancheLargeur = largeurTranche;
    o.tranche_genre = o.tranche_vignette = o.tranche_logo = o.tranche_reference = false;
    o.titre = QStringLiteral("HHHHHHHH");
    return c;
}

TEST(cvxCoverDrawing, SpineExactlyOneCentimetreWideIsWide)
{
    // Wide spines write the title at 100 / E - 1, thin ones at 50 / E - 1: the capitals' thickness
    // across the band tells them apart. 118 / 2.4 = 49.17: 50 working pixels are wide, 49 thin.
    const struct
    {
        qint64 pixels300;
        double echelle;
        int largeur;
        double taille;
    } cases[] = {{118, 1.0, 118, 99}, {117, 1.0, 117, 49}, {120, 2.4, 50, 40}, {118, 2.4, 49, 19}};
    for (const auto& cas : cases) {
        Couverture c = trancheSeule(F::Personnalise, cas.pixels300);
        c.dessin.Echelle = cas.echelle;
        ASSERT_TRUE(c.initialise());
        ASSERT_EQ(c.dessin.geometrie.tranche_largeur, cas.largeur);
        c.dessin.DessineTranche();
        const int x = int(c.dessin.geometrie.trancheX());
        const QRect encre = encreTranche(c, x, cas.largeur);
        SCOPED_TRACE(std::to_string(cas.largeur) + " at " + std::to_string(cas.echelle));
        ASSERT_FALSE(encre.isNull());
        EXPECT_NEAR(encre.width(), 0.73 * cas.taille, 2.0);
        // The band is outlined in black.
        EXPECT_EQ(c.px(x, 300), QColor(Qt::black));
        EXPECT_EQ(c.px(x + cas.largeur - 1, 300), QColor(Qt::black));
    }
}

// The column where a turned "TTTT" has the most ink: its bars, on the side the letters' tops face.
int colonneDesBarres(const Couverture& c, int x, int largeur)
{
    const int h = int(c.dessin.geometrie.tranche_hauteur);
    int meilleure = -1;
    int plus = -1;
    for (int cx = x + 1; cx < x + largeur - 1; ++cx) {
        int n = 0;
        for (int y = h / 4; y < 3 * h / 4; ++y)
            n += bleuatre(c.px(cx, y)) ? 1 : 0;
        if (n > plus) {
            plus = n;
            meilleure = cx;
        }
    }
    return meilleure;
}

TEST(cvxCoverDrawing, SpineTitleTurnsTheOtherWayOnTheCdLeftSpine)
{
    const struct
    {
        F format;
        bool inverser;
        int x;
        int largeur;
        bool sommetsADroite;
    } cases[] = {
        {F::DVD, false, 1535, 163, true},       {F::DVD, true, 1535, 163, false},
        {F::CDStandard, false, 0, 77, false},   // left spine: reads upwards
        {F::CDStandard, false, 1694, 77, true}, // right spine: downwards
        {F::CDStandard, true, 0, 77, true},
    };
    for (const auto& cas : cases) {
        Couverture c = trancheSeule(cas.format);
        c.dessin.options.titre = QStringLiteral("TTTTTTTT");
        c.dessin.options.tranche_inverser_titre = cas.inverser;
        ASSERT_TRUE(c.initialise());
        c.dessin.DessineTranche();
        const QRect encre = encreTranche(c, cas.x, cas.largeur);
        ASSERT_FALSE(encre.isNull());
        const int barres = colonneDesBarres(c, cas.x, cas.largeur);
        const double milieu = (encre.left() + encre.right()) / 2.0;
        SCOPED_TRACE(std::to_string(cas.x) + (cas.inverser ? " reversed" : ""));
        EXPECT_EQ(barres > milieu, cas.sommetsADroite);
        // The title stays inside its band.
        EXPECT_GT(encre.left(), cas.x);
        EXPECT_LT(encre.right(), cas.x + cas.largeur - 1);
    }
}

TEST(cvxCoverDrawing, SpineStacksAtTheTopAndTheBottom)
{
    // Thumbnail at the top under a 50 px margin, logo at the bottom above one.
    Couverture c = trancheSeule(F::DVD);
    cvxCoverOptions& o = c.dessin.options;
    o.tranche_vignette = o.tranche_logo = true;
    c.film.Affiche = plein(318, 477, kAffiche); // halved to the 159 px thumbnail width
    ASSERT_TRUE(c.initialise());
    c.dessin.DessineTranche();
    // Thumbnail 159 x 238 at (1535 + 2, 50), framed in black.
    EXPECT_EQ(c.px(1537, 50), QColor(Qt::black));
    EXPECT_EQ(c.px(1537 + 158, 50 + 237), QColor(Qt::black));
    EXPECT_EQ(c.px(1600, 150), kAffiche);
    EXPECT_EQ(c.px(1600, 49), kFond);
    // Logo 100 x 40 (never enlarged), centred, ending 50 px above the bottom: rows 2070 to 2109.
    EXPECT_EQ(c.px(1585, 2070), QColor(Qt::black));
    EXPECT_EQ(c.px(1585, 2109), QColor(Qt::black));
    EXPECT_EQ(c.px(1585, 2110), kFond);
    EXPECT_EQ(c.px(1560, 2090), kFond); // the masked logo lets the background show around it

    // A long title stays within the room the larger end leaves, centred on the band:
    // 2160 - 2 x (50 + 238 + 20) leaves rows 308 to 1851.
    o.titre = QString(80, QLatin1Char('H'));
    ASSERT_TRUE(c.initialise());
    c.dessin.DessineTranche();
    const QRect titre = etendue(c.dessin.jaquette, QRect(1536, 1, 161, 2158), bleuatre);
    ASSERT_FALSE(titre.isNull());
    EXPECT_GE(titre.top(), 308);
    EXPECT_LE(titre.bottom(), 1851);
    EXPECT_NEAR((titre.top() + titre.bottom()) / 2.0, 1080, 2);
    EXPECT_GT(titre.height(), 1400); // shrunk to fit, not far below

    // The same elements the other way round.
    o.tranche_vignette_haut = false;
    o.tranche_logo_haut = true;
    o.tranche_logo_inverse = true;
    ASSERT_TRUE(c.initialise());
    c.dessin.DessineTranche();
    EXPECT_EQ(c.px(1585, 50), QColor(Qt::white)); // the white logo through the black one's shape
    EXPECT_EQ(c.px(1585, 89), QColor(Qt::white));
    EXPECT_EQ(c.px(1560, 70), kFond);
    EXPECT_EQ(c.px(1600, 2110 - 1), QColor(Qt::black)); // thumbnail frame, last row
    EXPECT_EQ(c.px(1600, 2000), kAffiche);
}

// Runs of rows with ink in the spine between two heights.
int lignesEncrees(const Couverture& c, int x, int largeur, int y0, int y1)
{
    int lignes = 0;
    bool dedans = false;
    for (int y = y0; y < y1; ++y) {
        bool encre = false;
        for (int cx = x + 2; cx < x + largeur - 2 && !encre; ++cx)
            encre = bleuatre(c.px(cx, y));
        if (encre && !dedans)
            ++lignes;
        dedans = encre;
    }
    return lignes;
}

TEST(cvxCoverDrawing, SpineGenreWordsOnePerLine)
{
    const struct
    {
        QString genre;
        int mots;
    } cases[] = {{QStringLiteral("Action/Drame - Policier"), 3}, {QStringLiteral("A B C D E F G H I J K L"), 12}};
    for (const auto& cas : cases) {
        Couverture c = trancheSeule(F::DVD);
        c.dessin.options.tranche_genre = true;
        c.dessin.options.tranche_genre_haut = true;
        c.dessin.options.titre.clear();
        c.film.Genre = cas.genre;
        ASSERT_TRUE(c.initialise());
        c.dessin.DessineTranche();
        EXPECT_EQ(lignesEncrees(c, 1535, 163, 1, 2159), cas.mots) << cas.genre.toStdString();
    }
    EXPECT_EQ(cvxCoverText::MotsGenre(cvxCoverText::LigneGenre(QStringLiteral("Action/Drame - Policier"))),
              QStringList({QStringLiteral("Action"), QStringLiteral("Drame"), QStringLiteral("Policier")}));
}

TEST(cvxCoverDrawing, FiveMillimetreSpineWithEveryElementEnds)
{
    Couverture c(F::Personnalise);
    cvxCoverOptions& o = c.dessin.options;
    o.perso.PersoTrancheLargeur = 59;
    o.tranche_reference = true;
    o.tranche_reference_haut = true;
    o.tranche_genre_haut = false;
    o.titre = QString(300, QLatin1Char('W'));
    c.film.Genre = QStringLiteral("Action Drame Policier Western Comedie Aventure");
    c.film.Reference = QStringLiteral("REF-0001-ABCDEFGHIJKLMNOP");
    c.film.Affiche = plein(300, 450, kAffiche);
    for (double echelle : {1.0, 2.4}) {
        c.dessin.Echelle = echelle;
        ASSERT_TRUE(c.initialise());
        c.dessin.DessineTranche();
        EXPECT_FALSE(c.dessin.plusDeMemoire);
        const int x = int(c.dessin.geometrie.trancheX());
        EXPECT_EQ(c.px(x, 10), QColor(Qt::black));
    }
}

TEST(cvxCoverDrawing, PrintSheetIsFullSizeAndTheWorkingScaleComesBack)
{
    Couverture c(F::DVD, 2.4);
    ASSERT_TRUE(c.dessin.InitialiseJaquette());
    c.dessin.options.titre = QStringLiteral("Le Grand Sommeil");
    c.dessin.options.titreVO = QStringLiteral("The Big Sleep");
    c.film.Genre = QStringLiteral("Policier/Film noir");
    c.film.Reference = QStringLiteral("DVD-0042");
    c.film.Synopsis =
        QStringLiteral("Un detective prive est engage par un general pour regler une affaire de chantage.");
    c.film.Acteurs = QStringLiteral("Humphrey Bogart\rLauren Bacall");
    c.film.Annee = QStringLiteral("1946");
    c.film.Duree = 114;
    c.film.Affiche = plein(400, 600, kAffiche);
    c.dessin.options.tranche_reference = true;
    const QImage feuille = c.dessin.FeuilleImpression();
    EXPECT_EQ(feuille.size(), QSize(3233, 2160));
    const QString dossier = QCoreApplication::applicationDirPath() + QStringLiteral("/../../test-screenshots");
    QDir().mkpath(dossier);
    feuille.save(dossier + QStringLiteral("/cover_sheet_DVD.png"));
    EXPECT_EQ(c.dessin.Echelle, 2.4);
    EXPECT_EQ(c.dessin.jaquette.size(), QSize(1345, 900));
    EXPECT_EQ(c.dessin.jaquette_prevue.size(), QSize(1345, 900));
}

QString sortie(const QString& programme, const QStringList& arguments)
{
    cvxTest::Process p;
    p.start(programme, arguments);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(cvxCoverDrawing, PrintedPageHoldsTheSheetAtItsTrueSize)
{
    // pdfimages reads back one 3233 x 2160 picture at 300 ppi on a landscape page, whatever the
    // page's resolution: the sheet is never copied at the printer's resolution.
    Couverture c(F::DVD, 2.4);
    c.film.Affiche = plein(400, 600, kAffiche);
    const QImage feuille = c.dessin.FeuilleImpression();
    ASSERT_EQ(feuille.size(), QSize(3233, 2160));
    QTemporaryDir dossier;
    for (int dpi : {300, 600}) {
        const QString pdf = dossier.filePath(QStringLiteral("cover%1.pdf").arg(dpi));
        {
            QPdfWriter page(pdf);
            page.setPageSize(QPageSize(QPageSize::A4));
            page.setPageOrientation(QPageLayout::Landscape);
            page.setPageMargins(QMarginsF(0, 0, 0, 0));
            page.setResolution(dpi);
            QPainter peintre(&page);
            cvxCoverDrawing::DessineSurLaPage(peintre, feuille, page.resolution());
        }
        const QString info = sortie(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        // A4 turned: wider than high.
        EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts"))) << info.toStdString();
        // page-num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
        const QStringList lignes = sortie(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lignes.size(), 3) << dpi; // two heading lines, one picture
        const QStringList champs = lignes[2].simplified().split(QLatin1Char(' '));
        EXPECT_EQ(champs[3], QStringLiteral("3233"));
        EXPECT_EQ(champs[4], QStringLiteral("2160"));
        EXPECT_EQ(champs[12], QStringLiteral("300"));
        EXPECT_EQ(champs[13], QStringLiteral("300"));
    }
    // A4 landscape holds a DVD sheet, not the largest custom one (140 + 30 + 140 mm).
    const QSizeF a4 = QSizeF(297.0, 210.0) / 25.4 * 600.0;
    EXPECT_FALSE(cvxCoverFormats::DepasseLaPage(QSize(3233, 2160), 600, a4));
    EXPECT_TRUE(cvxCoverFormats::DepasseLaPage(QSize(1652 + 354 + 1652, 2360), 600, a4));
}

TEST(cvxCoverDrawing, FillingFromAFilm)
{
    const struct
    {
        const char* support;
        cvxCoverLogo logo;
    } cases[] = {{"DIVX", cvxCoverLogo::Divx},  {"divx", cvxCoverLogo::Divx},   {"DivX", cvxCoverLogo::Divx},
                 {" DIVX", cvxCoverLogo::Nero}, {"DIVX 5", cvxCoverLogo::Nero}, {"DVD", cvxCoverLogo::Nero}};
    for (const auto& cas : cases) {
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Le Titre");
        film.TitreVO = QString();
        film.Support = QString::fromLatin1(cas.support);
        cvxCoverOptions o;
        o.logo = cvxCoverLogo::Nero;
        o.titreVO = QStringLiteral("old");
        o.RemplirJaquette(film);
        EXPECT_EQ(o.logo, cas.logo) << cas.support;
        EXPECT_EQ(o.titre, QStringLiteral("Le Titre"));
        EXPECT_EQ(o.titreVO, QString());
    }
}

} // namespace
