#pragma once

#include "../database/cvxDatabaseTestSupport.h"
#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "Window1.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"

#include <QImage>

#include <gtest/gtest.h>

// The main window, not yet shown, over the default profile "Films" (no keys of its own) and a new
// film database connected as the open one, in English. A fixture shows it as its tests need.
class cvxMainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_FALSE(cvxTest::startPreferences().has_value());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxSettingsTable()));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        file = cvxDatabaseTest::newFilmDatabase();
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        Commun::currentDB = &db;
        Commun::gPreferencesIncorrectes = false;
        window = Window1::instance();
        window->InitialiseLBListe();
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
};
