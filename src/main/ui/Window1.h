#pragma once

#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QFrame;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPainter;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;
class QUrl;
class QWebEngineView;
class cvxButton;
class cvxDBRecord;
class cvxDBSearch;
class cvxCanvas;
class cvxDownArrow;
class cvxSegmentedControl;
class cvxStatusBar;
class imSplitter;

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

    // The form's controls, by their names.
    QFrame* Rectangle1 = nullptr;
    cvxCanvas* CPaypal = nullptr;
    cvxCanvas* CPreferences = nullptr;
    cvxStatusBar* StatusBar = nullptr;
    QTimer* Timer1 = nullptr;
    QNetworkAccessManager* VerificationVersion = nullptr;
    QNetworkAccessManager* VerificationScripts = nullptr;
    cvxSegmentedControl* SCOrientation = nullptr;
    QTableView* LBListe = nullptr;
    imSplitter* imSplitterV = nullptr;
    imSplitter* imSplitterH = nullptr;
    QWebEngineView* HTMLViewerDetail = nullptr;
    QTableWidget* LBLibrarie = nullptr;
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

    // State the window's handlers share, and other windows read.
    QStringList ChampsModeListe;                    // field key of each film-list column
    QString sensVue = QStringLiteral("Horizontal"); // "Horizontal" or "Vertical"
    qint64 lastH = 0;
    qint64 currentLibrairieIndex = 0;
    qint64 indiceDerniereRecherche = 0;
    qint64 indiceRecherche = 0;
    QString ZoneRechercheListe; // the field the quick search matches
    bool bBandeAnnonce = false;
    bool bMedia = false;
    QImage image; // the poster last shown in the detail view
    std::shared_ptr<cvxDBRecord> currentDBRecord;
    bool VersionAffiche = false;
    QString VersionDisponible;
    QString VersionInfoHTML;

    // Window frame: opening, closing, panes, splitters, counters (Window1Fenetre.cpp).
    void SwitcherModeListe(bool edition);

    // Film list: columns, filling, counters, selection (Window1Liste.cpp).
    // Empties the list and makes its columns from the default list setting.
    void InitialiseLBListe();
    // Fills the list from the program-wide database with the search.
    void LBListeMiseAJour(const cvxDBSearch& search);
    // The films in the list and in the database, in the status bar.
    void MaJCompteurs();

    // Film list context menu and its actions (Window1ListeMenu.cpp).
    // The selected rows' film IDs become the database's remembered selection.
    void MemoriseSelection();
    // Sets FilmVu of the remembered films ("OUI" or "NON").
    void MarquerSelection(const QString& filmVu);
    // Re-reads the selected films into their rows and refreshes the counters.
    void MettreAJourSelection();

    // Detail view (Window1Detail.cpp).
    // Rebuilds the detail view for the list's selection.
    void AfficherDetail();
    // Shows a message page: 0 no selection, any other value a multiple selection.
    void AfficherHTML(qint64 message);
    // Builds the film's page, writes it to the page file and shows it.
    void AfficherDetailHTML(const cvxDBRecord& record);
    // True when the detail view must drop the address: it names a page command, which runs
    // right after the view has dropped it.
    bool HTMLViewerDetail_CancelLoad(const QUrl& url);

    // Side panel, quick search and saved searches (Window1Librarie.cpp).
    // The search of a side-panel row, shared with whoever holds it; none for headers.
    [[nodiscard]] std::shared_ptr<cvxDBSearch> LibrarieSearch(int row) const;
    void SetLibrarieSearch(int row, std::shared_ptr<cvxDBSearch> search);

public slots:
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
    void VerificationVersion_DownloadComplete(QNetworkReply* reply);
    void VerificationVersion_Error(qint64 code);
    void SCOrientation_Action(int index);
    void imSplitterV_MouseUp(int x, int y);
    void imSplitterH_MouseUp(int x, int y);

    // Film list (Window1Liste.cpp).
    void LBListe_Change();
    void LBListe_DoubleClick();

    // Film list context menu (Window1ListeMenu.cpp).
    bool LBListe_MouseDown(int x, int y);

    // Detail view (Window1Detail.cpp).
    void HTMLViewerDetail_Open();

    // Side panel, quick search and saved searches (Window1Librarie.cpp).
    void LBLibrarie_Open();
    void LBLibrarie_Change();
    bool LBLibrarie_CellClick(int row, int column);
    bool LBLibrarie_ConstructContextualMenu(int x, int y);
    void PBSelectionProfil_Action();
    bool CSelectionRecherche_MouseDown(int x, int y);
    bool CEffacerRecherche_MouseDown(int x, int y);
    void EFRechercheListe_TextChange();
    void PBRemoveSmartSearch_Action();
    void PBAddSmartSearch_Action();

    // Toolbar commands, whose work comes with the commands and their windows.
    void cvxButtonAjouter_Action() {}
    void cvxButtonImprimer_Action() {}
    void cvxButtonSupprimer_Action() {}
    void cvxButtonEditer_Action() {}
    void cvxButtonInternet_Action() {}
    void cvxButtonJaquette_Action() {}
    void cvxButtonStats_Action() {}
    void cvxButtonEmprunts_Action() {}
    void cvxButtonImporter_Action() {}
    void cvxButton1Publier_Action() {}
    void cvxButtonExporter_Action() {}
    void cvxButton1Mobile_Action() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    [[nodiscard]] cvxButton* toolbarButton(int index);

    QWidget* mForm = nullptr;
};
