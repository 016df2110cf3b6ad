/*
 * Drives the real cover window through simulated clicks, keys and dialogs, over a temporary SQLite
 * database of three films. The fixture's set-up builds the preferences, the profile and the
 * database, and its helper then opens the window on a chosen selection for the test to act on and
 * read back. Expected geometry, captions, handler links and sheet sizes are held in tables that
 * the tests loop over. Dialogs block the call that raises them, so a polling timer must be running
 * before the click that brings one up. The printing tests also need a print dialog that offers a
 * PDF printer, and inspect the file it writes.
 */
#include "WJaquette.h"
#include "MPref2.h"
#include "cvxAppearanceGuard.h"
#include "cvxCanvas.h"
#include "cvxClippedTexts.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxPictureChecks.h"
#include "cvxSelectPict.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "cvxUpDownArrows.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The films differ on purpose. Their media are spelled "DVD", "divx" and "Blu-ray", and the third
// has an empty original title. Strings are UTF-8 and are read with fromUtf8, so accented titles
// could be added without touching the set-up.
struct Film
{
    const char* titre;
    const char* titreVO;
    const char* support;
};

// A profile over a SQLite file holding three films, all selected in list order.
class CoverWindow : public ::testing::Test
{
protected:
    // Order matters here: the preferences must be running before a profile is stored in them, and
    // the database file must exist before it is connected. A failed ASSERT leaves SetUp at once,
    // and googletest then skips the test body but still calls TearDown, which copes with a window
    // that was never opened.
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        file = cvxTest::tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        cvxSettingsTable profile;
        // This separator shows up in the form: the custom sizes' summary is expected to read
        // "13,01 cm", not "13.01 cm".
        profile.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
        profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        profile.insert(QStringLiteral("database/filename"), file);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk)
            << db.errorMessage().toStdString();
        // A new record is built for each film, so nothing carries over from the one before. The
        // IDs are collected in insertion order, which lets tests name a film by position:
        // ids.at(1) is Brazil, and ids.last() is Casablanca.
        for (const Film& f : {Film{"Alien", "Alien VO", "DVD"}, Film{"Brazil", "Brazil VO", "divx"},
                              Film{"Casablanca", "", "Blu-ray"}}) {
            cvxDBRecord rec;
            rec.TitreVF = QString::fromUtf8(f.titre);
            rec.TitreVO = QString::fromUtf8(f.titreVO);
            rec.Support = QString::fromUtf8(f.support);
            // The sentence has 52 characters with its final space, so twenty copies give 1040. The
            // text has to wrap over several lines of the back face, because the line-count test
            // needs a measured limit above 2 to step up and down within it.
            rec.Synopsis = QStringLiteral("A long story told over many lines of the back face. ").repeated(20);
            const qint64 id = db.AddRecord(rec);
            ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
            ids << id;
        }
        db.selectedID = ids;
    }

    // The window was handed the address of db, so it is deleted here, while the fixture's members
    // still exist. Tests may close or delete the window themselves: the QPointer is then null and
    // nothing is deleted twice.
    void TearDown() override
    {
        if (window)
            delete window.data();
    }

    // Replaces the selection, then asks for the window, and returns null when none opens. Only
    // EXPECT can be used inside, since the ASSERT macros need a function returning void; each
    // caller therefore asserts on the result. An earlier window must be gone before a second call,
    // because the pointer is overwritten and TearDown deletes just the last one.
    WJaquette* open(QList<qint64> selection)
    {
        db.selectedID = std::move(selection);
        window = WJaquette::Afficher(nullptr, &db);
        if (window) {
            // Waits until the window is really on screen, so that later clicks and grabs meet a
            // window that has been laid out.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // Tells which of the two opening layouts to expect. The limit is strict and uses the space
    // left by panels and docks: an available width of exactly 1024 counts as narrow.
    [[nodiscard]] bool wide() const { return QGuiApplication::primaryScreen()->availableGeometry().width() > 1024; }

    cvxDatabase db;
    QString file;
    QList<qint64> ids;
    // A guarded pointer, not an owner. It turns null when the window destroys itself, which is how
    // the Escape test notices that closing has finished.
    QPointer<WJaquette> window;
};

// Which window edges a control follows when the window is wider than its 1010-pixel design. LT
// stays put, RB and RT move by the extra width, and LRT keeps its left edge and stretches. Only
// the horizontal effect is checked: tops and heights are compared with the table as they stand.
enum Locks
{
    LT,
    RB,
    RT,
    LRT
};

// One control of the form, in window coordinates for the 1010 x 713 design. Flags: x ticked or
// selected, d disabled, h hidden, w hidden on a narrow screen, s size set by the opening (only
// the place is checked), c size and place set by the opening. The spine's Bottom buttons, its size
// menu, Features and the custom sizes' summary and Edit button got more room than the design gave them,
// so that their texts show whole.
struct FormRow
{
    // The object name, which must match at the same index in Controls(). Adding, removing or
    // reordering a control in the window means doing the same in the table.
    const char* name;
    const char* kind;
    // An object name, or one of the three words that parentName() gives: "window", "Layout" or
    // "Settings".
    const char* parent;
    // Places are relative to the window even for nested controls. PRecto starts at 28, 583 and its
    // first check box at 37, 587, so that box sits 9, 4 inside its panel.
    int left, top, width, height;
    Locks locks;
    // The text that caption() must return. A lone "*" skips the check, for texts that depend on
    // the fonts or on what the drawing measured. An empty string is a real expectation, not a
    // skip.
    const char* caption;
    const char* flags;
};

// clang-format off
const FormRow kForm[] = {
    {"GBApercu", "QGroupBox", "window", 410, 65, 580, 600, LT, "Preview", "s"},
    {"ProgressWheel1", "QProgressBar", "GBApercu", 760, 305, 16, 16, LT, "", "h"},
    {"Canvas1", "cvxCanvas", "GBApercu", 415, 89, 570, 532, LT, "", "c"},
    {"STAideApercu", "QLabel", "GBApercu", 415, 623, 570, 38, LRT,
     "The result in print may differ slightly from the preview.\nThis is due to the calculation of scaling according to the selected resolution.", "w"},
    {"PBImprimer", "QPushButton", "window", 910, 673, 80, 20, RB, "Print", ""},
    {"PBFermer", "QPushButton", "window", 814, 673, 80, 20, RB, "Close", ""},
    {"StaticText1", "QLabel", "window", 706, 50, 70, 20, RT, "Template", ""},
    {"TabPanel1", "QTabWidget", "window", 21, 60, 378, 605, LT, "Layout|Settings", ""},
    {"PRecto", "cvxCanvas", "Settings", 28, 583, 364, 78, LT, "", ""},
    {"CBRectoTitreVF", "QCheckBox", "PRecto", 37, 587, 149, 20, LT, "Show title", "x"},
    {"CBRectoTitreVO", "QCheckBox", "PRecto", 227, 587, 149, 20, LT, "Show original title", "x"},
    {"CBRectoGenre", "QCheckBox", "PRecto", 37, 609, 218, 20, LT, "Show genre", "x"},
    {"StaticText26", "QLabel", "PRecto", 37, 632, 100, 20, LT, "Size of poster", ""},
    {"SliderEchelle", "QSlider", "PRecto", 139, 634, 100, 22, LT, "70", ""},
    {"STSlider", "QLabel", "PRecto", 244, 632, 40, 20, LT, "70 %", ""},
    {"PB70", "QPushButton", "PRecto", 286, 630, 50, 22, LT, "70 %", ""},
    {"PB100", "QPushButton", "PRecto", 338, 630, 50, 22, LT, "100 %", ""},
    {"PTranche", "cvxCanvas", "Settings", 28, 431, 364, 134, LT, "", ""},
    {"CanvasAfficherGenre", "cvxCanvas", "PTranche", 164, 477, 114, 22, LT, "", ""},
    {"RBTrancheGenreHaut", "QRadioButton", "CanvasAfficherGenre", 164, 478, 45, 20, LT, "Top", ""},
    {"RBTrancheGenreBas", "QRadioButton", "CanvasAfficherGenre", 212, 478, 66, 20, LT, "Bottom", "x"},
    {"CanvasAfficherVignette", "cvxCanvas", "PTranche", 164, 519, 114, 22, LT, "", ""},
    {"RBTrancheVignetteHaut", "QRadioButton", "CanvasAfficherVignette", 164, 520, 45, 20, LT, "Top", "x"},
    {"RBTrancheVignetteBas", "QRadioButton", "CanvasAfficherVignette", 212, 520, 66, 20, LT, "Bottom", ""},
    {"CanvasAfficherLogo", "cvxCanvas", "PTranche", 164, 541, 114, 22, LT, "", ""},
    {"RBTrancheLogoHaut", "QRadioButton", "CanvasAfficherLogo", 164, 542, 45, 20, LT, "Top", ""},
    {"RBTrancheLogoBas", "QRadioButton", "CanvasAfficherLogo", 212, 542, 66, 20, LT, "Bottom", "x"},
    {"CBTrancheInverserTitre", "QCheckBox", "PTranche", 37, 457, 155, 20, LT, "Reverse title", ""},
    {"PMTranchePolice", "WJaquetteMenu", "PTranche", 76, 433, 135, 20, LT, "(Same as cover)", ""},
    {"StaticText9", "QLabel", "PTranche", 37, 433, 33, 20, LT, "Font", ""},
    {"StaticText10", "QLabel", "PTranche", 215, 433, 33, 20, LT, "Size", ""},
    {"PMTrancheTaillePolice", "WJaquetteMenu", "PTranche", 252, 433, 133, 20, LT, "(Same as cover)", ""},
    {"CBTrancheAfficherGenre", "QCheckBox", "PTranche", 37, 478, 110, 20, LT, "Show genre", "x"},
    {"CBTrancheAfficherReference", "QCheckBox", "PTranche", 37, 499, 131, 20, LT, "Show reference", ""},
    {"CBTrancheAfficherVignette", "QCheckBox", "PTranche", 37, 520, 120, 20, LT, "Show thumbnail", "x"},
    {"CBTrancheAfficherLogo", "QCheckBox", "PTranche", 37, 542, 107, 20, LT, "Show logo", "x"},
    {"CBTrancheLogoInverser", "QCheckBox", "PTranche", 281, 542, 110, 20, LT, "Invert color", ""},
    {"CBTrancheTitreGras", "QCheckBox", "PTranche", 210, 457, 48, 20, LT, "Bold", ""},
    {"CBTrancheTitreItalique", "QCheckBox", "PTranche", 262, 456, 68, 20, LT, "Italic", ""},
    {"CanvasAfficherReference", "cvxCanvas", "PTranche", 164, 497, 114, 22, LT, "", ""},
    {"RBTrancheReferenceHaut", "QRadioButton", "CanvasAfficherReference", 164, 499, 45, 20, LT, "Top", ""},
    {"RBTrancheReferenceBas", "QRadioButton", "CanvasAfficherReference", 212, 499, 66, 20, LT, "Bottom", "x"},
    {"PVerso", "cvxCanvas", "Settings", 28, 304, 364, 108, LT, "", ""},
    {"CBVersoLogo", "QCheckBox", "PVerso", 37, 308, 168, 20, LT, "Show logo", "x"},
    // The counts are what the first drawing measured: see the line-count test.
    {"EFLongueurSynopsis", "QLineEdit", "PVerso", 277, 308, 40, 22, LT, "*", ""},
    {"EFLongueurBonus", "QLineEdit", "PVerso", 277, 334, 40, 22, LT, "*", "d"},
    {"EFLongueurCommentaires", "QLineEdit", "PVerso", 277, 360, 40, 22, LT, "*", "d"},
    {"EFSaisieLibre", "cvxTextField", "PVerso", 35, 387, 348, 20, LT, "", ""},
    {"CBVersoTitreOriginal", "QCheckBox", "PVerso", 37, 334, 151, 20, LT, "Show original title", "x"},
    {"UpDownArrows2", "cvxUpDownArrows", "PVerso", 318, 308, 13, 23, LT, "", ""},
    {"StaticText17", "QLabel", "PVerso", 208, 308, 64, 20, LT, "Synopsis", ""},
    {"StaticText18", "QLabel", "PVerso", 336, 308, 33, 20, LT, "lines", ""},
    {"CBVersoBonus", "QCheckBox", "PVerso", 196, 334, 76, 20, LT, "Features", ""},
    {"UDBonus", "cvxUpDownArrows", "PVerso", 318, 334, 13, 23, LT, "", "d"},
    {"STLignesBonus", "QLabel", "PVerso", 336, 334, 34, 20, LT, "lines", "d"},
    {"CBVersoCommentaires", "QCheckBox", "PVerso", 172, 360, 100, 20, LT, "Comments", ""},
    {"UDCommentaires", "cvxUpDownArrows", "PVerso", 318, 360, 13, 23, LT, "", "d"},
    {"STLignesCommentaires", "QLabel", "PVerso", 336, 360, 34, 20, LT, "lines", "d"},
    {"CBVersoReferenceCD", "QCheckBox", "PVerso", 37, 360, 131, 20, LT, "Show reference", ""},
    {"PCouleurs", "cvxCanvas", "Settings", 28, 234, 364, 51, LT, "", ""},
    {"CCouleurFondVerso", "cvxCanvas", "PCouleurs", 99, 255, 25, 25, LT, "", ""},
    {"StaticText4", "QLabel", "PCouleurs", 67, 236, 33, 18, LT, "Text", ""},
    {"CCouleurTexteVerso", "cvxCanvas", "PCouleurs", 71, 255, 25, 25, LT, "", ""},
    {"StaticText5", "QLabel", "PCouleurs", 98, 236, 30, 18, LT, "Back", ""},
    {"CCouleurFondTranche", "cvxCanvas", "PCouleurs", 203, 255, 25, 25, LT, "", ""},
    {"CCouleurTexteTranche", "cvxCanvas", "PCouleurs", 175, 255, 25, 25, LT, "", ""},
    {"CCouleurFondRecto", "cvxCanvas", "PCouleurs", 298, 255, 25, 25, LT, "", ""},
    {"CCouleurTexteRecto", "cvxCanvas", "PCouleurs", 267, 255, 25, 25, LT, "", ""},
    {"StaticText20", "QLabel", "PCouleurs", 170, 236, 33, 18, LT, "Text", ""},
    {"StaticText6", "QLabel", "PCouleurs", 203, 236, 30, 18, LT, "Back", ""},
    {"StaticText21", "QLabel", "PCouleurs", 265, 236, 33, 18, LT, "Text", ""},
    {"StaticText22", "QLabel", "PCouleurs", 297, 236, 30, 18, LT, "Back", ""},
    {"StaticText23", "QLabel", "PCouleurs", 229, 255, 35, 20, LT, "Front", ""},
    {"StaticText24", "QLabel", "PCouleurs", 36, 255, 33, 20, LT, "Back", ""},
    {"StaticText25", "QLabel", "PCouleurs", 126, 255, 47, 20, LT, "Side", ""},
    {"CBCopieCouleurs", "QCheckBox", "PCouleurs", 332, 255, 54, 20, LT, "Copy", "x"},
    {"PGeneral", "cvxCanvas", "Settings", 28, 115, 364, 99, LT, "", ""},
    {"PMGeneralFonte", "WJaquetteMenu", "PGeneral", 89, 168, 135, 20, LT, "*", ""},
    {"StaticText2", "QLabel", "PGeneral", 33, 168, 52, 20, LT, "Font", ""},
    {"StaticText3", "QLabel", "PGeneral", 236, 168, 33, 20, LT, "Size", ""},
    {"PMGeneralTaillePolice", "WJaquetteMenu", "PGeneral", 271, 168, 112, 20, LT, "Normal", ""},
    {"EFTitre", "cvxTextField", "PGeneral", 90, 121, 295, 20, LT, "Alien", ""},
    {"EFTitreVO", "cvxTextField", "PGeneral", 90, 144, 295, 20, LT, "Alien VO", ""},
    {"StaticText13", "QLabel", "PGeneral", 33, 122, 52, 20, LT, "Title", ""},
    {"StaticText14", "QLabel", "PGeneral", 33, 146, 52, 20, LT, "Original", ""},
    {"RBGeneralLogoDVD", "QRadioButton", "PGeneral", 89, 192, 49, 20, LT, "DVD", "x"},
    {"RBGeneralLogoDivx", "QRadioButton", "PGeneral", 142, 192, 60, 20, LT, "DiVX", ""},
    {"STGeneralLogo", "QLabel", "PGeneral", 33, 192, 52, 20, LT, "Logo", ""},
    {"RBGeneralLogoNero", "QRadioButton", "PGeneral", 202, 192, 60, 20, LT, "Nero", ""},
    {"RBGeneralLogoBR", "QRadioButton", "PGeneral", 262, 192, 64, 20, LT, "Blu-ray", ""},
    {"RReglagesGeneral", "QFrame", "Settings", 28, 95, 364, 20, LT, "", ""},
    {"STReglageGeneral", "QLabel", "RReglagesGeneral", 33, 96, 59, 20, LT, "General", ""},
    {"RReglagesCouleurs", "QFrame", "Settings", 28, 214, 364, 20, LT, "", ""},
    {"STReglagesCouleurs", "QLabel", "RReglagesCouleurs", 33, 214, 59, 20, LT, "Colors", ""},
    {"RReglagesVerso", "QFrame", "Settings", 28, 284, 364, 20, LT, "", ""},
    {"STReglagesVerso", "QLabel", "RReglagesVerso", 33, 284, 59, 20, LT, "Back", ""},
    {"RReglagesTranche", "QFrame", "Settings", 28, 411, 364, 20, LT, "", ""},
    {"STReglagesTranche", "QLabel", "RReglagesTranche", 33, 411, 59, 20, LT, "Side", ""},
    {"RReglagesRecto", "QFrame", "Settings", 28, 563, 364, 20, LT, "", ""},
    {"STReglagesRecto", "QLabel", "RReglagesRecto", 33, 563, 59, 20, LT, "Front", ""},
    {"PGeneral1", "cvxCanvas", "Layout", 28, 95, 364, 558, LT, "", ""},
    {"RBFormatDVDSlim", "QRadioButton", "PGeneral1", 222, 116, 78, 20, LT, "Slim", ""},
    {"RBFormatCDEntier", "QRadioButton", "PGeneral1", 37, 260, 78, 20, LT, "Standard", ""},
    {"RBFormatCD", "QRadioButton", "PGeneral1", 222, 260, 107, 20, LT, "Front (2 faces)", ""},
    {"RBFormatCD1FaceBoitier", "QRadioButton", "PGeneral1", 37, 350, 116, 20, LT, "One side (box)", ""},
    {"RBFormatCD1Face", "QRadioButton", "PGeneral1", 222, 350, 127, 20, LT, "One side (binder)", ""},
    {"RBFormatVHS", "QRadioButton", "PGeneral1", 37, 469, 78, 20, LT, "Standard", ""},
    {"RBFormatDVD", "QRadioButton", "PGeneral1", 37, 116, 107, 20, LT, "Standard", "x"},
    {"RBFormatPerso", "QRadioButton", "PGeneral1", 37, 603, 95, 20, LT, "Customized", ""},
    {"PBModifierPerso", "QPushButton", "PGeneral1", 37, 627, 68, 22, LT, "Edit", "d"},
    {"Canvas15", "cvxSelectPict", "PGeneral1", 245, 138, 136, 94, LT, "", ""},
    {"Canvas16", "cvxSelectPict", "PGeneral1", 63, 285, 138, 61, LT, "", ""},
    {"Canvas17", "cvxSelectPict", "PGeneral1", 245, 285, 125, 62, LT, "", ""},
    {"Canvas18", "cvxSelectPict", "PGeneral1", 63, 375, 63, 62, LT, "", ""},
    {"Canvas19", "cvxSelectPict", "PGeneral1", 245, 375, 65, 65, LT, "", ""},
    {"Canvas20", "cvxSelectPict", "PGeneral1", 141, 472, 139, 100, LT, "", ""},
    // The default custom sizes (a DVD cover) in centimetres, with the profile's comma.
    {"STValeursPerso", "QLabel", "PGeneral1", 138, 603, 250, 46, LT,
     "Back (WxH) : 13,01 cm x 18,31 cm\nSide (WxH) : 1,38 cm x 18,31 cm\nFront (WxH) : 13,01 cm x 18,31 cm", "d"},
    {"cvxSelectPict1", "cvxSelectPict", "PGeneral1", 63, 138, 139, 94, LT, "", ""},
    {"RFormatDVD", "QFrame", "PGeneral1", 28, 96, 364, 20, LT, "", ""},
    {"STFormatDVD", "QLabel", "RFormatDVD", 37, 96, 59, 20, LT, "DVD", ""},
    {"RFormatPersonnalise", "QFrame", "PGeneral1", 28, 578, 364, 20, LT, "", ""},
    {"STFormatPerssonalise", "QLabel", "RFormatPersonnalise", 37, 578, 87, 20, LT, "Customized", ""},
    {"RFormatCD", "QFrame", "PGeneral1", 28, 237, 364, 20, LT, "", ""},
    {"STFormatCD", "QLabel", "RFormatCD", 37, 237, 59, 20, LT, "CD", ""},
    {"RFormatVHS", "QFrame", "PGeneral1", 28, 445, 364, 20, LT, "", ""},
    {"STFormatVHS", "QLabel", "RFormatVHS", 37, 445, 59, 20, LT, "VHS", ""},
    {"cvxTopTitle1", "cvxTopTitle", "window", 0, 0, 1010, 45, LRT, "Print a cover", ""},
    {"PBJaquetteSuivante", "QPushButton", "window", 586, 673, 180, 20, RB, "Next cover", ""},
    {"PBJaquettePrecedente", "QPushButton", "window", 317, 673, 180, 20, RB, "Previous cover", "d"},
    {"STCompteur", "QLabel", "window", 502, 673, 79, 20, RB, "1/3", ""},
    {"PMThemes", "QPushButton", "window", 790, 47, 200, 22, RT, "Default", ""},
    {"DownArrowModele", "cvxDownArrow", "PMThemes", 977, 61, 8, 4, RT, "", ""},
};
// clang-format on

QString caption(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QSlider*>(w))
        return QString::number(s->value());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* t = qobject_cast<QTabWidget*>(w))
        return t->tabText(0) + QLatin1Char('|') + t->tabText(1);
    if (auto* t = qobject_cast<cvxTopTitle*>(w))
        return t->caption();
    return {};
}

