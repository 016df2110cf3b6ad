#pragma once

#include "cvxAppServices.h"
#include "cvxSearchButton.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace cvxTest {

// Stands in for the application while it lives: windows reach it as they would the real one.
// A call whose handler is unset is counted and otherwise ignored.
class FakeAppServices final : public cvxAppServices
{
public:
    FakeAppServices() { Register(this); }
    ~FakeAppServices() override { Register(nullptr); }
    FakeAppServices(const FakeAppServices&) = delete;
    FakeAppServices& operator=(const FakeAppServices&) = delete;

    std::function<void(QWidget* parent, PreferencesPage page)> openPreferences;
    std::function<void(bool offerMigration)> applyPreferences;
    std::function<void(const QString& profile)> openProfile;
    std::function<cvxSideSearches()> sideSearches;
    std::function<void(const cvxDBRecord& film, bool added)> filmSaved;
    std::function<std::optional<FilmListLook>()> listLook;
    std::function<void()> listSettingsSaved;
    QList<qint64> posterSizes;
    QWidget* mainWindow = nullptr;
    VersionNews versionNews;

    // Pages asked for, how many times the settings were applied and on which profile (empty: the
    // default), and the profiles asked for, in order.
    QList<PreferencesPage> pagesOpened;
    QList<bool> applied;
    QStringList profilesApplied;
    QStringList profilesOpened;

    void OpenPreferences(QWidget* parent, PreferencesPage page) override
    {
        pagesOpened.append(page);
        if (openPreferences)
            openPreferences(parent, page);
    }
    void ApplyPreferences(bool offerMigration, const QString& profile) override
    {
        applied.append(offerMigration);
        profilesApplied.append(profile);
        if (applyPreferences)
            applyPreferences(offerMigration);
    }
    void OpenProfile(const QString& profile) override
    {
        profilesOpened.append(profile);
        if (openProfile)
            openProfile(profile);
    }
    QList<qint64> PosterSizes() const override { return posterSizes; }
    cvxSideSearches SideSearches() const override { return sideSearches ? sideSearches() : cvxSideSearches{}; }
    void FilmSaved(const cvxDBRecord& film, bool added) override
    {
        if (filmSaved)
            filmSaved(film, added);
    }
    QWidget* MainWindow() const override { return mainWindow; }
    std::optional<FilmListLook> ListLook() const override { return listLook ? listLook() : std::nullopt; }
    void ListSettingsSaved() override
    {
        if (listSettingsSaved)
            listSettingsSaved();
    }
    VersionNews LastVersionNews() const override { return versionNews; }
    void SetVersionNews(const VersionNews& news) override { versionNews = news; }
};

} // namespace cvxTest
