#include "WPrefs3PageModeles.h"

#include "MPref2.h"
#include "MPref2Texts.h"
#include "WPrefs3Forme.h"
#include "lsCommuns.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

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
                                    cvxAnchors::LockLeft | cvxAnchors::LockTop | cvxAnchors::LockRight
                                        | cvxAnchors::LockBottom);
    LBListe->setColumnCount(2);
    LBListe->horizontalHeader()->hide();
    LBListe->verticalHeader()->hide();
    LBListe->verticalHeader()->setDefaultSectionSize(20);
    LBListe->horizontalHeader()->setStretchLastSection(false);
    LBListe->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    LBListe->setColumnHidden(1, true);
    LBListe->setShowGrid(false);
    LBListe->setSelectionMode(QAbstractItemView::SingleSelection);
    LBListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    LBListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBListe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (sites) {
        PBRenommer = f.creer<QPushButton>(GroupBox, "PBSiteRenommer", 276, 290, 90, 22);
        PBSupprimer = f.creer<QPushButton>(GroupBox, "BBSiteSupprimer", 465, 290, 90, 22);
        PBEditer = f.creer<QPushButton>(GroupBox, "PBSiteEditer", 371, 290, 90, 22);
        PBEditer->setText(MPref2::kEditer());
        QWidget::setTabOrder(PBSupprimer, PBEditer);
    } else {
        PBRenommer = f.creer<QPushButton>(GroupBox, "PBRenommer", 276, 290, 125, 22);
        PBSupprimer = f.creer<QPushButton>(GroupBox, "PBSupprimer", 430, 290, 125, 22);
    }
    PBRenommer->setText(lsCommuns::kRenommer());
    PBSupprimer->setText(lsCommuns::kSupprimer());
    QWidget::setTabOrder(PBRenommer, PBSupprimer);
    connect(LBListe, &QTableWidget::itemSelectionChanged, this, &WPrefs3PageModeles::activerBoutons);
    activerBoutons();
}

void WPrefs3PageModeles::Ouvrir()
{
    QStringList noms;
    if (m_sorte == Sorte::Sites) {
        const QString dossier = MPref2::PreferencesGetThemeFolder();
        if (!dossier.isEmpty())
            noms = QDir(dossier).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    } else {
        const QDir dossier(QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_jaquettes")));
        for (const QString& fichier : dossier.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (fichier.endsWith(QStringLiteral(".XML"), Qt::CaseInsensitive))
                noms.append(fichier.chopped(4));
        }
    }
    LBListe->setRowCount(0);
    for (const QString& nom : noms) {
        const int ligne = LBListe->rowCount();
        LBListe->insertRow(ligne);
        LBListe->setItem(ligne, 0, new QTableWidgetItem(nom));
        LBListe->setItem(ligne, 1, new QTableWidgetItem(nom));
    }
    activerBoutons();
}

void WPrefs3PageModeles::activerBoutons()
{
    const bool choisi = !LBListe->selectedItems().isEmpty();
    PBRenommer->setEnabled(choisi);
    PBSupprimer->setEnabled(choisi);
    if (PBEditer)
        PBEditer->setEnabled(choisi);
}
