/*
 * Paints the back face of a cover onto the shared sheet picture. MesuresVerso turns 300-dpi
 * lengths into working pixels; DessineVerso then draws background, poster, titles and text blocks
 * downwards, moving one running y, and hands the bottom of the face to versoBas. Text is shortened
 * by the cvxCoverText loops and drawn by cvxCoverDrawingPen. When the poster or logo picture can't
 * be made, plusDeMemoire is set and the drawing stops before jaquette_prevue and the line limits
 * in options are updated.
 */
#include "cvxCoverDrawing.h"

#include "CommunImages.h"
#include "cvxCoverDrawingPen.h"
#include "cvxCoverDrawingText.h"
#include "cvxDBRecord.h"
#include "lsDB.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

qint64 tr(double v)
{
    return qint64(std::trunc(v));
}

void contour(QPainter& peintre, const QRectF& r, const QColor& couleur)
{
    if (r.width() < 1 || r.height() < 1)
        return;
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing, false);
    peintre.setPen(QPen(couleur, 0));
    peintre.setBrush(Qt::NoBrush);
    // The one-pixel pen paints one column and one row more than the rectangle's size, hence the -
    // 1: a face 10 wide at x = 0 is outlined in columns 0 to 9.
    peintre.drawRect(QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1));
    peintre.restore();
}

bool faceUnique(const cvxCoverOptions& o)
{
    // A custom sheet without its front counts as one face even when it keeps its spine.
    return o.format_jaquette == cvxCoverFormat::CD1Face || o.format_jaquette == cvxCoverFormat::CD1FaceBoitier ||
           (o.format_jaquette == cvxCoverFormat::Personnalise && !o.perso.PersoRectoAfficher);
}

} // namespace

cvxCoverBackMeasures cvxCoverDrawing::MesuresVerso(const cvxCoverOptions& o, const cvxCoverGeometry& geo, double E,
                                                   bool avecAffiche)
{
    cvxCoverBackMeasures r;
    r.x0 = geo.versoX();
    // Any other font setting leaves s at the default the measures start with.
    switch (o.general_taille_police) {
    case 0:
        r.s = tr(80 / E);
        break;
    case 1:
        r.s = tr(100 / E);
        break;
    case 2:
        r.s = tr(120 / E);
        break;
    default:
        break;
    }
    r.compact = faceUnique(o) || o.format_jaquette == cvxCoverFormat::CD;
    // Truncated a second time: at E = 2.4 setting 1 gives 100 / 2.4 = 41, and a compact face 41 /
    // 1.3 = 31.
    if (r.compact)
        r.s = tr(double(r.s) / 1.3);
    r.m = tr((r.compact ? 50 : 100) / E);
    r.g = tr((r.compact ? 25 : 50) / E);
    r.y = tr((r.compact ? 75 : 150) / E);
    r.affiche = faceUnique(o) && avecAffiche;
    r.p = r.affiche ? tr(530 / E) : 0;
    return r;
}

