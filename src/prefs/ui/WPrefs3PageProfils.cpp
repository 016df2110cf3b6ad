/*
 * Builds the profile page and moves one profile at a time between the settings store and the
 * controls. m_profil names the profile on show; ActiverProfil loads it, and valeursAffichees reads
 * the controls back for EnregistrerProfil. A shared key table links most settings to controls by
 * object name, while the special ones are handled by hand in both directions. Ouvrir must fill the
 * combo boxes before a profile is loaded, since an empty one can't take a value. m_remplissage is
 * raised while code changes the list, so those changes aren't taken for the user's.
 */
#include "WPrefs3PageProfils.h"
#include "cvxAppServices.h"

#include "CommunFichiers.h"
#include "CommunMenuScript.h"
#include "CommunSources.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "FileTypes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "MPref2Texts.h"
#include "PBRechercheLibrairie.h"
#include "PBSelectionZone.h"
#include "WAssistantPublication.h"
#include "WPrefs3Forme.h"
#include "WPrefs_Confirmation.h"
#include "cvxAppearance.h"
#include "cvxBrowser.h"
#include "cvxCoverTemplate.h"
#include "cvxDatabase.h"
#include "cvxDownArrow.h"
#include "cvxHttpGuard.h"
#include "cvxPrefsRules.h"
#include "cvxProfilCles.h"
#include "cvxRoundedMessage.h"
#include "cvxSearchButton.h"
#include "cvxSystemLog.h"
#include "cvxTextField.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsExporter.h"
#include "lsImpression.h"
#include "lsMenus.h"
#include "lsPrincipal.h"
#include "lsPublication.h"
#include "lscvxDB.h"
#include "wProfil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>

namespace {

using L = cvxAnchors::Lock;

// Only the heading row carries this tag. Profile rows have no data under the role, so reading it
// there gives an empty string and they are painted as names.
constexpr int kRoleTag = Qt::UserRole;
const QString kTagEntete = QStringLiteral("PROFILS");

// Dates show in the default profile's format, whichever profile the page shows.
QString formatDatesParDefaut()
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
}

// Returns the label it was given, so that a label can be created, captioned and kept in one
// expression. Vertical centring is added whatever horizontal alignment is asked for.
QLabel* legende(QLabel* label, const QString& text, Qt::Alignment alignement = Qt::AlignRight)
{
    label->setText(text);
    label->setAlignment(alignement | Qt::AlignVCenter);
    return label;
}

// The level serves for red, green and blue alike, so the result is a pure grey. A size of 0 keeps
// the label's own font.
void gris(QLabel* label, int niveau, int taille = 0)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(niveau, niveau, niveau));
    label->setPalette(p);
    if (taille > 0) {
        QFont f = label->font();
        f.setPixelSize(taille);
        label->setFont(f);
    }
}

// The side list: white names on dark rows, the selected one blue, the heading grey and bold.
class SideListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole cell itself and never calls the base class, so selection and text look only
    // as painted here. Column 1 gets the background alone, which carries the row's colour to the
    // list's edge. The painter is shared between cells, hence the save and restore.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool selection = option.state.testFlag(QStyle::State_Selected);
        painter->fillRect(option.rect, selection ? QColor(0x33, 0x6E, 0xBD) : QColor(0x33, 0x33, 0x33));
        if (index.column() == 0) {
            QFont police = option.font;
            QRect zone = option.rect.adjusted(4, 0, 0, 0);
            if (index.data(kRoleTag).toString() == kTagEntete) {
                police.setPixelSize(14);
                police.setBold(true);
                painter->setPen(QColor(170, 170, 170));
                zone.adjust(10, 0, 0, 0);
            } else {
                police.setPixelSize(12);
                painter->setPen(Qt::white);
            }
            painter->setFont(police);
            const bool entete = index.data(kRoleTag).toString() == kTagEntete;
            // Names stop 30 points short of the list's width; the heading has no limit.
            const int largeur = option.widget ? option.widget->width() - 30 : zone.width();
            // In a list 200 wide a name gets 170 points from 4 points in, and a longer one ends in
            // an ellipsis. The heading is drawn in its own cell, 14 points in, without shortening.
            painter->drawText(entete ? zone : QRect(zone.topLeft(), QSize(largeur, zone.height())),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              entete
                                  ? index.data().toString()
                                  : QFontMetrics(police).elidedText(index.data().toString(), Qt::ElideRight, largeur));
        }
        painter->restore();
    }
};

// The light strip under a side list, with a darker line along its top.
class Bandeau : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The mode is asked for at each paint, so the strip takes the right colours at its next
    // repaint after a change of appearance.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool sombre = cvxAppearance::isDarkMode();
        p.fillRect(rect(), sombre ? palette().color(QPalette::Window) : QColor(208, 208, 208));
        p.setPen(sombre ? QColor(85, 85, 85) : QColor(165, 164, 165));
        p.drawLine(0, 0, width(), 0);
    }
};

void couleurMessage(cvxRoundedMessage* message, const QColor& clair, const QColor& sombre)
{
    message->setLightModeTextColor(clair);
    message->setDarkModeTextColor(sombre);
}

// The list keeps the order of the rows, so a position in it is also a row of the combo box. A row
// without data gives an empty string and still holds its place.
QStringList tags(const QComboBox* liste)
{
    QStringList resultat;
    for (int i = 0; i < liste->count(); ++i)
        resultat << liste->itemData(i).toString();
    return resultat;
}

// A stored value into the control that the key table names for it.
void chargerControle(QWidget* controle, const cvxProfilCles::Cle& c, const QVariant& valeur)
{
    using S = cvxProfilCles::Sorte;
    // A control is written only when its type and the table's kind agree; anything else is left as
    // it is. A name that matches no control arrives as null, every cast then fails, and nothing
    // happens.
    if (auto* champ = qobject_cast<QLineEdit*>(controle); champ && c.sorte == S::Champ) {
        champ->setText(MPref2::AsText(valeur));
    } else if (auto* coche = qobject_cast<QCheckBox*>(controle); coche && c.sorte == S::Coche) {
        coche->setChecked(MPref2::AsBoolean(valeur));
    } else if (auto* bouton = qobject_cast<QAbstractButton*>(controle); bouton && c.sorte == S::Legende) {
        bouton->setText(MPref2::AsText(valeur));
    } else if (auto* liste = qobject_cast<QComboBox*>(controle); liste && liste->count() > 0) {
        if (c.sorte == S::IndiceLigne) {
            // A value without a row shows the nearest one.
            const qint64 ligne = MPref2::AsInteger(valeur) + c.decalage;
            // The offset is added here and taken off again in valeurControle. With an offset of
            // -1, a stored 3 shows row 2 and is saved as 2 + 1 = 3. In a box of three rows, a
            // stored 9 gives 8 and is held to row 2.
            liste->setCurrentIndex(static_cast<int>(std::clamp<qint64>(ligne, 0, liste->count() - 1)));
        } else if (c.sorte == S::TagLigne) {
            // For this kind the offset isn't added to a row number; it is handed to LigneDuTag
            // along with the tags and the stored text.
            liste->setCurrentIndex(cvxProfilCles::LigneDuTag(tags(liste), MPref2::AsText(valeur), c.decalage));
        }
    }
}

// The control's value in the form the key is stored.
QVariant valeurControle(const QWidget* controle, const cvxProfilCles::Cle& c)
{
    using S = cvxProfilCles::Sorte;
    // The counterpart of chargerControle, but chosen by the widget's type; the table's kind only
    // matters for combo boxes. A null or unknown widget ends in an invalid value.
    if (const auto* champ = qobject_cast<const QLineEdit*>(controle))
        return champ->text();
    // Must come before the QAbstractButton test: a check box is also an abstract button, and would
    // otherwise be saved as its caption instead of its state.
    if (const auto* coche = qobject_cast<const QCheckBox*>(controle))
        return coche->isChecked();
    if (const auto* bouton = qobject_cast<const QAbstractButton*>(controle))
        return bouton->text();
    if (const auto* liste = qobject_cast<const QComboBox*>(controle)) {
        if (c.sorte == S::IndiceLigne)
            return qint64(liste->currentIndex() - c.decalage);
        // The tag is stored, not the caption, so the saved value stays the same when the captions
        // change with the interface language.
        return liste->currentData().toString();
    }
    return {};
}

} // namespace

WPrefs3PageProfils::WPrefs3PageProfils(WPrefs3Forme& forme, QWidget* parent)
    : QWidget(parent)
{
    // A page of the page panel, which stands one pixel under the window's top.
    forme.origine(this, QPoint(0, 1));
    // The controls receive their starting values before any signal is connected, so ticking a
    // radio button during creation runs no slot. Swapping the two calls would also connect
    // pointers that are still null.
    creerControles(forme);
    connecter();
}

