/*
 * Gives main window tests typed access to the window's controls, and a few steps built on that
 * access. Each accessor asks cvxTest::part afresh for one type and one name and keeps no pointer,
 * so nothing is carried over from one window to the next. The quick search helpers share one path:
 * a click on CSelectionRecherche opens the menu, and a function handed to cvxTest::answerMenu
 * looks at its entries, either to read the ticked one or to pick one by its key.
 */
#pragma once

#include "cvxButton.h"
#include "cvxCanvas.h"
#include "cvxDetailView.h"
#include "cvxDownArrow.h"
#include "cvxFilmList.h"
#include "cvxFindPart.h"
#include "cvxMenuAnswer.h"
#include "cvxSegmentedControl.h"
#include "cvxSidePanel.h"
#include "cvxStatusBar.h"
#include "imSplitter.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

// The main window's controls, found by their names as a user finds them on screen.
namespace cvxWindow1Parts {

// The string finds the control and the function's name merely follows it: a control renamed in the
// window needs its string changed here too, and the compiler won't tell. The window may be const
// while the control returned is not, which lets showWithTitles write to the list.
inline cvxFilmList* LBListe(const QObject* window)
{
    return cvxTest::part<cvxFilmList>(window, "LBListe");
}
inline cvxSidePanel* LBLibrarie(const QObject* window)
{
    return cvxTest::part<cvxSidePanel>(window, "LBLibrarie");
}
inline cvxDetailView* HTMLViewerDetail(const QObject* window)
{
    return cvxTest::part<cvxDetailView>(window, "HTMLViewerDetail");
}
inline cvxStatusBar* StatusBar(const QObject* window)
{
    return cvxTest::part<cvxStatusBar>(window, "StatusBar");
}
inline QLineEdit* EFRechercheListe(const QObject* window)
{
    return cvxTest::part<QLineEdit>(window, "EFRechercheListe");
}
inline imSplitter* imSplitterH(const QObject* window)
{
    return cvxTest::part<imSplitter>(window, "imSplitterH");
}
inline imSplitter* imSplitterV(const QObject* window)
{
    return cvxTest::part<imSplitter>(window, "imSplitterV");
}
inline cvxSegmentedControl* SCOrientation(const QObject* window)
{
    return cvxTest::part<cvxSegmentedControl>(window, "SCOrientation");
}
inline cvxCanvas* CPaypal(const QObject* window)
{
    return cvxTest::part<cvxCanvas>(window, "CPaypal");
}
inline cvxCanvas* CPreferences(const QObject* window)
{
    return cvxTest::part<cvxCanvas>(window, "CPreferences");
}
inline cvxCanvas* CZoneRecherche(const QObject* window)
{
    return cvxTest::part<cvxCanvas>(window, "CZoneRecherche");
}
inline cvxCanvas* CEffacerRecherche(const QObject* window)
{
    return cvxTest::part<cvxCanvas>(window, "CEffacerRecherche");
}
// openQuickSearchFields clicks this one, so both quick search helpers depend on it.
inline cvxCanvas* CSelectionRecherche(const QObject* window)
{
    return cvxTest::part<cvxCanvas>(window, "CSelectionRecherche");
}
inline cvxCanvas* CSmartSearch(const QObject* window)
{
    return cvxTest::part<cvxCanvas>(window, "CSmartSearch");
}
inline QPushButton* PBSelectionProfil(const QObject* window)
{
    return cvxTest::part<QPushButton>(window, "PBSelectionProfil");
}
inline QPushButton* PBRemoveSmartSearch(const QObject* window)
{
    return cvxTest::part<QPushButton>(window, "PBRemoveSmartSearch");
}
inline QPushButton* PBAddSmartSearch(const QObject* window)
{
    return cvxTest::part<QPushButton>(window, "PBAddSmartSearch");
}
// A timer is no widget; the accessors take a QObject and can return one all the same.
inline QTimer* Timer1(const QObject* window)
{
    return cvxTest::part<QTimer>(window, "Timer1");
}
inline QFrame* Rectangle1(const QObject* window)
{
    return cvxTest::part<QFrame>(window, "Rectangle1");
}
// A cvxDownArrow in spite of its name, unlike the cvxCanvas controls above.
inline cvxDownArrow* Canvas1(const QObject* window)
{
    return cvxTest::part<cvxDownArrow>(window, "Canvas1");
}
inline cvxButton* cvxButtonAjouter(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonAjouter");
}
inline cvxButton* cvxButtonImprimer(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonImprimer");
}
inline cvxButton* cvxButtonSupprimer(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonSupprimer");
}
inline cvxButton* cvxButtonEditer(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonEditer");
}
inline cvxButton* cvxButtonInternet(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonInternet");
}
inline cvxButton* cvxButtonJaquette(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonJaquette");
}
inline cvxButton* cvxButtonStats(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonStats");
}
inline cvxButton* cvxButtonEmprunts(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonEmprunts");
}
inline cvxButton* cvxButtonImporter(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonImporter");
}
inline cvxButton* cvxButtonExporter(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButtonExporter");
}
inline cvxButton* cvxButton1Publier(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButton1Publier");
}
inline cvxButton* cvxButton1Mobile(const QObject* window)
{
    return cvxTest::part<cvxButton>(window, "cvxButton1Mobile");
}

// Opens the quick search's field menu, as a click on its picker does.
inline void openQuickSearchFields(const QObject* window)
{
    // The point is in the control's own coordinates, 5 pixels in from its top left corner; without
    // one, mouseClick would aim at the centre.
    QTest::mouseClick(CSelectionRecherche(window), Qt::LeftButton, {}, QPoint(5, 5));
}

// The field the quick search matches, as its menu shows it ticked (by key); empty for none.
inline QString quickSearchField(const QObject* window)
{
    // Filled by reference from the function below, so it is read only after answerMenu returns. It
    // also stays empty when the ticked entry carries no data.
    QString key;
    (void)cvxTest::answerMenu([window] { openQuickSearchFields(window); },
                              [&key](const QAction* entry) {
                                  // The key is the entry's data, not the text shown. Were two
                                  // entries ticked, the later one looked at would win.
                                  if (entry->isChecked())
                                      key = entry->data().toString();
                                  // Refuses each entry, ticked or not, so that reading the field
                                  // doesn't choose one; chooseQuickSearchField returns true for
                                  // the entry it wants.
                                  return false;
                              });
    return key;
}

// Chooses the field of that key in the quick search's field menu.
inline void chooseQuickSearchField(const QObject* window, const QString& key)
{
    (void)cvxTest::answerMenu([window] { openQuickSearchFields(window); },
                              [&key](const QAction* entry) { return entry->data().toString() == key; });
}

// Shows the main window at the size its tests lay it out at, its list in one column of titles;
// false when it is never exposed.
[[nodiscard]] inline bool showWithTitles(QWidget* window)
{
    // Two elements for one visible column: the title's key stands at index 1, behind an empty
    // string at index 0. The list is used at once, so the window must already have its LBListe.
    LBListe(window)->ChampsModeListe = {QString(), QStringLiteral("TitreVF")};
    // Sized while still hidden, so that showing it lays it out at 1100 by 760 from the start.
    window->resize(1100, 760);
    window->show();
    // show() returns before the window is on screen; this runs events until it is exposed or the
    // wait times out.
    return QTest::qWaitForWindowExposed(window);
}

} // namespace cvxWindow1Parts
