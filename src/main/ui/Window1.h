#pragma once

#include "cvxAppServices.h"
#include "cvxDetailView.h"
#include "cvxError.h"
#include "cvxFilmList.h"
#include "cvxListContextMenu.h"
#include "cvxSidePanel.h"

#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>

struct cvxSideSearches;
class QAction;
class QFrame;
class QLineEdit;
class QPainter;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;
class cvxButton;
class cvxDBRecord;
class cvxDBSearch;
class cvxCanvas;
struct cvxDetailAction;
class cvxDownArrow;
class cvxFilmListMenu;
class cvxFilmsModel;
class cvxLancement;
class cvxRunTally;
class cvxSegmentedControl;
class cvxStatusBar;
class imSplitter;
namespace cvxPaneLayout {
struct Frame;
}

// The application's main window: the side panel, the quick search row, the film list, the detail
// view, the toolbar and the status bar. There is one per run, reached through instance(); it is
// built hidden, and start-up shows it.
class Window1 : public QMainWindow
{
    Q_OBJECT

public:
    // The main window, built hidden on the first call.
    [[nodiscard]] static Window1* instance();
    ~Window1() override;

    // What the application calls as it opens the window and puts it in front of a profile.
    // The start-up whose splash the first fill shows its progress in; none outside the application.
    void setLancement(cvxLancement* lancement) { mLancement = lancement; }
    // Runs once, as the application opens the window: its place, its title, the settings and the
    // profile's database (the application's, offering the migration), then the panes and the quick search.
    void Event_Open();
    // False: list mode, with the focus on the list and its selection on top; true: the counters only.
    void SwitcherModeListe(bool compteursSeuls);
    // Empties the list and makes its columns from the default list setting.
    void InitialiseLBListe();
    // Fills the list from the program-wide database with the search; false when its read failed
    // or was stopped, the list left as it was.
    bool LBListeMiseAJour(const cvxDBSearch& search);
    // Adds the rows of the search's films (every film without one) after those the list holds,
    // with their progress in the start-up splash or the wait window as they are read, then sorts.
    // noRows counts the films only; forceWait shows the wait
    // window even at start-up or with noRows. A search that fails is told, and the database is
    // then in error.
    void RemplirListe(const cvxDBSearch* search, bool noRows, bool forceWait);
    // The films in the list and in the database, in the status bar and the side panel.
    void MaJCompteurs();
    // The same after films changed: a count that can't be read is then unknown, not as it was.
    void MaJCompteursFilmsChanges();
    // Rebuilds the detail view for the list's selection.
    void AfficherDetail();
    // The profile button's caption.
    void AfficherProfil(const QString& profil);
    // The search of a side-panel row, shared with whoever holds it; none for headers.
    [[nodiscard]] std::shared_ptr<cvxDBSearch> LibrarieSearch(int row) const;
    // Selects a side-panel row, or a row's search changes; nothing for a row the panel lacks.
    void SelectionnerLibrarie(int row);
    void RemplacerRechercheLibrarie(int row, std::shared_ptr<cvxDBSearch> search);
    // A new, empty current record; the held detail-view poster forgotten.
    void NouvelEnregistrementCourant();
    void OublierAffiche();

    // What the application hands on to the other windows.
    // The side panel's searches, as the print and export windows offer them.
    [[nodiscard]] cvxSideSearches SideSearches() const;
    // Shows a film the edit window has just stored.
    void FilmEnregistre(const cvxDBRecord& film, bool ajout);
    // The film list's font and column widths as they are now.
    [[nodiscard]] cvxAppServices::FilmListLook ApparenceListe() const;
    // The list settings were saved: the columns again, then the side panel's search (every film
    // without one).
    void ReglagesListeEnregistres();

private:
    // The form's controls, by their names.
    QFrame* Rectangle1 = nullptr;
    cvxCanvas* CPaypal = nullptr;
    cvxCanvas* CPreferences = nullptr;
    cvxStatusBar* StatusBar = nullptr;
    QTimer* Timer1 = nullptr;
    cvxSegmentedControl* SCOrientation = nullptr;
    cvxFilmList* LBListe = nullptr;
    imSplitter* imSplitterV = nullptr;
    imSplitter* imSplitterH = nullptr;
    cvxDetailView* HTMLViewerDetail = nullptr;
    cvxSidePanel* LBLibrarie = nullptr;
    QPushButton* PBSelectionProfil = nullptr;
    cvxDownArrow* Canvas1 = nullptr;
    cvxCanvas* CZoneRecherche = nullptr;
    cvxCanvas* CSelectionRecherche = nullptr;
    cvxCanvas* CEffacerRecherche = nullptr;
    QLineEdit* EFRechercheListe = nullptr;
    cvxCanvas* CSmartSearch = nullptr;
    QPushButton* PBRemoveSmartSearch = nullptr;
    QPushButton* PBAddSmartSearch = nullptr;
    cvxButton* cvxButtonAjouter = nullptr;
    cvxButton* cvxButtonImprimer = nullptr;
    cvxButton* cvxButtonSupprimer = nullptr;
    cvxButton* cvxButtonEditer = nullptr;
    cvxButton* cvxButtonInternet = nullptr;
    cvxButton* cvxButtonJaquette = nullptr;
    cvxButton* cvxButtonStats = nullptr;
    cvxButton* cvxButtonEmprunts = nullptr;
    cvxButton* cvxButtonImporter = nullptr;
    cvxButton* cvxButton1Publier = nullptr;
    cvxButton* cvxButtonExporter = nullptr;
    cvxButton* cvxButton1Mobile = nullptr;

