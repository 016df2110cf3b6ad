#pragma once

#include "MPref2TestSupport.h"
#include "MPrefsListe.h"

// An empty list settings store, English texts and a data folder of the test's own.
class ListSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        cvxSettingsTest::initStore();
        MPrefsListe::PrefsListeInit();
    }
};
