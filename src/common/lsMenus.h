/*
 * Defines the wordings of the application's commands, with no logic of its own. Each entry hands
 * CVX_TEXT the name of the enclosing namespace, an identifier and the text to display, so code
 * refers to a command by its identifier and the wording can change here alone. Entries run
 * alphabetically by identifier, not in menu order: neighbours such as "Paste" and "Copy" say
 * nothing about their place in a menu.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the commands: the menu bar's captions, and the titles, help tags and buttons of the
// windows that carry the same command.
namespace lsMenus {
// No text of this namespace has a %1 placeholder, so each can be shown as it stands. A text serves
// a caption as well as a title, help tag or button, so a rewording has to fit all of those places.
CVX_TEXT(lsMenus, kMenuAjouter, "Add")
CVX_TEXT(lsMenus, kMenuAProposDe, "About Cinovaxel")
CVX_TEXT(lsMenus, kMenuColler, "Paste")
CVX_TEXT(lsMenus, kMenuCopier, "Copy")
CVX_TEXT(lsMenus, kMenuCouper, "Cut")
CVX_TEXT(lsMenus, kMenuEdition, "Edit")
CVX_TEXT(lsMenus, kMenuEffacer, "Clear")
CVX_TEXT(lsMenus, kMenuEmprunts, "Lent")
CVX_TEXT(lsMenus, kMenuExporter, "Export")
CVX_TEXT(lsMenus, kMenuFaireUnDon, "Make a donation")
CVX_TEXT(lsMenus, kMenuFichier, "File")
CVX_TEXT(lsMenus, kMenuFilms, "Movies")
CVX_TEXT(lsMenus, kMenuFormatImpression, "Print setup...")
CVX_TEXT(lsMenus, kMenuForum, "Forum")
CVX_TEXT(lsMenus, kMenuImporter, "Import")
CVX_TEXT(lsMenus, kMenuImpression, "Print")
CVX_TEXT(lsMenus, kMenuInternet, "Internet")
CVX_TEXT(lsMenus, kMenuJaquette, "Cover")
CVX_TEXT(lsMenus, kMenuMAJLiens, "Update links")
CVX_TEXT(lsMenus, kMenuMobile, "Mobile")
CVX_TEXT(lsMenus, kMenuPreferences, "Preferences")
CVX_TEXT(lsMenus, kMenuPublier, "Publish")
CVX_TEXT(lsMenus, kMenuQuitter, "Quit")
CVX_TEXT(lsMenus, kMenuRecherche, "Search")
CVX_TEXT(lsMenus, kMenuRenommerUnEmprunteur, "Rename borrower")
CVX_TEXT(lsMenus, kMenuSauvegarder, "Backup databases")
CVX_TEXT(lsMenus, kMenuSiteWeb, "Cinovaxel website")
CVX_TEXT(lsMenus, kMenuSortir, "Remove")
CVX_TEXT(lsMenus, kMenuStatistiques, "Statistics")
CVX_TEXT(lsMenus, kMenuToutSelectionner, "Select all")
CVX_TEXT(lsMenus, kMenuVerifierMisesAJour, "Check updates")
CVX_TEXT(lsMenus, kMenuVoirLaBA, "Show trailer")
CVX_TEXT(lsMenus, kMenuVoirLeFilm, "Show movie")
} // namespace lsMenus