    // State the window's handlers share.
    QString sensVue = QStringLiteral("Horizontal"); // "Horizontal" or "Vertical"
    qint64 lastH = 0;
    QString ZoneRechercheListe; // the field the quick search matches
    bool bBandeAnnonce = false;
    bool bMedia = false;
    QImage image; // the poster last shown in the detail view
    std::shared_ptr<cvxDBRecord> currentDBRecord;

    // Window frame: opening, closing, panes, splitters, counters (Window1Fenetre.cpp).
    void Event_Maximize();
    // The window never refuses to close; it saves where it stood and how the list looked.
    [[nodiscard]] bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    // The menu items' enabled states from the database state and the selection.
    void Event_EnableMenuItems();
    // Lays the panes out for an orientation and puts the shown splitter where it was left.
    void SwitcherOrientation(const QString& orientation);
    void Event_Resizing();
    void Event_Resized();

    // The menu bar's items, by their names (Window1Menus.cpp).
    QAction* FileMenu = nullptr;
    QAction* EditMenu = nullptr;
    QAction* FilmsMenu = nullptr;
    QAction* AideMenu = nullptr;
    QAction* FichierMigrerLesBases = nullptr;
    QAction* UntitledMenu5 = nullptr;
    QAction* UntitledMenu4 = nullptr;
    QAction* UntitledMenu3 = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditClear = nullptr;
    QAction* UntitledSeparator = nullptr;
    QAction* EditSelectAll = nullptr;
    QAction* UntitledMenu1 = nullptr;
    QAction* UntitledSeparator2 = nullptr;
    QAction* UntitledSeparator3 = nullptr;
    QAction* FilmsMAJLiens = nullptr;
    QAction* UntitledMenu0 = nullptr;
    QAction* UntitledSeparator1 = nullptr;
    QAction* UntitledSeparator0 = nullptr;
    QAction* FilmsModeEdition = nullptr;
    QAction* ModeEditionFilm = nullptr;
    QAction* ModeEditionAffiche = nullptr;
    QAction* ModeEditionInformationSupport = nullptr;
    QAction* ModeEditionEntreeSortie = nullptr;
    QAction* AideVerifierMisesAJour = nullptr;
    QAction* AideFaireUnDon = nullptr;
    QAction* UntitledItem = nullptr;
    QAction* AppleAbout = nullptr;
    QAction* FileQuit = nullptr;
    QAction* FilePreferences = nullptr;
    QAction* FichierSauvegarder = nullptr;
    QAction* FichierImprimer = nullptr;
    QAction* FichierExporter = nullptr;
    QAction* FichierImporter = nullptr;
    QAction* FichierPublier = nullptr;
    QAction* FilmsAjouter = nullptr;
    QAction* FilmsSortir = nullptr;
    QAction* FilmsInternet = nullptr;
    QAction* FilmsJaquette = nullptr;
    QAction* FilmsRechercher = nullptr;
    QAction* FilmsEmprunts = nullptr;
    QAction* FilmsRenommerEmprunteur = nullptr;
    QAction* FilmsStatistiques = nullptr;
    QAction* FilmsVoirlefilm = nullptr;
    QAction* FilmsVoirlabandeannonce = nullptr;
    QAction* AideAideenligne = nullptr;
    QAction* AideFAQ = nullptr;

