/*
 * Takes films, loans and posters from an XML, CSV, title-list, disk-scan or AMC source, shows them
 * for review, then imports the ticked ones. ImportStep drives it: a tab or a chosen file sets the
 * step, ProcessWillStart turns it into work for the worker thread, and ProcessDidEnd moves to the
 * next step or gives the tabs back. The worker and the window share mData, which holds the
 * parameters, the films read and the running counts. The path labels are themselves the record of
 * what was chosen, so ResetImport must have filled them before chosen() or choices() is asked.
 * FillListbox is the turning point: after it the same start button runs the import itself.
 */
#include "WImporter.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "FileTypes.h"
#include "LBProcess.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "cvxBrowser.h"
#include "cvxImportReviewModel.h"
#include "cvxPictures.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsImporter.h"
#include "lsMenus.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

namespace {

const QColor kBlue(0x0F, 0x7F, 0xFE);
const QColor kGrey(0x88, 0x88, 0x88);

// Changes one colour role in a copy of the widget's palette, so the rest of its colours stay as
// they were.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// Word wrap lets a long path run over the two or so lines of a 36-pixel label. Blue is the colour
// of a chosen path; showPath turns it grey when there is none.
QLabel* pathLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(label, kBlue);
    return label;
}

// The order counts: ResetImport picks row 2, UTF8, for CSV files and row 3, WindowsANSI, for title
// lists. The names count too, since choices() passes the current text, not the row, to the import
// parameters.
const QStringList kEncodings = {QStringLiteral("MacRoman"), QStringLiteral("ISOLatin1"), QStringLiteral("UTF8"),
                                QStringLiteral("WindowsANSI")};

} // namespace

// The help pages live in this static library: its resources are registered by hand.
static void initExchangeResources()
{
    // Q_INIT_RESOURCE can't be used inside a namespace, which is why this function stands outside
    // the unnamed one above. Without the call, CAMCHelp_MouseDown would find no page under its
    // resource path.
    Q_INIT_RESOURCE(exchange);
}

WImporter::WImporter(QWidget* parent)
    : ProcessWindow(parent)
    , mData(std::make_shared<cvxImport::Data>())
{
    // Comes before the controls are built, so resources are in place for whatever they load.
    initExchangeResources();
    setWindowTitle(lsMenus::kMenuImporter());
    setFixedSize(850, 554);
    // CustomizeWindowHint drops the default title-bar buttons and WindowTitleHint brings back the
    // title alone, so the user leaves through the window's own buttons.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    CreateControls();
}

WImporter::~WImporter() = default;

WImporter* WImporter::instance()
{
    // QPointer goes back to null when the window is deleted, so the next call makes a new one
    // instead of returning a dangling pointer.
    static QPointer<WImporter> window;
    if (!window)
        window = new WImporter;
    return window;
}

// Records the place in window coordinates and applies it at once. For a control inside a tab or
// page that first geometry is provisional, because Qt reads it relative to the parent;
// placeControls corrects it when the window is shown. A control added without placeAt keeps the
// geometry it was given by hand.
void WImporter::placeAt(QWidget* control, int left, int top, int width, int height)
{
    mDesign.insert(control, QRect(left, top, width, height));
    control->setGeometry(left, top, width, height);
}

// Positions are given in the window's coordinates: a control inside a tab or a page is moved
// by where that container lies once laid out.
void WImporter::placeControls()
{
    for (auto it = mDesign.cbegin(); it != mDesign.cend(); ++it) {
        QWidget* control = it.key();
        const QWidget* parent = control->parentWidget();
        // A placed parent (a radio group's canvas) is where its own design puts it.
        QPoint origin(0, 0);
        // The loop's order has nothing to do with parents and children, so a canvas may still be
        // at its provisional place when its buttons come up. Taking its origin from the design
        // gives the same result in either order. Other parents, such as a tab page, are asked
        // where they really are.
        if (parent && parent != this)
            origin = mDesign.contains(const_cast<QWidget*>(parent))
                         ? mDesign.value(const_cast<QWidget*>(parent)).topLeft()
                         : parent->mapTo(this, QPoint(0, 0));
        // For example, LBImport is designed at (20, 56) and its page lies at (0, 44), so it goes
        // to (20, 12) in that page. A direct child of the window has origin (0, 0) and keeps its
        // design place.
        control->setGeometry(it.value().translated(-origin));
    }
}

// The placing waits for the show because the position of a tab page depends on the tab bar's
// height, which is known once the tab widget is laid out. Running it again at a later show is
// harmless, since the design rectangles never change here.
void WImporter::showEvent(QShowEvent* event)
{
    ProcessWindow::showEvent(event);
    placeControls();
}

void WImporter::CreateControls()
{
    // The order matters: the second step puts controls into the tabs and the review page that the
    // first one creates.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
}

