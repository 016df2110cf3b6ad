// The back face at the worked positions of its layout, its measures per format, and the text
// loops on made-up metrics (width = characters x k), each of which must end.
#include "cvxCoverDrawing.h"
#include "cvxCoverDrawingTestSupport.h"
#include "cvxCoverDrawingText.h"
#include "cvxDBRecord.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace cvxCoverDrawingTest;
using F = cvxCoverFormat;

const QColor kFondVerso(200, 230, 255);
const QColor kBandeTete(210, 210, 210);
const QColor kBandeCadre(120, 120, 120);

struct Verso
{
    cvxDBRecord film;
    cvxCoverDrawing dessin;

    explicit Verso(F format, double echelle = 1.0)
    {
        dessin.Echelle = echelle;
        dessin.film = &film;
        for (std::size_t i = 0; i < 4; ++i)
            dessin.logos.noir[i] = plein(100, 40, Qt::black);
        dessin.options.format_jaquette = format;
        dessin.options.general_police = QStringLiteral("DejaVu Sans");
        dessin.options.verso_couleur_fond = kFondVerso;
        dessin.options.titre = QStringLiteral("Le Titre");
        film.Genre = QStringLiteral("Drame");
        film.Synopsis = QStringLiteral("Un film.");
    }
    void dessine()
    {
        ASSERT_TRUE(dessin.InitialiseJaquette());
        dessin.DessineVerso();
        ASSERT_FALSE(dessin.plusDeMemoire);
    }
    [[nodiscard]] QColor px(int x, int y) const { return dessin.jaquette.pixelColor(x, y); }
};

// Kept in the build tree for a developer to look at.
void garde(const QImage& image, const QString& nom)
{
    const QString dossier = QCoreApplication::applicationDirPath() + QStringLiteral("/../../test-screenshots");
    QDir().mkpath(dossier);
    image.save(dossier + QLatin1Char('/') + nom + QStringLiteral(".png"));
}

TEST(cvxCoverDrawingBack, WorkedPositionsAtPrintScale)
{
    const struct
    {
        F format;
        int x0, m, V, H;
        int bandeHaut, bandeBas; // last row of the band's frame
        QPoint logo;
    } cases[] = {
        {F::DVD, 0, 100, 1535, 2160, 1740, 2109, QPoint(130, 1980)},
        {F::CD, 0, 50, 1440, 1440, 1020, 1414, QPoint(80, 1260)},
        {F::CDStandard, 77, 100, 1617, 1386, 966, 1335, QPoint(207, 1206)},
    };
    for (const auto& c : cases) {
        Verso v(c.format);
        v.dessine();
        SCOPED_TRACE(cvxCoverFormats::NomFormat(c.format).toStdString());
        // Frame of the face.
        EXPECT_EQ(v.px(c.x0, 500), QColor(Qt::black));
        EXPECT_EQ(v.px(c.x0 + c.V - 1, 500), QColor(Qt::black));
        EXPECT_EQ(v.px(c.x0 + c.V / 2, c.H - 1), QColor(Qt::black));
        // Band: grey head strip 100 rows high, white below, grey frame; face colour around it.
        const int xb = c.x0 + c.V - c.m - 5; // right part of the band, clear of text and logo
        EXPECT_EQ(v.px(xb, c.bandeHaut - 1), kFondVerso);
        EXPECT_EQ(v.px(xb, c.bandeHaut + 1), kBandeTete);
        EXPECT_EQ(v.px(xb, c.bandeHaut + 99), kBandeTete);
        EXPECT_EQ(v.px(xb, c.bandeHaut + 100), QColor(Qt::white));
        EXPECT_EQ(v.px(xb, c.bandeBas), kBandeCadre);
        EXPECT_EQ(v.px(xb, c.bandeBas + 1), kFondVerso);
        EXPECT_EQ(v.px(c.x0 + c.m, c.bandeHaut + 200), kBandeCadre);
        EXPECT_EQ(v.px(c.x0 + c.m - 1, c.bandeHaut + 200), kFondVerso);
        // Logo 100 x 40 from its corner.
        EXPECT_EQ(v.px(c.logo.x(), c.logo.y()), QColor(Qt::black));
        EXPECT_EQ(v.px(c.logo.x() + 99, c.logo.y() + 39), QColor(Qt::black));
        EXPECT_EQ(v.px(c.logo.x() - 1, c.logo.y() + 20), QColor(Qt::white));
        EXPECT_EQ(v.px(c.logo.x() + 100, c.logo.y() + 39), QColor(Qt::white));
        garde(v.dessin.jaquette, QStringLiteral("cover_back_") + cvxCoverFormats::NomFormat(c.format));
    }
    // CD standard: the 30 rows under the 1386-row face stay white from x = 77 on.
    Verso v(F::CDStandard);
    ASSERT_TRUE(v.dessin.InitialiseJaquette());
    v.dessin.jaquette.fill(Qt::red);
    v.dessin.DessineVerso();
    EXPECT_EQ(v.px(77, 1386), QColor(Qt::white));
    EXPECT_EQ(v.px(77 + 1616, 1415), QColor(Qt::white));
    EXPECT_EQ(v.px(77, 1385), QColor(Qt::black));
}