    // The menu commands the window serves while it is in front (Window1Menus.cpp). Each answers
    // whether the command is done; false lets the item's own action run (Quit quits).
    void AddMenuHandlers();
    bool _AideAideenligne_Action();
    bool _AideFaireUnDon_Action();
    bool _AideFAQ_Action();
    bool _FichierMigrerLesBases_Action();
    bool _FichierSauvegarder_Action();
    bool _FilePreferences_Action();
    bool _FileQuit_Action();
    bool _FilmsAjouter_Action();
    bool _FilmsVoirlabandeannonce_Action();
    bool _FilmsVoirlefilm_Action();
    // Take-out window and link path update (Window1Sortie.cpp).
    bool _FilmsSortir_Action();
    bool _FilmsMAJLiens_Action();
    // The take-out window over this one for the selected films; returns when it has closed.
    void SortirFilm();
    // The end of a deletion for good: the deleted films leave the list, the counters follow.
    void SuppressionTerminee(const QList<qint64>& supprimes, qint64 compteur, const cvxRunTally& bilan);

    // Film list: columns, filling, counters, selection (Window1Liste.cpp).
    // The film list's model.
    [[nodiscard]] cvxFilmsModel* FilmsModel() const;

    // Detail view (Window1Detail.cpp).
    // Rebuilds the detail view, leaving the keyboard focus where it is.
    void AfficherSelection();

    // Side panel, quick search and saved searches (Window1Librarie.cpp).
    // The selected side-panel row, -1 for none.
    [[nodiscard]] int LibrarieSelectedRow() const;
    // Removes the selected saved search, its file from the folder, and shows "All my films".
    void SupprimerSmartSearch();
    // What follows the smart-folder editor's answer (0 cancelled, 1 confirmed, 2 confirmed and
    // saved) on a new search or on the selected saved search's own object.
    void RechercheEditee(const std::shared_ptr<cvxDBSearch>& search, qint64 answer, bool nouvelle);

private slots:
    // The form's handlers, connected once in Window1.cpp.
    bool LBLibrarie_ConstructContextualMenu(int x, int y);
    void cvxButtonEmprunts_Action();
    void cvxButtonImporter_Action();
    // Painted controls of the form (Window1.cpp).
    void CPaypal_Open();
    void CPaypal_MouseEnter();
    void CPaypal_MouseExit();
    void CPreferences_MouseEnter();
    void CPreferences_MouseExit();
    void imSplitterV_Open();
    void imSplitterH_Open();
    void CZoneRecherche_Paint(QPainter& g);
    void CSelectionRecherche_Paint(QPainter& g);
    void CSmartSearch_Paint(QPainter& g);

    // Window frame (Window1Fenetre.cpp).
    bool CPaypal_MouseDown(int x, int y);
    bool CPreferences_MouseDown(int x, int y);
    void StatusBar_Open();
    void Timer1_Action();
    void SCOrientation_Action(int index);
    void imSplitterV_MouseUp(int x, int y);
    void imSplitterH_MouseUp(int x, int y);

    // Film list (Window1Liste.cpp).
    void LBListe_Change();
    // The list was refilled whole: the detail view follows, the keyboard focus stays where it is.
    void LBListe_Reset();
    void LBListe_DoubleClick();

    // Side panel, quick search and saved searches (Window1Librarie.cpp).
    void LBLibrarie_Open();
    // A search the side panel's editor confirmed: the list shows it, the counters follow.
    void RechercheAppliquee(const std::shared_ptr<cvxDBSearch>& search);
    void LBLibrarie_Change();
    // A click on a side-panel row: the list takes the keyboard, the quick search is emptied.
    void LBLibrarie_CellClick(int row);
    void PBSelectionProfil_Action();
    bool CSelectionRecherche_MouseDown(int x, int y);
    bool CEffacerRecherche_MouseDown(int x, int y);
    void EFRechercheListe_TextChange();
    void PBRemoveSmartSearch_Action();
    void PBAddSmartSearch_Action();

    // Toolbar commands (Window1Menus.cpp). The buttons are never disabled: each handler checks the
    // database state or the selection first and does nothing when it fails.
    void cvxButtonAjouter_Action();
    void cvxButtonImprimer_Action();
    void cvxButtonSupprimer_Action();
    void cvxButtonEditer_Action();
    void cvxButtonInternet_Action();
    void cvxButtonJaquette_Action();
    void cvxButtonStats_Action();
    void cvxButton1Publier_Action();
    void cvxButtonExporter_Action();
    void cvxButton1Mobile_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Window frame (Window1Fenetre.cpp).
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit Window1(QWidget* parent = nullptr);

