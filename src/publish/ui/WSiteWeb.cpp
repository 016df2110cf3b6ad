/*
 * Lets the user edit the settings of a PHP film site in a modal window and hands the result back
 * to the caller. EditerSite loads a template into leSite, copies it to the controls through a
 * cvxSiteEditorForm, blocks in exec() and returns leSite by value. Edits stay in the controls
 * until EnregistrerReglages moves them to leSite, on OK or when a template is saved; a picked
 * header image goes there at once. Control signals set Changed, which decides whether leaving a
 * template asks to save. An editor serves one run: after it, Instance makes another.
 */
#include "WSiteWeb.h"
#include "cvxAppServices.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "FileTypes.h"
#include "MPref2.h"
#include "cvxAnchors.h"
#include "cvxDownArrow.h"
#include "cvxListSeparatorDelegate.h"
#include "cvxPicture.h"
#include "cvxPictures.h"
#include "cvxPosterCodec.h"
#include "cvxSiteEditorList.h"
#include "cvxSiteEditorRules.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPublication.h"
#include "wAjouterTemplate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace cvxSiteEditorRules;

namespace {

// A QPointer, so it turns null by itself if the window is destroyed by another route, such as the
// deletion of its parent; Instance can then test it without touching freed memory.
QPointer<WSiteWeb> s_instance;

// Internal tags that choixMenu compares, kept apart from the captions, which come from the text
// tables. Template entries carry an empty tag instead, so a template whose name equals one of
// these strings is still not taken for a command.
const QString kTagDefaut = QStringLiteral("Défaut");
const QString kTagEnregistrer = QStringLiteral("Enregistrer ce modèle");
const QString kTagGerer = QStringLiteral("Gérer les modèles");

} // namespace

WSiteWeb* WSiteWeb::Instance(QWidget* parent)
{
    // An editor is handed out again only while it has neither started nor ended its run. A request
    // made during a run gets a second window and moves s_instance to it; the first one finishes by
    // itself, and EditerSite checks the pointer before clearing it.
    if (s_instance && !s_instance->m_running && !s_instance->m_closing)
        return s_instance;
    s_instance = new WSiteWeb(parent);
    return s_instance;
}

WSiteWeb::WSiteWeb(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WSiteWeb"));
    setWindowTitle(lsSiteWeb::kParametrageDuSite());
    // A sheet without title-bar buttons: only OK and Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(701, 750);
    setModal(true);
    // The three steps must keep this order: the second puts controls in boxes and pages made by
    // the first, and the third puts the link buttons in GBLiens from the second and sets the tab
    // order across all of them.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    // Signals are connected before the lists are filled, so filling them already sets Changed.
    // That does no harm because EditerSite clears the flag just before the window is shown.
    connectEvents();
    PMDernieresEntrees_Open();
    PMNbFilmsParPage_Open();
    PMSecondeColonne_Open();
    CImageHautDePage_Open();
    EFCopyright_Open();
    LBLibelles_Open();
    LBLiens_Open();
    PMThemes_Open();
    Event_Open();
}

WSiteWeb::~WSiteWeb() = default;

// Positions count from the window's corner, even for nested controls. The label at 53,150 inside
// the group at 33,121 therefore sits 20 to the right and 29 down within that group. To move a
// group, shift the numbers of its contents as well.
void WSiteWeb::place(QWidget* control, QWidget* container, int left, int top, int width, int height)
{
    // The helpers below make widgets without a parent; this call gives them one, and with it their
    // owner, so Qt deletes them along with the window. It comes before the placement, which needs
    // to know the container.
    control->setParent(container);
    cvxAnchors::placeInWindow(control, {left, top, width, height}, {cvxAnchors::LockLeft, cvxAnchors::LockTop});
}

namespace {

// The object name is more than a label for debugging: applyOptionRule finds controls by it through
// findChild. The string passed to this and the following helpers must stay equal to the one used
// in OptionRules().
QLabel* label(const QString& text, const char* name)
{
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QCheckBox* checkBox(const QString& text, bool checked, const char* name)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    return c;
}

QGroupBox* group(const QString& title, const char* name)
{
    auto* g = new QGroupBox(title);
    g->setObjectName(QLatin1String(name));
    return g;
}

QComboBox* popup(const char* name)
{
    auto* m = new QComboBox;
    m->setObjectName(QLatin1String(name));
    return m;
}

template <class T> T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QPlainTextEdit* codeArea(const char* name)
{
    auto* a = named(new QPlainTextEdit, name);
    // Tab moves on to the next control as in the one-line fields, so a tab character can't be
    // typed into the custom code, though it can be pasted.
    a->setTabChangesFocus(true);
    a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return a;
}

} // namespace

