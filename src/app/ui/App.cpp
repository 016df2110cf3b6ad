#include "App.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "CommunUI.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPrefsListe.h"
#include "WAbout.h"
#include "WBackup.h"
#include "WGestionScripts.h"
#include "WMigrationSandbox.h"
#include "WNouvelleVersion.h"
#include "WPrefs3.h"
#include "WPrefs_Assistant.h"
#include "WUpdateDatabase.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxAboutMenus.h"
#include "cvxBackupReminder.h"
#include "cvxBuiltInSearches.h"
#include "cvxBusyWait.h"
#include "cvxDBRecord.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxDownloadJob.h"
#include "cvxFilmTransfer.h"
#include "cvxKeyboardFocus.h"
#include "cvxMigration.h"
#include "cvxPictures.h"
#include "cvxProfileDatabase.h"
#include "cvxRunGuard.h"
#include "cvxScriptCatalogue.h"
#include "cvxSearchButton.h"
#include "cvxStartupRules.h"
#include "cvxUpdateServer.h"
#include "cvxVersionCheck.h"
#include "lsAbout.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcApp, "cvx.app", QtInfoMsg)

namespace {

int g_signalFds[2] = {-1, -1};
bool g_terminating = false;
App* g_app = nullptr;

// A start-up caught in one of Qt's own waits (a thread of Qt's that can't start or never
// answers) doesn't get back to an event loop to take a termination request. A request that
// neither an event loop took nor start-up moved on from in that time ends the program as the
// signal's default action would.
constexpr unsigned kTerminationGraceSeconds = 10;
volatile sig_atomic_t g_requestTaken = 0;
volatile sig_atomic_t g_startupProgress = 0;
volatile sig_atomic_t g_progressSeen = 0;
volatile sig_atomic_t g_graceArmed = 0;

void onGraceOver(int)
{
    if (g_requestTaken)
        return;
    if (g_startupProgress != g_progressSeen) {
        g_progressSeen = g_startupProgress;
        alarm(kTerminationGraceSeconds);
        return;
    }
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    raise(SIGTERM);
}

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &c, 1);
    if (!g_graceArmed) {
        g_graceArmed = 1;
        g_progressSeen = g_startupProgress;
        alarm(kTerminationGraceSeconds);
    }
}

QVariant global(const char* key)
{
    return MPref2::PreferencesGetGlobalValue(QLatin1String(key));
}

bool afficherSorties()
{
    return MPref2::AsBoolean(
        MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/afficher_sorties")));
}

} // namespace

App::App(cvxClock clock)
    : m_clock(std::move(clock))
{
    g_app = this;
    QCoreApplication::setApplicationName(QStringLiteral("Cinovaxel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Cinovaxel"));
    QCoreApplication::setApplicationVersion(cvxUpdateServer::ProgramShortVersion());
    qApp->installEventFilter(this);
    cvxAppServices::Register(this);
    cvxKeyboardFocus::Install();
}

App::~App()
{
    if (m_mainWindow)
        m_mainWindow->setLancement(nullptr);
    delete m_mainWindow;
    WAbout::closeInstance();
    if (Commun::currentDB == m_database.get())
        Commun::currentDB = nullptr;
    if (g_app == this) {
        cvxAppServices::Register(nullptr);
        g_app = nullptr;
    }
}

void App::prepare()
{
    // The detail view's web engine shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The detail view is a plain page: drawn in software it needs no OpenGL driver, whose own
    // renderer kept some 70 MB resident in the program, more than the list of 50,000 films. A
    // choice of the user's in the environment stays. Told through the environment, the choice
    // needs no Qt Quick in the program: the web view's module brings it when the view opens.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        qputenv("QT_QUICK_BACKEND", "software");
    }
}

void App::OpenPreferences(QWidget* parent, PreferencesPage page)
{
    WPrefs3::Afficher(parent, int(page));
}

cvxSideSearches App::SideSearches() const
{
    return m_mainWindow ? m_mainWindow->SideSearches() : cvxSideSearches{};
}

void App::FilmSaved(const cvxDBRecord& film, bool added)
{
    if (m_mainWindow)
        m_mainWindow->FilmEnregistre(film, added);
}

App* App::instance()
{
    return g_app;
}

Window1* App::mainWindow() const
{
    return m_mainWindow;
}

QWidget* App::MainWindow() const
{
    return m_mainWindow;
}

