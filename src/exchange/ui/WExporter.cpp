#include "WExporter.h"

#include "CommunFichiers.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "cvxCanvas.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxExportRun.h"
#include "cvxExportWriters.h"
#include "cvxLBTrace.h"
#include "cvxProcessRun.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsExporter.h"
#include "lsMenus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

// What the worker last reported of the film it finished, for the timer to show.
struct cvxExportPoll
{
    QMutex lock;
    qint64 fait = 0;
    qint64 total = -1;
    QString titre;
    QImage affiche;
    bool nouveau = false;
};

namespace {

QPointer<WExporter> gOpen;

std::function<cvxSideSearches()>& searchSource()
{
    static std::function<cvxSideSearches()> source;
    return source;
}

// Form positions are given in the window's coordinates; a control inside a container is placed
// relative to that container's own origin in the window.
template<typename W>
W* place(W* w, QPoint origin, int x, int y, int width, int height, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x - origin.x(), y - origin.y(), width, height);
    return w;
}

QFont petite(QFont f)
{
    f.setPointSizeF(f.pointSizeF() > 3 ? f.pointSizeF() - 2 : f.pointSizeF());
    return f;
}

void couleur(QLabel* label, QRgb rgb)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(rgb));
    label->setPalette(p);
}

QString texteProfil(const char* key)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QString::fromLatin1(key)));
}

} // namespace

std::function<QDateTime()> WExporter::Horloge = [] { return QDateTime::currentDateTime(); };

WExporter* WExporter::instance()
{
    if (!gOpen)
        gOpen = new WExporter();
    return gOpen;
}

void WExporter::SetSearchSource(std::function<cvxSideSearches()> source)
{
    searchSource() = std::move(source);
}

WExporter::WExporter(QWidget* parent)
    : QDialog(parent)
    , mPoll(std::make_shared<cvxExportPoll>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // No close, minimise or maximise box: Cancel and Close are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lsMenus::kMenuExporter());
    setFixedSize(650, 443);
    CreateControls();
    OpenControls();
}

WExporter::~WExporter()
{
    // A running export is stopped after its current film and waited for.
    if (mRun) {
        mRun->Cancel();
        mRun->Wait();
    }
}