void WImporter::_CreateControls0()
{
    RectangleButtons = new QFrame(this);
    RectangleButtons->setObjectName(QStringLiteral("RectangleButtons"));
    RectangleButtons->setGeometry(0, 509, 850, 45);
    RectangleButtons->hide();

    CTopTitle = new cvxTopTitle(this);
    CTopTitle->setObjectName(QStringLiteral("CTopTitle"));
    CTopTitle->setCaption(lsMenus::kMenuImporter());
    CTopTitle->setTextColor(Qt::white);
    CTopTitle->setGeometry(0, 0, 850, 45);

    PPImport = new QStackedWidget(this);
    PPImport->setObjectName(QStringLiteral("PPImport"));
    PPImport->setGeometry(0, 44, 850, 292);
    auto* sources = new QWidget(PPImport);
    auto* review = new QWidget(PPImport);
    PPImport->addWidget(sources);
    PPImport->addWidget(review);

    TabPanelImport = new QTabWidget(sources);
    TabPanelImport->setObjectName(QStringLiteral("TabPanelImport"));
    TabPanelImport->setGeometry(20, 5, 810, 278);
    // The tab order is a contract: CheckPreProcess, the step table in TabPanelImport_Change and
    // the widget(n) calls in _CreateControls1 all go by these indexes. A tab inserted in the
    // middle means changing each of them.
    QWidget* tabs[5];
    const QStringList captions = {QStringLiteral("XML"), QStringLiteral("CSV"), lsImporter::kListeDeTitres(),
                                  lsImporter::kScanDisk(), QStringLiteral("AMC")};
    for (int i = 0; i < 5; ++i) {
        tabs[i] = new QWidget;
        TabPanelImport->addTab(tabs[i], captions[i]);
    }
    // Connected after the tabs are added, because the first addTab already moves the current index
    // from -1 to 0 and emits the signal. The handler would then reset labels that don't exist yet.
    connect(TabPanelImport, &QTabWidget::currentChanged, this, &WImporter::TabPanelImport_Change);

    // These small builders create a control, name it and pass its window-coordinate rectangle to
    // placeAt, so that placeControls can find it later.
    const auto button = [this](QWidget* parent, const char* name, const QString& text, QRect r, bool enabled) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(enabled);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // open a file dialog.
        b->setAutoDefault(false);
        placeAt(b, r.x(), r.y(), r.width(), r.height());
        return b;
    };
    const auto path = [this](QWidget* parent, const char* name, QRect r) {
        QLabel* l = pathLabel(parent);
        l->setObjectName(QLatin1String(name));
        placeAt(l, r.x(), r.y(), r.width(), r.height());
        return l;
    };
    const auto check = [this](QWidget* parent, const char* name, const QString& text, QRect r) {
        auto* c = new QCheckBox(text, parent);
        c->setObjectName(QLatin1String(name));
        placeAt(c, r.x(), r.y(), r.width(), r.height());
        return c;
    };
    const auto separator = [this](QWidget* parent, const char* name, QRect r) {
        auto* f = new QFrame(parent);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        placeAt(f, r.x(), r.y(), r.width(), r.height());
        return f;
    };

    // XML tab
    PBXMLImporterFilms = button(tabs[0], "PBXMLImporterFilms", lsCommuns::kFichier(), {132, 92, 80, 20}, true);
    // Loans and posters start disabled: they go with a films file, and PBXMLImporterFilms_Action
    // enables them once one is chosen.
    PBXMLImporterEmprunts = button(tabs[0], "PBXMLImporterEmprunts", lsCommuns::kFichier(), {132, 147, 80, 20}, false);
    PBXMLImporterAffiches = button(tabs[0], "PBXMLImporterAffiches", lsCommuns::kDossier(), {132, 202, 80, 20}, false);
    STXMLImporterFilms = path(tabs[0], "STXMLImporterFilms", {244, 92, 566, 36});
    CBXMLImporterForcerFilmVu =
        check(tabs[0], "CBXMLImporterForcerFilmVu", lsImporter::kForcerFilmVu(), {40, 272, 416, 20});
    STXMLImporterEmprunts = path(tabs[0], "STXMLImporterEmprunts", {244, 147, 566, 36});
    STXMLImporterAffiches = path(tabs[0], "STXMLImporterAffiches", {244, 202, 566, 36});

    // CSV tab
    PBCSVImporterFilms = button(tabs[1], "PBCSVImporterFilms", lsCommuns::kFichier(), {132, 92, 80, 20}, true);
    PBCSVImporterEmprunts = button(tabs[1], "PBCSVImporterEmprunts", lsCommuns::kFichier(), {132, 147, 80, 20}, false);
    PBCSVImporterAffiches = button(tabs[1], "PBCSVImporterAffiches", lsCommuns::kDossier(), {132, 202, 80, 20}, false);
    STCSVImporterFilms = path(tabs[1], "STCSVImporterFilms", {244, 92, 543, 36});
    CBCSVImporterForcerFilmVu =
        check(tabs[1], "CBCSVImporterForcerFilmVu", lsImporter::kForcerFilmVu(), {40, 289, 380, 20});
    STCSVImporterEmprunts = path(tabs[1], "STCSVImporterEmprunts", {244, 147, 543, 36});
    STCSVImporterAffiches = path(tabs[1], "STCSVImporterAffiches", {244, 202, 543, 36});
    CBCSVBIgnorerLigneUn = check(tabs[1], "CBCSVBIgnorerLigneUn", lsImporter::kIgnorer1ereLigne(), {40, 257, 380, 20});
    STCSVEncodage = new QLabel(QStringLiteral("Encodage"), tabs[1]);
    STCSVEncodage->setObjectName(QStringLiteral("STCSVEncodage"));
    STCSVEncodage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeAt(STCSVEncodage, 409, 254, 100, 20);
    STCSVSeparateur = new QLabel(lsImporter::kSeparateur(), tabs[1]);
    STCSVSeparateur->setObjectName(QStringLiteral("STCSVSeparateur"));
    STCSVSeparateur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeAt(STCSVSeparateur, 409, 289, 100, 20);
    PMCSVEncodage = new QComboBox(tabs[1]);
    PMCSVEncodage->setObjectName(QStringLiteral("PMCSVEncodage"));
    PMCSVEncodage->addItems(kEncodings);
    placeAt(PMCSVEncodage, 521, 256, 183, 20);
    PMCSVEncodage->setCurrentIndex(2); // its Open handler
    PMCSVSeparateur = new QComboBox(tabs[1]);
    PMCSVSeparateur->setObjectName(QStringLiteral("PMCSVSeparateur"));
    // Row 0 is the comma and row 1 the semicolon, the reverse of the AMC tab's list. choices()
    // passes the row number, so a row has a meaning only together with its step.
    PMCSVSeparateur->addItems({MPref2::kSeparateurVirgule(), lsImporter::kSeparateurPointVirgule()});
    placeAt(PMCSVSeparateur, 521, 288, 183, 20);
    SeparatorCSV = separator(tabs[1], "SeparatorCSV", {40, 245, 770, 4});
    SeparatorXML = separator(tabs[0], "SeparatorXML", {40, 245, 770, 4});
    setTabOrder(CBCSVImporterForcerFilmVu, CBCSVBIgnorerLigneUn);

    // Title-list tab
    STListeTitresImporter = path(tabs[2], "STListeTitresImporter", {132, 92, 543, 36});
    PBListeTitresImporter = button(tabs[2], "PBListeTitresImporter", lsCommuns::kFichier(), {40, 92, 80, 20}, true);
    LBListeTitres = new QListWidget(tabs[2]);
    LBListeTitres->setObjectName(QStringLiteral("LBListeTitres"));
    LBListeTitres->setItemDelegate(new cvxImportListDelegate(LBListeTitres));
    LBListeTitres->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeAt(LBListeTitres, 40, 165, 770, 147);
    PMListeTitresEncodage = new QComboBox(tabs[2]);
    PMListeTitresEncodage->setObjectName(QStringLiteral("PMListeTitresEncodage"));
    PMListeTitresEncodage->addItems(kEncodings);
    placeAt(PMListeTitresEncodage, 621, 131, 189, 20);
    // Connected after addItems, since filling an empty combo box selects row 0 and emits the
    // signal. At that moment the path label is still blank, which chosen() takes for a choice, and
    // the handler would start a read.
    connect(PMListeTitresEncodage, &QComboBox::currentIndexChanged, this, &WImporter::PMListeTitresEncodage_Change);
    STListeTitresEncodage = new QLabel(QStringLiteral("Encodage"), tabs[2]);
    STListeTitresEncodage->setObjectName(QStringLiteral("STListeTitresEncodage"));
    STListeTitresEncodage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeAt(STListeTitresEncodage, 464, 131, 145, 20);

    connect(PBXMLImporterFilms, &QPushButton::clicked, this, &WImporter::PBXMLImporterFilms_Action);
    connect(PBXMLImporterEmprunts, &QPushButton::clicked, this, &WImporter::PBXMLImporterEmprunts_Action);
    connect(PBXMLImporterAffiches, &QPushButton::clicked, this, &WImporter::PBXMLImporterAffiches_Action);
    connect(PBCSVImporterFilms, &QPushButton::clicked, this, &WImporter::PBCSVImporterFilms_Action);
    connect(PBCSVImporterEmprunts, &QPushButton::clicked, this, &WImporter::PBCSVImporterEmprunts_Action);
    connect(PBCSVImporterAffiches, &QPushButton::clicked, this, &WImporter::PBCSVImporterAffiches_Action);
    connect(PBListeTitresImporter, &QPushButton::clicked, this, &WImporter::PBListeTitresImporter_Action);
}