// Names the parent as the table spells it. The two tab pages are recognised by their position in
// TabPanel1 instead of by an object name: page 0 is Layout and page 1 is Settings. The control
// must have a parent, since that pointer is dereferenced.
QString parentName(WJaquette* w, QWidget* control)
{
    QWidget* p = control->parentWidget();
    if (p == w)
        return QStringLiteral("window");
    if (p == w->TabPanel1->widget(0))
        return QStringLiteral("Layout");
    if (p == w->TabPanel1->widget(1))
        return QStringLiteral("Settings");
    return p->objectName();
}

// Walks the table and the window's control list side by side, so a single index ties each expected
// row to the control created in that position.
TEST_F(CoverWindow, FormHoldsEveryControlAsDesigned)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // Both tabs are laid out once shown.
    w->TabPanel1->setCurrentIndex(1);
    // Going back to the first tab leaves the window on the page it opened with, after the second
    // page has been shown once and given its geometry.
    w->TabPanel1->setCurrentIndex(0);
    QApplication::processEvents();
    // Extra width over the design, which is 110 pixels when the window opens 1120 wide and 0 at
    // 1010. In the wide layout the Print button, designed at 910, is thus expected at 1020, and
    // the title bar, locked left and right, at 1120 wide.
    const int dw = w->width() - 1010;

    // Asserted before the loop because at(i) is only valid while both lists have the same length.
    ASSERT_EQ(w->Controls().size(), int(std::size(kForm)));
    for (int i = 0; i < int(std::size(kForm)); ++i) {
        const FormRow& row = kForm[i];
        SCOPED_TRACE(row.name);
        QWidget* c = w->Controls().at(i);
        EXPECT_EQ(c->objectName(), QString::fromLatin1(row.name)) << "creation order";
        EXPECT_STREQ(c->metaObject()->className(), row.kind);
        EXPECT_EQ(parentName(w, c), QString::fromLatin1(row.parent));
        int left = row.left;
        int width = row.width;
        if (row.locks == RB || row.locks == RT)
            left += dw;
        if (row.locks == LRT)
            width += dw;
        const QByteArray flags(row.flags);
        // Canvas1 alone carries "c": its place and size follow from the preview scale and are
        // checked in the opening test. GBApercu carries "s", so its place is still compared here
        // but its size is not.
        if (!flags.contains('c')) {
            EXPECT_EQ(c->mapTo(w, QPoint(0, 0)), QPoint(left, row.top));
        }
        if (!flags.contains('s') && !flags.contains('c')) {
            EXPECT_EQ(c->size(), QSize(width, row.height));
        }
        if (QByteArray(row.caption) != "*") {
            EXPECT_EQ(caption(c), QString::fromUtf8(row.caption));
        }
        // Push buttons are not checkable and are passed over, so a missing "x" means "not ticked"
        // just for check boxes and radio buttons.
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->isCheckable()) {
            EXPECT_EQ(b->isChecked(), flags.contains('x'));
        }
        // isEnabled() gives the effective state, so a control inside a disabled panel also counts
        // as disabled and would need its own "d".
        EXPECT_EQ(c->isEnabled(), !flags.contains('d'));
        // isHidden() reports whether the control itself was hidden. Controls on the tab page that
        // is not in front are therefore not counted as hidden, as they would be with a test on
        // isVisible().
        EXPECT_EQ(c->isHidden(), flags.contains('h') || (flags.contains('w') && !wide()));
    }
}