void WSiteWeb::_CreateControls0()
{
    PBOK = named(new QPushButton(lsCommuns::kOK()), "PBOK");
    place(PBOK, this, 601, 709, 80, 20);
    // The other push buttons on this window turn autoDefault off, so having the focus doesn't make
    // them the default and Return keeps meaning OK.
    PBOK->setDefault(true);
    PBAnnuler = named(new QPushButton(lsCommuns::kAnnuler()), "PBAnnuler");
    place(PBAnnuler, this, 499, 710, 90, 20);
    PBAnnuler->setAutoDefault(false);
    TabPanel1 = named(new QTabWidget, "TabPanel1");
    place(TabPanel1, this, 19, 87, 661, 610);
    auto* page1 = named(new QWidget, "TabPanel1Page1");
    auto* page2 = named(new QWidget, "TabPanel1Page2");
    TabPanel1->addTab(page1, lsPublication::kParametresGeneraux());
    TabPanel1->addTab(page2, lsSiteWeb::kParametresComplementaires());

    GBParametresGeneraux = group(lsPublication::kParametresGeneraux(), "GBParametresGeneraux");
    place(GBParametresGeneraux, page1, 33, 121, 635, 87);
    STTitreDeLaFenetre = label(lsSiteWeb::kTitreDeLaFenetre(), "STTitreDeLaFenetre");
    place(STTitreDeLaFenetre, GBParametresGeneraux, 53, 150, 159, 20);
    STNomDeLaPageIndex = label(lsSiteWeb::kPageDIndex(), "STNomDeLaPageIndex");
    place(STNomDeLaPageIndex, GBParametresGeneraux, 53, 178, 159, 20);
    EFTitreFenetre = named(new cvxTextField, "EFTitreFenetre");
    EFTitreFenetre->setText(QStringLiteral("Cinovaxel"));
    place(EFTitreFenetre, GBParametresGeneraux, 232, 149, 416, 22);
    RBPHPIndex = named(new QRadioButton(QStringLiteral("index.php")), "RBPHPIndex");
    RBPHPIndex->setChecked(true);
    place(RBPHPIndex, GBParametresGeneraux, 232, 178, 100, 20);
    RBPHPListe = named(new QRadioButton(QStringLiteral("cinovaxel_liste.php")), "RBPHPListe");
    place(RBPHPListe, GBParametresGeneraux, 353, 178, 186, 20);

    GBPageDeListe = group(lsPublication::kPageDeListe(), "GBPageDeListe");
    place(GBPageDeListe, page1, 33, 328, 635, 157);
    STDernieresEntrees = label(lsCommuns::kAfficher(), "STDernieresEntrees");
    place(STDernieresEntrees, GBPageDeListe, 230, 359, 63, 20);
    CBAfficherPrets = checkBox(lsSiteWeb::kAfficherLesPretsEnCours(), true, "CBAfficherPrets");
    place(CBAfficherPrets, GBPageDeListe, 420, 358, 232, 20);
    CBAfficherFilmsVus = checkBox(lsSiteWeb::kAfficherLesFilmsNonVisionnes(), true, "CBAfficherFilmsVus");
    place(CBAfficherFilmsVus, GBPageDeListe, 420, 382, 232, 20);
    PMDernieresEntrees = popup("PMDernieresEntrees");
    place(PMDernieresEntrees, GBPageDeListe, 305, 358, 80, 20);
    STNbFilmParPage = label(lsPublication::kNombreDeFilmsParPage(), "STNbFilmParPage");
    place(STNbFilmParPage, GBPageDeListe, 135, 392, 158, 20);
    PMNbFilmsParPage = popup("PMNbFilmsParPage");
    place(PMNbFilmsParPage, GBPageDeListe, 305, 391, 80, 20);
    CBPaginer = checkBox(lsPublication::kPaginer(), true, "CBPaginer");
    place(CBPaginer, GBPageDeListe, 47, 392, 76, 20);
    CBDernieresEntrees = checkBox(lsSiteWeb::kDernieresEntrees(), true, "CBDernieresEntrees");
    place(CBDernieresEntrees, GBPageDeListe, 47, 359, 174, 20);
    CBListeCodePerso2 = checkBox(lsSiteWeb::kCodePerso2(), false, "CBListeCodePerso2");
    place(CBListeCodePerso2, GBPageDeListe, 420, 453, 137, 20);
    CBListeCodePerso1 = checkBox(lsSiteWeb::kCodePerso1(), false, "CBListeCodePerso1");
    place(CBListeCodePerso1, GBPageDeListe, 420, 430, 137, 20);
    STSecondeColonne = label(lsCommuns::k2ndColonne(), "STSecondeColonne");
    place(STSecondeColonne, GBPageDeListe, 47, 425, 120, 20);
    PMSecondeColonne = popup("PMSecondeColonne");
    place(PMSecondeColonne, GBPageDeListe, 185, 424, 200, 20);
    CBDatePublication = checkBox(lsSiteWeb::kAfficherLaDateDePublication(), true, "CBDatePublication");
    place(CBDatePublication, GBPageDeListe, 47, 453, 232, 20);
    CBListeLiens = checkBox(lsSiteWeb::kLiens(), false, "CBListeLiens");
    place(CBListeLiens, GBPageDeListe, 420, 406, 137, 20);

    GBPageDeDetail = group(lsPublication::kPageDeDetail(), "GBPageDeDetail");
    place(GBPageDeDetail, page1, 33, 490, 635, 106);
    CBAfficherCommentaires = checkBox(lsSiteWeb::kAfficherLesCommentaires(), true, "CBAfficherCommentaires");
    place(CBAfficherCommentaires, GBPageDeDetail, 47, 539, 232, 20);
    CBAfficherBonus = checkBox(lsSiteWeb::kAfficherLesBonus(), true, "CBAfficherBonus");
    place(CBAfficherBonus, GBPageDeDetail, 47, 515, 232, 20);
    CBDetailLiens = checkBox(lsSiteWeb::kLiens(), false, "CBDetailLiens");
    place(CBDetailLiens, GBPageDeDetail, 420, 515, 137, 20);
    CBDetailCodePerso2 = checkBox(lsSiteWeb::kCodePerso2(), false, "CBDetailCodePerso2");
    place(CBDetailCodePerso2, GBPageDeDetail, 420, 563, 137, 20);
    CBDetailCodePerso1 = checkBox(lsSiteWeb::kCodePerso1(), false, "CBDetailCodePerso1");
    place(CBDetailCodePerso1, GBPageDeDetail, 420, 539, 137, 20);
}