void cvxCoverDrawing::DessineVerso()
{
    if (jaquette.isNull())
        return;
    const cvxCoverOptions& o = options;
    const cvxCoverGeometry& geo = geometrie;
    const double E = Echelle;
    const qint64 x0 = geo.versoX();
    const qint64 V = geo.verso_largeur;
    const qint64 H = geo.verso_hauteur;

    QPainter peintre(&jaquette);
    // The sheet can be taller than the back, so its whole column is whitened before the face
    // colour covers the height H.
    peintre.fillRect(QRectF(x0, 0, V, geo.jaquette_hauteur), Qt::white);
    peintre.fillRect(QRectF(x0, 0, V, H), o.verso_couleur_fond);
    contour(peintre, QRectF(x0, 0, V, H), Qt::black);

    QImage poster = affiche();
    const cvxCoverBackMeasures mesures = MesuresVerso(o, geo, E, !poster.isNull());
    const qint64 s = mesures.s;
    const qint64 m = mesures.m;
    const qint64 g = mesures.g;
    const qint64 p = mesures.p;
    const bool avecAffiche = mesures.affiche;
    double y = double(mesures.y);
    if (avecAffiche) {
        const QImage image = Commun::ModifierEchelleImage(poster, tr(413 / E), tr(530 / E));
        if (image.isNull()) {
            plusDeMemoire = true;
            return;
        }
        // p is the side of the square the poster is centred in, set 60 / E from the top and left,
        // and also the width kept free beside the titles and the synopsis.
        peintre.drawImage(
            QPointF(double(x0) + 60 / E + double(p - image.width()) / 2, 60 / E + double(p - image.height()) / 2),
            image);
    }

    cvxCoverDrawingPen plume(peintre);
    plume.setCouleur(o.verso_couleur_texte);
    plume.setFamille(o.general_police);
    double taille = double(s);
    plume.setTaille(taille);

    // Titles are centred right of the poster box and shrunk below its width.
    const double limite = double(V) - 16 / E - double(p);
    // taille is shared between calls, so the second title starts from the size the first one ended
    // with. At E = 2.4 and s = 41, a first title fitting at 40 leaves the second 40 - 2.08 - 1 =
    // 36.9 at most.
    const auto titre = [&](const QString& t) {
        taille = cvxCoverText::Retrecir(taille, [&](double t2) {
            plume.setTaille(t2);
            return plume.largeur(t) < limite;
        });
        // The last size tried is not the one returned when the loop ran down to 1, so the pen is
        // set again; the line height added to y depends on it.
        plume.setTaille(taille);
        if (limite <= 0)
            return;
        peintre.save();
        // A title can still be too wide at size 1; the clip then keeps it within the centred
        // limit.
        peintre.setClipRect(QRectF(double(x0 + p) + (double(V - p) - limite) / 2, 0, limite, double(H)));
        plume.texte(double(x0 + p) + (double(V - p) - plume.largeur(t)) / 2, y, t);
        peintre.restore();
    };
    titre(o.titre);
    y = double(tr(y + plume.ligne() + double(g) / 2));
    if (o.verso_titrevo && !o.titreVO.isEmpty()) {
        taille -= 5 / E;
        titre(o.titreVO);
        y = double(tr(y + plume.ligne() + double(g)));
    }

    plume.setTaille(double(s) / 2);
    // A block cut to its line limit, drawn, and y moved under it.
    const auto bloc = [&](const QString& texte, qint64 limite2, qint64 lignesEntieres, double x, double largeur) {
        const QString t = cvxCoverText::Couper(texte, [&](const QString& t2) {
            // The caller has already counted the whole text, so only shortened versions are
            // wrapped again.
            const qint64 n = t2 == texte ? lignesEntieres : plume.nombreLignes(t2, largeur);
            return limite2 < n;
        });
        if (largeur > 0)
            plume.texteRenvoye(x, y, t, largeur);
        y = double(tr(y + plume.hauteur(t, largeur) + double(g)));
    };

    const double largeurSynopsis = double(V - p - 2 * m);
    const QString synopsis = valeurFilm("Synopsis");
    // Despite its name this holds a number of wrapped lines, not pixels. It is taken from the
    // uncut text, even when the block is hidden, because the limits are lowered to it at the end.
    Hauteur_Synopsis = plume.nombreLignes(synopsis, largeurSynopsis);
    if (o.longueurSynopsis != 0)
        bloc(synopsis, o.longueurSynopsis, Hauteur_Synopsis, double(x0 + p + m), largeurSynopsis);

    // The blocks from here on use the full width, so they must start below the poster's square,
    // which ends at (60 + 530) / E.
    if (avecAffiche && y < 660 / E)
        y = double(tr(660 / E));

    const double largeur = double(V - 2 * m);
    const auto libre = [&](const QString& t) {
        if (largeur > 0)
            plume.texteRenvoye(double(x0 + m), y, t, largeur);
        y = double(tr(y + plume.hauteur(t, largeur) + double(g)));
    };
    const QString cr = QStringLiteral("\r");
    const QString lf = QStringLiteral("\n");
    libre(libelles.avec + QStringLiteral(" : ") + valeurFilm("Acteurs").replace(cr, QStringLiteral(", ")));
    libre(QString(libelles.de + QStringLiteral(" : ") + valeurFilm("Realisateurs").replace(cr, QStringLiteral(", ")))
              .replace(lf, QStringLiteral(", ")));

    const QString bonus =
        QString(lsDB::kDBBonus() + QStringLiteral(" : ") + valeurFilm("Bonus").replace(cr, QStringLiteral("; ")))
            .replace(lf, QStringLiteral("; "));
    Hauteur_Bonus = plume.nombreLignes(bonus, largeur);
    if (o.verso_bonus && o.longueurBonus != 0)
        bloc(bonus, o.longueurBonus, Hauteur_Bonus, double(x0 + m), largeur);

    const QString commentaires = lsDB::kDBCommentaires() + QStringLiteral(" : ") + valeurFilm("Commentaires");
    Hauteur_Commentaires = plume.nombreLignes(commentaires, largeur);
    if (o.verso_commentaires && o.longueurCommentaires != 0)
        bloc(commentaires, o.longueurCommentaires, Hauteur_Commentaires, double(x0 + m), largeur);

    if (o.verso_reference) {
        const QString t = lsDB::kDBReference() + QStringLiteral(" : ") + valeurFilm("Reference");
        libre(t);
    }
    plume.setItalique(true);
    // y is not moved after this block: versoBas places its own lines from the bottom of the face.
    if (largeur > 0)
        plume.texteRenvoye(double(x0 + m), y, o.saisieLibre, largeur);
    plume.setItalique(false);

    // Comes after the texts so that its white band covers any line that ran down into it.
    versoBas(peintre, x0, m, g);
    if (plusDeMemoire)
        return;

    // Ended before the copy, since Qt makes a full copy of an image that is still being painted on
    // instead of sharing its pixels.
    peintre.end();
    jaquette_prevue = jaquette;
    // A limit of 20 for a text of 7 lines becomes 7, which cuts nothing. Even an empty text counts
    // as one line, so a shown block is never lowered to 0, the value that hides it.
    auto abaisse = [](qint64& limite2, qint64 lignes) {
        if (limite2 > lignes)
            limite2 = lignes;
    };
    abaisse(options.longueurSynopsis, Hauteur_Synopsis);
    abaisse(options.longueurBonus, Hauteur_Bonus);
    abaisse(options.longueurCommentaires, Hauteur_Commentaires);
}

