/*
 * Holds the English wording of the mobile window, each text a function that the window calls when
 * it fills a control or a message. The first namespace has the texts under the window's own keys;
 * the second reads texts under the keys of other modules through a small macro of its own.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the mobile window.
namespace lsMobile {
// Some texts carry a %1 that the window fills in: the file name in kFichierGenereExisteDeja, the
// number of posters in kAffichesOmises. A reworded text must keep it, or the value has no place to
// go.
CVX_TEXT(lsMobile, kAideMobile,
         "You can now download the database from the mobile application.\n"
         "Start Cinovaxel on your device, then start the transfer from the tab \"Download\".\n"
         "Use the following connection settings:")
CVX_TEXT(lsMobile, kAideSelection, "WiFi mode : Select port to use, then start the server")
CVX_TEXT(lsMobile, kAideSelectionPartage, "File sharing mode : Save the file")
CVX_TEXT(lsMobile, kArreterLeServeur, "Stop server")
CVX_TEXT(lsMobile, kDemarrerLeServeur, "Start server")
CVX_TEXT(lsMobile, kEnregistrerFichierMobile, "Save mobile database")
CVX_TEXT(lsMobile, kFichierGenereExisteDeja, "The file '%1' already exists and has not been replaced")
CVX_TEXT(lsMobile, kReduireLaTailleDesAffichesA, "Resize poster size to")
CVX_TEXT(lsMobile, kAffichesOmises, "The file goes without %1 posters:")
CVX_TEXT(lsMobile, kServeurAdresse, "Server IP address :")
CVX_TEXT(lsMobile, kServeurArrete, "Server stopped")
CVX_TEXT(lsMobile, kServeurDemarre, "Server started")
CVX_TEXT(lsMobile, kServeurMobile, "Mobile server")
CVX_TEXT(lsMobile, kServeurPort, "Port:")
CVX_TEXT(lsMobile, kSupprimerCommentairesXBMC, "Remove metadatas from comments")
CVX_TEXT(lsMobile, kTransfertEnCours, "Sending data...")
} // namespace lsMobile

// Texts of the export, import and print modules that the mobile window shows too. Those modules
// sit beside this one, so the texts are looked up here under their own keys.
namespace cvxMobileTextes {
// Makes one inline function per text, which looks its key up anew at each call and keeps nothing
// between calls. The key is written out in full because its prefix names another module, not this
// namespace. The macro is undefined after the last text, so it doesn't reach the files that
// include this header.
#define CVX_MOBILE_TEXT(key, name, english)                                                                            \
    [[nodiscard]] inline QString name(const QString& language = {})                                                    \
    {                                                                                                                  \
        return ::cvxTexts::lookup(key, english, language);                                                             \
    }
// Here the key and the function name are given separately and must be kept in step by hand.
CVX_MOBILE_TEXT("lsExporter.kAucunFilmAExporter", kAucunFilmAExporter, "No movie to export!")
CVX_MOBILE_TEXT("lsExporter.kCeFichierExisteDeja", kCeFichierExisteDeja, "The file already exists")
CVX_MOBILE_TEXT("lsExporter.kSouhaitezVousRemplacer", kSouhaitezVousRemplacer, "Do you want to replace '%1' ?")
CVX_MOBILE_TEXT("lsExporter.kFichierCree", kFichierCree, "The file '%1' has been created")
CVX_MOBILE_TEXT("lsExporter.kCopieMobile", kCopieMobile, "You now can copy the file to your mobile device")
CVX_MOBILE_TEXT("lsExporter.kInclureLesAffiches", kInclureLesAffiches, "Include posters")
CVX_MOBILE_TEXT("lsExporter.kExporterLaSelection", kExporterLaSelection, "Export selection")
CVX_MOBILE_TEXT("lsExporter.kExporterLeResultatDeLaRecherche", kExporterLeResultatDeLaRecherche,
                "Export search results")
CVX_MOBILE_TEXT("lsImportExport.kErreurExportation", kErreurExportation, "Error while exporting")
CVX_MOBILE_TEXT("lsImpression.kSelection", kSelection, "Selection")
#undef CVX_MOBILE_TEXT
} // namespace cvxMobileTextes
