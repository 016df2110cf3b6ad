/*
 * Runs the modal dialog that adds a film or edits a stored one, with a title group above four
 * tabs. EditerFilm drives it: it gets the shared window, whose constructor builds the controls and
 * fills the combo lists from the database, then loads the form, runs the dialog and deletes it.
 * RemplirFiche writes a record into the controls and lireFiche reads them back; OK checks that
 * reading and saves it. The poster and the types of the two media links live in image, sBAType and
 * sMediaType rather than in a control, so they must change together with what the window shows.
 * The main window hears of a film through FilmSaved, once the database is known to hold it.
 */
#include "WEdition.h"
#include "cvxAppServices.h"

#include "WAffiche.h"
#include "WAjoutLien.h"
#include "WRechercheInternet.h"

#include "CommunGlobals.h"
#include "CommunImages.h"
#include "CommunImagesProfil.h"
#include "CommunUI.h"
#include "FileTypes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "MenuBar1.h"
#include "PBSelectionZone.h"
#include "cvxAppearance.h"
#include "cvxAppearanceIcon.h"
#include "cvxButton.h"
#include "cvxComboBox.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxEditionFilm.h"
#include "cvxFichierDeTravail.h"
#include "cvxPicture.h"
#include "cvxPictures.h"
#include "cvxPosterCodec.h"
#include "cvxTextArea.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Texts of other windows' modules, under their own keys.
QString kAjouter()
{
    return cvxTexts::lookup("lsSiteWeb.kAjouter", "Add");
}
QString kEntreeSortie()
{
    return cvxTexts::lookup("lsImportExport.kEntreeSortie", "In/Out");
}
QString kMenuCouper()
{
    return cvxTexts::lookup("lsMenus.kMenuCouper", "Cut");
}
QString kMenuCopier()
{
    return cvxTexts::lookup("lsMenus.kMenuCopier", "Copy");
}
QString kMenuColler()
{
    return cvxTexts::lookup("lsMenus.kMenuColler", "Paste");
}

const char kPlace[] = "cvxPlace"; // a control's rectangle in the window's coordinates

// Nothing is kept here, so each use asks the preferences again.
QString profil(const char* cle)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(cle)));
}

// The label keeps the carriage return between its two lines; a label breaks lines on "\n".
QString lignesLibelle(QString texte)
{
    // The parameter is a copy, so the replacement leaves the caller's string as it was.
    return texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Writes the edit text without touching the selected item, so a value missing from the list can
// still be shown. It works on an editable combo, which is what WEdition::liste creates.
void texteListe(QComboBox* combo, const QString& texte)
{
    combo->setEditText(texte);
}

} // namespace

// Creation ---------------------------------------------------------------------------------------

WEdition* WEdition::Instance(QWidget* parent)
{
    // The parent counts for the call that builds the window; a window that already exists keeps
    // the one it had. EditerFilm deletes the window when it is done, and sInstance then reads as
    // null, so the next call builds a new one.
    if (sInstance.isNull())
        sInstance = new WEdition(parent);
    return sInstance.data();
}

WEdition::WEdition(QWidget* parent)
    : QDialog(parent)
{
    // The order matters: connectEvents and Event_Open use the controls made by CreateControls.
    // Event_Open comes last and leaves in mListesLues whether the lists could be read, which
    // EditerFilm checks before going further.
    Layout();
    CreateControls();
    AddMenuHandlers();
    connectEvents();
    Event_Open();
}

WEdition::~WEdition() = default;

void WEdition::Layout()
{
    setWindowTitle(kAjouter());
    setObjectName(QStringLiteral("WEdition"));
    // The controls are placed at fixed coordinates inside this area, so the size must not change.
    // PBOk, for example, starts at 744 and is 90 wide: it ends at 834, 20 short of the right edge.
    setFixedSize(854, 642);
    // No frame buttons: OK and Cancel are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(false);
}

// Makes a control and notes its rectangle in window coordinates as a property. Just the size is
// applied now; placeControls sets the position later, since a parent such as a tab page may not
// have its final place in the window yet.
template <typename T> T* WEdition::creer(QWidget* parent, const char* nom, int left, int top, int width, int height)
{
    T* controle = new T(parent);
    controle->setObjectName(QLatin1String(nom));
    controle->setProperty(kPlace, QRect(left, top, width, height));
    controle->resize(width, height);
    return controle;
}

QLabel* WEdition::etiquette(QWidget* parent, const char* nom, const QString& texte, int left, int top, int width,
                            int height, Qt::Alignment alignement)
{
    QLabel* label = creer<QLabel>(parent, nom, left, top, width, height);
    label->setText(texte);
    // Left to itself, QLabel guesses the format and would render a text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignement);
    return label;
}

// Makes an editable combo: the user can pick a known value or type a new one, and the form reads
// the edit text in both cases.
cvxComboBox* WEdition::liste(QWidget* parent, const char* nom, int left, int top, int width, int height)
{
    cvxComboBox* combo = creer<cvxComboBox>(parent, nom, left, top, width, height);
    combo->setEditable(true);
    // Enter on a typed value must not add an item: the items made in Event_Open also carry their
    // value as item data, which PositionneComboBox searches.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Completion from the list comes on once the list is filled from the database.
    combo->setCompleter(nullptr);
    return combo;
}

// The first step creates the tab pages that the next two put controls on, and the last one chains
// the keyboard order through controls made by the others. Placing comes at the end because it goes
// through the finished tree of widgets.
void WEdition::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    placeControls();
}

