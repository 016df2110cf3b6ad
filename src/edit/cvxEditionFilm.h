#pragma once

#include "cvxDBRecord.h"
#include "cvxError.h"

#include <QString>

#include <optional>

class cvxDatabase;

// Reading the film the edit window opens on and writing it back, through the profile's database.
namespace cvxEditionFilm {

// The edit window's mode for a new film; any other mode edits a stored film.
inline constexpr char kAjouter[] = "Ajouter";
inline constexpr char kModifier[] = "Modifier";

[[nodiscard]] bool EstAjout(const QString& mode);

// A copy of the stored film with its poster: the database keeps reading into its own record, and
// the window must keep the film it opened on. False, with the error (the database's code and
// message, the error window's title), when it can't be read.
[[nodiscard]] bool Lire(cvxDatabase& base, const QString& id, cvxDBRecord& film, cvxError& erreur);

// Adds the film (its new ID then in the record) or writes a stored one back. False, with the
// error, when the database refused it: nothing was kept.
[[nodiscard]] bool Enregistrer(cvxDatabase& base, bool ajout, cvxDBRecord& film, cvxError& erreur);

// The same for the window, which may save the film more than once: after a save whose answer was
// lost, sansReponse holds the ID the film has on the server if it kept the save (the ID the server
// gave a new film), and the next save looks at that film before writing anything, so that nothing
// is written twice. A new film kept there is written over the one saved, as an edit of it (ajout
// turns false, and film holds that film's ID even when the write fails); absent, it is added
// again. A change is written over the film as stored, its poster and loan rows included. When the
// look can't tell, nothing is written and the error says why.
[[nodiscard]] bool Enregistrer(cvxDatabase& base, bool& ajout, cvxDBRecord& film, cvxError& erreur,
                               qint64& sansReponse);

// After a save whose answer was lost and no save since: the film as the server holds it, or
// nothing when it is not there or can't be read. The window closed without saving tells the main
// window what the server kept.
[[nodiscard]] std::optional<cvxDBRecord> Garde(cvxDatabase& base, qint64 sansReponse);

} // namespace cvxEditionFilm
