#include "Window1.h"
#include "CommunGlobals.h"
#include "cvxDatabase.h"

#include "WWaitUpdate.h"
#include "cvxAnchors.h"
#include "cvxAppearance.h"
#include "cvxBusyWait.h"
#include "cvxButton.h"
#include "cvxCanvas.h"
#include "cvxDetailView.h"
#include "cvxDownArrow.h"
#include "cvxFilmList.h"
#include "cvxFilmListMenu.h"
#include "cvxFilmsModel.h"
#include "cvxKeyboardFocus.h"
#include "cvxPictures.h"
#include "cvxRunGuard.h"
#include "cvxSegmentedControl.h"
#include "cvxSidePanel.h"
#include "cvxStatusBar.h"
#include "cvxWindow1Form.h"
#include "imSplitter.h"
#include "lsMenus.h"

#include <QApplication>
#include <QChildEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kMaximumSide = 32000;

QPointer<Window1>& theWindow()
{
    static QPointer<Window1> window;
    return window;
}

// The desktop's user-interface font ("System") at a size in device-independent pixels.
QFont systemFont(int pixelSize = 0)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

void setColor(QWidget* control, QPalette::ColorRole role, QColor color)
{
    QPalette palette = control->palette();
    palette.setColor(role, color);
    control->setPalette(palette);
}

} // namespace

Window1* Window1::instance()
{
    QPointer<Window1>& window = theWindow();
    if (!window)
        window = new Window1;
    return window;
}

Window1::Window1(QWidget* parent)
    : QMainWindow(parent)
{
    Layout();
    CreateControls();
    connectEvents();
    setFocusOrder();
    openControls();
    CreateMenuBar();
}

Window1::~Window1() = default;

void Window1::Layout()
{
    setWindowTitle(QStringLiteral("CinoVaxel"));
    mForm = new QWidget(this);
    mForm->setObjectName(QStringLiteral("Window1Form"));
    setCentralWidget(mForm);
    // The form's size bounds the window, whatever the menu bar takes.
    mForm->setMinimumSize(cvxWindow1Form::kDesignSize);
    mForm->setMaximumSize(kMaximumSide, kMaximumSide);
    cvxAnchors::setDesignSize(mForm, cvxWindow1Form::kDesignSize);
    resize(cvxWindow1Form::kDesignSize);
}

void Window1::place(QWidget* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    const cvxWindow1Form::Control* row = cvxWindow1Form::find(control->objectName());
    Q_ASSERT(row);
    // The form gives window coordinates; a child is placed within its parent.
    QPoint origin;
    if (row->parent)
        origin = cvxWindow1Form::find(QLatin1String(row->parent))->geometry.topLeft();
    const QRect g = row->geometry.translated(-origin);
    cvxAnchors::place(control, g.x(), g.y(), g.width(), g.height(), cvxAnchors::Locks::fromInt(row->locks));
}