void WImporter::_CreateControls1()
{
    QWidget* scan = TabPanelImport->widget(3);
    QWidget* amc = TabPanelImport->widget(4);

    STScanDisqueImporterFilms = pathLabel(scan);
    STScanDisqueImporterFilms->setObjectName(QStringLiteral("STScanDisqueImporterFilms"));
    placeAt(STScanDisqueImporterFilms, 132, 92, 543, 36);
    PBScanDiskImporterFilms = new QPushButton(lsCommuns::kDossier(), scan);
    PBScanDiskImporterFilms->setObjectName(QStringLiteral("PBScanDiskImporterFilms"));
    placeAt(PBScanDiskImporterFilms, 40, 92, 80, 20);
    STScanDisqueExtensions = new QLabel(lsImporter::kListeExtensions(), scan);
    STScanDisqueExtensions->setObjectName(QStringLiteral("STScanDisqueExtensions"));
    placeAt(STScanDisqueExtensions, 40, 137, 182, 20);
    // The list stays one string separated by semicolons; choices() hands it over as typed when a
    // scan starts.
    EFScanDisqueExtension =
        new QLineEdit(QStringLiteral("mov;avi;mkv;iso;m4v;mp4;divx;ts;m2ts;dat;asf;rm;wmv;flv;swf;mpg;mpeg"), scan);
    EFScanDisqueExtension->setObjectName(QStringLiteral("EFScanDisqueExtension"));
    placeAt(EFScanDisqueExtension, 234, 136, 576, 22);
    setTabOrder(PBScanDiskImporterFilms, EFScanDisqueExtension);

    STAMCLabel = new QLabel(lsImporter::kImportDepuisAMC(), amc);
    STAMCLabel->setObjectName(QStringLiteral("STAMCLabel"));
    STAMCLabel->setAlignment(Qt::AlignCenter);
    QFont bold = STAMCLabel->font();
    bold.setBold(true);
    STAMCLabel->setFont(bold);
    placeAt(STAMCLabel, 280, 89, 289, 20);
    STAMCImporterFilms = pathLabel(amc);
    STAMCImporterFilms->setObjectName(QStringLiteral("STAMCImporterFilms"));
    placeAt(STAMCImporterFilms, 132, 119, 543, 36);
    PBAMCImporterFilms = new QPushButton(lsCommuns::kFichier(), amc);
    PBAMCImporterFilms->setObjectName(QStringLiteral("PBAMCImporterFilms"));
    placeAt(PBAMCImporterFilms, 40, 119, 80, 20);
    PMAMCFormatDate = new QComboBox(amc);
    PMAMCFormatDate->setObjectName(QStringLiteral("PMAMCFormatDate"));
    // Each entry shows a translated text but carries a fixed code. choices() reads the code, so
    // the date format doesn't depend on the interface language.
    PMAMCFormatDate->addItem(MPref2::kDateJJMMAAAA(), QStringLiteral("JJ/MM/AAAA"));
    PMAMCFormatDate->addItem(MPref2::kDateMMJJAAAA(), QStringLiteral("MM/JJ/AAAA"));
    PMAMCFormatDate->addItem(MPref2::kDateAAAAMMJJ(), QStringLiteral("AAAA-MM-JJ"));
    placeAt(PMAMCFormatDate, 605, 169, 183, 20);
    STAMCFormatDate = new QLabel(MPref2::kFormatDates(), amc);
    STAMCFormatDate->setObjectName(QStringLiteral("STAMCFormatDate"));
    STAMCFormatDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeAt(STAMCFormatDate, 418, 170, 175, 20);
    PMAMCSeparateur = new QComboBox(amc);
    PMAMCSeparateur->setObjectName(QStringLiteral("PMAMCSeparateur"));
    // Semicolon first here, comma second: row 0 doesn't mean what it means on the CSV tab.
    PMAMCSeparateur->addItem(lsImporter::kSeparateurPointVirgule(), QStringLiteral(";"));
    PMAMCSeparateur->addItem(MPref2::kSeparateurVirgule(), QStringLiteral(","));
    placeAt(PMAMCSeparateur, 223, 169, 183, 20);
    STAMCSeparateur = new QLabel(lsImporter::kIndicateurChamp(), amc);
    STAMCSeparateur->setObjectName(QStringLiteral("STAMCSeparateur"));
    STAMCSeparateur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeAt(STAMCSeparateur, 41, 170, 171, 20);
    STAMCReference = new QLabel(lsImporter::kUtiliserCommeReference(), amc);
    STAMCReference->setObjectName(QStringLiteral("STAMCReference"));
    STAMCReference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeAt(STAMCReference, 40, 219, 171, 20);
    STAMCAdresseWeb = new QLabel(lsImporter::kChampAdresseWeb(), amc);
    STAMCAdresseWeb->setObjectName(QStringLiteral("STAMCAdresseWeb"));
    STAMCAdresseWeb->setAlignment(Qt::AlignRight | Qt::AlignTop);
    STAMCAdresseWeb->setWordWrap(true);
    placeAt(STAMCAdresseWeb, 388, 219, 243, 20);

    // Each canvas holds one radio group, so that the two choices are independent.
    CAMCReference = new QWidget(amc);
    CAMCReference->setObjectName(QStringLiteral("CAMCReference"));
    placeAt(CAMCReference, 223, 219, 183, 55);
    RBAMCReferenceLabel = new QRadioButton(lsImporter::kLabelRef(), CAMCReference);
    RBAMCReferenceLabel->setObjectName(QStringLiteral("RBAMCReferenceLabel"));
    // The radio buttons are also given in window coordinates although they sit in a canvas. With
    // the canvas designed at (223, 219), this one ends up at (0, 32) inside it.
    placeAt(RBAMCReferenceLabel, 223, 251, 174, 20);
    RBAMCReferenceNumero = new QRadioButton(lsImporter::kNumRef(), CAMCReference);
    RBAMCReferenceNumero->setObjectName(QStringLiteral("RBAMCReferenceNumero"));
    RBAMCReferenceNumero->setChecked(true);
    placeAt(RBAMCReferenceNumero, 223, 219, 174, 20);
    CAMCWebAddress = new QWidget(amc);
    CAMCWebAddress->setObjectName(QStringLiteral("CAMCWebAddress"));
    placeAt(CAMCWebAddress, 634, 219, 176, 88);
    RBAMCAdresseNePasUtiliser = new QRadioButton(lsImporter::kNePasUtiliser(), CAMCWebAddress);
    RBAMCAdresseNePasUtiliser->setObjectName(QStringLiteral("RBAMCAdresseNePasUtiliser"));
    placeAt(RBAMCAdresseNePasUtiliser, 634, 283, 145, 20);
    RBAMCAdresseLienVersLeFilm = new QRadioButton(lsPrincipal::kLienVersLeFilm(), CAMCWebAddress);
    RBAMCAdresseLienVersLeFilm->setObjectName(QStringLiteral("RBAMCAdresseLienVersLeFilm"));
    placeAt(RBAMCAdresseLienVersLeFilm, 634, 251, 145, 20);
    RBAMCAdresseBandeAnnonce = new QRadioButton(lsPrincipal::kBandeAnnonce(), CAMCWebAddress);
    RBAMCAdresseBandeAnnonce->setObjectName(QStringLiteral("RBAMCAdresseBandeAnnonce"));
    RBAMCAdresseBandeAnnonce->setChecked(true);
    placeAt(RBAMCAdresseBandeAnnonce, 634, 219, 145, 20);
    CAMCHelp = new QLabel(amc);
    CAMCHelp->setObjectName(QStringLiteral("CAMCHelp"));
    CAMCHelp->setPixmap(cvxPictures::Help().scaled(25, 25, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    CAMCHelp->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches its events and eventFilter picks out
    // the mouse press.
    CAMCHelp->installEventFilter(this);
    placeAt(CAMCHelp, 785, 84, 25, 25);

    // The row captions of the first two tabs.
    const auto caption = [this](QWidget* tab, const char* name, const QString& text, int top) {
        auto* l = new QLabel(text, tab);
        l->setObjectName(QLatin1String(name));
        placeAt(l, 40, top, 80, 20);
        return l;
    };
    STXMLLabelFilms = caption(TabPanelImport->widget(0), "STXMLLabelFilms", lsCommuns::kLibelleFilms(), 92);
    STXMLLabelEmprunts = caption(TabPanelImport->widget(0), "STXMLLabelEmprunts", lsCommuns::kLibelleEmprunts(), 147);
    STXMLLabelAffiches = caption(TabPanelImport->widget(0), "STXMLLabelAffiches", lsCommuns::kLibelleAffiches(), 202);
    STCSVLabelAffiches = caption(TabPanelImport->widget(1), "STCSVLabelAffiches", lsCommuns::kLibelleAffiches(), 202);
    STCSVLabelEmprunts = caption(TabPanelImport->widget(1), "STCSVLabelEmprunts", lsCommuns::kLibelleEmprunts(), 147);
    STCSVLabelFilms = caption(TabPanelImport->widget(1), "STCSVLabelFilms", lsCommuns::kLibelleFilms(), 92);

    QWidget* review = PPImport->widget(1);
    LBImport = new QTableView(review);
    LBImport->setObjectName(QStringLiteral("LBImport"));
    // The model belongs to the view and starts without films; FillListbox gives it the shared data
    // once a source has been read.
    mReview = new cvxImportReviewModel(LBImport);
    LBImport->setModel(mReview);
    LBImport->setItemDelegate(new cvxImportListDelegate(LBImport));
    LBImport->setSortingEnabled(false);
    LBImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    LBImport->setSelectionMode(QAbstractItemView::SingleSelection);
    LBImport->setShowGrid(false);
    LBImport->verticalHeader()->hide();
    LBImport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LBImport->setIconSize(QSize(45, 45));
    placeAt(LBImport, 20, 56, 810, 256);
    connect(mReview, &cvxImportReviewModel::CellAction, this, &WImporter::LBImport_CellAction);
    // LBImport_Open: the column widths 50, 50, then 100 for each film column.
    LBImport->horizontalHeader()->resizeSection(0, 50);
    LBImport->horizontalHeader()->resizeSection(1, 50);
    // Two narrow columns come before the film keys, so key k sits in column k + 2 and the bound is
    // the key count plus 2. The header has sections to resize only once the view has a model, so
    // this must follow setModel.
    for (int c = 2; c < cvxImport::kFilmKeyCount + 2; ++c)
        LBImport->horizontalHeader()->resizeSection(c, 100);
    STStatistiques =
        new QLabel(QStringLiteral("0 ligne(s) | Sélectionnés : 0 affiche(s) - 0 emprunt(s) - 0 film(s)."), review);
    STStatistiques->setObjectName(QStringLiteral("STStatistiques"));
    QFont small = STStatistiques->font();
    // A point size of 10, for instance, becomes 8.5, which helps the four counts fit on one line.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    STStatistiques->setFont(small);
    placeAt(STStatistiques, 20, 315, 810, 20);

    connect(PBScanDiskImporterFilms, &QPushButton::clicked, this, &WImporter::PBScanDiskImporterFilms_Action);
    connect(PBAMCImporterFilms, &QPushButton::clicked, this, &WImporter::PBAMCImporterFilms_Action);
}

void WImporter::_CreateControls2()
{
    // The message list and its caption are children of the window, not of a page, so they stay in
    // view when PPImport turns from the sources to the review.
    LBMessages = new LBProcess(this);
    LBMessages->setObjectName(QStringLiteral("LBMessages"));
    placeAt(LBMessages, 20, 368, 810, 136);
    STMessages = new QLabel(lsCommuns::kMessages(), this);
    STMessages->setObjectName(QStringLiteral("STMessages"));
    placeAt(STMessages, 20, 344, 286, 20);
    SeparatorMessages = new QFrame(this);
    SeparatorMessages->setObjectName(QStringLiteral("SeparatorMessages"));
    SeparatorMessages->setFrameShape(QFrame::HLine);
    SeparatorMessages->setFrameShadow(QFrame::Sunken);
    placeAt(SeparatorMessages, 20, 339, 810, 4);
    // The tab panel lies on the first page at window (20, 49).
    mDesign.insert(TabPanelImport, QRect(20, 49, 810, 278));
}

// Any mouse button on the help picture opens the help, and returning true stops the event there.
// Everything else goes on to the base class, which may have filters of its own.
bool WImporter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CAMCHelp && event->type() == QEvent::MouseButtonPress) {
        CAMCHelp_MouseDown();
        return true;
    }
    return ProcessWindow::eventFilter(watched, event);
}

