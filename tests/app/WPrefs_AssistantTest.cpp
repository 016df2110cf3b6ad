#include "WPrefs_Assistant.h"
#include "AppTestSupport.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

using namespace cvxAppTest;

TEST(WPrefs_Assistant, FailedSettingsWriteLeavesNoProfileNoDatabaseAndTheFormerDefault)
{
    QImage logo(2, 2, QImage::Format_ARGB32);
    logo.fill(Qt::white);
    ASSERT_FALSE(MPref2::PreferencesInit(logo, cvxTest::tempPath(QStringLiteral("program/"))).has_value());
    const QString defaultKey = QLatin1String(MPref2::kProfilDefaut);
    MPref2::PreferencesSetGlobalValue(defaultKey, QStringLiteral("Ancien"));
    // A folder where the settings file goes: it can't be written.
    ASSERT_TRUE(
        QDir().mkpath(MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml")));
    const QDir databases(MPref2::PreferencesGetDatabaseFolder());

    QStringList errors;
    DialogAnswerer answerer(
        [&errors](QWidget* modal) {
            if (modal->objectName() == u"WMessageErreur") {
                errors << MErreurs::ErreurTitre;
                modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
            }
        },
        [] { return false; });
    WPrefs_Assistant* assistant = WPrefs_Assistant::instance();
    assistant->EFNomProfil->setText(QStringLiteral("Nouveau"));
    assistant->show();
    assistant->PBTerminer->click();

    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(MPref2::PreferencesProfilExists(QStringLiteral("Nouveau")));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(defaultKey).toString().toStdString(), "Ancien");
    EXPECT_EQ(databases.entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), "");
    EXPECT_FALSE(MPref2::AssistantConfigurationOK);
    EXPECT_TRUE(assistant->isVisible());
    delete assistant;
}