// The name given to each control becomes part of how settings work: the key table finds its
// controls by object name, so renaming one here cuts it off from its key. Positions share one
// system for the whole page, even for nested controls. DownArrowZone, for instance, is written at
// 765 inside PBZone at 718, which puts it 47 points from the button's left edge.
void WPrefs3PageProfils::creerControles(WPrefs3Forme& f)
{
    const auto LT = L::LockLeft | L::LockTop;
    LBProfils = f.creer<QTableWidget>(this, "LBProfils", 0, 2, 200, 457, LT);
    LBProfils->setColumnCount(2);
    LBProfils->horizontalHeader()->hide();
    LBProfils->verticalHeader()->hide();
    LBProfils->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The second column is a fixed margin 10 points wide that holds no text. It exists so that the
    // row colour runs on to the edge while the name column takes the remaining width.
    LBProfils->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    LBProfils->setColumnWidth(1, 10);
    LBProfils->verticalHeader()->setDefaultSectionSize(20);
    LBProfils->setFrameShape(QFrame::NoFrame);
    LBProfils->setShowGrid(false);
    LBProfils->setSelectionBehavior(QAbstractItemView::SelectRows);
    LBProfils->setSelectionMode(QAbstractItemView::SingleSelection);
    LBProfils->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBProfils->setItemDelegate(new SideListDelegate(LBProfils));
    LBProfils->setStyleSheet(QStringLiteral("QTableWidget { background: #333333; }"));

    TabPanel1 = f.creer<QTabWidget>(this, "TabPanel1", 210, 5, 610, 452);
    const QStringList onglets{MPref2::kBaseDeDonnees(), lsCommuns::kDefaut(), MPref2::kTriAffichage(),
                              MPref2::kPublication()};
    QWidget* tabs[4];
    const int hauteurOnglets = TabPanel1->tabBar()->sizeHint().height();
    for (int i = 0; i < 4; ++i) {
        tabs[i] = new QWidget;
        TabPanel1->addTab(tabs[i], onglets.at(i));
        // The tab's contents start under the tab bar, inside the frame.
        f.origine(tabs[i], QPoint(210 + 1, 5 + hauteurOnglets + 1));
    }
    QWidget* base = tabs[0];
    QWidget* defaut = tabs[1];
    QWidget* tri = tabs[2];
    QWidget* publication = tabs[3];

    // "Default" tab.
    GroupBox8 = f.creer<QGroupBox>(defaut, "GroupBox8", 217, 40, 595, 65);
    GroupBox8->setTitle(MPref2::kValeursParDefaut());
    StaticText14 = legende(f.creer<QLabel>(GroupBox8, "StaticText14", 228, 70, 95, 20), lsDB::kDBSupport());
    EFSupport = f.creer<cvxTextField>(GroupBox8, "EFSupport", 335, 70, 60, 22);
    EFSupport->setText(QStringLiteral("DVD"));
    StaticText15 = legende(f.creer<QLabel>(GroupBox8, "StaticText15", 619, 70, 87, 20), lsDB::kDBZone());
    PMNote = f.creer<QComboBox>(GroupBox8, "PMNote", 518, 69, 60, 20);
    // Eleven rows from 0 to 10, so that a row's index equals its mark and index 10 selects "10".
    for (int i = 0; i <= 10; ++i)
        PMNote->addItem(QString::number(i));
    PMNote->setCurrentIndex(10);
    StaticText141 = legende(f.creer<QLabel>(GroupBox8, "StaticText141", 453, 70, 53, 20), lsDB::kDBNote());
    STsur10 = legende(f.creer<QLabel>(GroupBox8, "STsur10", 581, 70, 27, 20), QStringLiteral("/10"), Qt::AlignLeft);
    PBZone = f.creer<PBSelectionZone>(GroupBox8, "PBZone", 718, 69, 60, 20);
    PBZone->setText(QStringLiteral("All"));
    DownArrowZone = f.creer<cvxDownArrow>(PBZone, "DownArrowZone", 765, 83, 8, 4);
    GroupBox6 = f.creer<QGroupBox>(defaut, "GroupBox6", 217, 107, 595, 71);
    GroupBox6->setTitle(MPref2::kImpressionDesJaquettes());
    StaticText9 = legende(f.creer<QLabel>(GroupBox6, "StaticText9", 228, 138, 144, 20), MPref2::kModeleParDefaut());
    PMThemes = f.creer<QComboBox>(GroupBox6, "PMThemes", 384, 139, 163, 20);
    CBConfirmerSuppression = f.creer<QCheckBox>(defaut, "CBConfirmerSuppression", 228, 354, 328, 20);
    CBConfirmerSuppression->setText(MPref2::kConfirmerLaSuppressionDefinitive());
    CBConfirmerSuppression->setChecked(true);
    CBAfficherFilmsSortis = f.creer<QCheckBox>(defaut, "CBAfficherFilmsSortis", 228, 386, 212, 20);
    CBAfficherFilmsSortis->setText(MPref2::kAfficherLesFilmsSortis());

    // "Database" tab: the type group above the two pages of settings.
    GroupBox1 = f.creer<QGroupBox>(base, "GroupBox1", 217, 41, 593, 55);
    GroupBox1->setTitle(MPref2::kFormatDeLaBase());
    RBRealSQL = f.creer<QRadioButton>(GroupBox1, "RBRealSQL", 260, 66, 73, 20);
    RBRealSQL->setText(lsCommuns::kSQLIteLocale());
    RBRealSQL->setChecked(true);
    RBMySQL = f.creer<QRadioButton>(GroupBox1, "RBMySQL", 520, 66, 75, 20);
    RBMySQL->setText(QStringLiteral("MySQL"));
    STEmplacement = legende(f.creer<QLabel>(GroupBox1, "STEmplacement", 343, 66, 100, 20), QStringLiteral("Sans_titre"),
                            Qt::AlignLeft);
    gris(STEmplacement, 139);
    // The type is shown, never changed here.
    GroupBox1->setEnabled(false);

    PagePanel1 = f.creer<QStackedWidget>(base, "PagePanel1", 217, 100, 595, 355);
    auto* pageMySQL = new QWidget;
    auto* pageSQLite = new QWidget;
    // The order of these two pages is relied on elsewhere: MySQL is index 0 and SQLite index 1 in
    // RBMySQL_Action, RBRealSQL_Action and ActiverProfil.
    PagePanel1->addWidget(pageMySQL);
    PagePanel1->addWidget(pageSQLite);
    f.origine(pageMySQL, QPoint(217, 100));
    f.origine(pageSQLite, QPoint(217, 100));

    GroupBox3 = f.creer<QGroupBox>(pageMySQL, "GroupBox3", 217, 115, 595, 120);
    GroupBox3->setTitle(MPref2::kParametresMySQL());
    StaticText2 = legende(f.creer<QLabel>(GroupBox3, "StaticText2", 233, 145, 110, 20), MPref2::kHote());
    EFDBHote = f.creer<cvxTextField>(GroupBox3, "EFDBHote", 355, 143, 143, 22);
    EFDBHote->setText(QStringLiteral("localhost"));
    StaticText3 = legende(f.creer<QLabel>(GroupBox3, "StaticText3", 233, 174, 110, 20), MPref2::kPort());
    EFDBPort = f.creer<cvxTextField>(GroupBox3, "EFDBPort", 355, 173, 143, 22);
    EFDBPort->setText(QStringLiteral("3306"));
    StaticText4 = legende(f.creer<QLabel>(GroupBox3, "StaticText4", 233, 203, 110, 20), MPref2::kBaseDeDonnees());
    EFDBDatabaseName = f.creer<cvxTextField>(GroupBox3, "EFDBDatabaseName", 355, 203, 143, 22);
    EFDBDatabaseName->setText(QStringLiteral("cinovaxel"));
    StaticText5 = legende(f.creer<QLabel>(GroupBox3, "StaticText5", 518, 145, 100, 20), MPref2::kUtilisateur());
    EFDBUserName = f.creer<cvxTextField>(GroupBox3, "EFDBUserName", 630, 143, 143, 22);
    EFDBUserName->setText(QStringLiteral("root"));
    StaticText6 = legende(f.creer<QLabel>(GroupBox3, "StaticText6", 518, 174, 100, 20), MPref2::kMotDePasse());
    EFDBPassword = f.creer<cvxTextField>(GroupBox3, "EFDBPassword", 630, 173, 143, 22);
    EFDBPassword->setEchoMode(QLineEdit::Password);
    StaticText7 = legende(f.creer<QLabel>(GroupBox3, "StaticText7", 518, 203, 100, 20), MPref2::kPrefixe());
    EFDBPrefix = f.creer<cvxTextField>(GroupBox3, "EFDBPrefix", 630, 203, 143, 22);
    EFDBPrefix->setText(QStringLiteral("cvx_"));

    GroupBox2 = f.creer<QGroupBox>(pageMySQL, "GroupBox2", 217, 262, 595, 152);
    GroupBox2->setTitle(lsCommuns::kOptions());
    StaticText1 =
        legende(f.creer<QLabel>(GroupBox2, "StaticText1", 558, 283, 241, 40), MPref2::kNoteCreation(), Qt::AlignLeft);
    StaticText1->setWordWrap(true);
    gris(StaticText1, 139, 11);
    PBTesterConnexion = f.creer<QPushButton>(GroupBox2, "PBTesterConnexion", 227, 291, 150, 22);
    PBTesterConnexion->setText(MPref2::kTesterLaConnexion());
    PBCreerTables = f.creer<QPushButton>(GroupBox2, "PBCreerTables", 389, 291, 150, 22);
    PBCreerTables->setText(MPref2::kCreerBaseTables());
    // Shared by the connection test and the refusal of a port: both write here through
    // afficherResultat, each replacing the message before it.
    cvxRoundedMessageError = f.creer<cvxRoundedMessage>(GroupBox2, "cvxRoundedMessageError", 227, 325, 572, 79);

    GroupBox4 = f.creer<QGroupBox>(pageSQLite, "GroupBox4", 217, 214, 595, 129);
    GroupBox4->setTitle(MPref2::kCheminDeLaBase());
    STVerifierChemin = legende(f.creer<QLabel>(GroupBox4, "STVerifierChemin", 233, 304, 287, 20), {}, Qt::AlignLeft);
    PBVoirLeDossier = f.creer<QPushButton>(GroupBox4, "PBVoirLeDossier", 538, 304, 125, 22);
    PBVoirLeDossier->setText(MPref2::kVoirLeDossier());
    PBVerifierChemin = f.creer<QPushButton>(GroupBox4, "PBVerifierChemin", 668, 304, 125, 22);
    PBVerifierChemin->setText(MPref2::kVerifierLeChemin());
    EFCheminBase = f.creer<cvxRoundedMessage>(GroupBox4, "EFCheminBase", 237, 243, 555, 49);
    couleurMessage(EFCheminBase, QColor(7, 63, 128), QColor(15, 127, 254));
    GroupBox24 = f.creer<QGroupBox>(pageSQLite, "GroupBox24", 217, 115, 593, 93);
    GroupBox24->setTitle(lsCommuns::kSauvegarder());
    STSauvegardeDateProfil = legende(f.creer<QLabel>(GroupBox24, "STSauvegardeDateProfil", 374, 159, 162, 20),
                                     lsCommuns::kJamais(), Qt::AlignLeft);
    gris(STSauvegardeDateProfil, 136, 12);
    Label6 = legende(f.creer<QLabel>(GroupBox24, "Label6", 229, 159, 133, 20), lsCommuns::kDerniereSauvegarde());
    gris(Label6, 136, 12);
    PBSauvegarderBase = f.creer<QPushButton>(GroupBox24, "PBSauvegarderBase", 548, 159, 120, 22);
    PBSauvegarderBase->setText(lsCommuns::kSauvegarder());
    PBRestaurerBase = f.creer<QPushButton>(GroupBox24, "PBRestaurerBase", 674, 159, 120, 22);
    PBRestaurerBase->setText(lsCommuns::kRestaurer());
    // A hidden label used as storage. STEmplacement shows the location in the user's language,
    // while this one holds the fixed word that PBRestaurerBase_Action compares and
    // valeursAffichees saves. Its first text is only a placeholder until a file profile is loaded.
    STEmplacementInvisible = legende(f.creer<QLabel>(pageSQLite, "STEmplacementInvisible", 319, 348, 150, 20),
                                     QStringLiteral("cInterne/cExterne"), Qt::AlignLeft);
    STEmplacementInvisible->hide();

    GroupBox5 = f.creer<QGroupBox>(defaut, "GroupBox5", 217, 181, 593, 138);
    GroupBox5->setTitle(MPref2::kRechercheInternet());
    StaticText8 = legende(f.creer<QLabel>(GroupBox5, "StaticText8", 228, 213, 108, 20), lsCommuns::kSiteDeRecherche(),
                          Qt::AlignLeft);
    STMessageLargeur = legende(f.creer<QLabel>(GroupBox5, "STMessageLargeur", 228, 243, 328, 20),
                               MPref2::kLorqueLaTailleDesAffichesEstTropImportante(), Qt::AlignLeft);
    CBRechercheInternetAuto = f.creer<QCheckBox>(GroupBox5, "CBRechercheInternetAuto", 228, 283, 284, 20);
    CBRechercheInternetAuto->setText(MPref2::kLancementAutomatiqueInternet());
    PBSiteRecherche = f.creer<QPushButton>(GroupBox5, "PBSiteRecherche", 348, 213, 220, 22);
    PBSiteRecherche->setText(QStringLiteral("(Site Recherche)"));
    DownArrowSiteRecherche = f.creer<cvxDownArrow>(PBSiteRecherche, "DownArrowSiteRecherche", 555, 227, 8, 4);
    PBTailleMaxAffiches = f.creer<QPushButton>(GroupBox5, "PBTailleMaxAffiches", 580, 243, 220, 22);
    PBTailleMaxAffiches->setText(QStringLiteral("(Taille Max Affiche)"));
    DownArrowTailleAffiche = f.creer<cvxDownArrow>(PBTailleMaxAffiches, "DownArrowTailleAffiche", 787, 257, 8, 4);

    // "Sort and view" tab.
    GroupBox17 = f.creer<QGroupBox>(tri, "GroupBox17", 217, 40, 289, 212);
    GroupBox17->setTitle(MPref2::kFormatsDAffichage());
    StaticText40 =
        legende(f.creer<QLabel>(GroupBox17, "StaticText40", 223, 70, 147, 20), MPref2::kSymboleDeLaMonnaie());
    EFMonnaie = f.creer<cvxTextField>(GroupBox17, "EFMonnaie", 378, 70, 36, 22);
    EFMonnaie->setText(QStringLiteral("€"));
    StaticText39 = legende(f.creer<QLabel>(GroupBox17, "StaticText39", 223, 103, 147, 20), MPref2::kFormatDates());
    StaticText38 =
        legende(f.creer<QLabel>(GroupBox17, "StaticText38", 223, 138, 147, 20), MPref2::kFormatSeparateurDecimal());
    PMFormatDates = f.creer<QComboBox>(GroupBox17, "PMFormatDates", 378, 106, 110, 20);
    PMSeparateurDecimal = f.creer<QComboBox>(GroupBox17, "PMSeparateurDecimal", 376, 139, 112, 20);
    GroupBox19 = f.creer<QGroupBox>(tri, "GroupBox19", 217, 264, 595, 128);
    GroupBox19->setTitle(MPref2::kTriAffichageTitre());
    CBTrierSansLesArticles = f.creer<QCheckBox>(GroupBox19, "CBTrierSansLesArticles", 242, 294, 243, 20);
    CBTrierSansLesArticles->setText(MPref2::kTrierSansLesArticles());
    CBAfficherLesArticlesALaFin = f.creer<QCheckBox>(GroupBox19, "CBAfficherLesArticlesALaFin", 545, 294, 193, 20);
    CBAfficherLesArticlesALaFin->setText(MPref2::kAfficherLesArticlesALaFin());
    RBTitreArticleMode1 = f.creer<QRadioButton>(GroupBox19, "RBTitreArticleMode1", 624, 325, 100, 20);
    RBTitreArticleMode1->setText(MPref2::kTitreArticleMode1());
    RBTitreArticleMode1->setChecked(true);
    RBTitreArticleMode2 = f.creer<QRadioButton>(GroupBox19, "RBTitreArticleMode2", 624, 353, 110, 20);
    RBTitreArticleMode2->setText(MPref2::kTitreArticleMode2());
    STAfficher =
        legende(f.creer<QLabel>(GroupBox19, "STAfficher", 558, 325, 60, 20), lsCommuns::kAfficher(), Qt::AlignLeft);
    GroupBox20 = f.creer<QGroupBox>(tri, "GroupBox20", 523, 40, 289, 216);
    GroupBox20->setTitle(lsCommuns::kDetail());
    Label12 = legende(f.creer<QLabel>(GroupBox20, "Label12", 547, 60, 70, 20), lsCommuns::kAfficher());
    // The six boxes differ in name, caption and height only; they stand in one column, 25 points
    // apart.
    const auto coche = [&](const char* nom, int top, const QString& text) {
        auto* box = f.creer<QCheckBox>(GroupBox20, nom, 629, top, 171, 20);
        box->setText(text);
        return box;
    };
    CBAfficherInfosSupport = coche("CBAfficherInfosSupport", 60, lsPrincipal::kInformationsSupport());
    CBAfficherLangue = coche("CBAfficherLangue", 85, lsDB::kDBLangues());
    CBAfficherSousTitres = coche("CBAfficherSousTitres", 110, lsDB::kDBSousTitres());
    CBAfficherAudio = coche("CBAfficherAudio", 135, lsDB::kDBAudio());
    CBAfficherEntree = coche("CBAfficherEntree", 160, lsPrincipal::kEntree());
    CBAfficherSortie = coche("CBAfficherSortie", 185, lsPrincipal::kSortie());
    Label14 = legende(f.creer<QLabel>(GroupBox20, "Label14", 535, 222, 107, 20), MPref2::kTailleDeLaPolice());
    PMPoliceTailleListe = f.creer<QComboBox>(GroupBox20, "PMPoliceTailleListe", 654, 222, 138, 20);
    PMPoliceTailleListe->addItems({lsCommuns::kPlusPetite(), lsCommuns::kNormale(), lsCommuns::kPlusGrande()});
    PMPoliceTailleListe->setCurrentIndex(1);

    // "Publishing" tab.
    GroupBox25 = f.creer<QGroupBox>(publication, "GroupBox25", 217, 40, 595, 100);
    GroupBox25->setTitle(lsImpression::kReglages());
    PBModifierReglages = f.creer<QPushButton>(GroupBox25, "PBModifierReglages", 371, 87, 287, 22);
    PBModifierReglages->setText(lsPublication::kModifierLesReglages());
    GroupBox26 = f.creer<QGroupBox>(publication, "GroupBox26", 217, 162, 595, 163);
    GroupBox26->setTitle(QStringLiteral("Website"));
    Label7 = legende(f.creer<QLabel>(GroupBox26, "Label7", 245, 239, 198, 20), MPref2::kModeleParDefaut());
    Label10 = legende(f.creer<QLabel>(GroupBox26, "Label10", 245, 198, 198, 20), lsMenus::kMenuPublier());
    StaticText26 =
        legende(f.creer<QLabel>(GroupBox26, "StaticText26", 547, 280, 55, 20), MPref2::kPixels(), Qt::AlignLeft);
    PMPubTailleAffiches = f.creer<QComboBox>(GroupBox26, "PMPubTailleAffiches", 455, 280, 80, 20);
    StaticText25 =
        legende(f.creer<QLabel>(GroupBox26, "StaticText25", 237, 280, 206, 20), MPref2::kLargeurMaximaleDesAffiches());
    PMPubListeDefaut = f.creer<PBRechercheLibrairie>(GroupBox26, "PMPubListeDefaut", 455, 198, 210, 22);
    PMPubListeDefaut->setText(QStringLiteral("Untitled"));
    DownArrowPublier = f.creer<cvxDownArrow>(PMPubListeDefaut, "DownArrowPublier", 652, 212, 8, 4);
    PBPubThemesSite = f.creer<QPushButton>(GroupBox26, "PBPubThemesSite", 455, 239, 210, 22);
    PBPubThemesSite->setText(QStringLiteral("Untitled"));
    DownArrowModeleDefaut = f.creer<cvxDownArrow>(PBPubThemesSite, "DownArrowModeleDefaut", 652, 253, 8, 4);
    STPubURLSite = legende(f.creer<QLabel>(publication, "STPubURLSite", 455, 368, 330, 20), {}, Qt::AlignLeft);
    STPubURLSite->setStyleSheet(QStringLiteral("color: #004080;"));
    // Left to itself, QLabel guesses whether a text is rich text. An address typed by the user
    // must show as its characters, not be read as markup.
    STPubURLSite->setTextFormat(Qt::PlainText);
    STPubURLSite->setCursor(Qt::PointingHandCursor);
    STSitePublication =
        legende(f.creer<QLabel>(publication, "STSitePublication", 245, 368, 198, 20), MPref2::kURLSiteDePublication());

    // Under the list: the profile strip; under the tabs: the identifier line.
    CProfile = f.creer<Bandeau>(this, "CProfile", 0, 458, 200, 22, L::LockLeft | L::LockTop);
    PBRemoveProfile = f.creer<QPushButton>(CProfile, "PBRemoveProfile", 30, 458, 30, 20, L::LockLeft | L::LockTop);
    PBRemoveProfile->setText(QStringLiteral("-"));
    PBAddProfile = f.creer<QPushButton>(CProfile, "PBAddProfile", 0, 458, 30, 20, L::LockLeft | L::LockTop);
    PBAddProfile->setText(QStringLiteral("+"));
    PBDupliquer = f.creer<QPushButton>(CProfile, "PBDupliquer", 90, 458, 110, 20);
    PBDupliquer->setText(MPref2::kDupliquer());
    STUUIDLabel =
        legende(f.creer<QLabel>(this, "STUUIDLabel", 210, 457, 35, 20), QStringLiteral("UUID:"), Qt::AlignLeft);
    gris(STUUIDLabel, 0x88);
    STUUIDValue =
        legende(f.creer<QLabel>(this, "STUUIDValue", 249, 457, 563, 20), QStringLiteral("Untitled"), Qt::AlignLeft);
    gris(STUUIDValue, 0x88);

    // Arrows, messages and the strip are only there to be looked at, so Tab passes them by.
    for (QWidget* w : {static_cast<QWidget*>(DownArrowZone), static_cast<QWidget*>(DownArrowSiteRecherche),
                       static_cast<QWidget*>(DownArrowTailleAffiche), static_cast<QWidget*>(DownArrowPublier),
                       static_cast<QWidget*>(DownArrowModeleDefaut), static_cast<QWidget*>(cvxRoundedMessageError),
                       static_cast<QWidget*>(EFCheminBase), CProfile})
        w->setFocusPolicy(Qt::NoFocus);

    // Keyboard order: row by row in the MySQL group, the path buttons before the backup ones.
    const auto ordre = [](std::initializer_list<QWidget*> widgets) {
        QWidget* avant = nullptr;
        for (QWidget* w : widgets) {
            // Links each control to the one before it: A, B, C gives the pairs A-B and B-C. The
            // first control has nothing before it and only starts the chain.
            if (avant)
                QWidget::setTabOrder(avant, w);
            avant = w;
        }
    };
    ordre({EFDBHote, EFDBUserName, EFDBPort, EFDBPassword, EFDBDatabaseName, EFDBPrefix, PBTesterConnexion,
           PBCreerTables});
    ordre({PBVoirLeDossier, PBVerifierChemin, PBSauvegarderBase, PBRestaurerBase});
    ordre({EFSupport, PMNote, PBZone, PMThemes, CBConfirmerSuppression, CBAfficherFilmsSortis, CBRechercheInternetAuto,
           PBSiteRecherche, PBTailleMaxAffiches});
    ordre({EFMonnaie, PMFormatDates, PMSeparateurDecimal});
    ordre({LBProfils, TabPanel1, PBRemoveProfile, PBAddProfile, PBDupliquer});
}

