#include "Window1.h"

#include "CommunFenetres.h"
#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "MPrefsListe.h"
#include "MenuBar1.h"
#include "WEdition.h"
#include "cvxAnchors.h"
#include "cvxAppServices.h"
#include "cvxBrowser.h"
#include "cvxCanvas.h"
#include "cvxDonationPage.h"
#include "cvxMainWindowPlacement.h"
#include "cvxMenuEnabling.h"
#include "cvxPaneLayout.h"
#include "cvxPictures.h"
#include "cvxRunGuard.h"
#include "cvxSegmentedControl.h"
#include "cvxStatusBar.h"
#include "cvxTexts.h"
#include "cvxWindow1Form.h"
#include "imSplitter.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsMenus.h"

#include "cvxDetailView.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

namespace {

// How long the window's size must stay still before a resize counts as ended.
constexpr int kFinRedimensionnementMs = 150;

QRect availableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int selectedCount(const QTableView* list)
{
    return list->selectionModel() ? int(list->selectionModel()->selectedRows().size()) : 0;
}

} // namespace

// Opening -------------------------------------------------------------------------------------------

void Window1::Event_Open()
{
    if (Commun::gForceQuitAtLaunch)
        return;
    Commun::gCurID = -1;
    Commun::gPositionFenetrePrincipale_splitterDetail = 407;
    Commun::gPositionFenetrePrincipale_splitterListe = 413;
    // A window not laid out yet has the form's own size.
    const QSize formSize = mForm->size().expandedTo(cvxWindow1Form::kDesignSize);
    const auto split = cvxMainWindowPlacement::DefaultSplitters(formSize, StatusBar->height(), LBLibrarie->width());
    Commun::gPositionFenetrePrincipale_splitterListeH = split.listeH;
    Commun::gPositionFenetrePrincipale_splitterListeV = split.listeV;

    const QRect available = availableArea();
    if (const auto error = Commun::LirePositionFenetres(MPref2::PreferencesGetPreferencesFolder(), available.size()))
        MErreurs::AfficherErreur(error);

    using cvxMainWindowPlacement::Bounds;
    const Bounds saved{Commun::gPositionFenetrePrincipale_left, Commun::gPositionFenetrePrincipale_top,
                       Commun::gPositionFenetrePrincipale_width, Commun::gPositionFenetrePrincipale_height};
    const auto placement = cvxMainWindowPlacement::Place(saved, available, frameGeometry().size());
    const Bounds& b = placement.bounds;
    if (!placement.centred) {
        Commun::gPositionFenetrePrincipale_left = b.left;
        Commun::gPositionFenetrePrincipale_top = b.top;
        Commun::gPositionFenetrePrincipale_width = b.width;
        Commun::gPositionFenetrePrincipale_height = b.height;
    }
    // The bounds are the outer rectangle, the one closing saves. A centred window keeps its size.
    if (placement.centred)
        move(int(b.left), int(b.top));
    else
        poserCadre(QRect(int(b.left), int(b.top), int(b.width), int(b.height)));

    const cvxBuildInfo version;
    QString title = windowTitle() + QLatin1Char(' ') + version.versionCourte;
    if (version.stade == Commun::kStadeBeta)
        title += QStringLiteral("  ") + lsCommuns::kVersionDeDeveloppement();
    setWindowTitle(title);
    // The orientation's control is set before the settings are applied too: the start-up shows
    // the window from there, and it paints as it comes on screen.
    const auto orientation = [this] {
        sensVue = MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kOrientation).toString();
        if (sensVue.compare(MPrefsListe::kVertical, Qt::CaseInsensitive) == 0)
            SCOrientation->setSelectedIndex(1);
    };
    orientation();

    Services().ApplyPreferences(true, {});

    SwitcherModeListe(false);
    lastH = mForm->height();
    orientation();
    SwitcherOrientation(sensVue);
    mOuverte = true;
    if (MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("ouvrir_maximize"))))
        showMaximized();
    ZoneRechercheListe = QStringLiteral("TitreVF");
    EFRechercheListe->setPlaceholderText(cvxTexts::lookup("lsPublication.kRecherchePar", "Search by") +
                                         QLatin1Char(' ') + lsDB::kDBTitreVF());
    // The set-up assistant was finished with "Add my first movie" ticked; not without a database.
    if (Commun::gAjouterPremierFilm && !Commun::gPreferencesIncorrectes)
        WEdition::EditerFilm(QStringLiteral("Ajouter"), QStringLiteral("-1"), this);
}

