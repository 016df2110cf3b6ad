#include "WPrefs_Assistant.h"

#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "MPref2Texts.h"
#include "lsCommuns.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

WPrefs_Assistant* WPrefs_Assistant::instance()
{
    static QPointer<WPrefs_Assistant> window;
    if (!window)
        window = new WPrefs_Assistant;
    return window;
}

WPrefs_Assistant::WPrefs_Assistant()
{
    setObjectName(QStringLiteral("WPrefs_Assistant"));
    setWindowTitle(QStringLiteral("Cinovaxel"));
    setModal(true);
    setFixedSize(420, 150);
    auto* label = new QLabel(MPref2::kNomDuProfil(), this);
    label->setGeometry(20, 30, 120, 22);
    EFNomProfil = new QLineEdit(lsCommuns::kDefaut(), this);
    EFNomProfil->setObjectName(QStringLiteral("EFNomProfil"));
    EFNomProfil->setGeometry(150, 30, 250, 22);
    PBTerminer = new QPushButton(lsCommuns::kOK(), this);
    PBTerminer->setObjectName(QStringLiteral("PBTerminer"));
    PBTerminer->setGeometry(190, 100, 100, 28);
    PBTerminer->setDefault(true);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(300, 100, 100, 28);
    connect(PBTerminer, &QPushButton::clicked, this, &WPrefs_Assistant::PBTerminer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

int WPrefs_Assistant::exec()
{
    MPref2::AssistantConfigurationOK = false;
    return QDialog::exec();
}

void WPrefs_Assistant::PBTerminer_Action()
{
    const QString name = EFNomProfil->text().trimmed();
    if (name.isEmpty())
        return;
    cvxSettingsError error;
    if (!MPref2::PreferencesCreateProfil(name, QLatin1String(MPref2::kTypeRealSQL), {}, &error)) {
        MErreurs::AfficherErreur(error.code, error.title,
                                 error.message.isEmpty() ? Commun::LibelleDynamique(MPref2::kProfilDejaUtilise(), name)
                                                         : error.message);
        return;
    }
    const QString defaultKey = QLatin1String(MPref2::kProfilDefaut);
    const QVariant previousDefault = MPref2::PreferencesGetGlobalValue(defaultKey);
    MPref2::PreferencesSetGlobalValue(defaultKey, name);
    // A new installation's databases are internal from the start: nothing to migrate.
    const QString migratedKey = QStringLiteral("migration_interne_ok");
    const QVariant previousMigrated = MPref2::PreferencesGetGlobalValue(migratedKey);
    MPref2::PreferencesSetGlobalValue(migratedKey, true);
    if (!MPref2::PreferencesWrite(&error)) {
        // Nothing of the attempt stays: not the profile, its new database file nor the default.
        const QString database =
            MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseFilename), name));
        MPref2::PreferencesRemoveProfilTable(name);
        MPref2::PreferencesSetGlobalValue(defaultKey, previousDefault);
        MPref2::PreferencesSetGlobalValue(migratedKey, previousMigrated);
        if (!database.isEmpty())
            QFile::remove(database);
        MErreurs::AfficherErreur(error.code, error.title, error.message);
        return;
    }
    MPref2::AssistantConfigurationOK = true;
    accept();
}
