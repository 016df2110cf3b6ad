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

size_t cvxExportEncodage::Octets(const QByteArray& stockee) const
{
    QBuffer tampon;
    tampon.setData(stockee);
    if (!tampon.open(QIODevice::ReadOnly))
        return 0;
    QSize donnee;
    qsizetype octets = cvxPosterCodec::DecodeBytes(tampon, TailleDecodee(), &donnee);
    // The picture written over white, a copy at most.
    if (fichier && octets > 0)
        octets += cvxPosterCodec::PictureBytes(donnee, QImage::Format_RGB32);
    return size_t(std::max<qsizetype>(octets, 0));
}

cvxAfficheEncodee cvxExportEncodage::operator()(const QByteArray& stockee) const
{
    // The room the poster holds while it is decoded and encoded, taken from the pictures' budget
    // first, so that the threads of the run hold no more than it at once.
    const cvxThreads::Budget::Hold place = cvxThreads::pictures().take(Octets(stockee));
    cvxAfficheEncodee encodee;
    QString refus;
    if (fichier && redimensionner) {
        QBuffer tampon;
        tampon.setData(stockee);
        if (!tampon.open(QIODevice::ReadOnly))
            return encodee;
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
