#pragma once

#include "cvxError.h"

#include <QString>

#include <array>
#include <optional>

class cvxDatabase;

// The multiple-film edit: which fields are ticked, their values, the check that OK makes, and the
// write of one film. The window keeps the controls; everything it decides is here.
namespace cvxEditionMultiple {

// The seventeen fields, in the order in which they are set on a film.
enum Champ : int
{
    Reference,
    Support,
    Edition,
    NombreSupport,
    Zone,
    Langues,
    SousTitres,
    Audio,
    Genre,
    Pays,
    Annee,
    Commentaires,
    Note,
    FilmVu,
    EntreeType,
    EntreeSource,
    EntreeDate,
};
inline constexpr int kNombreChamps = 17;

// The column of the films table that a field writes.
[[nodiscard]] QString Colonne(Champ champ);

// The values of the ticked fields, as the controls show them; an unticked field has none.
struct Saisie
{
    std::array<std::optional<QString>, kNombreChamps> valeurs;

    void Cocher(Champ champ, const QString& valeur) { valeurs[champ] = valeur; }
    [[nodiscard]] bool EstCoche(Champ champ) const { return valeurs[champ].has_value(); }
    [[nodiscard]] bool AucunCoche() const;
};

// The seen box's three states as written: only a ticked box gives "OUI".
[[nodiscard]] QString ValeurFilmVu(bool cochee, bool mixte);

// Why OK refuses: what the error window (code 0) says, and the field to correct.
struct Refus
{
    Champ champ = EntreeDate;
    cvxError erreur;
};

// OK's check of the ticked entry date (empty or not a date in the profile's format), year (empty
// or 1800 to 2100, as the film edit window requires) and number of media (empty or 0 to 99).
[[nodiscard]] std::optional<Refus> Controler(const Saisie& saisie, const QString& formatDates);

// What each film receives: the ticked columns and their stored values, the entry date converted
// from the display format. Computed once per run.
struct Colonnes
{
    std::array<std::optional<QString>, kNombreChamps> valeurs;
};
[[nodiscard]] Colonnes VersColonnes(const Saisie& saisie, const QString& formatDates);

// Reads the film without its poster, sets the ticked columns and writes it back in its own
// transaction. Running it again on the same film gives the same row. False, with the database's
// code and message, when the film could not be read or written.
[[nodiscard]] bool AppliquerFilm(cvxDatabase& base, qint64 id, const Colonnes& colonnes, cvxError& erreur);

// The counter line of a tick: the film's position and the number of films, "0/4".
[[nodiscard]] QString LigneEtat(qint64 indice, qint64 total);

} // namespace cvxEditionMultiple