// In each technical line, a label and its value stand apart by at least a blank, also where the
// label is long ("Runtime", "Languages") and nearly reaches its value's column.
TEST(cvxCoverDrawingBack, TechnicalLabelsStandApartFromTheirValues)
{
    Verso v(F::DVD);
    v.dessin.options.verso_logo = false;
    v.film.Annee = QStringLiteral("1999");
    v.film.Pays = QStringLiteral("France");
    v.film.Duree = 128;
    v.film.Langues = QStringLiteral("Français");
    v.dessine();
    const QImage& image = v.dessin.jaquette;
    garde(image, QStringLiteral("cover-back-technical"));
    // Inside the band's frame, below its head strip (DVD: x 100 to 1434, y 1840 to 2109).
    const auto ink = [&image](int x, int y) {
        return QColor(image.pixel(x, y)).value() < 160;
    };
    QList<QPair<int, int>> lines; // first and last row of each line of text
    for (int y = 1845; y < 2105; ++y) {
        bool inked = false;
        for (int x = 105; x < 1430 && !inked; ++x)
            inked = ink(x, y);
        if (inked && (lines.isEmpty() || lines.last().second != y - 1))
            lines.append({y, y});
        else if (inked)
            lines.last().second = y;
    }
    ASSERT_GE(lines.size(), 2);
    // A blank of the 42-pixel Arial, less a little for the glyphs' side bearings.
    const int blank = 8;
    const struct
    {
        const char* column;
        int from, to;
    } columns[] = {{"left", 105, 445}, {"right", 445, 1430}};
    for (int line = 0; line < 2; ++line) {
        for (const auto& c : columns) {
            SCOPED_TRACE(std::string(c.column) + " column, line " + std::to_string(line + 1));
            int widest = 0, last = -1;
            for (int x = c.from; x < c.to; ++x) {
                bool inked = false;
                for (int y = lines[line].first; y <= lines[line].second && !inked; ++y)
                    inked = ink(x, y);
                if (!inked)
                    continue;
                if (last >= 0)
                    widest = std::max(widest, x - last - 1);
                last = x;
            }
            EXPECT_GE(widest, blank);
        }
    }
}

