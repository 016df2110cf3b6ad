/*
 * Declares the wording used in publishing and on the generated site, and holds no logic beyond
 * three small lookups. Two namespaces list their entries through CVX_TEXT, each giving its group,
 * its identifier and its default wording; the third wraps cvxTexts::lookup for wording that
 * belongs to other groups. Texts that need values carry unfilled placeholders, so the code that
 * uses one must supply the values in the expected number and order. Two placeholder styles live
 * side by side, Qt's numbered markers and printf conversions, and one can't stand in for the
 * other.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the publishing wizard, the publishing window and the generated site.
namespace lsPublication {

// The first argument repeats the enclosing namespace's name, so an entry moved to another
// namespace needs it changed too. Markers such as %1 are for QString::arg, while %s and %d are
// printf conversions that QString::arg doesn't fill. Conversions are taken from left to right:
// kPaginationLibelle given 1, 20 and 57 reads "[1-20]  -  57 movie(s)", so a rewording must keep
// their number, type and order. Where a text spans several literals, the compiler joins them
// without adding a space, which is why a piece ends with its own space before the next one.
CVX_TEXT(lsPublication, kAccesALaBaseDeDonnees, "Remote Database access")
CVX_TEXT(lsPublication, kAdresseDuServeur, "Address of the publication web server")
CVX_TEXT(lsPublication, kAfficherLesInformationsSupport, "Show media informations")
CVX_TEXT(lsPublication, kAideCHMOD,
         "Cochez cette case si sur votre site les affiches ne semblent pas se mettre à jour.")
CVX_TEXT(lsPublication, kAideCodeAcces,
         "This code protects access from Cinovaxel to your server.\nIt is controlled at each exchange between "
         "Cinovaxel and the Web server.")
CVX_TEXT(lsPublication, kAideForcerMAJ, "Check this box if you want to force full update of the base and posters")
CVX_TEXT(lsPublication, kAideHTACCESS,
         "If your publication directory is protected by a username / password (. Htaccess), specify them here.")
CVX_TEXT(lsPublication, kAideMotDePasse, "Example: db_password")
CVX_TEXT(lsPublication, kAideNomBase, "Example: db12345")
CVX_TEXT(lsPublication, kAideNomHote, "Example: mysql.example.com")
CVX_TEXT(lsPublication, kAideNomTable, "Example: movie_table")
CVX_TEXT(lsPublication, kAideRepertoireAffiches,
         "Specify the directory in which to store the posters. Cinovaxel will create this directory for you.")
CVX_TEXT(lsPublication, kAideTailleMaxAffiches,
         "Specify the maximum size of posters on your site. The default size is set for the default website, but "
         "you can choose another size if you want to design your own site.")
CVX_TEXT(lsPublication, kAideTypeBase, "Select SQLite in case of incompatibilities")
CVX_TEXT(lsPublication, kAideUtilisateur, "Example: db_user")
CVX_TEXT(lsPublication, kAssistantPublication, "Publishing wizard")
CVX_TEXT(lsPublication, kAucunFichierGenere, "Process canceled. No file generated.")
CVX_TEXT(lsPublication, kAucunFilmAPublier, "No movie to publish. Your website is up to date!")
CVX_TEXT(lsPublication, kAucunResultatPour, "No result for")
CVX_TEXT(lsPublication, kCinovaxelProposeSite, "Cinovaxel offers to generate a default website")
CVX_TEXT(lsPublication, kCliquerSurOKPourPublier, "Click %1 to start publishing again")
CVX_TEXT(lsPublication, kComparaisonsDesDonnees, "Data comparisons")
CVX_TEXT(lsPublication, kConfigurerLeSite, "Configure website")
CVX_TEXT(lsPublication, kCopyright, "Copyright")
CVX_TEXT(lsPublication, kCreationSiteOptionelle, "If you have already created the website, this step is optional")
CVX_TEXT(lsPublication, kDebutDePublication, "Start of publishing")
CVX_TEXT(lsPublication, kDerniereMiseAJourLe, "Last updated on %s")
CVX_TEXT(lsPublication, kDossierCree, "The folder '%1' has been created")
CVX_TEXT(lsPublication, kDossierGenereExisteDeja, "The folder '%1' already exists and has not been replaced")
CVX_TEXT(lsPublication, kEnregistrerLeModele, "Save this template")
CVX_TEXT(lsPublication, kErreurSQLPublication, "SQL error : %1 (%2)")
CVX_TEXT(lsPublication, kExemplesWS, "Examples: https://www.example.com/movies, http://movies.example.net")
CVX_TEXT(lsPublication, kFichierARecopier, "The files have been generated")
CVX_TEXT(lsPublication, kFichierARecopierSuite,
         "You need to copy the files to your website before processing publishing")
CVX_TEXT(lsPublication, kEmplacementBaseSite,
         "The site's database will be the file '%1': its name can't be guessed, keep it to yourself")
CVX_TEXT(lsPublication, kFinDeLaPreparation, "End of preprocessing.")
CVX_TEXT(lsPublication, kForcerLaMiseAJour, "Force update")
CVX_TEXT(lsPublication, kGenerationDesFichiersDuSiteWeb, "Generating website files")
CVX_TEXT(lsPublication, kGenererLesFichiers, "Generate files")
CVX_TEXT(lsPublication, kGestionDesAffiches, "Posters management")
CVX_TEXT(lsPublication, kHautDePage, "Header")
CVX_TEXT(lsPublication, kInclureLeSiteWebCinovaxel, "Include Cinovaxel website")
CVX_TEXT(lsPublication, kLabelDejaUtilise, "This label is already used")
CVX_TEXT(lsPublication, kLeNomDuModeleNePeutEtreVide, "Template name cannnot be empty")
CVX_TEXT(lsPublication, kLesDerniersFilms, "%d lastest entries")
CVX_TEXT(lsPublication, kLibelles, "Labels")
CVX_TEXT(lsPublication, kModeleEnCours, "Current template: %1")
CVX_TEXT(lsPublication, kModifierLesReglages, "Change settings")
CVX_TEXT(lsPublication, kNbFilmsServeur, "%1 movie(s) in remote database.")
CVX_TEXT(lsPublication, kNombreDeFilmsParPage, "Number of movies / page")
CVX_TEXT(lsPublication, kOptionsDePublication, "Publishing options")
CVX_TEXT(lsPublication, kPageDeDetail, "Detail page")
CVX_TEXT(lsPublication, kPageDeListe, "List page")
CVX_TEXT(lsPublication, kPaginationLibelle, "[%d-%d]  -  %d movie(s)")
CVX_TEXT(lsPublication, kPaginer, "Paginate")
CVX_TEXT(lsPublication, kParametresGeneraux, "General Settings")
CVX_TEXT(lsPublication, kPiedDePage, "Footer")
CVX_TEXT(lsPublication, kPretAPublier, "Ready to publish!")
CVX_TEXT(lsPublication, kPretraitement, "Start of Preprocessing")
CVX_TEXT(lsPublication, kProtectionParMDP, "Password protected directory")
CVX_TEXT(lsPublication, kRecherchePar, "Search by")
CVX_TEXT(lsPublication, kResultatAnalyse, "Analyse completed. Add : %1, Update : %2, Remove : %3, Up to date : %4 ")
CVX_TEXT(lsPublication, kResultatDeLaRecherche, "Result for searching")
CVX_TEXT(lsPublication, kSiteWeb, "Website")
CVX_TEXT(lsPublication, kSiteWebCinovaxel, "Cinovaxel website")
CVX_TEXT(lsPublication, kTitreDuBloc, "Block title")
CVX_TEXT(lsPublication, kTypeDeLaBaseDistante, "Remote database type")
CVX_TEXT(lsPublication, kVerificationDesPreferences, "Checking preferences")
CVX_TEXT(lsPublication, kVousDevezSelectionnerUnDossier, "You must select a destination folder")

// The publishing run's requests to the site and their answers.
CVX_TEXT(lsPublication, kAdressePublicationNonSpecifiee, "The website URL for publishing has not been specified.")
CVX_TEXT(lsPublication, kAjoute, "added")
CVX_TEXT(lsPublication, kComparaisonValeurs, "Value in the settings: '%1' - Value returned by the server: '%2'")
CVX_TEXT(lsPublication, kCreationRepertoireAffiches, "Creation of posters directory (if needed)")
CVX_TEXT(lsPublication, kCreationTable, "Creation of the movie table (if needed)")
CVX_TEXT(lsPublication, kErreurAccesMySQL, "Error connecting MySQL database")
CVX_TEXT(lsPublication, kErreurAjoutAffiche, "Error while adding poster (%1)")
CVX_TEXT(lsPublication, kErreurAjoutMAJFilm, "Error while adding/updating movie")
CVX_TEXT(lsPublication, kErreurCreationRepertoireAffiches, "Error while creating posters directory")
CVX_TEXT(lsPublication, kErreurCreationTable, "Error while creating table '%1'")
CVX_TEXT(lsPublication, kErreurJSON, "Error in JSON file received")
CVX_TEXT(lsPublication, kErreurMAJDatePublication, "Error while updating the publishing date (%1)")
CVX_TEXT(lsPublication, kErreurREST, "REST error (HTTP error %1 - %2)")
CVX_TEXT(lsPublication, kFinDePublication, "End of publishing!")
CVX_TEXT(lsPublication, kFilmsPubliesEtNon, "%1 movie(s) published, %2 not published")
CVX_TEXT(lsPublication, kIdentifiantIncorrect, "Access identifier incorrect.")
CVX_TEXT(lsPublication, kMethodeRESTInterdite, "invalid REST method")
CVX_TEXT(lsPublication, kMisAJour, "updated")
CVX_TEXT(lsPublication, kModifiezLesReglages, "Change the settings and start publishing again")
CVX_TEXT(lsPublication, kPasDeDonneesRecues1, "No data received from the server!")
CVX_TEXT(lsPublication, kPasDeDonneesRecues2, "Make sure you have transferred all the files generated on your website")
CVX_TEXT(lsPublication, kPasDeDonneesRecues3, "Make sure your FTP software performs transfers in binary mode")
CVX_TEXT(lsPublication, kPasDIdentifant, "Access identifier not specified")
CVX_TEXT(lsPublication, kRecuperationListeDesFilms, "Retrieving the list of movies")
CVX_TEXT(lsPublication, kRepertoireAffichesIncorrect, "The posters directory is incorrect")
CVX_TEXT(lsPublication, kRepertoireAffichesIndetermine, "Unable to determine the posters directory")
CVX_TEXT(lsPublication, kServeurOK, "The server is up and running!")
CVX_TEXT(lsPublication, kSupprime, "deleted")
CVX_TEXT(lsPublication, kTableMySQLIncorrecte, "The name of the MySQL table is incorrect")
CVX_TEXT(lsPublication, kTableMySQLIndertimee, "Unable to determine the database table name")
CVX_TEXT(lsPublication, kVerificationAccesServeur, "Checking webserver access.")
CVX_TEXT(lsPublication, kVerificationDeLaConfiguration, "Checking configuration")
CVX_TEXT(lsPublication, kVerifierURLSitePublication, "Check the website URL for publishing")
CVX_TEXT(lsPublication, kVerifierProxy, "Check the name of the proxy in the preferences")
CVX_TEXT(lsPublication, kVersionAPIIncorrecte, "The API version is incorrect")
CVX_TEXT(lsPublication, kVersionAPIIndeterminee, "Could not determine the version of the API")
CVX_TEXT(lsPublication, kVersionPHPAncienne, "Publishing requires PHP 5 or more")

} // namespace lsPublication

// Texts of the site template and its editor.
namespace lsSiteWeb {

// Mostly short labels without placeholders, with two exceptions that follow different rules.
// kFilmsPHP is a printf format with a single integer, so 12 gives "12 movie(s)"; a literal percent
// sign added to it would have to be written "%%" or go through cvxSiteGenerator::FormatSur.
// kSouhaitezVousRemplacerLeTheme takes the template's name through QString::arg, and its quotes
// are already part of the text.
CVX_TEXT(lsSiteWeb, kAfficherLaDateDePublication, "Show publishing date")
CVX_TEXT(lsSiteWeb, kAfficherLesBonus, "Show bonus")
CVX_TEXT(lsSiteWeb, kAfficherLesCommentaires, "Show comments")
CVX_TEXT(lsSiteWeb, kAfficherLesFilmsNonVisionnes, "Show movies not seen")
CVX_TEXT(lsSiteWeb, kAfficherLesPretsEnCours, "Show lent")
CVX_TEXT(lsSiteWeb, kAjouter, "Add")
CVX_TEXT(lsSiteWeb, kCeThemeExisteDeja, "This template already exists.")
CVX_TEXT(lsSiteWeb, kCodePerso1, "User code 1")
CVX_TEXT(lsSiteWeb, kCodePerso2, "User code 2")
CVX_TEXT(lsSiteWeb, kDernieresEntrees, "Recent entries")
CVX_TEXT(lsSiteWeb, kDetailDUnFilm, "Movie detail")
CVX_TEXT(lsSiteWeb, kFilmsPHP, "%d movie(s)")
CVX_TEXT(lsSiteWeb, kFilmNonVisionne, "Movie not seen")
CVX_TEXT(lsSiteWeb, kImage, "Top picture")
CVX_TEXT(lsSiteWeb, kLibelle, "Label")
CVX_TEXT(lsSiteWeb, kLiens, "Links")
CVX_TEXT(lsSiteWeb, kListeDesFilms, "List of movies")
CVX_TEXT(lsSiteWeb, kMail, "Mail")
CVX_TEXT(lsSiteWeb, kMesLiens, "My links")
CVX_TEXT(lsSiteWeb, kNom, "Name")
CVX_TEXT(lsSiteWeb, kPageDIndex, "Index page")
CVX_TEXT(lsSiteWeb, kParametrageDuSite, "Website settings")
CVX_TEXT(lsSiteWeb, kParametresComplementaires, "Additional settings")
CVX_TEXT(lsSiteWeb, kPreteNonVisionne, "Movie lend and not seen")
CVX_TEXT(lsSiteWeb, kPropulsePar, "Powered by")
CVX_TEXT(lsSiteWeb, kRecherche, "Search")
CVX_TEXT(lsSiteWeb, kRechercheGo, "Go!")
CVX_TEXT(lsSiteWeb, kSouhaitezVousRemplacerLeTheme, "Do you want to replace template '%1' ?")
CVX_TEXT(lsSiteWeb, kTitreDeLaFenetre, "Window title")
CVX_TEXT(lsSiteWeb, kTitreHautDePage, "Title")

} // namespace lsSiteWeb

// Texts of other windows that the publishing code shows, looked up under their own keys.
namespace cvxPublishTexts {

// Returns the text with %1 still in place; the caller puts the file's name there, as in "The file
// 'index.php' has been created". It is the file counterpart of lsPublication::kDossierCree, which
// says the same of a folder, so a change of tone in one should be matched in the other. Being
// inline, the function can be defined in a header that several sources include without causing
// duplicate definitions at link time.
[[nodiscard]] inline QString fichierCree()
{
    // The key joins group and identifier with a dot in an ordinary string, so the compiler can't
    // check it: a renamed entry or a typing slip still builds. Anyone renaming kFichierCree in the
    // lsExporter group has to change this string by hand as well.
    return cvxTexts::lookup("lsExporter.kFichierCree", "The file '%1' has been created");
}
// File counterpart of lsPublication::kDossierGenereExisteDeja, also returned with %1 unfilled. The
// wording states that the existing file was left as it was, so it suits a file that was kept, as
// after the answer cvxSiteGenerator::Keep, and not one that was overwritten.
[[nodiscard]] inline QString fichierGenereExisteDeja()
{
    // This key belongs to the lsMobile group, not to the lsExporter group used just above,
    // although the two messages go together. Moving it under the other prefix for tidiness would
    // ask for a different entry.
    return cvxTexts::lookup("lsMobile.kFichierGenereExisteDeja",
                            "The file '%1' already exists and has not been replaced");
}
// Unlike its two neighbours, this returns a bare word with no marker, so there is nothing for
// QString::arg to fill. The caller has to place it between the other parts of its sentence and add
// the spaces itself, since the text has none at either end.
[[nodiscard]] inline QString contient()
{
    // The identifier part of this key has a small c after the k, where the other keys here have a
    // capital. Keep that spelling: aligning it with the others would make it a different string,
    // and so a different key.
    return cvxTexts::lookup("lsSmartSearch.kcontient", "contains");
}

} // namespace cvxPublishTexts