void WPrefs3PageProfils::connecter()
{
    connect(TabPanel1, &QTabWidget::currentChanged, this, &WPrefs3PageProfils::TabPanel1_Change);
    // toggled fires on both radio buttons when the choice moves, once for the one switched off and
    // once for the one switched on. Only the latter may choose the page.
    connect(RBRealSQL, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBRealSQL_Action();
    });
    connect(RBMySQL, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBMySQL_Action();
    });
    connect(CBAfficherLesArticlesALaFin, &QCheckBox::toggled, this,
            &WPrefs3PageProfils::CBAfficherLesArticlesALaFin_Action);
    connect(PBTesterConnexion, &QPushButton::clicked, this, &WPrefs3PageProfils::PBTesterConnexion_Action);
    connect(PBCreerTables, &QPushButton::clicked, this, &WPrefs3PageProfils::PBCreerTables_Action);
    connect(PBVerifierChemin, &QPushButton::clicked, this, &WPrefs3PageProfils::PBVerifierChemin_Action);
    connect(PBVoirLeDossier, &QPushButton::clicked, this, &WPrefs3PageProfils::PBVoirLeDossier_Action);
    connect(PBSauvegarderBase, &QPushButton::clicked, this, &WPrefs3PageProfils::PBSauvegarderBase_Action);
    connect(PBRestaurerBase, &QPushButton::clicked, this, &WPrefs3PageProfils::PBRestaurerBase_Action);
    connect(PBTailleMaxAffiches, &QPushButton::clicked, this, &WPrefs3PageProfils::PBTailleMaxAffiches_Action);
    connect(LBProfils, &QTableWidget::itemSelectionChanged, this, &WPrefs3PageProfils::LBProfils_Change);
    // The signal also comes for the margin column and for names set by code. The column is tested
    // here, and m_remplissage in LBProfils_CellAction.
    connect(LBProfils, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item && item->column() == 0)
            LBProfils_CellAction(item->row());
    });
    LBProfils->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LBProfils, &QWidget::customContextMenuRequested, this, &WPrefs3PageProfils::LBProfils_ContextualMenu);
    // Two filters are needed because a table's mouse events go to its viewport, while key presses
    // go to the table itself. eventFilter tells them apart by the object.
    LBProfils->viewport()->installEventFilter(this);
    LBProfils->installEventFilter(this);
    connect(PBAddProfile, &QPushButton::clicked, this, &WPrefs3PageProfils::PBAddProfile_Action);
    connect(PBRemoveProfile, &QPushButton::clicked, this, &WPrefs3PageProfils::PBRemoveProfile_Action);
    connect(PBDupliquer, &QPushButton::clicked, this, &WPrefs3PageProfils::PBDupliquer_Action);
    connect(PBSiteRecherche, &QPushButton::clicked, this, &WPrefs3PageProfils::PBSiteRecherche_Action);
    connect(PBPubThemesSite, &QPushButton::clicked, this, &WPrefs3PageProfils::PBPubThemesSite_Action);
    connect(PBModifierReglages, &QPushButton::clicked, this, &WPrefs3PageProfils::PBModifierReglages_Action);
    STPubURLSite->installEventFilter(this);
}

