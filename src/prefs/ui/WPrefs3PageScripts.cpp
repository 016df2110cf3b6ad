/*
 * Shows the page for search scripts and applies a change as soon as a control moves: site boxes
 * and language ticks go to the global settings, and a tick in the external list is handed on to
 * place that script's file. Ouvrir builds the rows first; Charger then ticks the language rows
 * from the settings, so it needs them to exist. Cells carry a language code, file path or date key
 * as hidden data, which lets the handlers work whatever the row order. Qt reports edits by code
 * and by the user through the same signal, so fills raise m_remplissage to silence the handlers.
 */
#include "WPrefs3PageScripts.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "ScriptRecherche.h"
#include "WGestionScripts.h"
#include "WPrefs3Forme.h"
#include "cvxListSeparatorDelegate.h"
#include "cvxPrefsRules.h"
#include "cvxScriptCatalogue.h"
#include "cvxScriptsInstalles.h"
#include "cvxUpdateServer.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"
#include "lscvxDB.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

// Hidden data of a cell, with a meaning that depends on the column: the language code on a
// language tick, the script's file path on a name cell, the sortable date key on a date cell.
constexpr int kRoleTag = Qt::UserRole;

void global(const char* cle, bool valeur)
{
    MPref2::PreferencesSetGlobalValue(QLatin1String(cle), valeur);
}

// The values are the table's column indexes, so their order must stay in step with the header
// labels, the widths and the array of texts that fills a row.
enum ColonneScript
{
    kColActif,
    kColNom,
    kColVersion,
    kColDate,
    kColLangue,
    kColURL,
};

// A cell of the script list: the tick column sorts by state, the date column by its stored key;
// the others by text, with the site's name, then the file, to break ties.
class CelluleScript : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    // Must stay a strict ordering: two cells equal on all three comparisons give false both ways.
    // For two rows dated the same day, c is 0 after the date keys, so the site names decide, and
    // the file paths decide if those match too.
    bool operator<(const QTableWidgetItem& autre) const override
    {
        // A cell that is not yet in a table has no row to look up for the tie-breaks, so it falls
        // back to Qt's own comparison.
        const QTableWidget* liste = tableWidget();
        if (!liste)
            return QTableWidgetItem::operator<(autre);
        const int a = row();
        const int b = autre.row();
        int c = 0;
        switch (column()) {
        case kColActif:
            c = cvxScriptsInstalles::ComparerActif(checkState() == Qt::Checked, autre.checkState() == Qt::Checked);
            break;
        case kColDate:
            // Compares the stored key instead of the text, because the displayed date follows the
            // profile's format and would not sort in time order when the day comes first.
            c = cvxScriptsInstalles::ComparerDate(data(kRoleTag).toString(), autre.data(kRoleTag).toString());
            break;
        default:
            c = QString::compare(text(), autre.text(), Qt::CaseInsensitive);
            break;
        }
        if (c == 0)
            c = QString::compare(liste->item(a, kColNom)->text(), liste->item(b, kColNom)->text(), Qt::CaseInsensitive);
        // Unlike the names, the paths are compared with case, so two files whose names differ only
        // by case still get a fixed order.
        if (c == 0)
            c = QString::compare(liste->item(a, kColNom)->data(kRoleTag).toString(),
                                 liste->item(b, kColNom)->data(kRoleTag).toString());
        return c < 0;
    }
};

QString dossierScripts()
{
    return MPref2::PreferencesGetScriptFolder();
}

void note(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #8B8B8B;"));
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    label->setWordWrap(true);
}

} // namespace

