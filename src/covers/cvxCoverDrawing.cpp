/*
 * Paints the cover into one sheet picture. InitialiseJaquette works out the geometry and makes a
 * blank sheet, then DessineJaquette draws the front, the spine and the back over it, in that order
 * because the front whitens the area to its left. Layout lengths such as margins and text sizes
 * are written for scale 1.0 and divided by Echelle, so preview and print run the same code. A
 * picture that can't be made raises plusDeMemoire, and a finished face is copied to
 * jaquette_prevue. FeuilleImpression borrows the same members for a print run, then redraws at the
 * working scale.
 */
#include "cvxCoverDrawing.h"

#include "CommunImages.h"
#include "cvxCoverDrawingPen.h"
#include "cvxCoverDrawingText.h"
#include "cvxDBRecord.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The sheet is a 72-dpi picture so that text sizes in points are sheet pixels.
constexpr int kPointsParMetre72 = 2835;
constexpr double kQuartDeTour = 90.0;

qint64 tr(double v)
{
    // Truncation, not rounding: 80 / 3 gives 26.
    return qint64(std::trunc(v));
}

// A one-pixel outline inside the rectangle.
void contour(QPainter& peintre, const QRectF& r, const QColor& couleur)
{
    if (r.width() < 1 || r.height() < 1)
        return;
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing, false);
    peintre.setPen(QPen(couleur, 0));
    peintre.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one column and one row more than its size, hence the -
    // 1: a width of 100 from 0 draws columns 0 and 99.
    peintre.drawRect(QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1));
    peintre.restore();
}

QImage nouvelleImage(int largeur, int hauteur)
{
    if (largeur < 1 || hauteur < 1)
        return {};
    QImage image(largeur, hauteur, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(kPointsParMetre72);
    image.setDotsPerMeterY(kPointsParMetre72);
    image.fill(Qt::white);
    return image;
}

} // namespace

bool cvxCoverDrawing::InitialiseJaquette()
{
    // The geometry is replaced before anything can fail, so after a false return it may describe
    // another format than the sheet still held in jaquette.
    geometrie = cvxCoverFormats::InitialiseJaquette(options.format_jaquette, options.perso.Clamped(), Echelle);
    if (!geometrie.valide())
        return false;
    QImage feuille = nouvelleImage(int(geometrie.jaquette_largeur), int(geometrie.jaquette_hauteur));
    if (feuille.isNull()) {
        plusDeMemoire = true;
        return false;
    }
    jaquette = feuille;
    return true;
}

void cvxCoverDrawing::DessineJaquette()
{
    // The front and the spine only raise this flag, so a full drawing clears it first.
    plusDeMemoire = false;
    DessineRecto();
    DessineTranche();
    DessineVerso();
}

QImage cvxCoverDrawing::FeuilleImpression()
{
    const double echelle = Echelle;
    Echelle = cvxCoverFormats::kEchelleImpression;
    QImage feuille;
    if (InitialiseJaquette()) {
        DessineJaquette();
        // feuille keeps the print pixels, as InitialiseJaquette gives jaquette a new picture
        // instead of painting over this one.
        if (!plusDeMemoire)
            feuille = jaquette;
    }
    // Saved now, because DessineJaquette clears plusDeMemoire when it redraws at the working
    // scale; the two are joined again below.
    const bool manque = plusDeMemoire || feuille.isNull();
    // Back to the working scale, so that later redraws stay cheap.
    Echelle = echelle;
    if (InitialiseJaquette())
        DessineJaquette();
    plusDeMemoire = plusDeMemoire || manque;
    return feuille;
}

void cvxCoverDrawing::DessineSurLaPage(QPainter& page, const QImage& feuille, double resolution)
{
    if (feuille.isNull())
        return;
    page.drawImage(cvxCoverFormats::RectangleImpression(feuille.size(), resolution), feuille);
}

QString cvxCoverDrawing::valeurFilm(const char* colonne) const
{
    return film ? film->GetValue(QString::fromLatin1(colonne)).toString() : QString();
}

QImage cvxCoverDrawing::affiche() const
{
    return film ? film->Affiche : QImage();
}

