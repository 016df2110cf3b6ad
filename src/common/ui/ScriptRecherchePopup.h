#pragma once

#include <QtGlobal>

class QComboBox;

// The pop-up fillers of the search-script tables: the menu is emptied, then gets one row per
// language (sorted by name) or per script type (in table order), each tagged with its code as
// item data. Selector 1 gives the French names, any other value the English ones. No row is
// left selected.
namespace ScriptRecherchePopup {

void PopulateCountryPopup(QComboBox* popup, qint64 langue);
void PopulateTypePopup(QComboBox* popup, qint64 langue);

} // namespace ScriptRecherchePopup
