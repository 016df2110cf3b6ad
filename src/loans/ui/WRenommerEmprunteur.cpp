#include "WRenommerEmprunteur.h"

#include "MErreurs.h"
#include "MPref2.h"
#include "cvxComboBox.h"
#include "cvxDatabase.h"
#include "cvxPret.h"
#include "cvxStatusBar.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsEmprunts.h"
#include "lsPrincipal.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPushButton>

namespace {

QString titre()
{
    return cvxTexts::lookup("lsMenus.kMenuRenommerUnEmprunteur", "Rename borrower");
}

QString tableEmprunteurs()
{
    return MPref2::PreferencesGetTable(QStringLiteral("emprunteurs"));
}

} // namespace

WRenommerEmprunteur::WRenommerEmprunteur(cvxDatabase& db, cvxStatusBar* statusBar, QWidget* parent)
    : QDialog(parent)
    , mDb(db)
    , mStatusBar(statusBar)
{
    setWindowTitle(titre());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(451, 210);

    PBRenommer = new QPushButton(lsCommuns::kRenommer(), this);
    PBRenommer->setObjectName(QStringLiteral("PBRenommer"));
    PBRenommer->setDefault(true);
    PBRenommer->setEnabled(false);
    PBRenommer->setGeometry(328, 170, 100, 20);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setAutoDefault(false);
    PBAnnuler->setGeometry(216, 170, 100, 20);
    StaticText1 = new QLabel(lsEmprunts::kAncienNom(), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText1->setGeometry(20, 95, 150, 20);
    PMEmprunteurs = new QComboBox(this);
    PMEmprunteurs->setObjectName(QStringLiteral("PMEmprunteurs"));
    PMEmprunteurs->setEditable(false);
    PMEmprunteurs->setGeometry(182, 95, 246, 20);
    StaticText2 = new QLabel(lsEmprunts::kNouveauNom(), this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText2->setGeometry(20, 127, 150, 20);
    cvxTopTitle1 = new cvxTopTitle(this);
    cvxTopTitle1->setObjectName(QStringLiteral("cvxTopTitle1"));
    cvxTopTitle1->setCaption(titre());
    cvxTopTitle1->setTextColor(QColor(0xFF, 0xFF, 0xFF));
    cvxTopTitle1->setFocusPolicy(Qt::NoFocus);
    cvxTopTitle1->setGeometry(0, 0, 451, 45);
    CBEmprunteurs = new cvxComboBox(this);
    CBEmprunteurs->setObjectName(QStringLiteral("CBEmprunteurs"));
    CBEmprunteurs->setEditable(true);
    CBEmprunteurs->setInsertPolicy(QComboBox::NoInsert);
    CBEmprunteurs->setCompleter(nullptr);
    CBEmprunteurs->setGeometry(182, 127, 246, 20);
    StaticText3 = new QLabel(lsPrincipal::kAttentionModificationMultiple(), this);
    StaticText3->setObjectName(QStringLiteral("StaticText3"));
    StaticText3->setAlignment(Qt::AlignCenter);
    QFont small = StaticText3->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    StaticText3->setFont(small);
    QPalette grey = StaticText3->palette();
    grey.setColor(QPalette::WindowText, QColor(0x88, 0x88, 0x88));
    StaticText3->setPalette(grey);
    StaticText3->setGeometry(0, 57, 451, 20);

    setTabOrder(PBRenommer, PBAnnuler);
    setTabOrder(PBAnnuler, PMEmprunteurs);
    setTabOrder(PMEmprunteurs, CBEmprunteurs);

    connect(PBRenommer, &QPushButton::clicked, this, &WRenommerEmprunteur::PBRenommer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WRenommerEmprunteur::PBAnnuler_Action);
    connect(CBEmprunteurs, &QComboBox::editTextChanged, this, &WRenommerEmprunteur::CBEmprunteurs_TextChanged);

    // A list that could not be read is no list of no borrowers: told once, a failure the command
    // met before having been told then.
    mEmprunteurs = mDb.DistinctValues(QStringLiteral("Emprunteur"), tableEmprunteurs());
    if (!mEmprunteurs && !mDb.HeldAsBefore())
        MErreurs::AfficherErreurSQL(mDb.errorCode(), mDb.errorMessage());
    PMEmprunteurs_Open();
    CBEmprunteurs_Open();
    CBEmprunteurs->setFocus();
}

void WRenommerEmprunteur::Afficher(cvxDatabase& db, cvxStatusBar* statusBar, QWidget* window)
{
    if (statusBar)
        statusBar->setLeftMessage(QString());
    WRenommerEmprunteur dialog(db, statusBar, window);
    if (dialog.EmprunteursLus())
        dialog.exec();
}

void WRenommerEmprunteur::PMEmprunteurs_Open()
{
    PMEmprunteurs->addItems(mEmprunteurs.value_or(QStringList()));
    if (PMEmprunteurs->count() > 0)
        PMEmprunteurs->setCurrentIndex(0);
}

void WRenommerEmprunteur::CBEmprunteurs_Open()
{
    CBEmprunteurs->addItems(mEmprunteurs.value_or(QStringList()));
    CBEmprunteurs->setEditText(QString());
    auto* completer = new QCompleter(CBEmprunteurs->model(), CBEmprunteurs);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    CBEmprunteurs->setCompleter(completer);
}

void WRenommerEmprunteur::CBEmprunteurs_TextChanged()
{
    PBRenommer->setEnabled(cvxPret::RenommageValide(PMEmprunteurs->currentText(), CBEmprunteurs->currentText()));
}

void WRenommerEmprunteur::PBRenommer_Action()
{
    mDb.RenameBorrower(PMEmprunteurs->currentText(), CBEmprunteurs->currentText());
    if (mDb.errorCode() == 0) {
        if (mStatusBar)
            mStatusBar->setLeftMessage(QStringLiteral("Emprunteur renommé."));
    } else {
        MErreurs::AfficherErreurSQL(mDb.errorCode(), mDb.errorMessage());
    }
    accept();
}

void WRenommerEmprunteur::PBAnnuler_Action()
{
    reject();
}