// Fills the choices that a profile's values are then matched against. It has to run before
// ActiverProfil, because chargerControle passes over a combo box without rows and the setting
// would not be shown.
void WPrefs3PageProfils::Ouvrir()
{
    // The list button takes its caption from the main window when first shown; here, before the
    // profile's own value is loaded into it, not later over it.
    PMPubListeDefaut->open();
    PMThemes_Open();
    PMFormatDates_Open();
    PMSeparateurDecimal_Open();
    PMPubTailleAffiches_Open();
}

// Tab 1 is the one with the default values. Each time it comes to the front, its first field is
// focused with its text selected, ready to be typed over.
void WPrefs3PageProfils::TabPanel1_Change()
{
    if (TabPanel1->currentIndex() != 1)
        return;
    EFSupport->setFocus(Qt::OtherFocusReason);
    EFSupport->selectAll();
}

void WPrefs3PageProfils::PMThemes_Open()
{
    PMThemes->clear();
    // The default row goes in before the folder is read, so the box has one choice even when the
    // templates can't be found.
    PMThemes->addItem(lsCommuns::kDefaut(), lsCommuns::kDefaut());
    const cvxCoverTemplate::Liste liste = cvxCoverTemplate::ListeModeles(MPref2::PreferencesGetPreferencesFolder());
    if (liste.introuvable) {
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), window());
        return;
    }
    for (const cvxCoverTemplate::Modele& m : liste.modeles)
        PMThemes->addItem(m.nom, m.nom);
}

// Each caption is translated, but the tag beside it is the fixed form that is stored and looked up
// again on loading.
void WPrefs3PageProfils::PMFormatDates_Open()
{
    PMFormatDates->clear();
    PMFormatDates->addItem(MPref2::kDateJJMMAAAA(), QStringLiteral("JJ/MM/AAAA"));
    PMFormatDates->addItem(MPref2::kDateMMJJAAAA(), QStringLiteral("MM/JJ/AAAA"));
    PMFormatDates->addItem(MPref2::kDateAAAAMMJJ(), QStringLiteral("AAAA-MM-JJ"));
}

void WPrefs3PageProfils::PMSeparateurDecimal_Open()
{
    PMSeparateurDecimal->clear();
    PMSeparateurDecimal->addItem(MPref2::kSeparateurVirgule(), QStringLiteral(","));
    PMSeparateurDecimal->addItem(MPref2::kSeparateurPoint(), QStringLiteral("."));
}

void WPrefs3PageProfils::PMPubTailleAffiches_Open()
{
    PMPubTailleAffiches->clear();
    for (const qint64 taille : taillesAffiches())
        PMPubTailleAffiches->addItem(QString::number(taille));
    // Picks the fourth size, or the last one in a shorter list: five sizes give row 3, two give
    // row 1.
    PMPubTailleAffiches->setCurrentIndex(qMin(3, PMPubTailleAffiches->count() - 1));
}

void WPrefs3PageProfils::RBRealSQL_Action()
{
    PagePanel1->setCurrentIndex(1);
}

void WPrefs3PageProfils::RBMySQL_Action()
{
    PagePanel1->setCurrentIndex(0);
}

// Also called directly by ActiverProfil. Loading a box with the state it already has raises no
// toggle, and the two radio buttons would keep the state the code found them in.
void WPrefs3PageProfils::CBAfficherLesArticlesALaFin_Action()
{
    const bool on = CBAfficherLesArticlesALaFin->isChecked();
    RBTitreArticleMode1->setEnabled(on);
    RBTitreArticleMode2->setEnabled(on);
    STAfficher->setEnabled(on);
}

bool WPrefs3PageProfils::mysqlChoisi() const
{
    return RBMySQL->isChecked();
}

// Profile list ------------------------------------------------------------------------------------