void WEdition::_CreateControls0()
{
    TabPanel1 = creer<QTabWidget>(this, "TabPanel1", 20, 155, 814, 435);
    // The order of these titles fixes the page numbers used as plain literals elsewhere, in mPages
    // and in the menu commands: 0 film, 1 poster, 2 media, 3 in/out. Moving a title means changing
    // those numbers too.
    const QStringList onglets = {lsCommuns::kFilm(), lsCommuns::kAffiche(), lsPrincipal::kInformationsSupport(),
                                 kEntreeSortie()};
    for (const QString& onglet : onglets) {
        auto* page = new QWidget(TabPanel1);
        // The tab widget moves and sizes its pages by itself; the filter lets eventFilter place
        // their controls again when it does.
        page->installEventFilter(this);
        mPages << page;
        TabPanel1->addTab(page, onglet);
    }
    QWidget* film = mPages[0];
    QWidget* media = mPages[2];

    EFCommentaires = creer<cvxTextArea>(film, "EFCommentaires", 146, 482, 668, 90);
    EFRealisateurs = creer<cvxTextArea>(film, "EFRealisateurs", 554, 380, 260, 90);
    EFActeurs = creer<cvxTextArea>(film, "EFActeurs", 146, 380, 260, 90);
    EFSynopsis = creer<cvxTextArea>(film, "EFSynopsis", 146, 278, 668, 90);
    for (cvxTextArea* zone : {EFCommentaires, EFRealisateurs, EFActeurs, EFSynopsis}) {
        // Tab moves on to the next field instead of typing a tab character, which would stop the
        // keyboard order set in _CreateControls3.
        zone->setTabChangesFocus(true);
        zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        zone->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    EFSynopsis->SetSpellChecking(true);
    EFCommentaires->SetSpellChecking(true);
    STSynopsis = etiquette(film, "STSynopsis", lsDB::kDBSynopsis(), 44, 279, 90, 20);
    STActeurs = etiquette(film, "STActeurs", lsDB::kDBActeurs(), 44, 381, 90, 20);
    STRealisateurs = etiquette(film, "STRealisateurs", lsDB::kDBRealisateurs(), 452, 381, 90, 20);
    STCommentaires = etiquette(film, "STCommentaires", lsDB::kDBCommentaires(), 44, 483, 90, 20);
    CBPays = liste(film, "CBPays", 529, 201, 285, 20);
    STsur10 = etiquette(film, "STsur10", QStringLiteral("/10"), 585, 240, 27, 20, Qt::AlignLeft | Qt::AlignVCenter);
    PMNote = creer<QComboBox>(film, "PMNote", 529, 240, 48, 20);
    // Eleven entries, 0 to 10, so an entry's index equals its grade. RemplirFiche relies on this
    // when it selects by index, and lireFiche reads the number back from the text.
    for (int note = 0; note <= 10; ++note)
        PMNote->addItem(QString::number(note));
    PMNote->setCurrentIndex(0);
    STNote = etiquette(film, "STNote", lsDB::kDBNote(), 444, 242, 73, 16);
    EFAnnee = creer<cvxTextField>(film, "EFAnnee", 172, 239, 92, 22);
    // The limit also applies to text set by the program: "12345" would be kept as "1234".
    EFAnnee->setMaxLength(4);
    STAnnee = etiquette(film, "STAnnee", lsDB::kDBAnnee(), 84, 240, 50, 20);
    STmn = etiquette(film, "STmn", lsCommuns::kmn(), 403, 239, 43, 20, Qt::AlignLeft | Qt::AlignVCenter);
    EFDuree = creer<cvxTextField>(film, "EFDuree", 355, 240, 40, 22);
    EFDuree->setMaxLength(4);
    STDuree = etiquette(film, "STDuree", lsDB::kDBDuree(), 276, 240, 75, 20);
    CBGenre = liste(film, "CBGenre", 146, 201, 285, 20);
    STPays = etiquette(film, "STPays", lsDB::kDBPays(), 444, 201, 73, 20);
    STGenre = etiquette(film, "STGenre", lsDB::kDBGenre(), 84, 201, 50, 20);
    CBFilmVu = creer<QCheckBox>(film, "CBFilmVu", 679, 240, 135, 20);
    CBFilmVu->setText(lsPrincipal::kFilmVisionne());

    STZone = etiquette(media, "STZone", lsDB::kDBZone(), 625, 231, 120, 20);
    CBEdition = liste(media, "CBEdition", 453, 230, 160, 22);
    STEdition = etiquette(media, "STEdition", lsDB::kDBEdition(), 361, 232, 80, 20);
    UpDownArrows1 = creer<QWidget>(media, "UpDownArrows1", 797, 200, 13, 23);
    // The two arrows are not made by creer and have no stored rectangle, so placeControls passes
    // over them. Their geometry is relative to UpDownArrows1: 11 high each with a gap of 1, which
    // fills its height of 23.
    UpDownArrowsUp = new QToolButton(UpDownArrows1);
    UpDownArrowsUp->setObjectName(QStringLiteral("UpDownArrows1Up"));
    UpDownArrowsUp->setArrowType(Qt::UpArrow);
    UpDownArrowsUp->setGeometry(0, 0, 13, 11);
    UpDownArrowsDown = new QToolButton(UpDownArrows1);
    UpDownArrowsDown->setObjectName(QStringLiteral("UpDownArrows1Down"));
    UpDownArrowsDown->setArrowType(Qt::DownArrow);
    UpDownArrowsDown->setGeometry(0, 12, 13, 11);
    // A click on an arrow leaves the keyboard where it was.
    for (QToolButton* fleche : {UpDownArrowsUp, UpDownArrowsDown})
        fleche->setFocusPolicy(Qt::NoFocus);
    EFNbDVD = creer<cvxTextField>(media, "EFNbDVD", 757, 200, 37, 22);
    EFNbDVD->setMaxLength(2);
    // Digits only, at most two, and no placeholder characters left behind.
    EFNbDVD->setInputMask(QStringLiteral("99;"));
    StNbreSupport = etiquette(media, "StNbreSupport", lsDB::kDBNombreSupport(), 625, 201, 120, 20);
    CBSupport = liste(media, "CBSupport", 453, 200, 160, 22);
    STSupport = etiquette(media, "STSupport", lsDB::kDBSupport(), 361, 201, 80, 20);
}

void WEdition::_CreateControls1()
{
    QWidget* media = mPages[2];
    QWidget* entreeSortie = mPages[3];

    EFReference = creer<cvxTextField>(media, "EFReference", 172, 201, 177, 22);
    STReference = etiquette(media, "STReference", lsDB::kDBReference(), 40, 201, 120, 20);
    STSousTitres = etiquette(media, "STSousTitres", lsDB::kDBSousTitres(), 40, 304, 120, 20);
    STLangue = etiquette(media, "STLangue", lsDB::kDBLangues(), 40, 270, 120, 20);
    STAudio = etiquette(media, "STAudio", lsDB::kDBAudio(), 40, 337, 120, 20);
    CBAudio = liste(media, "CBAudio", 172, 336, 640, 22);
    CBLangue = liste(media, "CBLangue", 172, 269, 640, 22);
    CBSousTitres = liste(media, "CBSousTitres", 172, 303, 640, 22);
    EFBonus = creer<cvxTextArea>(media, "EFBonus", 172, 370, 640, 133);
    EFBonus->setTabChangesFocus(true);
    EFBonus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EFBonus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EFBonus->SetSpellChecking(true);
    STBonus = etiquette(media, "STBonus", lsDB::kDBBonus(), 40, 369, 120, 20);
    EFMediaChemin = creer<QLineEdit>(media, "EFMediaChemin", 172, 549, 540, 22);
    STLienVersLeFilm = etiquette(media, "STLienVersLeFilm", lsPrincipal::kLienVersLeFilm(), 40, 550, 120, 20);
    EFBAChemin = creer<QLineEdit>(media, "EFBAChemin", 172, 515, 540, 22);
    STBandeAnnonce = etiquette(media, "STBandeAnnonce", lsPrincipal::kBandeAnnonce(), 40, 516, 120, 20);
    // The paths are not typed here. They come from the link dialog, from a loaded film or, for
    // EFBAChemin, from the Internet lookup, because each path goes with a type held in sBAType or
    // sMediaType. A setText on a disabled field still emits textChanged, and that signal drives
    // the play and erase buttons.
    for (QLineEdit* chemin : {EFMediaChemin, EFBAChemin}) {
        chemin->setReadOnly(true);
        chemin->setEnabled(false);
    }
    // The glyphs are dark on a light face and light on a dark one.
    const auto biseau = [&](const char* nom, int left, int top, const QIcon& icone, const char* bulle, bool actif) {
        auto* bouton = creer<QToolButton>(media, nom, left, top, 22, 22);
        bouton->setIcon(icone);
        bouton->setIconSize(QSize(16, 16));
        bouton->setFocusPolicy(Qt::NoFocus);
        bouton->setAutoRaise(false);
        if (bulle != nullptr)
            bouton->setToolTip(QString::fromUtf8(bulle));
        // The starting state must suit an empty path: play and erase off, edit on. Setting an
        // empty text on an empty field emits no textChanged, so for a film without links nothing
        // would correct a wrong start.
        bouton->setEnabled(actif);
        return bouton;
    };
    const QIcon lire = cvxAppearanceIcon::icon(cvxPictures::BB_Visualiser(), cvxPictures::BB_Visualiser_DM());
    const QIcon editer = cvxAppearanceIcon::icon(cvxPictures::BB_Editer(), cvxPictures::BB_Editer_DM());
    const QIcon effacer = cvxAppearanceIcon::icon(cvxPictures::BB_Annuler(), cvxPictures::BB_Annuler_DM());
    BBLireBA = biseau("BBLireBA", 723, 515, lire, nullptr, false);
    BBEditerBA = biseau("BBEditerBA", 757, 516, editer, nullptr, true);
    BBEffacerBA = biseau("BBEffacerBA", 790, 515, effacer, "Effacer le chemin de la bande annonce", false);
    BBLireLienFilm = biseau("BBLireLienFilm", 723, 549, lire, "Lire le film", false);
    BBEditerLienFilm = biseau("BBEditerLienFilm", 757, 549, editer, "Editer le chemin du film", true);
    BBEffacerLienFilm = biseau("BBEffacerLienFilm", 790, 549, effacer, nullptr, false);

    // The controls inside a group box are also given in window coordinates, not relative to the
    // box; placeControls does the conversion.
    GBEntree = creer<QGroupBox>(entreeSortie, "GBEntree", 66, 216, 722, 130);
    GBEntree->setTitle(lsPrincipal::kEntree());
    CBEntreeType = liste(GBEntree, "CBEntreeType", 200, 251, 200, 22);
    STEntreeType = etiquette(GBEntree, "STEntreeType", lsCommuns::kType(), 88, 251, 100, 20);
    STSource = etiquette(GBEntree, "STSource", lsPrincipal::kSource(), 88, 296, 100, 20);
    CBLieuAchat = liste(GBEntree, "CBLieuAchat", 200, 296, 200, 22);
    STEntreeDate = etiquette(GBEntree, "STEntreeDate", lsCommuns::kDate(), 460, 251, 60, 20);
    EFDateAchat = creer<cvxTextField>(GBEntree, "EFDateAchat", 535, 251, 155, 22);
    STEntreePrix = etiquette(GBEntree, "STEntreePrix", lsCommuns::kPrix(), 460, 296, 60, 20);
    EFPrixAchat = creer<cvxTextField>(GBEntree, "EFPrixAchat", 535, 296, 120, 22);
    STEntreeEuro =
        etiquette(GBEntree, "STEntreeEuro", QStringLiteral("€"), 670, 296, 20, 20, Qt::AlignLeft | Qt::AlignVCenter);
}

void WEdition::_CreateControls2()
{
    QWidget* affiche = mPages[1];
    QWidget* media = mPages[2];
    QWidget* entreeSortie = mPages[3];

    CBVendu = creer<QCheckBox>(entreeSortie, "CBVendu", 40, 372, 267, 20);
    CBVendu->setText(lsDB::kDBSorti());
    GBVente = creer<QGroupBox>(entreeSortie, "GBVente", 66, 404, 722, 130);
    GBVente->setTitle(lsPrincipal::kSortie());
    // Matches the unticked CBVendu. The box emits toggled when its state changes, so a film that
    // has not left the collection never runs the handler while it is loaded.
    GBVente->setEnabled(false);
    EFDateVente = creer<cvxTextField>(GBVente, "EFDateVente", 535, 439, 155, 22);
    EFPrixVente = creer<cvxTextField>(GBVente, "EFPrixVente", 535, 484, 120, 22);
    STSortieType = etiquette(GBVente, "STSortieType", lsCommuns::kType(), 88, 440, 100, 20);
    STDestinataire = etiquette(GBVente, "STDestinataire", lsCommuns::kDestinataire(), 86, 484, 100, 20);
    STSortieDate = etiquette(GBVente, "STSortieDate", lsCommuns::kDate(), 460, 439, 60, 20);
    STSortiePrix = etiquette(GBVente, "STSortiePrix", lsCommuns::kPrix(), 460, 484, 60, 20);
    STSortieEuro =
        etiquette(GBVente, "STSortieEuro", QStringLiteral("€"), 670, 484, 20, 20, Qt::AlignLeft | Qt::AlignVCenter);
    CBSortieType = liste(GBVente, "CBSortieType", 200, 439, 200, 22);
    CBLieuVente = liste(GBVente, "CBLieuVente", 198, 484, 200, 22);

    CAfficheEdition = creer<cvxPicture>(affiche, "CAfficheEdition", 116, 208, 263, 321);
    CAfficheEdition->setHasBorder(true);
    CAfficheEdition->BorderColor = QColor(0, 0, 0);
    CAfficheEdition->BackGroundColor = QColor(0xFF, 0xFF, 0xFF);
    CAfficheEdition->Reflection = false;
    CAfficheEdition->ReflectionPercentage = 0.15F;
    CAfficheEdition->StartingOpacity = 0.5F;
    CAfficheEdition->setFocusPolicy(Qt::NoFocus);
    // Turns a context click into the customContextMenuRequested signal, which builds the menu in
    // CAfficheEdition_ConstructContextualMenu.
    CAfficheEdition->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both lines are needed for dropping a file: Qt sends drag and drop events to a widget that
    // accepts drops, and the filter lets this window handle them in the picture's place.
    CAfficheEdition->setAcceptDrops(true);
    CAfficheEdition->installEventFilter(this);
    STTailleAffiche = etiquette(affiche, "STTailleAffiche", QStringLiteral("Untitled"), 116, 533, 263, 50,
                                Qt::AlignHCenter | Qt::AlignTop);
    STTailleAffiche->setWordWrap(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(12);
    STTailleAffiche->setFont(arial);
    STTailleAffiche->setStyleSheet(QStringLiteral("color: #9D9D9D;"));

    PBZone = creer<PBSelectionZone>(media, "PBZone", 757, 230, 53, 20);
    // Lies inside PBZone, not directly on the page: with PBZone at (757, 230), the arrow ends up
    // at (40, 12) within it.
    DownArrowZone = creer<cvxDownArrow>(PBZone, "DownArrowZone", 797, 242, 8, 4);
    // Clicks on the arrow go through to PBZone underneath; otherwise this small area of the button
    // would not respond.
    DownArrowZone->setAttribute(Qt::WA_TransparentForMouseEvents);

    const auto bouton = [&](const char* nom, const QString& texte, int top) {
        auto* b = creer<QPushButton>(affiche, nom, 515, top, 180, 20);
        b->setText(texte);
        // Push buttons in a QDialog are auto-default, so Enter on a focused one would press it.
        // With this off, Enter goes on to PBOk, the default button.
        b->setAutoDefault(false);
        return b;
    };
    PBAfficheImporter = bouton("PBAfficheImporter", lsPrincipal::kOuvrirUneAffiche(), 221);
    PBAfficheCouper = bouton("PBAfficheCouper", kMenuCouper(), 290);
    PBAfficheCopier = bouton("PBAfficheCopier", kMenuCopier(), 327);
    PBAfficheColler = bouton("PBAfficheColler", kMenuColler(), 367);
    PBAfficheEffacer = bouton("PBAfficheEffacer", lsPrincipal::kEffacerLAffiche(), 440);
    PBAfficheExporter = bouton("PBAfficheExporter", lsPrincipal::kExporterLAffiche(), 517);

    PBOk = creer<QPushButton>(this, "PBOk", 744, 602, 90, 20);
    PBOk->setText(lsCommuns::kOK());
    PBOk->setDefault(true);
    PBAnnuler = creer<QPushButton>(this, "PBAnnuler", 642, 602, 90, 20);
    PBAnnuler->setText(lsCommuns::kAnnuler());
    PBAnnuler->setAutoDefault(false);

    GroupBox1 = creer<QGroupBox>(this, "GroupBox1", 20, 50, 814, 100);
    GroupBox1->setTitle(lsCommuns::kFilm());
    // The small poster in the title group shows the same picture as CAfficheEdition, so whatever
    // changes image has to update both.
    CAffiche = creer<cvxPicture>(GroupBox1, "CAffiche", 40, 80, 44, 60);
    CAffiche->setHasBorder(true);
    CAffiche->BorderColor = QColor(0, 0, 0);
    CAffiche->BackGroundColor = QColor(0xFF, 0xFF, 0xFF);
    CAffiche->Reflection = false;
    CAffiche->ReflectionPercentage = 0.25F;
    CAffiche->StartingOpacity = 0.5F;
    CAffiche->setFocusPolicy(Qt::NoFocus);
    EFTitreVF = creer<cvxTextField>(GroupBox1, "EFTitreVF", 208, 84, 507, 22);
    STTitre = etiquette(GroupBox1, "STTitre", lsPrincipal::kTitreFrancais(), 96, 85, 100, 20);
    STTitreVO = etiquette(GroupBox1, "STTitreVO", lsPrincipal::kTitreOriginal(), 96, 114, 100, 20);
    EFTitreVO = creer<cvxTextField>(GroupBox1, "EFTitreVO", 208, 113, 507, 22);
    cvxButton1 = creer<cvxButton>(GroupBox1, "cvxButton1", 744, 72, 60, 67);
    cvxButton1->setCaption(QStringLiteral("Internet"));
    cvxButton1->setRounded(true);
    cvxButton1->setLightModeIcon(cvxPictures::Edition_Internet());
    cvxButton1->setDarkModeIcon(cvxPictures::Edition_InternetDM());
}

void WEdition::_CreateControls3()
{
    TopTitle = creer<cvxTopTitle>(this, "TopTitle", 0, 0, 854, 45);
    TopTitle->setCaption(kAjouter());
    TopTitle->setTextColor(QColor(0xFF, 0xFF, 0xFF));

    // Keyboard order of the form: the title group, the tabs, then Cancel and OK.
    setTabOrder(EFTitreVF, EFTitreVO);
    setTabOrder(EFTitreVO, TabPanel1);
    // Each setTabOrder links just two widgets, so avant moves along to make one chain. A new field
    // needs its place in this list, or Tab will not reach it in the form's order.
    QWidget* avant = TabPanel1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{CBGenre,         CBPays,          EFAnnee,           EFDuree,
                                         PMNote,          CBFilmVu,        EFSynopsis,        EFActeurs,
                                         EFRealisateurs,  EFCommentaires,  PBAfficheImporter, PBAfficheCouper,
                                         PBAfficheCopier, PBAfficheColler, PBAfficheEffacer,  PBAfficheExporter,
                                         EFReference,     CBSupport,       EFNbDVD,           CBEdition,
                                         CBLangue,        CBSousTitres,    CBAudio,           EFBonus,
                                         PBZone,          CBEntreeType,    EFDateAchat,       CBLieuAchat,
                                         EFPrixAchat,     CBVendu,         CBSortieType,      EFDateVente,
                                         CBLieuVente,     EFPrixVente,     PBAnnuler,         PBOk}) {
        setTabOrder(avant, w);
        avant = w;
    }
}

// Turns the window coordinates noted by creer into positions relative to each control's parent. It
// runs again when the window is shown and when a page moves or changes size. Each run starts from
// the stored rectangle, not from the current position, so repeating it does not make controls
// drift.
void WEdition::placeControls()
{
    // Parents come before their children in the search, so each parent is in place when its
    // children are placed.
    for (QWidget* controle : findChildren<QWidget*>()) {
        const QVariant place = controle->property(kPlace);
        // Widgets without a stored rectangle, such as the tab pages, the arrows or the inner parts
        // of a combo, are left to whoever lays them out.
        if (!place.isValid())
            continue;
        QRect r = place.toRect();
        // The parent's own offset in the window is taken away. CBEntreeType is noted at (200, 251)
        // and its parent GBEntree stands at (66, 216), so it goes to (134, 35) inside the box.
        // Direct children of the window need no change.
        if (QWidget* parent = controle->parentWidget(); parent != this)
            r.translate(-parent->mapTo(this, QPoint(0, 0)));
        controle->setGeometry(r);
    }
}

void WEdition::AddMenuHandlers()
{
    // The menu bar's Internet and edit-mode items serve this window while it is in front; the bar
    // hands it their shortcuts too.
    MenuBar1* bar = MenuBar1::instance();
    const auto add = [this, bar](const char* item, bool (WEdition::*handler)()) {
        // The window is handed over along with a lambda that captures it, so a handler is valid
        // for the life of this window and no longer.
        bar->AddMenuHandler(this, QLatin1String(item), [this, handler] { return (this->*handler)(); });
    };
    add("FilmsInternet", &WEdition::_FilmsInternet_Action);
    add("ModeEditionAffiche", &WEdition::_ModeEditionAffiche_Action);
    add("ModeEditionEntreeSortie", &WEdition::_ModeEditionEntreeSortie_Action);
    add("ModeEditionFilm", &WEdition::_ModeEditionFilm_Action);
    add("ModeEditionInformationSupport", &WEdition::_ModeEditionInformationSupport_Action);
    bar->SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
    FilmsInternet = MenuBar1::FilmsInternet();
    ModeEditionFilm = MenuBar1::ModeEditionFilm();
    ModeEditionAffiche = MenuBar1::ModeEditionAffiche();
    ModeEditionInformationSupport = MenuBar1::ModeEditionInformationSupport();
    ModeEditionEntreeSortie = MenuBar1::ModeEditionEntreeSortie();
}

void WEdition::connectEvents()
{
    connect(UpDownArrowsUp, &QToolButton::clicked, this, &WEdition::UpDownArrows1_Up);
    connect(UpDownArrowsDown, &QToolButton::clicked, this, &WEdition::UpDownArrows1_Down);
    // textChanged also fires for a setText made by the program, so loading a film, the link dialog
    // and the erase button all bring the buttons up to date through the same handler.
    connect(EFMediaChemin, &QLineEdit::textChanged, this, &WEdition::EFMediaChemin_TextChange);
    connect(EFBAChemin, &QLineEdit::textChanged, this, &WEdition::EFBAChemin_TextChange);
    connect(BBLireBA, &QToolButton::clicked, this, &WEdition::BBLireBA_Action);
    connect(BBEditerBA, &QToolButton::clicked, this, &WEdition::BBEditerBA_Action);
    connect(BBEffacerBA, &QToolButton::clicked, this, &WEdition::BBEffacerBA_Action);
    connect(BBLireLienFilm, &QToolButton::clicked, this, &WEdition::BBLireLienFilm_Action);
    connect(BBEditerLienFilm, &QToolButton::clicked, this, &WEdition::BBEditerLienFilm_Action);
    connect(BBEffacerLienFilm, &QToolButton::clicked, this, &WEdition::BBEffacerLienFilm_Action);
    // toggled, unlike clicked, also fires when RemplirFiche ticks the box, and that is what
    // enables GBVente for a film already marked.
    connect(CBVendu, &QCheckBox::toggled, this, &WEdition::CBVendu_Action);
    connect(CAfficheEdition, &cvxCanvas::MouseDown, this, &WEdition::CAfficheEdition_MouseDown);
    connect(CAfficheEdition, &QWidget::customContextMenuRequested, this,
            &WEdition::CAfficheEdition_ConstructContextualMenu);
    connect(PBAfficheImporter, &QPushButton::clicked, this, &WEdition::PBAfficheImporter_Action);
    connect(PBAfficheCouper, &QPushButton::clicked, this, &WEdition::PBAfficheCouper_Action);
    connect(PBAfficheCopier, &QPushButton::clicked, this, &WEdition::PBAfficheCopier_Action);
    connect(PBAfficheColler, &QPushButton::clicked, this, &WEdition::PBAfficheColler_Action);
    connect(PBAfficheEffacer, &QPushButton::clicked, this, &WEdition::PBAfficheEffacer_Action);
    connect(PBAfficheExporter, &QPushButton::clicked, this, &WEdition::PBAfficheExporter_Action);
    connect(PBOk, &QPushButton::clicked, this, &WEdition::PBOk_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WEdition::PBAnnuler_Action);
    connect(CAffiche, &cvxCanvas::MouseDown, this, &WEdition::CAffiche_MouseDown);
    connect(cvxButton1, &cvxButton::Action, this, &WEdition::cvxButton1_Action);
}

// Opening ----------------------------------------------------------------------------------------

void WEdition::EditerFilm(const QString& mode, const QString& id, QWidget* parent)
{
    // Opens the window on a new film or on the stored film id, waits for it to close and deletes
    // it. The id is used when mode is not an add. Without a current database the call returns
    // before any window is made.
    cvxDatabase* base = Commun::currentDB;
    if (base == nullptr)
        return;
    // exec runs its own event loop, during which the window could be destroyed, for instance with
    // its parent. The QPointer then turns null, the test after exec notices, and the final delete
    // does nothing.
    QPointer<WEdition> fenetre = Instance(parent);
    // Its lists' failure is told once as they are read; nothing opens on lists that were not read,
    // and the film is not read after a Stop.
    if (!fenetre->mListesLues) {
        delete fenetre.data();
        return;
    }
    // Instance may hand back a window that already exists, so what it held about another film is
    // cleared before either branch fills it.
    fenetre->Action = mode;
    fenetre->MonFilm = cvxDBRecord();
    fenetre->mFicheMontree.reset();
    // Minus one means that no save was left without an answer; the test after exec looks for zero
    // or more.
    fenetre->mSansReponse = -1;
    if (cvxEditionFilm::EstAjout(mode)) {
        fenetre->TopTitle->setCaption(kAjouter());
        fenetre->setWindowTitle(fenetre->TopTitle->caption());
        fenetre->CAffiche->EraseBackdrop();
        fenetre->CAfficheEdition->EraseBackdrop();
        const QString support = profil("preferences_generales/support");
        // The usual support comes from the profile. It is selected if the list has it and then
        // written as text, so it shows even when no stored film uses it yet.
        PositionneComboBox(fenetre->CBSupport, support);
        texteListe(fenetre->CBSupport, support);
        fenetre->PBZone->setText(profil("preferences_generales/zone"));
        // RangNote gives the grade, which is also the index of its entry in PMNote.
        fenetre->PMNote->setCurrentIndex(int(cvxFicheFilm::RangNote(profil("preferences_generales/note"))));
        fenetre->EFDateAchat->setText(cvxFicheFilm::DateAffichee(QDate::currentDate().toString(Qt::ISODate),
                                                                 profil("preferences_generales/format_dates")));
        // A new film starts with its title: left to the window, the keyboard went to the tab bar.
        fenetre->EFTitreVF->setFocus();
    } else {
        cvxError erreur;
        // MonFilm must be filled before RemplirFiche, which takes all it shows from there.
        if (!cvxEditionFilm::Lire(*base, id, fenetre->MonFilm, erreur)) {
            // Opening the window on a film that was not read would let OK overwrite another film.
            delete fenetre.data();
            MErreurs::AfficherErreur(erreur.code, erreur.title, MErreurs::DetailErreurSQL(erreur.message));
            Commun::gModeAffichage = QLatin1String(Commun::kModeListe);
            return;
        }
        fenetre->TopTitle->setCaption(MPref2::kEditer());
        fenetre->setWindowTitle(fenetre->TopTitle->caption());
        fenetre->RemplirFiche();
    }
    // With a parent, just that window is blocked; without one there is nothing to attach to, so
    // the whole application is. The modality has to be set before exec shows the window.
    fenetre->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // Accepted comes from PBOk_Action, which calls accept after the film has been stored. Any
    // other result means the window closed without a confirmed save.
    const bool enregistre = fenetre->exec() == QDialog::Accepted;
    // Left without saving after a save whose answer was lost: the main window shows what the
    // server kept.
    if (!enregistre && fenetre && fenetre->mSansReponse >= 0)
        if (const std::optional<cvxDBRecord> garde = cvxEditionFilm::Garde(*base, fenetre->mSansReponse)) {
            // The added film that the server did keep becomes the current one, as after an
            // ordinary add in EnregistrerFilm.
            if (cvxEditionFilm::EstAjout(mode))
                Commun::gCurID = garde->ID;
            Services().FilmSaved(*garde, cvxEditionFilm::EstAjout(mode));
        }
    // The window is not reused: the next call builds a new one, which reads its lists from the
    // database again and so offers values saved in the meantime.
    delete fenetre.data();
    Commun::gModeAffichage = QLatin1String(Commun::kModeListe);
}

// Fills each combo with the different values its column already holds in the film table. It runs
// from the constructor, before any film is loaded, and so works on an empty form.
void WEdition::Event_Open()
{
    cvxDatabase* base = Commun::currentDB;
    if (base == nullptr)
        return;
    const QString table = MPref2::PreferencesGetTable(QStringLiteral("films"));
    // Controls and columns do not always share a name: CBLieuAchat reads EntreeSource and
    // CBLieuVente reads SortieDestinataire.
    const std::initializer_list<std::pair<cvxComboBox*, const char*>> listes = {
        {CBGenre, "Genre"},
        {CBPays, "Pays"},
        {CBSupport, "Support"},
        {CBEdition, "Edition"},
        {CBLangue, "Langues"},
        {CBSousTitres, "SousTitres"},
        {CBAudio, "Audio"},
        {CBEntreeType, "EntreeType"},
        {CBLieuAchat, "EntreeSource"},
        {CBSortieType, "SortieType"},
        {CBLieuVente, "SortieDestinataire"},
    };
    bool signale = false;
    for (const auto& [combo, colonne] : listes) {
        const std::optional<QStringList> valeurs = base->DistinctValues(QLatin1String(colonne), table);
        // With no values and no error code, the combo stays empty and the loop goes on; the user
        // can still type in it.
        if (valeurs) {
            combo->clear();
            // The value is stored twice, as the visible text and as item data, because
            // PositionneComboBox compares with the data.
            for (const QString& valeur : *valeurs)
                combo->addItem(valeur, valeur);
            // Adding to an empty combo selects its first item, whose text would then show as if it
            // had been chosen. Clearing the edit text leaves a new film's field blank, and
            // lireFiche reads that text.
            combo->setEditText(QString());
        } else if (!signale && base->errorCode() != 0) {
            // Once for the window: the other lists fail alike, and a failure the command met
            // before was told then.
            if (!base->HeldAsBefore())
                MErreurs::AfficherErreurSQL(base->errorCode(), base->errorMessage());
            signale = true;
            // EditerFilm looks at this as soon as it has the window, and deletes it instead of
            // opening it.
            mListesLues = false;
            break;
        }
        // Built on the combo's own model, so it proposes the values just loaded, and owned by the
        // combo, which deletes it. Case is ignored: with "Drame" in the list, typing "dra" is
        // enough to complete it.
        auto* completion = new QCompleter(combo->model(), combo);
        completion->setCaseSensitivity(Qt::CaseInsensitive);
        completion->setCompletionMode(QCompleter::InlineCompletion);
        combo->setCompleter(completion);
    }
}

// The clipboard can change while another window is in front, so the paste button is worked out
// again each time this one becomes active. The other poster buttons follow image, which also gives
// them their first state once a film is loaded.
void WEdition::Event_Activate()
{
    boutonsAffiche(!image.isNull());
    PBAfficheColler->setEnabled(pressePapierAvecImage());
}

void WEdition::Event_EnableMenuItems()
{
    // Any of these actions may be null, so each is tested before use.
    for (QAction* item : {FilmsInternet, MenuBar1::FilmsModeEdition(), ModeEditionFilm, ModeEditionAffiche,
                          ModeEditionInformationSupport, ModeEditionEntreeSortie})
        if (item)
            item->setEnabled(true);
}

void WEdition::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event arrives both when the window gains and when it loses activation; isActiveWindow
    // keeps the first case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void WEdition::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The placing done in the constructor can rest on page offsets that change once the tab widget
    // is laid out for display, so it is done again here.
    placeControls();
}

