#include "WPrefs3PageScripts.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "ScriptRecherche.h"
#include "WPrefs3Forme.h"
#include "cvxPrefsRules.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int kRoleTag = Qt::UserRole;

void global(const char* cle, bool valeur)
{
    MPref2::PreferencesSetGlobalValue(QLatin1String(cle), valeur);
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
    LBScripts = f.creer<QTableWidget>(GroupBox22, "LBScripts", 36, 176, 761, 266);
    LBScripts->setColumnCount(6);
    LBScripts->verticalHeader()->hide();
    LBScripts->verticalHeader()->setDefaultSectionSize(17);
    const int largeurs[] = {50, 200, 60, 90, 100};
    for (int c = 0; c < 5; ++c)
        LBScripts->setColumnWidth(c, largeurs[c]);
    LBScripts->horizontalHeader()->setStretchLastSection(true);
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

    connect(CBDVDfr, &QCheckBox::toggled, this, &WPrefs3PageScripts::CBDVDfr_Action);
    connect(CBMovieCovers, &QCheckBox::toggled, this, &WPrefs3PageScripts::CBMovieCovers_Action);
    connect(CBActiverTMDB, &QCheckBox::toggled, this, &WPrefs3PageScripts::CBActiverTMDB_Action);
    connect(LBTMDB, &QTableWidget::itemChanged, this, &WPrefs3PageScripts::LBTMDB_CellAction);
}

void WPrefs3PageScripts::Ouvrir()
{
    LBTMDB_Open();
    LBScripts_Open();
}

void WPrefs3PageScripts::LBTMDB_Open()
{
    m_remplissage = true;
    QList<std::pair<QString, QString>> langues;
    for (const QString& code : cvxPrefsRules::CodesTMDb())
        langues.append({ScriptRecherche::GetCountryLabel(code, Commun::kLangueInterface()), code});
    std::stable_sort(langues.begin(), langues.end(), [](const auto& a, const auto& b) {
        return a.first < b.first;
    });
    LBTMDB->setRowCount(0);
    for (const auto& [nom, code] : langues) {
        const int ligne = LBTMDB->rowCount();
        LBTMDB->insertRow(ligne);
        auto* coche = new QTableWidgetItem;
        coche->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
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
}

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
    if (!cle.isEmpty())
        MPref2::PreferencesSetGlobalValue(cle, item->checkState() == Qt::Checked);
}