std::optional<cvxAppServices::FilmListLook> App::ListLook() const
{
    if (!m_mainWindow)
        return std::nullopt;
    return m_mainWindow->ApparenceListe();
}

void App::ListSettingsSaved()
{
    if (m_mainWindow)
        m_mainWindow->ReglagesListeEnregistres();
}

// The start-up's steps, in order, before the event loop runs: docs/decisions/startup-steps.md.
bool App::start()
{
    watchTerminationSignals();
    Event_Open();
    if (Commun::gForceQuitAtLaunch || g_terminating)
        return false;
    OuvrirFenetrePrincipale();
    return !Commun::gForceQuitAtLaunch && !g_terminating;
}

void App::Event_Open()
{
    Commun::gForceQuitAtLaunch = false;
    // A lock that can't be had for want of the data folder is left to the folder's own error below.
    if (!InnoSetupMutex1.tryLock(MPref2::PreferencesFolderOf()) && InnoSetupMutex1.heldByAnother()) {
        qCInfo(lcApp) << "another instance is running";
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Cinovaxel"),
                        QString::fromLatin1(cvxStartupRules::kFonctionneDeja), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("FonctionneDeja"));
        box.exec();
        Commun::gForceQuitAtLaunch = true;
        return;
    }

    // Painted before anything else is made: the rest of the start-up runs without the event loop.
    WAbout::instance()->showPainted();
    LancementAbout = true;

    Commun::gPreferencesIncorrectes = false;
    if (const cvxError error = MPref2::PreferencesInit(cvxPictures::logo_cinovaxel_2013_export().toImage())) {
        // Nothing can be kept without the data folder: the program ends here.
        WAbout::closeInstance();
        LancementAbout = false;
        MErreurs::Afficher(error);
        Commun::gForceQuitAtLaunch = true;
        return;
    }

    MPrefsListe::PrefsListeInit();
    QList<cvxError> listErrors;
    (void)MPrefsListe::PrefsListeLoadAtStartup(&listErrors);
    for (const cvxError& error : listErrors)
        MErreurs::Afficher(error);

    m_database = std::make_unique<cvxDatabase>();
    m_database->SetTempFolder(MPref2::PreferencesGetTemporaryFolder());
    Commun::currentDB = m_database.get();

    posterSize = cvxStartupRules::PosterSizes();
}

void App::OuvrirFenetrePrincipale()
{
    m_mainWindow = Window1::instance();
    Window1* w = m_mainWindow;
    w->NouvelEnregistrementCourant();
    w->setLancement(this);
    cvxAboutMenus::AddMenuHandlers(w);
    w->Event_Open();
}

void App::AffectePreferences(bool offrirMigration, const QString& profil)
{
    cvxError error;
    if (MPref2::PreferencesRead(&error)) {
        if (offrirMigration)
            VerifierSandbox();
        if (profil.isEmpty())
            InitialiserFenetrePrincipale();
        else
            OuvrirProfil(profil);
        return;
    }

    Window1* w = Window1::instance();
    if (LancementAbout) {
        w->show();
        WAbout::closeInstance();
        LancementAbout = false;
    }
    // A settings file that can't be used has been moved aside: say so, and where, before the
    // assistant writes a new one.
    if (!error.message.isEmpty())
        MErreurs::Afficher(error);
    // One that could not be moved aside is never written over: no assistant then.
    const bool illisibleEnPlace =
        !error.message.isEmpty() &&
        QFileInfo::exists(
            QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QLatin1String(MPref2::kNomFichierPreferences)));
    if (!illisibleEnPlace) {
        // Kept above the main window, which is already shown: a window manager stacks a modal
        // dialog over its parent only.
        WPrefs_Assistant* assistant = WPrefs_Assistant::instance();
        if (!assistant->parentWidget())
            assistant->setParent(w, assistant->windowFlags() | Qt::Dialog);
        assistant->exec();
        if (Commun::gAssistantTermine) {
            InitialiserFenetrePrincipale();
            return;
        }
    }
    Commun::AlertBox(lsApp::kPasDeProfil(), w);
    w->setWindowTitle(w->windowTitle() + QLatin1Char(' ') + lsApp::kPasDeProfilTitre());
    w->AfficherProfil({});
    Commun::gPreferencesIncorrectes = true;
}

