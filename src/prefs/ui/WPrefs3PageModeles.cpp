/*
 * Shows one kind of template, covers or site themes, as a two-column table and carries out renames
 * and deletions on the disk at once. Column 0 holds the name the user can type over; hidden column
 * 1 keeps the name last known on the disk, and every file operation starts from column 1. An edit
 * reaches the code through the table's change signal, which also fires for changes made by the
 * code, so m_remplissage is raised around those. After a theme is renamed or deleted, the
 * preferences window is told too, because its publishing button may be showing that theme's name.
 */
#include "WPrefs3PageModeles.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "WPrefs3.h"
#include "WPrefs3Forme.h"
#include "WSiteWeb.h"
#include "cvxCoverTemplate.h"
#include "cvxListSeparatorDelegate.h"
#include "cvxPrefsModeles.h"
#include "lsCommuns.h"
#include "lscvxDB.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kColNom = 0;
constexpr int kColDisque = 1;
// Only cover templates put a file path under this role. Theme rows store an empty string there,
// and a deletion builds their path from the theme folder and the name.
constexpr int kRoleFichier = Qt::UserRole;

} // namespace

WPrefs3PageModeles::WPrefs3PageModeles(Sorte sorte, WPrefs3Forme& f, QWidget* parent)
    : QWidget(parent)
    , m_sorte(sorte)
{
    // A page of the page panel, which stands one pixel under the window's top.
    f.origine(this, QPoint(0, 1));
    const bool sites = sorte == Sorte::Sites;
    STNote = f.creer<QLabel>(this, sites ? "StaticText37" : "StaticText36", 20, 5, 790, 20);
    STNote->setText(MPref2::kMiseAJourImmediate());
    STNote->setAlignment(Qt::AlignCenter);
    STNote->setStyleSheet(QStringLiteral("color: #888888;"));
    GroupBox = f.creer<QGroupBox>(this, sites ? "GroupBox16" : "GroupBox15", 256, 27, 319, 297);
    GroupBox->setTitle(sites ? MPref2::kModelesSites() : MPref2::kModelesJaquettes());
    LBListe = f.creer<QTableWidget>(GroupBox, sites ? "LBSiteTemplate" : "LBTemplate", 274, 58, 282, 220,
                                    cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight |
                                        cvxAnchors::LockBottom);
    LBListe->setColumnCount(2);
    LBListe->horizontalHeader()->hide();
    LBListe->verticalHeader()->hide();
    LBListe->verticalHeader()->setDefaultSectionSize(20);
    LBListe->horizontalHeader()->setStretchLastSection(false);
    LBListe->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    LBListe->setColumnHidden(kColDisque, true);
    LBListe->setShowGrid(false);
    LBListe->setSelectionMode(QAbstractItemView::SingleSelection);
    LBListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The editor selects its whole text when it opens, so typing replaces the name.
    LBListe->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    LBListe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBListe->setItemDelegate(new cvxListSeparatorDelegate(LBListe));
    if (sites) {
        PBRenommer = f.creer<QPushButton>(GroupBox, "PBSiteRenommer", 276, 290, 90, 22);
        PBSupprimer = f.creer<QPushButton>(GroupBox, "BBSiteSupprimer", 465, 290, 90, 22);
        PBEditer = f.creer<QPushButton>(GroupBox, "PBSiteEditer", 371, 290, 90, 22);
        PBEditer->setText(MPref2::kEditer());
        QWidget::setTabOrder(PBSupprimer, PBEditer);
        connect(PBEditer, &QPushButton::clicked, this, &WPrefs3PageModeles::PBEditer_Action);
    } else {
        PBRenommer = f.creer<QPushButton>(GroupBox, "PBRenommer", 276, 290, 125, 22);
        PBSupprimer = f.creer<QPushButton>(GroupBox, "PBSupprimer", 430, 290, 125, 22);
    }
    PBRenommer->setText(lsCommuns::kRenommer());
    PBSupprimer->setText(lsCommuns::kSupprimer());
    QWidget::setTabOrder(PBRenommer, PBSupprimer);
    connect(LBListe, &QTableWidget::itemSelectionChanged, this, &WPrefs3PageModeles::activerBoutons);
    // itemChanged fires for a finished edit but also for every setText or setData made by the
    // code. The handler tells them apart by m_remplissage and the column, so code that writes to
    // column 0 must raise the flag first.
    connect(LBListe, &QTableWidget::itemChanged, this, &WPrefs3PageModeles::LBListe_CellLostFocus);
    connect(PBRenommer, &QPushButton::clicked, this, &WPrefs3PageModeles::PBRenommer_Action);
    connect(PBSupprimer, &QPushButton::clicked, this, &WPrefs3PageModeles::PBSupprimer_Action);
    activerBoutons();
}

