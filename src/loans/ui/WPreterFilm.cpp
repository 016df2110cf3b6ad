#include "WPreterFilm.h"

#include "MErreurs.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxPret.h"
#include "lsCommuns.h"
#include "lsDB.h"
#include "lsPrincipal.h"

#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

WPreterFilm::WPreterFilm(cvxDatabase& db, qint64 filmID, QWidget* parent)
    : QDialog(parent)
    , mDb(db)
    , mFilmID(filmID)
{
    setWindowTitle(lsPrincipal::kPreter());
    resize(504, 220);

    PBOK = new QPushButton(lsCommuns::kOK(), this);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setDefault(true);
    PBOK->setEnabled(false);
    PBOK->setGeometry(404, 180, 80, 24);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setAutoDefault(false);
    PBAnnuler->setGeometry(302, 180, 90, 24);
    Label1 = new QLabel(lsDB::kDBEmprunteur(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(29, 73, 133, 20);
    Label2 = new QLabel(lsDB::kDBDateEmprunt(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setGeometry(29, 112, 133, 20);
    CBEmprunteur = new QComboBox(this);
    CBEmprunteur->setObjectName(QStringLiteral("CBEmprunteur"));
    CBEmprunteur->setEditable(true);
    CBEmprunteur->setInsertPolicy(QComboBox::NoInsert);
    CBEmprunteur->setGeometry(185, 72, 299, 24);
    EFDateEmprunt = new QLineEdit(this);
    EFDateEmprunt->setObjectName(QStringLiteral("EFDateEmprunt"));
    EFDateEmprunt->setGeometry(185, 111, 299, 24);

    connect(PBOK, &QPushButton::clicked, this, &WPreterFilm::PBOK_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &WPreterFilm::PBAnnuler_Action);
    connect(CBEmprunteur, &QComboBox::editTextChanged, this, &WPreterFilm::CBEmprunteur_TextChanged);
    connect(EFDateEmprunt, &QLineEdit::textChanged, this, &WPreterFilm::EFDateEmprunt_TextChange);

    CBEmprunteur_Open();
    EFDateEmprunt_Open();
}

QString WPreterFilm::formatDates()
{
    return MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")).toString();
}

void WPreterFilm::CBEmprunteur_Open()
{
    const QStringList names = mDb.GetBorrowerList(MPref2::PreferencesGetTable(QStringLiteral("emprunteurs")));
    CBEmprunteur->addItems(names);
    CBEmprunteur->setEditText(QString());
    CBEmprunteur->completer()->setCompletionMode(QCompleter::InlineCompletion);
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
    const cvxPret::Resultat result =
        cvxPret::PreterFilm(mDb, mFilmID, CBEmprunteur->currentText(), EFDateEmprunt->text(), formatDates());
    if (result == cvxPret::Resultat::Echec)
        MErreurs::AfficherErreurSQL(mDb.errorCode(), mDb.errorMessage());
    accept();
}

void WPreterFilm::PBAnnuler_Action()
{
    reject();
}