void App::VerifierSandbox()
{
    if (MPref2::AsBoolean(global("migration_interne_ok")))
        return;
    bool offer = false;
    for (const QString& profil : MPref2::PreferencesGetProfilList())
        offer = cvxMigration::IsExternalSQLiteProfile(profil) || offer;
    if (offer)
        WMigrationSandbox::Afficher(nullptr);
}

void App::InitialiserFenetrePrincipale()
{
    OuvrirProfil(MPref2::AsText(global(MPref2::kProfilDefaut)));
}

void App::OuvrirProfil(const QString& profil)
{
    // The run going writes through the open connection: no switch under it.
    if (cvxRunGuard::Going()) {
        qCInfo(lcApp) << "profile not switched while a run goes:" << profil;
        return;
    }
    Window1* w = Window1::instance();
    const QString titleBase = cvxStartupRules::TitleBase();
    const cvxProfileDatabase profile = cvxProfileDatabase::FromPreferences(profil);

    // While a profile is open, the one chosen is tried on a connection of its own first: one that
    // can't be opened leaves the window as it is. The try waits as a run does (a file another
    // program holds, a server that does not answer): its wait window paints, and its Stop ends
    // the wait, told as any failure to open.
    if (!m_profilOuvert.isEmpty() && !Commun::gPreferencesIncorrectes) {
        // It waits once, as a run does, even for a server silent before: its window offers Stop.
        cvxBusyWait::ForgetHeld();
        cvxDatabase essai;
        essai.SetTempFolder(MPref2::PreferencesGetTemporaryFolder());
        WWaitUpdate* wait = WWaitUpdate::instance(w);
        wait->Init(0, lsAbout::kOuvertureDeLaBase(), 0, profil);
        wait->ProposerArret();
        const cvxDatabase::ErrorCodes tried = profile.Connect(essai);
        wait->Release();
        if (tried == cvxDatabase::DBOpenError) {
            qCInfo(lcApp) << "profile not opened:" << essai.errorCode() << essai.errorMessage();
            EchecChangementProfil(
                cvxStartupRules::ConnectionFailure(profile, essai.LastError(), essai.StoppedByUser()));
            return;
        }
    }

    w->InitialiseLBListe();
    cvxDatabase::ErrorCodes answer = profile.Connect(*m_database);
    // A database of the old format gets its new columns before anything works on it.
    if (answer == cvxDatabase::DBOldFormat) {
        const cvxError upgrade = m_database->UpdateDBSchema();
        if (upgrade) {
            EchecConnexion(upgrade);
            return;
        }
        answer = profile.Connect(*m_database);
    }
    if (answer == cvxDatabase::DBOpenError) {
        qCInfo(lcApp) << "database not opened:" << m_database->errorCode() << m_database->errorMessage();
        EchecConnexion(
            cvxStartupRules::ConnectionFailure(profile, m_database->LastError(), m_database->StoppedByUser()));
        return;
    }
    if (answer == cvxDatabase::DBIntegrityError) {
        if (!w->isVisible())
            w->show();
        WUpdateDatabase::Afficher(w);
    }
    // Open from here on: the list and the counters read it.
    Commun::gPreferencesIncorrectes = false;
    if (MPref2::AsText(global(MPref2::kProfilDefaut)) != profil) {
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), profil);
        cvxError written;
        if (!MPref2::PreferencesWrite(&written))
            MErreurs::Afficher(written);
    }

    // Moves out of this profile that a crash cut short are finished before its films are listed.
    const cvxFilmTransfer::CutMoves cut =
        cvxFilmTransfer::FinishCutMoves(*m_database, profile, MPref2::PreferencesGetTemporaryFolder());
    if (const cvxError told = cut.Message())
        MErreurs::Afficher(told);

    // Its title, the side panel's searches and the list are in place before the window shows and
    // paints; the counters come just after.
    w->setWindowTitle(cvxStartupRules::WindowTitle(titleBase, profil, profile) + cvxStartupRules::DevelopmentSuffix());
    w->AfficherProfil(profil);
    w->NouvelEnregistrementCourant();
    w->SelectionnerLibrarie(1);
    const bool sortis = afficherSorties();
    for (int row = 1; row <= 3; ++row) {
        if (const auto search = w->LibrarieSearch(row))
            search->SetIncludeOut(sortis);
    }
    w->RemplacerRechercheLibrarie(
        4, std::make_shared<cvxDBSearch>(cvxBuiltInSearches::DerniersAjouts(m_database->lastID)));
    const std::shared_ptr<cvxDBSearch> tousMesFilms = w->LibrarieSearch(1);
    const cvxDBSearch tous = tousMesFilms ? *tousMesFilms : cvxBuiltInSearches::TousMesFilms(sortis);
    const bool lancement = LancementAbout;
    if (lancement) {
        w->RemplirListe(&tous, false, false); // its progress in the splash
    } else if (!w->LBListeMiseAJour(tous) && !m_profilOuvert.isEmpty() && m_profilOuvert != profil) {
        // A profile whose films can't be listed (told by the read) is a switch that failed: the
        // window goes back, whole, to the profile open before, as for one that can't be opened.
        qCInfo(lcApp) << "profile's list not read, back to the profile before:" << profil;
        // Opened as at a start, with no try of its own: the window already names the chosen one, so
        // a profile before that no longer opens leaves it on none.
        Commun::gPreferencesIncorrectes = true;
        OuvrirProfil(m_profilOuvert);
        return;
    }

    w->OublierAffiche();
    m_profilOuvert = profil;
    m_baseOuverte = profile;
    qCInfo(lcApp).noquote() << "database open:" << (profile.isSQLite() ? profile.filename : profile.base);
    if (lancement)
        MontrerFenetrePrincipale();
    w->MaJCompteurs();
    // The reminder and the news come over a window whose counters are filled.
    if (lancement) {
        VerifierBackup();
        VerifierVersion();
    }
}

