/*
 * Walks the first-start assistant through its five pages by pressing its real buttons, then checks
 * what reached the disk with outside programs: xmllint for the settings file and the SQLite shell
 * for the database. The fixture opens the window and answers the modal boxes that come up, noting
 * their texts so a test can compare them afterwards. Opening already creates a profile, a database
 * and a settings file, while the choices made on the pages are stored when Next, by then captioned
 * Close, is pressed on the last page. Tests that need a broken start prepare the disk before
 * calling open().
 */
#include "WPrefs_Assistant.h"
#include "AppTestSupport.h"
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "PBSelectionZone.h"
#include "cvxDarkGrab.h"
#include "cvxDialogAnswer.h"
#include "cvxFakeBrowser.h"
#include "cvxStartPreferences.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxTopTitle.h"
#include "cvxWidgetGrab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

using namespace cvxAppTest;

namespace {

// Built from dataFolder() on each call, so the path follows the data folder in force at that
// moment.
QString settingsFile()
{
    return dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
}

// What xmllint reads at an XPath of the settings file.
QString xpath(const QString& expression)
{
    // Starts as a failure, so the check below passes only if runProgram reports 0.
    int code = -1;
    // Wrapping in string() makes a missing element read as empty text, so an expected empty value
    // does not prove that the element exists. Numeric expressions work too: count(...) comes back
    // as "1".
    const QByteArray out = cvxTest::runProgram(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"), QStringLiteral("string(%1)").arg(expression), settingsFile()}, &code);
    EXPECT_EQ(code, 0) << expression.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// The key is a path below the profile named Default, such as database/type.
QString profil(const QString& key)
{
    return xpath(QStringLiteral("/cinovaxel/profil[nom='Default']/") + key);
}

// The shell pads table names into columns; simplified() reduces the padding to single spaces so
// that the list compares as one string.
QString tables(const QString& database)
{
    return cvxTest::sqliteShell(database, QStringLiteral(".tables")).simplified();
}

// The assistant, opened as the start-up opens it, with the boxes it shows answered and noted.
class Assistant : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(cvxTest::startPreferences().isEmpty()); }

    // Opening does its work before this returns: tests read the settings file and the database
    // path straight afterwards. Anything a test wants different at the start must be set up before
    // the call.
    void open()
    {
        w = WPrefs_Assistant::instance();
        w->show();
    }

    // From page 0, four presses reach page 4 and a fifth closes the assistant. A refused press
    // leaves the page as it is, so the remaining presses are made on that same page.
    void next(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            w->PBSuivant->click();
    }

    [[nodiscard]] int page() const { return w->PagePanel1->currentIndex(); }

    // Texts of the plain message boxes in the order shown. Nothing here empties the list, so a
    // test that looks at several steps clears it in between.
    QStringList messages;
    // Errors from the error window, which are kept apart from the messages, as title and detail
    // joined by a bar.
    QStringList errors;
    // The file the open-file dialog chooses; empty cancels it.
    QString chosen;
    // Declared after the lists and the file name its callback uses, so it is built after them and
    // destroyed before them.
    DialogAnswerer answerer{[this](QWidget* modal) {
                                // The error window is told by its object name, and its text is
                                // taken from the MErreurs globals before OK is pressed.
                                if (modal->objectName() == u"WMessageErreur") {
                                    errors << MErreurs::ErreurTitre + QLatin1Char('|') + MErreurs::ErreurDetail;
                                    modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
                                } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                                    messages << box->text();
                                    box->accept();
                                } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                                    if (chosen.isEmpty()) {
                                        // Same as the user cancelling the dialog.
                                        dialog->reject();
                                    } else {
                                        cvxTest::chooseFile(dialog, chosen);
                                    }
                                }
                            },
                            [] {
                                return false;
                            }};
    // Turns null when the window is deleted, so checks made after closing test isNull() before
    // touching the window.
    QPointer<WPrefs_Assistant> w;
};

} // namespace

