#pragma once

#include "cvxFilmTransfer.h"
#include "cvxListContextMenu.h"
#include "cvxSelectionOperations.h"

#include <QObject>
#include <QPointer>

class QWidget;
class cvxFilmList;
class cvxStatusBar;
class WWaitUpdate;

// The film list's context menu and the commands on the selected films it holds: the state the menu
// is built from, then the chosen entry's work on the program-wide database and on the list's rows.
// Commands that open the window's other tools, and what the window around the list must redo (its
// counters, its panes, its list from the side panel), are asked for by signals, handled at once.
class cvxFilmListMenu : public QObject
{
    Q_OBJECT

public:
    // Serves the list's menu; status shows the reports, dialogs open over window.
    cvxFilmListMenu(cvxFilmList* list, cvxStatusBar* status, QWidget* window);

    // Builds the menu from the settings and the selected films, read afresh, and pops it up.
    void MontrerMenu();
    // Runs the entry chosen in the menu.
    void MenuAction(const cvxListContextMenu::Choice& choice);

    // The IDs of the selected rows, top to bottom, into selectedID of the program-wide database.
    void MemoriseSelection();
    // Reads the selected rows' films again, rewrites their rows, sorts; then countersChanged. The
    // rows of films the database no longer holds leave the list.
    void MettreAJourSelection();
    // The same for the rows of these films; false, and nothing done or told, when none of them has
    // a row. After every run over films, with the films it may have changed
    // (cvxRunTally::MayHaveChanged), so that the rows of those kept apart show what is stored.
    bool MettreAJourFilms(const QList<qint64>& ids);
    // Each writes one value into the films of selectedID and answers the films that may have been
    // written (those kept apart too), whose rows the caller refreshes; the films not written are
    // told and left selected.
    QList<qint64> MarquerSelection(const QString& vu);
    QList<qint64> NoterSelection(const QString& note);
    QList<qint64> PreterSelection(const QString& emprunteur);
    // The films of selectedID into another profile's database.
    void CopierSelection(const QString& profil);
    void DeplacerSelection(const QString& profil);
    // The multiple-film edit on the selected films, then their rows read again.
    void EditionMultiple();
    // The named list setting becomes the default one, the list's look stored first; then settingChosen.
    void ChoisirReglage(const QString& nom);
    // The list's column widths into the list setting, written, before the print window reads them.
    void EcrireLargeurs();

    // The end of every run over the selected films that counts: its report in the status bar and
    // in a box, or, when a lasting failure stopped it, that failure with the report in one window.
    // When films were not done, the box counts and names them and they are then left selected, so
    // that the same command again does only them; the films kept apart are named and left out.
    void AfficherBilan(cvxRunTally bilan, const QString& rapport, const QString& nonFaits);
    // After a run that did not do every film: exactly the films not done selected, in the list and
    // in selectedID.
    void SelectionnerNonFaits(const cvxRunTally& bilan);
    // The titles of the list's films, for a cvxFilmRun whose failures are kept for its end, and the
    // Stop of its wait window, when it has one.
    [[nodiscard]] cvxFilmRun::Telling Titres(const WWaitUpdate* wait = nullptr) const;

signals:
    // The list's films may have changed: the counters must follow. filmsChanged when a run may have
    // written some.
    void countersChanged(bool filmsChanged);
    // The selected films' rows were read again: the detail page must follow (a loan, a return).
    void selectionRewritten();
    // Films were copied; sameDatabase when the open database took them, whose list must be refilled.
    void filmsCopied(bool sameDatabase);
    // Films left the open database and their rows the list.
    void filmsMoved();
    // Another list setting is the default: the window lays its panes and its list out again.
    void settingChosen();
    // An entry that opens one of the window's tools on the selection: Sortir, Jaquette, Exporter,
    // RechercheInternet.
    void toolAsked(cvxListContextMenu::Action action);

private:
    void EcrireReglages();
    QList<qint64> BilanEcriture(const cvxSelectionOperations::Result& result);
    // A write over selectedID, with its wait window, titled with the run's name, and Stop.
    QList<qint64>
    EcrireSelection(const QString& titre,
                    const std::function<cvxSelectionOperations::Result(const QList<qint64>&, const cvxFilmRun::Telling&,
                                                                       const cvxFilmRun::Progress&)>& ecrire);
    [[nodiscard]] cvxFilmRun::Telling BoiteParFilm(const WWaitUpdate* wait) const;

    cvxFilmList* mList;
    QPointer<cvxStatusBar> mStatus;
    QPointer<QWidget> mWindow;
};
