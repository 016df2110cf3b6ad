#pragma once

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "cvxDatabase.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"

#include <QImage>

#include <gtest/gtest.h>

namespace cvxBackupTest {

// cmp's exit code for two files: 0 when they are the same.
inline int cmp(const QString& a, const QString& b)
{
    int exit = -1;
    (void)cvxTest::runProgram(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}, &exit);
    return exit;
}

// A fresh settings store in the test's folder, texts in English.
inline void initStore()
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
}

// A film database made by the program, with some films put in by the sqlite3 shell.
inline QString filmFile(const QString& relative, int films)
{
    const QString path = cvxTest::tempPath(relative);
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    for (int i = 0; i < films; ++i)
        cvxTest::sqliteShell(path, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('F%1');").arg(i));
    return path;
}

// A profile whose database settings are the given ones.
inline void addProfile(const QString& name, const QString& type, const QString& file, const QString& emplacement)
{
    cvxError error;
    ASSERT_TRUE(MPref2::PreferencesCreateProfil(name, QStringLiteral("RealSQL"), {}, &error))
        << error.message.toStdString();
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseType), type, name);
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseFilename), file, name);
    MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseEmplacement), emplacement, name);
}

inline QString profileValue(const char* key, const QString& profil)
{
    return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(key), profil));
}

} // namespace cvxBackupTest