void WExporter::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void WExporter::_CreateControls0()
{
    const QPoint window(0, 0);
    const QPoint pages(0, 46);
    PagePanel1 = place(new QStackedWidget(this), window, 0, 46, 650, 397, "PagePanel1");
    auto* page0 = new QWidget(PagePanel1);
    auto* page1 = new QWidget(PagePanel1);
    PagePanel1->addWidget(page0);
    PagePanel1->addWidget(page1);

    PBExporter = place(new QPushButton(lsMenus::kMenuExporter(), page0), pages, 530, 403, 100, 20, "PBExporter");
    PBExporter->setEnabled(false);
    PBExporter->setDefault(true);
    PBAnnuler = place(new QPushButton(lsCommuns::kAnnuler(), page0), pages, 418, 403, 100, 20, "PBAnnuler");
    PBAnnuler->setAutoDefault(false);
    PBFermer = place(new QPushButton(lsCommuns::kFermer(), page1), pages, 550, 403, 80, 20, "PBFermer");
    PBFermer->setAutoDefault(false);
    PBFermer->setEnabled(false);
    PBArreter = place(new QPushButton(lsCommuns::kArreter(), page1), pages, 459, 403, 80, 20, "PBArreter");
    PBArreter->setAutoDefault(false);

    GroupBox1 = place(new QGroupBox(lsExporter::kFilmEnCoursDeTraitement(), page1), pages, 20, 52, 610, 86,
                      "GroupBox1");
    const QPoint g1(20, 52);
    STTitreFilm = place(new QLabel(QStringLiteral("Titre du film exporté"), GroupBox1), g1, 83, 93, 407, 20,
                        "STTitreFilm");
    couleur(STTitreFilm, 0x636363);
    Canvas1 = place(new cvxCanvas(GroupBox1), g1, 32, 77, 40, 50, "Canvas1");
    Canvas1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1 = place(new QProgressBar(GroupBox1), g1, 502, 87, 115, 20, "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    STCompteur = place(new QLabel(QStringLiteral("0/0"), GroupBox1), g1, 502, 109, 115, 20, "STCompteur");
    STCompteur->setFont(petite(STCompteur->font()));
    STCompteur->setAlignment(Qt::AlignCenter);
    couleur(STCompteur, 0x000000);

    GroupBox3 = place(new QGroupBox(lsCommuns::kMessages(), page1), pages, 20, 141, 610, 250, "GroupBox3");
    const QPoint g3(20, 141);
    LBErreurs = place(new cvxLBTrace(GroupBox3), g3, 32, 168, 585, 204, "LBErreurs");
    LBErreurs->ExportAsClipboard = true;
    LBErreurs->ExportAsHTML = true;
    LBErreurs->ExportAsRTF = false;
    LBErreurs->ExportAsTXT = false;
    STErreurs = place(new QLabel(QStringLiteral("0 ligne(s)"), GroupBox3), g3, 32, 371, 283, 20, "STErreurs");
    STErreurs->setFont(petite(STErreurs->font()));
    couleur(STErreurs, 0x8B8B8B);

    TabPanel1 = place(new QTabWidget(page0), pages, 20, 50, 610, 251, "TabPanel1");
    QWidget* tabs[3];
    const char* const captions[] = {"XML", "CSV", "Media Center"};
    for (int i = 0; i < 3; ++i) {
        tabs[i] = new QWidget(TabPanel1);
        tabs[i]->setObjectName(QStringLiteral("TabPanel1Page%1").arg(i));
        TabPanel1->addTab(tabs[i], QString::fromLatin1(captions[i]));
    }
    // Tab controls are recorded in window coordinates and placed once the tabs are laid out.
    const auto onTab = [this, &tabs]<typename W>(W* w, int tab, int x, int y, int width, int height,
                                                  const char* name) {
        w->setParent(tabs[tab]);
        w->setObjectName(QString::fromLatin1(name));
        mTabPlaces.append({w, QRect(x, y, width, height)});
        return w;
    };
    const auto champ = [](bool enabled) {
        auto* f = new cvxTextField();
        f->setEnabled(enabled);
        return f;
    };
    const auto boite = [](const QString& caption, bool enabled) {
        auto* b = new QCheckBox(caption);
        b->setEnabled(enabled);
        return b;
    };

    CBExporterFilms = onTab(boite(lsCommuns::kLibelleFilms(), true), 0, 42, 99, 82, 20, "CBExporterFilms");
    EFNomFichierFilms = onTab(champ(false), 0, 130, 96, 229, 22, "EFNomFichierFilms");
    EFNomFichierFilms->setText(QStringLiteral("Cinovaxel_Films.XML"));
    CBExporterEmprunts = onTab(boite(lsCommuns::kLibelleEmprunts(), true), 0, 42, 130, 82, 20, "CBExporterEmprunts");
    EFNomFichierEmprunts = onTab(champ(false), 0, 130, 129, 229, 22, "EFNomFichierEmprunts");
    EFNomFichierEmprunts->setText(QStringLiteral("Cinovaxel_Emprunts.XML"));
    CBExporterAffiches = onTab(boite(lsCommuns::kLibelleAffiches(), true), 0, 42, 162, 82, 20, "CBExporterAffiches");
    EFSousDossierAffiches = onTab(champ(false), 0, 130, 160, 229, 22, "EFSousDossierAffiches");
    EFSousDossierAffiches->setText(lsCommuns::kLibelleAffiches());
    CBRedimensionnerAffiches =
        onTab(boite(lsExporter::kTailleMaximum(), false), 0, 371, 162, 116, 20, "CBRedimensionnerAffiches");
    EFAfficheLargeurMax = onTab(champ(false), 0, 491, 161, 40, 22, "EFAfficheLargeurMax");
    EFAfficheHauteurMax = onTab(champ(false), 0, 560, 161, 40, 22, "EFAfficheHauteurMax");
    STCroix = onTab(new QLabel(QStringLiteral("x")), 0, 542, 162, 10, 20, "STCroix");
    STCroix->setEnabled(false);
    STCroix->setFont(petite(STCroix->font()));
    CBInclureNomFilm = onTab(boite(lsExporter::kInclureLeTitre(), false), 0, 371, 131, 105, 20, "CBInclureNomFilm");

    CBExporterFilmsCSV = onTab(boite(lsCommuns::kLibelleFilms(), true), 1, 42, 99, 82, 20, "CBExporterFilmsCSV");
    EFNomFichierFilmsCSV = onTab(champ(false), 1, 130, 97, 229, 22, "EFNomFichierFilmsCSV");
    EFNomFichierFilmsCSV->setText(QStringLiteral("Cinovaxel_Films.CSV"));
    CBExporterEmpruntsCSV =
        onTab(boite(lsCommuns::kLibelleEmprunts(), true), 1, 42, 130, 82, 20, "CBExporterEmpruntsCSV");
    EFNomFichierEmpruntsCSV = onTab(champ(false), 1, 130, 130, 229, 22, "EFNomFichierEmpruntsCSV");
    EFNomFichierEmpruntsCSV->setText(QStringLiteral("Cinovaxel_Emprunts.CSV"));
    CBExporterAffichesCSV =
        onTab(boite(lsCommuns::kLibelleAffiches(), true), 1, 42, 162, 82, 20, "CBExporterAffichesCSV");

    // The tabs and the dialogs' fields take their handlers once built, so building runs none.
    TabPanel1->setCurrentIndex(0);
}

void WExporter::_CreateControls1()
{
    const QPoint window(0, 0);
    const QPoint pages(0, 46);
    QWidget* page0 = PagePanel1->widget(0);
    QWidget* tabs[3] = {TabPanel1->widget(0), TabPanel1->widget(1), TabPanel1->widget(2)};
    const auto onTab = [this, &tabs]<typename W>(W* w, int tab, int x, int y, int width, int height,
                                                  const char* name) {
        w->setParent(tabs[tab]);
        w->setObjectName(QString::fromLatin1(name));
        mTabPlaces.append({w, QRect(x, y, width, height)});
        return w;
    };
    const auto champ = [](bool enabled) {
        auto* f = new cvxTextField();
        f->setEnabled(enabled);
        return f;
    };
    const auto boite = [](const QString& caption, bool enabled, bool checked = false) {
        auto* b = new QCheckBox(caption);
        b->setEnabled(enabled);
        b->setChecked(checked);
        return b;
    };

    EFSousDossierAffichesCSV = onTab(champ(false), 1, 130, 161, 229, 22, "EFSousDossierAffichesCSV");
    EFSousDossierAffichesCSV->setText(lsCommuns::kLibelleAffiches());
    CBRedimensionnerAffichesCSV =
        onTab(boite(lsExporter::kTailleMaximum(), false), 1, 371, 162, 116, 20, "CBRedimensionnerAffichesCSV");
    EFAfficheLargeurMaxCSV = onTab(champ(false), 1, 491, 161, 40, 22, "EFAfficheLargeurMaxCSV");
    EFAfficheHauteurMaxCSV = onTab(champ(false), 1, 560, 161, 40, 22, "EFAfficheHauteurMaxCSV");
    STCroixCSV = onTab(new QLabel(QStringLiteral("x")), 1, 542, 162, 10, 20, "STCroixCSV");
    STCroixCSV->setEnabled(false);
    STCroixCSV->setFont(petite(STCroixCSV->font()));
    CBInclureNomFilmCSV =
        onTab(boite(lsExporter::kInclureLeTitre(), false), 1, 371, 131, 105, 20, "CBInclureNomFilmCSV");
    PMSeparateurCSV = onTab(new QComboBox(), 1, 130, 256, 145, 20, "PMSeparateurCSV");
    PMSeparateurCSV->addItems({MPref2::kSeparateurVirgule(), lsExporter::kSeparateurPointVirgule()});
    PMSeparateurCSV->setCurrentIndex(0);
    StaticText10 = onTab(new QLabel(lsExporter::kSeparateur()), 1, 42, 256, 81, 20, "StaticText10");
    StaticText10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PMEncodageCSV = onTab(new QComboBox(), 1, 130, 224, 145, 20, "PMEncodageCSV");
    PMEncodageCSV->addItems({QStringLiteral("MacRoman"), QStringLiteral("ISOLatin1"), QStringLiteral("UTF8"),
                             QStringLiteral("WindowsANSI")});
    PMEncodageCSV->setCurrentIndex(0);
    STEncodageCSV = onTab(new QLabel(lsCommuns::kEncodage()), 1, 42, 224, 82, 20, "STEncodageCSV");
    STEncodageCSV->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CBLibellesCSV = onTab(boite(lsExporter::kLibelle1ereLigne(), true, true), 1, 359, 224, 255, 20, "CBLibellesCSV");
    Separator1 = onTab(new QFrame(), 1, 36, 199, 578, 7, "Separator1");
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);

    CBXBMCCreerFichierISO =
        onTab(boite(lsExporter::kCreerFichierISO(), true), 2, 83, 261, 413, 20, "CBXBMCCreerFichierISO");
    CBXBMCUtiliserLien =
        onTab(boite(lsExporter::kUtiliserLienVersLeFilm(), true, true), 2, 42, 151, 413, 20, "CBXBMCUtiliserLien");
    CBXBMCSousDossier =
        onTab(boite(lsExporter::kCreerUnSousDossierParFilm(), true, true), 2, 83, 234, 413, 20, "CBXBMCSousDossier");
    CBXBMCInclureAffiches =
        onTab(boite(lsExporter::kInclureLesAffiches(), true, true), 2, 42, 101, 413, 20, "CBXBMCInclureAffiches");
    CBXBMCInclureTagsCommentaires = onTab(boite(lsExporter::kInclureBalisesXBMCCommentaires(), true, true), 2, 42,
                                          126, 413, 20, "CBXBMCInclureTagsCommentaires");
    StaticText1 = onTab(new QLabel(lsExporter::kSiLienMediaIncorrect()), 2, 42, 207, 566, 20, "StaticText1");
    QFont gras = StaticText1->font();
    gras.setBold(true);
    StaticText1->setFont(gras);
    CBXBMCTitreVO = onTab(boite(lsExporter::kUtiliserTitreVO(), true), 2, 42, 175, 413, 20, "CBXBMCTitreVO");

    PBSauvegarde =
        place(new QPushButton(lsExporter::kSauvegardeXML(), page0), pages, 20, 403, 206, 20, "PBSauvegarde");
    PBSauvegarde->setAutoDefault(false);
    GroupBox9 = place(new QGroupBox(lsExporter::kSelection(), page0), pages, 20, 305, 610, 85, "GroupBox9");
    const QPoint g9(20, 305);
    RBExporterSelection =
        place(new QRadioButton(lsExporter::kExporterLaSelection(), GroupBox9), g9, 42, 357, 425, 20,
              "RBExporterSelection");
    RBExporterResultatRecherche = place(new QRadioButton(lsExporter::kExporterLeResultatDeLaRecherche(), GroupBox9),
                                        g9, 42, 330, 244, 20, "RBExporterResultatRecherche");
    RBExporterResultatRecherche->setChecked(true);
    PBRecherche = place(new cvxSearchButton(QStringLiteral("PBRechercheMenu"), GroupBox9), g9, 324, 330, 224, 20, "PBRecherche");
    PBRecherche->setText(QStringLiteral("(Recherche Librairie)"));
    DownArrowLibrairie = place(new cvxDownArrow(PBRecherche), QPoint(324, 330), 535, 342, 8, 4, "DownArrowLibrairie");
    DownArrowLibrairie->setFocusPolicy(Qt::NoFocus);

    cvxTopTitle1 = place(new cvxTopTitle(this), window, 0, 0, 650, 45, "cvxTopTitle1");
    cvxTopTitle1->setCaption(lsMenus::kMenuExporter());
    cvxTopTitle1->setTextColor(Qt::white);
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);

    TimerExport = new QTimer(this);
    TimerExport->setObjectName(QStringLiteral("TimerExport"));
    TimerExport->setInterval(10);
    TimerExport->setSingleShot(true);

    PlaceTabControls();

    connect(PBExporter, &QPushButton::clicked, this, &WExporter::PBExporter_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WExporter::PBAnnuler_Action);
    connect(PBFermer, &QPushButton::clicked, this, &WExporter::PBFermer_Action);
    connect(PBArreter, &QPushButton::clicked, this, &WExporter::PBArreter_Action);
    connect(LBErreurs, &cvxLBTrace::LinesAdded, this, &WExporter::LBErreurs_LinesAdded);
    connect(TabPanel1, &QTabWidget::currentChanged, this, &WExporter::TabPanel1_Change);
    connect(CBExporterFilms, &QCheckBox::toggled, this, &WExporter::CBExporterFilms_Action);
    connect(CBExporterEmprunts, &QCheckBox::toggled, this, &WExporter::CBExporterEmprunts_Action);
    connect(CBExporterAffiches, &QCheckBox::toggled, this, &WExporter::CBExporterAffiches_Action);
    connect(CBRedimensionnerAffiches, &QCheckBox::toggled, this, &WExporter::CBRedimensionnerAffiches_Action);
    connect(CBExporterFilmsCSV, &QCheckBox::toggled, this, &WExporter::CBExporterFilmsCSV_Action);
    connect(CBExporterEmpruntsCSV, &QCheckBox::toggled, this, &WExporter::CBExporterEmpruntsCSV_Action);
    connect(CBExporterAffichesCSV, &QCheckBox::toggled, this, &WExporter::CBExporterAffichesCSV_Action);
    connect(CBRedimensionnerAffichesCSV, &QCheckBox::toggled, this, &WExporter::CBRedimensionnerAffichesCSV_Action);
    connect(PBSauvegarde, &QPushButton::clicked, this, &WExporter::PBSauvegarde_Action);
    connect(RBExporterSelection, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBExporterSelection_Action();
    });
    connect(RBExporterResultatRecherche, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBExporterResultatRecherche_Action();
    });
    connect(TimerExport, &QTimer::timeout, this, &WExporter::TimerExport_Action);
}