// Does two jobs: it puts the controls back in place when a tab page moves or changes size, and it
// handles files dragged onto the large poster.
bool WEdition::eventFilter(QObject* watched, QEvent* event)
{
    if (mPages.contains(watched) && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // This does not loop: the pages have no stored rectangle, so placeControls does not move
        // them, and giving TabPanel1 the geometry it already has sends no event.
        placeControls();
    } else if (watched == CAfficheEdition) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            bool accepte = false;
            if (drag->mimeData()->hasUrls()) {
                // One usable local picture among the dragged files is enough to accept them.
                for (const QUrl& url : drag->mimeData()->urls())
                    accepte = accepte || (url.isLocalFile() && fichierImageAccepte(url.toLocalFile()));
            }
            if (accepte)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true ends the handling here, so the picture does not get to answer the
            // same event again.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The first usable file wins and the rest are ignored: from notes.txt, a.png and
            // b.jpg, a.png is loaded.
            for (const QUrl& url : drop->mimeData()->urls()) {
                if (url.isLocalFile() && fichierImageAccepte(url.toLocalFile())) {
                    drop->acceptProposedAction();
                    deposerFichier(url.toLocalFile());
                    break;
                }
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Menu commands ----------------------------------------------------------------------------------

bool WEdition::_FilmsInternet_Action()
{
    // The menu item and the Internet button share one path, so both send the form as it currently
    // stands.
    cvxButton1_Action();
    return true;
}

bool WEdition::_ModeEditionAffiche_Action()
{
    TabPanel1->setCurrentIndex(1);
    return true;
}

bool WEdition::_ModeEditionEntreeSortie_Action()
{
    TabPanel1->setCurrentIndex(3);
    return true;
}

bool WEdition::_ModeEditionFilm_Action()
{
    TabPanel1->setCurrentIndex(0);
    return true;
}

bool WEdition::_ModeEditionInformationSupport_Action()
{
    TabPanel1->setCurrentIndex(2);
    return true;
}

// The form ---------------------------------------------------------------------------------------

cvxFicheFilm::Formats WEdition::formats()
{
    // Filling the form, checking it and saving it all take their formats from here, so a date
    // shown in one format is read back in the same one. The date format must come first, as
    // ControleFiche uses it through the dates member.
    return {profil("preferences_generales/format_dates"), profil("preferences_generales/separateur_decimal")};
}

// Selects the item whose data equals the text, ignoring case. The loop does not stop at a match,
// so the last one wins: with "Drame", "Western" and "drame", the text "DRAME" selects index 2.
// Without a match the index is -1 and nothing is selected.
void WEdition::PositionneComboBox(QComboBox* combo, const QString& texte)
{
    int trouve = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString().compare(texte, Qt::CaseInsensitive) == 0)
            trouve = i;
    }
    combo->setCurrentIndex(trouve);
}

