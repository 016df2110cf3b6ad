#include "cvxAppServices.h"

#include "cvxSearchButton.h"

#include <QDebug>

namespace {

// Stands in while no application is registered: a window used alone keeps working, and the
// log names what it asked for in vain.
class NoServices final : public cvxAppServices
{
public:
    void OpenPreferences(QWidget*, PreferencesPage page) override
    {
        qWarning("No application: the preferences (page %d) were not opened", int(page));
    }
    void ApplyPreferences(bool, const QString&) override { qWarning("No application: the settings were not applied"); }
    void OpenProfile(const QString&) override { qWarning("No application: the profile was not opened"); }
    QList<qint64> PosterSizes() const override { return {}; }
    cvxSideSearches SideSearches() const override { return {}; }
    void FilmSaved(const cvxDBRecord&, bool) override { qWarning("No application: a saved film was not listed"); }
    QWidget* MainWindow() const override { return nullptr; }
    std::optional<FilmListLook> ListLook() const override { return std::nullopt; }
    void ListSettingsSaved() override {}
    // Kept here, so that the version check's window used alone still tells its own caller.
    VersionNews LastVersionNews() const override { return mNews; }
    void SetVersionNews(const VersionNews& news) override { mNews = news; }

private:
    VersionNews mNews;
};

NoServices gNone;
cvxAppServices* gServices = nullptr;

} // namespace

void cvxAppServices::Register(cvxAppServices* services)
{
    gServices = services;
}

bool cvxAppServices::Registered()
{
    return gServices != nullptr;
}

cvxAppServices& Services()
{
    return gServices ? *gServices : gNone;
}
