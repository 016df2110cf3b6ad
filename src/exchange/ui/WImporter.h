#pragma once

#include "CCProcess.h"
#include "LBProcess.h"
#include "ProcessWindow.h"
#include "cvxImportChoices.h"
#include "cvxImportData.h"
#include "cvxImportReader.h"

#include <QHash>
#include <QRect>

#include <memory>

class LBProcess;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class cvxImportReviewModel;
class cvxTopTitle;

// The import window: the user picks a source on the tabs, the source is read on the worker into
// the import data, and the films read are reviewed, each one ticked or not, before the import.
class WImporter : public ProcessWindow
{
    Q_OBJECT

public:
    using ImportSteps = cvxImport::ImportSteps;

    explicit WImporter(QWidget* parent = nullptr);
    ~WImporter() override;

    // The one window, made on first use.
    static WImporter* instance();

    // The import data; the worker writes it only while a read runs.
    [[nodiscard]] const cvxImport::Data& ImportData() const { return *mData; }
    ImportSteps ImportStep = cvxImport::XMLSource;

    // The controls, by their names.
    QFrame* RectangleButtons = nullptr;
    cvxTopTitle* CTopTitle = nullptr;
    QStackedWidget* PPImport = nullptr;
    QTabWidget* TabPanelImport = nullptr;
    QPushButton* PBXMLImporterFilms = nullptr;
    QPushButton* PBXMLImporterEmprunts = nullptr;
    QPushButton* PBXMLImporterAffiches = nullptr;
    QLabel* STXMLImporterFilms = nullptr;
    QCheckBox* CBXMLImporterForcerFilmVu = nullptr;
    QLabel* STXMLImporterEmprunts = nullptr;
    QLabel* STXMLImporterAffiches = nullptr;
    QPushButton* PBCSVImporterFilms = nullptr;
    QPushButton* PBCSVImporterEmprunts = nullptr;
    QPushButton* PBCSVImporterAffiches = nullptr;
    QLabel* STCSVImporterFilms = nullptr;
    QCheckBox* CBCSVImporterForcerFilmVu = nullptr;
    QLabel* STCSVImporterEmprunts = nullptr;
    QLabel* STCSVImporterAffiches = nullptr;
    QCheckBox* CBCSVBIgnorerLigneUn = nullptr;
    QLabel* STCSVEncodage = nullptr;
    QLabel* STCSVSeparateur = nullptr;
    QComboBox* PMCSVEncodage = nullptr;
    QComboBox* PMCSVSeparateur = nullptr;
    QFrame* SeparatorCSV = nullptr;
    QFrame* SeparatorXML = nullptr;
    QLabel* STListeTitresImporter = nullptr;
    QPushButton* PBListeTitresImporter = nullptr;
    QListWidget* LBListeTitres = nullptr;
    QComboBox* PMListeTitresEncodage = nullptr;
    QLabel* STListeTitresEncodage = nullptr;
    QLabel* STScanDisqueImporterFilms = nullptr;
    QPushButton* PBScanDiskImporterFilms = nullptr;
    QLabel* STScanDisqueExtensions = nullptr;
    QLineEdit* EFScanDisqueExtension = nullptr;
    QLabel* STAMCLabel = nullptr;
    QLabel* STAMCImporterFilms = nullptr;
    QPushButton* PBAMCImporterFilms = nullptr;
    QComboBox* PMAMCFormatDate = nullptr;
    QLabel* STAMCFormatDate = nullptr;
    QComboBox* PMAMCSeparateur = nullptr;
    QLabel* STAMCSeparateur = nullptr;
    QLabel* STAMCReference = nullptr;
    QLabel* STAMCAdresseWeb = nullptr;
    QWidget* CAMCReference = nullptr;
    QRadioButton* RBAMCReferenceLabel = nullptr;
    QRadioButton* RBAMCReferenceNumero = nullptr;
    QWidget* CAMCWebAddress = nullptr;
    QRadioButton* RBAMCAdresseNePasUtiliser = nullptr;
    QRadioButton* RBAMCAdresseLienVersLeFilm = nullptr;
    QRadioButton* RBAMCAdresseBandeAnnonce = nullptr;
    QLabel* CAMCHelp = nullptr;
    QLabel* STXMLLabelFilms = nullptr;
    QLabel* STXMLLabelEmprunts = nullptr;
    QLabel* STXMLLabelAffiches = nullptr;
    QLabel* STCSVLabelAffiches = nullptr;
    QLabel* STCSVLabelEmprunts = nullptr;
    QLabel* STCSVLabelFilms = nullptr;
    QTableView* LBImport = nullptr;
    QLabel* STStatistiques = nullptr;
    LBProcess* LBMessages = nullptr;
    QLabel* STMessages = nullptr;
    QFrame* SeparatorMessages = nullptr;

    void ResetImport();
    [[nodiscard]] bool CheckPreProcess() const;
    void FillListbox();

    // The handlers.
    void TabPanelImport_Change();
    void PBXMLImporterFilms_Action();
    void PBXMLImporterEmprunts_Action();
    void PBXMLImporterAffiches_Action();
    void PBCSVImporterFilms_Action();
    void PBCSVImporterEmprunts_Action();
    void PBCSVImporterAffiches_Action();
    void PBListeTitresImporter_Action();
    void PMListeTitresEncodage_Change();
    void PBScanDiskImporterFilms_Action();
    void PBAMCImporterFilms_Action();
    void CAMCHelp_MouseDown();
    void LBImport_CellAction(int row, int column);

    // The two help pages' settings, and the page of our own they default to.
    static constexpr const char* kAMCHelpEnglishKey = "import_amc_faq_en";
    static constexpr const char* kAMCHelpFrenchKey = "import_amc_faq_fr";

signals:
    // The window closed after an import; the main window refreshes its list.
    void ImportClosed();

protected:
    void Open() override;
    ProcessThreadAction ProcessWillStart() override;
    void ProcessDidEnd() override;
    void ProcessClosePushed() override;
    // Closed by its close box after films were written: the main window reads them as after Close.
    void Close() override;
    void ProcessCancelPushed() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    // Places a control at window coordinates, whatever container it lies in.
    void placeAt(QWidget* control, int left, int top, int width, int height);
    void placeControls();
    void showPath(QLabel* label, const QString& path);
    [[nodiscard]] bool chosen(const QLabel* label) const;
    // What the controls of the step's source hold.
    [[nodiscard]] cvxImport::Choices choices(ImportSteps step) const;
    // A folder chosen in the select-folder dialog, empty when cancelled.
    [[nodiscard]] QString selectFolder(const QString& title);
    void writeStatistics();
    // The counts of the statistics line as a film's tick changes, by one film up or down.
    void countTick(const cvxImport::Film& film, qint64 d);
    // After a write-out that left films: exactly those stay ticked, for Import to take again.
    void keepNotImported(const QList<qint64>& rows);
    void addEndMessages();

    std::shared_ptr<cvxImport::Data> mData;
    // The write-out ran (whole or stopped) and the main window has not read its films yet.
    bool mEcrit = false;
    cvxImportReviewModel* mReview = nullptr;
    QHash<QWidget*, QRect> mDesign;
};