// --- opening, reset and the start check ----------------------------------------------------

void WImporter::Open()
{
    // The first run only reads the source, so the button says "next"; FillListbox renames it when
    // the following run would import.
    SetProcessButtonDefaultLabel(lsCommuns::kSuivant());
    ProcessButtonCloseLabel = lsCommuns::kFermer();
    ProcessButtonCancelLabel = lsCommuns::kAnnuler();
    SetProcessStartButtonEnabled(false);
    // The window has to outlive the reading run, whether it ends or is cancelled. FillListbox
    // turns the first flag on for the import, and ProcessWillStart turns on the second.
    ProcessCloseButtonOnFinish = false;
    ProcessCloseButtonOnCancel = false;
    SetProcessListBox(LBMessages);
    // XMLSource is the step of tab 0, the one in front in a new window; later tab changes set the
    // step themselves.
    ImportStep = cvxImport::XMLSource;
    ResetImport();
}

// Writes a choice into its label, the place where choices() reads it back. An empty path becomes
// the grey "no selection" text, which is exactly what chosen() looks for, so path labels should be
// written through here.
void WImporter::showPath(QLabel* label, const QString& path)
{
    if (path.isEmpty()) {
        label->setText(lsPrincipal::kPasDeSelection());
        setTextColor(label, kGrey);
    } else {
        label->setText(QDir::toNativeSeparators(path));
        setTextColor(label, kBlue);
    }
}

