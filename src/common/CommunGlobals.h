#pragma once

#include <QString>

class cvxDatabase;

// Program-wide values through which windows and start-up hand state to one another. They belong
// to the GUI thread: only it reads and writes them. A worker takes copies of what it needs when
// it starts, opens its own database connection, and hands its results back by a queued call.
namespace Commun {

// The active profile's database. The application creates and owns it; it is never replaced.
inline cvxDatabase* currentDB = nullptr;

// The main film list's column widths as last saved or loaded.
inline QString gColonneListe;
// The ID of the film last added by the edit window; -1 for none.
inline qint64 gCurID = 0;
// The start-up has decided to quit (another instance runs).
inline bool gForceQuitAtLaunch = false;
// The loans window was closed through its print button.
inline bool gImprimerEmprunts = false;
// Where film commands work: kModeListe (the main list) or kModeEdition (the film being edited);
// compared without regard to letter case.
inline QString gModeAffichage;
inline constexpr char kModeListe[] = "Liste";
inline constexpr char kModeEdition[] = "Edition";
// The number of films in the active profile's database, as the status bar shows it; -1 when it
// could not be counted.
inline qint64 gNbDVDBase = 0;
// The main window has no usable profile database: its database commands are off.
inline bool gPreferencesIncorrectes = false;
// The set-up assistant was finished with Close, and the user asked it for a first film then.
inline bool gAssistantTermine = false;
inline bool gAjouterPremierFilm = false;

// Window positions, kept in the window-positions file between runs.
inline qint64 gPositionFenetrePrincipale_top = 0;
inline qint64 gPositionFenetrePrincipale_left = 0;
inline qint64 gPositionFenetrePrincipale_width = 0;
inline qint64 gPositionFenetrePrincipale_height = 0;
inline qint64 gPositionFenetrePrincipale_splitterDetail = 0;
inline qint64 gPositionFenetrePrincipale_splitterListe = 0;
inline qint64 gPositionFenetrePrincipale_splitterListeH = 0;
inline qint64 gPositionFenetrePrincipale_splitterListeV = 0;
inline qint64 gPositionFenetreInternet_top = 0;
inline qint64 gPositionFenetreInternet_left = 0;
inline qint64 gPositionFenetreInternet_width = 0;
inline qint64 gPositionFenetreInternet_height = 0;

} // namespace Commun
