/*
 * Builds and runs a modal five-page set-up window whose controls are made in code. CreateControls
 * lays them out when the window is built. The first showEvent then fills the menus and has
 * cvxAssistant create the profile, whose database path is kept in the hidden label STCheminBase.
 * PBSuivant_Action and PBPrecedent_Action move through the pages of PagePanel1, and the text on
 * PBSuivant tells whether a click goes on or ends. Terminer finally gathers the controls into one
 * Choix, hands it to cvxAssistant and sets the two Commun flags before accepting.
 */
#include "WPrefs_Assistant.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "FileTypes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "PBSelectionZone.h"
#include "cvxAssistant.h"
#include "cvxBrowser.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>

namespace {

// The window's inner size in pixels. The page panel starts at 43 and is 233 high, so it ends at
// 276, just where Separator1 begins.
constexpr int kLargeur = 601;
constexpr int kHauteur = 325;
// CreateControls gives each control its page as a literal index from 0 to 4, and PBSuivant_Action
// tests pages 1 and 3 by number: adding or moving a page means changing those too.
constexpr int kPages = 5;
// The page panel's top: controls of the pages are placed in window coordinates.
constexpr int kHautPages = 43;

// Places a new control given in window coordinates, inside a parent whose top-left corner lies at
// origin in the window.
template <typename T>
T* creer(QWidget* parent, QPoint origin, const char* nom, int left, int top, int width, int height)
{
    T* controle = new T(parent);
    controle->setObjectName(QLatin1String(nom));
    // Qt wants coordinates relative to the parent. On a page, whose origin is (0, 43), a control
    // given at top 55 lands at 12.
    controle->setGeometry(left - origin.x(), top - origin.y(), width, height);
    return controle;
}

// The form's sizes in points are those of a 72-dpi screen: pixels here.
QFont police(const QString& famille, int points = 0)
{
    QFont font;
    font.setFamily(famille);
    // With no size given, the font keeps the application's default size; setPixelSize does not
    // accept 0.
    if (points > 0)
        font.setPixelSize(points);
    return font;
}

} // namespace

WPrefs_Assistant* WPrefs_Assistant::instance()
{
    // The QPointer turns null when the window is destroyed, so the next call builds a fresh one
    // instead of returning a dangling pointer.
    static QPointer<WPrefs_Assistant> window;
    if (!window)
        window = new WPrefs_Assistant;
    return window;
}

WPrefs_Assistant::WPrefs_Assistant()
{
    setObjectName(QStringLiteral("WPrefs_Assistant"));
    setWindowTitle(lsAssistant::kAssistantDInstallation());
    // Movable and modal, with no title-bar button: Close or Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(kLargeur, kHauteur);
    // accept() and reject() also destroy the window through this attribute. Callers must not keep
    // the pointer past the end; what they need to know afterwards is in the Commun flags.
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
}