// Compares with the "no selection" text, not with an empty string. A label that was never passed
// to showPath is blank and counts as chosen, hence the need for ResetImport first.
bool WImporter::chosen(const QLabel* label) const
{
    return label->text() != lsPrincipal::kPasDeSelection();
}

// Puts the choices of the tabs back to their defaults, both on opening and on a change of tab, so
// that a source picked on one tab can't linger when another is used. The list of disk-scan
// extensions is left as typed.
void WImporter::ResetImport()
{
    for (QLabel* l : {STXMLImporterFilms, STXMLImporterEmprunts, STXMLImporterAffiches})
        showPath(l, {});
    CBXMLImporterForcerFilmVu->setChecked(false);
    for (QLabel* l : {STCSVImporterFilms, STCSVImporterEmprunts, STCSVImporterAffiches})
        showPath(l, {});
    CBCSVImporterForcerFilmVu->setChecked(false);
    PMCSVSeparateur->setCurrentIndex(0);
    PMCSVEncodage->setCurrentIndex(2);
    showPath(STListeTitresImporter, {});
    // The titles must go together with the path: CheckPreProcess judges this tab by the number of
    // rows, not by the label.
    LBListeTitres->clear();
    {
        // The reset itself is no choice of the user's: no re-read.
        const QSignalBlocker block(PMListeTitresEncodage);
        // Title lists start on row 3, WindowsANSI, while the CSV tab starts on row 2, UTF8.
        PMListeTitresEncodage->setCurrentIndex(3);
    }
    showPath(STScanDisqueImporterFilms, {});
    showPath(STAMCImporterFilms, {});
    PMAMCSeparateur->setCurrentIndex(0);
    PMAMCFormatDate->setCurrentIndex(0);
    RBAMCReferenceNumero->setChecked(true);
    RBAMCAdresseBandeAnnonce->setChecked(true);
}

// Tells whether the current tab has enough to start. The handlers call it after each change of a
// main source; loans and posters are optional and play no part.
bool WImporter::CheckPreProcess() const
{
    switch (TabPanelImport->currentIndex()) {
    case 0:
        return chosen(STXMLImporterFilms);
    case 1:
        return chosen(STCSVImporterFilms);
    case 2:
        // A title list is read as soon as its file is picked, so what the next step needs is at
        // least one title. A file that gave none leaves the button off.
        return LBListeTitres->count() > 0;
    case 3:
        return chosen(STScanDisqueImporterFilms);
    case 4:
        return chosen(STAMCImporterFilms);
    default:
        return false;
    }
}