void WPrefs3PageProfils::ajouterLigneProfil(const QString& nom)
{
    // The flag is put back to what it was, not simply lowered. RemplirProfils calls this in a loop
    // with the flag raised, and lowering it after the first row would let the later changes
    // through to the slots.
    const bool avant = m_remplissage;
    m_remplissage = true;
    const int ligne = LBProfils->rowCount();
    LBProfils->insertRow(ligne);
    LBProfils->setItem(ligne, 0, new QTableWidgetItem(nom));
    auto* marge = new QTableWidgetItem;
    marge->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    LBProfils->setItem(ligne, 1, marge);
    m_remplissage = avant;
}

// Writes a name into a row without setting off a rename. LBProfils_CellAction uses it to undo a
// refused edit; unguarded, the setText would bring it straight back into that method.
void WPrefs3PageProfils::nommerLigne(int ligne, const QString& nom)
{
    if (!LBProfils->item(ligne, 0))
        return;
    const bool avant = m_remplissage;
    m_remplissage = true;
    LBProfils->item(ligne, 0)->setText(nom);
    m_remplissage = avant;
}

// The search starts at row 1, so the heading can't be taken for a profile of the same name. Case
// is ignored, and -1 means that no row bears the name.
int WPrefs3PageProfils::ligneDe(const QString& nom) const
{
    for (int ligne = 1; ligne < LBProfils->rowCount(); ++ligne) {
        if (LBProfils->item(ligne, 0)->text().compare(nom, Qt::CaseInsensitive) == 0)
            return ligne;
    }
    return -1;
}

// Sets both the current cell and the selection, because profilSelectionne asks for the two
// together. It raises the selection signal, so callers that don't want LBProfils_Change to act
// raise m_remplissage first or load the profile beforehand.
void WPrefs3PageProfils::selectionnerLigne(int ligne)
{
    LBProfils->setCurrentCell(ligne, 0);
    LBProfils->selectRow(ligne);
}

// The current row and the selected row can differ, for instance when a selection is cleared and
// the current cell stays. A name is given only when they agree and the row isn't the heading.
QString WPrefs3PageProfils::profilSelectionne() const
{
    const int ligne = LBProfils->currentRow();
    if (ligne < 1 || !LBProfils->item(ligne, 0) || !LBProfils->item(ligne, 0)->isSelected())
        return {};
    return LBProfils->item(ligne, 0)->text();
}

// Falls back on the profile on show, so that an action still has a target while no row is
// selected.
QString WPrefs3PageProfils::profilChoisi() const
{
    const QString nom = profilSelectionne();
    return nom.isEmpty() ? m_profil : nom;
}

void WPrefs3PageProfils::activerBoutonRetirer()
{
    // The count includes the heading: three rows are two profiles. With two rows a single profile
    // is left, and it may not be removed.
    PBRemoveProfile->setEnabled(LBProfils->rowCount() >= 3);
}

// Rebuilds the list from the store and shows a profile. The flag stays raised from the first row
// to the selection, so that none of these steps is taken for a click or an edit by the user.
void WPrefs3PageProfils::RemplirProfils()
{
    m_remplissage = true;
    LBProfils->setRowCount(0);
    LBProfils->insertRow(0);
    auto* entete = new QTableWidgetItem(MPref2::kProfils());
    entete->setData(kRoleTag, kTagEntete);
    // Without flags the heading can be neither selected nor edited, and the keyboard and mouse
    // rules in eventFilter keep the user off it as well.
    entete->setFlags(Qt::NoItemFlags);
    LBProfils->setItem(0, 0, entete);
    auto* marge = new QTableWidgetItem;
    marge->setFlags(Qt::NoItemFlags);
    LBProfils->setItem(0, 1, marge);

    const QString defaut = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(MPref2::kProfilDefaut)));
    const QStringList profils = MPref2::PreferencesGetProfilList();
    for (const QString& nom : profils)
        ajouterLigneProfil(nom);

    // An empty store is given one profile under the default name, so the page has something to
    // show. If even that fails, the error is shown and the list keeps its heading alone.
    if (profils.isEmpty()) {
        cvxError erreur;
        if (MPref2::PreferencesCreateProfil(lsCommuns::kDefaut(), QLatin1String(MPref2::kTypeRealSQL), {}, &erreur))
            ajouterLigneProfil(lsCommuns::kDefaut());
        else
            MErreurs::AfficherErreur(erreur);
    }

    // A default that names no profile shows the first one, so OK always has a default to store.
    int ligne = ligneDe(defaut);
    if (ligne < 0 && LBProfils->rowCount() > 1)
        ligne = 1;
    if (ligne > 0) {
        // Loaded without storing: what the controls hold at this point isn't an edit to keep.
        ActiverProfil(LBProfils->item(ligne, 0)->text(), false);
        selectionnerLigne(ligne);
    }
    m_remplissage = false;
    TabPanel1->setCurrentIndex(0);
    activerBoutonRetirer();
}

// Follows the user's choice in the list. Code that has already loaded a profile and then selects
// its row also ends up here, and the comparison of names further down makes that visit harmless.
void WPrefs3PageProfils::LBProfils_Change()
{
    if (m_remplissage)
        return;
    activerBoutonRetirer();
    QString nom = profilSelectionne();
    if (nom.isEmpty()) {
        // The list keeps a selected row: the shown profile's, or the first one.
        int ligne = ligneDe(m_profil);
        if (ligne < 0)
            ligne = LBProfils->rowCount() > 1 ? 1 : -1;
        if (ligne < 0)
            return;
        // Reselecting raises the same signal again; the flag stops the method from entering
        // itself.
        m_remplissage = true;
        selectionnerLigne(ligne);
        m_remplissage = false;
        nom = profilSelectionne();
    }
    // ActiverProfil sets m_profil as it loads. When the row is selected after that, as
    // PBAddProfile_Action does, the names agree and the profile isn't stored and loaded a second
    // time.
    if (nom.compare(m_profil, Qt::CaseInsensitive) != 0)
        ActiverProfil(nom, true);
    TabPanel1->setCurrentIndex(0);
}

// Returning true swallows an event before the table sees it, and the base class decides about
// whatever isn't handled here.
bool WPrefs3PageProfils::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == LBProfils->viewport()) {
        const QEvent::Type type = evenement->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
            type == QEvent::MouseButtonRelease) {
            const auto* souris = static_cast<QMouseEvent*>(evenement);
            // The heading row takes no click: it neither selects nor edits.
            if (LBProfils->rowAt(souris->position().toPoint().y()) == 0)
                return true;
            // A double-click renames the selected row, wherever it falls.
            if (type == QEvent::MouseButtonDblClick) {
                LBProfils_DoubleClick();
                // Swallowed so that the table doesn't act on the double-click as well, after the
                // editor has been opened.
                return true;
            }
        }
    } else if (objet == LBProfils && evenement->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        // Row 1 is the first profile. From there, or with no current row, the up key would lead to
        // the heading, so it goes no further.
        if (touche->key() == Qt::Key_Up && LBProfils->currentRow() < 2)
            return true;
    } else if (objet == STPubURLSite && evenement->type() == QEvent::MouseButtonPress) {
        // Only web addresses, as stored, the query kept: the login stays with the publishing requests.
        if (cvxProfilCles::AdresseWeb(m_adresseSite))
            cvxBrowser::openUrl(QUrl(m_adresseSite.trimmed()).adjusted(QUrl::RemoveUserInfo));
        // The click isn't swallowed: the label still receives it after the address has been dealt
        // with.
        return false;
    }
    return QWidget::eventFilter(objet, evenement);
}

// The table has no edit triggers of its own, so its editor opens only through editItem, here and
// after a duplication. Row -1 means no current cell and row 0 is the heading; neither can be
// edited.
void WPrefs3PageProfils::LBProfils_DoubleClick()
{
    const int ligne = LBProfils->currentRow();
    if (ligne < 1 || !LBProfils->item(ligne, 0))
        return;
    LBProfils->editItem(LBProfils->item(ligne, 0));
}

// Ends the edit of a name. It takes m_profil as the old name, so the edited row must be that of
// the profile on show. Each refusal writes m_profil back into the row, so the list never keeps a
// name that the store doesn't have.
void WPrefs3PageProfils::LBProfils_CellAction(int ligne)
{
    if (m_remplissage || ligne < 1 || !LBProfils->item(ligne, 0))
        return;
    const QString nom = LBProfils->item(ligne, 0)->text();
    // An empty text cancels the edit. A change of case alone counts as no change: "HOME" typed
    // over "home" goes back to "home", which also keeps the name from colliding with itself in the
    // test for existing profiles.
    if (nom.isEmpty() || nom.compare(m_profil, Qt::CaseInsensitive) == 0) {
        nommerLigne(ligne, m_profil);
        return;
    }
    // The settings file could not give such a name back.
    if (!Commun::NomSansControle(nom)) {
        MErreurs::AfficherErreur(0, Commun::LibelleDynamique(lsCommuns::kNomModeleInterdit(), nom), QString());
        nommerLigne(ligne, m_profil);
        return;
    }
    if (MPref2::PreferencesProfilExists(nom)) {
        MErreurs::AfficherErreur(0, MPref2::kCeNomDeProfilEstDejaUtilise(),
                                 Commun::LibelleDynamique(MPref2::kProfilDejaUtilise(), nom));
        nommerLigne(ligne, m_profil);
        return;
    }
    // The values on show are written while the store still knows the profile by its old name.
    // After the rename, a write under that name would find no profile.
    EnregistrerProfil();
    if (!MPref2::PreferencesRenameProfil(m_profil, nom)) {
        nommerLigne(ligne, m_profil);
        return;
    }
    // Moves on only after the store has accepted the rename. From here, later saves go to the new
    // name.
    m_profil = nom;
}