// A handler's connection is found by removing it: disconnect answers whether it was there.
using Link = std::function<bool(WJaquette*)>;
// Expands to one braced HandlerRow: the two names as text, then a lambda that tries to remove the
// connection. Because it uses member pointers, a signal or handler that is renamed or no longer
// fits stops the compilation. Probing a link destroys it, so each row can be asked only once per
// window.
#define CVX_LINK(control, Type, signal, handler)                                                                       \
    {                                                                                                                  \
#handler, #control, [](WJaquette * win) {                                                                      \
            return QObject::disconnect(win->control, &Type::signal, win, &WJaquette::handler);                         \
        }                                                                                                              \
    }

// One expected connection. The names serve for messages and for the naming rule, while linked does
// the probing and returns true if the connection existed.
struct HandlerRow
{
    const char* handler;
    const char* control;
    Link linked;
};

// Checks the wiring in both directions: each listed link must exist, and once those are removed
// nothing may remain between a listed control and the window. The window no longer responds to its
// controls after this, so no behaviour can be tested further down in the same body.
TEST_F(CoverWindow, EveryHandlerIsBoundToItsControlAndEvent)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // clang-format off
    const HandlerRow handlers[] = {
        CVX_LINK(Canvas1, cvxCanvas, Paint, Canvas1_Paint),
        CVX_LINK(PBImprimer, QPushButton, clicked, PBImprimer_Action),
        CVX_LINK(PBFermer, QPushButton, clicked, PBFermer_Action),
        CVX_LINK(PRecto, cvxCanvas, Paint, PRecto_Paint),
        CVX_LINK(CBRectoTitreVF, QCheckBox, toggled, CBRectoTitreVF_Action),
        CVX_LINK(CBRectoTitreVO, QCheckBox, toggled, CBRectoTitreVO_Action),
        CVX_LINK(CBRectoGenre, QCheckBox, toggled, CBRectoGenre_Action),
        CVX_LINK(SliderEchelle, QSlider, valueChanged, SliderEchelle_ValueChanged),
        CVX_LINK(PB70, QPushButton, clicked, PB70_Action),
        CVX_LINK(PB100, QPushButton, clicked, PB100_Action),
        CVX_LINK(PTranche, cvxCanvas, Paint, PTranche_Paint),
        CVX_LINK(RBTrancheGenreHaut, QRadioButton, toggled, RBTrancheGenreHaut_Action),
        CVX_LINK(RBTrancheGenreBas, QRadioButton, toggled, RBTrancheGenreBas_Action),
        CVX_LINK(RBTrancheVignetteHaut, QRadioButton, toggled, RBTrancheVignetteHaut_Action),
        CVX_LINK(RBTrancheVignetteBas, QRadioButton, toggled, RBTrancheVignetteBas_Action),
        CVX_LINK(RBTrancheLogoHaut, QRadioButton, toggled, RBTrancheLogoHaut_Action),
        CVX_LINK(RBTrancheLogoBas, QRadioButton, toggled, RBTrancheLogoBas_Action),
        CVX_LINK(CBTrancheInverserTitre, QCheckBox, toggled, CBTrancheInverserTitre_Action),
        CVX_LINK(PMTranchePolice, WJaquetteMenu, Open, PMTranchePolice_Open),
        CVX_LINK(PMTranchePolice, QComboBox, currentIndexChanged, PMTranchePolice_Change),
        CVX_LINK(PMTrancheTaillePolice, QComboBox, currentIndexChanged, PMTrancheTaillePolice_Change),
        CVX_LINK(PMTrancheTaillePolice, WJaquetteMenu, Open, PMTrancheTaillePolice_Open),
        CVX_LINK(CBTrancheAfficherGenre, QCheckBox, toggled, CBTrancheAfficherGenre_Action),
        CVX_LINK(CBTrancheAfficherReference, QCheckBox, toggled, CBTrancheAfficherReference_Action),
        CVX_LINK(CBTrancheAfficherVignette, QCheckBox, toggled, CBTrancheAfficherVignette_Action),
        CVX_LINK(CBTrancheAfficherLogo, QCheckBox, toggled, CBTrancheAfficherLogo_Action),
        CVX_LINK(CBTrancheLogoInverser, QCheckBox, toggled, CBTrancheLogoInverser_Action),
        CVX_LINK(CBTrancheTitreGras, QCheckBox, toggled, CBTrancheTitreGras_Action),
        CVX_LINK(CBTrancheTitreItalique, QCheckBox, toggled, CBTrancheTitreItalique_Action),
        CVX_LINK(RBTrancheReferenceHaut, QRadioButton, toggled, RBTrancheReferenceHaut_Action),
        CVX_LINK(RBTrancheReferenceBas, QRadioButton, toggled, RBTrancheReferenceBas_Action),
        CVX_LINK(PVerso, cvxCanvas, Paint, PVerso_Paint),
        CVX_LINK(CBVersoLogo, QCheckBox, toggled, CBVersoLogo_Action),
        CVX_LINK(EFLongueurSynopsis, QLineEdit, textChanged, EFLongueurSynopsis_TextChange),
        CVX_LINK(EFLongueurBonus, QLineEdit, textChanged, EFLongueurBonus_TextChange),
        CVX_LINK(EFLongueurCommentaires, QLineEdit, textChanged, EFLongueurCommentaires_TextChange),
        CVX_LINK(EFSaisieLibre, QLineEdit, textChanged, EFSaisieLibre_TextChange),
        CVX_LINK(CBVersoTitreOriginal, QCheckBox, toggled, CBVersoTitreOriginal_Action),
        CVX_LINK(UpDownArrows2, cvxUpDownArrows, Down, UpDownArrows2_Down),
        CVX_LINK(UpDownArrows2, cvxUpDownArrows, Up, UpDownArrows2_Up),
        CVX_LINK(CBVersoBonus, QCheckBox, toggled, CBVersoBonus_Action),
        CVX_LINK(UDBonus, cvxUpDownArrows, Down, UDBonus_Down),
        CVX_LINK(UDBonus, cvxUpDownArrows, Up, UDBonus_Up),
        CVX_LINK(CBVersoCommentaires, QCheckBox, toggled, CBVersoCommentaires_Action),
        CVX_LINK(UDCommentaires, cvxUpDownArrows, Down, UDCommentaires_Down),
        CVX_LINK(UDCommentaires, cvxUpDownArrows, Up, UDCommentaires_Up),
        CVX_LINK(CBVersoReferenceCD, QCheckBox, toggled, CBVersoReferenceCD_Action),
        CVX_LINK(PCouleurs, cvxCanvas, Paint, PCouleurs_Paint),
        CVX_LINK(CCouleurFondVerso, cvxCanvas, MouseDown, CCouleurFondVerso_MouseDown),
        CVX_LINK(CCouleurFondVerso, cvxCanvas, Paint, CCouleurFondVerso_Paint),
        CVX_LINK(CCouleurTexteVerso, cvxCanvas, MouseDown, CCouleurTexteVerso_MouseDown),
        CVX_LINK(CCouleurTexteVerso, cvxCanvas, Paint, CCouleurTexteVerso_Paint),
        CVX_LINK(CCouleurFondTranche, cvxCanvas, MouseDown, CCouleurFondTranche_MouseDown),
        CVX_LINK(CCouleurFondTranche, cvxCanvas, Paint, CCouleurFondTranche_Paint),
        CVX_LINK(CCouleurTexteTranche, cvxCanvas, MouseDown, CCouleurTexteTranche_MouseDown),
        CVX_LINK(CCouleurTexteTranche, cvxCanvas, Paint, CCouleurTexteTranche_Paint),
        CVX_LINK(CCouleurFondRecto, cvxCanvas, MouseDown, CCouleurFondRecto_MouseDown),
        CVX_LINK(CCouleurFondRecto, cvxCanvas, Paint, CCouleurFondRecto_Paint),
        CVX_LINK(CCouleurTexteRecto, cvxCanvas, MouseDown, CCouleurTexteRecto_MouseDown),
        CVX_LINK(CCouleurTexteRecto, cvxCanvas, Paint, CCouleurTexteRecto_Paint),
        CVX_LINK(PGeneral, cvxCanvas, Paint, PGeneral_Paint),
        CVX_LINK(PMGeneralFonte, WJaquetteMenu, Open, PMGeneralFonte_Open),
        CVX_LINK(PMGeneralFonte, QComboBox, currentIndexChanged, PMGeneralFonte_Change),
        CVX_LINK(PMGeneralTaillePolice, QComboBox, currentIndexChanged, PMGeneralTaillePolice_Change),
        CVX_LINK(PMGeneralTaillePolice, WJaquetteMenu, Open, PMGeneralTaillePolice_Open),
        CVX_LINK(EFTitre, QLineEdit, textChanged, EFTitre_TextChange),
        CVX_LINK(EFTitreVO, QLineEdit, textChanged, EFTitreVO_TextChange),
        CVX_LINK(RBGeneralLogoDVD, QRadioButton, toggled, RBGeneralLogoDVD_Action),
        CVX_LINK(RBGeneralLogoDivx, QRadioButton, toggled, RBGeneralLogoDivx_Action),
        CVX_LINK(RBGeneralLogoNero, QRadioButton, toggled, RBGeneralLogoNero_Action),
        CVX_LINK(RBGeneralLogoBR, QRadioButton, toggled, RBGeneralLogoBR_Action),
        CVX_LINK(PGeneral1, cvxCanvas, Paint, PGeneral1_Paint),
        CVX_LINK(RBFormatDVDSlim, QRadioButton, toggled, RBFormatDVDSlim_Action),
        CVX_LINK(RBFormatCDEntier, QRadioButton, toggled, RBFormatCDEntier_Action),
        CVX_LINK(RBFormatCD, QRadioButton, toggled, RBFormatCD_Action),
        CVX_LINK(RBFormatCD1FaceBoitier, QRadioButton, toggled, RBFormatCD1FaceBoitier_Action),
        CVX_LINK(RBFormatCD1Face, QRadioButton, toggled, RBFormatCD1Face_Action),
        CVX_LINK(RBFormatVHS, QRadioButton, toggled, RBFormatVHS_Action),
        CVX_LINK(RBFormatDVD, QRadioButton, toggled, RBFormatDVD_Action),
        CVX_LINK(RBFormatPerso, QRadioButton, toggled, RBFormatPerso_Action),
        CVX_LINK(PBModifierPerso, QPushButton, clicked, PBModifierPerso_Action),
        CVX_LINK(Canvas15, cvxSelectPict, Action, Canvas15_Action),
        CVX_LINK(Canvas16, cvxSelectPict, Action, Canvas16_Action),
        CVX_LINK(Canvas17, cvxSelectPict, Action, Canvas17_Action),
        CVX_LINK(Canvas18, cvxSelectPict, Action, Canvas18_Action),
        CVX_LINK(Canvas19, cvxSelectPict, Action, Canvas19_Action),
        CVX_LINK(Canvas20, cvxSelectPict, Action, Canvas20_Action),
        CVX_LINK(cvxSelectPict1, cvxSelectPict, Action, cvxSelectPict1_Action),
        CVX_LINK(PBJaquetteSuivante, QPushButton, clicked, PBJaquetteSuivante_Action),
        CVX_LINK(PBJaquettePrecedente, QPushButton, clicked, PBJaquettePrecedente_Action),
        CVX_LINK(PMThemes, QPushButton, clicked, PMThemes_Action),
    };
    // clang-format on
    ASSERT_EQ(std::size(handlers), 91u);
    // Collects distinct control names. Thirteen controls have two handlers each: the four font and
    // size menus, the three arrow pairs and the six colour swatches. That gives 91 - 13 = 78
    // names.
    QSet<QString> bound;
    for (const HandlerRow& h : handlers) {
        const QString name = QString::fromLatin1(h.handler);
        // A handler's name must begin with its control's name and an underscore, as in
        // PBFermer_Action. This catches a row that pairs a handler with the wrong control.
        EXPECT_TRUE(name.startsWith(QLatin1String(h.control) + QLatin1Char('_'))) << h.handler;
        EXPECT_TRUE(h.linked(w)) << h.handler << " is not bound to its control's event";
        bound << QString::fromLatin1(h.control);
    }
    EXPECT_EQ(bound.size(), 78);
    // With those removed, no control is left with any other link to the window.
    for (QWidget* c : w->Controls())
        EXPECT_FALSE(QObject::disconnect(c, nullptr, w, nullptr)) << c->objectName().toStdString();
}

