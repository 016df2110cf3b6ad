#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QFontMetrics;
class QIODevice;

// Pictures (mostly film posters) and lines of text drawn into a picture.
namespace Commun {

// "400x565 - 1,512 Kb": the size in pixels and the weight of the picture as a JPEG file.
[[nodiscard]] QString CalculTailleImage(const QImage& image);

// A 32-bit copy that keeps the proportions and fits the box, touching it on at least one side
// (a smaller picture is enlarged). A limit of 0 stands for the picture's own side. The source's
// resolution is set to 72 dpi. A null result when the copy can't be made.
[[nodiscard]] QImage ModifierEchelleImage(QImage& image, qint64 largeurMax, qint64 hauteurMax);
// The same copy, the source left as it is: a source shared with another picture is not copied
// whole to have its resolution set.
[[nodiscard]] QImage ImageAEchelle(const QImage& image, qint64 largeurMax, qint64 hauteurMax);
// The size of that copy for a picture of that size; invalid when there is none.
[[nodiscard]] QSize TailleEchelle(QSize taille, qint64 largeurMax, qint64 hauteurMax);
// The resolution ModifierEchelleImage sets: 72 dots per inch, in the dots per metre QImage keeps.
inline constexpr int kPointsParMetre72 = 2835;

// The profile's poster width rule: -1 never reduce, 0 ask above 600 pixels, n reduce to n.
inline constexpr qint64 kRegleNeJamaisReduire = -1;
inline constexpr qint64 kRegleDemander = 0;
inline constexpr qint64 kLargeurDemandeReduction = 600;

// Applies the rule to a new poster. The ask branch goes through demanderReduction, which returns
// the picture to keep. False when a reduction failed: the poster is then kept as it was.
[[nodiscard]] bool ControleTailleImage(QImage& image, qint64 regle,
                                       const std::function<QImage(const QImage&)>& demanderReduction);

// The widths offered by the poster-shrink window, "do nothing" (-1) first.
[[nodiscard]] QList<qint64> LargeursReduction();

// The picture the poster-shrink window gives for a chosen width: the picture itself for -1 or for
// a width it doesn't exceed (reducing never enlarges), else the copy scaled to that width.
[[nodiscard]] QImage ImageReduite(const QImage& image, qint64 largeur);

// The line of a run's messages that names a poster the run goes without: "Poster <name> (<width> x
// <height>): <why>", the size where it is known, the name's control characters written out.
[[nodiscard]] QString AfficheOmise(const QString& nom, QSize taille, const QString& raison);

// Why a poster's bytes gave no picture, and the size to name it with: the codec's refusal where it
// gives one, with the size their header gives for one refused for its size; else that size and
// that they are damaged or too large to be read. The device's header is read again from its start.
struct AfficheRefusee
{
    QSize taille;
    QString raison;
};
[[nodiscard]] AfficheRefusee PourquoiRefusee(QIODevice& octets, const QString& refus);
[[nodiscard]] AfficheRefusee PourquoiRefusee(const QByteArray& octets, const QString& refus);

// Cuts the text's last 5 characters and adds "..." until it fits the width.
[[nodiscard]] QString ReduitLigneTexte(const QString& texte, const QFontMetrics& metriques, qint64 largeurMax);

} // namespace Commun