WPrefs3PageScripts::WPrefs3PageScripts(WPrefs3Forme& f, QWidget* parent)
    : QWidget(parent)
{
    // A page of the page panel, which stands one pixel under the window's top.
    f.origine(this, QPoint(0, 1));
    StaticText35 = f.creer<QLabel>(this, "StaticText35", 20, 5, 790, 20);
    StaticText35->setText(MPref2::kMiseAJourImmediate());
    StaticText35->setAlignment(Qt::AlignCenter);
    StaticText35->setStyleSheet(QStringLiteral("color: #888888;"));

    GroupBox21 = f.creer<QGroupBox>(this, "GroupBox21", 20, 22, 790, 120);
    GroupBox21->setTitle(lsCommuns::kScriptsIntegres());
    CBDVDfr = f.creer<QCheckBox>(GroupBox21, "CBDVDfr", 54, 49, 100, 20);
    CBDVDfr->setText(QStringLiteral("DVDfr [FR]"));
    CBDVDfr->setChecked(true);
    CBMovieCovers = f.creer<QCheckBox>(GroupBox21, "CBMovieCovers", 54, 92, 134, 20);
    CBMovieCovers->setText(QStringLiteral("MovieCovers [FR]"));
    CBMovieCovers->setChecked(true);
    CBActiverTMDB = f.creer<QCheckBox>(GroupBox21, "CBActiverTMDB", 222, 49, 130, 20);
    CBActiverTMDB->setText(lsCommuns::kUtiliserTMDb());
    CBActiverTMDB->setChecked(true);
    LBTMDB = f.creer<QTableWidget>(GroupBox21, "LBTMDB", 358, 49, 170, 82);
    LBTMDB->setColumnCount(2);
    LBTMDB->horizontalHeader()->hide();
    LBTMDB->verticalHeader()->hide();
    LBTMDB->setColumnWidth(0, 20);
    LBTMDB->horizontalHeader()->setStretchLastSection(true);
    LBTMDB->setShowGrid(false);
    LBTMDB->setSelectionMode(QAbstractItemView::SingleSelection);
    LBTMDB->setSelectionBehavior(QAbstractItemView::SelectRows);
    LBTMDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBTMDB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label1 = f.creer<QLabel>(GroupBox21, "Label1", 546, 41, 251, 43);
    Label1->setText(lsCommuns::kLicenceTMDb());
    note(Label1);
    Label2 = f.creer<QLabel>(GroupBox21, "Label2", 546, 81, 251, 55);
    Label2->setText(MPref2::kLangueTMDb());
    note(Label2);

    GroupBox22 = f.creer<QGroupBox>(this, "GroupBox22", 20, 148, 790, 326);
    GroupBox22->setTitle(lsCommuns::kScriptsExternes());
    // Positions are given in the page's frame, not the group box's: the buttons below at y 447
    // with height 22 end at 469, just inside a box that starts at 148 and is 326 high, so ends at
    // 474.
    LBScripts = f.creer<QTableWidget>(GroupBox22, "LBScripts", 36, 176, 761, 266);
    LBScripts->setColumnCount(6);
    LBScripts->verticalHeader()->hide();
    LBScripts->verticalHeader()->setDefaultSectionSize(17);
    // Widths for the first five columns, 500 pixels in total; the sixth, the URL, has none because
    // the stretched last section takes what is left of the 761.
    const int largeurs[] = {50, 200, 60, 90, 100};
    for (int c = 0; c < 5; ++c)
        LBScripts->setColumnWidth(c, largeurs[c]);
    LBScripts->horizontalHeader()->setStretchLastSection(true);
    LBScripts->horizontalHeader()->setSectionsClickable(true);
    LBScripts->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LBScripts->setShowGrid(false);
    LBScripts->setSelectionMode(QAbstractItemView::SingleSelection);
    LBScripts->setSelectionBehavior(QAbstractItemView::SelectRows);
    LBScripts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBScripts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BBMiseAJourListe = f.creer<QPushButton>(GroupBox22, "BBMiseAJourListe", 36, 447, 120, 22);
    BBMiseAJourListe->setText(lsRechercheInternet::kMettreAJourListe());
    BBToutDecocher = f.creer<QPushButton>(GroupBox22, "BBToutDecocher", 545, 447, 120, 22);
    BBToutDecocher->setText(lsCommuns::kToutDecocher());
    PBToutCocher = f.creer<QPushButton>(GroupBox22, "PBToutCocher", 677, 447, 120, 22);
    PBToutCocher->setText(lsCommuns::kToutCocher());

    // The connections come after the boxes got their initial ticks, so these starting values do
    // not reach the handlers and overwrite the stored settings.
    connect(CBDVDfr, &QCheckBox::toggled, this, &WPrefs3PageScripts::CBDVDfr_Action);
    connect(CBMovieCovers, &QCheckBox::toggled, this, &WPrefs3PageScripts::CBMovieCovers_Action);
    connect(CBActiverTMDB, &QCheckBox::toggled, this, &WPrefs3PageScripts::CBActiverTMDB_Action);
    connect(LBTMDB, &QTableWidget::itemChanged, this, &WPrefs3PageScripts::LBTMDB_CellAction);
    connect(LBScripts, &QTableWidget::itemChanged, this, &WPrefs3PageScripts::LBScripts_CellAction);
    connect(LBScripts->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &WPrefs3PageScripts::LBScripts_HeaderClick);
    connect(PBToutCocher, &QPushButton::clicked, this, &WPrefs3PageScripts::PBToutCocher_Action);
    connect(BBToutDecocher, &QPushButton::clicked, this, &WPrefs3PageScripts::BBToutDecocher_Action);
    connect(BBMiseAJourListe, &QPushButton::clicked, this, &WPrefs3PageScripts::BBMiseAJourListe_Action);
    LBTMDB->setItemDelegate(new cvxListSeparatorDelegate(LBTMDB));
    LBScripts->setItemDelegate(new cvxListSeparatorDelegate(LBScripts));
}

