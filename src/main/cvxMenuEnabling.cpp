/*
 * Turns the window's state into a list of item names with on or off. The selection items come
 * first, then a list that depends on the database's state, and the two viewing items last.
 */
#include "cvxMenuEnabling.h"

namespace cvxMenuEnabling {

std::vector<Setting> Settings(const State& s)
{
    const bool any = s.selected > 0;
    // These need a selection but ignore databaseInError.
    std::vector<Setting> out{{"FilmsInternet", any}, {"FilmsJaquette", any}, {"FilmsSortir", any}};
    // Both open one film: never without exactly one selected, whatever the database's state.
    const bool one = s.selected == 1;
    if (s.databaseInError) {
        // Quit, preferences, help and FichierSauvegarder are absent here, so an error doesn't
        // change them.
        for (const char* item :
             {"FilmsAjouter", "FilmsEmprunts", "FilmsStatistiques", "FichierExporter", "FichierImporter",
              "FichierPublier", "FichierImprimer", "FilmsRechercher", "FilmsRenommerEmprunteur"})
            out.push_back({item, false});
        out.push_back({"FilmsVoirlabandeannonce", one && s.bandeAnnonce});
        out.push_back({"FilmsVoirlefilm", one && s.media});
        return out;
    }
    for (const char* item :
         {"FileQuit", "FilePreferences", "FilmsAjouter", "FilmsEmprunts", "FilmsStatistiques", "FichierImprimer",
          "FichierExporter", "FichierImporter", "FichierPublier", "FilmsRechercher", "FilmsRenommerEmprunteur",
          "AideFAQ", "AideAideenligne", "FichierSauvegarder"})
        out.push_back({item, true});
    // With 2 films selected both are off, even if bandeAnnonce or media is true.
    out.push_back({"FilmsVoirlabandeannonce", one && s.bandeAnnonce});
    out.push_back({"FilmsVoirlefilm", one && s.media});
    return out;
}

} // namespace cvxMenuEnabling