void Window1::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void Window1::_CreateControls0()
{
    Rectangle1 = new QFrame(mForm);
    Rectangle1->setFrameShape(QFrame::NoFrame);
    Rectangle1->setAutoFillBackground(true);
    setColor(Rectangle1, QPalette::Window, QColor(0x33, 0x33, 0x33));
    place(Rectangle1, "Rectangle1");

    CPaypal = new cvxCanvas(Rectangle1);
    CPaypal->setBackdrop(cvxPictures::TB_Donation());
    place(CPaypal, "CPaypal");

    CPreferences = new cvxCanvas(Rectangle1);
    CPreferences->setBackdrop(cvxPictures::TB_Settings());
    CPreferences->setToolTip(lsMenus::kMenuPreferences());
    place(CPreferences, "CPreferences");

    StatusBar = new cvxStatusBar(mForm);
    place(StatusBar, "StatusBar");

    // A command is over once the program waits for the user again in the window the command was
    // given in (the edit window's OK, the lookup's Next) or with none of its windows up, the boxes
    // that told its end answered and the keys typed during its wait given: a file another program
    // held during it is waited for again, a server that kept silent asked again.
    const auto userWaits = [](const QList<QPointer<QWidget>>& givenIn) {
        if (QApplication::activePopupWidget() || cvxKeyboardFocus::KeysHeld())
            return false;
        QWidget* top = QApplication::activeModalWidget();
        return !top || givenIn.contains(top);
    };
    cvxBusyWait::EndCommandsWhen(
        [userWaits]() -> cvxBusyWait::CommandOver {
            // The windows up as the command first met the file or the server, but its wait's own.
            QList<QPointer<QWidget>> givenIn;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal() && !qobject_cast<WWaitUpdate*>(w))
                    givenIn << w;
            return [userWaits, givenIn] {
                return userWaits(givenIn);
            };
        },
        [userWaits] { return userWaits({}); });
    // A wait outside a run that lasts paints a wait window with Stop, as a run's wait does.
    WWaitUpdate::ShowLongWaits(this);
    // The counts a silent server left unknown come back once it answers again.
    cvxBusyWait::WhenAnswersAgain([window = QPointer<Window1>(this)] {
        if (window && !cvxRunGuard::Going()) {
            const cvxBusyWait::OwnAccordScope own;
            window->MaJCompteurs();
        }
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    SCOrientation = new cvxSegmentedControl(mForm);
    SCOrientation->addSegment(cvxPictures::M_HorizontalSplitter(), 40, true);
    SCOrientation->addSegment(cvxPictures::M_VerticalSplitter(), 40, false);
    place(SCOrientation, "SCOrientation");

    LBListe = new cvxFilmList(mForm);
    place(LBListe, "LBListe");
    mListeMenu = new cvxFilmListMenu(LBListe, StatusBar, this);

    imSplitterV = new imSplitter(mForm);
    imSplitterV->setDockBeforeSize(30);
    imSplitterV->setDockAfterSize(30);
    imSplitterV->setDoubleClickAction(0);
    imSplitterV->setMinBeforeArea(300);
    imSplitterV->setMinAfterArea(50);
    imSplitterV->setBackColor(QColor(0, 0, 0));
    place(imSplitterV, "imSplitterV");

    imSplitterH = new imSplitter(mForm);
    imSplitterH->setDockBeforeSize(40);
    imSplitterH->setDockAfterSize(40);
    imSplitterH->setDoubleClickAction(2);
    imSplitterH->setMinBeforeArea(150);
    imSplitterH->setMinAfterArea(50);
    place(imSplitterH, "imSplitterH");

    HTMLViewerDetail = new cvxDetailView(mForm);
    HTMLViewerDetail->installEventFilter(this);
    place(HTMLViewerDetail, "HTMLViewerDetail");

    LBLibrarie = new cvxSidePanel(mForm);
    place(LBLibrarie, "LBLibrarie");

    PBSelectionProfil = new QPushButton(QStringLiteral("Défaut"), mForm);
    PBSelectionProfil->setAutoDefault(false);
    PBSelectionProfil->setFont(systemFont());
    place(PBSelectionProfil, "PBSelectionProfil");

    Canvas1 = new cvxDownArrow(PBSelectionProfil);
    place(Canvas1, "Canvas1");

    CZoneRecherche = new cvxCanvas(mForm);
    CZoneRecherche->setAttribute(Qt::WA_OpaquePaintEvent);
    place(CZoneRecherche, "CZoneRecherche");

    CSelectionRecherche = new cvxCanvas(CZoneRecherche);
    place(CSelectionRecherche, "CSelectionRecherche");

    CEffacerRecherche = new cvxCanvas(CZoneRecherche);
    CEffacerRecherche->setBackdrop(cvxPictures::search_button());
    place(CEffacerRecherche, "CEffacerRecherche");

    EFRechercheListe = new QLineEdit(CZoneRecherche);
    EFRechercheListe->setFrame(false);
    EFRechercheListe->setAttribute(Qt::WA_MacShowFocusRect, false);
    EFRechercheListe->setFont(systemFont());
    setColor(EFRechercheListe, QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    setColor(EFRechercheListe, QPalette::Text, QColor(0, 0, 0));
    // The field stays white in the dark appearance: its hint keeps the light appearance's grey,
    // not the desktop's, which is light there.
    setColor(EFRechercheListe, QPalette::PlaceholderText, QColor(0, 0, 0, 0x80));
    place(EFRechercheListe, "EFRechercheListe");
    EFRechercheListe->installEventFilter(this);

    CSmartSearch = new cvxCanvas(mForm);
    place(CSmartSearch, "CSmartSearch");

    PBRemoveSmartSearch = new QPushButton(QStringLiteral("-"), CSmartSearch);
    PBRemoveSmartSearch->setAutoDefault(false);
    PBRemoveSmartSearch->setFont(systemFont());
    place(PBRemoveSmartSearch, "PBRemoveSmartSearch");

    PBAddSmartSearch = new QPushButton(QStringLiteral("+"), CSmartSearch);
    PBAddSmartSearch->setAutoDefault(false);
    PBAddSmartSearch->setFont(systemFont());
    place(PBAddSmartSearch, "PBAddSmartSearch");

    cvxButtonAjouter = toolbarButton(0);
    cvxButtonImprimer = toolbarButton(1);
    cvxButtonSupprimer = toolbarButton(2);
    cvxButtonEditer = toolbarButton(3);
    cvxButtonInternet = toolbarButton(4);
    cvxButtonJaquette = toolbarButton(5);
    cvxButtonStats = toolbarButton(6);
    cvxButtonEmprunts = toolbarButton(7);
}

void Window1::_CreateControls1()
{
    cvxButtonImporter = toolbarButton(8);
    cvxButton1Publier = toolbarButton(9);
    cvxButtonExporter = toolbarButton(10);
    cvxButton1Mobile = toolbarButton(11);
}

cvxButton* Window1::toolbarButton(int index)
{
    const cvxWindow1Form::ToolbarButton& b = cvxWindow1Form::toolbar()[size_t(index)];
    auto* button = new cvxButton(mForm);
    button->setDarkModeIcon(b.darkModeIcon());
    button->setLightModeIcon(b.lightModeIcon());
    button->setToolTip(b.helpTag({}));
    button->setRounded(b.rounded);
    place(button, b.name);
    return button;
}

void Window1::connectEvents()
{
    connect(CPaypal, &cvxCanvas::MouseDown, this, &Window1::CPaypal_MouseDown);
    connect(CPaypal, &cvxCanvas::MouseEnter, this, &Window1::CPaypal_MouseEnter);
    connect(CPaypal, &cvxCanvas::MouseExit, this, &Window1::CPaypal_MouseExit);
    connect(CPaypal, &cvxCanvas::Open, this, &Window1::CPaypal_Open);
    connect(CPreferences, &cvxCanvas::MouseDown, this, &Window1::CPreferences_MouseDown);
    connect(CPreferences, &cvxCanvas::MouseEnter, this, &Window1::CPreferences_MouseEnter);
    connect(CPreferences, &cvxCanvas::MouseExit, this, &Window1::CPreferences_MouseExit);
    connect(StatusBar, &cvxCanvas::Open, this, &Window1::StatusBar_Open);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    connect(SCOrientation, &cvxSegmentedControl::Action, this, &Window1::SCOrientation_Action);
    connect(LBListe->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Window1::LBListe_Change);
    // A refilled list drops its selection without a word: the pane must not go on showing a film
    // that may not even belong to the profile any more.
    connect(LBListe->model(), &QAbstractItemModel::modelReset, this, &Window1::LBListe_Reset);
    connect(LBListe, &QTableView::doubleClicked, this, &Window1::LBListe_DoubleClick);
    connect(mListeMenu, &cvxFilmListMenu::countersChanged, this,
            [this](bool filmsChanged) { filmsChanged ? MaJCompteursFilmsChanges() : MaJCompteurs(); });
    connect(mListeMenu, &cvxFilmListMenu::selectionRewritten, this, &Window1::AfficherSelection);
    connect(mListeMenu, &cvxFilmListMenu::filmsCopied, this, &Window1::FilmsCopies);
    connect(mListeMenu, &cvxFilmListMenu::filmsMoved, this, [this] { SwitcherModeListe(true); });
    connect(mListeMenu, &cvxFilmListMenu::settingChosen, this, &Window1::ReglageChoisi);
    connect(mListeMenu, &cvxFilmListMenu::toolAsked, this, &Window1::OutilDeLaListe);
    connect(HTMLViewerDetail, &cvxDetailView::commandRequested, this, &Window1::HTMLViewerDetail_Commande);
    connect(imSplitterV, &cvxCanvas::Open, this, &Window1::imSplitterV_Open);
    connect(imSplitterV, &imSplitter::MouseUp, this, &Window1::imSplitterV_MouseUp);
    connect(imSplitterH, &cvxCanvas::Open, this, &Window1::imSplitterH_Open);
    connect(imSplitterH, &imSplitter::MouseUp, this, &Window1::imSplitterH_MouseUp);
    connect(LBLibrarie, &QTableWidget::itemSelectionChanged, this, &Window1::LBLibrarie_Change);
    connect(LBLibrarie, &cvxSidePanel::rowClicked, this, &Window1::LBLibrarie_CellClick);
    connect(LBLibrarie, &cvxSidePanel::searchChosen, this, [this](const std::shared_ptr<cvxDBSearch>& search) {
        // A read that failed or was stopped leaves the entry marked before.
        if (!LBListeMiseAJour(*search))
            LBLibrarie->RefuseChoice();
    });
    connect(LBLibrarie, &cvxSidePanel::searchEdited, this, &Window1::RechercheAppliquee);
    connect(LBLibrarie, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { LBLibrarie_ConstructContextualMenu(p.x(), p.y()); });
    connect(PBSelectionProfil, &QPushButton::clicked, this, &Window1::PBSelectionProfil_Action);

    connect(CZoneRecherche, &cvxCanvas::Paint, this, &Window1::CZoneRecherche_Paint);
    connect(CSelectionRecherche, &cvxCanvas::MouseDown, this, &Window1::CSelectionRecherche_MouseDown);
    connect(CSelectionRecherche, &cvxCanvas::Paint, this, &Window1::CSelectionRecherche_Paint);
    connect(CEffacerRecherche, &cvxCanvas::MouseDown, this, &Window1::CEffacerRecherche_MouseDown);
    connect(EFRechercheListe, &QLineEdit::textChanged, this, &Window1::EFRechercheListe_TextChange);
    connect(LBListe, &cvxFilmList::searchRetained, this, &Window1::MarquerFiltreRapide);
    connect(CSmartSearch, &cvxCanvas::Paint, this, &Window1::CSmartSearch_Paint);
    connect(PBRemoveSmartSearch, &QPushButton::clicked, this, &Window1::PBRemoveSmartSearch_Action);
    connect(PBAddSmartSearch, &QPushButton::clicked, this, &Window1::PBAddSmartSearch_Action);
    connect(cvxButtonAjouter, &cvxButton::Action, this, &Window1::cvxButtonAjouter_Action);
    connect(cvxButtonImprimer, &cvxButton::Action, this, &Window1::cvxButtonImprimer_Action);
    connect(cvxButtonSupprimer, &cvxButton::Action, this, &Window1::cvxButtonSupprimer_Action);
    connect(cvxButtonEditer, &cvxButton::Action, this, &Window1::cvxButtonEditer_Action);
    connect(cvxButtonInternet, &cvxButton::Action, this, &Window1::cvxButtonInternet_Action);
    connect(cvxButtonJaquette, &cvxButton::Action, this, &Window1::cvxButtonJaquette_Action);
    connect(cvxButtonStats, &cvxButton::Action, this, &Window1::cvxButtonStats_Action);
    connect(cvxButtonEmprunts, &cvxButton::Action, this, &Window1::cvxButtonEmprunts_Action);
    connect(cvxButtonImporter, &cvxButton::Action, this, &Window1::cvxButtonImporter_Action);
    connect(cvxButton1Publier, &cvxButton::Action, this, &Window1::cvxButton1Publier_Action);
    connect(cvxButtonExporter, &cvxButton::Action, this, &Window1::cvxButtonExporter_Action);
    connect(cvxButton1Mobile, &cvxButton::Action, this, &Window1::cvxButton1Mobile_Action);
}

// The Tab key visits the controls that take the focus in the order of their tab indexes; a
// control that hands its focus to another is visited through that one.
void Window1::setFocusOrder()
{
    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* control) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    };
    for (const QString& name : cvxWindow1Form::tabOrder()) {
        QWidget* control = mForm->findChild<QWidget*>(name);
        if (!control)
            continue;
        // The widget that takes the focus at the end of the hand-overs (the detail view hands it
        // to its web view, which hands it to the widget that draws the page).
        QList<QWidget*> handed{control};
        while (QWidget* proxy = handed.last()->focusProxy())
            handed << proxy;
        if (!(handed.last()->focusPolicy() & Qt::TabFocus))
            continue;
        // A control that hands its focus on stands just before the widget it hands it to:
        // left elsewhere in the chain, the Tab key would reach it from the wrong neighbour.
        for (QWidget* widget : handed)
            chain(widget);
    }
}