void WPrefs3PageScripts::Ouvrir()
{
    LBTMDB_Open();
    LBScripts_Open();
}

void WPrefs3PageScripts::LBTMDB_Open()
{
    // Putting an item in the table emits itemChanged; without this flag LBTMDB_CellAction would
    // store the provisional ticks set below as the user's choice.
    m_remplissage = true;
    QList<std::pair<QString, QString>> langues;
    for (const QString& code : cvxPrefsRules::CodesTMDb())
        langues.append({ScriptRecherche::GetCountryLabel(code, Commun::kLangueInterface()), code});
    // Sorted by the translated label, not the code, so the order follows the interface language.
    // The comparison is by character code: a label starting with an accented capital comes after
    // those starting with Z.
    std::stable_sort(langues.begin(), langues.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    LBTMDB->setRowCount(0);
    for (const auto& [nom, code] : langues) {
        const int ligne = LBTMDB->rowCount();
        LBTMDB->insertRow(ligne);
        auto* coche = new QTableWidgetItem;
        coche->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Provisional: Charger replaces it with the stored value, except for a code that has no
        // settings key, whose row stays ticked.
        coche->setCheckState(Qt::Checked);
        coche->setData(kRoleTag, code);
        LBTMDB->setItem(ligne, 0, coche);
        auto* libelle = new QTableWidgetItem(nom);
        libelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        LBTMDB->setItem(ligne, 1, libelle);
    }
    m_remplissage = false;
}

void WPrefs3PageScripts::LBScripts_Open()
{
    LBScripts->setHorizontalHeaderLabels({lsCommuns::kActif(), lsRechercheInternet::kListeScripts(),
                                          lsCommuns::kVersion(), lsCommuns::kDate(), lsRechercheInternet::kLangue(),
                                          lsCommuns::kURL()});
    InitListeScripts();
}

// Rebuilds the whole list from what Lister returns, so ticks, paths and dates match the files
// again. Called on opening and after the update window closes.
void WPrefs3PageScripts::InitListeScripts()
{
    m_remplissage = true;
    LBScripts->setRowCount(0);
    const QString format =
        MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
    const cvxScriptsInstalles::Liste liste =
        cvxScriptsInstalles::Lister(dossierScripts(), format, Commun::kLangueInterface());
    for (const cvxScriptsInstalles::Ligne& l : liste.lignes) {
        const int ligne = LBScripts->rowCount();
        LBScripts->insertRow(ligne);
        // One text per column in ColonneScript order; the first is empty because the tick column
        // shows only its box.
        const QString textes[] = {QString(), l.nomSite, l.version, l.date, l.langue, l.url};
        for (int c = 0; c < 6; ++c) {
            auto* cellule = new CelluleScript(textes[c]);
            cellule->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            LBScripts->setItem(ligne, c, cellule);
        }
        QTableWidgetItem* coche = LBScripts->item(ligne, kColActif);
        coche->setFlags(coche->flags() | Qt::ItemIsUserCheckable);
        coche->setCheckState(l.actif ? Qt::Checked : Qt::Unchecked);
        // placer reads the path back from this cell and the date sort reads its key from the next
        // one, so both must be set before any tick or sort.
        LBScripts->item(ligne, kColNom)->setData(kRoleTag, l.fichier);
        LBScripts->item(ligne, kColDate)->setData(kRoleTag, l.dateSQL);
    }
    m_remplissage = false;
    if (liste.introuvable) {
        Commun::AlertBox(lsCommuns::kFichierIntrouvable(), window());
        return;
    }
    // A refill goes back to sorting by name, in the direction last used for that column, even if
    // the list was sorted by another column before.
    trier(kColNom, m_ordreNom);
}

void WPrefs3PageScripts::LBScripts_HeaderClick(int colonne)
{
    // A second click on the sorted column reverses it; another column starts ascending.
    trier(colonne,
          colonne == m_colonneTri && m_ordreTri == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Remembers the sort so that the next header click can tell whether to reverse it. The name
// column's direction is kept apart, because it must outlive a sort on another column for
// InitListeScripts to reuse it.
void WPrefs3PageScripts::trier(int colonne, Qt::SortOrder ordre)
{
    m_colonneTri = colonne;
    m_ordreTri = ordre;
    if (colonne == kColNom)
        m_ordreNom = ordre;
    QHeaderView* entete = LBScripts->horizontalHeader();
    entete->setSortIndicatorShown(true);
    entete->setSortIndicator(colonne, ordre);
    LBScripts->sortItems(colonne, ordre);
}

// Asks for the row's file to be placed to match the tick. True means the caller may go on; false
// means the tick was put back and the user has already been told.
bool WPrefs3PageScripts::placer(int ligne, bool actif)
{
    QTableWidgetItem* nom = LBScripts->item(ligne, kColNom);
    QString fichier = nom->data(kRoleTag).toString();
    switch (cvxScriptsInstalles::Placer(fichier, dossierScripts(), actif)) {
    case cvxScriptsInstalles::Placement::Place:
        // The path is stored again after the call, so the next toggle of this row starts from it.
        // This also emits itemChanged, but on the name column, which LBScripts_CellAction ignores.
        nom->setData(kRoleTag, fichier);
        return true;
    // A row without a file is not an error: the tick stays as set and a bulk change carries on
    // with the next row.
    case cvxScriptsInstalles::Placement::SansFichier:
        return true;
    case cvxScriptsInstalles::Placement::Echec:
    case cvxScriptsInstalles::Placement::DossierAbsent:
        break;
    }
    // The file stayed: the tick goes back to the folder it lies in.
    const bool dansActifs = QFileInfo(fichier).absoluteDir().dirName() == QLatin1String(cvxScriptCatalogue::kActifs);
    // Putting the tick back emits itemChanged; unguarded, it would call placer again from within
    // itself.
    m_remplissage = true;
    LBScripts->item(ligne, kColActif)->setCheckState(dansActifs ? Qt::Checked : Qt::Unchecked);
    m_remplissage = false;
    Commun::AlertBox(lscvxDB::kErreurLorsDeLaMiseAJour(), window());
    return false;
}

void WPrefs3PageScripts::LBScripts_CellAction(QTableWidgetItem* item)
{
    // itemChanged fires for any change of a cell, including hidden data, so only the tick column,
    // outside a fill, counts as a request from the user.
    if (m_remplissage || !item || item->column() != kColActif)
        return;
    (void)placer(item->row(), item->checkState() == Qt::Checked);
}

// Sets each tick silently and calls placer itself, because the signal handler would drop the
// result needed to stop. With five rows and a failure on the third, the first two are done, the
// third gets its tick back, and the last two are left alone, with one alert instead of three.
void WPrefs3PageScripts::cocherTout(bool actif)
{
    for (int ligne = 0; ligne < LBScripts->rowCount(); ++ligne) {
        m_remplissage = true;
        LBScripts->item(ligne, kColActif)->setCheckState(actif ? Qt::Checked : Qt::Unchecked);
        m_remplissage = false;
        if (!placer(ligne, actif))
            return;
    }
}

void WPrefs3PageScripts::PBToutCocher_Action()
{
    cocherTout(true);
}

void WPrefs3PageScripts::BBToutDecocher_Action()
{
    cocherTout(false);
}

// Goes through its conditions in order, each with its own message: readable settings, then a
// readable local catalogue, then at least one proposal. The update window opens only when all
// three hold.
void WPrefs3PageScripts::BBMiseAJourListe_Action()
{
    const auto illisible = [](const QString& fichier) {
        return lsCommuns::kNeSemblePasEtreUnFichierCinovaxel().replace(QLatin1String("%1"),
                                                                       QFileInfo(fichier).fileName());
    };
    // Without the settings or the catalogue copy there is nothing to compare: said as such.
    if (!MPref2::PreferencesIsPrefsFileOK()) {
        const QString prefs =
            QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QLatin1String(MPref2::kNomFichierPreferences));
        // A settings file that exists but was not accepted is named as unreadable; one that is
        // missing is reported as not found.
        Commun::AlertBox(QFileInfo(prefs).isFile() ? illisible(prefs) : lsCommuns::kFichierIntrouvable(), window());
        return;
    }
    const QString catalogue =
        QDir(MPref2::PreferencesGetCacheFolder()).filePath(QLatin1String(cvxUpdateServer::kCatalogueLocal));
    switch (cvxScriptsInstalles::EtatCatalogue(catalogue)) {
    case cvxScriptsInstalles::Catalogue::Absent:
        Commun::AlertBox(lsCommuns::kFichierIntrouvable() + QStringLiteral(" (") + QFileInfo(catalogue).fileName() +
                             QStringLiteral(")\n\n") + MPref2::kCatalogueScriptsAbsent(),
                         window());
        return;
    case cvxScriptsInstalles::Catalogue::Illisible:
        Commun::AlertBox(illisible(catalogue), window());
        return;
    case cvxScriptsInstalles::Catalogue::Lisible:
        break;
    }
    const QList<cvxScriptProposal> propositions = cvxScriptCatalogue::Compare(catalogue, dossierScripts());
    if (propositions.isEmpty()) {
        Commun::AlertBox(MPref2::kScriptsAJour(), window());
        return;
    }
    WGestionScripts* gestion = WGestionScripts::instance();
    for (const cvxScriptProposal& p : propositions)
        gestion->AddProposal(p);
    gestion->exec();
    // Refilled whatever way the window was closed, since its result is not looked at and the paths
    // held by the rows may be out of date.
    InitListeScripts();
}

// Call after Ouvrir: with no language rows yet, the loop has nothing to tick. The three boxes are
// set without the guard, so one whose state changes runs its handler, which writes back the value
// just read.
void WPrefs3PageScripts::Charger()
{
    const auto drapeau = [](const QString& cle) {
        return MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(cle));
    };
    CBDVDfr->setChecked(drapeau(QStringLiteral("scripts_internet/DVDfr")));
    CBMovieCovers->setChecked(drapeau(QStringLiteral("scripts_internet/MovieCovers")));
    CBActiverTMDB->setChecked(drapeau(QStringLiteral("scripts_internet/TMDB_Activer")));
    m_remplissage = true;
    for (int ligne = 0; ligne < LBTMDB->rowCount(); ++ligne) {
        QTableWidgetItem* coche = LBTMDB->item(ligne, 0);
        const QString cle = cvxPrefsRules::CleTMDb(coche->data(kRoleTag).toString());
        if (!cle.isEmpty())
            coche->setCheckState(drapeau(cle) ? Qt::Checked : Qt::Unchecked);
    }
    m_remplissage = false;
}

// Pairs of language code and tick, in the order shown, which is by label. The codes come from the
// hidden data, so the caller need not know the translated names.
QList<std::pair<QString, bool>> WPrefs3PageScripts::lignesTMDb() const
{
    QList<std::pair<QString, bool>> lignes;
    for (int ligne = 0; ligne < LBTMDB->rowCount(); ++ligne) {
        const QTableWidgetItem* coche = LBTMDB->item(ligne, 0);
        lignes.append({coche->data(kRoleTag).toString(), coche->checkState() == Qt::Checked});
    }
    return lignes;
}

void WPrefs3PageScripts::CBDVDfr_Action()
{
    global("scripts_internet/DVDfr", CBDVDfr->isChecked());
}

void WPrefs3PageScripts::CBMovieCovers_Action()
{
    global("scripts_internet/MovieCovers", CBMovieCovers->isChecked());
}

void WPrefs3PageScripts::CBActiverTMDB_Action()
{
    global("scripts_internet/TMDB_Activer", CBActiverTMDB->isChecked());
}

void WPrefs3PageScripts::LBTMDB_CellAction(QTableWidgetItem* item)
{
    if (m_remplissage || !item || item->column() != 0)
        return;
    const QString cle = cvxPrefsRules::CleTMDb(item->data(kRoleTag).toString());
    // A code without a settings key stores nothing; its tick then changes only on screen.
    if (!cle.isEmpty())
        MPref2::PreferencesSetGlobalValue(cle, item->checkState() == Qt::Checked);
}
