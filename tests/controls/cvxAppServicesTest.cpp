#include "cvxAppServices.h"
#include "cvxDBRecord.h"
#include "cvxFakeAppServices.h"
#include "cvxSearchButton.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList gLogged;

void note(QtMsgType, const QMessageLogContext&, const QString& message)
{
    gLogged << message;
}

} // namespace

// A window used alone (no application registered) is not left calling into nothing silently:
// each request does nothing and the log says what was asked.
TEST(AppServices, WithoutAnApplicationEachRequestIsLoggedAndIgnored)
{
    ASSERT_FALSE(cvxAppServices::Registered());
    gLogged.clear();
    const QtMessageHandler before = qInstallMessageHandler(note);
    Services().OpenPreferences(nullptr, cvxAppServices::PreferencesPage::Scripts);
    Services().ApplyPreferences(true, {});
    Services().FilmSaved(cvxDBRecord(), true);
    const cvxSideSearches searches = Services().SideSearches();
    const QList<qint64> sizes = Services().PosterSizes();
    qInstallMessageHandler(before);

    EXPECT_EQ(gLogged, (QStringList{"No application: the preferences (page 3) were not opened",
                                    "No application: the settings were not applied",
                                    "No application: a saved film was not listed"}));
    EXPECT_TRUE(searches.entries.isEmpty());
    EXPECT_EQ(searches.selectedRow, -1);
    EXPECT_TRUE(sizes.isEmpty());
}

// Registration lasts as long as the services: a window never reaches one that is gone.
TEST(AppServices, TheRegisteredServicesAnswerWhileTheyLive)
{
    {
        cvxTest::FakeAppServices app;
        app.posterSizes = {150, 300};
        EXPECT_TRUE(cvxAppServices::Registered());
        EXPECT_EQ(&Services(), static_cast<cvxAppServices*>(&app));
        EXPECT_EQ(Services().PosterSizes(), (QList<qint64>{150, 300}));
        Services().ApplyPreferences(false, {});
        EXPECT_EQ(app.applied, QList<bool>{false});
    }
    EXPECT_FALSE(cvxAppServices::Registered());
    EXPECT_TRUE(Services().PosterSizes().isEmpty());
}