// Runs once, from the constructor, and leaves each control in its starting state. The menus for
// dates and decimal separator stay empty here, and are filled at the first showEvent.
void WPrefs_Assistant::CreateControls()
{
    const QPoint fenetre(0, 0);
    const QPoint page(0, kHautPages);
    const QFont titre = police(QStringLiteral("Geneva"), 20);
    const QFont petite = police(QStringLiteral("SmallSystem"), 12);
    const QFont systeme12 = police(QStringLiteral("System"), 12);
    const QFont systeme = police(QStringLiteral("System"));

    PagePanel1 = creer<QStackedWidget>(this, fenetre, "PagePanel1", 0, kHautPages, kLargeur, 233);
    QWidget* pages[kPages];
    // Pages are added in index order, so pages[i] is also page i of PagePanel1.
    for (int i = 0; i < kPages; ++i) {
        pages[i] = new QWidget(PagePanel1);
        PagePanel1->addWidget(pages[i]);
    }

    // The helpers below take a page index and window coordinates. paragraphe and aDroite start
    // from label and then replace its alignment, so a change to label reaches them as well.
    const auto label = [&](int p, const char* nom, const QString& texte, int left, int top, int width, int height,
                           const QFont& font) {
        QLabel* l = creer<QLabel>(pages[p], page, nom, left, top, width, height);
        // Plain text keeps QLabel from reading a text that looks like markup as rich text.
        l->setTextFormat(Qt::PlainText);
        l->setText(texte);
        l->setFont(font);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    const auto paragraphe = [&](int p, const char* nom, const QString& texte, int left, int top, int width, int height,
                                const QFont& font) {
        QLabel* l = label(p, nom, texte, left, top, width, height, font);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    const auto aDroite = [&](int p, const char* nom, const QString& texte, int left, int top, int width, int height) {
        QLabel* l = label(p, nom, texte, left, top, width, height, petite);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const auto champ = [&](int p, const char* nom, const QString& texte, int left, int top, int width, int height) {
        cvxTextField* f = creer<cvxTextField>(pages[p], page, nom, left, top, width, height);
        f->setText(texte);
        f->setFont(petite);
        return f;
    };
    const auto caseACocher = [&](int p, const char* nom, const QString& texte, int left, int top, int width, int height,
                                 const QFont& font) {
        QCheckBox* c = creer<QCheckBox>(pages[p], page, nom, left, top, width, height);
        c->setText(texte);
        c->setFont(font);
        return c;
    };
    const auto menu = [&](int p, const char* nom, int left, int top, int width, int height, const QFont& font) {
        QComboBox* m = creer<QComboBox>(pages[p], page, nom, left, top, width, height);
        m->setFont(font);
        return m;
    };

    // In form order.
    StaticText1 = label(0, "StaticText1", lsAssistant::kBienvenueAssistant(), 20, 55, 561, 25, titre);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText2 = paragraphe(0, "StaticText2", lsAssistant::kIntroAssistant(), 20, 96, 561, 111, petite);
    StaticText3 = label(1, "StaticText3", lsAssistant::kLibelleEtape1(), 20, 55, 561, 25, titre);
    StaticText5 = paragraphe(2, "StaticText5", lsAssistant::kAideEtape2(), 20, 87, 561, 30, petite);
    StaticText6 = label(2, "StaticText6", lsAssistant::kLibelleEtape2(), 20, 55, 561, 25, titre);
    StaticText7 = label(4, "StaticText7", lsAssistant::kLibelleDerniereEtape(), 20, 55, 561, 25, titre);
    StaticText7->setAlignment(Qt::AlignCenter);
    StaticText8 = paragraphe(4, "StaticText8", lsAssistant::kAideDerniereEtape(), 20, 96, 561, 90, petite);
    StaticText9 = label(4, "StaticText9",
                        MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(cvxAssistant::kUrlForum))), 188,
                        173, 225, 20, petite);
    StaticText9->setAlignment(Qt::AlignCenter);
    QFont lien = petite;
    lien.setUnderline(true);
    StaticText9->setFont(lien);
    QPalette couleurLien = StaticText9->palette();
    couleurLien.setColor(QPalette::WindowText, QColor(0x0F, 0x7F, 0xFE));
    StaticText9->setPalette(couleurLien);
    StaticText9->setCursor(Qt::PointingHandCursor);
    StaticText10 = paragraphe(3, "StaticText10", lsAssistant::kAideEtape3(), 20, 87, 561, 41, petite);
    StaticText11 = label(3, "StaticText11", lsAssistant::kLibelleEtape3(), 20, 55, 561, 25, titre);
    CBProxy = caseACocher(3, "CBProxy", MPref2::kUtiliserProxy(), 20, 135, 123, 20, petite);
    STURL = aDroite(3, "STURL", lsCommuns::kURL(), 51, 169, 100, 20);
    EFURL = champ(3, "EFURL", QString(), 159, 167, 380, 22);
    EFPort = champ(3, "EFPort", QString(), 159, 201, 59, 22);
    STPort = aDroite(3, "STPort", MPref2::kPort(), 51, 203, 100, 20);
    StaticText13 = aDroite(2, "StaticText13", lsDB::kDBZone(), 31, 174, 58, 20);
    EFSupport = champ(2, "EFSupport", QStringLiteral("Bluray"), 101, 145, 154, 22);
    StaticText14 = aDroite(2, "StaticText14", lsDB::kDBSupport(), 31, 145, 58, 20);
    StaticText12 = aDroite(2, "StaticText12", MPref2::kSymboleDeLaMonnaie(), 277, 199, 147, 20);
    EFMonnaie = champ(2, "EFMonnaie", QStringLiteral("€"), 436, 199, 36, 22);
    CBAjouterFilm = caseACocher(4, "CBAjouterFilm", lsAssistant::kAjouterPremierFilm(), 20, 214, 370, 20, petite);
    CBAjouterFilm->setChecked(true);
    StaticText16 = label(1, "StaticText16", lsAssistant::kLibelleBaseExistante(), 20, 247, 403, 20,
                         police(QStringLiteral("SmallSystem"), 11));
    StaticText18 = aDroite(2, "StaticText18", MPref2::kFormatDates(), 277, 145, 147, 20);
    PMFormatDates = menu(2, "PMFormatDates", 436, 145, 120, 20, petite);
    StaticText17 = aDroite(2, "StaticText17", MPref2::kFormatSeparateurDecimal(), 277, 173, 147, 20);
    PMSeparateurDecimal = menu(2, "PMSeparateurDecimal", 436, 173, 120, 20, petite);
    CBVerifierVersion =
        caseACocher(2, "CBVerifierVersion", MPref2::kVerifierVersionAuLancement(), 137, 247, 326, 20, petite);
    CBVerifierVersion->setChecked(true);
    StaticText4 = paragraphe(1, "StaticText4", lsAssistant::kAideEtape1(), 20, 83, 561, 35, petite);
    // The items carry no data: Terminer reads the visible number itself, so the entries must
    // remain plain digits. Index 1 selects "7".
    PMFrequenceSauvegarde = menu(1, "PMFrequenceSauvegarde", 349, 198, 80, 20, systeme12);
    for (const char* jours : {"1", "7", "14", "30", "60", "90", "120", "240", "360"})
        PMFrequenceSauvegarde->addItem(QLatin1String(jours));
    PMFrequenceSauvegarde->setCurrentIndex(1);
    Label2 = label(1, "Label2", lsCommuns::kDeclencherSauvegarde(), 52, 199, 295, 20, systeme12);
    Label1 = label(1, "Label1", lsCommuns::kJours(), 441, 199, 100, 20, systeme12);
    Label3 = paragraphe(1, "Label3", lsAssistant::kReglageSauvegarde(), 20, 130, 563, 38, systeme12);
    CBSauvegardeAuto =
        caseACocher(1, "CBSauvegardeAuto", lsCommuns::kSauvegardeAutomatique(), 52, 173, 247, 20, systeme12);
    CBSauvegardeAuto->setChecked(true);
    // Used as storage rather than display: Event_Open puts the profile's database path here, and
    // PBSuivant_Action, PBOuvrirBase_Action and Terminer read it back. It is hidden, so the
    // placeholder text is not seen.
    STCheminBase = label(1, "STCheminBase", QStringLiteral("(chemin)"), 20, 223, 100, 20, systeme);
    STCheminBase->setVisible(false);
    PBOuvrirBase = creer<QPushButton>(pages[1], page, "PBOuvrirBase", 429, 245, 152, 22);
    PBOuvrirBase->setText(MPref2::kOuvrirUneBase());
    PBOuvrirBase->setFont(systeme);
    // Inside a QDialog, push buttons are auto-default and would take over Return once focused.
    // Turning that off here and on the other secondary buttons leaves Return to PBSuivant.
    PBOuvrirBase->setAutoDefault(false);
    PMZone = creer<PBSelectionZone>(pages[2], page, "PMZone", 101, 174, 63, 22);
    PMZone->setText(QStringLiteral("Untitled"));
    PMZone->setFont(systeme);
    // The arrow is a child of PMZone, so PMZone's own corner is the origin: 151 - 101 and 188 -
    // 174 place it at (50, 14) inside the field.
    DownArrowZone = creer<cvxDownArrow>(PMZone, QPoint(101, 174), "DownArrowZone", 151, 188, 8, 4);
    DownArrowZone->setFocusPolicy(Qt::NoFocus);

    PBSuivant = creer<QPushButton>(this, fenetre, "PBSuivant", 501, 285, 80, 20);
    PBSuivant->setText(lsCommuns::kSuivant());
    PBSuivant->setFont(systeme);
    PBSuivant->setDefault(true);
    PBPrecedent = creer<QPushButton>(this, fenetre, "PBPrecedent", 409, 285, 80, 20);
    PBPrecedent->setText(lsCommuns::kPrecedent());
    PBPrecedent->setFont(systeme);
    PBPrecedent->setAutoDefault(false);
    PBPrecedent->setEnabled(false);
    PBAnnuler = creer<QPushButton>(this, fenetre, "PBAnnuler", 317, 285, 80, 20);
    PBAnnuler->setText(lsCommuns::kAnnuler());
    PBAnnuler->setFont(systeme);
    PBAnnuler->setAutoDefault(false);
    PBAnnuler->setVisible(false);
    Separator1 = creer<QFrame>(this, fenetre, "Separator1", 0, 276, kLargeur, 4);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    // Its 45 pixels overlap the top two of the page panel. Being created after the panel, it is
    // stacked above it and stays whole.
    cvxTopTitle1 = creer<cvxTopTitle>(this, fenetre, "cvxTopTitle1", 0, 0, kLargeur, 45);
    cvxTopTitle1->setCaption(lsAssistant::kAssistantDInstallation());
    cvxTopTitle1->setTextColor(QColor(0xFF, 0xFF, 0xFF));
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);

    // Matches CBProxy, which starts unticked; CBProxy_Action runs only when the box changes, so
    // the first state has to be set by hand.
    for (QWidget* proxy : std::initializer_list<QWidget*>{STURL, EFURL, STPort, EFPort})
        proxy->setEnabled(false);
    PagePanel1->setCurrentIndex(0);

    // Page after page, then the buttons below the pages.
    const QList<QWidget*> ordre = {
        PMFrequenceSauvegarde, CBSauvegardeAuto,  PBOuvrirBase, EFMonnaie, EFSupport, PMFormatDates,
        PMSeparateurDecimal,   CBVerifierVersion, PMZone,       CBProxy,   EFURL,     EFPort,
        CBAjouterFilm,         PBSuivant,         PBPrecedent,  PBAnnuler};
    // Each call links one control to the one before it, so the calls must follow the list's order.
    // Tab skips controls on hidden pages and disabled ones, which lets a single chain serve the
    // whole window.
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);

    // A QLabel has no clicked signal, so the link's mouse press is caught in eventFilter.
    StaticText9->installEventFilter(this);
    // The boxes are connected after their starting ticks are set, so those setChecked calls run no
    // slot. PMFrequenceSauvegarde is enabled by default, which agrees with CBSauvegardeAuto being
    // ticked.
    connect(CBProxy, &QCheckBox::toggled, this, &WPrefs_Assistant::CBProxy_Action);
    connect(CBSauvegardeAuto, &QCheckBox::toggled, this, &WPrefs_Assistant::CBSauvegardeAuto_Action);
    connect(PBOuvrirBase, &QPushButton::clicked, this, &WPrefs_Assistant::PBOuvrirBase_Action);
    connect(PBSuivant, &QPushButton::clicked, this, &WPrefs_Assistant::PBSuivant_Action);
    connect(PBPrecedent, &QPushButton::clicked, this, &WPrefs_Assistant::PBPrecedent_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WPrefs_Assistant::PBAnnuler_Action);
}

