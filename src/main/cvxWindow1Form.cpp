/*
 * Holds the main window's form in constant tables and answers questions about them. Names tie the
 * rows together: a control's parent and a toolbar button's place are both found through find. The
 * tables last as long as the program, so the spans and pointers handed out stay valid. Row order
 * matters too, as it stands for the order of creation.
 */
#include "cvxWindow1Form.h"

#include "cvxPictures.h"
#include "lsMenus.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace cvxWindow1Form {
namespace {

// LT keeps a control's place and size when the window grows; All makes it stretch both ways.
constexpr int LT = LockLeft | LockTop;
constexpr int All = LockLeft | LockTop | LockRight | LockBottom;

// toolbarAt(292) gives 292, 5, 32, 21. Buttons of one group stand 31 apart (292, 323, 354), so
// neighbours share one pixel column.
constexpr QRect toolbarAt(int left)
{
    return {left, kToolbarTop, kToolbarButtonSize.width(), kToolbarButtonSize.height()};
}

// Children are given in window coordinates as well; Window1::place takes off the parent's corner,
// so Canvas1 at 969, 17 in PBSelectionProfil at 824, 5 lands at 145, 12. A parent named here must
// have its own row, and must itself lie directly in the window, because place and tabOrder follow
// one level only.
const Control kControls[] = {
    {"Rectangle1", "QFrame", nullptr, {0, 0, 280, 40}, LT, 42},
    {"CPaypal", "cvxCanvas", "Rectangle1", {166, 7, 25, 25}, LT, 0},
    {"CPreferences", "cvxCanvas", "Rectangle1", {81, 7, 25, 25}, LT, 1},
    {"StatusBar", "cvxStatusBar", nullptr, {0, 675, 1100, 25}, LockLeft | LockRight | LockBottom, 22},
    {"Timer1", "QTimer", nullptr, {}, 0, -1},
    {"SCOrientation", "cvxSegmentedControl", nullptr, {1000, 5, 80, 24}, LockRight | LockTop, 8},
    {"LBListe", "QTableView", nullptr, {280, 83, 820, 334}, All, 29},
    {"imSplitterV", "imSplitter", nullptr, {824, 251, 10, 232}, LockTop | LockRight | LockBottom, 30},
    {"imSplitterH", "imSplitter", nullptr, {335, 373, 420, 10}, LockLeft | LockTop | LockRight, 31},
    {"HTMLViewerDetail", "QWebEngineView", nullptr, {280, 423, 820, 252}, All, 32},
    {"LBLibrarie", "QTableWidget", nullptr, {0, 40, 280, 615}, LockLeft | LockTop | LockBottom, 33},
    {"PBSelectionProfil", "QPushButton", nullptr, {824, 5, 164, 24}, LockRight | LockTop, 43},
    {"Canvas1", "cvxDownArrow", "PBSelectionProfil", {969, 17, 8, 4}, LT, 0},
    {"CZoneRecherche", "cvxCanvas", nullptr, {280, 52, 545, 24}, LT, 44},
    {"CSelectionRecherche", "cvxCanvas", "CZoneRecherche", {285, 56, 24, 16}, LT, 0},
    {"CEffacerRecherche", "cvxCanvas", "CZoneRecherche", {804, 56, 16, 16}, LockTop | LockRight, 1},
    {"EFRechercheListe", "QLineEdit", "CZoneRecherche", {316, 55, 479, 20}, LockLeft | LockTop | LockRight, 2},
    {"CSmartSearch", "cvxCanvas", nullptr, {0, 655, 280, 20}, LockLeft | LockBottom, 48},
    {"PBRemoveSmartSearch", "QPushButton", "CSmartSearch", {30, 655, 30, 20}, LockLeft | LockBottom, 0},
    {"PBAddSmartSearch", "QPushButton", "CSmartSearch", {0, 655, 30, 20}, LockLeft | LockBottom, 1},
    // The toolbar in creation order, which is not left to right: where two buttons share a
    // column, the one created later lies on top.
    {"cvxButtonAjouter", "cvxButton", nullptr, toolbarAt(292), LT, 51},
    {"cvxButtonImprimer", "cvxButton", nullptr, toolbarAt(447), LT, 54},
    {"cvxButtonSupprimer", "cvxButton", nullptr, toolbarAt(323), LT, 50},
    {"cvxButtonEditer", "cvxButton", nullptr, toolbarAt(354), LT, 49},
    {"cvxButtonInternet", "cvxButton", nullptr, toolbarAt(385), LT, 52},
    {"cvxButtonJaquette", "cvxButton", nullptr, toolbarAt(416), LT, 53},
    {"cvxButtonStats", "cvxButton", nullptr, toolbarAt(491), LT, 55},
    {"cvxButtonEmprunts", "cvxButton", nullptr, toolbarAt(535), LT, 56},
    {"cvxButtonImporter", "cvxButton", nullptr, toolbarAt(579), LT, 57},
    {"cvxButton1Publier", "cvxButton", nullptr, toolbarAt(672), LT, 60},
    {"cvxButtonExporter", "cvxButton", nullptr, toolbarAt(610), LT, 58},
    {"cvxButton1Mobile", "cvxButton", nullptr, toolbarAt(641), LT, 59},
};

using namespace cvxPictures;

// Window1 picks these rows by position, from 0 for cvxButtonAjouter to 11 for cvxButton1Mobile, so
// moving or inserting a row means changing the indexes there. Each name also needs a row in
// kControls, where its place is looked up. Icons are functions rather than pixmaps because a
// QPixmap can't be made before the application object exists, while this table is static.
const ToolbarButton kToolbar[] = {
    {"cvxButtonAjouter", true, M_Ajouter, M_Ajouter, lsMenus::kMenuAjouter},
    {"cvxButtonImprimer", true, M_Imprimer, M_Imprimer_DM, lsMenus::kMenuImpression},
    {"cvxButtonSupprimer", false, M_Supprimer, M_Supprimer, lsMenus::kMenuSortir},
    {"cvxButtonEditer", false, M_Editer, M_Editer_DM, lsMenus::kMenuEdition},
    {"cvxButtonInternet", false, M_Internet, M_Internet_DM, lsMenus::kMenuInternet},
    {"cvxButtonJaquette", false, M_Jaquette, M_Jaquette, lsMenus::kMenuJaquette},
    {"cvxButtonStats", true, M_Stats, M_Stats_DM, lsMenus::kMenuStatistiques},
    {"cvxButtonEmprunts", true, M_Emprunts, M_Emprunts_DM, lsMenus::kMenuEmprunts},
    {"cvxButtonImporter", true, M_Importer, M_Importer_DM, lsMenus::kMenuImporter},
    {"cvxButton1Publier", true, M_Publier, M_Publier_DM, lsMenus::kMenuPublier},
    {"cvxButtonExporter", false, M_Exporter, M_Exporter_DM, lsMenus::kMenuExporter},
    {"cvxButton1Mobile", false, M_Mobile, M_Mobile_DM, lsMenus::kMenuMobile},
};

} // namespace