TEST_F(Assistant, OpeningMakesTheDefaultProfileItsDatabaseAndTheSettingsFile)
{
    // Makes sure that the settings file found later was written by the opening.
    ASSERT_FALSE(QFileInfo::exists(settingsFile()));
    // Both flags start true, so finding them false afterwards shows that opening resets them.
    Commun::gAssistantTermine = true;
    Commun::gAjouterPremierFilm = true;
    open();

    EXPECT_FALSE(Commun::gAssistantTermine);
    EXPECT_FALSE(Commun::gAjouterPremierFilm);
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(errors, QStringList());
    ASSERT_TRUE(QFileInfo::exists(settingsFile()));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/profil_defaut")), QStringLiteral("Default"));
    EXPECT_EQ(profil(QStringLiteral("database/type")), QStringLiteral("RealSQL"));
    EXPECT_EQ(profil(QStringLiteral("database/emplacement")), QStringLiteral("Interne"));
    const QString database = profil(QStringLiteral("database/filename"));
    const QFileInfo file(database);
    EXPECT_EQ(file.absolutePath(), dataFolder() + QStringLiteral("/Cinovaxel_databases"));
    // The digits differ from run to run, so the name is matched by its shape: the prefix, fourteen
    // digits, then 01. The anchors leave no room for anything else.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^cinovaxel_db_\\d{14}01\\.data$")).match(file.fileName()).hasMatch())
        << file.fileName().toStdString();
    EXPECT_EQ(tables(database), QStringLiteral("affiches emprunteurs films"));
    // The label is hidden but holds the path of the profile's database, which is where the other
    // tests get it from.
    EXPECT_EQ(w->STCheminBase->text(), database);
    EXPECT_FALSE(w->STCheminBase->isVisible());
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(w->PBPrecedent->isEnabled());
    EXPECT_FALSE(w->PBAnnuler->isVisible());
}

TEST_F(Assistant, NextFourTimesThenCloseStoresTheDefaults)
{
    open();
    // Read now, because the window may be gone once the assistant has closed.
    const QString database = w->STCheminBase->text();
    next(4);
    // On the last page the same button closes the assistant; stopping here avoids pressing it on a
    // wrong page.
    ASSERT_EQ(w->PBSuivant->text(), QStringLiteral("Close"));
    next();

    EXPECT_EQ(messages, QStringList());
    EXPECT_TRUE(Commun::gAssistantTermine);
    EXPECT_TRUE(Commun::gAjouterPremierFilm);
    // The window may hide or delete itself a little after the press, so both count as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || !w->isVisible(); }, 20000));
    // Pairs of an XPath and the text stored there. Yes and no are stored as OUI and NON, and an
    // untouched proxy port as 0.
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("/cinovaxel/profil_defaut"), QStringLiteral("Default")},
        {QStringLiteral("/cinovaxel/verifier_version"), QStringLiteral("OUI")},
        {QStringLiteral("/cinovaxel/proxy/utiliser_proxy"), QStringLiteral("NON")},
        {QStringLiteral("/cinovaxel/proxy/URL"), QString()},
        {QStringLiteral("/cinovaxel/proxy/port"), QStringLiteral("0")},
        {QStringLiteral("/cinovaxel/sauvegarde_auto"), QStringLiteral("OUI")},
        {QStringLiteral("/cinovaxel/sauvegarde_frequence"), QStringLiteral("7")},
        {QStringLiteral("/cinovaxel/migration_interne_ok"), QStringLiteral("OUI")},
        {QStringLiteral("count(/cinovaxel/profil)"), QStringLiteral("1")},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/database/type"), QStringLiteral("RealSQL")},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/database/filename"), database},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/preferences_generales/zone"), QStringLiteral("2")},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/preferences_generales/monnaie"), QStringLiteral("€")},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/preferences_generales/format_dates"),
         QStringLiteral("JJ/MM/AAAA")},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/preferences_generales/separateur_decimal"),
         QStringLiteral(",")},
        {QStringLiteral("/cinovaxel/profil[nom='Default']/preferences_generales/support"), QStringLiteral("Bluray")},
    };
    // The file is read again for each pair, so a failure names the exact path.
    for (const auto& [path, value] : expected)
        EXPECT_EQ(xpath(path), value) << path.toStdString();
}

