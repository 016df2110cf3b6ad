#pragma once

#include "CommunGlobals.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxTestEnvironment.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace cvxTest {

// The default profile "Films" over a new SQLite database that a script fills, connected as the
// open database until the object goes. Windows over a profile start from it.
class FilmsProfile
{
public:
    using Settings = QList<QPair<QString, QVariant>>;

    FilmsProfile() = default;
    FilmsProfile(const FilmsProfile&) = delete;
    FilmsProfile& operator=(const FilmsProfile&) = delete;
    // The open database is cleared even when a test made another one current.
    ~FilmsProfile()
    {
        Commun::currentDB = nullptr;
        if (m_added)
            MPref2::PreferencesRemoveProfilTable(QStringLiteral("Films"));
    }

    // Dates are day first; settings adds or replaces profile keys. Call it through
    // ASSERT_NO_FATAL_FAILURE.
    void open(const char* filmsSql, const Settings& settings = {})
    {
        file = tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        int exit = -1;
        sqliteShell(file, QString::fromUtf8(filmsSql), &exit);
        ASSERT_EQ(exit, 0);

        cvxSettingsTable table;
        table.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        table.insert(QStringLiteral("database/filename"), file);
        table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
        for (const auto& [key, value] : settings)
            table.insert(key, value);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), table));
        m_added = true;
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));

        database = std::make_unique<cvxDatabase>();
        ASSERT_EQ(database->ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        Commun::currentDB = database.get();
    }

    QString file;
    std::unique_ptr<cvxDatabase> database;

private:
    bool m_added = false;
};

} // namespace cvxTest