void WPrefs_Assistant::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can receive several show events, for instance when it is hidden and shown again.
    // Without this guard the menus would get their items twice and CreerPremierProfil would run
    // again.
    if (mOuvert)
        return;
    // Set before the opening steps, so a show event that arrives during one of them does not start
    // them over.
    mOuvert = true;
    PMFormatDates_Open();
    PMSeparateurDecimal_Open();
    PMZone_Open();
    Event_Open();
}

void WPrefs_Assistant::keyPressEvent(QKeyEvent* event)
{
    // Escape would close it as the title bar cannot: the assistant ends by Close or Cancel only.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Other keys keep the usual dialog behaviour, including Return, which presses the default
    // button.
    QDialog::keyPressEvent(event);
}

bool WPrefs_Assistant::eventFilter(QObject* watched, QEvent* event)
{
    // StaticText9_MouseDown returns false, so the press still reaches the label after the page has
    // been opened.
    if (watched == StaticText9 && event->type() == QEvent::MouseButtonPress)
        return StaticText9_MouseDown();
    return QDialog::eventFilter(watched, event);
}

void WPrefs_Assistant::Event_Open()
{
    // Both flags are cleared first: if the window ends by anything other than Terminer, they stay
    // false.
    Commun::gAssistantTermine = false;
    Commun::gAjouterPremierFilm = false;
    // The two errors are independent and may both be shown, creation before writing. Neither
    // closes the window.
    const cvxAssistant::PremierProfil profil = cvxAssistant::CreerPremierProfil();
    if (profil.erreurCreation)
        MErreurs::AfficherErreur(profil.erreurCreation);
    if (profil.erreurEcriture)
        MErreurs::AfficherErreur(profil.erreurEcriture);
    // Stored even after an error. If the path is empty, PBSuivant_Action will not go past page 1.
    STCheminBase->setText(profil.cheminBase);
}

