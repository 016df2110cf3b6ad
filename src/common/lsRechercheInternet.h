/*
 * Holds the texts that accompany an internet lookup from start to end, each bound to an identifier
 * through CVX_TEXT. Some follow progress, from loading and decoding a page to the end of the
 * analysis; others report script errors, cancellations and version conflicts. A further group
 * labels the comparison of the database's value with the one found online, and the list of
 * installed and available scripts. The notice on the use of the DVDfr data is a single text whose
 * paragraphs are separated by blank lines.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the internet lookup: its window, requests, scripts, data sources and review, the
// scripts manager and the DVDfr terms notice; a few other windows borrow some of them.
namespace lsRechercheInternet {

CVX_TEXT(lsRechercheInternet, kAnalyseEnCours, "Analyzing...")
CVX_TEXT(lsRechercheInternet, kChamp, "Field")
CVX_TEXT(lsRechercheInternet, kChargement, "Loading")
CVX_TEXT(lsRechercheInternet, kChargementDeLaPage, "Loading page")
CVX_TEXT(lsRechercheInternet, kDecodagePage, "Decoding page")
CVX_TEXT(lsRechercheInternet, kDisponible, "Available")
CVX_TEXT(lsRechercheInternet, kEAN, "EAN code")
CVX_TEXT(lsRechercheInternet, kErreurDVDfr, "Error searching DVDfr :")
CVX_TEXT(lsRechercheInternet, kErreurLancementScript, "Error running script")
CVX_TEXT(lsRechercheInternet, kErreurMovieCovers, "Error searching MovieCovers")
CVX_TEXT(lsRechercheInternet, kErreurRuntimeScriptLigne, "Script runtime error in line %1")
CVX_TEXT(lsRechercheInternet, kErreurScriptLigne, "Line %1 : Script error %2")
CVX_TEXT(lsRechercheInternet, kFilmMAJPrecedent, "Mettre à jour et précédent")
CVX_TEXT(lsRechercheInternet, kFilmMAJSuivant, "Save and next")
CVX_TEXT(lsRechercheInternet, kFinAnalyse, "End of analysis.")
CVX_TEXT(lsRechercheInternet, kGererLesScripts, "Manage scripts")
CVX_TEXT(lsRechercheInternet, kGestionScripts, "Managing internet search scripts")
CVX_TEXT(lsRechercheInternet, kInclureLesNotes, "Include rating")
CVX_TEXT(lsRechercheInternet, kInclureLesRoles, "Include roles")
CVX_TEXT(lsRechercheInternet, kInstalle, "Installed")
CVX_TEXT(lsRechercheInternet, kIntroMentionLegale, "Legal notice of DVDfr website")
CVX_TEXT(lsRechercheInternet, kLancementScript, "Launching analyse")
CVX_TEXT(lsRechercheInternet, kLangue, "Language")
CVX_TEXT(lsRechercheInternet, kLaTailleAfficheEstTropImportante, "The size of the poster is too large")
// Both addresses must stay exactly those of the notice's links (WMentionLegaleSite) in every
// language.
CVX_TEXT(lsRechercheInternet, kLicenceDVDfr,
         "The data collected on the DVDfr web site must be used strictly for personal purposes, and searches on "
         "the site must stay \"reasonable\". DVDfr reserves the right to set quotas on the use of its search.\n\n"
         "Video clubs and any other entity using these data for commercial purposes should contact DVDfr, which "
         "can offer covers without watermark and further information that its API does not give.\n\n"
         "Disclaimer: https://www.dvdfr.com/pages/infos_legales.html\n\n"
         "Licensing and Partnerships: https://www.dvdfr.com/pages/licences_partenariats.html")
CVX_TEXT(lsRechercheInternet, kListeScripts, "List of scripts")
CVX_TEXT(lsRechercheInternet, kMentionLegale, "Legals")
CVX_TEXT(lsRechercheInternet, kMessageTailleAfficheImportante,
         "A large poster increase database size and may reduce performance.")
CVX_TEXT(lsRechercheInternet, kMettreAJourListe, "Update list")
CVX_TEXT(lsRechercheInternet, kMisesAJourScriptsDisponibles, "Updates are available for internet search scripts.")
CVX_TEXT(lsRechercheInternet, kMotsCles, "Keywords")
CVX_TEXT(lsRechercheInternet, kNecessiteCinovaxelVersion, "The script '%1' needs Cinovaxel v %2 or more.")
CVX_TEXT(lsRechercheInternet, kPasDeScriptActif, "You need to select a search script in the popup menu.")
CVX_TEXT(lsRechercheInternet, kPourCetteAffiche, "For this poster")
CVX_TEXT(lsRechercheInternet, kRechercheStoppee, "Search canceled by user.")
CVX_TEXT(lsRechercheInternet, kScriptEnCours, "The script is already running...")
CVX_TEXT(lsRechercheInternet, kScriptsSupprimes, "%1 script(s) removed")
CVX_TEXT(lsRechercheInternet, kScriptsTelecharges, "%1 script(s) downloaded")
CVX_TEXT(lsRechercheInternet, kTelechargementDe, "Downloading")
CVX_TEXT(lsRechercheInternet, kTitresTrouves, "%1 title(s) found")
CVX_TEXT(lsRechercheInternet, kTraitementInterrompu, "Process cancelled by user")
CVX_TEXT(lsRechercheInternet, kTraitementTermine, "Process completed")
CVX_TEXT(lsRechercheInternet, kValeurActuelle, "Database value")
CVX_TEXT(lsRechercheInternet, kValeurInternet, "Internet value")
CVX_TEXT(lsRechercheInternet, kVerificationDesScripts, "Checking internet search scripts")
CVX_TEXT(lsRechercheInternet, kVersionIncompatible, "Version not compatible.")
CVX_TEXT(lsRechercheInternet, kVoixEnVO, "Original voices")

} // namespace lsRechercheInternet
