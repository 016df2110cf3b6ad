#pragma once

#include "cvxAppServices.h"
#include "cvxClock.h"
#include "cvxError.h"
#include "cvxInstanceLock.h"
#include "cvxLancement.h"
#include "cvxProfileDatabase.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class Window1;
class cvxDatabase;
class cvxDownloadJob;
class cvxVersionCheck;

// The application object: it lives for the whole run, takes the single-instance lock, prepares
// the settings, the list settings and the program-wide database, opens the main window and puts it
// in front of the default profile's database, then runs the launch's checks. It is made once the
// QApplication exists. Windows below it in the build reach it through the cvxAppServices it
// registers.
class App : public QObject, public cvxLancement, public cvxAppServices
{
    Q_OBJECT

public:
    // The clock gives "now" for the backup reminder.
    explicit App(cvxClock clock = {});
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

    [[nodiscard]] Window1* mainWindow() const;
    [[nodiscard]] cvxVersionCheck* versionCheck() const { return m_versionCheck; }

    void Event_Open();
    void Event_Close() {}
    void Event_AppearanceChanged();
    // Reads the settings file and opens the profile given (made the default once it has opened) or,
    // given none, the default; on a first run, the set-up assistant. offrirMigration offers to move
    // external databases into the data folder (at launch only).
    void AffectePreferences(bool offrirMigration, const QString& profil);
    // Opens the default profile in the main window.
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

    // What the windows ask of the application.
    void OpenPreferences(QWidget* parent, PreferencesPage page) override;
    void ApplyPreferences(bool offerMigration, const QString& profile) override
    {
        AffectePreferences(offerMigration, profile);
    }
    void OpenProfile(const QString& profile) override { OuvrirProfil(profile); }
    [[nodiscard]] QList<qint64> PosterSizes() const override { return posterSize; }
    [[nodiscard]] cvxSideSearches SideSearches() const override;
    void FilmSaved(const cvxDBRecord& film, bool added) override;
    [[nodiscard]] QWidget* MainWindow() const override;
    [[nodiscard]] std::optional<FilmListLook> ListLook() const override;
    void ListSettingsSaved() override;
    [[nodiscard]] VersionNews LastVersionNews() const override { return m_versionNews; }
    void SetVersionNews(const VersionNews& news) override { m_versionNews = news; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the main window does as it opens.
    void OuvrirFenetrePrincipale();
    // Opens that profile in the main window, and makes it the default once it has opened.
    void OuvrirProfil(const QString& profil);
    // At launch, once the list is filled: the scripts check, then the window shown and the
    // splash closed.
    void MontrerFenetrePrincipale();
    // The database could not be opened: tell it, and leave the main window without a database.
    void EchecConnexion(const cvxError& error);
    // A later profile, chosen while another is open, could not be opened: tell it, and leave the
    // window and the default profile on the one open before; without it, on none.
    void EchecChangementProfil(const cvxError& error);
    void watchTerminationSignals();

    cvxClock m_clock;
    std::unique_ptr<cvxDatabase> m_database;
    // The profile the main window shows, and where its database lies; empty while none is open.
    QString m_profilOuvert;
    cvxProfileDatabase m_baseOuverte;
    QPointer<Window1> m_mainWindow;
    cvxDownloadJob* m_catalogueJob = nullptr;
    cvxVersionCheck* m_versionCheck = nullptr;
    // What the last look for a newer version found, at launch or from the Help menu.
    VersionNews m_versionNews;
};