TEST(cvxCoverDrawingBack, OneSideCdCarriesThePosterInItsSquare)
{
    // 1000 x 1500 fitted in 413 x 530: 353 x 530, centred in the 530 square at (60, 60).
    Verso v(F::CD1Face);
    v.film.Affiche = plein(1000, 1500, kAffiche);
    v.dessine();
    const int gauche = 60 + (530 - 353) / 2;
    EXPECT_EQ(v.px(gauche + 1, 60), kAffiche);
    EXPECT_EQ(v.px(gauche + 351, 589), kAffiche);
    EXPECT_EQ(v.px(gauche - 2, 300), kFondVerso);
    EXPECT_EQ(v.px(gauche + 355, 300), kFondVerso);
    EXPECT_EQ(v.px(300, 591), kFondVerso);
    garde(v.dessin.jaquette, QStringLiteral("cover_back_CD1Face_poster"));
}

TEST(cvxCoverDrawingBack, MeasuresOfEveryFormatAtBothScales)
{
    cvxCoverCustomSize sansRecto;
    sansRecto.PersoRectoAfficher = false;
    const struct
    {
        F format;
        bool rectoPerso;
        bool affiche;
        double E;
        cvxCoverBackMeasures attendu; // x0, m, g, y, s, p, compact, poster
    } cases[] = {
        {F::DVD, true, true, 1.0, {0, 100, 50, 150, 100, 0, false, false}},
        {F::DVD, true, true, 2.4, {0, 41, 20, 62, 41, 0, false, false}},
        {F::DVDSlim, true, false, 1.0, {0, 100, 50, 150, 100, 0, false, false}},
        {F::VHS, true, false, 2.4, {0, 41, 20, 62, 41, 0, false, false}},
        {F::CDStandard, true, false, 1.0, {77, 100, 50, 150, 100, 0, false, false}},
        {F::CDStandard, true, false, 2.4, {32, 41, 20, 62, 41, 0, false, false}},
        {F::CD, true, true, 1.0, {0, 50, 25, 75, 76, 0, true, false}},
        {F::CD, true, true, 2.4, {0, 20, 10, 31, 31, 0, true, false}},
        {F::CD1Face, true, true, 1.0, {0, 50, 25, 75, 76, 530, true, true}},
        {F::CD1Face, true, true, 2.4, {0, 20, 10, 31, 31, 220, true, true}},
        {F::CD1FaceBoitier, true, false, 1.0, {0, 50, 25, 75, 76, 0, true, false}},
        {F::Personnalise, true, true, 1.0, {0, 100, 50, 150, 100, 0, false, false}},
        {F::Personnalise, false, true, 2.4, {0, 20, 10, 31, 31, 220, true, true}},
    };
    for (const auto& c : cases) {
        cvxCoverOptions o;
        o.format_jaquette = c.format;
        o.perso = c.rectoPerso ? cvxCoverCustomSize{} : sansRecto;
        const cvxCoverGeometry g = cvxCoverFormats::InitialiseJaquette(c.format, o.perso, c.E);
        EXPECT_EQ(cvxCoverDrawing::MesuresVerso(o, g, c.E, c.affiche), c.attendu)
            << cvxCoverFormats::NomFormat(c.format).toStdString() << " " << c.E;
    }
    // "Smaller" and "Bigger" on the compact layout at E = 1: 80 / 1.3 and 120 / 1.3.
    cvxCoverOptions o;
    o.format_jaquette = F::CD;
    const cvxCoverGeometry g = cvxCoverFormats::InitialiseJaquette(F::CD, {}, 1.0);
    o.general_taille_police = 0;
    EXPECT_EQ(cvxCoverDrawing::MesuresVerso(o, g, 1.0, false).s, 61);
    o.general_taille_police = 2;
    EXPECT_EQ(cvxCoverDrawing::MesuresVerso(o, g, 1.0, false).s, 92);
}

