/*
 * Holds the messages, labels and questions of the main window and its dialogs, each bound to an
 * identifier through CVX_TEXT. Many are plain labels; others carry numbered placeholders that get
 * their values at run time. The largest family reports how a move between profiles ended. Such a
 * move commits the movie in the other profile before deleting it here, so separate texts cover a
 * delete that failed, a server that gave no answer, and a move interrupted between the two steps.
 * Moves done in one transaction have their own text, because there the movie can't end up in both
 * profiles.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the main window and of the windows opened from it: list context menu, detail view, side panel,
// edit windows, migration and backup, take-out, link editor.
namespace lsPrincipal {

// Placeholder numbers belong to the meaning of a text, not to its layout, so a rewording may
// reorder them but must keep each one. In kDeplacementsIciSeulement, %1 is the count, %2 the
// movies and %3 the missing database file: with 2, "A, B" and "x.db" it starts "2 movie(s) whose
// move to another profile was cut short" and names x.db last. %1 is not a count everywhere: it is
// a title in kDeplacementInconnu and a file in kDeplacementsIllisibles. The "(s)" forms let one
// text serve both one movie and several.
CVX_TEXT(lsPrincipal, kAction, "Action")
CVX_TEXT(lsPrincipal, kAffichage, "Display")
CVX_TEXT(lsPrincipal, kAideMigration,
         "Cinovaxel now uses databases managed internally (sandbox). This wizard will help you migrate your databases "
         "to the new mode.\n\nIf you wish, you can still keep the external bases (if you use a database on the cloud, "
         "for example). To do this, simply uncheck the desired profile.\n\nIn addition, an automatic backup feature "
         "allows you to back up your databases outside the sandbox. You can also backup and restore your databases "
         "from the profile preferences.\n\nThis wizard will be executed only once.")
CVX_TEXT(lsPrincipal, kAideSortie, "'Out' parameters")
CVX_TEXT(lsPrincipal, kAjoutInconnu,
         "The other profile's server did not say whether \"%1\" was added to it. The movie stays in this profile, "
         "left out of the selection: check the other profile before copying or moving it again.")
CVX_TEXT(lsPrincipal, kAjouterModifierLien, "Add/Modify a link to")
CVX_TEXT(lsPrincipal, kAnneeErronee, "The year is not correct")
CVX_TEXT(lsPrincipal, kAssistantMigration, "Assistant Migration")
CVX_TEXT(lsPrincipal, kAttentionModificationMultiple, "Caution: Any change in this screen is irreversible")
CVX_TEXT(lsPrincipal, kAucunDetailAAfficher, "No details to display")
CVX_TEXT(lsPrincipal, kAucuneAction, "No action")
CVX_TEXT(lsPrincipal, kAucuneSelection, "No selection")
CVX_TEXT(lsPrincipal, kBandeAnnonce, "Trailer")
CVX_TEXT(lsPrincipal, kBaseInternePasDeMigration, "Internal database. No migration.")
CVX_TEXT(lsPrincipal, kBaseMySQLPasDeMigration, "MySQL database. No migration.")
CVX_TEXT(lsPrincipal, kCollerLeLienCiDessus, "Paste the link above")
CVX_TEXT(lsPrincipal, kConfirmerSuppressionDefinitive, "Would you really want to permanently remove %1?")
CVX_TEXT(lsPrincipal, kCopieEnCours, "Copying…")
CVX_TEXT(lsPrincipal, kCopierLesFilmsVers, "Copy movie(s) to")
CVX_TEXT(lsPrincipal, kDateEntreeErronee, "'In' date is incorrect")
CVX_TEXT(lsPrincipal, kDeplacementEnCours, "Moving...")
CVX_TEXT(lsPrincipal, kDeplacerLesFichesVers, "Move movie(s) to")
CVX_TEXT(lsPrincipal, kDeplacementDansLesDeux, "\"%1\" was not removed from this profile: it is now in both profiles.")
CVX_TEXT(lsPrincipal, kDeplacementInconnu,
         "The server did not say whether \"%1\" was removed from this profile. Its copy in the other profile is "
         "kept: check whether the movie is now in both.")
CVX_TEXT(lsPrincipal, kDeplacementUnCommitInconnu,
         "The server did not say whether \"%1\" was moved. The move is one transaction: the movie is in this "
         "profile or in the other one, never in both. It is left out of the selection: check which profile holds "
         "it before moving it again.")
// The moves that a crash or a kill cut between the other profile's commit and the delete here.
CVX_TEXT(lsPrincipal, kDeplacementsInterrompus, "Moves cut short")
CVX_TEXT(lsPrincipal, kDeplacementsAFinir,
         "%1 movie(s) whose move to another profile was cut short could not be finished: %2. They may be in both "
         "profiles: look for them in the other profile and delete the copy you don't want. Until then, or until the "
         "other profile can be read again, they are left out of copies and moves.")
CVX_TEXT(lsPrincipal, kDeplacementsIciSeulement,
         "%1 movie(s) whose move to another profile was cut short are in this profile only: %2. The other profile's "
         "database file can't be found (%3). They are left out of copies and moves until that file is back; if it "
         "is gone for good, remove its profile in the preferences and they stay in this profile.")
CVX_TEXT(lsPrincipal, kDeplacementsVersLuiMeme,
         "%1 movie(s) are recorded as moved into this profile's own file (as %2), which no move does: %3. Nothing was "
         "deleted: each is still in this profile once, and the record no longer names them.")
CVX_TEXT(lsPrincipal, kDeplacementsIllisibles, "The record of the moves in progress '%1' can't be read.")
CVX_TEXT(lsPrincipal, kDeplacementsTenus,
         "Another process holds '%1', the lock of the record of the moves in progress: nothing was changed. Try "
         "again once it lets it go.")
CVX_TEXT(lsPrincipal, kDeplacementsLien,
         "The record of the moves in progress '%1' is a link, not the program's own file: nothing was read "
         "through it.")
CVX_TEXT(lsPrincipal, kDeplacementsSansRecord,
         "A movie whose move to another profile was cut short may be in both profiles: look in this profile for the "
         "latest additions of the other profiles, and delete one of the two copies before you remove the record. "
         "Until it is mended or removed, no movie is copied or moved to another profile.")
CVX_TEXT(lsPrincipal, kDeplacementUnSeulFichier,
         "The two profiles are one file: '%1' is '%2' under another name. No movie was moved.")
CVX_TEXT(lsPrincipal, kDerniersAjouts, "Latest additions")
CVX_TEXT(lsPrincipal, kEditionMultiple, "Multiple edit")
CVX_TEXT(lsPrincipal, kEffacerLAffiche, "Clear poster")
CVX_TEXT(lsPrincipal, kEntree, "In")
CVX_TEXT(lsPrincipal, kErreurBackupBaseOriginaleIntrouvable, "Error: The source database was not found")
CVX_TEXT(lsPrincipal, kErreurLorsDeLaSauvegarde, "An error has occurred. Backup has not been made.")
CVX_TEXT(lsPrincipal, kExporterLAffiche, "Export poster...")
CVX_TEXT(lsPrincipal, kFichierDeVerificationDeVersionIncorrect, "Version file is incorrect")
CVX_TEXT(lsPrincipal, kFichierExisteDeja, "The file '%1' already exists. Do you want to replace it?")
CVX_TEXT(lsPrincipal, kFilmsAVoir, "Movie not seen")
CVX_TEXT(lsPrincipal, kFilmVisionne, "Movie seen")
CVX_TEXT(lsPrincipal, kInformationsFilm, "Movie informations")
CVX_TEXT(lsPrincipal, kInformationsSupport, "Media informations")
CVX_TEXT(lsPrincipal, kLaDureeNEstPasNumerique, "The runtime is not numeric")
CVX_TEXT(lsPrincipal, kLienVersLeFilm, "Link to movie")
CVX_TEXT(lsPrincipal, kListeDesDerniersEmprunts, "List of the last lent for this movie :")
CVX_TEXT(lsPrincipal, kMarquerCommeNonVisionne, "Mark as not seen")
CVX_TEXT(lsPrincipal, kMarquerCommeSorti, "Mark as 'out'")
CVX_TEXT(lsPrincipal, kMarquerCommeVisionne, "Mark as seen")
CVX_TEXT(lsPrincipal, kMigration, "Migration")
CVX_TEXT(lsPrincipal, kMigrerLesBases, "Migrate databases")
CVX_TEXT(lsPrincipal, kMiseAJourListe, "Updating list")
CVX_TEXT(lsPrincipal, kModifierCetteRecherche, "Modify this search")
CVX_TEXT(lsPrincipal, kModifierLesColonnes, "Modify columns")
CVX_TEXT(lsPrincipal, kModuleDetailAbsent,
         "Cinovaxel can't find the file that shows the movie details, %1, in %2. Reinstall Cinovaxel.")
CVX_TEXT(lsPrincipal, kModuleDetailAutreVersion,
         "The file that shows the movie details, %1, comes from another version of Cinovaxel. Reinstall Cinovaxel.")
CVX_TEXT(lsPrincipal, kModuleDetailIllisible,
         "The file that shows the movie details, %1, can't be opened. Reinstall Cinovaxel.")
CVX_TEXT(lsPrincipal, kNePlusConfirmerLesSuppressions, "Do not anymore confirm removing")
CVX_TEXT(lsPrincipal, kNouvelleRecherche, "New search")
CVX_TEXT(lsPrincipal, kOuvrirUneAffiche, "Import poster")
CVX_TEXT(lsPrincipal, kPageWeb, "Web page (URL)")
CVX_TEXT(lsPrincipal, kPasDAfficheACopier, "No poster to copy")
CVX_TEXT(lsPrincipal, kPasDAfficheACouper, "No poster tu cut")
CVX_TEXT(lsPrincipal, kPasDAfficheAExporter, "No poster to export")
CVX_TEXT(lsPrincipal, kPasDEmprunteurDansLaBase, "(No borrowers in database)")
CVX_TEXT(lsPrincipal, kPasDeSelection, "(no selection)")
CVX_TEXT(lsPrincipal, kPerteHistorique,
         "Any history on this (these) movie(s) (lent, costs ,...) will be permanently lost.")
CVX_TEXT(lsPrincipal, kPourLeFilmSelectionne, "With the selected movie:")
CVX_TEXT(lsPrincipal, kPourLesFilmsSelectionnes, "With the %1 movie(s) selected:")
CVX_TEXT(lsPrincipal, kPressePapierSansImage, "The clipboard contains no image.")
CVX_TEXT(lsPrincipal, kPreter, "Lend")
CVX_TEXT(lsPrincipal, kPreterCeJourA, "Lend today to")
CVX_TEXT(lsPrincipal, kPrixEntreNonNumerique, "The 'In' price is not numeric")
CVX_TEXT(lsPrincipal, kRechercheNonAppliquee,
         "The list does not show this search: its movies could not be read. Type in the field to search again.")
CVX_TEXT(lsPrincipal, kRestituer, "Return")
CVX_TEXT(lsPrincipal, kSelectionMultiple, "Multiple selection")
CVX_TEXT(lsPrincipal, kSelectionnezLeRepertoireDeSauvegarde, "Select backup directory")
CVX_TEXT(lsPrincipal, kSelectionnezUnFilmDansLaListe, "Select a movie from the list")
CVX_TEXT(lsPrincipal, kSortie, "Out")
CVX_TEXT(lsPrincipal, kSortieDe, "Removing %1")
CVX_TEXT(lsPrincipal, kSource, "Source")
CVX_TEXT(lsPrincipal, kSupprimerCetteRecherche, "Remove this search")
CVX_TEXT(lsPrincipal, kSupprimerDefinitivement, "Remove from database")
CVX_TEXT(lsPrincipal, kTitreFrancais, "Title")
CVX_TEXT(lsPrincipal, kTitreOriginal, "Original")
CVX_TEXT(lsPrincipal, kToutRemplacer, "Replace all")
CVX_TEXT(lsPrincipal, kUneBA, "a trailer")
CVX_TEXT(lsPrincipal, kUnFilm, "a movie")
CVX_TEXT(lsPrincipal, kUtiliserCesValeursPourLesFilmsDejaMarques,
         "Using these values for the movies already marked as \"Out\"")
CVX_TEXT(lsPrincipal, kVousAllezSupprimerDefinitivement, "You are about to permanently remove %1")

} // namespace lsPrincipal
