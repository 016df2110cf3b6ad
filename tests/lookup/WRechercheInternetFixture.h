/*
 * Gives each test a fresh preference store, a SQLite catalogue of two films and a known set of
 * active sources, then opens the lookup window on chosen films. SetUp fills the store and the
 * catalogue first, because the window is created later by ouvrirListe() and works on what it finds
 * there. The window uses the fixture's own database connection, so TearDown deletes it while that
 * connection still exists. Menus are driven by a timer that acts while the click that opened them
 * is still in progress.
 */
#pragma once
// The lookup window over a SQLite profile, shared by the window's test files.
#include "WRechercheInternet.h"

#include "CommunGlobals.h"
#include "MPref2TestSupport.h"
#include "cvxDatabase.h"
#include "cvxFakeBrowser.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// The switches that SetUp turns off before turning on the few it wants, so the active sources
// don't depend on defaults. The array is const, so it has internal linkage and several test files
// can include this header.
const char* const kReglages[] = {
    "scripts_internet/DVDfr",   "scripts_internet/MovieCovers", "scripts_internet/TMDB_Activer",
    "scripts_internet/TMDB_DE", "scripts_internet/TMDB_EN",     "scripts_internet/TMDB_ES",
    "scripts_internet/TMDB_FR", "scripts_internet/TMDB_IT",     "scripts_internet/TMDB_NL",
    "scripts_internet/TMDB_PT", "scripts_internet/TMDB_RU",     "scripts_internet/TMDB_TR",
    "scripts_internet/TMDB_ZH", "scripts_internet/TMDB_HE"};

// A profile over a SQLite file of two films, its stored source "#TMDB_EN", with DVDfr, MovieCovers,
// TMDb in English and French, and one script in German active.
class LookupWindow : public testing::Test
{
protected:
    // A derived fixture with its own SetUp has to call this one first, since the store, the
    // catalogue and the film identifiers come from here.
    void SetUp() override
    {
        cvxSettingsTest::initStore();
        base = cvxTest::tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(base);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        // The profile names the same file and database type as the connection opened below, so
        // both lead to one catalogue.
        cvxSettingsTest::addProfil(QStringLiteral("Films"), {{"preferences_generales/site_recherche_v2", "#TMDB_EN"},
                                                             {"database/type", "RealSQL"},
                                                             {"database/filename", base.toUtf8().constData()}});
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        // All off first, then five on: the order matters, as the second loop sets keys that the
        // first has just cleared.
        for (const char* cle : kReglages)
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(cle), false);
        for (const char* cle :
             {"scripts_internet/DVDfr", "scripts_internet/MovieCovers", "scripts_internet/TMDB_Activer",
              "scripts_internet/TMDB_EN", "scripts_internet/TMDB_FR"})
            MPref2::PreferencesSetGlobalValue(QString::fromLatin1(cle), true);
        ASSERT_TRUE(cvxTest::writeFile(
            MPref2::PreferencesGetScriptFolder() + QStringLiteral("/Actifs/Kino.XML"),
            "<script_recherche><informations_site><nom>Kino</nom><url>file:///etc/passwd</url></informations_site>"
            "<informations_script><code_langue>de</code_langue></informations_script><options_script>"
            "<roles>OUI</roles><notes>OUI</notes><radio_bouton_1>Filme</radio_bouton_1>"
            "<radio_bouton_2>Serien</radio_bouton_2></options_script></script_recherche>"));

        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), base, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Nuit Blanche (Edition Collector)");
        film.Duree = 95;
        // Actors are held in one field, separated by a carriage return.
        film.Acteurs = QStringLiteral("Tomer Sisley\rJoey Starr");
        premier = db.AddRecord(film);
        // The same record is reused with another title, so the second film also has a runtime of
        // 95 and the two actors.
        film.TitreVF = QStringLiteral("Cœur Vaillant");
        second = db.AddRecord(film);

        navigateur = std::make_unique<cvxTest::FakeBrowser>();
    }

    // Runs before the fixture's members are destroyed, so the window is gone before the database
    // it was given by address.
    void TearDown() override
    {
        navigateur.reset();
        if (WRechercheInternet* w = WRechercheInternet::openInstance())
            delete w;
    }

    // The window in list mode on the given films, shown.
    WRechercheInternet* ouvrirListe(const QList<qint64>& ids)
    {
        // Mode, database and selection are all set before show(), so the window appears already on
        // the first film of the list.
        WRechercheInternet* w = WRechercheInternet::instance();
        w->setModeRecherche(QStringLiteral("Liste"));
        w->setDatabase(&db);
        w->setSelection(ids);
        w->show();
        return w;
    }

    // Path of the catalogue, which tests also pass to the sqlite3 shell to read or change the file
    // behind the window's back.
    QString base;
    cvxDatabase db;
    qint64 premier = 0;
    qint64 second = 0;
    std::unique_ptr<cvxTest::FakeBrowser> navigateur;
};

// Presses the site button; in its menu, picks the entry whose identifier is `identifiant` (none for
// an empty one, which dismisses the menu). Returns the menu's outline; grabs it when named.
inline QString menuDesSites(WRechercheInternet* w, const QString& identifiant, const QString& capture = {})
{
    // Stays empty if no menu opens, which a caller sees as an outline that doesn't match.
    QString outline;
    QTimer timer;
    // The lambda refers to locals of this function. That holds because the timer is a local too
    // and stops with it.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // Stopped before the menu is touched, so a later tick can't answer the same menu twice.
        timer.stop();
        outline = cvxTest::menuStructure(*menu);
        if (!capture.isEmpty())
            cvxTest::grabToPng(menu, capture);
        if (identifiant.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        // The identifier is the third field of the entry's data: "a&&&b&&&#DVDFR" gives "#DVDFR".
        // It must be that of an entry in the menu, as Return acts on whichever entry is active.
        for (QAction* action : menu->actions())
            if (action->data().toString().section(QStringLiteral("&&&"), 2, 2) == identifiant)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Started before the click, because the click returns only once the menu has been answered.
    timer.start(10);
    QTest::mouseClick(w->PMSite, Qt::LeftButton);
    return outline;
}
