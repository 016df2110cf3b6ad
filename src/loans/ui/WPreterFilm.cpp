#include "WPreterFilm.h"

#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "cvxAnchors.h"
#include "cvxDatabase.h"
#include "cvxPret.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPrincipal.h"

#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using cvxAnchors::LockBottom;
using cvxAnchors::LockLeft;
using cvxAnchors::LockRight;
using cvxAnchors::LockTop;

WPreterFilm::WPreterFilm(cvxDatabase& db, qint64 filmID, QWidget* parent)
    : QDialog(parent)
    , mDb(db)
    , mFilmID(filmID)
{
    // A title bar says what the header band says: a sheet shows none, a window here does.
    setWindowTitle(lsPrincipal::kPreter());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowModality(Qt::WindowModal);
    resize(504, 220);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    cvxAnchors::setDesignSize(this, QSize(504, 220));

    PBOK = new QPushButton(lsCommuns::kOK(), this);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setDefault(true);
    PBOK->setEnabled(false);
    cvxAnchors::place(PBOK, 404, 180, 80, 20, LockRight | LockBottom);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setAutoDefault(false);
    cvxAnchors::place(PBAnnuler, 302, 180, 90, 20, LockRight | LockBottom);
    Label1 = new QLabel(lsDB::kDBEmprunteur(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cvxAnchors::place(Label1, 29, 73, 133, 20, LockLeft | LockTop);
    Label2 = new QLabel(lsDB::kDBDateEmprunt(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cvxAnchors::place(Label2, 29, 112, 133, 20, LockLeft | LockTop);
    CBEmprunteur = new QComboBox(this);
    CBEmprunteur->setObjectName(QStringLiteral("CBEmprunteur"));
    CBEmprunteur->setEditable(true);
    CBEmprunteur->setInsertPolicy(QComboBox::NoInsert);
    CBEmprunteur->setCompleter(nullptr);
    cvxAnchors::place(CBEmprunteur, 185, 72, 299, 20, LockLeft | LockTop);
    EFDateEmprunt = new QLineEdit(this);
    EFDateEmprunt->setObjectName(QStringLiteral("EFDateEmprunt"));
    cvxAnchors::place(EFDateEmprunt, 185, 111, 299, 22, LockLeft | LockTop);
    Canvas1 = new cvxTopTitle(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setCaption(lsPrincipal::kPreter());
    Canvas1->setTextColor(QColor(0xFF, 0xFF, 0xFF));
    Canvas1->setFocusPolicy(Qt::NoFocus);
    cvxAnchors::place(Canvas1, 0, 0, 504, 45, LockLeft | LockTop);

    connect(PBOK, &QPushButton::clicked, this, &WPreterFilm::PBOK_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WPreterFilm::PBAnnuler_Action);
    connect(CBEmprunteur, &QComboBox::editTextChanged, this, &WPreterFilm::CBEmprunteur_TextChanged);
    connect(EFDateEmprunt, &QLineEdit::textChanged, this, &WPreterFilm::EFDateEmprunt_TextChange);

    CBEmprunteur_Open();
    EFDateEmprunt_Open();
    CBEmprunteur->setFocus();
}

QString WPreterFilm::kDejaPrete()
{
    return cvxTexts::lookup("WPreterFilm.kDejaPrete", "This movie is already lent. Return it before lending it again.");
}

QString WPreterFilm::formatDates()
{
    return MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")).toString();
}

void WPreterFilm::CBEmprunteur_Open()
{
    // A list that could not be read is no list of no borrowers: told once, a failure the command
    // met before having been told then.
    mEmprunteurs =
        mDb.DistinctValues(QStringLiteral("Emprunteur"), MPref2::PreferencesGetTable(QStringLiteral("emprunteurs")));
    if (!mEmprunteurs && !mDb.HeldAsBefore())
        MErreurs::AfficherErreurSQL(mDb.errorCode(), mDb.errorMessage());
    CBEmprunteur->addItems(mEmprunteurs.value_or(QStringList()));
    CBEmprunteur->setEditText(QString());
    auto* completer = new QCompleter(CBEmprunteur->model(), CBEmprunteur);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    CBEmprunteur->setCompleter(completer);
}

void WPreterFilm::EFDateEmprunt_Open()
{
    EFDateEmprunt->setText(cvxPret::DateAffichee(QDate::currentDate(), formatDates()));
}

void WPreterFilm::CBEmprunteur_TextChanged()
{
    PBOK->setEnabled(cvxPret::SaisieValide(CBEmprunteur->currentText(), EFDateEmprunt->text(), formatDates()));
}

void WPreterFilm::EFDateEmprunt_TextChange()
{
    CBEmprunteur_TextChanged();
}

void WPreterFilm::PBOK_Action()
{
    // Nothing is written for a film that cannot be read or that is out already.
    const cvxPret::Resultat result =
        cvxPret::PreterFilm(mDb, mFilmID, CBEmprunteur->currentText(), EFDateEmprunt->text(), formatDates());
    switch (result) {
    case cvxPret::Resultat::Prete:
        break;
    case cvxPret::Resultat::DejaPrete:
        Commun::AlertBox(kDejaPrete(), this);
        break;
    case cvxPret::Resultat::Introuvable:
    case cvxPret::Resultat::Echec:
        MErreurs::AfficherErreurSQL(mDb.errorCode(), mDb.errorMessage());
        break;
    }
    accept();
}

void WPreterFilm::PBAnnuler_Action()
{
    reject();
}
