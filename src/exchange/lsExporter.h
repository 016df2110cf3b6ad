/*
 * Gives the export window its captions, trace lines and counters as functions called by name, so
 * callers hold no literal text of their own. Each entry ties a module and a key to an English
 * text, and three functions at the end look theirs up under the keys of other modules. Nothing
 * here keeps state, and the order of the entries has no effect. A caller fills the numbered marks
 * in a text after fetching it.
 */
#pragma once

#include "cvxTexts.h"

// The export window's texts; several serve the mobile export, import, backup and preferences
// windows too.
namespace lsExporter {
// Marks such as %1 must survive any rewording, because callers put a value in their place:
// PBSauvegarde_Action passes the folder to "Backup in the folder %1", and dropping the mark would
// lose the path from the trace.
CVX_TEXT(lsExporter, kAucunFilmAExporter, "No movie to export!")
CVX_TEXT(lsExporter, kCeFichierExisteDeja, "The file already exists")
CVX_TEXT(lsExporter, kCopieMobile, "You now can copy the file to your mobile device")
CVX_TEXT(lsExporter, kCptAffichesExportees, "%1 poster(s) exported")
CVX_TEXT(lsExporter, kCptEmpruntsExportes, "%1 lent(s) exported")
CVX_TEXT(lsExporter, kCptFilmsExportes, "%1 movie(s) exported")
CVX_TEXT(lsExporter, kCreerFichierISO, "Create empty file (.iso)")
CVX_TEXT(lsExporter, kCreerUnSousDossierParFilm, "Create a folder for each movie in export folder")
CVX_TEXT(lsExporter, kDebutExportation, "--- Start of export ---")
CVX_TEXT(lsExporter, kExporterLaSelection, "Export selection")
CVX_TEXT(lsExporter, kExporterLeResultatDeLaRecherche, "Export search results")
CVX_TEXT(lsExporter, kFichierCree, "The file '%1' has been created")
CVX_TEXT(lsExporter, kFinDExportation, "--- End of export  ---")
CVX_TEXT(lsExporter, kInclureBalisesXBMCCommentaires, "Include metadatas from comments")
CVX_TEXT(lsExporter, kInclureLesAffiches, "Include posters")
CVX_TEXT(lsExporter, kInclureLeTitre, "Include title")
CVX_TEXT(lsExporter, kInterruptionExportation, "Export canceled (%1)")
CVX_TEXT(lsExporter, kLibelle1ereLigne, "Labels on first line")
CVX_TEXT(lsExporter, kNfoConserve, "The file '%1' was not written by the export: a copy was kept as '%2'")
CVX_TEXT(lsExporter, kNomRepertoireAffichesObligatoire, "Poster folder name is required")
CVX_TEXT(lsExporter, kSauvegarde, "Backup")
CVX_TEXT(lsExporter, kSauvegardeDansLeDossier, "Backup in the folder %1")
CVX_TEXT(lsExporter, kSauvegardeXML, "Full Backup")
CVX_TEXT(lsExporter, kSeparateur, "Separator")
CVX_TEXT(lsExporter, kSeparateurPointVirgule, "Semi-colon")
CVX_TEXT(lsExporter, kSiLienMediaIncorrect, "If media link is not available or if the option is not selected")
CVX_TEXT(lsExporter, kSouhaitezVousRemplacer, "Do you want to replace '%1' ?")
CVX_TEXT(lsExporter, kTailleMaximum, "Maximum size")
CVX_TEXT(lsExporter, kUtiliserLienVersLeFilm, "Use in priority folder from field 'link to media'")
CVX_TEXT(lsExporter, kUtiliserTitreVO, "Name export file with original title, if exists")

// Texts the import window shares; their keys stay those of its module.
[[nodiscard]] inline QString kErreurExportation(const QString& language = {})
{
    // The key carries the module lsImportExport although the function lives in lsExporter;
    // renaming it to match the namespace would ask lookup for a different entry.
    return ::cvxTexts::lookup("lsImportExport.kErreurExportation", "Error while exporting", language);
}
[[nodiscard]] inline QString kFilmEnCoursDeTraitement(const QString& language = {})
{
    return ::cvxTexts::lookup("lsImportExport.kFilmEnCoursDeTraitement", "Processing movie", language);
}
// The print window's caption for the choice of films.
[[nodiscard]] inline QString kSelection(const QString& language = {})
{
    // Same arrangement with the print module's key: callers write lsExporter::kSelection() and
    // need not know where the entry belongs.
    return ::cvxTexts::lookup("lsImpression.kSelection", "Selection", language);
}
} // namespace lsExporter
