/*
 * Builds the link editor's window and moves a link between its controls and the cvxLienFilm
 * functions. The constructor lays out the controls, connects them and calls Event_Open, which
 * fills them from Ouvrir. The file and folder labels are the only place a choice is kept: montrer
 * writes it there and choix reads it back. OK gathers the three tabs into a Formulaire and keeps
 * what Valider returns in mResultat, which Editer hands to its caller once the window has closed.
 */
#include "WAjoutLien.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "cvxTextField.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace cvxLienFilm;

// These flags ask for a title bar without a close button. Escape still closes the dialog through
// reject, and mResultat is then empty, as only OK fills it.
WAjoutLien::WAjoutLien(const QString& mode, const Lien& lien, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WAjoutLien"));
    setWindowTitle(lsPrincipal::kAjouterModifierLien());
    setModal(true);
    setFixedSize(767, 260);

    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setGeometry(0, 0, 767, 45);
    cvxTopTitle1->setCaption(lsPrincipal::kAjouterModifierLien());
    cvxTopTitle1->setTextColor(Qt::white);

    TabPanelTypeLien = new QTabWidget(this);
    TabPanelTypeLien->setObjectName(QStringLiteral("TabPanelTypeLien"));
    TabPanelTypeLien->setGeometry(20, 60, 727, 140);
    auto* web = new QWidget;
    auto* fichier = new QWidget;
    auto* dossier = new QWidget;
    // The tabs must be added in the order of the Onglet values (0 web, 1 file, 2 folder), because
    // Event_Open and PBValider_Action use the tab index as an Onglet.
    TabPanelTypeLien->addTab(web, lsPrincipal::kPageWeb());
    TabPanelTypeLien->addTab(fichier, lsCommuns::kFichier());
    TabPanelTypeLien->addTab(dossier, lsCommuns::kDossier());

    QFont petite = font();
    petite.setPointSizeF(petite.pointSizeF() * 0.85);
    Label1 = new QLabel(lsPrincipal::kPageWeb(), web);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 22, 120, 22);
    EFChemin = new cvxTextField(web);
    EFChemin->setObjectName(QStringLiteral("EFChemin"));
    EFChemin->setGeometry(135, 22, 575, 22);
    EFChemin->setFont(petite);
    STAide = new QLabel(lsPrincipal::kCollerLeLienCiDessus(), web);
    STAide->setObjectName(QStringLiteral("STAide"));
    STAide->setGeometry(135, 48, 575, 18);
    STAide->setFont(petite);
    STAide->setStyleSheet(QStringLiteral("color: #8B8B8B;"));

    PBFichier = new QPushButton(lsCommuns::kFichier(), fichier);
    PBFichier->setObjectName(QStringLiteral("PBFichier"));
    PBFichier->setGeometry(10, 15, 100, 28);
    // An auto-default button becomes the default one when it gets the focus. Turning this off here
    // and on the other buttons keeps Enter for OK.
    PBFichier->setAutoDefault(false);
    EFFichier = new QLabel(fichier);
    EFFichier->setObjectName(QStringLiteral("EFFichier"));
    EFFichier->setGeometry(120, 15, 590, 49);
    // A long path may take several lines, hence the wrapping and the top alignment.
    EFFichier->setWordWrap(true);
    EFFichier->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PBDossier = new QPushButton(lsCommuns::kDossier(), dossier);
    PBDossier->setObjectName(QStringLiteral("PBDossier"));
    PBDossier->setGeometry(10, 15, 100, 28);
    PBDossier->setAutoDefault(false);
    EFDossier = new QLabel(dossier);
    EFDossier->setObjectName(QStringLiteral("EFDossier"));
    EFDossier->setGeometry(120, 15, 590, 49);
    EFDossier->setWordWrap(true);
    EFDossier->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(547, 215, 95, 28);
    PBAnnuler->setAutoDefault(false);
    PBValider = new QPushButton(lsCommuns::kOK(), this);
    PBValider->setObjectName(QStringLiteral("PBValider"));
    PBValider->setGeometry(652, 215, 95, 28);
    PBValider->setDefault(true);

    // Connected only now because adding the first tab already emits currentChanged, at a moment
    // when EFChemin, which the slot uses, does not exist yet.
    connect(TabPanelTypeLien, &QTabWidget::currentChanged, this, &WAjoutLien::TabPanelTypeLien_Change);
    connect(PBFichier, &QPushButton::clicked, this, &WAjoutLien::PBFichier_Action);
    connect(PBDossier, &QPushButton::clicked, this, &WAjoutLien::PBDossier_Action);
    connect(PBValider, &QPushButton::clicked, this, &WAjoutLien::PBValider_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WAjoutLien::PBAnnuler_Action);

    // Comes last, as it writes into the controls and needs all of them built.
    Event_Open(mode, lien);
}

