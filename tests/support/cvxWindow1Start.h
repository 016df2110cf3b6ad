#pragma once

#include "CommunGlobals.h"
#include "MPrefsListe.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxStartPreferences.h"
#include "cvxTexts.h"
#include "cvxWindow1Parts.h"

#include <gtest/gtest.h>

// The steps a main window test starts with, as the application's start-up takes them.
namespace cvxWindow1Parts {

// The preferences and the list's settings afresh, the interface in English. Under
// ASSERT_NO_FATAL_FAILURE, or as SetUp's first step.
inline void startSettings()
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    MPrefsListe::PrefsListeInit();
    ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
}

// db as the program's open database, over settings taken as sound.
inline void openAsCurrent(cvxDatabase& db)
{
    Commun::currentDB = &db;
    Commun::gPreferencesIncorrectes = false;
}

// The side panel's all-films row selected and listed, the counters written.
inline void listAllFilms(Window1* window)
{
    LBLibrarie(window)->selectRow(1);
    window->LBListeMiseAJour(*window->LibrarieSearch(1));
    window->MaJCompteurs();
}

} // namespace cvxWindow1Parts