void WPrefs3PageProfils::LBProfils_ContextualMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuProfils"));
    const auto ajoute = [&menu](const QString& texte, const char* tag) {
        QAction* a = menu.addAction(texte);
        a->setData(QLatin1String(tag));
        return a;
    };
    ajoute(MPref2::kNouveau(), "Nouveau");
    ajoute(lsCommuns::kRenommer(), "Renommer");
    ajoute(MPref2::kDupliquer(), "Dupliquer");
    // The same rule as activerBoutonRetirer, heading included: more than two rows means at least
    // two profiles.
    ajoute(lsCommuns::kSupprimer(), "Supprimer")->setEnabled(LBProfils->rowCount() > 2);
    // The position comes in the viewport's coordinates, so the viewport has to convert it. exec
    // gives null when the menu is closed without a choice.
    const QAction* choix = menu.exec(LBProfils->viewport()->mapToGlobal(position));
    if (!choix)
        return;
    const QString tag = choix->data().toString();
    // The choice is recognised by its fixed tag, since the captions are translated.
    if (tag == u"Nouveau")
        PBAddProfile_Action();
    else if (tag == u"Renommer")
        LBProfils_DoubleClick();
    else if (tag == u"Dupliquer")
        PBDupliquer_Action();
    else if (tag == u"Supprimer")
        PBRemoveProfile_Action();
}

void WPrefs3PageProfils::PBAddProfile_Action()
{
    // The existence test is handed over as a function, so that the proposed name can be checked
    // against the profiles already there.
    const QString propose = cvxProfilCles::NomPropose(lsCommuns::kDefaut(), MPref2::PreferencesProfilExists);
    QString type = QLatin1String(MPref2::kTypeRealSQL);
    QString emplacement = QLatin1String(MPref2::kEmplacementInterne);
    QString dossier;
    // The three variables carry the starting choices into the dialog, and the type and folder then
    // go on to the creation. An empty name means that nothing is to be created, and nothing has
    // been touched so far.
    const QString nom = wProfil::ChoisirNomTemplate(window(), propose, type, emplacement, dossier);
    if (nom.isEmpty())
        return;
    // The row comes once the store holds the profile and its database.
    cvxError erreur;
    if (!MPref2::PreferencesCreateProfil(nom, type, dossier, &erreur)) {
        MErreurs::AfficherErreur(erreur);
        return;
    }
    ajouterLigneProfil(nom);
    // Loading comes before selecting: by the time the selection signal arrives, m_profil already
    // bears the new name and LBProfils_Change has nothing to load.
    ActiverProfil(nom, false);
    selectionnerLigne(LBProfils->rowCount() - 1);
}

void WPrefs3PageProfils::PBDupliquer_Action()
{
    const QString source = profilSelectionne();
    if (source.isEmpty())
        return;
    cvxError erreur;
    const QString copie = MPref2::PreferencesDuplicateProfil(source, &erreur);
    // An empty name is the sign of failure, with the reason in the error. No row is added in that
    // case.
    if (copie.isEmpty()) {
        MErreurs::AfficherErreur(erreur);
        return;
    }
    ajouterLigneProfil(copie);
    ActiverProfil(copie, false);
    // The selected row stays the shown profile's row.
    const int ligne = LBProfils->rowCount() - 1;
    selectionnerLigne(ligne);
    // The copy comes with a name made for it, so its editor is opened at once for the user to
    // choose another. Leaving the name unchanged keeps it.
    LBProfils->editItem(LBProfils->item(ligne, 0));
}

// The row count is tested again here because the context menu calls this method directly, without
// the button. The removal isn't done in this method: RetirerSelection does it, and the page is
// handed to the confirmation window.
void WPrefs3PageProfils::PBRemoveProfile_Action()
{
    if (LBProfils->rowCount() <= 2 || profilSelectionne().isEmpty())
        return;
    WPrefs_Confirmation confirmation(*this, window());
    confirmation.exec();
}

// Decides from the stored values, not from the controls. No selection counts as no internal
// database.
bool WPrefs3PageProfils::selectionBaseInterne() const
{
    const QString nom = profilSelectionne();
    return !nom.isEmpty() && cvxProfilCles::BaseInterne(cvxProfilCles::Lire(nom));
}

void WPrefs3PageProfils::RetirerSelection()
{
    const QString nom = profilSelectionne();
    const int ligne = ligneDe(nom);
    if (nom.isEmpty() || ligne < 1)
        return;
    // The profile's values have to be read now, since they go with it. An internal database file
    // isn't deleted here: its absolute path is noted in m_aJeter and waits for ViderCorbeille. A
    // file outside the database folder is never noted, so it stays on the disk.
    if (const cvxProfilCles::Valeurs valeurs = cvxProfilCles::Lire(nom); cvxProfilCles::BaseInterne(valeurs)) {
        const QString fichier = valeurs.texte(MPref2::kDatabaseFilename);
        if (cvxProfilCles::FichierDansDossier(fichier, MPref2::PreferencesGetDatabaseFolder()))
            m_aJeter.append(QFileInfo(fichier).absoluteFilePath());
    }
    // Removed from the store before its row goes. Taking out the row can move the selection and
    // lead to ActiverProfil, which stores the profile on show only if it still exists; in this
    // order, the removed one isn't written again.
    MPref2::PreferencesDeleteProfil(nom);
    LBProfils->removeRow(ligne);
    selectionnerLigne(1);
    // Row 1 takes the place of the removed profile. Nothing is stored first, since the controls
    // still hold the removed profile's values.
    if (LBProfils->rowCount() > 1)
        ActiverProfil(LBProfils->item(1, 0)->text(), false);
    activerBoutonRetirer();
}

// Carries out the deletions put off by RetirerSelection. The folder is passed along with the
// paths, and the list is emptied afterwards, so a second call has nothing left to do.
void WPrefs3PageProfils::ViderCorbeille()
{
    cvxProfilCles::JeterBases(m_aJeter, MPref2::PreferencesGetDatabaseFolder());
    m_aJeter.clear();
}

// Loading and storing a profile ---------------------------------------------------------------------

QString WPrefs3PageProfils::controlerProfilAffiche() const
{
    // Gathers the fields as they stand on the screen, with both kinds of database filled in and
    // two flags telling which one is chosen. An empty result means that there is nothing to
    // correct; otherwise it holds the error lines, separated by character 13.
    cvxPrefsRules::Saisie s;
    s.mysql = RBMySQL->isChecked();
    s.hote = EFDBHote->text();
    s.port = EFDBPort->text();
    s.base = EFDBDatabaseName->text();
    s.utilisateur = EFDBUserName->text();
    s.sqlite = RBRealSQL->isChecked();
    s.cheminBase = EFCheminBase->Text();
    return cvxPrefsRules::Controles(s);
}

// Changes the profile on show. With enregistrer set, the one being left is checked and stored
// first, but only if it is another profile, has a name and still exists. If the check fails the
// method returns before loading anything: m_profil and the typed values stay, and the selection
// goes back to the old row.
void WPrefs3PageProfils::ActiverProfil(const QString& nom, bool enregistrer)
{
    if (enregistrer && nom.compare(m_profil, Qt::CaseInsensitive) != 0 && !m_profil.isEmpty() &&
        MPref2::PreferencesProfilExists(m_profil)) {
        // The shown profile is stored only when its values would work.
        const QString erreurs = controlerProfilAffiche();
        if (!erreurs.isEmpty()) {
            QString lignes = erreurs;
            // The rules separate their lines with a carriage return; the alert needs line feeds.
            // "A", 13, "B" becomes two lines.
            lignes.replace(QChar(13), QChar(10));
            MErreurs::AfficherErreur(0, lsCommuns::kVousDevezCorrigerCesErreurs(), lignes.trimmed());
            const int ligne = ligneDe(m_profil);
            if (ligne > 0) {
                // The user's click has already moved the selection, so it is moved back here. With
                // the flag raised this doesn't start another change of profile, and restoring the
                // earlier value respects a caller that had raised it.
                const bool avant = m_remplissage;
                m_remplissage = true;
                selectionnerLigne(ligne);
                m_remplissage = avant;
            }
            return;
        }
        EnregistrerProfil();
    }
    // Both texts spoke of the profile just left. For a MySQL profile nothing below fills them, so
    // without this they would remain on show.
    STVerifierChemin->clear();
    STEmplacement->clear();
    m_profil = nom;
    const cvxProfilCles::Valeurs v = cvxProfilCles::Lire(nom);

    // Controls are looked up by object name. Keys marked Particuliere need more than one plain
    // assignment and are handled one by one below, with their counterparts in valeursAffichees.
    for (const cvxProfilCles::Cle& c : cvxProfilCles::Table()) {
        if (c.sorte != cvxProfilCles::Sorte::Particuliere)
            chargerControle(findChild<QWidget*>(QLatin1String(c.controle)), c, v.valeur(c.cle));
    }

    STUUIDValue->setText(v.texte(MPref2::kUuid));
    // The button can show only a caption, so the number behind it is kept in this member, and that
    // is what gets saved.
    ReductionAffiche = v.entier("preferences_generales/reduire_affiches_taille_max");
    PBTailleMaxAffiches->setText(cvxPrefsRules::LegendeTailleMaxAffiches(ReductionAffiche));
    SelectionSiteRecherche(v.texte(MPref2::kSiteRecherche));
    // Only 1 means the first mode. Any other value, including whatever a missing key reads as,
    // chooses the second.
    const bool mode1 = v.entier("preferences_generales/articles_a_la_fin_mode") == 1;
    (mode1 ? RBTitreArticleMode1 : RBTitreArticleMode2)->setChecked(true);
    CBAfficherLesArticlesALaFin_Action();

    // Any type other than the file type is treated as MySQL.
    const bool fichier = v.texte(MPref2::kDatabaseType) == QLatin1String(MPref2::kTypeRealSQL);
    // A radio button already chosen raises no toggle: show the matching page here too.
    (fichier ? RBRealSQL : RBMySQL)->setChecked(true);
    PagePanel1->setCurrentIndex(fichier ? 1 : 0);
    if (fichier) {
        const bool interne = cvxProfilCles::BaseInterne(v);
        STEmplacement->setText(interne ? lsCommuns::kInterne() : lsCommuns::kExterne());
        // The fixed word for the code, next to the translated one for the user. The hidden label
        // must be set along with the visible one, since saving and restoring rely on it.
        STEmplacementInvisible->setText(QLatin1String(interne ? MPref2::kEmplacementInterne : "Externe"));
        // One button does two jobs: it restores a backup into an internal database, or chooses the
        // file of an external one. The two path buttons are of use only for an external file, so
        // they are hidden for an internal one.
        PBRestaurerBase->setText(interne ? lsCommuns::kRestaurer() : MPref2::kOuvrirUneBase());
        PBVoirLeDossier->setVisible(!interne);
        PBVerifierChemin->setVisible(!interne);
        const bool nomme = !v.texte(MPref2::kDatabaseFilename).isEmpty();
        PBVoirLeDossier->setEnabled(nomme);
        PBVerifierChemin->setEnabled(nomme);
        if (nomme)
            cvxRoundedMessageError->setText({});
    }
    PBSauvegarderBase->setEnabled(true);
    PBRestaurerBase->setEnabled(true);
    // Set after the table loop, so that this text is the one left in the field whatever the loop
    // did with it.
    EFDBPort->setText(cvxProfilCles::TextePort(v.valeur("database/port")));
    EFCheminBase->setText(v.texte(MPref2::kDatabaseFilename));

    afficherPublication(v);
    const QString modele = v.texte("publication/modele_site");
    // A theme that is no longer in the list shows as the default, and would be saved as such.
    // ListeThemes must therefore have been filled by InitMenuThemes before a profile is loaded.
    PBPubThemesSite->setText(ListeThemes.contains(modele, Qt::CaseInsensitive) ? modele : lsCommuns::kDefaut());
    PMPubListeDefaut->setText(listeDeLaBibliotheque(v.texte("publication/liste_defaut")));

    STSauvegardeDateProfil->setText(
        cvxPrefsRules::TexteDerniereSauvegarde(v.texte(MPref2::kDatabaseLastBackup), formatDatesParDefaut()));
}

