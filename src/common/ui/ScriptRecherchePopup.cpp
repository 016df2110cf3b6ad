/*
 * Fills combo boxes from the tables of ScriptRecherche, taking one of two UTF-16 names for each
 * entry. The language filler sorts a copy of its table first; the type filler adds its rows
 * straight from the table.
 */
#include "ScriptRecherchePopup.h"

#include "ScriptRecherche.h"

#include <QCollator>
#include <QComboBox>

#include <algorithm>
#include <vector>

namespace ScriptRecherchePopup {

namespace {

QString nom(const ScriptRecherche::Libelles& l, bool francais)
{
    return QString::fromUtf16(francais ? l.francais : l.anglais);
}

} // namespace

void PopulateCountryPopup(QComboBox* popup, qint64 langue)
{
    const bool francais = langue == 1;
    // The sort works on this copy, so the table itself keeps its order.
    std::vector<ScriptRecherche::Libelles> rangs(ScriptRecherche::Langues().begin(), ScriptRecherche::Langues().end());
    // Accented initials sort with their plain letter ("Écossais" among the E).
    QCollator collator(QLocale(francais ? QLocale::French : QLocale::English));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rangs.begin(), rangs.end(), [&](const auto& a, const auto& b) {
        return collator.compare(nom(a, francais), nom(b, francais)) < 0;
    });
    popup->clear();
    for (const auto& l : rangs)
        popup->addItem(nom(l, francais), QString::fromUtf16(l.code));
    // Qt selects the first row added to an empty combo box, so the selection is cleared after the
    // loop, not before.
    popup->setCurrentIndex(-1);
}

void PopulateTypePopup(QComboBox* popup, qint64 langue)
{
    const bool francais = langue == 1;
    popup->clear();
    for (const auto& t : ScriptRecherche::TypesScript())
        popup->addItem(nom(t, francais), QString::fromUtf16(t.code));
    popup->setCurrentIndex(-1);
}

} // namespace ScriptRecherchePopup
