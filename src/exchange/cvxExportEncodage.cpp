#include "cvxExportEncodage.h"

#include "CommunImages.h"
#include "cvxExportWriters.h"
#include "cvxPosterCodec.h"
#include "cvxThreads.h"
#include "lsCommuns.h"

#include <QBuffer>

#include <algorithm>

cvxAfficheEncodee cvxExportEncodage::operator()(const QImage& affiche) const
{
    cvxAfficheEncodee encodee;
    encodee.lue = !affiche.isNull();
    if (!encodee.lue)
        return encodee;
    if (fichier) {
        const QImage image = cvxExportWriters::ImageAffiche(affiche, redimensionner, largeur, hauteur);
        // Each thread's own handler, made with its first poster.
        thread_local cvxPosterCodec::JpegEncoder jpeg;
        // A picture that can't be encoded costs that poster alone, named where its file would be.
        QString echec = lsCommuns::kAfficheSansHauteur();
        if (!image.isNull())
            encodee.octets = jpeg.Encode(image, echec);
        if (encodee.octets.isEmpty()) {
            encodee.omise = true;
            encodee.taille = (image.isNull() ? affiche : image).size();
            encodee.raison = echec;
        }
    }
    if (vignette)
        encodee.vignette = Commun::ImageAEchelle(affiche, 40, 50);
    return encodee;
}

void cvxExportEncodage::Remarquer(cvxAfficheEncodee& encodee, const QByteArray& stockee) const
{
    if (!encodee.lue || encodee.omise || !fichier || !cvxPosterCodec::JpegCutShort(stockee))
        return;
    QBuffer tampon;
    tampon.setData(stockee);
    encodee.taille = tampon.open(QIODevice::ReadOnly) ? cvxPosterCodec::SizeOf(tampon) : QSize();
    encodee.remarque = lsCommuns::kAfficheTronquee();
}

std::function<QSize(QSize)> cvxExportEncodage::TailleDecodee() const
{
    if (!fichier || !redimensionner)
        return {};
    return [largeurMax = cvxExportWriters::TailleMax(largeur),
            hauteurMax = cvxExportWriters::TailleMax(hauteur)](QSize taille) {
        return Commun::TailleEchelle(taille, largeurMax, hauteurMax);
    };
}

namespace {

// The window's thumbnail of a poster, at the size ImageAEchelle makes it.
QSize TailleVignette(QSize taille)
{
    return Commun::TailleEchelle(taille, 40, 50);
}

// What the check that Qt shows a JPEG reads it at: an eighth of its sides.
QSize TailleVerifiee(QSize taille)
{
    return {(taille.width() + 7) / 8, (taille.height() + 7) / 8};
}

} // namespace

bool cvxExportEncodage::TelleQuelle(const QByteArray& stockee) const
{
    if (!fichier || redimensionner || cvxPosterCodec::FormatOf(stockee) != "jpeg" ||
        cvxPosterCodec::JpegCutShort(stockee))
        return false;
    // Past the readers' bound whole, it is refused as Qt's reader refuses it.
    QBuffer tampon;
    tampon.setData(stockee);
    return tampon.open(QIODevice::ReadOnly) && cvxPosterCodec::DecodeBytes(tampon) > 0;
}

size_t cvxExportEncodage::Octets(const QByteArray& stockee) const
{
    QBuffer tampon;
    tampon.setData(stockee);
    if (!tampon.open(QIODevice::ReadOnly))
        return 0;
    qsizetype octets = 0;
    if (TelleQuelle(stockee)) {
        // The check, then the thumbnail, one after the other.
        octets = cvxPosterCodec::DecodeBytes(tampon, TailleVerifiee);
        if (vignette)
            octets = std::max(octets, cvxPosterCodec::DecodeBytes(tampon, TailleVignette));
    } else if (!fichier) {
        octets = cvxPosterCodec::DecodeBytes(tampon, TailleVignette);
    } else {
        QSize donnee;
        QImage::Format format = QImage::Format_Invalid;
        octets = cvxPosterCodec::DecodeBytes(tampon, TailleDecodee(), &donnee, &format);
        // The picture written over white, a copy but for one in RGB32 (ImageAffiche).
        if (octets > 0 && format != QImage::Format_RGB32)
            octets += cvxPosterCodec::PictureBytes(donnee, QImage::Format_RGB32);
    }
    return size_t(std::max<qsizetype>(octets, 0));
}

cvxAfficheEncodee cvxExportEncodage::operator()(const QByteArray& stockee) const
{
    // The room the poster holds while it is decoded and encoded, taken from the pictures' budget
    // first, so that the threads of the run hold no more than it at once.
    const cvxThreads::Budget::Hold place = cvxThreads::pictures().take(Octets(stockee));
    cvxAfficheEncodee encodee;
    QString refus;
    QBuffer tampon;
    tampon.setData(stockee);
    if (!tampon.open(QIODevice::ReadOnly))
        return encodee;
    if (TelleQuelle(stockee)) {
        // Checked at an eighth of its sides, and written as stored.
        encodee.lue = cvxPosterCodec::JpegShows(tampon, &refus);
        if (encodee.lue) {
            encodee.octets = stockee;
            if (vignette && tampon.seek(0))
                encodee.vignette = cvxPosterCodec::DecodeScaled(tampon, TailleVignette, &refus);
        }
    } else if (!fichier) {
        encodee.vignette = cvxPosterCodec::DecodeScaled(tampon, TailleVignette, &refus);
        encodee.lue = !encodee.vignette.isNull();
    } else if (redimensionner) {
        QImage affiche = cvxPosterCodec::DecodeScaled(tampon, TailleDecodee(), &refus);
        affiche.setDotsPerMeterX(Commun::kPointsParMetre72);
        affiche.setDotsPerMeterY(Commun::kPointsParMetre72);
        cvxExportEncodage dejaReduite = *this;
        dejaReduite.redimensionner = false;
        encodee = dejaReduite(affiche);
    } else {
        encodee = (*this)(cvxPosterCodec::Decode(stockee, &refus));
    }
    Remarquer(encodee, stockee);
    if (!encodee.lue) {
        const Commun::AfficheRefusee pourquoi = stockee.isEmpty()
                                                    ? Commun::AfficheRefusee{{}, lsCommuns::kAfficheVide()}
                                                    : Commun::PourquoiRefusee(stockee, refus);
        encodee.omise = true;
        encodee.taille = pourquoi.taille;
        encodee.raison = pourquoi.raison;
    }
    return encodee;
}
