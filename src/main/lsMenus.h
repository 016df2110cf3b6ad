/*
 * Defines the command texts, one CVX_TEXT line each with its group, key and English wording. Each
 * name is used as a function that takes a language, which may be left out, and returns the text.
 * The toolbar table in cvxWindow1Form stores twelve of them as pointers.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the main window's commands: menu items and the toolbar's help tags.
namespace lsMenus {
CVX_TEXT(lsMenus, kMenuAjouter, "Add")
CVX_TEXT(lsMenus, kMenuSortir, "Remove")
CVX_TEXT(lsMenus, kMenuEdition, "Edit")
CVX_TEXT(lsMenus, kMenuInternet, "Internet")
CVX_TEXT(lsMenus, kMenuJaquette, "Cover")
CVX_TEXT(lsMenus, kMenuImpression, "Print")
CVX_TEXT(lsMenus, kMenuStatistiques, "Statistics")
CVX_TEXT(lsMenus, kMenuEmprunts, "Lent")
CVX_TEXT(lsMenus, kMenuImporter, "Import")
CVX_TEXT(lsMenus, kMenuExporter, "Export")
CVX_TEXT(lsMenus, kMenuMobile, "Mobile")
CVX_TEXT(lsMenus, kMenuPublier, "Publish")
CVX_TEXT(lsMenus, kMenuPreferences, "Preferences")
CVX_TEXT(lsMenus, kMenuFaireUnDon, "Make a donation")
CVX_TEXT(lsMenus, kMenuVoirLaBA, "Show trailer")
CVX_TEXT(lsMenus, kMenuVoirLeFilm, "Show movie")
} // namespace lsMenus