// The shape comes from the black logo, and the colour from the white one when asked for and
// present, otherwise from the black one too. A missing logo or no width gives a null picture
// without raising plusDeMemoire, so the caller just leaves the logo out.
QImage cvxCoverDrawing::logoMasque(cvxCoverLogo type, bool blanc, qint64 largeur)
{
    const auto i = std::size_t(type);
    QImage noir = logos.noir[i];
    if (noir.isNull() || largeur < 1)
        return {};
    QImage masque = Commun::ModifierEchelleImage(noir, largeur, 0);
    QImage couleur = masque;
    if (blanc && !logos.blanc[i].isNull()) {
        QImage source = logos.blanc[i];
        couleur = Commun::ModifierEchelleImage(source, masque.width(), masque.height());
    }
    if (masque.isNull() || couleur.isNull()) {
        plusDeMemoire = true;
        return {};
    }
    QImage logo(masque.size(), QImage::Format_ARGB32);
    if (logo.isNull()) {
        plusDeMemoire = true;
        return {};
    }
    // The black logo's darkness is the shape: dark pixels opaque, light ones transparent.
    for (int y = 0; y < logo.height(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(masque.constScanLine(y));
        // The colour picture may come out smaller than the mask, so its last row and column are
        // repeated.
        const auto* c = reinterpret_cast<const QRgb*>(couleur.constScanLine(std::min(y, couleur.height() - 1)));
        auto* d = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb pc = c[std::min(x, couleur.width() - 1)];
            // A mask grey of 0 gives alpha 255 and a grey of 200 gives 55, so soft edges stay
            // soft. qRgba stores plain colours, which is why the logo is ARGB32 and not
            // premultiplied.
            d[x] = qRgba(qRed(pc), qGreen(pc), qBlue(pc), 255 - qGray(m[x]));
        }
    }
    return logo;
}

void cvxCoverDrawing::DessineRecto()
{
    const cvxCoverGeometry& g = geometrie;
    if (!g.afficherRecto || jaquette.isNull())
        return;
    const cvxCoverOptions& o = options;
    const double E = Echelle;
    const bool petit = g.format == cvxCoverFormat::CD;
    const qint64 gauche = g.rectoX();
    const qint64 rl = g.recto_largeur;
    const qint64 rh = g.recto_hauteur;

    QPainter peintre(&jaquette);
    peintre.fillRect(QRectF(gauche, 0, rl, rh), o.recto_couleur_fond);

    qint64 base = 0;
    switch (o.general_taille_police) {
    case 0:
        base = tr(80 / E);
        break;
    case 1:
        base = tr(100 / E);
        break;
    case 2:
        base = tr(120 / E);
        break;
    default:
        break;
    }
    // At scale 1.0, option 1 gives 100 and the CD format cuts that to 76, from 100 / 1.3.
    if (petit)
        base = tr(double(base) / 1.3);
    const qint64 ecart = tr((petit ? 25 : 50) / E);
    const qint64 marge = tr((petit ? 50 : 100) / E);
    double y = double(tr((petit ? 75 : 150) / E));

    cvxCoverDrawingPen plume(peintre);
    plume.setCouleur(o.recto_couleur_texte);
    plume.setFamille(o.general_police);
    double taille = double(base);
    plume.setTaille(taille);

    const double limite = double(rl) - 16 / E;
    // The lambda shrinks taille itself, so a long first title also lowers the size the second
    // starts from. The returned size is set again because Retrecir may have left the pen at
    // another one it tried.
    const auto titre = [&](const QString& t) {
        taille = cvxCoverText::Retrecir(taille, [&](double s) {
            plume.setTaille(s);
            return plume.largeur(t) < limite;
        });
        plume.setTaille(taille);
        if (limite <= 0)
            return;
        // A title that doesn't fit even at the smallest size is cut at its room.
        peintre.save();
        peintre.setClipRect(QRectF(double(gauche) + (double(rl) - limite) / 2, 0, limite, double(rh)));
        plume.texte(double(gauche) + (double(rl) - plume.largeur(t)) / 2, y, t);
        peintre.restore();
    };
    if (o.recto_titrevf) {
        titre(o.titre);
        y = double(tr(plume.ligne() + y + double(ecart) / 2));
    }
    // With a first title reduced to 80 at scale 1.0, the second starts at 75. Without a first
    // title it starts 5 below base and takes the first one's place, as y hasn't moved.
    taille -= 5 / E;
    if (o.recto_titrevo)
        titre(o.titreVO);

    if (o.recto_genre) {
        plume.setTaille(double(base) - 30 / E);
        const double largeurMax = double(rl - 2 * marge);
        const QString genre = cvxCoverText::ReduitLigne(
            valeurFilm("Genre"), [&](const QString& t) { return plume.largeur(t); }, largeurMax);
        if (!genre.isEmpty())
            plume.texte(double(gauche) + (double(rl) - plume.largeur(genre)) / 2, double(tr(double(rh) - 120 / E)),
                        genre);
    }

    QImage poster = affiche();
    if (!poster.isNull()) {
        const qint64 s = o.recto_taille_affiche;
        // The option is a percentage of the front: 60 on 1500 by 2000 asks for 900 by 1200. The
        // centring below uses the size the picture really came back with.
        QImage p = Commun::ModifierEchelleImage(poster, tr(double(s * rl) / 100), tr(double(s * rh) / 100));
        if (p.isNull())
            plusDeMemoire = true;
        else
            peintre.drawImage(
                QPoint(int(tr((double(rl) - p.width()) / 2 + double(gauche))), int(tr((double(rh) - p.height()) / 2))),
                p);
    }

    contour(peintre, QRectF(gauche, 0, rl, rh), Qt::black);
    peintre.fillRect(QRectF(0, 0, g.verso_largeur + g.tranche_largeur, g.jaquette_hauteur), Qt::white);
    if (g.jaquette_hauteur > rh)
        peintre.fillRect(QRectF(gauche, rh, rl, g.jaquette_hauteur - rh), Qt::white);
    peintre.end();
    jaquette_prevue = jaquette;
}