void WImporter::TabPanelImport_Change()
{
    ResetImport();
    // In tab order. The title-list tab gets TitleListRead, not TitleListSource, because picking
    // the file runs the source step by itself; the start button then only has to move the titles
    // to the review.
    static const ImportSteps steps[] = {cvxImport::XMLSource, cvxImport::CSVSource, cvxImport::TitleListRead,
                                        cvxImport::ScanDiskSource, cvxImport::AMCSource};
    const int tab = TabPanelImport->currentIndex();
    // currentIndex() is -1 when there is no current tab, so the range is checked before the table
    // is read.
    ImportStep = tab >= 0 && tab < 5 ? steps[tab] : cvxImport::NoSource;
    // Nothing is chosen after the reset: a Start left enabled would read "(no selection)".
    SetProcessStartButtonEnabled(CheckPreProcess());
}

// --- the source choices -------------------------------------------------------------------

QString WImporter::selectFolder(const QString& title)
{
    QFileDialog dialog(this, title);
    dialog.setObjectName(QStringLiteral("SelectFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog is asked for because a native one may ignore the label texts set below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, Commun::kSelectionnerCeDossier());
    dialog.setLabelText(QFileDialog::LookIn, title);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, so the callers see "nothing chosen" the
    // same way as after a cancel.
    return dialog.selectedFiles().value(0);
}

// An empty result also takes back an earlier choice. Loans and posters depend on the films file,
// so without one their paths are cleared and their buttons disabled, and choices() can't pick up
// leftovers.
void WImporter::PBXMLImporterFilms_Action()
{
    const QString file = Commun::SelectFile(lsCommuns::kLibelleFilms(), FileTypes::Xml().nameFilter(), this);
    showPath(STXMLImporterFilms, file);
    if (file.isEmpty()) {
        showPath(STXMLImporterEmprunts, {});
        showPath(STXMLImporterAffiches, {});
    }
    PBXMLImporterEmprunts->setEnabled(!file.isEmpty());
    PBXMLImporterAffiches->setEnabled(!file.isEmpty());
    SetProcessStartButtonEnabled(CheckPreProcess());
}

// The start button needs no update here, since CheckPreProcess looks at the films file alone.
void WImporter::PBXMLImporterEmprunts_Action()
{
    showPath(STXMLImporterEmprunts,
             Commun::SelectFile(lsCommuns::kLibelleEmprunts(), FileTypes::Xml().nameFilter(), this));
}

void WImporter::PBXMLImporterAffiches_Action()
{
    showPath(STXMLImporterAffiches, selectFolder(lsCommuns::kLibelleAffiches()));
}

// Follows the same rule as the XML tab: no films file, no loans or posters.
void WImporter::PBCSVImporterFilms_Action()
{
    const QString file = Commun::SelectFile(lsCommuns::kLibelleFilms(), FileTypes::Csv().nameFilter(), this);
    showPath(STCSVImporterFilms, file);
    if (file.isEmpty()) {
        showPath(STCSVImporterEmprunts, {});
        showPath(STCSVImporterAffiches, {});
    }
    PBCSVImporterEmprunts->setEnabled(!file.isEmpty());
    PBCSVImporterAffiches->setEnabled(!file.isEmpty());
    SetProcessStartButtonEnabled(CheckPreProcess());
}

void WImporter::PBCSVImporterEmprunts_Action()
{
    showPath(STCSVImporterEmprunts,
             Commun::SelectFile(lsCommuns::kLibelleEmprunts(), FileTypes::Csv().nameFilter(), this));
}

void WImporter::PBCSVImporterAffiches_Action()
{
    showPath(STCSVImporterAffiches, selectFolder(lsCommuns::kLibelleAffiches()));
}

void WImporter::PBListeTitresImporter_Action()
{
    const QString file = Commun::SelectFile(lsImporter::kListeDeTitres(), FileTypes::Text().nameFilter(), this);
    showPath(STListeTitresImporter, file);
    if (file.isEmpty()) {
        LBListeTitres->clear();
    } else {
        // The step must be set before ProcessStart, because ProcessWillStart reads it.
        // ProcessDidEnd puts it back to TitleListRead once the titles are in the list.
        ImportStep = cvxImport::TitleListSource;
        ProcessStart();
    }
    // While the file is being read the list may still be empty, and CheckPreProcess alone would
    // switch the button off during the run.
    SetProcessStartButtonEnabled(CheckPreProcess() || ProcessRunning());
}

void WImporter::PMListeTitresEncodage_Change()
{
    // A new encoding means reading the same file again, so that the titles are decoded afresh.
    // Nothing happens without a file, and a read under way isn't started twice.
    if (chosen(STListeTitresImporter) && !ProcessRunning()) {
        ImportStep = cvxImport::TitleListSource;
        ProcessStart();
    }
    SetProcessStartButtonEnabled(CheckPreProcess() || ProcessRunning());
}

// Picking the folder starts the scan at once; the step is already ScanDiskSource from the change
// of tab. The extensions are read at that start, so they have to be edited before the folder is
// picked. If no film is found the step stays, and the start button can scan again.
void WImporter::PBScanDiskImporterFilms_Action()
{
    const QString folder = selectFolder(lsImporter::kScanDisk());
    showPath(STScanDisqueImporterFilms, folder);
    if (!folder.isEmpty())
        ProcessStart();
    SetProcessStartButtonEnabled(CheckPreProcess());
}

// Nothing starts here, unlike the scan: the user may still have to set the separator, the date
// format and the reference before going on.
void WImporter::PBAMCImporterFilms_Action()
{
    showPath(STAMCImporterFilms, Commun::SelectFile(lsCommuns::kLibelleFilms(), FileTypes::Csv().nameFilter(), this));
    SetProcessStartButtonEnabled(CheckPreProcess());
}

void WImporter::CAMCHelp_MouseDown()
{
    // Any interface language other than English gets the French help.
    const bool english = Commun::kLangueInterface() == QLatin1String("English");
    const QString key = QLatin1String(english ? kAMCHelpEnglishKey : kAMCHelpFrenchKey);
    // An address held in the preferences comes first; the built-in page serves when it is empty.
    const QString address = MPref2::AsText(MPref2::PreferencesGetGlobalValue(key));
    if (!address.isEmpty()) {
        cvxBrowser::openUrl(QUrl(address));
        return;
    }
    // Our own short page, copied out of the program so that a browser can show it.
    const QString name = english ? QStringLiteral("amc-help-en.html") : QStringLiteral("amc-help-fr.html");
    const QString target = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(name);
    // The cache folder may not exist yet, and a copy doesn't create folders.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy refuses to overwrite, so a page left by an earlier click would make the copy
    // fail and no browser would open.
    QFile::remove(target);
    if (QFile::copy(QStringLiteral(":/cvx/exchange/") + name, target))
        QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(target).toString()});
}