void App::SplashOuvertureBase(qint64 films)
{
    WAbout::instance()->setProgressStep(lsAbout::kOuvertureDeLaBase(), films);
}

void App::SplashProgression(qint64 films)
{
    g_startupProgress = g_startupProgress + 1;
    WAbout::instance()->setProgressValue(films);
}

void App::MontrerFenetrePrincipale()
{
    if (MPref2::AsBoolean(global("verifier_version_scripts"))) {
        WAbout::instance()->setStep(lsRechercheInternet::kVerificationDesScripts(), true);
        if (VerifierScripts())
            WGestionScripts::instance()->exec();
    }
    // Filled, it paints itself as it comes on screen, still under the splash.
    Commun::MontrerPeinte(Window1::instance());
    WAbout::closeInstance();
    LancementAbout = false;
}

void App::EchecConnexion(const cvxError& error)
{
    Window1* w = Window1::instance();
    MErreurs::Afficher(error);
    // Nothing of the profile stays in the window: no film, no count, no name.
    Commun::gPreferencesIncorrectes = true;
    m_database->Disconnect();
    if (!m_profilOuvert.isEmpty()) {
        w->InitialiseLBListe();
        w->setWindowTitle(cvxStartupRules::TitleBase() + cvxStartupRules::DevelopmentSuffix());
    }
    m_profilOuvert.clear();
    m_baseOuverte = {};
    w->AfficherProfil({});
    if (LancementAbout) {
        w->SwitcherModeListe(false);
        Commun::MontrerPeinte(w);
        WAbout::closeInstance();
        LancementAbout = false;
    }
    w->MaJCompteurs();
}

void App::EchecChangementProfil(const cvxError& error)
{
    // The profile open before may have been taken out or moved meanwhile: then the window can't
    // stay on it.
    if (!cvxProfileDatabase::FromPreferences(m_profilOuvert).SameConnection(m_baseOuverte)) {
        EchecConnexion(error);
        return;
    }
    Window1* w = Window1::instance();
    // Settings written with the failed profile as the default name the open one again before the
    // message waits for the user: a program ended meanwhile starts on a profile that opens.
    cvxError written;
    if (MPref2::AsText(global(MPref2::kProfilDefaut)) != m_profilOuvert) {
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), m_profilOuvert);
        (void)MPref2::PreferencesWrite(&written);
    }
    MErreurs::Afficher(error);
    MErreurs::Afficher(written);
    w->AfficherProfil(m_profilOuvert);
}

bool App::VerifierScripts()
{
    if (!MPref2::PreferencesIsPrefsFileOK())
        return false;
    const QString catalogue =
        MPref2::PreferencesGetCacheFolder() + QLatin1Char('/') + QLatin1String(cvxUpdateServer::kCatalogueLocal);
    const QList<cvxScriptProposal> proposals =
        cvxScriptCatalogue::Compare(catalogue, MPref2::PreferencesGetScriptFolder());
    for (const cvxScriptProposal& proposal : proposals)
        WGestionScripts::instance()->AddProposal(proposal);
    LanceVerificationScripts();
    return !proposals.isEmpty();
}