TEST_F(Assistant, OtherChoicesAreStoredAsTheirValuesNotTheirLabels)
{
    open();
    next(2);
    // The list shows MM/DD/YYYY but the file gets MM/JJ/AAAA, and likewise Point is stored as ".".
    // An unknown label would give index -1, and the stored value would then differ from the
    // expected one.
    w->PMFormatDates->setCurrentIndex(w->PMFormatDates->findText(QStringLiteral("MM/DD/YYYY")));
    w->PMSeparateurDecimal->setCurrentIndex(w->PMSeparateurDecimal->findText(QStringLiteral("Point")));
    // An emptied currency must stay empty and not fall back to the default sign.
    w->EFMonnaie->clear();
    w->EFSupport->setText(QStringLiteral("DVD"));
    w->CBVerifierVersion->setChecked(false);
    w->PMZone->setText(QStringLiteral("B"));
    // Unticking the backup leaves its frequency stored as chosen.
    w->PBPrecedent->click();
    // Chosen while the list is still enabled, since unticking the backup on the next line disables
    // it.
    w->PMFrequenceSauvegarde->setCurrentIndex(w->PMFrequenceSauvegarde->findText(QStringLiteral("30")));
    w->CBSauvegardeAuto->click();
    EXPECT_FALSE(w->PMFrequenceSauvegarde->isEnabled());
    // From page 1 this leads to page 3, the proxy page.
    next(2);
    // The proxy fields, filled then switched off: stored as typed, without a check.
    w->CBProxy->click();
    w->EFURL->setText(QStringLiteral("proxy.example"));
    // With the proxy off, the page lets this text pass, and the file keeps its leading digits:
    // "8080x" is stored as 8080.
    w->EFPort->setText(QStringLiteral("8080x"));
    w->CBProxy->click();
    EXPECT_FALSE(w->EFURL->isEnabled());
    next();
    ASSERT_EQ(page(), 4);
    // Unticks the offer to add a film. The assistant still counts as finished, but the flag for
    // the first film stays false.
    w->CBAjouterFilm->click();
    next();

    EXPECT_EQ(messages, QStringList());
    EXPECT_TRUE(Commun::gAssistantTermine);
    EXPECT_FALSE(Commun::gAjouterPremierFilm);
    EXPECT_EQ(profil(QStringLiteral("preferences_generales/format_dates")), QStringLiteral("MM/JJ/AAAA"));
    EXPECT_EQ(profil(QStringLiteral("preferences_generales/separateur_decimal")), QStringLiteral("."));
    EXPECT_EQ(profil(QStringLiteral("preferences_generales/monnaie")), QString());
    EXPECT_EQ(profil(QStringLiteral("preferences_generales/support")), QStringLiteral("DVD"));
    EXPECT_EQ(profil(QStringLiteral("preferences_generales/zone")), QStringLiteral("B"));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/verifier_version")), QStringLiteral("NON"));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/sauvegarde_auto")), QStringLiteral("NON"));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/sauvegarde_frequence")), QStringLiteral("30"));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/proxy/utiliser_proxy")), QStringLiteral("NON"));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/proxy/URL")), QStringLiteral("proxy.example"));
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/proxy/port")), QStringLiteral("8080"));
}

TEST_F(Assistant, NextAndPreviousMoveThroughThePages)
{
    open();
    // After each press: page, Next's caption, Previous enabled.
    struct Step
    {
        // A pointer to member lets the table name a button without needing the window; it is
        // applied to w in the loop.
        QPushButton* WPrefs_Assistant::*button;
        int page;
        const char* next;
        bool previous;
    };
    // The walk is 0, 1, 0, 1, 2, 3, 4, 3, 4, 3, 2, 1, 0, so each border between pages is crossed
    // both ways. The caption must turn back from Close to Next when page 4 is left, and Previous
    // is off on page 0 alone.
    const Step steps[] = {
        {&WPrefs_Assistant::PBSuivant, 1, "Next", true},   {&WPrefs_Assistant::PBPrecedent, 0, "Next", false},
        {&WPrefs_Assistant::PBSuivant, 1, "Next", true},   {&WPrefs_Assistant::PBSuivant, 2, "Next", true},
        {&WPrefs_Assistant::PBSuivant, 3, "Next", true},   {&WPrefs_Assistant::PBSuivant, 4, "Close", true},
        {&WPrefs_Assistant::PBPrecedent, 3, "Next", true}, {&WPrefs_Assistant::PBSuivant, 4, "Close", true},
        {&WPrefs_Assistant::PBPrecedent, 3, "Next", true}, {&WPrefs_Assistant::PBPrecedent, 2, "Next", true},
        {&WPrefs_Assistant::PBPrecedent, 1, "Next", true}, {&WPrefs_Assistant::PBPrecedent, 0, "Next", false},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        (w->*s.button)->click();
        EXPECT_EQ(page(), s.page);
        EXPECT_EQ(w->PBSuivant->text(), QLatin1String(s.next));
        EXPECT_EQ(w->PBPrecedent->isEnabled(), s.previous);
        EXPECT_FALSE(w->PBAnnuler->isVisible());
    }
    // Enter presses Next; Escape does not close the window.
    QTest::keyClick(w, Qt::Key_Return);
    // The walk ended on page 0, so one Return leads to page 1.
    EXPECT_EQ(page(), 1);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(messages, QStringList());
    EXPECT_FALSE(Commun::gAssistantTermine);
}

