/*
 * Shrinks sizes, shortens texts and tidies genre names; the callers' callbacks do the measuring.
 */
#include "cvxCoverDrawingText.h"

namespace cvxCoverText {

double Retrecir(double taille, const std::function<bool(double)>& tient)
{
    taille -= 1.0;
    // Sizes of 1 or less are not tried: from 3.5 with nothing fitting, 2.5 and 1.5 are tested,
    // then 0.5 comes back as 1.
    while (taille > 1.0 && !tient(taille))
        taille -= 1.0;
    return taille < 1.0 ? 1.0 : taille;
}

QString Couper(const QString& texte, const std::function<bool(const QString&)>& tropLong)
{
    static const QString points = QStringLiteral("...");
    QString t = texte;
    // The 8 characters dropped include the previous dots, so each pass shortens by 5: 20, 15, 10,
    // 5, then the dots alone.
    while (t != points && tropLong(t))
        t = t.left(qMax(qsizetype(0), t.size() - 8)) + points;
    return t;
}

QString ReduitLigne(const QString& texte, const std::function<double(const QString&)>& largeur, double largeurMax)
{
    static const QString points = QStringLiteral("...");
    QString t = texte;
    while (largeur(t) > largeurMax) {
        if (t.size() <= 5 || t == points)
            return largeur(points) <= largeurMax ? points : QString();
        t = t.left(t.size() - 5) + points;
    }
    return t;
}

QString LigneGenre(const QString& genre)
{
    QString ligne = genre;
    ligne.replace(QLatin1Char('-'), QLatin1Char(' '));
    ligne.replace(QLatin1Char('/'), QLatin1Char(' '));
    // One replace only halves a run, so it is repeated: four spaces become two, then one.
    while (ligne.contains(QLatin1String("  ")))
        ligne.replace(QLatin1String("  "), QLatin1String(" "));
    return ligne;
}

QStringList MotsGenre(const QString& ligne)
{
    return ligne.split(QLatin1Char(' '));
}

} // namespace cvxCoverText