void WSiteWeb::_CreateControls1()
{
    // The pages were local to _CreateControls0, so they are fetched again by index: 0 holds the
    // general settings, 1 the additional ones. PBOK_Action also relies on index 1 when it shows a
    // link. Adding a tab in front of them would break both.
    QWidget* page1 = TabPanel1->widget(0);
    QWidget* page2 = TabPanel1->widget(1);
    CBAfficherInformationsSupport =
        checkBox(lsPublication::kAfficherLesInformationsSupport(), true, "CBAfficherInformationsSupport");
    place(CBAfficherInformationsSupport, GBPageDeDetail, 47, 563, 280, 20);

    GBHautDePage = group(lsPublication::kHautDePage(), "GBHautDePage");
    place(GBHautDePage, page1, 33, 214, 635, 109);
    CImageHautDePage = named(new cvxPicture, "CImageHautDePage");
    CImageHautDePage->setHasBorder(false);
    CImageHautDePage->setHasBackground(false);
    CImageHautDePage->Reflection = false;
    CImageHautDePage->ReflectionPercentage = 0;
    CImageHautDePage->StartingOpacity = 0;
    CImageHautDePage->setFocusPolicy(Qt::NoFocus);
    place(CImageHautDePage, GBHautDePage, 236, 237, 307, 46);
    PBModifierImage = named(new QPushButton(lsCommuns::kFichier()), "PBModifierImage");
    PBModifierImage->setAutoDefault(false);
    place(PBModifierImage, GBHautDePage, 555, 251, 93, 20);
    RBHautDePageImage = named(new QRadioButton(lsSiteWeb::kImage()), "RBHautDePageImage");
    RBHautDePageImage->setChecked(true);
    place(RBHautDePageImage, GBHautDePage, 80, 250, 125, 20);
    RBHautDePageTitre = named(new QRadioButton(lsSiteWeb::kTitreHautDePage()), "RBHautDePageTitre");
    place(RBHautDePageTitre, GBHautDePage, 80, 290, 125, 20);
    EFTitreHautDePage = named(new cvxTextField, "EFTitreHautDePage");
    EFTitreHautDePage->setText(QStringLiteral("Cinovaxel"));
    // Set by hand to match RBHautDePageImage, which starts checked. The option rule runs on a
    // toggled signal, and none comes while the radio button keeps its first state.
    EFTitreHautDePage->setEnabled(false);
    place(EFTitreHautDePage, GBHautDePage, 236, 290, 416, 22);

    GBCodePerso1 = group(lsSiteWeb::kCodePerso1(), "GBCodePerso1");
    place(GBCodePerso1, page2, 39, 270, 621, 135);
    EFCodePerso1 = codeArea("EFCodePerso1");
    place(EFCodePerso1, GBCodePerso1, 78, 324, 534, 70);
    STTitreCodePerso1 = label(lsPublication::kTitreDuBloc(), "STTitreCodePerso1");
    place(STTitreCodePerso1, GBCodePerso1, 68, 296, 157, 20);
    EFTitreCodePerso1 = named(new QLineEdit(QStringLiteral("Code perso 1")), "EFTitreCodePerso1");
    place(EFTitreCodePerso1, GBCodePerso1, 237, 295, 375, 22);
    GBCodePerso2 = group(lsSiteWeb::kCodePerso2(), "GBCodePerso2");
    place(GBCodePerso2, page2, 39, 409, 621, 135);
    EFCodePerso2 = codeArea("EFCodePerso2");
    place(EFCodePerso2, GBCodePerso2, 78, 462, 534, 70);
    EFTitreCodePerso2 = named(new QLineEdit(QStringLiteral("Code perso 2")), "EFTitreCodePerso2");
    place(EFTitreCodePerso2, GBCodePerso2, 237, 434, 375, 22);
    STTitreCodePerso2 = label(lsPublication::kTitreDuBloc(), "STTitreCodePerso2");
    place(STTitreCodePerso2, GBCodePerso2, 68, 435, 157, 20);

    GBPiedDePage = group(lsPublication::kPiedDePage(), "GBPiedDePage");
    place(GBPiedDePage, page1, 33, 601, 635, 88);
    EFCopyright = named(new cvxTextField, "EFCopyright");
    place(EFCopyright, GBPiedDePage, 204, 627, 444, 22);
    STCopyright = label(lsPublication::kCopyright(), "STCopyright");
    place(STCopyright, GBPiedDePage, 126, 628, 66, 20);
    EFMailNom = named(new cvxTextField, "EFMailNom");
    place(EFMailNom, GBPiedDePage, 204, 656, 139, 22);
    STMail = label(lsSiteWeb::kNom(), "STMail");
    place(STMail, GBPiedDePage, 126, 657, 66, 20);
    EFMailAdresse = named(new cvxTextField, "EFMailAdresse");
    place(EFMailAdresse, GBPiedDePage, 451, 657, 197, 22);
    CBCopyright = checkBox(lsCommuns::kAfficher(), true, "CBCopyright");
    place(CBCopyright, GBPiedDePage, 47, 628, 75, 20);
    CBMail = checkBox(lsCommuns::kAfficher(), true, "CBMail");
    place(CBMail, GBPiedDePage, 47, 657, 75, 20);
    STMail1 = label(lsSiteWeb::kMail(), "STMail1");
    place(STMail1, GBPiedDePage, 355, 657, 84, 20);

    GBLibelles = group(lsPublication::kLibelles(), "GBLibelles");
    place(GBLibelles, page2, 39, 545, 621, 145);
    LBLibelles = named(new cvxSiteEditorList, "LBLibelles");
    LBLibelles->setColumnCount(2);
    // Column 0 shows the label's original text and can't be edited; column 1 holds the
    // replacement, and readForm takes the text from there. Rows can't be moved, because writeForm
    // fills them by position.
    LBLibelles->setEditableColumns({1});
    LBLibelles->setRowsMovable(false);
    // setItemDelegate doesn't take ownership, so the list is given as the delegate's parent and
    // deletes it. The same holds for LBLiens below.
    LBLibelles->setItemDelegate(new cvxListSeparatorDelegate(LBLibelles));
    LBLibelles->header()->resizeSection(0, 266);
    LBLibelles->header()->resizeSection(1, 266);
    place(LBLibelles, GBLibelles, 78, 571, 532, 106);

    GBLiens = group(lsSiteWeb::kLiens(), "GBLiens");
    place(GBLiens, page2, 39, 121, 621, 149);
    LBLiens = named(new cvxSiteEditorList, "LBLiens");
    LBLiens->setColumnCount(3);
    // Column 0 is a narrow column for the drag icon, column 1 the name and column 2 the address.
    // Rows can be dragged, and the order on screen is the order in which readForm collects the
    // links.
    LBLiens->setEditableColumns({1, 2});
    LBLiens->setRowsMovable(true);
    LBLiens->setItemDelegate(new cvxListSeparatorDelegate(LBLiens));
    LBLiens->header()->resizeSection(0, 30);
    LBLiens->header()->resizeSection(1, 252);
    LBLiens->header()->resizeSection(2, 252);
    place(LBLiens, GBLiens, 78, 174, 534, 87);
    STTitreLiens = label(lsPublication::kTitreDuBloc(), "STTitreLiens");
    place(STTitreLiens, GBLiens, 68, 148, 157, 20);
    EFTitreSiteFavoris = named(new QLineEdit(QStringLiteral("Mes sites favoris")), "EFTitreSiteFavoris");
    place(EFTitreSiteFavoris, GBLiens, 237, 147, 375, 22);
}