TEST(cvxCoverDrawingBack, LineLimitsComeDownToTheTextsLineCounts)
{
    Verso v(F::DVD);
    v.film.Synopsis = QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(60);
    v.film.Bonus = QStringLiteral("Un\rDeux\nTrois");
    v.dessin.options.verso_bonus = true;
    v.dessin.options.longueurSynopsis = 9999;
    v.dessin.options.longueurBonus = 9999;
    v.dessin.options.longueurCommentaires = 0;
    v.dessine();
    EXPECT_GT(v.dessin.Hauteur_Synopsis, 3);
    EXPECT_EQ(v.dessin.options.longueurSynopsis, v.dessin.Hauteur_Synopsis);
    // "Features : Un; Deux; Trois" on one line.
    EXPECT_EQ(v.dessin.Hauteur_Bonus, 1);
    EXPECT_EQ(v.dessin.options.longueurBonus, 1);
    EXPECT_EQ(v.dessin.options.longueurCommentaires, 0);
    // A smaller limit is left as it is.
    v.dessin.options.longueurSynopsis = 2;
    v.dessine();
    EXPECT_EQ(v.dessin.options.longueurSynopsis, 2);
}

// Made-up metrics: each character k pixels wide, lines of one unit, wrapping at the width.
constexpr double k = 10.0;
double largeur(const QString& t)
{
    return double(t.size()) * k;
}
qint64 lignes(const QString& t, double w)
{
    return w <= 0 ? 1 : qint64(std::ceil(std::max(1.0, largeur(t)) / w));
}

TEST(cvxCoverDrawingBack, EveryTextLoopEnds)
{
    // Title wider than the face: shrinks until it fits, or stops at 1.
    const auto tailleTitre = [](int caracteres, double limite) {
        return cvxCoverText::Retrecir(100, [&](double s) { return caracteres * s * 0.6 < limite; });
    };
    EXPECT_EQ(tailleTitre(10, 1519), 99);  // fits at once, still lowered once
    EXPECT_EQ(tailleTitre(100, 1519), 25); // 100 x 25 x 0.6 = 1500
    EXPECT_EQ(tailleTitre(100000, 1519), 1);
    // The narrowest custom face gives a room of 0 or less: never fits, ends at 1.
    EXPECT_EQ(tailleTitre(5, -10), 1);
    EXPECT_EQ(cvxCoverText::Retrecir(0, [](double) { return false; }), 1);
    EXPECT_EQ(cvxCoverText::Retrecir(20.5, [](double) { return false; }), 1);

    // Synopsis limit 1 at 100 px: cut 8 characters, then 5 more of the text per pass.
    const QString synopsis(35, QLatin1Char('a'));
    const QString un = cvxCoverText::Couper(synopsis, [](const QString& t) { return 1 < lignes(t, 100); });
    EXPECT_EQ(un, QString(7, QLatin1Char('a')) + QStringLiteral("..."));
    // A room no text fits: cut down to "..." and no further.
    EXPECT_EQ(cvxCoverText::Couper(synopsis, [](const QString&) { return true; }), QStringLiteral("..."));
    EXPECT_EQ(cvxCoverText::Couper(QString(), [](const QString&) { return true; }), QStringLiteral("..."));

    // Audio at most two lines of 100 px.
    const QString audio(50, QLatin1Char('b'));
    const QString deux = cvxCoverText::Couper(audio, [](const QString& t) { return lignes(t, 100) > 2; });
    EXPECT_EQ(deux, QString(17, QLatin1Char('b')) + QStringLiteral("..."));
    EXPECT_EQ(cvxCoverText::Couper(QStringLiteral("court"), [](const QString& t) { return lignes(t, 100) > 2; }),
              QStringLiteral("court"));

    // One line shortened by 5 characters and "..." per pass; nothing when even "..." is too wide.
    EXPECT_EQ(cvxCoverText::ReduitLigne(QString(20, QLatin1Char('c')), largeur, 120),
              QString(9, QLatin1Char('c')) + QStringLiteral("..."));
    EXPECT_EQ(cvxCoverText::ReduitLigne(QString(20, QLatin1Char('c')), largeur, 30), QStringLiteral("..."));
    EXPECT_EQ(cvxCoverText::ReduitLigne(QString(20, QLatin1Char('c')), largeur, 0), QString());
}

} // namespace