// Each item pairs a displayed text with a fixed code as its data. Terminer stores the code, so the
// displayed text may change with the language without affecting the settings. The separator menu
// works the same way.
void WPrefs_Assistant::PMFormatDates_Open()
{
    PMFormatDates->addItem(MPref2::kDateJJMMAAAA(), QStringLiteral("JJ/MM/AAAA"));
    PMFormatDates->addItem(MPref2::kDateMMJJAAAA(), QStringLiteral("MM/JJ/AAAA"));
    PMFormatDates->addItem(MPref2::kDateAAAAMMJJ(), QStringLiteral("AAAA-MM-JJ"));
    PMFormatDates->setCurrentIndex(0);
}

void WPrefs_Assistant::PMSeparateurDecimal_Open()
{
    PMSeparateurDecimal->addItem(MPref2::kSeparateurVirgule(), QStringLiteral(","));
    PMSeparateurDecimal->addItem(MPref2::kSeparateurPoint(), QStringLiteral("."));
    PMSeparateurDecimal->setCurrentIndex(0);
}

void WPrefs_Assistant::PMZone_Open()
{
    // Replaces the "Untitled" set in CreateControls. Terminer saves whatever text PMZone shows at
    // the end.
    PMZone->setText(QStringLiteral("2"));
}

void WPrefs_Assistant::PBSuivant_Action()
{
    // The button's text is the state: "Close" is set only on arriving at the last page and removed
    // by PBPrecedent_Action. The two texts must therefore differ in every language, or the first
    // click would end the assistant.
    if (PBSuivant->text() == lsCommuns::kFermer()) {
        Terminer();
        return;
    }
    const int p = PagePanel1->currentIndex();
    // This branch returns early without enabling PBPrecedent, which is already enabled: page 1 is
    // reached either from page 0 by the code below or by going back from page 2.
    if (p == 1) {
        if (STCheminBase->text().isEmpty())
            Commun::AlertBox(lsAssistant::kVousDevezCreerUneBase(), this);
        else
            PagePanel1->setCurrentIndex(2);
        return;
    }
    if (p == 3) {
        // The box's state goes along with both fields, so the check can tell whether a proxy is
        // wanted. On a refusal the page stays and the field at fault gets the focus.
        switch (cvxAssistant::ControlerProxy(CBProxy->isChecked(), EFURL->text(), EFPort->text())) {
        case cvxAssistant::ControleProxy::NomObligatoire:
            Commun::AlertBox(MPref2::kNomProxyObligatoire(), this);
            EFURL->setFocus();
            return;
        case cvxAssistant::ControleProxy::PortHorsLimites:
            Commun::AlertBox(MPref2::kValeursPossiblesProxy(), this);
            EFPort->setFocus();
            return;
        case cvxAssistant::ControleProxy::OK:
            break;
        }
    }
    PagePanel1->setCurrentIndex(p + 1);
    // Leaving page 3 gives 3 + 1 >= 5 - 1, so page 4 shows Close; from page 0 the test is 1 >= 4
    // and the button keeps its text.
    if (p + 1 >= PagePanel1->count() - 1) {
        PBSuivant->setText(lsCommuns::kFermer());
        PBAnnuler->setVisible(false);
    }
    PBPrecedent->setEnabled(true);
}

