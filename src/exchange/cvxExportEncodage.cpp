#include "cvxExportEncodage.h"

#include "CommunImages.h"
#include "cvxExportWriters.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

QByteArray jpeg(const QImage& image)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter writer(&tampon, "jpeg");
    if (!writer.write(image))
        return {};
    return octets;
}

} // namespace

cvxAfficheEncodee cvxExportEncodage::operator()(const QImage& affiche) const
{
    cvxAfficheEncodee encodee;
    encodee.lue = !affiche.isNull();
    if (!encodee.lue)
        return encodee;
    if (fichier) {
        const QImage image = cvxExportWriters::ImageAffiche(affiche, redimensionner, largeur, hauteur);
        if (!image.isNull())
            encodee.octets = jpeg(image);
    }
    if (vignette) {
        QImage copie = affiche;
        encodee.vignette = Commun::ModifierEchelleImage(copie, 40, 50);
    }
    return encodee;
}