TEST_F(Assistant, ProxyFieldsAreCheckedOnlyWhenTheProxyIsUsed)
{
    open();
    next(3);
    // The proxy box starts unticked, and its fields and their labels follow it.
    ASSERT_FALSE(w->EFURL->isEnabled());
    w->CBProxy->click();
    ASSERT_TRUE(w->EFURL->isEnabled() && w->EFPort->isEnabled() && w->STURL->isEnabled() && w->STPort->isEnabled());
    const QString name = QStringLiteral("The name of the proxy is required");
    const QString port = QStringLiteral("The port of proxy must be between 1 and 65535.");
    struct Case
    {
        const char* url;
        const char* port;
        QString message; // empty: page 4 is reached
    };
    // The ports 1 and 65535 are the accepted limits, with 0 and 65536 just outside them. A
    // trailing blank is tolerated. The name is checked before the port, so with both empty only
    // the name is reported.
    const Case cases[] = {
        {"proxy.example", "1", {}},
        {"proxy.example", "65535", {}},
        {"proxy.example", "3128 ", {}},
        {"proxy.example", "0", port},
        {"proxy.example", "65536", port},
        {"proxy.example", "abc", port},
        {"proxy.example", "", port},
        {"proxy.example", "-1", port},
        {"", "8080", name},
        {"", "", name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " : " + c.port);
        // Each case has to start on the proxy page: an accepted one goes on to page 4 and is
        // brought back with Previous, a refused one has not moved.
        ASSERT_EQ(page(), 3);
        w->EFURL->setText(QString::fromLatin1(c.url));
        w->EFPort->setText(QString::fromLatin1(c.port));
        messages.clear();
        next();
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages, QStringList());
            EXPECT_EQ(page(), 4);
            w->PBPrecedent->click();
            continue;
        }
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(page(), 3);
        // After a refusal the focus goes to the field at fault.
        EXPECT_EQ(w->focusWidget(), c.message == name ? static_cast<QWidget*>(w->EFURL) : w->EFPort);
        EXPECT_EQ(w->PBSuivant->text(), QStringLiteral("Next"));
    }
}