// Rebuilds the list from scratch, so it can be called again after the folders change. Without a
// preferences folder the list stays empty, and the buttons are switched off before the alert
// opens.
void WPrefs3PageModeles::Ouvrir()
{
    m_remplissage = true;
    LBListe->setRowCount(0);
    m_remplissage = false;
    const QString preferences = MPref2::PreferencesGetPreferencesFolder();
    if (preferences.isEmpty() || !QDir(preferences).exists()) {
        activerBoutons();
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), window());
        return;
    }
    if (m_sorte == Sorte::Sites) {
        const QString dossier = QDir(preferences).filePath(QStringLiteral("Cinovaxel_themes"));
        // mkpath succeeds when the folder is already there, so a first use starts with an empty
        // folder to list instead of a missing one.
        QDir().mkpath(dossier);
        for (const QString& nom : cvxPrefsModeles::ListeThemes(dossier))
            ajouter(nom, {});
    } else {
        QDir().mkpath(cvxCoverTemplate::DossierModeles(preferences));
        const cvxCoverTemplate::Liste liste = cvxCoverTemplate::ListeModeles(preferences);
        for (const cvxCoverTemplate::Modele& m : liste.modeles)
            ajouter(m.nom, m.fichier);
    }
    activerBoutons();
}

// Appends one row whose two cells start with the same name. Only the visible cell is editable; the
// hidden one moves on when a rename has succeeded. The flag is simply lowered at the end, so a
// caller must not count on it staying raised across this call.
void WPrefs3PageModeles::ajouter(const QString& nom, const QString& fichier)
{
    m_remplissage = true;
    const int ligne = LBListe->rowCount();
    LBListe->insertRow(ligne);
    auto* montre = new QTableWidgetItem(nom);
    montre->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    LBListe->setItem(ligne, kColNom, montre);
    auto* disque = new QTableWidgetItem(nom);
    disque->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    disque->setData(kRoleFichier, fichier);
    LBListe->setItem(ligne, kColDisque, disque);
    m_remplissage = false;
}

// Gives -1 when nothing is selected. Selection is by single row, so the first selected cell is
// enough to know the row.
int WPrefs3PageModeles::ligneChoisie() const
{
    const QList<QTableWidgetItem*> choix = LBListe->selectedItems();
    return choix.isEmpty() ? -1 : choix.first()->row();
}

// PBEditer is null on the cover page, hence the test before it is used.
void WPrefs3PageModeles::activerBoutons()
{
    const bool choisi = ligneChoisie() >= 0;
    PBRenommer->setEnabled(choisi);
    PBSupprimer->setEnabled(choisi);
    if (PBEditer)
        PBEditer->setEnabled(choisi);
}

// Only opens the editor in the cell. The rename itself happens later, in LBListe_CellLostFocus,
// when the edit is committed and the item changes.
void WPrefs3PageModeles::PBRenommer_Action()
{
    const int ligne = ligneChoisie();
    if (ligne >= 0)
        LBListe->editItem(LBListe->item(ligne, kColNom));
}

// Refuses an edit: the visible cell takes back the hidden cell's name, then the reason is shown.
// Without the flag, this setText would come back through itemChanged as a new rename.
void WPrefs3PageModeles::remettre(int ligne, const QString& message)
{
    m_remplissage = true;
    LBListe->item(ligne, kColNom)->setText(LBListe->item(ligne, kColDisque)->text());
    m_remplissage = false;
    Commun::AlertBox(message, window());
}

void WPrefs3PageModeles::LBListe_CellLostFocus(QTableWidgetItem* item)
{
    if (m_remplissage || !item || item->column() != kColNom)
        return;
    if (m_sorte == Sorte::Sites)
        renommerTheme(item->row(), item->text());
    else
        renommerJaquette(item->row(), item->text());
}

