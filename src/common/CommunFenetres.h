#pragma once

#include "CommunGlobals.h"
#include "cvxBuildInfo.h"
#include "cvxError.h"

#include <QSize>
#include <QString>

// Where the main window and the internet lookup window stood, kept from one run to the next in
// "Cinovaxel_Fenetres.xml" in the preferences folder. The values are the window-position globals;
// the windows fill them and apply them themselves.
namespace Commun {

inline constexpr const char* kFichierPositionFenetres = "Cinovaxel_Fenetres.xml";

inline constexpr int kStadeBeta = cvxBuildInfo::kStadeDeveloppement;

// Sets the values to their defaults, loads the file of the preferences folder when there is one,
// then drops sizes outside 0..32000 and windows whose left or top lies past the screen's available
// size. gCurID becomes -1. The splitter positions, gColonneListe and the film list's column widths
// are the caller's to set beforehand. A file that isn't XML leaves the defaults, without error; one
// that could be opened but not read through answers an error for the error window (code 0).
[[nodiscard]] cvxError LirePositionFenetres(const QString& dossierPreferences, const QSize& ecranDisponible);

// Writes every value to the file, replacing it only once the new one is complete. False when the
// file could not be written: the old file stays, and the failure is in the system log.
// cause, when given, receives what the file system said of a failed write.
[[nodiscard]] bool EcrirePositionFenetres(const QString& dossierPreferences, const cvxBuildInfo& version,
                                          QString* cause = nullptr);

} // namespace Commun