// Shows MonFilm in the controls, by way of cvxFicheFilm, which turns the record into displayable
// values. A field has to appear both here and in lireFiche: one that was shown but not read back
// would reach the save with its default value.
void WEdition::RemplirFiche()
{
    const cvxFicheFilm f = cvxFicheFilm::DepuisFilm(MonFilm, formats());
    const auto liste = [](cvxComboBox* combo, const QString& valeur) {
        // The selection comes first because it changes the edit text. Writing the text afterwards
        // keeps the film's own spelling and also shows values missing from the list: with "Drame"
        // in the list and "drame" in the film, the item is selected and "drame" is displayed.
        PositionneComboBox(combo, valeur);
        texteListe(combo, valeur);
    };
    EFTitreVF->setText(f.TitreVF);
    EFTitreVO->setText(f.TitreVO);
    liste(CBGenre, f.Genre);
    liste(CBPays, f.Pays);
    liste(CBSupport, f.Support);
    liste(CBLangue, f.Langues);
    liste(CBSousTitres, f.SousTitres);
    liste(CBEdition, f.Edition);
    EFNbDVD->setText(f.NombreSupport);
    EFAnnee->setText(f.Annee);
    PBZone->setText(f.Zone);
    PMNote->setCurrentIndex(int(f.Note));
    CBFilmVu->setChecked(f.FilmVu);
    EFDuree->setText(f.Duree);
    liste(CBAudio, f.Audio);
    EFActeurs->setPlainText(f.Acteurs);
    EFRealisateurs->setPlainText(f.Realisateurs);
    EFSynopsis->setPlainText(f.Synopsis);
    EFCommentaires->setPlainText(f.Commentaires);
    EFBonus->setPlainText(f.Bonus);
    EFReference->setText(f.Reference);
    EFBAChemin->setText(f.BAChemin);
    // The type has no control of its own, so it is set beside its path; lireFiche takes it back
    // from this member.
    sBAType = f.BAType;
    EFMediaChemin->setText(f.MediaChemin);
    sMediaType = f.MediaType;
    liste(CBEntreeType, f.EntreeType);
    EFDateAchat->setText(f.EntreeDate);
    EFPrixAchat->setText(f.EntreePrix);
    // The text is enough here: lireFiche reads currentText, which is the edit text for an editable
    // combo.
    texteListe(CBLieuAchat, f.EntreeSource);
    // The box first: its own handler writes today's date, which the stored one then replaces.
    CBVendu->setChecked(f.Sortie);
    EFDateVente->setText(f.SortieDate);
    EFPrixVente->setText(f.SortiePrix);
    texteListe(CBLieuVente, f.SortieDestinataire);
    texteListe(CBSortieType, f.SortieType);

    // The poster buttons are not touched here; Event_Activate sets them from image when the window
    // becomes active.
    image = f.Affiche;
    STTailleAffiche->setText(lignesLibelle(cvxFicheFilm::LibelleAffiche(image)));
    if (!image.isNull()) {
        CAffiche->SetBackdrop(image, false, QString());
        CAfficheEdition->SetBackdrop(image, false, QString());
    } else {
        CAffiche->EraseBackdrop();
        CAfficheEdition->EraseBackdrop();
    }
    // Read back from the controls, which keep a value in their own form (a line edit's length,
    // a text area's line ends).
    mFicheMontree = lireFiche();
}