void WPrefs3PageModeles::renommerJaquette(int ligne, const QString& nouveau)
{
    QTableWidgetItem* disque = LBListe->item(ligne, kColDisque);
    QString fichier = disque->data(kRoleFichier).toString();
    using R = cvxPrefsModeles::Resultat;
    switch (cvxPrefsModeles::RenommerJaquette(fichier, disque->text(), nouveau)) {
    case R::Fait:
        // Both the name and the file path move on together, so the next rename or deletion of this
        // row starts from what is now on the disk.
        m_remplissage = true;
        disque->setText(nouveau);
        disque->setData(kRoleFichier, fichier);
        m_remplissage = false;
        break;
    case R::Inchange:
    case R::Introuvable:
        break;
    case R::Interdit:
        remettre(ligne, Commun::LibelleDynamique(lsCommuns::kNomReglageInterdit(), nouveau));
        break;
    case R::Existe:
        remettre(ligne, lsCommuns::kCeNomExisteDeja());
        break;
    case R::Echec:
        remettre(ligne, lscvxDB::kErreurLorsDeLaMiseAJour());
        break;
    }
}

// Unlike a cover rename, a success has effects outside this page, so the switch leaves early for
// each other result and only Fait reaches the code below it.
void WPrefs3PageModeles::renommerTheme(int ligne, const QString& nouveau)
{
    QTableWidgetItem* disque = LBListe->item(ligne, kColDisque);
    const QString ancien = disque->text();
    using R = cvxPrefsModeles::Resultat;
    switch (cvxPrefsModeles::RenommerTheme(MPref2::PreferencesGetThemeFolder(), ancien, nouveau)) {
    case R::Fait:
        break;
    case R::Inchange:
        return;
    case R::Interdit:
        remettre(ligne, Commun::LibelleDynamique(lsCommuns::kNomModeleInterdit(), nouveau));
        return;
    case R::Existe:
        remettre(ligne, lsCommuns::kCeNomExisteDeja());
        return;
    case R::Introuvable:
    case R::Echec:
        remettre(ligne, lscvxDB::kErreurLorsDeLaMiseAJour());
        return;
    }
    // The cast gives null when the page stands in some other window; the rename then still counts
    // and only the window's update is skipped. The button's caption is compared with the old name,
    // ignoring case: a button showing "blue" follows when "Blue" becomes "Sea".
    if (auto* prefs = qobject_cast<WPrefs3*>(window())) {
        prefs->InitMenuThemes();
        if (QPushButton* bouton = prefs->PBPubThemesSite();
            bouton && bouton->text().compare(ancien, Qt::CaseInsensitive) == 0)
            bouton->setText(nouveau);
    }
    m_remplissage = true;
    disque->setText(nouveau);
    m_remplissage = false;
}

void WPrefs3PageModeles::PBSupprimer_Action()
{
    const int ligne = ligneChoisie();
    if (ligne < 0)
        return;
    // The row's own item on the disk, never a name rebuilt from what the list shows.
    const QTableWidgetItem* disque = LBListe->item(ligne, kColDisque);
    const QString nom = disque->text();
    QString chemin;
    // A theme's path is put together from the folder and the hidden name, a cover's is read from
    // its row. An unknown theme folder leaves the path empty, which ends in the same alert as a
    // failed deletion, with the row kept.
    if (m_sorte == Sorte::Sites) {
        const QString dossier = MPref2::PreferencesGetThemeFolder();
        if (!dossier.isEmpty())
            chemin = QDir(dossier).filePath(nom);
    } else {
        chemin = disque->data(kRoleFichier).toString();
    }
    if (chemin.isEmpty() || cvxPrefsModeles::Supprimer(chemin) != cvxPrefsModeles::Resultat::Fait) {
        Commun::AlertBox(MPref2::kErreurLorsDeLaSuppression(), window());
        return;
    }
    if (m_sorte == Sorte::Sites) {
        if (auto* prefs = qobject_cast<WPrefs3*>(window())) {
            // The deleted theme can't stay chosen for publishing, so a button that shows it goes
            // back to the default caption.
            if (QPushButton* bouton = prefs->PBPubThemesSite();
                bouton && bouton->text().compare(nom, Qt::CaseInsensitive) == 0)
                bouton->setText(lsCommuns::kDefaut());
            prefs->InitMenuThemes();
        }
    }
    m_remplissage = true;
    LBListe->removeRow(ligne);
    m_remplissage = false;
    // Once a row is gone the table may move its selection to a neighbour. Clearing it means a
    // second click on the delete button can't take the next template unasked.
    LBListe->clearSelection();
    activerBoutons();
}

// Opens the theme under its name on the disk, taken from the hidden column, not the text of the
// visible cell.
void WPrefs3PageModeles::PBEditer_Action()
{
    const int ligne = ligneChoisie();
    if (ligne < 0)
        return;
    (void)WSiteWeb::Instance(window())->EditerSite(LBListe->item(ligne, kColDisque)->text(), true, true);
}