void WPrefs_Assistant::PBPrecedent_Action()
{
    // Cannot fall below 0, since the button is disabled at the start and again each time page 0
    // comes back.
    const int p = PagePanel1->currentIndex() - 1;
    PagePanel1->setCurrentIndex(p);
    if (p == 0)
        PBPrecedent->setEnabled(false);
    // Needed when leaving the last page, where the button says Close: otherwise a click on page 3
    // would end the assistant and skip the proxy check.
    PBSuivant->setText(lsCommuns::kSuivant());
}

void WPrefs_Assistant::PBOuvrirBase_Action()
{
    const QString choisi = Commun::SelectFile(MPref2::kOuvrirUneBase(), FileTypes::Data().nameFilter(), this);
    // The profile's own file chosen again: it stays as it is.
    if (choisi.isEmpty())
        return;
    // Canonical paths resolve links and relative parts, so one file reached by two routes compares
    // equal. The path is empty for a file that does not exist, hence the first test: two missing
    // files must not count as the same one.
    const QString meme = QFileInfo(choisi).canonicalFilePath();
    if (!meme.isEmpty() && meme == QFileInfo(STCheminBase->text()).canonicalFilePath())
        return;
    // The restore writes to the path already held in STCheminBase. That label does not change, so
    // Terminer stores the same path whichever database was chosen.
    cvxError dbError;
    // The chosen file is checked as a film database before it takes the new file's place.
    if (!cvxDatabase::RestoreSQLiteDatabase(choisi, STCheminBase->text(), dbError))
        Commun::AlertBox(dbError.message, this);
}