// Writes without checking the values. ActiverProfil runs the check before calling this; the rename
// in LBProfils_CellAction does not.
void WPrefs3PageProfils::EnregistrerProfil()
{
    // A profile gone from the store (removed, or never there) is not made again here.
    (void)cvxProfilCles::Ecrire(m_profil, valeursAffichees());
}

// Builds the set of values to store, driven by the same key table as the loading. A key left out
// of the set differs from one put in empty: the first isn't written at all, the second replaces
// what was stored.
cvxProfilCles::Valeurs WPrefs3PageProfils::valeursAffichees() const
{
    cvxProfilCles::Valeurs valeurs;
    const bool mysql = RBMySQL->isChecked();
    using T = cvxProfilCles::Stockage;
    for (const cvxProfilCles::Cle& c : cvxProfilCles::Table()) {
        if (c.stockage == T::Jamais || (c.stockage == T::SQLiteSeulement && mysql))
            continue;
        // True when the key belongs to the other kind of database. In a file profile, a key marked
        // MySQLSinonVide is written empty, so settings of the unused kind don't linger in the
        // profile.
        const bool vide = (c.stockage == T::MySQLSinonVide && !mysql) || (c.stockage == T::SQLiteSinonVide && mysql);
        const QString cle = QLatin1String(c.cle);
        QVariant valeur;
        // Tested first because the port is stored as a number: its empty form is 0, not the empty
        // string that the next branch gives. The other special keys come after the general case,
        // each read from the control or member that ActiverProfil set.
        if (cle == u"database/port")
            valeur = vide ? qint64(0) : cvxProfilCles::LirePort(EFDBPort->text());
        else if (vide)
            valeur = QString();
        else if (c.sorte != cvxProfilCles::Sorte::Particuliere)
            valeur = valeurControle(findChild<QWidget*>(QLatin1String(c.controle)), c);
        else if (cle == u"preferences_generales/reduire_affiches_taille_max")
            valeur = ReductionAffiche;
        else if (cle == u"preferences_generales/articles_a_la_fin_mode")
            valeur = qint64(RBTitreArticleMode1->isChecked() ? 1 : 2);
        else if (cle == u"database/type")
            valeur = mysql ? QStringLiteral("MySQL") : QLatin1String(MPref2::kTypeRealSQL);
        else if (cle == u"database/emplacement")
            valeur = STEmplacementInvisible->text();
        else if (cle == u"database/filename")
            valeur = EFCheminBase->Text();
        else if (cle == u"publication/taille_affiches")
            valeur = PMPubTailleAffiches->currentText();
        else if (cle == u"publication/modele_site")
            valeur = PBPubThemesSite->text();
        else if (cle == u"publication/liste_defaut")
            valeur = PMPubListeDefaut->text();
        else
            continue;
        // Reached only by keys that found a value above. A special key without a branch of its own
        // is passed over, so what the store holds for it isn't overwritten.
        valeurs.fixer(c.cle, valeur);
    }
    return valeurs;
}

QString WPrefs3PageProfils::listeDeLaBibliotheque(const QString& valeur) const
{
    // Built-in entries before "Last search", then the saved searches after their heading.
    if (valeur.isEmpty())
        return lsCommuns::kTousMesFilms();
    // The match is exact, case included. A saved search that has since been renamed or deleted
    // isn't found, and the button falls back on the entry for all films.
    for (const cvxSideSearches::Entry& entree : Services().SideSearches().entries)
        if (entree.name == valeur)
            return valeur;
    return lsCommuns::kTousMesFilms();
}

// Both the filling of the combo box and the choice of its row use this list, so a row computed by
// LigneTailleAffiches means the same size in the box. The built-in sizes stand in when the service
// has none.
QList<qint64> WPrefs3PageProfils::taillesAffiches() const
{
    const QList<qint64> liste = Services().PosterSizes();
    return liste.isEmpty() ? cvxProfilCles::TaillesAffiches() : liste;
}

// Default tab: search site and poster rule -----------------------------------------------------------

void WPrefs3PageProfils::SelectionSiteRecherche(const QString& site)
{
    PBSiteRecherche->setText(cvxProfilCles::LegendeSiteRecherche(site, Commun::kLangueInterface()));
}

void WPrefs3PageProfils::PBSiteRecherche_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuSiteRecherche"));
    // The current site is read from the store: the button's caption is worded for the user and
    // isn't the stored value.
    Commun::ConstruitMenuScript(&menu, Commun::ListeScriptsActifs(),
                                cvxProfilCles::Lire(m_profil).texte(MPref2::kSiteRecherche));
    const QAction* choix = menu.exec(PBSiteRecherche->mapToGlobal(QPoint(0, PBSiteRecherche->height())));
    // Closing the menu gives null, and an entry without data isn't a source; both leave the site
    // as it was.
    if (!choix || choix->data().toString().isEmpty())
        return;
    const QString entree = choix->data().toString();
    PBSiteRecherche->setText(cvxProfilCles::LegendeDeLaSource(entree));
    // Into the store at once; the file is written by OK.
    cvxProfilCles::Valeurs site;
    // The set holds this one key, so the other values on the page aren't stored with it and their
    // edits stay pending.
    site.fixer(MPref2::kSiteRecherche, cvxProfilCles::SiteDeLaSource(entree));
    (void)cvxProfilCles::Ecrire(m_profil, site);
}

void WPrefs3PageProfils::PBTailleMaxAffiches_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuTailleMaxAffiches"));
    // Each rule travels as the number in its action, and the tick is found by comparing captions
    // with the button's, both made by the same function. The rule 0 is set apart from the others
    // by a separator.
    for (const qint64 valeur : cvxProfilCles::ReglesAffichesTropLarges()) {
        QAction* a = menu.addAction(cvxPrefsRules::LegendeTailleMaxAffiches(valeur));
        a->setData(valeur);
        a->setCheckable(true);
        a->setChecked(a->text() == PBTailleMaxAffiches->text());
        if (valeur == 0)
            menu.addSeparator();
    }
    const QAction* choix = menu.exec(PBTailleMaxAffiches->mapToGlobal(QPoint(0, PBTailleMaxAffiches->height())));
    if (!choix)
        return;
    // The number and the caption change together. Changing only the caption would show the new
    // rule and save the old one.
    ReductionAffiche = choix->data().toLongLong();
    PBTailleMaxAffiches->setText(choix->text());
}

// Publishing tab ----------------------------------------------------------------------------------

void WPrefs3PageProfils::InitMenuThemes()
{
    // Emptied before anything can fail, so a missing folder leaves no themes from an earlier
    // reading. The list then offers the default alone.
    ListeThemes.clear();
    if (MPref2::PreferencesGetPreferencesFolder().isEmpty()) {
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), window());
        return;
    }
    const QString dossier = MPref2::PreferencesGetThemeFolder();
    if (dossier.isEmpty())
        return;
    ListeThemes = QDir(dossier).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
}

void WPrefs3PageProfils::PBPubThemesSite_Action()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuThemesSite"));
    const QString legende = PBPubThemesSite->text();
    QAction* defaut = menu.addAction(lsCommuns::kDefaut());
    // The tag marks the built-in choice. Theme entries carry no data, so a folder that happens to
    // bear this name is still taken as a theme, by its text.
    defaut->setData(QStringLiteral("Défaut"));
    defaut->setCheckable(true);
    defaut->setChecked(legende == lsCommuns::kDefaut());
    menu.addSeparator();
    // The const view keeps the loop from detaching, and so copying, the shared list.
    for (const QString& theme : std::as_const(ListeThemes)) {
        QAction* a = menu.addAction(theme);
        a->setCheckable(true);
        a->setChecked(theme == legende);
    }
    const QAction* choix = menu.exec(PBPubThemesSite->mapToGlobal(QPoint(0, PBPubThemesSite->height())));
    if (!choix)
        return;
    PBPubThemesSite->setText(choix->data().toString() == u"Défaut" ? lsCommuns::kDefaut() : choix->text());
}

void WPrefs3PageProfils::PBModifierReglages_Action()
{
    // The theme shown on the button is handed to the assistant through this member, and the button
    // takes its caption from the same member after the run.
    NomModelePub = PBPubThemesSite->text();
    WAssistantPublication assistant(window());
    // A true result ends here with the message that no file was generated, and the page keeps
    // showing what it did.
    if (assistant.LancerAssistant(false, NomModelePub, m_profil)) {
        Commun::AlertBox(lsPublication::kAucunFichierGenere(), window());
        return;
    }
    // The assistant stored its settings into the profile: show them from there.
    afficherPublication(cvxProfilCles::Lire(m_profil));
    PBPubThemesSite->setText(NomModelePub);
    Commun::AlertBox(assistant.TexteFin(), window());
}