void Window1::poserCadre(const QRect& cadre)
{
    mCadreEnAttente.reset();
    const QMargins marges(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                          frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    if (isVisible() && !marges.isNull()) {
        const QRect interieur = cadre.marginsRemoved(marges);
        if (interieur.size() != size())
            mTailleAvecCadre = interieur.size();
        setGeometry(interieur);
        return;
    }
    // No frame yet: the position is the frame's corner already; the frame's widths come off the
    // size once the window manager has put it round the window.
    move(cadre.topLeft());
    resize(cadre.size());
    mCadreEnAttente = cadre;
}

void Window1::poserCadreEnAttente()
{
    if (!mCadreEnAttente || !isVisible())
        return;
    if (windowState() != Qt::WindowNoState) {
        mCadreEnAttente.reset();
        return;
    }
    if (frameGeometry() != geometry())
        poserCadre(*mCadreEnAttente);
}

void Window1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    poserCadreEnAttente();
}

void Window1::Event_Maximize()
{
    // The window manager gives a maximized window its size; the detail view is drawn again for it.
    repeindreDetail();
    if (isFullScreen()) {
        const int top = EFRechercheListe->y();
        EFRechercheListe->move(EFRechercheListe->x(), 100);
        EFRechercheListe->move(EFRechercheListe->x(), top);
    }
}

void Window1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if ((windowState() & Qt::WindowMaximized) && !(old & Qt::WindowMaximized))
            Event_Maximize();
    }
    QMainWindow::changeEvent(event);
}

void Window1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The web engine starts once the window has been painted on screen: started at the show, it
    // held the window's first paint back by a good half second and left a black frame meanwhile.
    QWindow* handle = windowHandle();
    if (handle && !handle->isExposed())
        handle->installEventFilter(this);
    else
        QMetaObject::invokeMethod(HTMLViewerDetail, &cvxDetailView::Open, Qt::QueuedConnection);
}

// Closing -------------------------------------------------------------------------------------------

namespace {

// The writes that failed, in one message without a title: a message box, which Escape and its
// frame's close end too, where the error window gives way to its OK alone.
cvxError enUnMessage(const QList<cvxError>& erreurs)
{
    QStringList lignes;
    QString titre;
    for (const cvxError& erreur : erreurs) {
        if (erreur.title != titre)
            lignes << erreur.title;
        titre = erreur.title;
        lignes << QString(erreur.text()).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return {0, {}, lignes.join(QLatin1Char('\n')), {}};
}

} // namespace

void Window1::ecrirePositions()
{
    QString cause;
    if (!Commun::EcrirePositionFenetres(MPref2::PreferencesGetPreferencesFolder(), {}, &cause))
        mErreursFermeture.append(
            {0, MPref2::kPrefsErreurEcritureFichier(), QString::fromLatin1(Commun::kFichierPositionFenetres), cause});
}

bool Window1::Event_CancelClose(bool)
{
    const QRect bounds = frameGeometry();
    Commun::gPositionFenetrePrincipale_top = bounds.top();
    Commun::gPositionFenetrePrincipale_left = bounds.left();
    Commun::gPositionFenetrePrincipale_height = bounds.height();
    Commun::gPositionFenetrePrincipale_width = bounds.width();
    Commun::gPositionFenetrePrincipale_splitterListeH = imSplitterH->y();
    Commun::gPositionFenetrePrincipale_splitterListeV = imSplitterV->x();
    const QString widths = LBListe->LargeursColonnes();
    Commun::gColonneListe = widths;
    ecrirePositions();

    const QFont font = LBListe->font();
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kPolice, font.family());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kTaille, float(LBListe->PoliceTaille()));
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kLargeursColonnes, widths);
    cvxError error;
    if (!MPrefsListe::PrefsListeWrite(&error))
        mErreursFermeture.append(error);
    return false;
}

void Window1::Event_Close()
{
    if (mErreursFermeture.isEmpty()) {
        QCoreApplication::quit();
        return;
    }
    // What could not be written is told once the window has gone, in one message, from the event
    // loop: opened inside the close, a message for each file was seen unpainted, and the program
    // stayed. Shown, it holds off the quit that the last window's close asks for.
    const cvxError erreur = enUnMessage(mErreursFermeture);
    mErreursFermeture.clear();
    QTimer::singleShot(0, qApp, [erreur] {
        MErreurs::Afficher(erreur);
        QCoreApplication::quit();
    });
}

