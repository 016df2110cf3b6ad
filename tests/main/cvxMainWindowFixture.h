#pragma once

#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "Window1.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFakeAppServices.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWindow1Start.h"

#include <QImage>

#include <gtest/gtest.h>

// Serves the main window's side of the application as the application does: the side panel's
// searches, saved films and the list's look go to *window while there is one, which other windows
// stand over.
inline void forwardToMainWindow(cvxTest::FakeAppServices& app, Window1* const& window)
{
    app.sideSearches = [&window] {
        return window ? window->SideSearches() : cvxSideSearches{};
    };
    app.filmSaved = [&window](const cvxDBRecord& film, bool added) {
        if (window)
            window->FilmEnregistre(film, added);
    };
    app.mainWindow = window;
    app.listLook = [&window]() -> std::optional<cvxAppServices::FilmListLook> {
        if (!window)
            return std::nullopt;
        return window->ApparenceListe();
    };
    app.listSettingsSaved = [&window] {
        if (window)
            window->ReglagesListeEnregistres();
    };
}

// The main window, not yet shown, over the default profile "Films" (no keys of its own) and a new
// film database connected as the open one, in English. A fixture shows it as its tests need.
class cvxMainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(cvxWindow1Parts::startSettings());
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxSettingsTable()));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        file = cvxDatabaseTest::newFilmDatabase();
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        cvxWindow1Parts::openAsCurrent(db);
        window = Window1::instance();
        window->InitialiseLBListe();
        forwardToMainWindow(app, window);
    }

    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
        Commun::gPreferencesIncorrectes = false;
    }

    QString file;
    cvxDatabase db;
    Window1* window = nullptr;
    cvxTest::FakeAppServices app;
};