// Takes the form as it stands, unchecked, with dates and prices still as text. The form kept in
// mFicheMontree and the one being saved both come from here, so they can be compared without
// differences caused by the controls.
cvxFicheFilm WEdition::lireFiche() const
{
    cvxFicheFilm f;
    f.TitreVF = EFTitreVF->text();
    f.TitreVO = EFTitreVO->text();
    f.Genre = CBGenre->currentText();
    f.Pays = CBPays->currentText();
    f.Annee = EFAnnee->text();
    f.Duree = EFDuree->text();
    // The entries of PMNote are plain numbers, so the text converts directly.
    f.Note = PMNote->currentText().toLongLong();
    f.FilmVu = CBFilmVu->isChecked();
    f.Synopsis = EFSynopsis->toPlainText();
    f.Acteurs = EFActeurs->toPlainText();
    f.Realisateurs = EFRealisateurs->toPlainText();
    f.Commentaires = EFCommentaires->toPlainText();
    f.Reference = EFReference->text();
    f.Support = CBSupport->currentText();
    f.NombreSupport = EFNbDVD->text();
    f.Edition = CBEdition->currentText();
    f.Zone = PBZone->text();
    f.Langues = CBLangue->currentText();
    f.SousTitres = CBSousTitres->currentText();
    f.Audio = CBAudio->currentText();
    f.Bonus = EFBonus->toPlainText();
    f.BAChemin = EFBAChemin->text();
    f.BAType = sBAType;
    f.MediaChemin = EFMediaChemin->text();
    f.MediaType = sMediaType;
    f.EntreeType = CBEntreeType->currentText();
    f.EntreeSource = CBLieuAchat->currentText();
    f.EntreeDate = EFDateAchat->text();
    f.EntreePrix = EFPrixAchat->text();
    f.Sortie = CBVendu->isChecked();
    f.SortieType = CBSortieType->currentText();
    f.SortieDestinataire = CBLieuVente->currentText();
    f.SortieDate = EFDateVente->text();
    f.SortiePrix = EFPrixVente->text();
    f.Affiche = image;
    return f;
}

