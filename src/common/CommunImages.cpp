/*
 * Scales posters, applies the width rule to them, and words their size or the reason they were
 * refused; it also shortens text to a pixel width. Every scaling goes through ImageAEchelle, which
 * takes its dimensions from TailleEchelle and its pixels from cvxPosterCodec. Failure travels as a
 * null QImage or an invalid QSize, which callers test before they replace a picture. No state is
 * kept between calls.
 */
#include "CommunImages.h"

#include "CommunConversions.h"
#include "cvxPlainText.h"
#include "cvxPosterCodec.h"
#include "lsCommuns.h"

#include <QBuffer>
#include <QFontMetrics>

#include <climits>
#include <cmath>

namespace Commun {

QString AfficheOmise(const QString& nom, QSize taille, const QString& raison)
{
    // The name is joined by +, outside the arg() calls, so a "%1" inside a film's name stays as it
    // is.
    QString ligne = lsCommuns::kAffiche() + u' ' + cvxPlainText::inLine(nom);
    if (taille.isValid())
        ligne += QStringLiteral(" (%1 x %2)").arg(taille.width()).arg(taille.height());
    return ligne + QLatin1String(": ") + raison;
}

AfficheRefusee PourquoiRefusee(QIODevice& octets, const QString& refus)
{
    // The size named is the header's, read again only to name it: with the refusal for its size,
    // and with the damage the codec can't tell.
    const bool tropGrande = refus == lsCommuns::kAfficheTropGrande();
    // Any other refusal already says enough, so it goes back without a size and the device is not
    // read again.
    if (!refus.isEmpty() && !tropGrande)
        return {{}, refus};
    // Back to the start, because the codec may have moved the position. A closed device or a
    // failed seek gives an invalid size, which AfficheOmise leaves out of its line.
    const QSize taille = octets.isOpen() && octets.seek(0) ? cvxPosterCodec::SizeOf(octets) : QSize();
    return {taille, tropGrande ? refus : lsCommuns::kAfficheIllisible()};
}

AfficheRefusee PourquoiRefusee(const QByteArray& octets, const QString& refus)
{
    QBuffer tampon;
    // QBuffer takes new data only while closed, so this comes before open().
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    return PourquoiRefusee(tampon, refus);
}

QString CalculTailleImage(const QImage& image)
{
    if (image.isNull())
        return {};
    // The picture is encoded in memory just to be weighed, so the figure is that of a fresh JPEG
    // and not of the file it came from.
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "JPEG");
    return QString::number(image.width()) + u'x' + QString::number(image.height()) + u" - " +
           ConvertiTailleOctets(jpeg.size());
}

QSize TailleEchelle(QSize taille, qint64 largeurMax, qint64 hauteurMax)
{
    if (taille.isEmpty())
        return {};
    const double largeur = taille.width();
    const double hauteur = taille.height();
    // The larger ratio wins, so both sides fit: 800 x 1200 in a 400 x 400 box gives ratios 2 and
    // 3, hence 266 x 400. A limit of 0 or less gives ratio 1, which also prevents enlarging.
    const double facteur = std::max(largeur / double(largeurMax > 0 ? largeurMax : taille.width()),
                                    hauteur / double(hauteurMax > 0 ? hauteurMax : taille.height()));
    const double nouvelleLargeur = std::trunc(largeur / facteur);
    const double nouvelleHauteur = std::trunc(hauteur / facteur);
    // A side below one pixel, or one QImage can't address, gives no picture.
    if (nouvelleLargeur < 1 || nouvelleHauteur < 1 || nouvelleLargeur > INT_MAX || nouvelleHauteur > INT_MAX)
        return {};
    return {int(nouvelleLargeur), int(nouvelleHauteur)};
}

QImage ModifierEchelleImage(QImage& image, qint64 largeurMax, qint64 hauteurMax)
{
    if (image.isNull())
        return {};
    // Changes the caller's picture, and does so even when the scaling below fails.
    image.setDotsPerMeterX(kPointsParMetre72);
    image.setDotsPerMeterY(kPointsParMetre72);
    return ImageAEchelle(image, largeurMax, hauteurMax);
}

QImage ImageAEchelle(const QImage& image, qint64 largeurMax, qint64 hauteurMax)
{
    if (image.isNull())
        return {};
    const QSize taille = TailleEchelle(image.size(), largeurMax, hauteurMax);
    if (!taille.isValid())
        return {};

    // On this thread: posters are scaled in runs that may be short of room for another's stack.
    QImage copie = cvxPosterCodec::Scaled(image, taille);
    if (copie.isNull())
        return {};
    copie.setDotsPerMeterX(kPointsParMetre72);
    copie.setDotsPerMeterY(kPointsParMetre72);
    return copie;
}

bool ControleTailleImage(QImage& image, qint64 regle, const std::function<QImage(const QImage&)>& demanderReduction)
{
    if (image.isNull() || regle == kRegleNeJamaisReduire)
        return true;
    // Rule 0 asks only above 600 pixels; a null answer keeps the poster, and either way the result
    // is true. At 600 or less the code goes on to ImageAEchelle with a width limit of 0, which
    // keeps the dimensions.
    if (regle == kRegleDemander && image.width() > kLargeurDemandeReduction) {
        const QImage choisie = demanderReduction(image);
        if (!choisie.isNull())
            image = choisie;
        return true;
    }
    if (image.width() <= regle)
        return true;
    // Held apart until known to be good, so a failure leaves the caller's poster untouched. The
    // picture's own height as limit lets the width alone decide.
    const QImage reduite = ImageAEchelle(image, regle, image.height());
    if (reduite.isNull())
        return false;
    image = reduite;
    return true;
}

QList<qint64> LargeursReduction()
{
    return {kRegleNeJamaisReduire, 400, 600, 800, 1000, 1200};
}

QImage ImageReduite(const QImage& image, qint64 largeur)
{
    // Covers the -1 choice and prevents enlarging. For a 900 x 1350 picture, 1000 gives it back
    // unchanged and 600 gives 600 x 900.
    if (image.isNull() || largeur <= 0 || largeur >= image.width())
        return image;
    const QImage reduite = ImageAEchelle(image, largeur, image.height());
    // A failed scaling falls back on the full picture, so a null result comes only from a null
    // source.
    return reduite.isNull() ? image : reduite;
}

QString ReduitLigneTexte(const QString& texte, const QFontMetrics& metriques, qint64 largeurMax)
{
    static const QString points = QStringLiteral("...");
    QString ligne = texte;
    while (metriques.horizontalAdvance(ligne) > largeurMax) {
        // Nothing left to cut: the dots alone, or nothing when even they don't fit.
        if (ligne.size() <= 5)
            return metriques.horizontalAdvance(points) <= largeurMax ? points : QString();
        // Later passes cut the three dots plus two characters, so the line shrinks by two each
        // time and the loop ends: "Casablanca", "Casab...", "Cas...", "C...", then the test above
        // settles it.
        ligne = ligne.left(ligne.size() - 5) + points;
    }
    return ligne;
}

} // namespace Commun