// The detail view makes the widget that takes its focus only once it shows, deep in its web view;
// that one joins the order as soon as it has been handed the focus.
bool Window1::eventFilter(QObject* watched, QEvent* event)
{
    // Queued behind the paint that follows the exposure.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(HTMLViewerDetail, &cvxDetailView::Open, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::ChildAdded && watched->isWidgetType() &&
        (watched == HTMLViewerDetail || HTMLViewerDetail->isAncestorOf(static_cast<QWidget*>(watched)))) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
            child->installEventFilter(this);
            QMetaObject::invokeMethod(this, &Window1::setFocusOrder, Qt::QueuedConnection);
        }
    }
    // The user is about to type a quick search: read its column ahead, which no one asked for (the
    // focus may be a wait's end giving the keyboard back). The first key waits for it.
    if (watched == EFRechercheListe && event->type() == QEvent::FocusIn && Commun::currentDB) {
        const cvxBusyWait::OwnAccordScope own;
        Commun::currentDB->PrepareListFilter(ZoneRechercheListe);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Window1::openControls()
{
    for (cvxCanvas* control : {static_cast<cvxCanvas*>(CPaypal), CPreferences, static_cast<cvxCanvas*>(StatusBar)})
        control->open();
    imSplitterV->open();
    imSplitterH->open();
    LBLibrarie_Open();
    Canvas1->open();
    for (cvxCanvas* control : {CZoneRecherche, CSelectionRecherche, CEffacerRecherche, CSmartSearch})
        control->open();
    for (cvxButton* button : {cvxButtonAjouter, cvxButtonImprimer, cvxButtonSupprimer, cvxButtonEditer,
                              cvxButtonInternet, cvxButtonJaquette, cvxButtonStats, cvxButtonEmprunts,
                              cvxButtonImporter, cvxButton1Publier, cvxButtonExporter, cvxButton1Mobile})
        button->open();
}

void Window1::CPaypal_Open()
{
    CPaypal->setToolTip(lsMenus::kMenuFaireUnDon());
}

void Window1::CPaypal_MouseEnter()
{
    CPaypal->setBackdrop(cvxPictures::TB_Donation_White());
}

void Window1::CPaypal_MouseExit()
{
    CPaypal->setBackdrop(cvxPictures::TB_Donation());
}

void Window1::CPreferences_MouseEnter()
{
    CPreferences->setBackdrop(cvxPictures::TB_Settings_White());
}

void Window1::CPreferences_MouseExit()
{
    CPreferences->setBackdrop(cvxPictures::TB_Settings());
}

void Window1::imSplitterV_Open()
{
    imSplitterV->AddControl(LBListe, true);
    imSplitterV->AddControl(CZoneRecherche, true);
    imSplitterV->AddControl(HTMLViewerDetail, false);
}

void Window1::imSplitterH_Open()
{
    imSplitterH->AddControl(LBListe, true);
    imSplitterH->AddControl(HTMLViewerDetail, false);
}

void Window1::CZoneRecherche_Paint(QPainter& g)
{
    g.fillRect(CZoneRecherche->rect(), cvxAppearance::isDarkMode() ? QColor(0, 0, 0) : QColor(0xFF, 0xFF, 0xFF));
}

void Window1::CSelectionRecherche_Paint(QPainter& g)
{
    g.drawPixmap(QPoint(0, 0),
                 cvxAppearance::isDarkMode() ? cvxPictures::search_selectorDM() : cvxPictures::search_selector());
}

void Window1::CSmartSearch_Paint(QPainter& g)
{
    const bool dark = cvxAppearance::isDarkMode();
    g.fillRect(CSmartSearch->rect(), dark ? CSmartSearch->palette().color(QPalette::Window) : QColor(0xD0, 0xD0, 0xD0));
    g.setPen(dark ? QColor(0x55, 0x55, 0x55) : QColor(0xA5, 0xA4, 0xA5));
    g.drawLine(0, 0, CSmartSearch->width(), 0);
}