// --- the process events -------------------------------------------------------------------

cvxImport::Choices WImporter::choices(ImportSteps step) const
{
    // For the optional paths: the "no selection" text becomes an empty string instead of being
    // taken for a file name. The films path is read directly, because a source step is meant to
    // start only once it is chosen.
    const auto path = [this](const QLabel* label) {
        return chosen(label) ? label->text() : QString();
    };
    cvxImport::Choices c;
    switch (step) {
    case cvxImport::XMLSource:
        c.films = STXMLImporterFilms->text();
        c.loans = path(STXMLImporterEmprunts);
        c.posters = path(STXMLImporterAffiches);
        c.forceSeen = CBXMLImporterForcerFilmVu->isChecked();
        break;
    case cvxImport::CSVSource:
        c.films = STCSVImporterFilms->text();
        c.loans = path(STCSVImporterEmprunts);
        c.posters = path(STCSVImporterAffiches);
        c.skipFirstLine = CBCSVBIgnorerLigneUn->isChecked();
        c.forceSeen = CBCSVImporterForcerFilmVu->isChecked();
        c.encoding = PMCSVEncodage->currentText();
        // The row goes over, not the character. Here 0 is the comma; in the AMC case below 0 is
        // the semicolon.
        c.separatorRow = PMCSVSeparateur->currentIndex();
        break;
    case cvxImport::TitleListSource:
        c.films = STListeTitresImporter->text();
        c.encoding = PMListeTitresEncodage->currentText();
        break;
    case cvxImport::ScanDiskSource:
        c.films = STScanDisqueImporterFilms->text();
        c.extensions = EFScanDisqueExtension->text();
        break;
    case cvxImport::AMCSource:
        c.films = STAMCImporterFilms->text();
        c.separatorRow = PMAMCSeparateur->currentIndex();
        c.dateFormat = PMAMCFormatDate->currentData().toString();
        c.referenceByNumber = RBAMCReferenceNumero->isChecked();
        // When neither of the first two buttons is checked, the web address is left unused.
        c.address = RBAMCAdresseBandeAnnonce->isChecked()     ? cvxImport::Choices::Address::Trailer
                    : RBAMCAdresseLienVersLeFilm->isChecked() ? cvxImport::Choices::Address::Media
                                                              : cvxImport::Choices::Address::None;
        break;
    default:
        break;
    }
    return c;
}

ProcessWindow::ProcessThreadAction WImporter::ProcessWillStart()
{
    // The step is copied here and captured by value, so the worker doesn't read the window's
    // member from its own thread.
    const ImportSteps step = ImportStep;
    if (step == cvxImport::TitleListRead || step == cvxImport::ReviewReady) {
        // From the review on, cancelling closes the window instead of leading back to the sources.
        // The list of films not imported is emptied, so that ProcessDidEnd can't act on one left
        // by an earlier run.
        ProcessCloseButtonOnCancel = true;
        mData->NotImported.reset();
    } else if (step == cvxImport::XMLSource || step == cvxImport::TitleListSource || step == cvxImport::CSVSource ||
               step == cvxImport::AMCSource || step == cvxImport::ScanDiskSource) {
        // Changing tab would reset the choices and ImportStep, and ProcessDidEnd needs that step
        // to know what has just ended. The tabs stay locked until it hands them back.
        TabPanelImport->setEnabled(false);
        mData->PreProcessError = false;
        // A source can be read more than once, for instance with another encoding, and the films
        // of the previous pass must not be added to.
        mData->FilmsImport.clear();
        mData->EmpruntsImport.emplace();
        ProcessAddMessage(lsImporter::kPretraitement(), cvxImport::IconInfo);
        if (step == cvxImport::AMCSource)
            mData->AMCFields.clear();
        // The form is read on the window's thread and frozen into mData. The later review run
        // writes no parameters, so it works with those of the source pass.
        mData->ImportParameters = cvxImport::Parameters(step, choices(step));
    }

    // The settings of the profile in use, read here once: the worker reads no settings.
    const cvxImport::ProfileSettings settings = cvxImport::ProfileSettings::FromPreferences();

    // The worker gets its own share of the data, which therefore stays alive until the worker lets
    // go of it, even if the window is destroyed first.
    std::shared_ptr<cvxImport::Data> data = mData;
    // The function captures the data, the settings and the step but not the window, so progress
    // travels through the reporter alone and no widget is touched from the worker.
    return [data, settings, step](const cvxProcessReporter& reporter) {
        cvxImport::ProcessReport report(reporter);
        cvxImport::Reader reader(*data, report, settings);
        reader.ThreadAction(step);
    };
}

// Called after a successful read; the number is the size of FilmsImport, ticked or not.
void WImporter::addEndMessages()
{
    ProcessAddMessage(Commun::LibelleDynamique(lsImporter::kFilmsLus(), QString::number(mData->FilmsImport.size())),
                      cvxImport::IconNone);
    ProcessAddMessage(lsImporter::kFinDeLaPreparation(), cvxImport::IconInfo);
}

