/*
 * Sets up a preferences store for a test: initStore makes the store with a small generated logo,
 * then addProfil adds the profiles the test needs. Their ASSERT macros leave only the helper, so
 * the test itself goes on after a failure.
 */
#pragma once

#include "MPref2.h"
#include "cvxQStringPrinter.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"

#include <QImage>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>

namespace cvxSettingsTest {

inline QImage smallLogo()
{
    QImage logo(4, 2, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    logo.fill(Qt::darkGreen);
    return logo;
}

// A fresh store and data folder tree in the test's own config folder.
inline void initStore()
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    const auto error = MPref2::PreferencesInit(smallLogo(), cvxTest::tempPath(QStringLiteral("program/")));
    ASSERT_TRUE(error.isEmpty()) << error.text().toStdString();
}

inline void addProfil(const QString& name, std::initializer_list<std::pair<const char*, QVariant>> values = {})
{
    cvxSettingsTable table;
    for (const auto& [key, value] : values)
        table.insert(QString::fromLatin1(key), value);
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(name, table));
}

} // namespace cvxSettingsTest