// Needs neither a window nor the fixture's database, because the state can be built on its own.
// The constant object shows that these values come from construction alone.
TEST(CoverState, StartsAtTheValuesOfANewWindow)
{
    const cvxCoverState s;
    for (qint64 v : {s.recto_largeur, s.recto_hauteur, s.tranche_largeur, s.tranche_hauteur, s.verso_largeur,
                     s.verso_hauteur, s.jaquette_largeur, s.jaquette_hauteur})
        EXPECT_EQ(v, 0);
    EXPECT_DOUBLE_EQ(s.Echelle, 2.4);
    EXPECT_DOUBLE_EQ(s.EchelleApercu, 4.8);
    EXPECT_TRUE(s.jaquette.isNull());
    EXPECT_TRUE(s.jaquette_prevue.isNull());
    // The colours must be valid black. A default-constructed QColor is invalid and does not
    // compare equal to QColor(0, 0, 0), so a colour left without a value would fail here.
    for (const QColor& c : {s.CouleurFondRecto, s.CouleurFondTranche, s.CouleurFondVerso, s.CouleurTexteRecto,
                            s.CouleurTexteTranche, s.CouleurTexteVerso})
        EXPECT_EQ(c, QColor(0, 0, 0));
    for (bool b : {s.PersoRectoAfficher, s.PersoTrancheAfficher, s.PersoVersoAfficher, s.PersoHauteurUnique})
        EXPECT_FALSE(b);
    for (qint64 v : {s.PersoRectoLargeur, s.PersoRectoHauteur, s.PersoTrancheLargeur, s.PersoTrancheHauteur,
                     s.PersoVersoLargeur, s.PersoVersoHauteur, s.PersoHauteur})
        EXPECT_EQ(v, 0);
    // 9999 stands for a count not yet measured: the first drawing lowers it to the number of lines
    // that the synopsis takes. The other two counts start at 0.
    EXPECT_EQ(s.Hauteur_Synopsis, 9999);
    EXPECT_EQ(s.Hauteur_Bonus, 0);
    EXPECT_EQ(s.Hauteur_Commentaires, 0);
    EXPECT_EQ(s.indiceSelection, 0);
    EXPECT_EQ(s.tempFilm.TitreVF, QString());
    EXPECT_TRUE(s.NomModele.isEmpty());
    EXPECT_TRUE(s.NouveauModele.isEmpty());
    EXPECT_TRUE(s.ListeThemes.isEmpty());
    EXPECT_FALSE(s.ModificationEnCours);
    EXPECT_FALSE(s.bLectureReglages);
    EXPECT_FALSE(s.RafraichirFenetre);
}