TEST_F(Assistant, OpeningADatabaseReplacesTheNewFileOnlyWithAFilmDatabase)
{
    open();
    next();
    const QString database = w->STCheminBase->text();
    const QString good = filmDatabase({QStringLiteral("Alien")}, cvxTest::tempPath(QStringLiteral("mine/films.data")));
    const QString bad = cvxTest::tempPath(QStringLiteral("mine/notes.data"));
    ASSERT_TRUE(cvxTest::writeFile(bad, QByteArray("not a database at all")));
    // Kept to prove later that the chosen file is read and not altered.
    const QByteArray goodBytes = cvxTest::readFile(good);

    // Cancelled: nothing changes.
    const QByteArray fresh = cvxTest::readFile(database);
    w->PBOuvrirBase->click();
    EXPECT_EQ(cvxTest::readFile(database), fresh);
    EXPECT_EQ(messages, QStringList());

    chosen = bad;
    w->PBOuvrirBase->click();
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("notes.data"))) << messages[0].toStdString();
    // After the refusal the new database must still have its tables and no film.
    EXPECT_EQ(tables(database), QStringLiteral("affiches emprunteurs films"));
    EXPECT_EQ(cvxTest::sqliteShell(database, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QStringLiteral("0"));

    // Another program left the new file in WAL: a backup of pages of another size can't replace it,
    // which the assistant says in words, not SQLite's.
    const QString otherPages =
        filmDatabase({QStringLiteral("Brazil")}, cvxTest::tempPath(QStringLiteral("mine/1k.data")));
    // SQLite applies a new page size to an existing database when it is vacuumed, so both
    // statements are needed.
    cvxTest::sqliteShell(otherPages, QStringLiteral("PRAGMA page_size=1024; VACUUM;"));
    // WAL mode is recorded in the database file and outlasts the shell that set it.
    cvxTest::sqliteShell(database, QStringLiteral("PRAGMA journal_mode=WAL;"));
    messages.clear();
    chosen = otherPages;
    w->PBOuvrirBase->click();
    // The first size belongs to the chosen file, the second to the profile's database.
    EXPECT_EQ(messages.join(u'|').toStdString(), "This backup can't replace the database while the database is in "
                                                 "WAL mode: their pages are of different sizes (1024 and 4096 bytes).");
    EXPECT_EQ(cvxTest::sqliteShell(database, QStringLiteral("SELECT count(*) FROM films;")).trimmed(),
              QStringLiteral("0"));
    // Leaves WAL mode again, so the next choice is not held up by the state set for the previous
    // one.
    cvxTest::sqliteShell(database, QStringLiteral("PRAGMA journal_mode=DELETE;"));

    messages.clear();
    chosen = good;
    w->PBOuvrirBase->click();
    EXPECT_EQ(messages, QStringList());
    // The film arrives in the profile's own file: the content is copied in while the path shown
    // and the chosen file stay the same.
    EXPECT_EQ(cvxTest::sqliteShell(database, QStringLiteral("SELECT TitreVF FROM films;")).trimmed(),
              QStringLiteral("Alien"));
    EXPECT_EQ(cvxTest::readFile(good), goodBytes);
    EXPECT_EQ(w->STCheminBase->text(), database);
    EXPECT_EQ(page(), 1);

    // Choosing the profile's own file keeps it.
    chosen = database;
    w->PBOuvrirBase->click();
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(cvxTest::sqliteShell(database, QStringLiteral("SELECT TitreVF FROM films;")).trimmed(),
              QStringLiteral("Alien"));

    // From page 1 three presses reach page 4 and the fourth one closes, which stores the settings.
    next(4);
    EXPECT_EQ(profil(QStringLiteral("database/filename")), database);
}

TEST_F(Assistant, WithoutADatabaseFilePageOneCannotBePassed)
{
    // A file where the databases folder goes: no database can be made.
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    // The folder has to go first, since a file can't be written under the name of an existing
    // folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(cvxTest::writeFile(folder, "x"));
    open();

    // The failed database is reported once, and the settings file is written all the same.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
    EXPECT_EQ(w->STCheminBase->text(), QString());
    // The first press goes from page 0 to page 1; the second is refused because there is no
    // database path, which gives the single message below.
    next(2);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("You must create a database before continuing")});
    messages.clear();
    // The chosen file exists and is a valid film database. The message is about the profile's own
    // file, which an opened database would have to replace.
    chosen = filmDatabase({}, cvxTest::tempPath(QStringLiteral("mine/films.data")));
    w->PBOuvrirBase->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("File not found")});
}

TEST_F(Assistant, CancelLeavesBothFlagsFalseAndTheFileOfTheOpening)
{
    open();
    // The bytes as opening wrote them, to compare with the file after the cancel.
    const QByteArray written = cvxTest::readFile(settingsFile());
    next(3);
    w->CBProxy->click();
    w->EFURL->setText(QStringLiteral("proxy.example"));
    // The Cancel button is hidden, so its action is called directly.
    w->PBAnnuler_Action();

    EXPECT_FALSE(Commun::gAssistantTermine);
    EXPECT_FALSE(Commun::gAjouterPremierFilm);
    EXPECT_EQ(cvxTest::readFile(settingsFile()), written);
    // Stays NON until the assistant is finished; closing it on the last page stores OUI.
    EXPECT_EQ(xpath(QStringLiteral("/cinovaxel/migration_interne_ok")), QStringLiteral("NON"));
}

