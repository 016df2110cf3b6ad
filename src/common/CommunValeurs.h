#pragma once

#include <QString>

// Values that come from outside the program, made safe and of the program's own form.
namespace Commun {

// A text's line ends made the program's own: CR LF and LF each become one CR.
[[nodiscard]] QString LignesCR(QString texte);

// A number rounded to the nearest integer, held within what a 64-bit integer holds; 0 for a value
// that is no number.
[[nodiscard]] qint64 EntierBorne(double valeur);

} // namespace Commun