// Checks the state right after opening, with the numbers of whichever layout the screen calls for.
TEST_F(CoverWindow, OpensOnTheFirstFilmInTheScreensLayout)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Alien"));
    EXPECT_EQ(w->NomModele, QStringLiteral("Default"));
    EXPECT_FALSE(w->ModificationEnCours);
    // The standard DVD sheet at the working scale, as the cover formats give it.
    EXPECT_EQ(w->jaquette.size(), QSize(1345, 900));
    // Sizes and places written from the two layouts, not from the code.
    const QRect canvas(w->Canvas1->mapTo(w, QPoint(0, 0)), w->Canvas1->size());
    // The canvas size is the 2.4 sheet redrawn at the preview scale: 1345 x 2.4 / 4.8 = 672 and
    // 900 x 2.4 / 4.8 = 450, fractions dropped. It is centred in the 690-wide group at 410: 410 +
    // (690 - 672) / 2 = 419.
    if (wide()) {
        EXPECT_EQ(w->width(), 1120);
        EXPECT_EQ(w->GBApercu->width(), 690);
        EXPECT_DOUBLE_EQ(w->EchelleApercu, 4.8);
        EXPECT_FALSE(w->STAideApercu->isHidden());
        EXPECT_EQ(w->STAideApercu->width(), 680);
        EXPECT_EQ(canvas, QRect(419, 140, 672, 450));
    } else {
        // The narrow layout uses a larger divisor to fit 580 pixels: 1345 x 2.4 / 5.6 = 576 and
        // 900 x 2.4 / 5.6 = 385, fractions dropped. Centring gives 410 + (580 - 576) / 2 = 412.
        EXPECT_EQ(w->width(), 1010);
        EXPECT_EQ(w->GBApercu->width(), 580);
        EXPECT_DOUBLE_EQ(w->EchelleApercu, 5.6);
        EXPECT_TRUE(w->STAideApercu->isHidden());
        EXPECT_EQ(canvas, QRect(412, 172, 576, 385));
    }
    // The preview shows the sheet once drawn: the back face's white margin at its left edge.
    const QImage shown = cvxTest::grab(w->Canvas1);
    // One pixel in from the left and halfway down, which falls on the back face, the leftmost of
    // the three.
    EXPECT_EQ(shown.pixelColor(1, shown.height() / 2), QColor(Qt::white));
    EXPECT_FALSE(w->jaquette_prevue.isNull());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the user can't resize it";
}