TEST_F(Assistant, AFailedSettingsWriteIsToldAndTheAssistantGoesOn)
{
    // A folder where the settings file goes: it can't be written.
    ASSERT_TRUE(QDir().mkpath(settingsFile()));
    open();
    // Opening reports the failed write but still makes the database, so page 1 can be passed.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(w->STCheminBase->text().isEmpty());

    next(4);
    next();
    // Closing tries to write again and reports a second error. The flags are set and the window
    // closes regardless, so the user is not locked in.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(Commun::gAssistantTermine);
    EXPECT_TRUE(Commun::gAjouterPremierFilm);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

TEST_F(Assistant, TheLinkOpensTheForumInFrenchAndSupportOtherwise)
{
    const cvxTest::FakeBrowser browser;
    // Set before opening, because the label takes its text from the forum address when the window
    // is made.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("url_forum"), QStringLiteral("https://forum.example/fr"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("url_support"), QStringLiteral("https://help.example/en"));
    // Forgets earlier addresses, clicks the link and returns what the browser was given, joined by
    // bars. The argument is the number of openings to expect, 0 for a click that must open
    // nothing.
    const auto click = [&](qsizetype expected = 1) {
        browser.forget();
        QTest::mouseClick(w->StaticText9, Qt::LeftButton);
        return browser.opened(expected).join(u'|');
    };

    open();
    EXPECT_EQ(w->StaticText9->text(), QStringLiteral("https://forum.example/fr"));
    // The label shows the forum, yet outside French the click leads to support. The language is
    // looked up at the click, so the switch below works without opening the window again.
    EXPECT_EQ(click(), QStringLiteral("https://help.example/en"));
    cvxTexts::setInterfaceLanguage(QStringLiteral("fr"));
    EXPECT_EQ(click(), QStringLiteral("https://forum.example/fr"));

    // Only web addresses are handed to the browser.
    MPref2::PreferencesSetGlobalValue(QStringLiteral("url_forum"), QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(click(0), QString());
    cvxTexts::setInterfaceLanguage({});
}

TEST_F(Assistant, PagesInLightAndDark)
{
    open();
    for (const bool dark : {false, true}) {
        for (int p = 0; p < 5; ++p) {
            // Goes to the page directly, past the checks that Next makes.
            w->PagePanel1->setCurrentIndex(p);
            const QString name = QStringLiteral("WPrefs_Assistant_page%1").arg(p);
            EXPECT_FALSE(
                (dark ? cvxTest::grabDarkToPng(w, name + QStringLiteral("_dark")) : cvxTest::grabToPng(w, name))
                    .isEmpty());
        }
    }
    const QImage shown = cvxTest::grab(w);
    // The header band is dark and spans the width; the window is fixed at its form size.
    EXPECT_EQ(w->size(), QSize(601, 325));
    // Grey runs from 0 to 255, so below 80 is dark. One point lies near the top left corner and
    // one near the right edge of the 601 pixels, which shows that the band reaches across.
    EXPECT_LT(qGray(shown.pixel(5, 5)), 80);
    EXPECT_LT(qGray(shown.pixel(595, 40)), 80);
}

TEST_F(Assistant, CaptionsFollowTheInterfaceLanguageAndTheFormsLiteralsDoNot)
{
    cvxTexts::addTranslation(QStringLiteral("fr"), "WPrefs_Assistant.kAssistantDInstallation",
                             QStringLiteral("Assistant d'installation"));
    cvxTexts::addTranslation(QStringLiteral("fr"), "lsCommuns.kSuivant", QStringLiteral("Suivant"));
    // Texts and language come before open(), so the window is built with them.
    cvxTexts::setInterfaceLanguage(QStringLiteral("fr"));
    open();

    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assistant d'installation"));
    // The title bar and the header band show the same text and must both be translated.
    EXPECT_EQ(w->cvxTopTitle1->caption(), QStringLiteral("Assistant d'installation"));
    EXPECT_EQ(w->PBSuivant->text(), QStringLiteral("Suivant"));
    // The support, the currency and the backup frequency are values filled in by the form, so the
    // French interface leaves them as they are.
    EXPECT_EQ(w->EFSupport->text(), QStringLiteral("Bluray"));
    EXPECT_EQ(w->EFMonnaie->text(), QStringLiteral("€"));
    EXPECT_EQ(w->PMFrequenceSauvegarde->currentText(), QStringLiteral("7"));
    next();
    EXPECT_EQ(page(), 1);
    cvxTexts::setInterfaceLanguage({});
}
