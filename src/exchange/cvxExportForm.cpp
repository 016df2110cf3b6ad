/*
 * Turns the ticked boxes of a tab into the controls to enable, and finds the first ticked output
 * whose name is refused. Both functions work on plain values and keep no state.
 */
#include "cvxExportForm.h"

#include "CommunFichiers.h"
#include "CommunTextes.h"
#include "lsCommuns.h"
#include "lsExporter.h"

namespace cvxExportForm {

Enabling Enable(const Boxes& boxes)
{
    Enabling e;
    e.nomFichierFilms = boxes.films;
    e.nomFichierEmprunts = boxes.emprunts;
    e.inclureNomFilm = boxes.emprunts;
    e.sousDossierAffiches = boxes.affiches;
    e.redimensionnerAffiches = boxes.affiches;
    // An unticked posters box unticks the size box, which then leaves the size fields off.
    e.tailleMax = boxes.affiches && boxes.redimensionner;
    e.exporter = boxes.films || boxes.emprunts || boxes.affiches;
    return e;
}

std::optional<Refusal> CheckNames(const std::array<Name, 3>& names)
{
    // The index doubles as the Output value, so the names must come in the enum's order: films,
    // loans, posters. An unticked output is passed over whatever its text, and the first refusal
    // hides later ones.
    for (int i = 0; i < 3; ++i) {
        const Name& n = names[size_t(i)];
        if (!n.ticked)
            continue;
        if (!Commun::NomFichierAutorise(n.text))
            return Refusal{Output(i), {0, {}, Commun::LibelleDynamique(lsCommuns::kNomFichierIncorrect(), n.text), {}}};
        if (n.text.isEmpty())
            return Refusal{
                Output(i),
                {0,
                 {},
                 i == Affiches ? lsExporter::kNomRepertoireAffichesObligatoire() : lsCommuns::kNomFichierObligatoire(),
                 {}}};
    }
    return std::nullopt;
}

} // namespace cvxExportForm
