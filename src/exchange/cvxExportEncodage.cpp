#include "cvxExportEncodage.h"

#include "CommunImages.h"
#include "cvxExportWriters.h"
#include "cvxPosterCodec.h"
#include "lsCommuns.h"

#include <QBuffer>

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
    if (vignette) {
        QImage copie = affiche;
        encodee.vignette = Commun::ModifierEchelleImage(copie, 40, 50);
    }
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

cvxAfficheEncodee cvxExportEncodage::operator()(const QByteArray& stockee) const
{
    cvxAfficheEncodee encodee;
    QString refus;
    if (fichier && redimensionner) {
        QBuffer tampon;
        tampon.setData(stockee);
        if (!tampon.open(QIODevice::ReadOnly))
            return encodee;
        const qint64 largeurMax = cvxExportWriters::TailleMax(largeur);
        const qint64 hauteurMax = cvxExportWriters::TailleMax(hauteur);
        QImage affiche = cvxPosterCodec::DecodeScaled(
            tampon, [&](QSize taille) { return Commun::TailleEchelle(taille, largeurMax, hauteurMax); }, &refus);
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
