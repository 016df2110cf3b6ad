// Any bytes as a cover template file: no crash, no hang, and whatever is read stays within the
// ranges a sheet can be drawn from.
#include "cvxCoverTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString fichier = QDir::temp().filePath(
        QStringLiteral("fuzz_cover_template_%1.XML").arg(QString::number(QCoreApplication::applicationPid())));
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    const auto lu = cvxCoverTemplate::LireReglages(
        fichier, {}, {QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")}, QStringLiteral("(Same as cover)"));
    const cvxCoverCustomSize& p = lu.options.perso;
    if (lu.etat == cvxCoverTemplate::Lecture::Etat::Lu &&
        (p.PersoVersoLargeur < 1180 || p.PersoVersoLargeur > 1652 || p.PersoTrancheLargeur < 59 ||
         p.PersoTrancheLargeur > 354 || p.PersoRectoHauteur < 1180 || p.PersoRectoHauteur > 2360 ||
         lu.options.recto_taille_affiche < 50 || lu.options.recto_taille_affiche > 125))
        std::abort();
    return 0;
}