std::optional<Lien> WAjoutLien::Editer(const QString& mode, const Lien& lien, QWidget* parent)
{
    WAjoutLien fenetre(mode, lien, parent);
    // The dialog code is not needed: mResultat alone tells a link to write back from none.
    fenetre.exec();
    return fenetre.Resultat();
}

void WAjoutLien::montrer(QLabel* label, const std::optional<QString>& chemin)
{
    // This text also carries the state. choix recognises "no selection" by comparing with the same
    // text, so the label must hold either that text or the bare path, with nothing added.
    label->setText(chemin ? *chemin : lsPrincipal::kPasDeSelection());
    QPalette palette = label->palette();
    // fromRgb ignores the alpha part, so the colour constants can leave it out and still be
    // opaque.
    palette.setColor(QPalette::WindowText, QColor::fromRgb(chemin ? kCouleurChemin : kCouleurAucun));
    label->setPalette(palette);
}

std::optional<QString> WAjoutLien::choix(const QLabel* label)
{
    if (label->text().compare(lsPrincipal::kPasDeSelection(), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return label->text();
}

void WAjoutLien::Event_Open(const QString& mode, const Lien& lien)
{
    montrer(EFFichier, std::nullopt);
    montrer(EFDossier, std::nullopt);
    const QString suffixe = QLatin1Char(' ') + (EstBandeAnnonce(mode) ? lsPrincipal::kUneBA() : lsPrincipal::kUnFilm());
    // Adds to the titles the constructor has set, so a second call would append the suffix twice.
    setWindowTitle(windowTitle() + suffixe);
    cvxTopTitle1->setCaption(cvxTopTitle1->caption() + suffixe);
    const Formulaire f = Ouvrir(lien);
    // Runs TabPanelTypeLien_Change only when the index really changes; a web link stays on tab 0,
    // which is already current.
    TabPanelTypeLien->setCurrentIndex(f.onglet);
    montrer(EFFichier, f.fichier);
    montrer(EFDossier, f.dossier);
    // Empty for a file or folder link, whose path Ouvrir puts on its own tab.
    EFChemin->setText(f.adresse);
}

void WAjoutLien::TabPanelTypeLien_Change()
{
    if (TabPanelTypeLien->currentIndex() == OngletURL)
        EFChemin->setFocus();
}

void WAjoutLien::PBFichier_Action()
{
    const QString chemin = Commun::SelectFile(lsPrincipal::kAjouterModifierLien(), QString(), this);
    // An empty path sets the label back to "no selection", even if it showed a path before. Qt
    // separates folders with "/", so on Windows "C:/Films/a.avi" is shown, and later stored, as
    // "C:\Films\a.avi".
    montrer(EFFichier, chemin.isEmpty() ? std::nullopt : std::optional<QString>(QDir::toNativeSeparators(chemin)));
}

void WAjoutLien::PBDossier_Action()
{
    // A dialog object rather than Qt's static folder function, since the labels below are set on
    // an instance.
    QFileDialog dialogue(this, lsPrincipal::kAjouterModifierLien());
    dialogue.setObjectName(QStringLiteral("WAjoutLienDossier"));
    dialogue.setFileMode(QFileDialog::Directory);
    dialogue.setOption(QFileDialog::ShowDirsOnly);
    dialogue.setLabelText(QFileDialog::Accept, Commun::kSelectionnerCeDossier());
    dialogue.setLabelText(QFileDialog::LookIn, lsPrincipal::kAjouterModifierLien());
    // Also guards constFirst below, which must not be called on an empty list.
    const bool choisi = dialogue.exec() == QDialog::Accepted && !dialogue.selectedFiles().isEmpty();
    montrer(EFDossier, choisi ? std::optional<QString>(QDir::toNativeSeparators(dialogue.selectedFiles().constFirst()))
                              : std::nullopt);
}

void WAjoutLien::PBValider_Action()
{
    Formulaire f;
    f.onglet = Onglet(TabPanelTypeLien->currentIndex());
    f.adresse = EFChemin->text();
    // Both labels are read whichever tab is current; Valider then picks the one that counts.
    f.fichier = choix(EFFichier);
    f.dossier = choix(EFDossier);
    // May be empty even on OK, for a file or folder tab without a choice. The window closes all
    // the same and the caller gets nothing to write back.
    mResultat = Valider(f);
    accept();
}

void WAjoutLien::PBAnnuler_Action()
{
    // Emptied before closing, so that Editer returns nothing and the link stays as it was.
    mResultat.reset();
    reject();
}
