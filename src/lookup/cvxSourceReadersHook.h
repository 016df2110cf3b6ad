#pragma once

#include "cvxLookupRequests.h"
#include "cvxSourceReaders.h"

#include <functional>

// The built-in sources' readers as the requests call them: each runs its reading on the session,
// tells the status lines, asks for the pictures and reports its failures through the requests'
// signals. What only the window knows comes through the functions below.
namespace cvxSourceReaders {

struct Window
{
    std::function<DetailSettings()> reglages;                // read when a detail answer arrives
    std::function<QString()> motsCles;                       // the keywords field
    std::function<std::optional<QString>()> candidatChoisi;  // text of the selected candidate
    std::function<void(const QString& champ)> decocher;      // unchecks that review row
    std::function<void(qsizetype affiches)> montrerAffiches; // the poster menu button and its count
};

// The list status after a reading: "N title(s) found", with " - M line(s) read" for MovieCovers.
[[nodiscard]] QString EtatListe(const ListOutcome& outcome);
// The error window of a failed reading of that source.
[[nodiscard]] cvxError Erreur(Source source, bool detail, const cvxReadFailure& failure);

// Installs the DVDfr, TMDb and MovieCovers readers and the site key into the requests' readers.
void Installer(cvxLookupRequests& requetes, cvxLookupReaders& lecteurs, const Window& fenetre);

} // namespace cvxSourceReaders
