#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The text loops of the cover faces, apart from any font so that their ending can be checked on
// made-up measures. Every loop ends: sizes stop at 1, cuts stop at "...".
namespace cvxCoverText {

// Lowers the size by 1, then again while the text does not fit, never below 1. The size is
// always lowered at least once.
[[nodiscard]] double Retrecir(double taille, const std::function<bool(double taille)>& tient);

// While the text is too long: its first (length - 8) characters followed by "...". Stops once
// nothing but "..." is left.
[[nodiscard]] QString Couper(const QString& texte, const std::function<bool(const QString&)>& tropLong);

// While wider than the width: the first (length - 5) characters followed by "...". Gives "..."
// when only that fits, and nothing when even that doesn't.
[[nodiscard]] QString ReduitLigne(const QString& texte, const std::function<double(const QString&)>& largeur,
                                  double largeurMax);

// The genre as the spine writes it: "-" and "/" become spaces, runs of spaces one space.
[[nodiscard]] QString LigneGenre(const QString& genre);
// The words of that line, split at each space (a leading or trailing space gives an empty word).
[[nodiscard]] QStringList MotsGenre(const QString& ligne);

} // namespace cvxCoverText