void WSiteWeb::_CreateControls2()
{
    PBAjouterLien = named(new QPushButton(QStringLiteral("+")), "PBAjouterLien");
    PBAjouterLien->setAutoDefault(false);
    place(PBAjouterLien, GBLiens, 622, 195, 27, 20);
    BBSupprimerLien = named(new QPushButton(QStringLiteral("-")), "BBSupprimerLien");
    BBSupprimerLien->setAutoDefault(false);
    // Starts disabled because nothing is selected yet; LBLiens_Change keeps it in step with the
    // selection from then on.
    BBSupprimerLien->setEnabled(false);
    place(BBSupprimerLien, GBLiens, 622, 218, 27, 20);
    CTitreFenetre = named(new cvxTopTitle, "CTitreFenetre");
    CTitreFenetre->setCaption(lsSiteWeb::kParametrageDuSite());
    CTitreFenetre->setTextColor(Qt::white);
    CTitreFenetre->setFocusPolicy(Qt::NoFocus);
    place(CTitreFenetre, this, 0, 0, 701, 45);
    STModele = label(cvxTexts::lookup("lsImpression.kModele", "Template"), "STModele");
    place(STModele, this, 353, 57, 106, 20);
    PMThemes = named(new QPushButton(QStringLiteral("Untitled")), "PMThemes");
    PMThemes->setAutoDefault(false);
    place(PMThemes, this, 471, 57, 211, 20);
    DownArrowModele = cvxDownArrow::over(PMThemes, "DownArrowModele");

    // The radio pairs share their group box; a button group keeps each pair one choice.
    auto* pages = new QButtonGroup(this);
    // writeForm depends on this exclusivity: it only checks the wanted button of a pair and leaves
    // it to the group to uncheck the other.
    pages->addButton(RBPHPIndex);
    pages->addButton(RBPHPListe);
    auto* header = new QButtonGroup(this);
    header->addButton(RBHautDePageImage);
    header->addButton(RBHautDePageTitre);

    // Keyboard order: the template bar, the tab pages, Cancel and OK.
    const QList<QWidget*> order = {PMThemes,
                                   TabPanel1,
                                   EFTitreFenetre,
                                   RBPHPIndex,
                                   RBPHPListe,
                                   RBHautDePageImage,
                                   RBHautDePageTitre,
                                   PBModifierImage,
                                   EFTitreHautDePage,
                                   CBAfficherPrets,
                                   CBAfficherFilmsVus,
                                   PMDernieresEntrees,
                                   PMNbFilmsParPage,
                                   CBPaginer,
                                   CBDernieresEntrees,
                                   CBListeCodePerso2,
                                   CBListeCodePerso1,
                                   PMSecondeColonne,
                                   CBDatePublication,
                                   CBListeLiens,
                                   CBAfficherCommentaires,
                                   CBAfficherBonus,
                                   CBDetailLiens,
                                   CBDetailCodePerso2,
                                   CBDetailCodePerso1,
                                   CBAfficherInformationsSupport,
                                   CBCopyright,
                                   EFCopyright,
                                   CBMail,
                                   EFMailNom,
                                   EFMailAdresse,
                                   EFTitreSiteFavoris,
                                   LBLiens,
                                   PBAjouterLien,
                                   BBSupprimerLien,
                                   EFTitreCodePerso1,
                                   EFCodePerso1,
                                   EFTitreCodePerso2,
                                   EFCodePerso2,
                                   LBLibelles,
                                   PBAnnuler,
                                   PBOK};
    // Links each widget to the one before it, so the list above is the whole chain; a new control
    // has to be inserted there to get its place. setTabOrder needs both widgets in the same
    // window, which is why this runs after every control has been placed.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void WSiteWeb::connectEvents()
{
    connect(PBOK, &QPushButton::clicked, this, &WSiteWeb::PBOK_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WSiteWeb::PBAnnuler_Action);
    // The casts give the braced list a single element type. Without them the mix of cvxTextField
    // and QLineEdit pointers could not be deduced for the loop.
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(EFTitreFenetre), static_cast<QLineEdit*>(EFTitreHautDePage), EFTitreCodePerso1,
          EFTitreCodePerso2, static_cast<QLineEdit*>(EFCopyright), static_cast<QLineEdit*>(EFMailNom),
          static_cast<QLineEdit*>(EFMailAdresse), EFTitreSiteFavoris})
        connect(field, &QLineEdit::textChanged, this, &WSiteWeb::ChangementEffectue);
    for (QPlainTextEdit* area : {EFCodePerso1, EFCodePerso2})
        connect(area, &QPlainTextEdit::textChanged, this, &WSiteWeb::ChangementEffectue);
    // CBPaginer, CBDernieresEntrees, CBCopyright, CBMail and the two header radio buttons are
    // absent on purpose of this list: their own handlers, connected below, set Changed through
    // applyOptionRule.
    for (QAbstractButton* box :
         {static_cast<QAbstractButton*>(RBPHPIndex), static_cast<QAbstractButton*>(RBPHPListe),
          static_cast<QAbstractButton*>(CBAfficherPrets), static_cast<QAbstractButton*>(CBAfficherFilmsVus),
          static_cast<QAbstractButton*>(CBListeCodePerso2), static_cast<QAbstractButton*>(CBListeCodePerso1),
          static_cast<QAbstractButton*>(CBDatePublication), static_cast<QAbstractButton*>(CBListeLiens),
          static_cast<QAbstractButton*>(CBAfficherCommentaires), static_cast<QAbstractButton*>(CBAfficherBonus),
          static_cast<QAbstractButton*>(CBDetailLiens), static_cast<QAbstractButton*>(CBDetailCodePerso2),
          static_cast<QAbstractButton*>(CBDetailCodePerso1),
          static_cast<QAbstractButton*>(CBAfficherInformationsSupport)})
        connect(box, &QAbstractButton::toggled, this, &WSiteWeb::ChangementEffectue);
    for (QComboBox* menu : {PMDernieresEntrees, PMNbFilmsParPage, PMSecondeColonne})
        connect(menu, &QComboBox::currentIndexChanged, this, &WSiteWeb::ChangementEffectue);
    connect(CBPaginer, &QCheckBox::toggled, this, &WSiteWeb::CBPaginer_Action);
    connect(CBDernieresEntrees, &QCheckBox::toggled, this, &WSiteWeb::CBDernieresEntrees_Action);
    connect(CBCopyright, &QCheckBox::toggled, this, &WSiteWeb::CBCopyright_Action);
    connect(CBMail, &QCheckBox::toggled, this, &WSiteWeb::CBMail_Action);
    // One click in this pair toggles both buttons, one off and one on, so both handlers run and
    // each applies the rules filed under its own name.
    connect(RBHautDePageImage, &QRadioButton::toggled, this, &WSiteWeb::RBHautDePageImage_Action);
    connect(RBHautDePageTitre, &QRadioButton::toggled, this, &WSiteWeb::RBHautDePageTitre_Action);
    connect(PBModifierImage, &QPushButton::clicked, this, &WSiteWeb::PBModifierImage_Action);
    connect(LBLibelles, &cvxSiteEditorList::CellTextChange, this, &WSiteWeb::LBLibelles_CellTextChange);
    connect(LBLiens, &cvxSiteEditorList::CellTextChange, this, &WSiteWeb::LBLiens_CellTextChange);
    connect(LBLiens, &QTreeWidget::itemSelectionChanged, this, &WSiteWeb::LBLiens_Change);
    connect(PBAjouterLien, &QPushButton::clicked, this, &WSiteWeb::PBAjouterLien_Action);
    connect(BBSupprimerLien, &QPushButton::clicked, this, &WSiteWeb::BBSupprimerLien_Action);
    connect(PMThemes, &QPushButton::clicked, this, &WSiteWeb::PMThemes_Action);
}

void WSiteWeb::Event_Open()
{
    InitMenuThemes();
    imageHaut = cvxPictures::logo_cinovaxel_2013().toImage();
    // Makes one row per label, with the same text in both columns and the key as the row's tag.
    // Later loads change column 1 alone, so column 0 goes on showing which label is meant, and the
    // tag lets readForm pair the edited text with its key.
    for (const auto& [key, text] : leSite.Libelles.entries()) {
        QTreeWidgetItem* row = LBLibelles->AddRow({text, text});
        cvxSiteEditorList::SetRowTag(row, key);
    }
    NomModele = lsCommuns::kDefaut();
}

