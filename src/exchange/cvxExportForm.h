#pragma once

#include "cvxError.h"

#include <QString>

#include <array>
#include <optional>

// The rules of the export window's XML and CSV tabs, which offer the same three outputs (films,
// loans, posters) with the same controls.
namespace cvxExportForm {

// What a tab's boxes say.
struct Boxes
{
    bool films = false;
    bool emprunts = false;
    bool affiches = false;
    bool redimensionner = false;
};

// What the tab then enables; a box that is disabled is also unticked.
struct Enabling
{
    bool nomFichierFilms = false;
    bool nomFichierEmprunts = false;
    bool inclureNomFilm = false;
    bool sousDossierAffiches = false;
    bool redimensionnerAffiches = false;
    bool tailleMax = false;
    bool exporter = false;
};

[[nodiscard]] Enabling Enable(const Boxes& boxes);

enum Output
{
    Films,
    Emprunts,
    Affiches
};

// An output's box and the file (or, for posters, folder) name typed for it.
struct Name
{
    bool ticked = false;
    QString text;
};

// The first ticked output whose name can't be used, and the message (shown without a title) that
// says why.
struct Refusal
{
    Output output;
    cvxError error;
};

[[nodiscard]] std::optional<Refusal> CheckNames(const std::array<Name, 3>& names);

} // namespace cvxExportForm
