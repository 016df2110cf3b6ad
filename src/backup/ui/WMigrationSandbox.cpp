#include "WMigrationSandbox.h"

#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxMigration.h"
#include "lsCommuns.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

WMigrationSandbox* WMigrationSandbox::instance()
{
    static QPointer<WMigrationSandbox> window;
    if (!window)
        window = new WMigrationSandbox;
    return window;
}

WMigrationSandbox::WMigrationSandbox()
{
    setObjectName(QStringLiteral("WMigrationSandbox"));
    setWindowTitle(lsCommuns::kMigrer());
    setModal(true);
    setFixedSize(560, 330);
    LBProfils = new QTreeWidget(this);
    LBProfils->setObjectName(QStringLiteral("LBProfils"));
    LBProfils->setGeometry(20, 20, 520, 250);
    LBProfils->setRootIsDecorated(false);
    LBProfils->setHeaderLabels({lsCommuns::kProfil(), lsCommuns::kEmplacement(), lsCommuns::kFichier()});
    PBMigrer = new QPushButton(lsCommuns::kMigrer(), this);
    PBMigrer->setObjectName(QStringLiteral("PBMigrer"));
    PBMigrer->setGeometry(330, 288, 100, 28);
    PBMigrer->setDefault(true);
    PBAnnuler = new QPushButton(lsCommuns::kAnnuler(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(440, 288, 100, 28);
    connect(PBMigrer, &QPushButton::clicked, this, &WMigrationSandbox::PBMigrer_Action);
    connect(PBAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    InitialiserValeurs();
}

void WMigrationSandbox::InitialiserValeurs()
{
    LBProfils->clear();
    for (const QString& profil : MPref2::PreferencesGetProfilList()) {
        auto text = [&profil](const char* key) {
            return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key), profil));
        };
        const bool sqlite = text(MPref2::kDatabaseType) == QLatin1String(MPref2::kTypeRealSQL);
        const QString place = !sqlite ? QStringLiteral("MySQL")
                              : text(MPref2::kDatabaseEmplacement) == QLatin1String(MPref2::kEmplacementExterne)
                                  ? lsCommuns::kExterne()
                                  : lsCommuns::kInterne();
        new QTreeWidgetItem(LBProfils,
                            {profil, place, sqlite ? text(MPref2::kDatabaseFilename) : text("database/base")});
    }
}

void WMigrationSandbox::PBMigrer_Action()
{
    if (const auto error = cvxMigration::MigrateExternalDatabases())
        MErreurs::AfficherErreur(error->code, error->title, error->message);
    accept();
}