// Goes forward to the last film and back to the first, checking at each stop that the button
// leading past the end is disabled.
TEST_F(CoverWindow, StepsThroughTheSelectedFilmsWithoutWrapping)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    struct Step
    {
        // A pointer to member, so the table can be written without a window. Null in the first row
        // means that no click is made and the opening state is checked.
        QPushButton* WJaquette::*button;
        const char* counter;
        const char* title;
        bool previous, next;
    };
    const Step steps[] = {
        {nullptr, "1/3", "Alien", false, true},
        {&WJaquette::PBJaquetteSuivante, "2/3", "Brazil", true, true},
        {&WJaquette::PBJaquetteSuivante, "3/3", "Casablanca", true, false},
        {&WJaquette::PBJaquettePrecedente, "2/3", "Brazil", true, true},
        {&WJaquette::PBJaquettePrecedente, "1/3", "Alien", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.counter);
        if (s.button)
            QTest::mouseClick(w->*s.button, Qt::LeftButton);
        EXPECT_EQ(w->STCompteur->text(), QString::fromLatin1(s.counter));
        EXPECT_EQ(w->EFTitre->text(), QString::fromLatin1(s.title));
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(s.title));
        EXPECT_EQ(w->PBJaquettePrecedente->isEnabled(), s.previous);
        EXPECT_EQ(w->PBJaquetteSuivante->isEnabled(), s.next);
        // Changing film rewrites the title fields and the counter, but must not mark the template
        // as changed.
        EXPECT_FALSE(w->ModificationEnCours);
    }
    // The second film's medium is DivX: its logo was chosen, and stays chosen afterwards.
    EXPECT_TRUE(w->RBGeneralLogoDivx->isChecked());
    // The field shows the count held in the state even after several films have been drawn in
    // turn.
    EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(w->Hauteur_Synopsis));
}

TEST_F(CoverWindow, OneFilmShowsNoCounter)
{
    WJaquette* w = open({ids.at(2)});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->EFTitre->text(), QStringLiteral("Casablanca"));
    EXPECT_TRUE(w->STCompteur->isHidden());
    EXPECT_TRUE(w->PBJaquetteSuivante->isHidden());
    EXPECT_TRUE(w->PBJaquettePrecedente->isHidden());
}

// Covers the two ways in which no window may open: an empty selection, which gives null directly,
// and a film that cannot be read, which first shows an error dialog.
TEST_F(CoverWindow, NeverOpensWithoutAFilmItCanRead)
{
    EXPECT_EQ(open({}), nullptr);
    // An ID no film has: the database's error is shown and no window opens.
    QString seen;
    // Declared after the string that its lambda writes to, so the timer is destroyed first and
    // cannot fire on a variable already gone.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == u"WMessageErreur") {
            seen = modal->objectName();
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    // Must run before the call below: the error dialog keeps that call from returning, and only
    // this timer, served by the dialog's own event loop, presses OK. Without it the test would
    // hang.
    timer.start(20);
    // Only three records exist, so an ID 100 above the last one matches nothing.
    EXPECT_EQ(open({ids.last() + 100}), nullptr);
    EXPECT_EQ(seen, QStringLiteral("WMessageErreur"));
}

TEST_F(CoverWindow, AFilmGoneMeanwhileLeavesTheWindowOnTheOneItShows)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // The record is deleted from outside, behind the window's own connection, after the selection
    // was made. The selection therefore still holds the ID of a film that no longer exists.
    cvxTest::sqliteShell(file, QStringLiteral("DELETE FROM films WHERE ID = %1;").arg(ids.at(1)));
    QString seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == u"WMessageErreur") {
            seen = modal->objectName();
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        }
    });
    timer.start(20);
    QTest::mouseClick(w->PBJaquetteSuivante, Qt::LeftButton);
    // The click returns only after the timer has dismissed the error. The counter, the title and
    // the index must then all still describe the first film: advancing the index before the read
    // succeeds would break this.
    EXPECT_EQ(seen, QStringLiteral("WMessageErreur"));
    EXPECT_EQ(w->STCompteur->text(), QStringLiteral("1/3"));
    EXPECT_EQ(w->EFTitre->text(), QStringLiteral("Alien"));
    EXPECT_EQ(w->indiceSelection, 0);
    EXPECT_FALSE(w->PBJaquettePrecedente->isEnabled());
}

TEST_F(CoverWindow, ReturnPrintsAndEscapeCloses)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // Return presses Print, whose page set-up the user cancels; the cover is back at 2.4.
    QStringList dialogs;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The cover window may itself be the active modal widget, so it is left out; otherwise the
        // timer would dismiss the window under test. Rejecting the page set-up amounts to the user
        // pressing Cancel.
        if (auto* d = qobject_cast<QDialog*>(modal); d && d != w) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            d->reject();
        }
    });
    timer.start(20);
    QTest::keyClick(w, Qt::Key_Return);
    // Exactly one dialog: cancelling the page set-up must end the printing, with no print dialog
    // after it.
    EXPECT_EQ(dialogs.size(), 1);
    // Printing works at another scale, so both the scale and the sheet have to be restored on the
    // cancelled path too.
    EXPECT_DOUBLE_EQ(w->Echelle, 2.4);
    EXPECT_EQ(w->jaquette.size(), QSize(1345, 900));
    // Escape presses Close: the window ends, and the next one is built afresh.
    QTest::keyClick(w, Qt::Key_Escape);
    // The window may be deleted a little after the key press, so the test waits for the guarded
    // pointer to become null before opening another.
    EXPECT_TRUE(cvxTest::waitFor([&] { return window.isNull(); }));
    // Stopped before the next opening because the lambda spares only the old window's address. A
    // new cover window found as the active modal dialog would be rejected like any other.
    timer.stop();
    WJaquette* again = open(ids);
    ASSERT_NE(again, nullptr) << db.errorMessage().toStdString() << dialogs.join(u',').toStdString();
    EXPECT_EQ(again->STCompteur->text(), QStringLiteral("1/3"));
}

// Sheet at the working scale and what each format leaves usable, written from the formats.
struct FormatRow
{
    // Members are named by pointer so that the rows can be written before being applied to the
    // window. A null picture means that the format has no drawing and is chosen by its radio
    // button.
    QRadioButton* WJaquette::*radio;
    cvxSelectPict* WJaquette::*picture;
    QSize sheet;
    // In order: spine panel usable, front panel usable, spine logo box not disabled in itself,
    // logo choice usable, back logo box usable, custom sizes editable.
    bool spine, front, spineLogo, logos, backLogo, edit;
};

// Selects the formats one after another in the same window, so each row also checks that what the
// previous format disabled is enabled again where it should be. The list begins with VHS and ends
// with DVD because the window opens on DVD, and clicking a radio button already selected changes
// nothing.
TEST_F(CoverWindow, FormatsSetTheSheetAndTheUsableOptions)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // clang-format off
    const FormatRow rows[] = {
        {&WJaquette::RBFormatVHS, &WJaquette::Canvas20, {1337, 964}, true, true, false, false, false, false},
        {&WJaquette::RBFormatDVD, &WJaquette::cvxSelectPict1, {1345, 900}, true, true, true, true, true, false},
        {&WJaquette::RBFormatDVDSlim, &WJaquette::Canvas15, {1311, 900}, true, true, false, true, true, false},
        {&WJaquette::RBFormatCDEntier, &WJaquette::Canvas16, {1327, 590}, true, true, false, true, true, false},
        {&WJaquette::RBFormatCD, &WJaquette::Canvas17, {1200, 600}, false, true, true, true, true, false},
        {&WJaquette::RBFormatCD1FaceBoitier, &WJaquette::Canvas18, {600, 600}, false, false, true, true, true, false},
        {&WJaquette::RBFormatCD1Face, &WJaquette::Canvas19, {625, 625}, false, false, true, true, true, false},
        {&WJaquette::RBFormatPerso, nullptr, {1345, 900}, true, true, true, true, true, true},
        {&WJaquette::RBFormatDVD, &WJaquette::cvxSelectPict1, {1345, 900}, true, true, true, true, true, false},
    };
    // clang-format on
    for (const FormatRow& r : rows) {
        SCOPED_TRACE((w->*r.radio)->objectName().toStdString());
        // Cleared for each row, so that the check below proves this click marked the change and
        // not an earlier one.
        w->ModificationEnCours = false;
        if (r.picture)
            QTest::mouseClick(w->*r.picture, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(w->*r.radio, Qt::LeftButton, {}, QPoint(5, 10));
        EXPECT_TRUE((w->*r.radio)->isChecked());
        EXPECT_TRUE(w->ModificationEnCours);
        EXPECT_EQ(w->jaquette.size(), r.sheet);
        EXPECT_EQ(w->PTranche->isEnabled(), r.spine);
        EXPECT_EQ(w->RReglagesTranche->isEnabled(), r.spine);
        EXPECT_EQ(w->PRecto->isEnabled(), r.front);
        EXPECT_EQ(w->RReglagesRecto->isEnabled(), r.front);
        // WA_ForceDisabled is set when a widget is disabled itself, not through its parent. The
        // distinction matters for the two-face CD: its spine panel is disabled, so isEnabled()
        // would be false for the box inside, although the box was not disabled on its own.
        EXPECT_EQ(w->CBTrancheAfficherLogo->testAttribute(Qt::WA_ForceDisabled), !r.spineLogo);
        EXPECT_EQ(w->RBGeneralLogoNero->isEnabled(), r.logos);
        EXPECT_EQ(w->CBVersoLogo->isEnabled(), r.backLogo);
        EXPECT_EQ(w->PBModifierPerso->isEnabled(), r.edit);
        EXPECT_EQ(w->STValeursPerso->isEnabled(), r.edit);
        // Counts were reset, then lowered by the drawing to the whole text's lines.
        EXPECT_LT(w->Hauteur_Synopsis, 9999);
        EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(w->Hauteur_Synopsis));
        EXPECT_EQ(w->EFLongueurBonus->text(), QString::number(w->Hauteur_Bonus));
    }
    // The VHS unticked the spine's logo; DVD enables it again, unticked.
    EXPECT_FALSE(w->CBTrancheAfficherLogo->isChecked());
    // The pair of positions follows its show box: with the logo unticked, they stay disabled even
    // though the format allows a logo again.
    EXPECT_FALSE(w->RBTrancheLogoHaut->isEnabled());
}