void Window1::closeEvent(QCloseEvent* event)
{
    // No quit under a run: its Stop ends it, and its end is told.
    if (cvxRunGuard::Going() || Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

// Menu items ----------------------------------------------------------------------------------------

void Window1::Event_EnableMenuItems()
{
    const cvxMenuEnabling::State state{Commun::gPreferencesIncorrectes, selectedCount(LBListe), bBandeAnnonce, bMedia};
    // An item whose command the window does not serve yet stays off.
    const MenuBar1* bar = MenuBar1::instance();
    for (const cvxMenuEnabling::Setting& s : cvxMenuEnabling::Settings(state))
        if (QAction* action = bar->Item(QLatin1String(s.item)); action && bar->Serves(this, action->objectName()))
            action->setEnabled(s.enabled);
}

// Panes and orientation -----------------------------------------------------------------------------

namespace {

void put(QWidget* control, const QRect& geometry, int locks)
{
    cvxAnchors::setGeometry(control, geometry);
    cvxAnchors::setLocks(control, cvxAnchors::Locks::fromInt(locks));
}

} // namespace

cvxPaneLayout::Frame Window1::frameOf(const QWidget* form) const
{
    cvxPaneLayout::Frame f;
    f.width = form->width();
    f.height = form->height();
    f.librarieWidth = LBLibrarie->width();
    f.listeLeft = LBListe->x();
    f.zoneHeight = CZoneRecherche->height();
    f.statusBarTop = StatusBar->y();
    f.statusBarHeight = StatusBar->height();
    f.zone = CZoneRecherche->geometry();
    f.splitterV = imSplitterV->geometry();
    f.splitterH = imSplitterH->geometry();
    return f;
}

void Window1::appliquerDisposition(bool horizontal)
{
    const cvxPaneLayout::Frame f = frameOf(mForm);
    const cvxPaneLayout::Arrangement a = horizontal ? cvxPaneLayout::Horizontal(f) : cvxPaneLayout::Vertical(f);
    put(CZoneRecherche, a.zone, a.zoneLocks);
    put(LBListe, a.liste, a.listeLocks);
    imSplitter* shown = horizontal ? imSplitterH : imSplitterV;
    imSplitter* hidden = horizontal ? imSplitterV : imSplitterH;
    hidden->setVisible(false);
    cvxAnchors::setGeometry(shown, a.splitter);
    shown->setVisible(true);
    put(HTMLViewerDetail, a.detail, a.detailLocks);
}

void Window1::SwitcherOrientation(const QString& orientation)
{
    const bool horizontal = cvxPaneLayout::IsHorizontal(orientation);
    sensVue = horizontal ? MPrefsListe::kHorizontal : MPrefsListe::kVertical;
    appliquerDisposition(horizontal);
    poserSeparation();
    Commun::gPositionFenetrePrincipale_splitterListeH = imSplitterH->y();
    Commun::gPositionFenetrePrincipale_splitterListeV = imSplitterV->x();
}

void Window1::poserSeparation()
{
    if (sensVue == MPrefsListe::kHorizontal) {
        const qint64 d = Commun::gPositionFenetrePrincipale_splitterListeH - imSplitterH->y();
        if (d != 0)
            imSplitterH->MoveSplitter(0, d);
    } else {
        const qint64 d = Commun::gPositionFenetrePrincipale_splitterListeV - imSplitterV->x();
        if (d != 0)
            imSplitterV->MoveSplitter(d, 0);
    }
}

void Window1::SCOrientation_Action(int index)
{
    const bool horizontal = index == 0;
    sensVue = horizontal ? MPrefsListe::kHorizontal : MPrefsListe::kVertical;
    appliquerDisposition(horizontal);
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kOrientation, sensVue);
    cvxError error;
    if (!MPrefsListe::PrefsListeWrite(&error))
        MErreurs::Afficher(error);
    LBListe->scrollToTop();
}

void Window1::repeindreDetail()
{
    HTMLViewerDetail->setVisible(false);
    HTMLViewerDetail->repaint();
    HTMLViewerDetail->setVisible(true);
}

// Keeps the panes fitted to a new window size; floor is the least left of the vertical splitter.
void Window1::ajusterPanneaux(int floor)
{
    const int height = mForm->height();
    if (sensVue == MPrefsListe::kHorizontal) {
        const int d = cvxPaneLayout::SplitterFollowsHeight(height, int(lastH), imSplitterH->y());
        if (d != 0)
            imSplitterH->MoveSplitter(0, d);
        const cvxPaneLayout::Frame f = frameOf(mForm);
        cvxAnchors::setGeometry(HTMLViewerDetail,
                                cvxPaneLayout::DetailBelow(f, LBListe->geometry(), HTMLViewerDetail->geometry()));
    } else if (sensVue == MPrefsListe::kVertical) {
        // Set directly, not moved: the settings below fit the list and the detail view to it.
        if (imSplitterV->x() < floor)
            cvxAnchors::setGeometry(imSplitterV, imSplitterV->geometry().translated(floor - imSplitterV->x(), 0));
        const auto fit = cvxPaneLayout::FitBeside(frameOf(mForm), LBListe->geometry(), HTMLViewerDetail->geometry(),
                                                  imSplitterV->geometry());
        cvxAnchors::setGeometry(LBListe, fit.liste);
        cvxAnchors::setGeometry(CZoneRecherche, fit.zone);
        cvxAnchors::setGeometry(HTMLViewerDetail, fit.detail);
    }
    lastH = height;
}

void Window1::Event_Resizing()
{
    repeindreDetail();
    ajusterPanneaux(cvxPaneLayout::kLiveFloor);
}

void Window1::Event_Resized()
{
    ajusterPanneaux(cvxPaneLayout::kEndFloor);
    repeindreDetail();
}

void Window1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    poserCadreEnAttente();
    // Before the open event has laid the panes out, the form's anchors alone place them.
    if (!mOuverte)
        return;
    // The split was placed in the window before the window manager framed it; the frame's widths
    // came off the inner size since, and the anchors moved the split by as much.
    if (mTailleAvecCadre && size() == *mTailleAvecCadre) {
        mTailleAvecCadre.reset();
        poserSeparation();
    }
    Event_Resizing();
    if (!mFinRedimensionnement) {
        mFinRedimensionnement = new QTimer(this);
        mFinRedimensionnement->setSingleShot(true);
        mFinRedimensionnement->setInterval(kFinRedimensionnementMs);
        connect(mFinRedimensionnement, &QTimer::timeout, this, &Window1::Event_Resized);
    }
    mFinRedimensionnement->start();
}