void cvxCoverDrawing::DessineTranche()
{
    if (geometrie.deuxTranches()) {
        DessineTrancheNew(true);
        if (!plusDeMemoire)
            DessineTrancheNew(false);
    } else {
        DessineTrancheNew(false);
    }
}

void cvxCoverDrawing::DessineTrancheNew(bool premiereTranche)
{
    const cvxCoverGeometry& geo = geometrie;
    if (!geo.afficherTranche)
        return;
    const cvxCoverOptions& o = options;
    const double E = Echelle;
    const qint64 ecart = tr(20 / E);
    const qint64 limiteTournee = tr(300 / E);
    const qint64 W = geo.tranche_largeur;
    const qint64 H = geo.tranche_hauteur;
    qint64 x = geo.verso_largeur;
    double d = 1.0;
    // With two spines, the first is at the sheet's left edge and the second comes after the first
    // and the back: a back of 1500 and spines of 100 put it at 1600. Their text turns in opposite
    // directions through d.
    if (geo.deuxTranches()) {
        x = premiereTranche ? 0 : geo.verso_largeur + W;
        d = premiereTranche ? -1.0 : 1.0;
    }
    if (jaquette.isNull() || W < 1 || H < 1)
        return;

    // At scale 1.0 a spine of 117 is thin and one of 118 isn't. A thin one takes smaller text and
    // writes genre and reference as turned lines instead of upright pictures.
    const bool mince = 118 / E > double(W);
    const auto tailleDe = [&](int petite, int normale, int grande, int ligne) -> qint64 {
        switch (ligne) {
        case 0:
            return tr(petite / E);
        case 1:
            return tr(normale / E);
        case 2:
            return tr(grande / E);
        default:
            return 0;
        }
    };
    const qint64 tailleGenerale =
        mince ? tailleDe(40, 50, 60, o.general_taille_police) : tailleDe(80, 100, 120, o.general_taille_police);
    // 0 and 1 follow the general size; from 2 on, the spine has its own choice, so 3 becomes step
    // 1: at scale 1.0, 50 on a thin spine and 100 otherwise.
    const qint64 tailleTranche = o.tranche_taille_police <= 1
                                     ? tailleGenerale
                                     : (mince ? tailleDe(40, 50, 55, o.tranche_taille_police - 2)
                                              : tailleDe(80, 100, 120, o.tranche_taille_police - 2));
    const QString policeTranche = o.tranche_police.isEmpty() ? o.general_police : o.tranche_police;
    static const QString arial = QStringLiteral("Arial");

    QPainter peintre(&jaquette);
    peintre.fillRect(QRectF(x, 0, W, H), o.tranche_couleur_fond);
    cvxCoverDrawingPen plume(peintre);
    plume.setCouleur(o.tranche_couleur_texte);

    // Leaves early without the copy to jaquette_prevue, so the preview keeps the last finished
    // face.
    const auto echoue = [&]() {
        plusDeMemoire = true;
        peintre.end();
    };

    // Preparation.
    QImage logo;
    if (o.tranche_logo) {
        logo = logoMasque(o.logo, o.tranche_logo_inverse, tr(double(W) - 10 / E));
        if (plusDeMemoire)
            return echoue();
    }
    QImage vignette;
    QImage poster = affiche();
    if (!poster.isNull() && o.tranche_vignette && W - 4 >= 1) {
        vignette = Commun::ModifierEchelleImage(poster, W - 4, 0);
        if (vignette.isNull())
            return echoue();
        QPainter cadre(&vignette);
        contour(cadre, QRectF(0, 0, vignette.width(), vignette.height()), Qt::black);
    }
    const double salle = double(W) - 16 / E;
    const auto imageTexte = [&](const QStringList& lignes, double taille, double h) -> QImage {
        // Two pixels narrower than the spine and drawn at x + 1, so it stays inside the outline.
        // Three lines of height 20 need 3 * 25 = 75 rows.
        QImage image = nouvelleImage(int(W - 2), int(tr((h + 5) * double(lignes.size()))));
        if (image.isNull())
            return {};
        // nouvelleImage gives a white picture, which would show as a patch on a coloured spine.
        image.fill(o.tranche_couleur_fond);
        QPainter p(&image);
        cvxCoverDrawingPen pl(p);
        pl.setFamille(arial);
        pl.setTaille(taille);
        pl.setCouleur(o.tranche_couleur_texte);
        for (qsizetype i = 0; i < lignes.size(); ++i)
            pl.texte((double(image.width()) - pl.largeur(lignes[i])) / 2, h * double(i + 1), lignes[i]);
        return image;
    };
    const QString ligneGenre = cvxCoverText::LigneGenre(valeurFilm("Genre"));
    const QString reference = valeurFilm("Reference");
    // Without room on a wide spine the item is dropped here. The placing code relies on this flag
    // alone: when it is set on a wide spine, the picture has been made by then, or the method has
    // already returned.
    const bool avecGenre = o.tranche_genre && !ligneGenre.isEmpty() && (mince || salle > 0);
    const bool avecReference = o.tranche_reference && !reference.isEmpty() && (mince || salle > 0);
    QImage imageGenre;
    QImage imageReference;
    if (!mince && avecGenre) {
        plume.setFamille(arial);
        const QStringList mots = cvxCoverText::MotsGenre(ligneGenre);
        const auto plusLarge = [&]() {
            QString large = mots.first();
            for (const QString& mot : mots)
                if (plume.largeur(mot) > plume.largeur(large))
                    large = mot;
            return large;
        };
        plume.setTaille(50 / E);
        // If the widest word fits, the others do, so only one word is measured at each step.
        const QString large = plusLarge();
        const double t = cvxCoverText::Retrecir(50 / E, [&](double s) {
            plume.setTaille(s);
            return salle > plume.largeur(large);
        });
        plume.setTaille(t);
        imageGenre = imageTexte(mots, t, plume.ligne());
        if (imageGenre.isNull())
            return echoue();
    }
    if (!mince && avecReference) {
        plume.setFamille(arial);
        const double t = cvxCoverText::Retrecir(50 / E, [&](double s) {
            plume.setTaille(s);
            return salle > plume.largeur(reference);
        });
        plume.setTaille(t);
        imageReference = imageTexte({reference}, t, plume.ligne());
        if (imageReference.isNull())
            return echoue();
    }

    // Inverting the title and being the first of two spines each flip the sign, so both together
    // give +90 again.
    const double rotation = (o.tranche_inverser_titre ? -kQuartDeTour : kQuartDeTour) * d;
    // The rotated text's anchor moves across the band so that the letters straddle its centre.
    const auto tourne = [&](double milieu, const QString& texte, double longueurMax) {
        const double decalage = plume.ligne() - plume.ascent();
        const double ax = double(x) + double(W) / 2 + (rotation > 0 ? -decalage : decalage);
        peintre.save();
        peintre.setClipRect(QRectF(double(x), milieu - longueurMax / 2, double(W), longueurMax));
        plume.texteTourne(ax, milieu, texte, rotation);
        peintre.restore();
    };
    // A thin spine's genre or reference: one turned line shrunk below the turned limit.
    const auto texteMince = [&](const QString& texte) {
        // The pen is left in this font and size for the call to tourne that follows, so the two
        // belong together.
        plume.setFamille(arial);
        plume.setGras(false);
        plume.setItalique(false);
        const double t = cvxCoverText::Retrecir(40 / E, [&](double s) {
            plume.setTaille(s);
            return double(limiteTournee) > plume.largeur(texte);
        });
        plume.setTaille(t);
        return std::min(plume.largeur(texte), double(limiteTournee));
    };

    // Top.
    qint64 curseur = tr(50 / E);
    qint64 reserveHaut = tr(50 / E);
    const auto imageEnHaut = [&](const QImage& image, double gaucheImage) {
        peintre.drawImage(QPointF(gaucheImage, double(curseur)), image);
        curseur += image.height() + ecart;
        reserveHaut += image.height() + ecart;
    };
    const auto texteEnHaut = [&](const QString& texte) {
        const double l = texteMince(texte);
        tourne(double(curseur) + l / 2, texte, l);
        curseur = tr(l + double(curseur) + double(ecart));
        reserveHaut = tr(l + double(reserveHaut) + double(ecart));
    };
    const auto centre = [&](const QImage& image) {
        return double(x) + double(W - image.width()) / 2;
    };
    if (!logo.isNull() && o.tranche_logo_haut)
        imageEnHaut(logo, centre(logo));
    if (!vignette.isNull() && o.tranche_vignette_haut)
        imageEnHaut(vignette, centre(vignette));
    if (avecReference && o.tranche_reference_haut)
        mince ? texteEnHaut(reference) : imageEnHaut(imageReference, double(x + 1));
    if (avecGenre && o.tranche_genre_haut)
        mince ? texteEnHaut(ligneGenre) : imageEnHaut(imageGenre, double(x + 1));

    // Bottom: the first placed is nearest the edge.
    curseur = tr(double(H) - 50 / E);
    qint64 reserveBas = tr(50 / E);
    const auto imageEnBas = [&](const QImage& image, double gaucheImage) {
        curseur -= image.height();
        peintre.drawImage(QPointF(gaucheImage, double(curseur)), image);
        curseur -= ecart;
        reserveBas += image.height() + ecart;
    };
    if (!logo.isNull() && !o.tranche_logo_haut)
        imageEnBas(logo, centre(logo));
    if (!vignette.isNull() && !o.tranche_vignette_haut)
        imageEnBas(vignette, centre(vignette));
    if (avecReference && !o.tranche_reference_haut) {
        if (mince) {
            const double l = texteMince(reference);
            tourne(double(curseur) - l / 2, reference, l);
            curseur = tr(double(curseur) - l - double(ecart));
            reserveBas = tr(l + double(reserveBas) + double(ecart));
        } else {
            imageEnBas(imageReference, double(x + 1));
        }
    }
    if (avecGenre && !o.tranche_genre_haut) {
        if (mince) {
            const double l = texteMince(ligneGenre);
            tourne(double(curseur) - l / 2 - double(ecart), ligneGenre, l);
            reserveBas = tr(l + double(reserveBas) + double(ecart));
        } else {
            imageEnBas(imageGenre, double(x + 1));
        }
    }

    // Title, centred on the band in the room the larger end leaves.
    const qint64 salleTitre = H - 2 * std::max(reserveHaut, reserveBas);
    plume.setFamille(policeTranche);
    // Set again for the title, because texteMince may have turned both off.
    plume.setGras(o.tranche_gras);
    plume.setItalique(o.tranche_italique);
    const double tailleTitre = cvxCoverText::Retrecir(double(tailleTranche), [&](double s) {
        plume.setTaille(s);
        return double(salleTitre) > plume.largeur(o.titre);
    });
    plume.setTaille(tailleTitre);
    if (salleTitre > 0)
        tourne(double(H) / 2, o.titre, double(salleTitre));

    // Drawn last so that no picture or text covers the outline.
    contour(peintre, QRectF(x, 0, W, H), Qt::black);
    peintre.end();
    jaquette_prevue = jaquette;
}