// Separates what belongs to a template, such as the poster size, from what belongs to the film,
// such as its title.
TEST_F(CoverWindow, OptionsMarkTheTemplateChanged)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // Simulated mouse clicks need a visible target, and these controls are on the second tab. The
    // check boxes further down use click(), which works regardless of which page is shown.
    w->TabPanel1->setCurrentIndex(1);
    // 100 comes first because the slider opens at 70: pressing the 70 button straight away would
    // change no value and so raise no signal.
    QTest::mouseClick(w->PB100, Qt::LeftButton);
    EXPECT_EQ(w->STSlider->text(), QStringLiteral("100 %"));
    EXPECT_TRUE(w->ModificationEnCours);
    QTest::mouseClick(w->PB70, Qt::LeftButton);
    EXPECT_EQ(w->STSlider->text(), QStringLiteral("70 %"));

    // A show box governs its pair; the pair keeps its choice.
    w->CBTrancheAfficherGenre->click();
    EXPECT_FALSE(w->RBTrancheGenreHaut->isEnabled());
    EXPECT_TRUE(w->RBTrancheGenreBas->isChecked());
    w->CBVersoBonus->click();
    EXPECT_TRUE(w->EFLongueurBonus->isEnabled());
    EXPECT_TRUE(w->UDBonus->isEnabled());
    EXPECT_TRUE(w->STLignesBonus->isEnabled());

    // Titles are not part of a template: typing one only redraws.
    w->ModificationEnCours = false;
    QTest::keyClicks(w->EFTitre, QStringLiteral("!"));
    EXPECT_FALSE(w->ModificationEnCours);
}

// Plays two nested waits from one click: the menu holds it until an entry is chosen, then the
// question about unsaved changes holds it until a button is pressed. Both timers are therefore
// armed before the click.
TEST_F(CoverWindow, TemplatesMenuOffersDefaultWhichResetsTheOptions)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->RBFormatVHS, Qt::LeftButton, {}, QPoint(5, 10));
    ASSERT_TRUE(w->ModificationEnCours);
    QString structure;
    QPoint at;
    // Runs inside the menu's own event loop. It records the entries and the position while the
    // menu is still open, then picks the first entry with Return. An ASSERT here leaves only the
    // lambda, not the test.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        structure = cvxTest::menuStructure(*menu);
        at = menu->pos();
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The VHS is a change: leaving it asks first, and the answer here is not to keep it.
    QString question;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The empty-question condition limits this to the first box and to a single answer, since
        // the timer goes on firing until the queued click has been handled.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && question.isEmpty()) {
            question = box->text();
            // The button is found by its label, and its click is queued so that the timer's
            // handler has returned before the box closes.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == u"Don't save")
                    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        }
    });
    answer.start(20);
    QTest::mouseClick(w->PMThemes, Qt::LeftButton);
    // Managing templates is the preferences window's, which no one has handed over here.
    EXPECT_EQ(structure, QStringLiteral("*Default | | Save this template | [Manage templates]"));
    EXPECT_EQ(question, QStringLiteral("You have made changes."));
    // Under the button (the screen may push it sideways to keep it whole).
    EXPECT_EQ(at.y(), w->PMThemes->mapToGlobal(QPoint(0, w->PMThemes->height())).y());
    EXPECT_TRUE(w->RBFormatDVD->isChecked());
    // Choosing Default leaves no pending change, although going back from VHS to DVD alters the
    // format just as a user's click would.
    EXPECT_FALSE(w->ModificationEnCours);
    EXPECT_EQ(w->PMThemes->text(), QStringLiteral("Default"));
}

TEST_F(CoverWindow, LineCountArrowsStopAtTheirBounds)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    w->TabPanel1->setCurrentIndex(1);
    // The opening's drawing measured the synopsis: the count shows all of it, and no more.
    const qint64 limite = w->Hauteur_Synopsis;
    ASSERT_GT(limite, 2);
    ASSERT_LT(limite, 9999);
    EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(limite));
    // Setting the text raises textChanged, whose handler corrects the field before setText
    // returns. With a limit of 12, for example, 99999 becomes 12, a press up leaves 12 and a press
    // down gives 11.
    w->EFLongueurSynopsis->setText(QStringLiteral("99999"));
    EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(limite)) << "a count above its limit falls to it";
    QToolButton* up = w->UpDownArrows2->upButton();
    QToolButton* down = w->UpDownArrows2->downButton();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(limite));
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(limite - 1));
    // A count lowered by the user survives the redraws.
    QTest::keyClicks(w->EFSaisieLibre, QStringLiteral("x"));
    EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::number(limite - 1));
    w->EFLongueurSynopsis->setText(QStringLiteral("1"));
    const struct
    {
        QToolButton* arrow;
        // The presses start from 1: down gives 0, down again stays at 0, and up returns to 1, so
        // the count never turns negative.
        const char* after;
    } presses[] = {{down, "0"}, {down, "0"}, {up, "1"}};
    for (const auto& p : presses) {
        QTest::mouseClick(p.arrow, Qt::LeftButton);
        EXPECT_EQ(w->EFLongueurSynopsis->text(), QString::fromLatin1(p.after));
    }
}

// Changes a background while the copy box is ticked, as it is on opening, then a text colour with
// the box cleared. The first must reach all three faces and the second just one.
TEST_F(CoverWindow, ColourChosenForOneFaceCopiesWhenAsked)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    w->TabPanel1->setCurrentIndex(1);
    QApplication::processEvents();
    const QColor red(0xCC, 0x11, 0x22);
    QColor preset;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            // Read before it is replaced, to check that the dialog opens on the colour now in use.
            preset = d->currentColor();
            d->setCurrentColor(red);
            d->accept();
        }
    });
    timer.start(20);
    QTest::mouseClick(w->CCouleurFondTranche, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(preset, QColor(Qt::white));
    EXPECT_EQ(w->CouleurFondTranche, red);
    EXPECT_EQ(w->CouleurFondRecto, red);
    EXPECT_EQ(w->CouleurFondVerso, red);
    // Copying is by kind: a background goes to the other backgrounds and leaves the text colours
    // alone.
    EXPECT_EQ(w->CouleurTexteVerso, QColor(Qt::black));
    // The swatches show it, inside their black border; so does the preview.
    const QImage swatch = cvxTest::grab(w->CCouleurFondRecto);
    // The swatch is 25 pixels square, so 12, 12 is its centre and 0, 12 lies on its left border.
    EXPECT_EQ(swatch.pixelColor(12, 12), red);
    EXPECT_EQ(swatch.pixelColor(0, 12), QColor(Qt::black));
    EXPECT_EQ(w->jaquette_prevue.pixelColor(10, 10), red);

    w->CBCopieCouleurs->setChecked(false);
    const QColor blue(0x10, 0x20, 0xD0);
    // The timer keeps running, so its first lambda has to be removed. Slots are called in the
    // order they were connected, and the old one would answer the next dialog with red before the
    // new one could act.
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            d->setCurrentColor(blue);
            d->accept();
        }
    });
    QTest::mouseClick(w->CCouleurTexteRecto, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(w->CouleurTexteRecto, blue);
    EXPECT_EQ(w->CouleurTexteVerso, QColor(Qt::black));
    EXPECT_EQ(w->CouleurTexteTranche, QColor(Qt::black));
}