// Decides what follows a run from the step that ran. XML, CSV, AMC and scan sources go straight to
// the review, a title list goes through TitleListRead first, and a failed source keeps its step so
// that it can be started again.
void WImporter::ProcessDidEnd()
{
    switch (ImportStep) {
    case cvxImport::XMLSource:
    case cvxImport::CSVSource:
        if (mData->PreProcessError) {
            // The tabs are unlocked on failure only; after a success the review page takes their
            // place.
            TabPanelImport->setEnabled(true);
        } else {
            FillListbox();
            addEndMessages();
        }
        break;
    case cvxImport::TitleListSource:
        // A title list stays on its tab to be looked at, so the tabs come back here and the review
        // waits for the next start.
        TabPanelImport->setEnabled(true);
        LBListeTitres->clear();
        for (const cvxImport::Film& film : mData->FilmsImport)
            LBListeTitres->addItem(film.value(QStringLiteral("TitreVF")));
        addEndMessages();
        // The next press of the button now takes the titles already read to the review instead of
        // reading the file again.
        ImportStep = cvxImport::TitleListRead;
        SetProcessStartButtonEnabled(CheckPreProcess());
        break;
    case cvxImport::TitleListRead:
        FillListbox();
        addEndMessages();
        break;
    case cvxImport::ReviewReady:
        // Run whole or stopped, films may have been written.
        mEcrit = true;
        // An unset list says nothing about the films and an empty one says that none is left; in
        // both cases the ticks stay as they are.
        if (mData->NotImported && !mData->NotImported->isEmpty())
            keepNotImported(*mData->NotImported);
        break;
    case cvxImport::AMCSource:
    case cvxImport::ScanDiskSource:
        // Emptiness is tested before the error, so a pass that stopped before reading any film
        // reports that there is nothing to import.
        if (mData->FilmsImport.isEmpty()) {
            TabPanelImport->setEnabled(true);
            ProcessAddMessage(lsImporter::kAucunFilmAImporter(), cvxImport::IconAlert);
        } else if (mData->PreProcessError) {
            TabPanelImport->setEnabled(true);
            ProcessAddMessage(lsRechercheInternet::kTraitementInterrompu(), cvxImport::IconError);
        } else {
            FillListbox();
            addEndMessages();
        }
        break;
    default:
        break;
    }
}

// --- the review ---------------------------------------------------------------------------

void WImporter::FillListbox()
{
    // Films and posters are counted afresh from the list. Of three films from a CSV file, one with
    // a picture, the counts become 3 and 1, provided a poster folder was given.
    mData->MovieCount = 0;
    mData->PosterCount = 0;
    const bool pictures = mData->hasParameter(cvxImport::kPosterPath);
    // Icons are 45 pixels high, so rows with posters get 50; text alone needs 20.
    LBImport->verticalHeader()->setDefaultSectionSize(pictures ? 50 : 20);
    for (cvxImport::Film& film : mData->FilmsImport) {
        // A scan keeps the ticks its reader set, while other sources start with every film ticked.
        // This relies on ImportStep still being the source step, so it must come before the change
        // to ReviewReady below.
        if (ImportStep != cvxImport::ScanDiskSource)
            film.Importer = true;
        if (film.Importer) {
            ++mData->MovieCount;
            if (pictures && !film.Affiche.isNull())
                ++mData->PosterCount;
        }
    }
    // The model must have the films before the statistics are written, because the line count is
    // its rowCount().
    mReview->setData(mData, pictures);
    writeStatistics();
    SetProcessButtonDefaultLabel(lsMenus::kMenuImporter());
    ProcessCloseButtonOnFinish = true;
    // The next start is the import itself: its button label and the closing at the end have just
    // been set to match.
    ImportStep = cvxImport::ReviewReady;
    PPImport->setCurrentIndex(1);
}

void WImporter::writeStatistics()
{
    // The arguments follow the order of the text: lines, posters, loans, films.
    STStatistiques->setText(
        Commun::LibelleDynamique(lsImporter::kCompteurSelectionImport(), QString::number(mReview->rowCount()),
                                 QString::number(mData->PosterCount), QString::number(mData->BorrowingCount),
                                 QString::number(mData->MovieCount)));
}

void WImporter::LBImport_CellAction(int row, int column)
{
    // Column 1 holds the tick; an action on another column changes no count. The row is checked
    // because it comes from the view's model and indexes the list directly.
    if (column != 1 || row < 0 || row >= mData->FilmsImport.size())
        return;
    const cvxImport::Film& film = mData->FilmsImport.at(row);
    // The film already has its new tick here, so its value gives the direction. Calling this
    // before the change would count the wrong way.
    countTick(film, film.Importer ? 1 : -1);
    writeStatistics();
}

// Adds or removes one film's share of the counts, with d as +1 or -1. Unticking a film that has a
// poster and two loans takes 1 from the films, 1 from the posters and 2 from the loans. Call it
// once for each real change of a tick, or the totals drift.
void WImporter::countTick(const cvxImport::Film& film, qint64 d)
{
    mData->MovieCount += d;
    if (!film.Affiche.isNull())
        mData->PosterCount += d;
    mData->BorrowingCount += d * mData->LoanCount(film);
}

// Leaves ticked exactly the films a run didn't import, so that starting again takes up the rest
// without repeating the others. The rows are indexes into FilmsImport, so its order must not have
// changed since the run.
void WImporter::keepNotImported(const QList<qint64>& rows)
{
    const QSet<qint64> left(rows.cbegin(), rows.cend());
    for (qint64 i = 0; i < mData->FilmsImport.size(); ++i) {
        cvxImport::Film& film = mData->FilmsImport[i];
        const bool tick = left.contains(i);
        // A film whose tick is already right must not be counted again. With films 0 to 3 ticked
        // and row 2 left over, films 0, 1 and 3 are unticked and the film count goes from 4 to 1.
        if (film.Importer == tick)
            continue;
        film.Importer = tick;
        countTick(film, tick ? 1 : -1);
    }
    // The ticks were changed in the shared data behind the model's back, so it has to be told.
    mReview->TicksChanged();
    writeStatistics();
    // Comes last, when the ticks and the counts already describe what another run would take.
    ProcessStartAgain();
}

void WImporter::ProcessClosePushed()
{
    // Cleared before the window goes, so that a Close() that follows doesn't announce the same
    // import a second time.
    mEcrit = false;
    emit ImportClosed();
    accept();
}

// Announces the end of the import when films may have been written and nobody has been told yet.
// Clearing the flag first keeps a repeated call silent.
void WImporter::Close()
{
    if (!mEcrit)
        return;
    mEcrit = false;
    emit ImportClosed();
}

// Leaves mEcrit alone: after a stopped import, Close() can still send ImportClosed for the films
// already written.
void WImporter::ProcessCancelPushed()
{
    reject();
}