// Checks the whole form and reports the errors found in one message instead of one at a time.
// Returning false keeps the window open with what was typed.
bool WEdition::ControleFiche()
{
    cvxFicheFilm f = lireFiche();
    const QStringList erreurs = f.Controler(formats().dates);
    // Controler works on a copy of the form and can rewrite the prices in it. They are put back
    // even when other fields are wrong, so the user sees them as they were understood.
    EFPrixAchat->setText(f.EntreePrix);
    EFPrixVente->setText(f.SortiePrix);
    if (erreurs.isEmpty())
        return true;
    MErreurs::AfficherErreur(0, lsCommuns::kLesErreursSuivantesSeSontProduites(), cvxFicheFilm::DetailErreurs(erreurs));
    return false;
}

// Saves the form and tells whether the database kept it. On failure the window stays usable, and
// its state is adjusted so that the next OK tries the right operation.
bool WEdition::EnregistrerFilm()
{
    cvxDatabase* base = Commun::currentDB;
    // Taken once at the start, because a failed save may change Action further down while the rest
    // of this call must still know how it began.
    const bool ajout = cvxEditionFilm::EstAjout(Action);
    // A new film starts from a cleared record, so that nothing of another film comes along.
    cvxDBRecord film = ajout ? cvxDBRecord() : MonFilm;
    // For an edit, VersFilm is also given the form as first shown, to set against the current one.
    // An added film has no such form and passes null.
    lireFiche().VersFilm(film, formats(), ajout || !mFicheMontree ? nullptr : &*mFicheMontree);
    cvxError erreur;
    // False once the server is found to hold a film whose save went unanswered: it is edited from then on.
    bool nouveau = ajout;
    if (base == nullptr || !cvxEditionFilm::Enregistrer(*base, nouveau, film, erreur, mSansReponse)) {
        // From here the film counts as an existing one, so the next OK updates it instead of
        // adding it twice. mFicheMontree is still empty after an add, so that next save passes
        // null and has no earlier form to compare with.
        if (ajout && !nouveau) {
            Action = QLatin1String(cvxEditionFilm::kModifier);
            MonFilm = film;
        } else if (ajout) {
            // The add failed, so no film is the current one.
            Commun::gCurID = -1;
        }
        // A write whose outcome is unknown dropped what the film was as read: the next try writes it all.
        MonFilm.asRead = film.asRead;
        MErreurs::AfficherErreur(erreur.code, erreur.title, MErreurs::DetailErreurSQL(erreur.message));
        return false;
    }
    // The record changes after a success. After a failed edit MonFilm keeps the values it was read
    // with, apart from asRead, and the next try starts from them again.
    MonFilm = film;
    if (ajout)
        Commun::gCurID = MonFilm.ID;
    // Only once the database kept it: the main window rewrites its row, shows an added film under
    // the latest additions, then its counters and "Record updated".
    Services().FilmSaved(MonFilm, ajout);
    return true;
}

// Field controls ---------------------------------------------------------------------------------

void WEdition::UpDownArrows1_Up()
{
    // No value back means that the text cannot be stepped up; the field then stays as it is and
    // the beep says so.
    if (const auto n = cvxFicheFilm::NombreSupportPlus(EFNbDVD->text()))
        EFNbDVD->setText(*n);
    else
        QApplication::beep();
}