// Splitters -----------------------------------------------------------------------------------------

void Window1::imSplitterV_MouseUp(int, int)
{
    Commun::gPositionFenetrePrincipale_splitterListeV = imSplitterV->x();
    Commun::gColonneListe = LBListe->LargeursColonnes();
    ecrirePositions();
}

void Window1::imSplitterH_MouseUp(int, int)
{
    Commun::gPositionFenetrePrincipale_splitterListeH = imSplitterH->y();
    Commun::gColonneListe = LBListe->LargeursColonnes();
    ecrirePositions();
}

// List mode and counters ----------------------------------------------------------------------------

void Window1::SwitcherModeListe(bool compteursSeuls)
{
    if (!compteursSeuls) {
        LBListe->setFocus();
        Commun::gModeAffichage = QLatin1String(Commun::kModeListe);
        const QModelIndexList rows = LBListe->selectionModel()->selectedRows();
        if (!rows.isEmpty()) {
            QModelIndex first = rows.first();
            for (const QModelIndex& i : rows)
                if (i.row() < first.row())
                    first = i;
            LBListe->scrollTo(first, QAbstractItemView::PositionAtTop);
        }
    }
    // A film count that failed is unknown, never 0.
    StatusBar->setCenterMessage(
        Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtatListe(), QString::number(LBListe->model()->rowCount()),
                                 Commun::gNbDVDBase < 0 ? QStringLiteral("?") : QString::number(Commun::gNbDVDBase),
                                 QString::number(selectedCount(LBListe))));
}

// Donation and preferences buttons, status bar ------------------------------------------------------

bool Window1::CPaypal_MouseDown(int, int)
{
    cvxBrowser::openUrl(cvxDonationPage::ForLanguage(Commun::kLangueInterface()));
    CPaypal->setBackdrop(cvxPictures::TB_Donation());
    return false;
}

bool Window1::CPreferences_MouseDown(int, int)
{
    Services().OpenPreferences(this, cvxAppServices::PreferencesPage::Whole);
    CPreferences->setBackdrop(cvxPictures::TB_Settings());
    return false;
}

void Window1::StatusBar_Open()
{
    if (MPref2::PreferencesIsLocalMode())
        StatusBar->setRightMessage(lsCommuns::kModeLocal());
}

void Window1::Timer1_Action() {}
