#pragma once

#include "cvxInstanceLock.h"
#include "cvxLancement.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Window1;
class cvxDatabase;
class cvxDownloadJob;
class cvxVersionCheck;

// The application object: it lives for the whole run, takes the single-instance lock, prepares
// the settings, the list settings and the program-wide database, opens the main window and puts it
// in front of the default profile's database, then runs the launch's checks. It is made once the
// QApplication exists. Windows below it in the build reach AffectePreferences and posterSize
// through the Qt meta-object of App::instance().
class App : public QObject, public cvxLancement
{
    Q_OBJECT
    Q_PROPERTY(QList<qint64> posterSize MEMBER posterSize CONSTANT)

public:
    App();
    ~App() override;

    // Settings that must be made before the QApplication exists.
    static void prepare();
    [[nodiscard]] static App* instance();

    // The open event, then the main window's opening; false when the program must end at once.
    [[nodiscard]] bool start();

    // The instance lock, held until the object goes.
    cvxInstanceLock InnoSetupMutex1;
    // True from the splash window's showing until the main window is shown at launch.
    bool LancementAbout = false;
    // Poster widths offered for the published site, in pixels.
    QList<qint64> posterSize;
    // "Now", for the backup reminder.
    std::function<QDateTime()> clock = [] {
        return QDateTime::currentDateTime();
    };

    [[nodiscard]] Window1* mainWindow() const;
    [[nodiscard]] cvxVersionCheck* versionCheck() const { return m_versionCheck; }

    void Event_Open();
    void Event_Close() {}
    void Event_AppearanceChanged();
    // Reads the settings file and opens the default profile; on a first run, the set-up assistant.
    // offrirMigration offers to move external databases into the data folder (at launch only).
    Q_INVOKABLE void AffectePreferences(bool offrirMigration);
    void InitialiserFenetrePrincipale();
    void VerifierSandbox();
    // Compares the installed scripts with the catalogue of the previous start and proposes the
    // changes in the scripts manager; then fetches the catalogue for the next start.
    [[nodiscard]] bool VerifierScripts();
    void LanceVerificationScripts();
    void VerifierBackup();
    // One look for a newer version, when the settings ask for it at launch.
    void VerifierVersion();

    // The start-up's side of the first list fill.
    [[nodiscard]] bool LancementEnCours() const override { return LancementAbout; }
    void SplashOuvertureBase(qint64 films) override;
    void SplashProgression(qint64 films) override;
    void FinLancement() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the main window does as it opens.
    void OuvrirFenetrePrincipale();
    // The database could not be opened: tell it, and leave the main window without a database.
    void EchecConnexion(qint64 code, const QString& title, const QString& detail);
    void watchTerminationSignals();

    std::unique_ptr<cvxDatabase> m_database;
    QPointer<Window1> m_mainWindow;
    cvxDownloadJob* m_catalogueJob = nullptr;
    cvxVersionCheck* m_versionCheck = nullptr;
};