void App::LanceVerificationScripts()
{
    if (!m_catalogueJob) {
        m_catalogueJob = new cvxDownloadJob(this);
        m_catalogueJob->setKind(cvxHttpGuard::Kind::Catalogue);
    }
    const cvxUpdateServer::Settings settings = cvxUpdateServer::FromPreferences();
    m_catalogueJob->start(cvxUpdateServer::Request(settings, QLatin1String(cvxUpdateServer::kCatalogueDistant)),
                          cvxUpdateServer::Proxy(settings),
                          MPref2::PreferencesGetCacheFolder() + QLatin1Char('/') +
                              QLatin1String(cvxUpdateServer::kCatalogueLocal));
}

void App::VerifierBackup()
{
    const bool due = cvxBackupReminder::IsBackupDue(MPref2::AsBoolean(global("sauvegarde_auto")),
                                                    MPref2::AsText(global("derniere_sauvegarde")),
                                                    MPref2::AsText(global("sauvegarde_frequence")), m_clock.now());
    if (!due)
        return;
    WBackup::Afficher(Window1::instance());
}

void App::VerifierVersion()
{
    if (!MPref2::AsBoolean(global("verifier_version")))
        return;
    if (!m_versionCheck) {
        m_versionCheck = new cvxVersionCheck(this);
        connect(m_versionCheck, &cvxVersionCheck::finished, this, [this](cvxVersionCheck::Outcome outcome) {
            if (!m_mainWindow)
                return;
            m_versionNews = {m_versionCheck->VersionAffiche, m_versionCheck->VersionDisponible,
                             m_versionCheck->VersionInfoHTML};
            // An answer that comes during a run is told once the run is over: until then the
            // run owns the program.
            cvxRunGuard::AfterRun(this, [this, outcome] {
                if (!m_mainWindow)
                    return;
                if (outcome == cvxVersionCheck::Outcome::Incorrect) {
                    MErreurs::AfficherErreur(0, lsPrincipal::kFichierDeVerificationDeVersionIncorrect(),
                                             Commun::LibelleDynamique(lsCommuns::kNeSemblePasEtreUnFichierCinovaxel(),
                                                                      QLatin1String(cvxUpdateServer::kVersionLocal)) +
                                                 QLatin1Char(' ') + lsCommuns::kFichierAbsentOuEndommage());
                } else if (outcome == cvxVersionCheck::Outcome::Newer) {
                    WNouvelleVersion::instance()->ShowVersion(m_versionNews.VersionDisponible,
                                                              m_versionNews.VersionInfoHTML);
                    WNouvelleVersion::instance()->show();
                }
            });
        });
    }
    m_versionCheck->start(cvxUpdateServer::FromPreferences(), MPref2::PreferencesGetTemporaryFolder());
}

void App::Event_AppearanceChanged()
{
    if (m_mainWindow)
        m_mainWindow->AfficherDetail();
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        Event_AppearanceChanged();
    return QObject::eventFilter(watched, event);
}

// A terminal's Ctrl+C or a session's SIGTERM ends the program through the event loop, so that
// windows close and files are written as on a normal quit.
void App::watchTerminationSignals()
{
    if (g_signalFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &c, 1);
        g_requestTaken = 1;
        const bool again = std::exchange(g_terminating, true);
        const auto end = [] {
            // A request that comes while start-up waits in a dialog closes that one and every later one.
            auto* closer = new QTimer(qApp);
            QObject::connect(closer, &QTimer::timeout, qApp, [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->done(QDialog::Rejected);
                else if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
            closer->start(20);
            QApplication::closeAllWindows();
            // quit() is refused while a window stays open (the error window has no close), and one
            // closed afterwards left the program running without a window: the request ends the
            // event loops whatever is open.
            QCoreApplication::exit(0);
        };
        // A wait outside a run is stopped as the Quit key stops it, so that the windows close as
        // at a quit (their places and the list's settings written) once the command has unwound:
        // the loops ended from inside the wait left them unwritten. A request again ends at once.
        if (again || !cvxRunGuard::QuitEndsAWait(end))
            end();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sa.sa_handler = onGraceOver;
    sigaction(SIGALRM, &sa, nullptr);
}