// Entry, OK and Cancel ---------------------------------------------------------------------------

SiteWebClass WSiteWeb::EditerSite(const QString& nom, bool sansGestion, bool menuBloque)
{
    // Three names start out equal and then part. NomModele follows the menu and the saves, while
    // NomModeleSource stays on the template the caller asked for, so that Cancel can return to it.
    leSite.NomModele = nom;
    NomModele = nom;
    NomModeleSource = nom;
    // The default template isn't read from the template folder: leSite already holds its values
    // from construction, and an editor isn't run twice.
    if (!IsDefault(nom))
        cvxSiteEditorRules::LireModele(leSite, MPref2::PreferencesGetThemeFolder(), nom);
    InitialiserValeurs();
    PMThemes->setEnabled(!menuBloque);
    // Read by PMThemes_Action, which leaves out the entry for managing templates when it is false.
    bGererModele = !sansGestion;
    // Filling the controls has fired their change signals, so the flag is cleared before the user
    // can act.
    Changed = false;
    m_running = true;
    // With a parent, only that window and its ancestors are blocked; without one, the
    // application-wide modality set in the constructor stays.
    if (parentWidget() != nullptr)
        setWindowModality(Qt::WindowModal);
    exec();
    m_running = false;
    // Copied out while the window still exists. The caller gets a site after Cancel too, namely
    // the starting template that PBAnnuler_Action has put back, so the value alone doesn't tell OK
    // from Cancel.
    SiteWebClass result = leSite;
    // A closed editor is never used again.
    if (s_instance == this)
        s_instance = nullptr;
    // Deletion waits for the event loop, because this method is still running on the object.
    deleteLater();
    return result;
}

void WSiteWeb::PBOK_Action()
{
    // Link names must be unique; addresses are not compared. LienEnDouble gives the row of a
    // repeated name, or a negative number when there is none.
    QStringList noms;
    for (int i = 0; i < LBLiens->topLevelItemCount(); ++i)
        noms.append(LBLiens->Cell(i, 1));
    const int doublon = LienEnDouble(noms);
    if (doublon >= 0) {
        // The links are on the second tab, which has to be in front before the list can take the
        // focus and open its cell editor. The window stays open until the name is changed.
        TabPanel1->setCurrentIndex(1);
        Commun::AlertBox(lsPublication::kLabelDejaUtilise(), this);
        LBLiens->setFocus();
        QTreeWidgetItem* row = LBLiens->topLevelItem(doublon);
        LBLiens->setCurrentItem(row, 1);
        LBLiens->editItem(row, 1);
        return;
    }
    // Done before the question below, so leSite carries the edits whatever the answer. Declining
    // to save leaves the template's files as they were, but the caller still receives the edited
    // settings for this run.
    EnregistrerReglages();
    // Read from left to right: unchanged settings ask nothing, a refusal goes on to close, and an
    // accepted save closes if it succeeds. A save that fails or is given up keeps the window open
    // with the edits in it.
    if (Changed && EnregistrementModification() && !EnregistrerModele(NomModele))
        return;
    finir(QDialog::Accepted);
}

void WSiteWeb::PBAnnuler_Action()
{
    // Goes back to the template the editor was opened with, not the one now shown. Opened on "A"
    // and switched to "B" through the menu, Cancel returns the values and the name of "A".
    if (IsDefault(NomModeleSource))
        leSite.Initialiser();
    else
        cvxSiteEditorRules::LireModele(leSite, MPref2::PreferencesGetThemeFolder(), NomModeleSource);
    leSite.NomModele = NomModeleSource;
    finir(QDialog::Rejected);
}

void WSiteWeb::finir(int result)
{
    // Set before done(), so that closeEvent lets the window go if a close event arrives on the
    // way, and Instance stops handing out this editor.
    m_closing = true;
    done(result);
}

void WSiteWeb::reject()
{
    // Escape is the Cancel button.
    PBAnnuler_Action();
}

