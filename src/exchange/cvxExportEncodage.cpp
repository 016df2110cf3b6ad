#include "cvxExportEncodage.h"

#include "CommunImages.h"
#include "cvxExportWriters.h"
#include "cvxPosterCodec.h"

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
        // A picture that can't be encoded is that poster's failure, told where its file is made.
        QString echec;
        if (!image.isNull())
            encodee.octets = jpeg.Encode(image, echec);
    }
    if (vignette) {
        QImage copie = affiche;
        encodee.vignette = Commun::ModifierEchelleImage(copie, 40, 50);
    }
    return encodee;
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
    if (!encodee.lue && !stockee.isEmpty()) {
        const Commun::AfficheRefusee pourquoi = Commun::PourquoiRefusee(stockee, refus);
        encodee.illisible = true;
        encodee.taille = pourquoi.taille;
        encodee.raison = pourquoi.raison;
    }
    return encodee;
}
