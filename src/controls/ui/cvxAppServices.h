#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;
class cvxDBRecord;
struct cvxSideSearches;

// What windows ask of the application above them in the build: the preferences window, applying
// the settings, opening a profile, the poster sizes, the main window, its side-panel searches and
// its film list, and what the last look for a newer version found. The application object
// registers itself once at start-up; tests register a fake. This is the one way up: windows reach
// nothing above them another way (menu commands go through the menu bar). Why:
// docs/decisions/one-way-up.md.
class cvxAppServices
{
public:
    // Pages the preferences window opens on.
    enum class PreferencesPage
    {
        Whole = 0,
        ListSettings = 2,
        Scripts = 3,
        CoverTemplates = 4,
        SiteThemes = 5
    };

    // The film list's look as the user left it.
    struct FilmListLook
    {
        QFont font;
        QList<int> columnWidths;
    };

    // What the last look for a newer version found.
    struct VersionNews
    {
        bool VersionAffiche = false; // a newer version is there to be shown
        QString VersionDisponible;
        QString VersionInfoHTML;
    };

    virtual ~cvxAppServices() = default;

    // Shows the preferences window modally on a page.
    virtual void OpenPreferences(QWidget* parent, PreferencesPage page) = 0;
    // Reads the settings file again and puts the main window in front of the profile given, as
    // OpenProfile does, or, given none, of the default; offerMigration (at launch) offers to move
    // external databases into the data folder.
    virtual void ApplyPreferences(bool offerMigration, const QString& profile) = 0;
    // Puts the main window in front of that profile, tried first; the settings file names it the
    // default only once it has opened.
    virtual void OpenProfile(const QString& profile) = 0;
    // Poster widths offered for the published site, in pixels.
    [[nodiscard]] virtual QList<qint64> PosterSizes() const = 0;
    // The side panel's searches, for the windows that take a search as their source.
    [[nodiscard]] virtual cvxSideSearches SideSearches() const = 0;
    // The edit window saved a film (added or changed): the list and counters follow.
    virtual void FilmSaved(const cvxDBRecord& film, bool added) = 0;
    // The main window, once it is made; windows of the whole program stand over it.
    [[nodiscard]] virtual QWidget* MainWindow() const = 0;
    // The main window's film list as it looks now; none without a main window.
    [[nodiscard]] virtual std::optional<FilmListLook> ListLook() const = 0;
    // The list settings were saved: the main window makes its list's columns again and refills it.
    virtual void ListSettingsSaved() = 0;
    [[nodiscard]] virtual VersionNews LastVersionNews() const = 0;
    virtual void SetVersionNews(const VersionNews& news) = 0;

    // Makes services the ones every window reaches (not owned); null takes them back.
    static void Register(cvxAppServices* services);
    // False for a window used alone, as in a test without an application.
    [[nodiscard]] static bool Registered();
};

// The registered services. With none, each call does nothing but say so in the log.
[[nodiscard]] cvxAppServices& Services();