void WSiteWeb::closeEvent(QCloseEvent* event)
{
    // No close box: OK and Cancel are the only ways out.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void WSiteWeb::ChangementEffectue()
{
    // Also runs when code, not the user, changes a control. Code that fills controls must
    // therefore clear Changed afterwards, as InitialiserValeurs does.
    Changed = true;
}

// True means save. False covers both the button that declines and Escape, and callers take it as
// leave to go on without saving; the question offers no answer that cancels the action behind it.
bool WSiteWeb::EnregistrementModification()
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), lsCommuns::kVousAvezEffectueDesModifications(),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("EnregistrementModification"));
    box.setInformativeText(lsCommuns::kSouhaitezVousEnregistrerCesModifications());
    box.setWindowModality(Qt::WindowModal);
    QPushButton* save = box.addButton(lsCommuns::kEnregistrer(), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(lsCommuns::kNePasEnregistrer(), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(dontSave);
    box.exec();
    return box.clickedButton() == save;
}

// Template values and controls -------------------------------------------------------------------

void WSiteWeb::selectNumber(QComboBox* menu, int fixedRows, qint64 number)
{
    // A value that no row offers gets a row of its own, so that it is kept until the user
    // chooses another.
    while (menu->count() > fixedRows)
        menu->removeItem(menu->count() - 1);
    // Suppose a menu with 5 fixed rows still has a sixth from the previous template. The loop
    // above removes that one; a number found among the first 5 is then selected there, and any
    // other is added at index 5 and selected. One extra row at most is left.
    int row = -1;
    for (int i = 0; i < menu->count() && row < 0; ++i) {
        if (menu->itemData(i).toLongLong() == number)
            row = i;
    }
    if (row < 0) {
        const MenuRow extra = ExtraNumberRow(number);
        menu->addItem(extra.text, extra.tag);
        row = menu->count() - 1;
    }
    menu->setCurrentIndex(row);
}

// Works like selectNumber, but matches the tag without regard to case. After a match, readForm
// returns the row's own tag, so the spelling stored in the template may change in case on the next
// save.
void WSiteWeb::selectColumn(QComboBox* menu, int fixedRows, const QString& column)
{
    while (menu->count() > fixedRows)
        menu->removeItem(menu->count() - 1);
    int row = -1;
    for (int i = 0; i < menu->count() && row < 0; ++i) {
        if (menu->itemData(i).toString().compare(column, Qt::CaseInsensitive) == 0)
            row = i;
    }
    if (row < 0) {
        const MenuRow extra = ExtraColumnRow(column);
        menu->addItem(extra.text, extra.tag);
        row = menu->count() - 1;
    }
    menu->setCurrentIndex(row);
}

cvxSiteEditorForm WSiteWeb::readForm() const
{
    // Gathers the controls into a plain value and changes nothing, neither leSite nor Changed. A
    // setting added to the window needs its line both here and in writeForm, or it won't survive a
    // load followed by a save.
    cvxSiteEditorForm f;
    f.TitreFenetre = EFTitreFenetre->text();
    f.PHPIndex = RBPHPIndex->isChecked();
    f.HautDePageImage = RBHautDePageImage->isChecked();
    f.Image = CImageHautDePage->imageOriginal();
    f.TitreHautDePage = EFTitreHautDePage->text();
    f.DernieresEntrees = CBDernieresEntrees->isChecked();
    // The number comes from the row's tag, not its text, so captions can be translated freely. A
    // row added by selectNumber carries a tag too and reads back like the fixed ones.
    f.DernieresEntreesNombre = PMDernieresEntrees->currentData().toLongLong();
    f.Paginer = CBPaginer->isChecked();
    f.NbFilmsParPage = PMNbFilmsParPage->currentData().toLongLong();
    f.SecondeColonne = PMSecondeColonne->currentData().toString();
    f.DatePublication = CBDatePublication->isChecked();
    f.AfficherPrets = CBAfficherPrets->isChecked();
    f.AfficherFilmsVus = CBAfficherFilmsVus->isChecked();
    f.ListeLiens = CBListeLiens->isChecked();
    f.ListeCodePerso1 = CBListeCodePerso1->isChecked();
    f.ListeCodePerso2 = CBListeCodePerso2->isChecked();
    f.AfficherBonus = CBAfficherBonus->isChecked();
    f.AfficherCommentaires = CBAfficherCommentaires->isChecked();
    f.AfficherInformationsSupport = CBAfficherInformationsSupport->isChecked();
    f.DetailLiens = CBDetailLiens->isChecked();
    f.DetailCodePerso1 = CBDetailCodePerso1->isChecked();
    f.DetailCodePerso2 = CBDetailCodePerso2->isChecked();
    f.Copyright = CBCopyright->isChecked();
    f.CopyrightTexte = EFCopyright->text();
    f.Mail = CBMail->isChecked();
    f.MailNom = EFMailNom->text();
    f.MailAdresse = EFMailAdresse->text();
    f.TitreLiens = EFTitreSiteFavoris->text();
    for (int i = 0; i < LBLiens->topLevelItemCount(); ++i)
        f.Liens.append({LBLiens->Cell(i, 1), LBLiens->Cell(i, 2)});
    f.TitreCodePerso1 = EFTitreCodePerso1->text();
    f.CodePerso1 = EFCodePerso1->toPlainText();
    f.TitreCodePerso2 = EFTitreCodePerso2->text();
    f.CodePerso2 = EFCodePerso2->toPlainText();
    // The key in the row's tag goes along with the text, so Apply needn't rely on row positions.
    for (int i = 0; i < LBLibelles->topLevelItemCount(); ++i)
        f.Libelles.append({cvxSiteEditorList::RowTag(LBLibelles->topLevelItem(i)), LBLibelles->Cell(i, 1)});
    return f;
}

void WSiteWeb::writeForm(const cvxSiteEditorForm& f)
{
    // Setting a control emits its signal when the value really changes, so the option rules rerun
    // here and enable or grey out the dependent fields to suit the new template. Changed ends up
    // set as well; InitialiserValeurs clears it.
    EFTitreFenetre->setText(f.TitreFenetre);
    (f.PHPIndex ? RBPHPIndex : RBPHPListe)->setChecked(true);
    (f.HautDePageImage ? RBHautDePageImage : RBHautDePageTitre)->setChecked(true);
    CImageHautDePage->SetBackdrop(f.Image, false, QString());
    EFTitreHautDePage->setText(f.TitreHautDePage);
    CBDernieresEntrees->setChecked(f.DernieresEntrees);
    // The number of fixed rows is taken from the same table that filled the menu. Rows past that
    // count are treated as leftovers of an earlier template and removed.
    selectNumber(PMDernieresEntrees, int(DernieresEntreesRows().size()), f.DernieresEntreesNombre);
    CBPaginer->setChecked(f.Paginer);
    selectNumber(PMNbFilmsParPage, int(NbFilmsParPageRows().size()), f.NbFilmsParPage);
    selectColumn(PMSecondeColonne, int(SecondeColonneRows().size()), f.SecondeColonne);
    CBDatePublication->setChecked(f.DatePublication);
    CBAfficherPrets->setChecked(f.AfficherPrets);
    CBAfficherFilmsVus->setChecked(f.AfficherFilmsVus);
    CBListeLiens->setChecked(f.ListeLiens);
    CBListeCodePerso1->setChecked(f.ListeCodePerso1);
    CBListeCodePerso2->setChecked(f.ListeCodePerso2);
    CBAfficherBonus->setChecked(f.AfficherBonus);
    CBAfficherCommentaires->setChecked(f.AfficherCommentaires);
    CBAfficherInformationsSupport->setChecked(f.AfficherInformationsSupport);
    CBDetailLiens->setChecked(f.DetailLiens);
    CBDetailCodePerso1->setChecked(f.DetailCodePerso1);
    CBDetailCodePerso2->setChecked(f.DetailCodePerso2);
    CBCopyright->setChecked(f.Copyright);
    EFCopyright->setText(f.CopyrightTexte);
    CBMail->setChecked(f.Mail);
    EFMailNom->setText(f.MailNom);
    EFMailAdresse->setText(f.MailAdresse);
    // AddRow appends, so without this the links of the previous template would remain above the
    // new ones.
    LBLiens->clear();
    EFTitreSiteFavoris->setText(f.TitreLiens);
    for (const auto& [name, address] : f.Liens) {
        QTreeWidgetItem* row = LBLiens->AddRow({QString(), name, address});
        row->setIcon(0, cvxPictures::picto_deplacer());
    }
    EFTitreCodePerso1->setText(f.TitreCodePerso1);
    EFCodePerso1->setPlainText(f.CodePerso1);
    EFTitreCodePerso2->setText(f.TitreCodePerso2);
    EFCodePerso2->setPlainText(f.CodePerso2);
    // Labels go back by position, and the form's list must therefore be in row order, as readForm
    // builds it. The double bound copes with a form that has fewer or more labels than the list:
    // surplus rows keep their text and surplus labels are dropped.
    for (int i = 0; i < LBLibelles->topLevelItemCount() && i < f.Libelles.size(); ++i)
        LBLibelles->topLevelItem(i)->setText(1, f.Libelles.at(i).second);
}

void WSiteWeb::InitialiserValeurs()
{
    // Starting from what the controls show means that a field which Load doesn't set keeps its
    // present value when the form is written back.
    cvxSiteEditorForm form = readForm();
    form.Load(leSite);
    writeForm(form);
    PMThemes->setText(leSite.NomModele);
    // Must come last, since writeForm has just set the flag through the control signals.
    Changed = false;
}

void WSiteWeb::EnregistrerReglages()
{
    readForm().Apply(leSite);
}

// Choices and option rules -----------------------------------------------------------------------

void WSiteWeb::PMDernieresEntrees_Open()
{
    // The menu must hold these rows and no others at this point, because selectNumber takes the
    // size of the same table as the number of rows to keep. The two menus below follow the same
    // rule.
    for (const MenuRow& row : DernieresEntreesRows())
        PMDernieresEntrees->addItem(row.text, row.tag);
    PMDernieresEntrees->setCurrentIndex(kDernieresEntreesFirstRow);
}

void WSiteWeb::PMNbFilmsParPage_Open()
{
    for (const MenuRow& row : NbFilmsParPageRows())
        PMNbFilmsParPage->addItem(row.text, row.tag);
    PMNbFilmsParPage->setCurrentIndex(kNbFilmsParPageFirstRow);
}

void WSiteWeb::PMSecondeColonne_Open()
{
    for (const MenuRow& row : SecondeColonneRows())
        PMSecondeColonne->addItem(row.text, row.tag);
    PMSecondeColonne->setCurrentIndex(kSecondeColonneFirstRow);
}

void WSiteWeb::applyOptionRule(const QString& control)
{
    // Applies each rule filed under this control, so several may share one. If a rule for
    // "CBPaginer" listed a menu under enabledWhenOn, clearing the box would make on false and grey
    // that menu out; a name under enabledWhenOff would become usable at the same moment.
    for (const OptionRule& rule : OptionRules()) {
        if (rule.control != control)
            continue;
        const auto* source = findChild<QAbstractButton*>(control);
        // A control that can't be found counts as off, and names in a rule that match no widget
        // are skipped without a message. A misspelt object name thus shows up only as a field that
        // doesn't react.
        const bool on = source != nullptr && source->isChecked();
        for (const QString& name : rule.enabledWhenOn) {
            if (auto* w = findChild<QWidget*>(name))
                w->setEnabled(on);
        }
        for (const QString& name : rule.enabledWhenOff) {
            if (auto* w = findChild<QWidget*>(name))
                w->setEnabled(!on);
        }
    }
    Changed = true;
}

void WSiteWeb::CBPaginer_Action()
{
    // The string has to match both the object name given at creation and the control name in
    // OptionRules(); the compiler checks neither. The other handlers of this kind work the same
    // way.
    applyOptionRule(QStringLiteral("CBPaginer"));
}

void WSiteWeb::CBDernieresEntrees_Action()
{
    applyOptionRule(QStringLiteral("CBDernieresEntrees"));
}

void WSiteWeb::RBHautDePageImage_Action()
{
    applyOptionRule(QStringLiteral("RBHautDePageImage"));
}

void WSiteWeb::RBHautDePageTitre_Action()
{
    applyOptionRule(QStringLiteral("RBHautDePageTitre"));
}

void WSiteWeb::CBCopyright_Action()
{
    applyOptionRule(QStringLiteral("CBCopyright"));
}

void WSiteWeb::CBMail_Action()
{
    applyOptionRule(QStringLiteral("CBMail"));
}

void WSiteWeb::CImageHautDePage_Open()
{
    CImageHautDePage->SetBackdrop(imageHaut, false, QString());
}

void WSiteWeb::PBModifierImage_Action()
{
    const QString file = Commun::SelectFile(lsSiteWeb::kImage(), FileTypes::png().nameFilter(), this);
    if (file.isEmpty())
        return;
    // Unlike the other settings, the image goes into leSite at once instead of waiting for
    // EnregistrerReglages. The picture control gets the same image, which readForm later reads
    // back from it.
    leSite.HautDePageImage = cvxPosterCodec::Load(file);
    CImageHautDePage->SetBackdrop(leSite.HautDePageImage, false, QString());
    Changed = true;
}

void WSiteWeb::EFCopyright_Open()
{
    EFCopyright->setText(QString::number(QDate::currentDate().year()));
}

// Labels and links -------------------------------------------------------------------------------

void WSiteWeb::LBLibelles_Open()
{
    LBLibelles->setHeaderLabels({lsSiteWeb::kLibelle(), lsCommuns::kTexte()});
}

void WSiteWeb::LBLibelles_CellTextChange(int, int)
{
    Changed = true;
}

void WSiteWeb::LBLiens_Open()
{
    LBLiens->setHeaderLabels({QStringLiteral(" "), lsSiteWeb::kNom(), lsCommuns::kURL()});
}

void WSiteWeb::LBLiens_Change()
{
    BBSupprimerLien->setEnabled(!LBLiens->selectedItems().isEmpty());
}

void WSiteWeb::LBLiens_CellTextChange(int, int)
{
    Changed = true;
}

void WSiteWeb::PBAjouterLien_Action()
{
    // The row starts with a stock name and the beginning of an address, and its name cell opens
    // for editing. Names have to differ when OK is pressed, so two new links can't both keep the
    // stock name.
    QTreeWidgetItem* row = LBLiens->AddRow({QString(), lsPublication::kSiteWeb(), QStringLiteral("https://")});
    row->setIcon(0, cvxPictures::picto_deplacer());
    LBLiens->setCurrentItem(row, 1);
    LBLiens->editItem(row, 1);
    Changed = true;
}

void WSiteWeb::BBSupprimerLien_Action()
{
    const QList<QTreeWidgetItem*> selection = LBLiens->selectedItems();
    if (selection.isEmpty())
        return;
    // Deleting a tree item also takes it out of its list, so no separate removal is needed. One
    // row goes per click, the first of the selection.
    delete selection.constFirst();
    Changed = true;
}

// Template menu and files ------------------------------------------------------------------------

void WSiteWeb::PMThemes_Open()
{
    InitMenuThemes();
}

void WSiteWeb::InitMenuThemes()
{
    // Emptied first, so a failed read leaves no stale names in the menu. An empty optional means
    // that the list could not be read and brings an alert; an empty list simply means there are no
    // templates.
    ListeThemes.clear();
    // The qualifier is required: inside the class, the plain name ListeThemes means the member
    // list and hides the function.
    const std::optional<QStringList> themes =
        cvxSiteEditorRules::ListeThemes(MPref2::PreferencesGetPreferencesFolder());
    if (!themes) {
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), this);
        return;
    }
    ListeThemes = *themes;
}