void WPrefs_Assistant::PBAnnuler_Action()
{
    // Leaves the flags false as Event_Open set them and saves none of the choices. The profile
    // made at opening is not touched here.
    reject();
}

void WPrefs_Assistant::CBProxy_Action()
{
    // Disabling the fields does not clear them: their text returns when the box is ticked again,
    // and Terminer passes it on along with the unticked state.
    const bool actif = CBProxy->isChecked();
    for (QWidget* proxy : std::initializer_list<QWidget*>{STURL, EFURL, STPort, EFPort})
        proxy->setEnabled(actif);
}

void WPrefs_Assistant::CBSauvegardeAuto_Action()
{
    PMFrequenceSauvegarde->setEnabled(CBSauvegardeAuto->isChecked());
}

bool WPrefs_Assistant::StaticText9_MouseDown()
{
    // The address is worked out from the interface language, not taken from the label's text.
    cvxBrowser::openUrl(QUrl(cvxAssistant::AdresseLien(Commun::kLangueInterface())));
    return false;
}

// Reached only through PBSuivant when it says Close, so the proxy page has been checked on the
// way.
void WPrefs_Assistant::Terminer()
{
    cvxAssistant::Choix choix;
    choix.verifierVersion = CBVerifierVersion->isChecked();
    choix.utiliserProxy = CBProxy->isChecked();
    choix.proxyURL = EFURL->text();
    choix.proxyPort = EFPort->text();
    choix.sauvegardeAuto = CBSauvegardeAuto->isChecked();
    // The frequency is read as text because its items have no data, while the date format and
    // separator below are read from the item data.
    choix.frequenceSauvegarde = PMFrequenceSauvegarde->currentText();
    choix.cheminBase = STCheminBase->text();
    choix.zone = PMZone->text();
    choix.monnaie = EFMonnaie->text();
    choix.formatDates = PMFormatDates->currentData().toString();
    choix.separateurDecimal = PMSeparateurDecimal->currentData().toString();
    choix.support = EFSupport->text();
    cvxError error;
    // A failed save is shown, and the window still ends as finished.
    if (!cvxAssistant::EnregistrerChoix(choix, &error))
        MErreurs::AfficherErreur(error);
    // Both flags are set before accept(), so code that runs when the dialog finishes already finds
    // their final values.
    Commun::gAssistantTermine = true;
    Commun::gAjouterPremierFilm = CBAjouterFilm->isChecked();
    accept();
}