void WEdition::UpDownArrows1_Down()
{
    if (const auto n = cvxFicheFilm::NombreSupportMoins(EFNbDVD->text()))
        EFNbDVD->setText(*n);
    else
        QApplication::beep();
}

void WEdition::EFMediaChemin_TextChange()
{
    // Playing and erasing need a path. The edit button is left alone, so that a first link can be
    // given to a film without one.
    const bool lien = !EFMediaChemin->text().isEmpty();
    BBLireLienFilm->setEnabled(lien);
    BBEffacerLienFilm->setEnabled(lien);
}

void WEdition::EFBAChemin_TextChange()
{
    const bool lien = !EFBAChemin->text().isEmpty();
    BBLireBA->setEnabled(lien);
    BBEffacerBA->setEnabled(lien);
}

void WEdition::BBLireBA_Action()
{
    // The path is opened according to its type, which is why the two must stay in step.
    Commun::OpenMediaFile(sBAType, EFBAChemin->text());
}

void WEdition::BBEditerBA_Action()
{
    sModifierMedia = QStringLiteral("BA");
    // No value back leaves both the type and the path as they were.
    if (const auto lien = WAjoutLien::Editer(sModifierMedia, {sBAType, EFBAChemin->text()}, this)) {
        sBAType = lien->type;
        EFBAChemin->setText(lien->chemin);
    }
    // Called directly as well, because setText emits no signal when the new path equals the old
    // one.
    EFBAChemin_TextChange();
}

void WEdition::BBEffacerBA_Action()
{
    // The signal sent by this change turns the play and erase buttons off. The type goes with the
    // path, so that none is saved for a link that no longer exists.
    EFBAChemin->setText(QString());
    sBAType.clear();
}

void WEdition::BBLireLienFilm_Action()
{
    Commun::OpenMediaFile(sMediaType, EFMediaChemin->text());
}

void WEdition::BBEditerLienFilm_Action()
{
    sModifierMedia = QStringLiteral("Film");
    if (const auto lien = WAjoutLien::Editer(sModifierMedia, {sMediaType, EFMediaChemin->text()}, this)) {
        sMediaType = lien->type;
        EFMediaChemin->setText(lien->chemin);
    }
    EFMediaChemin_TextChange();
}

void WEdition::BBEffacerLienFilm_Action()
{
    EFMediaChemin->setText(QString());
    sMediaType.clear();
}

void WEdition::CBVendu_Action()
{
    if (CBVendu->isChecked()) {
        // Ticking proposes today as the date out. RemplirFiche ticks the box before it writes the
        // stored date, so that date is the one that remains.
        EFDateVente->setText(cvxFicheFilm::DateAffichee(QDate::currentDate().toString(Qt::ISODate),
                                                        profil("preferences_generales/format_dates")));
        GBVente->setEnabled(true);
    } else {
        // The fields are emptied, not just disabled, because lireFiche reads disabled controls too
        // and the old values would be saved. They are not kept aside: ticking the box again brings
        // back today's date alone.
        EFDateVente->setText(QString());
        texteListe(CBLieuVente, QString());
        texteListe(CBSortieType, QString());
        EFPrixVente->setText(QString());
        GBVente->setEnabled(false);
    }
}

// The poster area --------------------------------------------------------------------------------

bool WEdition::CAfficheEdition_MouseDown(int, int)
{
    // A contextual click goes on to the menu.
    if (QApplication::mouseButtons() & Qt::RightButton)
        return false;
    // Without a poster the click is still taken but opens nothing.
    if (!image.isNull())
        WAffiche::Afficher(image, EFTitreVF->text(), this);
    return true;
}

// The menu is built anew for each click, so its entries match the poster and the clipboard at that
// moment.
void WEdition::CAfficheEdition_ConstructContextualMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CAfficheEditionMenu"));
    const bool avecAffiche = !image.isNull();
    QAction* couper = menu.addAction(kMenuCouper());
    QAction* copier = menu.addAction(kMenuCopier());
    QAction* coller = menu.addAction(kMenuColler());
    menu.addSeparator();
    QAction* effacer = menu.addAction(lsPrincipal::kEffacerLAffiche());
    menu.addSeparator();
    QAction* importer = menu.addAction(lsPrincipal::kOuvrirUneAffiche());
    QAction* exporter = menu.addAction(lsPrincipal::kExporterLAffiche());
    // These four need a poster. Opening a file works without one, and pasting depends on the
    // clipboard instead.
    for (QAction* a : {couper, copier, effacer, exporter})
        a->setEnabled(avecAffiche);
    coller->setEnabled(pressePapierAvecImage());
    // The position arrives relative to the picture, while exec expects screen coordinates. A menu
    // closed without a choice gives null, which matches none of the actions below.
    const QAction* choix = menu.exec(CAfficheEdition->mapToGlobal(position));
    if (choix == couper)
        CouperAffiche();
    else if (choix == copier)
        CopierAffiche();
    else if (choix == coller)
        CollerAffiche();
    else if (choix == effacer)
        EffacerAffiche();
    else if (choix == importer)
        ImporterAffiche();
    else if (choix == exporter)
        ExporterAffiche();
}

// Each of the six poster buttons calls the same method as its menu entry, so tests and messages
// belong in those methods rather than in these handlers.
void WEdition::PBAfficheImporter_Action()
{
    ImporterAffiche();
}

void WEdition::PBAfficheCouper_Action()
{
    CouperAffiche();
}

void WEdition::PBAfficheCopier_Action()
{
    CopierAffiche();
}

void WEdition::PBAfficheColler_Action()
{
    CollerAffiche();
}

void WEdition::PBAfficheEffacer_Action()
{
    EffacerAffiche();
}

void WEdition::PBAfficheExporter_Action()
{
    ExporterAffiche();
}

void WEdition::PBOk_Action()
{
    // The check must come before the save, since it may rewrite the prices in the form and
    // EnregistrerFilm reads the form again.
    if (!ControleFiche())
        return;
    // A film the database refused stays in the window, as typed.
    if (EnregistrerFilm())
        accept();
}

void WEdition::PBAnnuler_Action()
{
    reject();
}

void WEdition::CAffiche_MouseDown(int, int)
{
    if (!image.isNull())
        WAffiche::Afficher(image, EFTitreVF->text(), this);
}

void WEdition::cvxButton1_Action()
{
    // The lookup works on the film as the form shows it now, typed and unsaved, not as it was stored.
    const auto lignes = [](QString texte) {
        // A text area separates its lines with "\n" while the lookup is given "\r": "A\nB" goes
        // out as "A\rB", and Fusionner turns it back.
        return texte.replace(u'\n', u'\r');
    };
    cvxLookupEdition valeurs;
    // Fusionner looks for these same keys in its three tables, so a field added to the lookup
    // needs its key in both places.
    valeurs.textes = {
        {QStringLiteral("TitreVF"), EFTitreVF->text()},
        {QStringLiteral("TitreVO"), EFTitreVO->text()},
        {QStringLiteral("Edition"), CBEdition->currentText()},
        {QStringLiteral("Pays"), CBPays->currentText()},
        {QStringLiteral("Genre"), CBGenre->currentText()},
        {QStringLiteral("Annee"), EFAnnee->text()},
        {QStringLiteral("Duree"), EFDuree->text()},
        {QStringLiteral("Acteurs"), lignes(EFActeurs->toPlainText())},
        {QStringLiteral("Realisateurs"), lignes(EFRealisateurs->toPlainText())},
        {QStringLiteral("Synopsis"), lignes(EFSynopsis->toPlainText())},
        {QStringLiteral("Langues"), CBLangue->currentText()},
        {QStringLiteral("SousTitres"), CBSousTitres->currentText()},
        {QStringLiteral("Audio"), CBAudio->currentText()},
        {QStringLiteral("BAChemin"), EFBAChemin->text()},
        {QStringLiteral("Commentaires"), lignes(EFCommentaires->toPlainText())},
        {QStringLiteral("Bonus"), lignes(EFBonus->toPlainText())},
    };
    valeurs.image = image;
    valeurs.nouveau = cvxEditionFilm::EstAjout(Action);
    // Nothing comes back from the call itself: the values to merge arrive through the callback.
    WRechercheInternet::OuvrirEdition(this, valeurs, [this](const cvxLookupFusion& fusion) { Fusionner(fusion); });
}