std::span<const Control> controls()
{
    return kControls;
}

// Matches the whole name, letter case included, and answers nullptr for an unknown one;
// Window1::place relies on a match, both for the control and for its parent.
const Control* find(const QString& name)
{
    for (const Control& c : kControls)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Gives each control a pair, its holder's index and its own, and sorts by the pairs. The result
// starts with SCOrientation (8), StatusBar (22) and LBListe (29).
QStringList tabOrder()
{
    struct Entry
    {
        int outer;
        int inner;
        const char* name;
    };
    std::vector<Entry> entries;
    for (const Control& c : kControls) {
        if (c.tabIndex < 0)
            continue;
        const Control* holder = c.parent ? find(QLatin1String(c.parent)) : nullptr;
        // A control directly in the window gets -1 as its inner index, so it comes just before its
        // children, whose indexes start at 0: CZoneRecherche is (44, -1), CSelectionRecherche (44,
        // 0), CEffacerRecherche (44, 1).
        entries.push_back(holder ? Entry{holder->tabIndex, c.tabIndex, c.name} : Entry{c.tabIndex, -1, c.name});
    }
    // Stable, so controls with equal pairs would keep their creation order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.outer, a.inner) < std::tie(b.outer, b.inner);
    });
    QStringList names;
    for (const Entry& e : entries)
        names << QLatin1String(e.name);
    return names;
}

std::span<const ToolbarButton> toolbar()
{
    return kToolbar;
}

} // namespace cvxWindow1Form