void WSiteWeb::PMThemes_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuThemes"));
    const QString caption = PMThemes->text();
    // Qt menus take a single & as a shortcut marker, so it is doubled for display. "Noir & Blanc"
    // is passed as "Noir && Blanc", while the "nom" property keeps the real name for choixMenu.
    // The entry that equals the button's caption, whatever its case, gets the check mark.
    auto add = [&menu, &caption](const QString& text, const QVariant& tag) {
        QAction* a = menu.addAction(QString(text).replace(u'&', QStringLiteral("&&")));
        a->setData(tag);
        a->setProperty("nom", text);
        a->setCheckable(true);
        a->setChecked(text.compare(caption, Qt::CaseInsensitive) == 0);
        return a;
    };
    add(lsCommuns::kDefaut(), kTagDefaut);
    menu.addSeparator();
    for (const QString& nom : std::as_const(ListeThemes))
        add(nom, QVariant());
    menu.addSeparator();
    // Unchecked by hand, since this is a command and add() would tick it if a template bore the
    // same name as the entry.
    add(lsCommuns::kEnregistrerCeModele(), kTagEnregistrer)->setChecked(false);
    if (bGererModele) {
        menu.addSeparator();
        QAction* gerer = add(lsCommuns::kGererLesModeles(), kTagGerer);
        gerer->setChecked(false);
        // The preferences' site themes page: there is none to open without the application.
        gerer->setEnabled(cvxAppServices::Registered());
    }
    // The entry the user triggered; closing the menu otherwise chooses nothing.
    QAction* choix = nullptr;
    connect(&menu, &QMenu::triggered, this, [&choix](QAction* a) { choix = a; });
    (void)menu.exec(PMThemes->mapToGlobal(QPoint(0, PMThemes->height())));
    if (choix == nullptr || choix->isSeparator())
        return;
    choixMenu(choix->data().toString(), choix->property("nom").toString());
}