// Writes the lookup's results into the form, where they wait for OK like typed text. Fields the
// lookup does not name keep what they hold.
void WEdition::Fusionner(const cvxLookupFusion& fusion)
{
    // Without a poster in the result, the present one stays.
    if (fusion.affiche)
        afficherAffiche(*fusion.affiche);
    const auto lignes = [](QString texte) {
        return texte.replace(u'\r', u'\n');
    };
    const QHash<QString, QLineEdit*> champs = {{QStringLiteral("TitreVF"), EFTitreVF},
                                               {QStringLiteral("TitreVO"), EFTitreVO},
                                               {QStringLiteral("Annee"), EFAnnee},
                                               {QStringLiteral("Duree"), EFDuree},
                                               {QStringLiteral("BAChemin"), EFBAChemin}};
    const QHash<QString, QComboBox*> listes = {
        {QStringLiteral("Edition"), CBEdition},       {QStringLiteral("Pays"), CBPays},
        {QStringLiteral("Genre"), CBGenre},           {QStringLiteral("Langues"), CBLangue},
        {QStringLiteral("SousTitres"), CBSousTitres}, {QStringLiteral("Audio"), CBAudio}};
    const QHash<QString, QPlainTextEdit*> zones = {{QStringLiteral("Synopsis"), EFSynopsis},
                                                   {QStringLiteral("Acteurs"), EFActeurs},
                                                   {QStringLiteral("Bonus"), EFBonus},
                                                   {QStringLiteral("Commentaires"), EFCommentaires},
                                                   {QStringLiteral("Realisateurs"), EFRealisateurs}};
    // value() gives null for a key its table lacks, so each key goes through the three tables in
    // turn: "Genre" is not in champs and is found in listes. A key found in none of them is
    // ignored.
    for (const auto& [champ, valeur] : fusion.valeurs) {
        if (QLineEdit* champTexte = champs.value(champ))
            champTexte->setText(valeur);
        else if (QComboBox* liste = listes.value(champ))
            texteListe(liste, valeur);
        else if (QPlainTextEdit* zone = zones.value(champ))
            zone->setPlainText(lignes(valeur));
    }
    // A new trailer address was written as text above; its type has no control and must be set
    // here to go with it.
    if (fusion.baTypeURL)
        sBAType = QStringLiteral("URL");
    TabPanel1->setCurrentIndex(0);
}

// The poster -------------------------------------------------------------------------------------

bool WEdition::pressePapierAvecImage()
{
    // Asks just whether the clipboard announces a picture, without decoding it, which is why
    // CollerAffiche still tests the image it gets.
    const QMimeData* donnees = QApplication::clipboard()->mimeData();
    return donnees != nullptr && donnees->hasImage();
}

bool WEdition::fichierImageAccepte(const QString& chemin)
{
    return FileTypes::jpg().matches(chemin) || FileTypes::png().matches(chemin) || FileTypes::gif().matches(chemin);
}

void WEdition::boutonsAffiche(bool avecAffiche)
{
    // Pasting depends on the clipboard and opening a file needs no poster, so neither button is in
    // this list.
    for (QPushButton* b : {PBAfficheCouper, PBAfficheCopier, PBAfficheEffacer, PBAfficheExporter})
        b->setEnabled(avecAffiche);
}

// Makes a picture the film's poster, keeping image, the caption, both displays and the buttons in
// step. Dropping, opening, pasting and the Internet lookup all end here. The picture must not be
// null, since the buttons are turned on without looking.
void WEdition::afficherAffiche(const QImage& affiche)
{
    image = affiche;
    STTailleAffiche->setText(lignesLibelle(cvxFicheFilm::LibelleAffiche(image)));
    CAffiche->SetBackdrop(image, false, QString());
    CAfficheEdition->SetBackdrop(image, false, QString());
    boutonsAffiche(true);
}

void WEdition::retirerAffiche()
{
    // A null image is how the other methods know that there is no poster, and lireFiche passes it
    // on at the next OK.
    image = QImage();
    CAffiche->EraseBackdrop();
    CAfficheEdition->EraseBackdrop();
    boutonsAffiche(false);
}

// Shared by a dropped file and one chosen in the dialog, so both meet the same tests and the same
// message on refusal.
void WEdition::deposerFichier(const QString& chemin)
{
    QString refus;
    QImage affiche = cvxPosterCodec::Load(chemin, &refus);
    if (affiche.isNull()) {
        // Named with why, as an import names a poster it goes without; the old poster stays.
        QFile fichier(chemin);
        (void)fichier.open(QIODevice::ReadOnly);
        const Commun::AfficheRefusee pourquoi = Commun::PourquoiRefusee(fichier, refus);
        Commun::AlertBox(Commun::AfficheOmise(QDir::toNativeSeparators(chemin), pourquoi.taille, pourquoi.raison),
                         this);
        return;
    }
    // The size check works on the picture itself and can leave it null, hence the second test; the
    // old poster then stays.
    Commun::ControleTailleImage(affiche);
    if (!affiche.isNull())
        afficherAffiche(affiche);
}

void WEdition::CollerAffiche()
{
    // Tested again although the paste button follows the clipboard, because the clipboard may have
    // changed since the window was last activated.
    if (!pressePapierAvecImage()) {
        Commun::AlertBox(lsPrincipal::kPressePapierSansImage(), this);
        return;
    }
    QImage affiche = QApplication::clipboard()->image();
    if (affiche.isNull())
        return;
    Commun::ControleTailleImage(affiche);
    if (!affiche.isNull())
        afficherAffiche(affiche);
}

void WEdition::CopierAffiche()
{
    if (image.isNull()) {
        Commun::AlertBox(lsPrincipal::kPasDAfficheACopier(), this);
        return;
    }
    QApplication::clipboard()->setImage(image);
}

void WEdition::CouperAffiche()
{
    if (image.isNull()) {
        Commun::AlertBox(lsPrincipal::kPasDAfficheACouper(), this);
        return;
    }
    // The copy goes out first, since retirerAffiche clears image.
    QApplication::clipboard()->setImage(image);
    retirerAffiche();
}

void WEdition::EffacerAffiche()
{
    // With nothing to erase the method returns silently, whereas cutting and copying tell the
    // user.
    if (image.isNull())
        return;
    retirerAffiche();
}

void WEdition::ImporterAffiche()
{
    // The filter offers the same three kinds of picture that fichierImageAccepte takes for a drop.
    const QString chemin =
        Commun::SelectFile(lsPrincipal::kOuvrirUneAffiche(), QStringLiteral("Image Files (*.jpg *.gif *.png)"), this);
    if (chemin.isEmpty())
        return;
    deposerFichier(chemin);
}

void WEdition::ExporterAffiche()
{
    if (image.isNull()) {
        Commun::AlertBox(lsPrincipal::kPasDAfficheAExporter(), this);
        return;
    }
    QFileDialog dialogue(this, QString(), QString(), FileTypes::jpg().nameFilter());
    dialogue.setObjectName(QStringLiteral("ExporterAffiche"));
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    // Allows the name of a file that does not exist yet.
    dialogue.setFileMode(QFileDialog::AnyFile);
    dialogue.selectFile(QStringLiteral("cinovaxel.JPG"));
    dialogue.setWindowModality(Qt::WindowModal);
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return;
    const QString chemin = dialogue.selectedFiles().constFirst();
    // JPEG whatever extension was typed; the old file stays whole when the write fails.
    cvxFichierDeTravail fichier;
    QString probleme;
    // An error counts as true here, so this branch is the failure to open the working file.
    if (const cvxError erreur = fichier.Ouvrir(chemin)) {
        probleme = erreur.detail;
    } else {
        // The format is given explicitly, so the writer does not go by the file name: "poster.png"
        // also receives JPEG data.
        QImageWriter ecrivain(&fichier.Fichier(), "jpg");
        // The chosen file is replaced after the whole picture has been written to the working
        // file; a failed write abandons that file instead.
        if (!ecrivain.write(image)) {
            probleme = ecrivain.errorString();
            fichier.Abandonner();
        } else if (const cvxError echec = fichier.Remplacer()) {
            probleme = echec.detail;
        }
    }
    // Opening, writing and replacing each leave their reason in the same string, so one message
    // covers all three failures.
    if (!probleme.isEmpty())
        Commun::AlertBox(lsCommuns::kErreurEcritureFichier() + QLatin1Char(' ') + probleme, this);
}
