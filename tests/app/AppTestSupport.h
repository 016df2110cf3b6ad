/*
 * Prepares a test's data folder and answers the dialogs that come up while a test runs. The
 * settings and the film database are written under the same folder, on disk, so both must be in
 * place before the code that reads them starts. The dialog answerer works by polling from a timer,
 * so it acts only while an event loop runs in its thread, a modal dialog's own loop included.
 */
#pragma once

#include "cvxDatabase.h"
#include "cvxTestEnvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace cvxAppTest {

inline QString dataFolder()
{
    return cvxTest::configDir() + QStringLiteral("/Cinovaxel_prefs");
}

// The settings file of the fixture, with its blanks filled.
struct Settings
{
    QString type = QStringLiteral("RealSQL");
    QString file = QStringLiteral("films.data");
    QString place = QStringLiteral("Interne");
    // Taken anew for each Settings constructed, so by default the last backup is just now.
    QString backup = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    bool checkVersion = false;
    bool checkScripts = false;
    bool migrated = true;
    QString server = QStringLiteral("http://127.0.0.1:1");
};

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
// failure.
inline void writeSettings(const Settings& s)
{
    auto flag = [](bool on) {
        return on ? QStringLiteral("OUI") : QStringLiteral("NON");
    };
    // Only the file name is escaped for XML; the other values go in as they stand and must already
    // be valid there.
    QString xml = QString::fromUtf8(cvxTest::readFile(CVX_FIXTURE("Cinovaxel_Preferences.xml")));
    xml.replace(QStringLiteral("%TYPE%"), s.type)
        .replace(QStringLiteral("%FILE%"), s.file.toHtmlEscaped())
        .replace(QStringLiteral("%PLACE%"), s.place)
        .replace(QStringLiteral("%BACKUP%"), s.backup)
        .replace(QStringLiteral("%VERSION%"), flag(s.checkVersion))
        .replace(QStringLiteral("%SCRIPTS%"), flag(s.checkScripts))
        .replace(QStringLiteral("%MIGRATED%"), flag(s.migrated))
        .replace(QStringLiteral("%SERVER%"), s.server);
    ASSERT_TRUE(cvxTest::writeFile(dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml"), xml.toUtf8()));
}

using cvxTest::sqliteShell;

// A film database holding the titles; an internal one by default.
inline QString filmDatabase(const QStringList& titles,
                            const QString& path = dataFolder() + QStringLiteral("/Cinovaxel_databases/films.data"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the path is returned
    // even after a failure.
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    // Titles are put between single quotes unescaped, so they must contain none.
    QString sql;
    for (const QString& title : titles)
        sql += QStringLiteral(
                   "INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) VALUES ('%1', 'NON', 'NON', 'NON');")
                   .arg(title);
    sqliteShell(path, sql);
    return path;
}

// Answers the modal windows that appear, one after the other, and notes each: its object name
// and whether the main window was showing then.
class DialogAnswerer
{
public:
    struct Seen
    {
        QString name;
        bool mainWindowShown = false;
    };

    using Answer = std::function<void(QWidget* dialog)>;

    explicit DialogAnswerer(Answer answer, std::function<bool()> mainWindowShown)
        : m_answer(std::move(answer))
        , m_mainWindowShown(std::move(mainWindowShown))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    [[nodiscard]] const QList<Seen>& seen() const { return m_seen; }
    [[nodiscard]] QStringList names() const
    {
        QStringList names;
        for (const Seen& s : m_seen)
            names.append(s.name);
        return names;
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Forgetting the last dialog lets the same widget count again when it is reopened: shown,
        // closed for a tick, shown again gives two entries.
        if (!modal)
            m_current = nullptr;
        if (!modal || modal == m_current)
            return;
        // Set before the answer runs: if that spins an event loop, poll() comes back here and must
        // not answer the same dialog twice.
        m_current = modal;
        m_seen.append({modal->objectName(), m_mainWindowShown()});
        m_answer(modal);
    }

    Answer m_answer;
    std::function<bool()> m_mainWindowShown;
    QTimer m_timer;
    // Becomes null when the dialog is deleted, so a new one at the same address is still noticed.
    QPointer<QWidget> m_current;
    QList<Seen> m_seen;
};

} // namespace cvxAppTest