void WSiteWeb::choixMenu(const QString& tag, const QString& text)
{
    // Switching away replaces leSite and the controls, so unsaved edits are offered for saving
    // first. A save that fails or is given up cancels the switch; a refusal drops the edits. The
    // save entry skips the question because it saves anyway.
    if (tag != kTagEnregistrer && Changed && EnregistrementModification() && !EnregistrerModele(NomModele))
        return;
    if (tag == kTagDefaut) {
        leSite.Initialiser();
        InitialiserValeurs();
        NomModele = lsCommuns::kDefaut();
        // Comes after InitialiserValeurs, which writes leSite.NomModele on the button; the reverse
        // order would let that name replace the default caption.
        PMThemes->setText(NomModele);
    } else if (tag == kTagEnregistrer) {
        // An empty name makes EnregistrerModele ask for one, so this entry works as "save as",
        // even on a template that already has a name.
        if (!EnregistrerModele(QString()))
            return;
        if (!NouveauModele.isEmpty()) {
            NomModele = NouveauModele;
            PMThemes->setText(NomModele);
        }
    } else if (tag == kTagGerer) {
        // PMThemes_Action enables this entry only when the application has registered its
        // services. Templates may be added or removed on that page, so the list is read again and
        // the editor goes back to the default template, whichever was shown before.
        Services().OpenPreferences(this, cvxAppServices::PreferencesPage::SiteThemes);
        InitMenuThemes();
        leSite.Initialiser();
        InitialiserValeurs();
        NomModele = lsCommuns::kDefaut();
        PMThemes->setText(NomModele);
    } else {
        NomModele = text;
        cvxSiteEditorRules::LireModele(leSite, MPref2::PreferencesGetThemeFolder(), NomModele);
        InitialiserValeurs();
        PMThemes->setText(NomModele);
        Changed = false;
    }
}

bool WSiteWeb::EnregistrerModele(const QString& nom)
{
    // Returns true once the template is written; false means nothing was saved, and callers then
    // stay where they are. A name that is neither empty nor the default must be the current
    // NomModele, because the folder below is built from that member and not from the argument.
    const QString themes = MPref2::PreferencesGetThemeFolder();
    if (!themes.isEmpty())
        (void)QDir().mkpath(themes);
    // The menu can lead here without going through OK, so the controls are copied to leSite before
    // it is written.
    EnregistrerReglages();
    // Kept so that a failure after the renaming can put the name back; otherwise the editor would
    // claim a template that doesn't exist.
    const QString ancien = NomModele;
    // Without a name, or on the default template, the user is asked for one. An ordinary template
    // such as "Sombre" skips this block and is rewritten in place without a question. The argument
    // may be a reference to NomModele itself, so it must not be read after that member is assigned
    // below.
    if (nom.isEmpty() || IsDefault(nom)) {
        NouveauModele = wAjouterTemplate::ChoisirNomTemplate(this, PMThemes->text());
        if (NouveauModele.isEmpty())
            return false;
        // The disk decides too: a folder made since the list was read is not overwritten unasked.
        bool existe = QFileInfo::exists(DossierModele(themes, NouveauModele));
        // The list is compared without regard to case, so "sombre" counts as the existing "Sombre"
        // even on a disk that tells them apart.
        for (const QString& t : std::as_const(ListeThemes))
            existe = existe || t.compare(NouveauModele, Qt::CaseInsensitive) == 0;
        if (existe && !ConfirmerEcrasementTheme())
            return false;
        // Assigned only once the name is chosen and any replacement agreed to, so the two early
        // returns above have nothing to undo.
        NomModele = NouveauModele;
    }
    const QString dossier = DossierModele(themes, NomModele);
    // An empty path means no folder can be formed from this name. The old name comes back and the
    // caller gets false, with no message shown.
    if (dossier.isEmpty()) {
        NomModele = ancien;
        return false;
    }
    if (!leSite.EnregistrerModele(dossier, NomModele)) {
        NomModele = ancien;
        Commun::AlertBox(leSite.lastError.text(), this);
        return false;
    }
    // The list is read again so that a new template appears in the menu. Clearing Changed keeps OK
    // or the next menu choice from offering to save the same edits twice.
    InitMenuThemes();
    Changed = false;
    return true;
}

// NouveauModele must already hold the chosen name, since the question quotes it. Nothing is
// deleted or written here; EnregistrerModele acts on the answer.
bool WSiteWeb::ConfirmerEcrasementTheme()
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), lsSiteWeb::kCeThemeExisteDeja(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ConfirmerEcrasementTheme"));
    box.setInformativeText(Commun::LibelleDynamique(lsSiteWeb::kSouhaitezVousRemplacerLeTheme(), NouveauModele));
    box.setWindowModality(Qt::WindowModal);
    // Return and Escape both keep the existing template; only "Replace" replaces it.
    QPushButton* keep = box.addButton(lsCommuns::kNePasRemplacer(), QMessageBox::RejectRole);
    QPushButton* replace = box.addButton(lsCommuns::kRemplacer(), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == replace;
}