void WExporter::PlaceTabControls()
{
    for (const auto& [w, r] : mTabPlaces) {
        const QPoint origin = w->parentWidget()->mapTo(this, QPoint(0, 0));
        w->setGeometry(r.translated(-origin));
    }
}

void WExporter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceTabControls();
}

void WExporter::OpenControls()
{
    STTitreFilm_Open();
    EFNomFichierFilms_Open();
    EFNomFichierEmprunts_Open();
    EFNomFichierFilmsCSV_Open();
    EFNomFichierEmpruntsCSV_Open();
    PMEncodageCSV_Open();
    RBExporterSelection_Open();
    if (searchSource())
        PBRecherche->open(searchSource()());
    Event_Open();
}

void WExporter::ShowAsSheet(QWidget* parent)
{
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (parent) {
        const QRect area = parent->window()->geometry();
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void WExporter::Afficher(QWidget* parent)
{
    ShowAsSheet(parent);
}

void WExporter::ExporterSelection(QWidget* parent)
{
    RBExporterSelection->setChecked(true);
    CBExporterFilms->setChecked(true);
    CBExporterEmprunts->setChecked(true);
    CBExporterAffiches->setChecked(true);
    PBRecherche->setEnabled(false);
    ShowAsSheet(parent);
}

bool WExporter::Running() const
{
    return mRun && mRun->Running();
}

void WExporter::reject()
{
    // Escape is Cancel on the options page; during a run only Stop and then Close end it.
    if (Running())
        return;
    // The dialog's own close ends here: close() would come back through closeEvent and be dropped.
    QDialog::reject();
}

// Options page ----------------------------------------------------------------------------------

void WExporter::Event_Open()
{
    bSauvegarde = false;
    if (!Commun::currentDB || Commun::currentDB->selectedID.isEmpty())
        RBExporterSelection->setEnabled(false);
}

void WExporter::RBExporterSelection_Open()
{
    const qint64 n = Commun::currentDB ? Commun::currentDB->selectedID.size() : 0;
    if (n == 0) {
        RBExporterSelection->setEnabled(false);
        return;
    }
    RBExporterSelection->setText(RBExporterSelection->text() + QLatin1String(" - ") +
                                 Commun::LibelleDynamique(lsCommuns::kFilms(), QString::number(n)));
}

void WExporter::RBExporterSelection_Action()
{
    PBRecherche->setEnabled(false);
}

void WExporter::RBExporterResultatRecherche_Action()
{
    PBRecherche->setEnabled(true);
}

void WExporter::STTitreFilm_Open()
{
    STTitreFilm->clear();
}

void WExporter::EFNomFichierFilms_Open()
{
    EFNomFichierFilms->setText(QLatin1String("Cinovaxel_") + lsCommuns::kLibelleFilms() + QLatin1String(".XML"));
}

void WExporter::EFNomFichierEmprunts_Open()
{
    EFNomFichierEmprunts->setText(QLatin1String("Cinovaxel_") + lsCommuns::kLibelleEmprunts() +
                                  QLatin1String(".XML"));
}

void WExporter::EFNomFichierFilmsCSV_Open()
{
    EFNomFichierFilmsCSV->setText(QLatin1String("Cinovaxel_") + lsCommuns::kLibelleFilms() + QLatin1String(".CSV"));
}

void WExporter::EFNomFichierEmpruntsCSV_Open()
{
    EFNomFichierEmpruntsCSV->setText(QLatin1String("Cinovaxel_") + lsCommuns::kLibelleEmprunts() +
                                     QLatin1String(".CSV"));
}

void WExporter::PMEncodageCSV_Open()
{
    PMEncodageCSV->setCurrentIndex(2);
}

void WExporter::ReglePBExporter(QCheckBox* films, QCheckBox* affiches, QCheckBox* emprunts)
{
    PBExporter->setEnabled(films->isChecked() || affiches->isChecked() || emprunts->isChecked());
}

void WExporter::CBExporterFilms_Action()
{
    EFNomFichierFilms->setEnabled(CBExporterFilms->isChecked());
    ReglePBExporter(CBExporterFilms, CBExporterAffiches, CBExporterEmprunts);
}

void WExporter::CBExporterEmprunts_Action()
{
    const bool v = CBExporterEmprunts->isChecked();
    EFNomFichierEmprunts->setEnabled(v);
    CBInclureNomFilm->setEnabled(v);
    if (!v)
        CBInclureNomFilm->setChecked(false);
    ReglePBExporter(CBExporterFilms, CBExporterAffiches, CBExporterEmprunts);
}

void WExporter::CBExporterAffiches_Action()
{
    const bool v = CBExporterAffiches->isChecked();
    CBRedimensionnerAffiches->setEnabled(v);
    EFSousDossierAffiches->setEnabled(v);
    if (!v)
        CBRedimensionnerAffiches->setChecked(false);
    ReglePBExporter(CBExporterFilms, CBExporterAffiches, CBExporterEmprunts);
}

void WExporter::CBRedimensionnerAffiches_Action()
{
    const bool v = CBRedimensionnerAffiches->isChecked();
    EFAfficheHauteurMax->setEnabled(v);
    STCroix->setEnabled(v);
    EFAfficheLargeurMax->setEnabled(v);
}

void WExporter::CBExporterFilmsCSV_Action()
{
    EFNomFichierFilmsCSV->setEnabled(CBExporterFilmsCSV->isChecked());
    ReglePBExporter(CBExporterFilmsCSV, CBExporterAffichesCSV, CBExporterEmpruntsCSV);
}

void WExporter::CBExporterEmpruntsCSV_Action()
{
    const bool v = CBExporterEmpruntsCSV->isChecked();
    EFNomFichierEmpruntsCSV->setEnabled(v);
    CBInclureNomFilmCSV->setEnabled(v);
    if (!v)
        CBInclureNomFilmCSV->setChecked(false);
    ReglePBExporter(CBExporterFilmsCSV, CBExporterAffichesCSV, CBExporterEmpruntsCSV);
}

void WExporter::CBExporterAffichesCSV_Action()
{
    const bool v = CBExporterAffichesCSV->isChecked();
    CBRedimensionnerAffichesCSV->setEnabled(v);
    EFSousDossierAffichesCSV->setEnabled(v);
    if (!v)
        CBRedimensionnerAffichesCSV->setChecked(false);
    ReglePBExporter(CBExporterFilmsCSV, CBExporterAffichesCSV, CBExporterEmpruntsCSV);
}

void WExporter::CBRedimensionnerAffichesCSV_Action()
{
    const bool v = CBRedimensionnerAffichesCSV->isChecked();
    EFAfficheHauteurMaxCSV->setEnabled(v);
    STCroixCSV->setEnabled(v);
    EFAfficheLargeurMaxCSV->setEnabled(v);
}

void WExporter::TabPanel1_Change()
{
    for (QCheckBox* b : {CBExporterFilms, CBExporterEmprunts, CBExporterAffiches, CBExporterFilmsCSV,
                         CBExporterEmpruntsCSV, CBExporterAffichesCSV})
        b->setChecked(false);
    PMEncodageCSV->setCurrentIndex(2);
    PMSeparateurCSV->setCurrentIndex(0);
    CBLibellesCSV->setChecked(true);
    for (QCheckBox* b : {CBXBMCSousDossier, CBXBMCUtiliserLien, CBXBMCInclureTagsCommentaires, CBXBMCInclureAffiches})
        b->setChecked(true);
    CBXBMCCreerFichierISO->setChecked(false);
    PBExporter->setEnabled(TabPanel1->currentIndex() == 2);
    PBSauvegarde->setVisible(TabPanel1->currentIndex() == 0);
}

void WExporter::PBAnnuler_Action()
{
    close();
}

void WExporter::PBFermer_Action()
{
    close();
}

// Start -------------------------------------------------------------------------------------------

QString WExporter::ChoisirDossier(const QString& titre, const QString& action)
{
    QFileDialog dialog(this, titre);
    dialog.setObjectName(QStringLiteral("ExportFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, action);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

void WExporter::PBExporter_Action()
{
    if (Running())
        return;
    const bool xml = TabPanel1->currentIndex() == 0;
    struct Verif
    {
        QCheckBox* boite;
        cvxTextField* champ;
        QString vide;
    };
    const Verif verifs[] = {
        {xml ? CBExporterFilms : CBExporterFilmsCSV, xml ? EFNomFichierFilms : EFNomFichierFilmsCSV,
         lsCommuns::kNomFichierObligatoire()},
        {xml ? CBExporterEmprunts : CBExporterEmpruntsCSV, xml ? EFNomFichierEmprunts : EFNomFichierEmpruntsCSV,
         lsCommuns::kNomFichierObligatoire()},
        {xml ? CBExporterAffiches : CBExporterAffichesCSV, xml ? EFSousDossierAffiches : EFSousDossierAffichesCSV,
         lsExporter::kNomRepertoireAffichesObligatoire()},
    };
    for (const Verif& v : verifs) {
        if (!v.boite->isChecked())
            continue;
        const QString nom = v.champ->text();
        QString message;
        if (!Commun::NomFichierAutorise(nom))
            message = Commun::LibelleDynamique(lsCommuns::kNomFichierIncorrect(), nom);
        else if (nom.isEmpty())
            message = v.vide;
        if (message.isEmpty())
            continue;
        Commun::AlertBox(message, this);
        v.champ->setFocus();
        v.champ->selectAll();
        return;
    }
    const QString dossier = ChoisirDossier(lsMenus::kMenuExporter(), lsMenus::kMenuExporter());
    if (dossier.isEmpty())
        return;
    RepertoireExportation = dossier;
    PBExporter->setDefault(false);
    PBFermer->setDefault(true);
    PagePanel1->setCurrentIndex(1);
    LBErreurs->AddLineDate(1, lsExporter::kDebutExportation());
    const int tab = TabPanel1->currentIndex();
    if ((tab == 0 && CBExporterAffiches->isChecked()) || (tab == 1 && CBExporterAffichesCSV->isChecked()))
        QDir(RepertoireExportation).mkdir((tab == 0 ? EFSousDossierAffiches : EFSousDossierAffichesCSV)->text());
    bStopper = false;
    LancerExport();
}

void WExporter::PBSauvegarde_Action()
{
    if (Running())
        return;
    bSauvegarde = true;
    const QString prefixe = cvxExportWriters::PrefixeProfil(
        MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut"))));
    EFNomFichierFilms->setText(prefixe + QLatin1String("_Cinovaxel_") + lsCommuns::kLibelleFilms() +
                               QLatin1String(".XML"));
    EFNomFichierEmprunts->setText(prefixe + QLatin1String("_Cinovaxel_") + lsCommuns::kLibelleEmprunts() +
                                  QLatin1String(".XML"));
    EFSousDossierAffiches->setText(prefixe + u'_' + lsCommuns::kLibelleAffiches());
    const QString parent = ChoisirDossier(lsExporter::kSauvegardeXML(), lsCommuns::kSauvegarder());
    if (parent.isEmpty()) {
        bSauvegarde = false;
        return;
    }
    const QString nom = cvxExportWriters::NomDossierSauvegarde(Horloge());
    QDir(parent).mkdir(nom);
    RepertoireExportation = QDir::toNativeSeparators(QDir(parent).filePath(nom));
    LBErreurs->AddLine(0, Commun::LibelleDynamique(lsExporter::kSauvegardeDansLeDossier(), RepertoireExportation));
    PagePanel1->setCurrentIndex(1);
    PagePanel1->repaint();
    LBErreurs->AddLineDate(1, lsExporter::kDebutExportation());
    QDir(RepertoireExportation).mkdir(EFSousDossierAffiches->text());
    bStopper = false;
    LancerExport();
}

cvxExportOptions WExporter::Options() const
{
    using Format = cvxExportOptions::Format;
    cvxExportOptions o;
    o.format = Format(qBound(0, TabPanel1->currentIndex(), 2));
    o.sauvegarde = bSauvegarde;
    o.scope = RBExporterResultatRecherche->isChecked() ? cvxExportOptions::Scope::Recherche
                                                       : cvxExportOptions::Scope::Selection;
    if (Commun::currentDB)
        o.selectedID = Commun::currentDB->selectedID;
    o.search = PBRecherche->search();
    o.database = cvxProfileDatabase::FromPreferences();
    o.tempFolder = MPref2::PreferencesGetTemporaryFolder();
    o.repertoire = RepertoireExportation;
    const bool csv = !bSauvegarde && o.format == Format::CSV;
    o.films = (csv ? CBExporterFilmsCSV : CBExporterFilms)->isChecked();
    o.emprunts = (csv ? CBExporterEmpruntsCSV : CBExporterEmprunts)->isChecked();
    o.affiches = (csv ? CBExporterAffichesCSV : CBExporterAffiches)->isChecked();
    o.nomFichierFilms = (csv ? EFNomFichierFilmsCSV : EFNomFichierFilms)->text();
    o.nomFichierEmprunts = (csv ? EFNomFichierEmpruntsCSV : EFNomFichierEmprunts)->text();
    o.sousDossierAffiches = (csv ? EFSousDossierAffichesCSV : EFSousDossierAffiches)->text();
    o.redimensionnerAffiches = (csv ? CBRedimensionnerAffichesCSV : CBRedimensionnerAffiches)->isChecked();
    o.largeurMax = (csv ? EFAfficheLargeurMaxCSV : EFAfficheLargeurMax)->text();
    o.hauteurMax = (csv ? EFAfficheHauteurMaxCSV : EFAfficheHauteurMax)->text();
    o.inclureNomFilm = (csv ? CBInclureNomFilmCSV : CBInclureNomFilm)->isChecked();
    o.separateurCSV = PMSeparateurCSV->currentIndex() == 0 ? QStringLiteral(",") : QStringLiteral(";");
    o.encodageCSV = PMEncodageCSV->currentText();
    o.libellesCSV = CBLibellesCSV->isChecked();
    o.separateurDecimal = texteProfil("preferences_generales/separateur_decimal");
    o.xbmcCreerFichierISO = CBXBMCCreerFichierISO->isChecked();
    o.xbmcUtiliserLien = CBXBMCUtiliserLien->isChecked();
    o.xbmcSousDossier = CBXBMCSousDossier->isChecked();
    o.xbmcInclureAffiches = CBXBMCInclureAffiches->isChecked();
    o.xbmcInclureTagsCommentaires = CBXBMCInclureTagsCommentaires->isChecked();
    o.xbmcTitreVO = CBXBMCTitreVO->isChecked();
    o.lireAffiches = bSauvegarde || CBExporterAffiches->isChecked() || CBExporterAffichesCSV->isChecked() ||
                     CBXBMCInclureAffiches->isChecked();
    return o;
}

// Run ---------------------------------------------------------------------------------------------

void WExporter::LancerExport()
{
    cvxExportOptions options = Options();
    listeID = options.scope == cvxExportOptions::Scope::Selection && !bSauvegarde ? options.selectedID
                                                                                  : QList<qint64>();
    nbFilms = listeID.size();
    indiceTraitement = 0;
    ProgressBar1->setMaximum(int(qMax<qint64>(nbFilms, 0)));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);

    mExport = std::make_shared<cvxExportRun>(std::move(options));
    mRun = std::make_unique<cvxProcessRun>();
    const std::shared_ptr<cvxExportRun> run = mExport;
    const std::shared_ptr<cvxExportPoll> poll = mPoll;
    (void)mRun->Start([run, poll](const cvxProcessReporter& r) {
        cvxExportRun::Sink sink;
        sink.ligne = [&r](qint64 kind, const QString& text) { r.ProcessAddMessage(text, kind); };
        sink.film = [poll](qint64 fait, qint64 total, const QString& titre, const QImage& affiche) {
            QMutexLocker locker(&poll->lock);
            poll->fait = fait;
            poll->total = total;
            poll->titre = titre;
            poll->affiche = affiche;
            poll->nouveau = true;
        };
        sink.arret = [&r] { return r.ProcessCancelled(); };
        run->Run(sink);
    });
    TimerExport->start();
}

void WExporter::TimerExport_Action()
{
    if (!mRun)
        return;
    const bool running = mRun->Running();
    for (const cvxProcessMessage& m : mRun->TakeMessages())
        LBErreurs->AddLine(m.Icon, m.Message);
    {
        QMutexLocker locker(&mPoll->lock);
        if (mPoll->nouveau) {
            mPoll->nouveau = false;
            ProgressBar1->setMaximum(int(mPoll->total));
            ProgressBar1->setValue(int(mPoll->fait));
            STCompteur->setText(QString::number(mPoll->fait) + u'/' + QString::number(mPoll->total));
            STTitreFilm->setText(mPoll->titre);
            Canvas1->setBackdrop(mPoll->affiche.isNull() ? QPixmap() : QPixmap::fromImage(mPoll->affiche));
        }
    }
    if (running) {
        TimerExport->start();
        return;
    }
    mRun->Wait();
    for (const cvxProcessMessage& m : mRun->TakeMessages())
        LBErreurs->AddLine(m.Icon, m.Message);
    FinExport();
}

void WExporter::FinExport()
{
    compteur_film = mExport->compteur_film;
    compteur_emprunt = mExport->compteur_emprunt;
    compteur_affiche = mExport->compteur_affiche;
    listeID = mExport->listeID;
    nbFilms = mExport->nbFilms;
    indiceTraitement = mExport->indiceTraitement;
    ProgressBar1->setVisible(false);
    STTitreFilm->clear();
    STCompteur->clear();
    Canvas1->setBackdrop(QPixmap());
    PBArreter->setEnabled(false);
    PBFermer->setEnabled(true);
    emit exportFinished();
}

void WExporter::PBArreter_Action()
{
    bStopper = true;
    if (mRun)
        mRun->Cancel();
}

void WExporter::LBErreurs_LinesAdded()
{
    STErreurs->setText(Commun::LibelleDynamique(lsCommuns::kLignes(), QString::number(LBErreurs->count())));
}