void WPrefs3PageProfils::afficherPublication(const cvxProfilCles::Valeurs& valeurs)
{
    // The row is computed from the same list of sizes that filled the box, so the two must not
    // come from different sources.
    PMPubTailleAffiches->setCurrentIndex(
        cvxProfilCles::LigneTailleAffiches(taillesAffiches(), valeurs.entier("publication/taille_affiches")));
    // The address is kept exactly as stored, because a click on the label opens this one. The
    // label shows only a printable form of it, which need not be the same text.
    m_adresseSite = valeurs.texte("publication/url_site_publication");
    STPubURLSite->setText(cvxHttpGuard::Printable(m_adresseSite));
}

// Database tab ------------------------------------------------------------------------------------

void WPrefs3PageProfils::afficherResultat(const QString& message, bool succes)
{
    // The same colour is given for light and dark mode: green for a success, red for a refusal or
    // an error.
    cvxRoundedMessageError->setText(message);
    if (succes)
        couleurMessage(cvxRoundedMessageError, QColor(0, 150, 0), QColor(0, 150, 0));
    else
        couleurMessage(cvxRoundedMessageError, QColor(200, 0, 0), QColor(200, 0, 0));
}

// The port typed in, or nothing once its refusal is shown. Port 0 would quietly mean the client's
// default port: it is refused before connecting.
std::optional<qint64> WPrefs3PageProfils::portSaisi()
{
    // Used by both MySQL buttons before they connect, so a refused port never leads to a
    // connection attempt. The reason is already on the page when the caller gets nothing back.
    const qint64 port = cvxProfilCles::LirePort(EFDBPort->text());
    if (!cvxProfilCles::PortValide(port)) {
        afficherResultat(MPref2::kLePortMYSQLDoitEtreConprisEntre(), false);
        return std::nullopt;
    }
    return port;
}

void WPrefs3PageProfils::PBTesterConnexion_Action()
{
    const std::optional<qint64> port = portSaisi();
    if (!port)
        return;
    // The call blocks until the server answers or fails. Override cursors are stacked, so each one
    // needs exactly one restore, done here before the result is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tests what is typed in the fields, not what is stored, so settings can be tried before they
    // are kept.
    const cvxError dbError = cvxDatabase::CheckMySQLDatabase(EFDBHote->text(), *port, EFDBUserName->text(),
                                                             EFDBPassword->text(), EFDBDatabaseName->text());
    QApplication::restoreOverrideCursor();
    if (dbError.code == 0)
        afficherResultat(MPref2::kConnexionCorrecte(), true);
    else
        afficherResultat(dbError.message, false);
}

// Works on the typed values like the test, with the table prefix in addition. Its outcome is told
// in alerts, not in the coloured message on the page.
void WPrefs3PageProfils::PBCreerTables_Action()
{
    const std::optional<qint64> port = portSaisi();
    if (!port)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const cvxError dbError =
        cvxDatabase::CreateMySQLDatabase(EFDBHote->text(), *port, EFDBUserName->text(), EFDBPassword->text(),
                                         EFDBDatabaseName->text(), EFDBPrefix->text());
    QApplication::restoreOverrideCursor();
    if (dbError.code == 0)
        Commun::AlertBox(Commun::LibelleDynamique(MPref2::kCreationDatabaseEffectuee(), EFDBDatabaseName->text()),
                         window());
    else
        MErreurs::AfficherErreur(dbError.code, lsCommuns::kErreurSQL(), dbError.message);
}

void WPrefs3PageProfils::PBVerifierChemin_Action()
{
    // Only asks whether something exists at the path on show; the file isn't opened. An empty path
    // counts as not found.
    const QString chemin = EFCheminBase->Text();
    const bool trouve = !chemin.isEmpty() && QFileInfo::exists(chemin);
    STVerifierChemin->setText(trouve ? MPref2::kLeCheminDuFichierEstCorrect() : MPref2::kLeFichierNAPasEteTrouve());
    STVerifierChemin->setStyleSheet(trouve ? QStringLiteral("color: rgb(0, 150, 0);")
                                           : QStringLiteral("color: rgb(200, 0, 0);"));
}

void WPrefs3PageProfils::PBVoirLeDossier_Action()
{
    // An earlier verdict on the path is taken away, so it doesn't stand beside the outcome of this
    // action.
    STVerifierChemin->clear();
    const QString chemin = EFCheminBase->Text();
    if (chemin.isEmpty() || QFileInfo(chemin).absolutePath().isEmpty()) {
        Commun::AlertBox(MPref2::kLeDossierNAPasEteTrouve(), window());
        return;
    }
    // Opens the folder that the path names, worked out from the text of the path; whether the file
    // itself is there isn't tested here.
    cvxBrowser::openLink(QUrl::fromLocalFile(QFileInfo(chemin).absolutePath()));
}

// Backup and restore --------------------------------------------------------------------------------

QString WPrefs3PageProfils::choisirDossierSauvegarde()
{
    // Starts in the backup folder from the global settings, or in the user's documents when none
    // is set or it is no longer a folder, as with a drive that was unplugged.
    QString depart = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(MPref2::kRepertoireSauvegarde)));
    if (depart.isEmpty() || !QFileInfo(depart).isDir())
        depart = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog choix(window(), lsExporter::kSauvegarde(), depart);
    choix.setObjectName(QStringLiteral("ChoixDossierSauvegarde"));
    choix.setFileMode(QFileDialog::Directory);
    choix.setOption(QFileDialog::ShowDirsOnly);
    choix.setLabelText(QFileDialog::Accept, lsExporter::kSauvegarde());
    choix.setLabelText(QFileDialog::LookIn, lsExporter::kSauvegarde());
    choix.setWindowModality(Qt::WindowModal);
    if (choix.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, the same answer as a cancelled dialog, so
    // the caller has one case to test.
    return choix.selectedFiles().value(0);
}

void WPrefs3PageProfils::PBSauvegarderBase_Action()
{
    const QString chemin = EFCheminBase->Text();
    if (chemin.isEmpty() || !QFileInfo::exists(chemin)) {
        Commun::AlertBox(lsPrincipal::kErreurBackupBaseOriginaleIntrouvable(), window());
        return;
    }
    // Fixed before the folder dialog opens, so the file copied, the name of the copy and the date
    // recorded all concern the same profile.
    const QString nom = profilChoisi();
    const QString dossier = choisirDossierSauvegarde();
    if (dossier.isEmpty()) {
        Commun::AlertBox(lscvxDB::kAttentionSauvegardeErreur(), window());
        return;
    }
    // The source is the path stored for the profile, while the test above looked at the path on
    // the page.
    const QString copie = cvxDatabase::BackupSQLiteDatabase(cvxProfilCles::Lire(nom).texte(MPref2::kDatabaseFilename),
                                                            dossier, Commun::CreerNomFichierAutorise(nom));
    if (copie.isEmpty()) {
        // No copy: say so, and the last backup stays the one that was made.
        Commun::AlertBox(lscvxDB::kAttentionSauvegardeErreur(), window());
        return;
    }
    // The date is stored in one fixed form, such as 2001-02-03 04:05:06, and turned into the
    // chosen date format only for display, so changing that format doesn't affect the stored
    // value.
    const QString maintenant = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    cvxProfilCles::Valeurs sauvegarde;
    // A set with this single key, so that recording the backup doesn't also store unfinished edits
    // on the page.
    sauvegarde.fixer(MPref2::kDatabaseLastBackup, maintenant);
    (void)cvxProfilCles::Ecrire(nom, sauvegarde);
    STSauvegardeDateProfil->setText(cvxPrefsRules::TexteDerniereSauvegarde(maintenant, formatDatesParDefaut()));
    Commun::AlertBox(lscvxDB::kLaBaseAEteSauvegardeeDans().replace(QStringLiteral("%1"), copie), window());
}

void WPrefs3PageProfils::PBRestaurerBase_Action()
{
    const QString filtre = FileTypes::Data().nameFilter();
    // Compares the hidden label's fixed word, which doesn't depend on the interface language. For
    // an internal database the chosen backup is restored into the path on show; for an external
    // one, further down, no data moves.
    if (STEmplacementInvisible->text() == QLatin1String(MPref2::kEmplacementInterne)) {
        const QString sauvegarde = Commun::SelectFile(lsCommuns::kRestaurer(), filtre, window());
        // No file chosen: the database is left alone and no message is needed.
        if (sauvegarde.isEmpty())
            return;
        cvxError dbError;
        if (cvxDatabase::RestoreSQLiteDatabase(sauvegarde, EFCheminBase->Text(), dbError)) {
            Commun::AlertBox(lscvxDB::kLaBaseAEteRestauree(), window());
            return;
        }
        // The page says only that it could not, with the code; why goes to the log.
        cvxSystemLog::error(QStringLiteral("RestoreSQLiteDatabase - ") + sauvegarde + QStringLiteral(" -> ") +
                            EFCheminBase->Text() + QStringLiteral(" : ") + dbError.text());
        Commun::AlertBox(lscvxDB::kRestaurationImpossible() + QStringLiteral(" (") + QString::number(dbError.code) +
                             QLatin1Char(')'),
                         window());
        return;
    }
    // For an external database the chosen file simply becomes the path on the page, and it reaches
    // the store when the profile is saved. The last verdict was about the former path, so it is
    // cleared.
    STVerifierChemin->clear();
    const QString fichier = Commun::SelectFile(lsCommuns::kRestaurer(), filtre, window());
    EFCheminBase->setText(fichier);
    // The path buttons follow the field, as in ActiverProfil: they are of no use without a path.
    PBVoirLeDossier->setEnabled(!fichier.isEmpty());
    PBVerifierChemin->setEnabled(!fichier.isEmpty());
}