// The genre band, the technical lines, the logo and the white below the face.
void cvxCoverDrawing::versoBas(QPainter& peintre, qint64 x0, qint64 m, qint64 g)
{
    const cvxCoverOptions& o = options;
    const cvxCoverGeometry& geo = geometrie;
    const double E = Echelle;
    const qint64 V = geo.verso_largeur;
    const qint64 H = geo.verso_hauteur;
    static const QString arial = QStringLiteral("Arial");

    // At E = 1 with H = 2160 and g = 50 the band runs from 1740 to 2110, leaving g free under it.
    const qint64 T = tr(double(H) - 420 / E);
    const QRectF bande(double(x0 + m), double(T), double(V - 2 * m), 420 / E - double(g));
    peintre.fillRect(bande, Qt::white);
    peintre.fillRect(QRectF(bande.x(), bande.y(), bande.width(), 100 / E), QColor(210, 210, 210));
    contour(peintre, bande, QColor(120, 120, 120));

    cvxCoverDrawingPen plume(peintre);
    plume.setCouleur(Qt::black);
    plume.setFamille(arial);
    plume.setTaille(54 / E);
    plume.setGras(true);
    double y = double(tr(plume.ligne() + double(H) - 420 / E));
    const QString genre = cvxCoverText::ReduitLigne(
        valeurFilm("Genre"), [&](const QString& t) { return plume.largeur(t); }, double(V - 2 * m));
    if (!genre.isEmpty())
        plume.texte(double(x0) + (double(V) - plume.largeur(genre)) / 2, y, genre);

    plume.setTaille(42 / E);
    y = double(tr(y + plume.ligne() + 50 / E));
    const double xLibelleGauche = double(x0 + m) + 20 / E;
    const double xValeurGauche = double(x0 + m) + 190 / E;
    const double xLibelleDroite = double(x0 + m) + 350 / E;
    const double xValeurDroite = double(x0) + 675 / E;
    // The right-hand values end 125 / E inside the face: 675 + (V - 800) = V - 125.
    const double largeurDroite = double(V) - 800 / E;
    // Draws the label and answers where its value starts: at the value's column, or a blank after
    // the label when a long label reaches into that column ("Runtime", "Languages" nearly do).
    const auto libelle = [&](double x, const QString& t, double xValeur) {
        // The label is drawn and measured in bold, then the pen is left in regular for the value.
        // Callers rely on this: the position must be worked out before the value is drawn or
        // measured. With the column at 290, a label ending at 300 and a blank of 10, the value
        // starts at 310.
        plume.setGras(true);
        plume.texte(x, y, t);
        const double fin = x + plume.largeur(t);
        plume.setGras(false);
        return std::max(xValeur, fin + plume.largeur(QStringLiteral(" ")));
    };
    const auto suivante = [&]() {
        y = double(tr(y + plume.ligne()));
    };
    // A right-hand value pushed along by its label keeps to the face's width.
    const auto droite = [&](const QString& label, const QString& valeur) {
        const double x = libelle(xLibelleDroite, label, xValeurDroite);
        // The width shrinks by as much as the value was pushed, so its right end stays put; once
        // nothing is left, texteCondense draws no value.
        plume.texteCondense(x, y, valeur, largeurDroite - (x - xValeurDroite));
    };

    plume.texte(libelle(xLibelleGauche, lsDB::kDBAnnee(), xValeurGauche), y, valeurFilm("Annee"));
    droite(lsDB::kDBPays(), valeurFilm("Pays"));
    suivante();
    plume.texte(libelle(xLibelleGauche, lsDB::kDBDuree(), xValeurGauche), y,
                valeurFilm("Duree") + QStringLiteral("mn"));
    droite(lsDB::kDBLangues(), valeurFilm("Langues"));
    suivante();
    droite(lsDB::kDBSousTitres(), valeurFilm("SousTitres"));
    suivante();
    const double xAudio = libelle(xLibelleDroite, lsDB::kDBAudio(), xValeurDroite);
    const double largeurAudio = largeurDroite - (xAudio - xValeurDroite);
    // A width of 0 or less would turn wrapping off in the pen, so the value is then left out and
    // only its label shows.
    if (largeurAudio > 0) {
        // Two lines measure exactly twice ligne and pass; a third makes the text too high and it
        // is cut.
        const QString audio = cvxCoverText::Couper(
            valeurFilm("Audio"), [&](const QString& t) { return plume.hauteur(t, largeurAudio) > 2 * plume.ligne(); });
        plume.texteRenvoye(xAudio, y, audio, largeurAudio);
    }

    if (o.verso_logo) {
        const auto i = std::size_t(o.logo);
        // A logo picture that is absent is simply not drawn; only a failed scaling of one that
        // exists stops the face.
        if (!logos.noir[i].isNull()) {
            const QImage logo = logoMasque(o.logo, false, tr(double(logos.noir[i].width()) / E));
            if (logo.isNull()) {
                plusDeMemoire = true;
                return;
            }
            peintre.drawImage(QPointF(double(x0 + m) + 30 / E, double(H) - 180 / E), logo);
        }
    }

    // Done last so that whatever was drawn past the face's bottom is wiped: on CDStandard at E = 1
    // that is the strip from 1386 to 1416.
    if (geo.jaquette_hauteur > H)
        peintre.fillRect(QRectF(x0, H, V, geo.jaquette_hauteur - H), Qt::white);
}
