#include "WBackup.h"

#include "CommunConversions.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "lsCommuns.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

QVariant global(const char* key)
{
    return MPref2::PreferencesGetGlobalValue(QLatin1String(key));
}

// A stored date and time in the default profile's display format, or "Never".
QString lastBackupText(const QString& stored)
{
    if (stored.isEmpty() || stored == QLatin1String(MPref2::kJamais))
        return lsCommuns::kJamais();
    const QString format =
        MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/format_dates")));
    const QString shown = Commun::ConversionDateHeure(stored, QStringLiteral("SQL2LOC"), format);
    return shown.isEmpty() ? stored : shown;
}

} // namespace

WBackup* WBackup::instance()
{
    static QPointer<WBackup> window;
    if (!window)
        window = new WBackup;
    return window;
}

WBackup::WBackup()
{
    setObjectName(QStringLiteral("WBackup"));
    setWindowTitle(lsCommuns::kSauvegarder());
    setModal(true);
    setFixedSize(520, 330);
    CBSauvegardeAuto = new QCheckBox(lsCommuns::kSauvegardeAutomatique(), this);
    CBSauvegardeAuto->setObjectName(QStringLiteral("CBSauvegardeAuto"));
    CBSauvegardeAuto->setGeometry(20, 20, 200, 22);
    auto* every = new QLabel(lsCommuns::kDeclencherSauvegarde(), this);
    every->setGeometry(230, 20, 150, 22);
    EFFrequence = new QSpinBox(this);
    EFFrequence->setObjectName(QStringLiteral("EFFrequence"));
    EFFrequence->setRange(0, 365);
    EFFrequence->setSuffix(QLatin1Char(' ') + lsCommuns::kJours());
    EFFrequence->setGeometry(380, 20, 120, 22);
    STDerniereSauvegarde = new QLabel(this);
    STDerniereSauvegarde->setObjectName(QStringLiteral("STDerniereSauvegarde"));
    STDerniereSauvegarde->setGeometry(20, 52, 480, 22);
    LBProfils = new QTreeWidget(this);
    LBProfils->setObjectName(QStringLiteral("LBProfils"));
    LBProfils->setGeometry(20, 84, 480, 190);
    LBProfils->setRootIsDecorated(false);
    LBProfils->setHeaderLabels({lsCommuns::kProfil(), lsCommuns::kDerniereSauvegarde()});
    LBProfils->header()->resizeSection(0, 240);
    PBFermer = new QPushButton(lsCommuns::kFermer(), this);
    PBFermer->setObjectName(QStringLiteral("PBFermer"));
    PBFermer->setGeometry(400, 288, 100, 28);
    PBFermer->setDefault(true);
    connect(PBFermer, &QPushButton::clicked, this, &WBackup::PBFermer_Action);
    InitialiserValeurs();
}

void WBackup::InitialiserValeurs()
{
    CBSauvegardeAuto->setChecked(MPref2::AsBoolean(global("sauvegarde_auto")));
    EFFrequence->setValue(int(MPref2::AsInteger(global("sauvegarde_frequence"))));
    STDerniereSauvegarde->setText(lsCommuns::kDerniereSauvegarde() + QStringLiteral(" : ") +
                                  lastBackupText(MPref2::AsText(global("derniere_sauvegarde"))));
    LBProfils->clear();
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        const QString last =
            MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseLastBackup), profil));
        new QTreeWidgetItem(LBProfils, {profil, lastBackupText(last)});
    }
}

void WBackup::PBFermer_Action()
{
    accept();
}

void WBackup::done(int result)
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_auto"), CBSauvegardeAuto->isChecked());
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_frequence"), qint64(EFFrequence->value()));
    cvxSettingsError error;
    if (!MPref2::PreferencesWrite(&error))
        Commun::AlertBox(error.message, this);
    QDialog::done(result);
}