    // Building the window: its fixed settings, then its controls in form order.
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void connectEvents();
    void setFocusOrder();
    // The controls' Open events, in form order, once the window is built.
    void openControls();

    // Names the control, puts it where the form says, locked to its parent's edges.
    void place(QWidget* control, const char* name);
    // The counters of MaJCompteurs, films changed or not since they were read.
    void compter(bool filmsChanged);
    [[nodiscard]] cvxButton* toolbarButton(int index);

    // Refills the list with the selected entry's search and the quick filter, then the counters.
    void RemplirAvecFiltreRapide();
    // The quick search's field says when the list does not show what it asks (its text, in its
    // column): a read that failed or was stopped, or one the keys typed across a wait met quietly,
    // keeps the rows the list had and the text typed.
    void MarquerFiltreRapide();
    // Fills the list with the films of the search (every film without one) whose filterColumn
    // contains filterText; the quick search field is left as it is. A read that fails is told, the
    // list left as it was; false then.
    bool LBListeRemplir(const cvxDBSearch* search, const QString& filterText, const QString& filterColumn);

    // The counters text of the status bar for the list's rows and the films of the database.
    void EcrireCompteurs();

    // What the list's menu asks of the window (Window1ListeMenu.cpp).
    // Another list setting became the default one: the panes and the list follow it, the quick
    // search stays in force.
    void ReglageChoisi();
    // Films were copied: list mode, the list refilled when the open database took the copies, the
    // counters.
    void FilmsCopies(bool memeBase);
    // The window's tool a menu entry opens on the selection.
    void OutilDeLaListe(cvxListContextMenu::Action action);

    // Detail view (Window1Detail.cpp): the film's page with its loans; a command of the page.
    void AfficherDetailHTML(const cvxDBRecord& record);
    void HTMLViewerDetail_Commande(const cvxDetailAction& action);
    // The page's commands on its film: returned today, its link opened, the films of a name.
    void restituerFilm();
    void ouvrirLienDuFilm(const char* typeField, const char* pathField);
    void filmsDe(const QString& column, const QString& nom);

    QWidget* mForm = nullptr;
    cvxFilmListMenu* mListeMenu = nullptr;

    // Menu commands and toolbar (Window1Menus.cpp).
    // Shows the program's menu bar and serves its commands.
    void CreateMenuBar();
    bool _FichierImprimer_Action();
    bool _FichierExporter_Action();
    // Opens the export window; with the list's selection preset when asked.
    void OuvrirExportation(bool selection);
    bool _FichierPublier_Action();
    bool _FichierImporter_Action();
    void OuvrirImport();
    void ImportTermine();
    bool _FilmsInternet_Action();
    bool _FilmsJaquette_Action();
    bool _FilmsRenommerEmprunteur_Action();
    bool _FilmsStatistiques_Action();
    bool _FilmsRechercher_Action();
    bool _FilmsEmprunts_Action();
    // The loans window, then the print of the current loans when it asked for it.
    void OuvrirEmprunts();
    // The print window over this one, the list's column widths stored first.
    void OuvrirImpression();
    // Internet lookup of the selected films.
    void RechercheInternet();
    void OuvrirJaquette();
    // The ID of the one selected film as text; empty unless exactly one row is selected.
    [[nodiscard]] QString filmSelectionne() const;
    // Opens the one selected film's media or trailer link.
    void ouvrirLien(const char* typeColumn, const char* pathColumn);

    // Window frame (Window1Fenetre.cpp).
    // The form's size and the panes' places as the pane layout reads them.
    [[nodiscard]] cvxPaneLayout::Frame frameOf(const QWidget* form) const;
    void appliquerDisposition(bool horizontal);
    // Moves the splitter of the current layout to its remembered place.
    void poserSeparation();
    void repeindreDetail();
    void ajusterPanneaux(int floor);
    void ecrirePositions();
    // Gives the window these outer bounds, frame included; until a window manager has framed it,
    // the size waits for the frame's widths.
    void poserCadre(const QRect& cadre);
    void poserCadreEnAttente();
    bool mOuverte = false;                // the open event has laid the panes out
    QList<cvxError> mErreursFermeture;    // the writes that failed as the window closed
    std::optional<QRect> mCadreEnAttente; // outer bounds to give once the frame is known
    // The inner size asked for once the frame was known: when it comes, the split laid out for the
    // size without the frame goes back to its remembered place.
    std::optional<QSize> mTailleAvecCadre;
    cvxLancement* mLancement = nullptr;
    QTimer* mFinRedimensionnement = nullptr;
};