TEST_F(CoverWindow, ScreenshotsOfBothTabs)
{
    for (bool dark : {false, true}) {
        // Applies the appearance for one turn of the loop. The window is opened after the guard
        // and deleted before it ends, so it is built and destroyed under the same appearance.
        cvxAppearanceGuard guard(dark);
        WJaquette* w = open(ids);
        ASSERT_NE(w, nullptr);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString screen = wide() ? QStringLiteral("wide") : QStringLiteral("narrow");
        for (int tab : {0, 1}) {
            w->TabPanel1->setCurrentIndex(tab);
            QApplication::processEvents();
            // The white sheet of the preview fills most of it: the window's own ground shows in the
            // corner below the panels.
            const QImage shot = cvxTest::grab(w);
            // Five pixels from the left and ten from the bottom, a spot that no panel covers. The
            // colour found there also serves as the ground for counting drawn pixels.
            const QColor corner = shot.pixelColor(5, shot.height() - 10);
            if (dark)
                EXPECT_LT(corner.lightness(), 100) << corner.name().toStdString();
            else
                EXPECT_GT(corner.lightness(), 150) << corner.name().toStdString();
            // A coarse check that the window is not blank: 10000 pixels are about 1.4 % of the
            // 1010 x 713 design.
            EXPECT_GT(cvxTest::pixelsOffGround(shot, corner), 10000) << "little is drawn";
            EXPECT_FALSE(
                cvxTest::grabToPng(w, QStringLiteral("WJaquette_%1_%2_tab%3").arg(screen, mode).arg(tab)).isEmpty());
        }
        // Closes this turn's window before the next is opened. The fixture's guarded pointer turns
        // null with it, so TearDown does not delete it again after the last turn.
        delete w;
    }
}

// Each caption of both tabs shows whole, the custom sizes' three lines and the spine's menus included.
TEST_F(CoverWindow, EveryTextShowsWhole)
{
    // The window opens on the Layout tab, so the custom format's button can be clicked without
    // switching. The click enables the summary of sizes, one of the texts to be measured.
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->RBFormatPerso, Qt::LeftButton, {}, QPoint(5, 10));
    ASSERT_TRUE(w->STValeursPerso->isEnabled());
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        w->TabPanel1->setCurrentIndex(tab);
        QApplication::processEvents();
        cvxTest::grabToPng(w, QStringLiteral("WJaquette_texts_tab%1").arg(tab));
        // The clipped texts are joined and compared with an empty string, instead of merely
        // counted, so that a failure prints which ones are cut.
        EXPECT_EQ(cvxTest::clippedTexts(w).join(QLatin1Char('\n')).toStdString(), "");
    }
}

} // namespace

namespace {

// Answers the dialogs of a print as a user would: the page set-up and the print dialog (to a PDF
// file) are accepted, and a warning gets the answer given; the warnings' texts are kept.
class PrintDriver
{
public:
    // Starts polling at once, so the driver must be created before the click that prints and must
    // stay alive until that click returns. The lambda holds this object's address; its timer
    // member makes the class impossible to copy, which keeps that address valid.
    PrintDriver(QString pdf, QMessageBox::StandardButton answer)
        : mPdf(std::move(pdf))
        , mAnswer(answer)
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] { poll(); });
        mTimer.start(20);
    }
    // Texts of the message boxes met, in order. Dialogs below also lists the class name of each
    // modal widget handled, message boxes included.
    QStringList warnings;
    QStringList dialogs;

private:
    // Handles at most one dialog per tick. The cover window is passed over because it can itself
    // be the active modal widget, and so is the dialog handled last, which may stay up for another
    // tick until its queued accept runs.
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == mDone || qobject_cast<WJaquette*>(modal))
            return;
        mDone = modal;
        dialogs << QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings << box->text();
            // The answer given to the constructor must be one of the box's standard buttons,
            // because button() returns null for one that it does not have.
            box->button(mAnswer)->click();
        } else if (qobject_cast<QPrintDialog*>(modal)) {
            // The two fields are looked up by the object names they have inside Qt's own print
            // dialog. If the printer list is not found the loop is skipped; if several names
            // contain "PDF", the last one stays selected.
            auto* printers = modal->findChild<QComboBox*>(QStringLiteral("printers"));
            for (int i = 0; printers && i < printers->count(); ++i)
                if (printers->itemText(i).contains(QLatin1String("PDF")))
                    printers->setCurrentIndex(i);
            // Filled in after the printer has been chosen, so that nothing the change of printer
            // does to this field can replace the path.
            if (auto* name = modal->findChild<QLineEdit*>(QStringLiteral("filename")))
                name->setText(mPdf);
            // The slot is called by name because the dialog is known here only as a QWidget.
            // Queuing it lets this handler return before the dialog's event loop ends.
            QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
        }
    }

    QString mPdf;
    QMessageBox::StandardButton mAnswer;
    QTimer mTimer;
    // Guarded so that it clears when the dialog is deleted. A new dialog that happens to be
    // created at the same address is then not mistaken for the one already handled.
    QPointer<QWidget> mDone;
};

// The sheet printed at its true size; once the print dialog is gone the cover window has the
// keyboard again, without a click.
TEST_F(CoverWindow, PrintsOneLandscapePageWithTheSheetAtItsTrueSizeAndGivesTheKeyboardBack)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // The window must have the keyboard before printing, or the focus checks at the end could fail
    // for reasons unrelated to the print dialogs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const QString pdf = cvxTest::tempPath(QStringLiteral("cover.pdf"));
    PrintDriver driver(pdf, QMessageBox::Ok);
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    // Only the first two entries are compared, so a warning box that follows them does not fail
    // this line. The order shows that the page set-up comes before the print dialog.
    EXPECT_EQ(driver.dialogs.mid(0, 2), (QStringList{"QPageSetupDialog", "QPrintDialog"}));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString info = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("pdfinfo"), {pdf}));
    // The line end in the pattern makes the count exact: without it, 10 or 12 pages would match as
    // well.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch());
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
    // One picture: the DVD sheet's 3233 x 2160 pixels at 300 pixels to the inch.
    const QStringList images = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("pdfimages"), {"-list", pdf}))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    // The first two lines of the listing are its header and a rule, dropped by mid(2), so each
    // remaining line is one picture.
    ASSERT_EQ(images.size(), 1) << images.join(u'\n').toStdString();
    const QStringList cols = images.first().simplified().split(QLatin1Char(' '));
    // After the runs of spaces are collapsed, columns 3 and 4 hold the width and height in pixels,
    // and 12 and 13 the horizontal and vertical resolution. The check keeps the highest index
    // valid.
    ASSERT_GT(cols.size(), 13);
    // At 300 pixels to the inch, 3233 x 2160 pixels come to about 274 x 183 mm, which fits a
    // landscape A4 page. The height matches the screen's sheet: 900 x 2.4 = 2160.
    EXPECT_EQ(cols.at(3), QStringLiteral("3233"));
    EXPECT_EQ(cols.at(4), QStringLiteral("2160"));
    EXPECT_EQ(cols.at(12), QStringLiteral("300"));
    EXPECT_EQ(cols.at(13), QStringLiteral("300"));
    // The working scale is back to the screen's afterwards.
    EXPECT_DOUBLE_EQ(w->Echelle, 2.4);
    EXPECT_EQ(w->jaquette.size(), QSize(1345, 900));
    // The window system gives activation back in its own time, so up to five seconds are allowed
    // before the focus is examined.
    EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), w);
}

TEST_F(CoverWindow, ASheetWiderThanThePageIsAnnouncedBeforePrinting)
{
    WJaquette* w = open(ids);
    ASSERT_NE(w, nullptr);
    // The widest custom cover: 140 + 30 + 140 mm, wider than a landscape A4 page.
    w->PersoVersoLargeur = w->PersoRectoLargeur = 1652;
    // 1652 units for 140 mm are 11.8 to the millimetre, and 354 gives 30 mm. Together 1652 + 354 +
    // 1652 = 3658 units, or 310 mm, against the 297 mm length of A4. The sizes are set before the
    // custom format is selected, so the sheet it lays out already uses them.
    w->PersoTrancheLargeur = 354;
    w->RBFormatPerso->setChecked(true);
    const QString pdf = cvxTest::tempPath(QStringLiteral("wide.pdf"));
    // Here the answer matters: the dialogs are accepted as before, but the warning is met with
    // Cancel, which must stop the printing.
    PrintDriver driver(pdf, QMessageBox::Cancel);
    QTest::mouseClick(w->PBImprimer, Qt::LeftButton);
    ASSERT_EQ(driver.warnings.size(), 1) << driver.dialogs.join(u',').toStdString();
    EXPECT_TRUE(driver.warnings.first().contains(QLatin1String("larger than the printable area")));
    // An empty file is tolerated, since a printer may create its output before any page is
    // written. Only a file with content counts as printed.
    EXPECT_FALSE(QFile::exists(pdf) && QFileInfo(pdf).size() > 0) << "cancelled: nothing printed";
    // The screen's scale must also return when the warning is what ends the printing.
    EXPECT_DOUBLE_EQ(w->Echelle, 2.4);
}

} // namespace
