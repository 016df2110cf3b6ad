/*
 * Gives the import window and its readers their texts under one namespace, whatever module a
 * text's key belongs to. The first argument of each entry is the module of the key, not the C++
 * namespace, so lsImportExport, lsExporter and lsPublication entries are all reached through
 * lsImporter. A text declared here and in the export header, such as the separator caption, has
 * the same module, key and English wording in both, and the two must be changed together.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the import window and its readers.
namespace lsImporter {

// The marks are numbered by meaning: %1 is the file, %2 the encoding it was read as and %3 the
// line that caused it. A rewording may move them about in the sentence, but must keep the numbers
// with their meanings, since the caller supplies values in that order.
CVX_TEXT(lsImporter, kPasEntierementUTF8, "The file %1 is not wholly UTF-8: it was read as %2, because of line %3.")
CVX_TEXT(lsImporter, kAucuneSourceChoisie, "Nothing to import from: choose a file or a folder to import first.")
CVX_TEXT(lsImporter, kChampAdresseWeb, "Use URL field as:")
CVX_TEXT(lsImporter, kImportDepuisAMC, "Import from Ant Movie Catalog")
CVX_TEXT(lsImporter, kIndicateurChamp, "Text block delimiter")
CVX_TEXT(lsImporter, kLabelRef, "Media Label")
CVX_TEXT(lsImporter, kListeDeTitres, "Title list")
CVX_TEXT(lsImporter, kNePasUtiliser, "Ignore this field")
CVX_TEXT(lsImporter, kNumRef, "Number")
CVX_TEXT(lsImporter, kUtiliserCommeReference, "Use as Reference:")

// Texts whose keys belong to the import/export, export and publishing modules. They are declared
// here under their own keys so that the import needs none of those folders' headers.
CVX_TEXT(lsImportExport, kAffichesImportees, "%1 cover(s) imported")
CVX_TEXT(lsImportExport, kAucunFilmAImporter, "No movie to import!")
CVX_TEXT(lsImportExport, kCompteurSelectionImport, "%1 line(s) | Selection : %2 poster(s) - %3 loan(s) - %4 movie(s).")
CVX_TEXT(lsImportExport, kDebutImportation, "--- Start of import ---")
CVX_TEXT(lsImportExport, kEmpruntsImportes, "%1 lent(s) imported")
CVX_TEXT(lsImportExport, kEmpruntsLus, "%1 load(s) read")
CVX_TEXT(lsImportExport, kFichierEmpruntIncorrect, "The file lent is incorrect")
CVX_TEXT(lsImportExport, kFichierFilmIncorrect, "The file movies is incorrect")
CVX_TEXT(lsImportExport, kFilmsImportes, "%1 movie(s) imported")
CVX_TEXT(lsImportExport, kFilmsLus, "%1 movie(s) read")
CVX_TEXT(lsImportExport, kFilmsImportInconnu,
         "The server did not say whether it kept %1 movie(s): check the profile before importing them again: %2")
CVX_TEXT(lsImportExport, kFilmsNonImportes, "%1 movie(s) not imported")
CVX_TEXT(lsImportExport, kForcerFilmVu, "Set field FilmVu (movie seen) to 'OUI' (YES)")
CVX_TEXT(lsImportExport, kIgnorer1ereLigne, "Ignore first line")
CVX_TEXT(lsImportExport, kImportationEnCours, "Importing %1/%2")
CVX_TEXT(lsImportExport, kImportationTerminee, "End of import")
CVX_TEXT(lsImportExport, kLectureDesEmprunts, "Reading lent - %1/%2")
CVX_TEXT(lsImportExport, kLectureDesFilms, "Reading movies - %1/%2")
CVX_TEXT(lsImportExport, kListeExtensions, "Extension list")
CVX_TEXT(lsImportExport, kScanDisk, "Disk scan")
CVX_TEXT(lsImportExport, kVerifierFichierCinovaxelCorrect, "Make sure you have selected a valid Cinovaxel file.")
CVX_TEXT(lsExporter, kSeparateur, "Separator")
CVX_TEXT(lsExporter, kSeparateurPointVirgule, "Semi-colon")
CVX_TEXT(lsPublication, kFinDeLaPreparation, "End of preprocessing.")
CVX_TEXT(lsPublication, kPretraitement, "Start of Preprocessing")

} // namespace lsImporter
