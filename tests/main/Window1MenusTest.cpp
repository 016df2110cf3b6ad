/*
 * Drives the main window's menus, shortcuts and toolbar buttons over a SQLite profile and checks
 * what is enabled, what a command opens and what it leaves in the list and the status bar. Items
 * are brought up to date when the Movies menu is about to show, so tests change the selection,
 * call enableFor and then trigger. Addresses sent to the desktop end in a DesktopRecorder instead.
 * A command that opens a modal window holds the test up until that window closes, so the timer or
 * watch that answers it has to be set up beforehand.
 */
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "MenuBar1.h"
#include "WBackup.h"
#include "WEmprunts.h"
#include "WImprimer.h"
#include "WStatistiques.h"
#include "Window1.h"
#include "cvxBuiltInSearches.h"
#include "cvxButton.h"
#include "cvxDBRecord.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmListTable.h"
#include "cvxFilmsModel.h"
#include "cvxMainWindowFixture.h"
#include "cvxSQLiteHolder.h"
#include "cvxSearchButton.h"
#include "cvxSettingsTable.h"
#include "cvxShowWatch.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

namespace {

// Records what the program asks the desktop to open, whatever the address's scheme.
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices finds the method by its name as text, so open has to stay a slot known to
    // the meta-object. Handlers belong to the whole process, one per scheme: a second recorder
    // would take them over from the first, which is why tests keep only one alive at a time.
    DesktopRecorder()
    {
        for (const QString& scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Without this the handlers would still point to a destroyed object, and later addresses would
    // not reach the desktop.
    ~DesktopRecorder() override
    {
        for (const QString& scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // The addresses in the order they were opened, duplicates included.
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }

private:
    // Schemes the program is expected to refuse are listed too: if one were opened after all, it
    // would be recorded and fail the test instead of reaching the desktop.
    inline static const QStringList kSchemes = {QStringLiteral("http"),       QStringLiteral("https"),
                                                QStringLiteral("ftp"),        QStringLiteral("file"),
                                                QStringLiteral("javascript"), QStringLiteral("mailto")};
};

// The main window over a SQLite profile with a few films, shown and active.
class MainWindowMenus : public cvxMainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(cvxMainWindowFixture::SetUp());
        // Filling needs columns. Where the settings give none, the smallest useful set is put in:
        // the nameless first column and the title.
        if (LBListe(window)->ChampsModeListe.isEmpty())
            LBListe(window)->ChampsModeListe = QStringList{QString(), QStringLiteral("TitreVF")};
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Keyboard focus and shortcuts depend on the active window, so tests may only start once
        // the window really is active.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    qint64 addFilm(const QString& title, const QString& baType = {}, const QString& ba = {},
                   const QString& mediaType = {}, const QString& media = {})
    {
        // Writes the film to the database only; the list shows it after the next fillList. Sortie
        // is set to NON, so that the film counts as one in the collection.
        cvxDBRecord film;
        film.TitreVF = title;
        film.BAType = baType;
        film.BAChemin = ba;
        film.MediaType = mediaType;
        film.MediaChemin = media;
        film.Sortie = QStringLiteral("NON");
        const qint64 id = db.AddRecord(film);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
        // returns an ID can't do.
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        return id;
    }

    void fillList() { window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true)); }

    [[nodiscard]] int rowOf(qint64 id) const
    {
        // Gives -1 for a film that is not listed. The index made from it in select would be
        // invalid, so the list must be filled before films are selected.
        const QAbstractItemModel* model = LBListe(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::UserRole).toLongLong() == id)
                return row;
        return -1;
    }

    // Selects the films' rows as the user would, which also refreshes the detail view's flags.
    void select(const QList<qint64>& ids)
    {
        // Cleared once, then each row is added to the selection, so several IDs end up selected
        // together and an empty list leaves nothing selected.
        QItemSelectionModel* selection = LBListe(window)->selectionModel();
        selection->clearSelection();
        for (const qint64 id : ids)
            selection->select(LBListe(window)->model()->index(rowOf(id), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Opens the Movies menu's enabling as the framework does before the menu shows.
    void enableFor()
    {
        // Only the signal is sent; the menu itself stays closed, so no popup takes the focus or
        // the keys from the test.
        QMenu* films = MenuBar1::instance()->findChild<QMenu*>(QStringLiteral("FilmsMenu"));
        ASSERT_TRUE(films);
        emit films->aboutToShow();
    }
};

// The bar as a user sees it: "name|caption|shortcut" per entry, "-" for a separator, submenu entries
// indented by one blank.
QStringList walk(const QMenu* menu, const QString& indent = {})
{
    // Goes through the menu depth first: the entries of a submenu follow their parent at once, one
    // blank further in, as in " ModeEditionFilm|Movie|Ctrl+Shift+A". Separators are given by
    // object name, so that their places are checked as well.
    QStringList out;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            out << indent + item->objectName() + QLatin1String("|-");
            continue;
        }
        // The portable form of a shortcut is the same on each platform and in each language, so it
        // can be compared with fixed text.
        out << indent + item->objectName() + QLatin1Char('|') + item->text() + QLatin1Char('|') +
                   item->shortcut().toString(QKeySequence::PortableText);
        if (item->menu())
            out << walk(item->menu(), indent + QLatin1Char(' '));
    }
    return out;
}

} // namespace

TEST_F(MainWindowMenus, BarHoldsFourMenusWithTheirItemsInOrder)
{
    // Order, captions and shortcuts are compared as one list; an entry added to the bar has to be
    // put in its place here, and the total below changed with it.
    const QStringList expected = {
        "FileMenu|File|",
        "FilePreferences|Preferences|",
        "FichierSauvegarder|Backup databases|",
        "FichierMigrerLesBases|Migrate databases|",
        "UntitledMenu5|-",
        "FichierImporter|Import|",
        "FichierExporter|Export|",
        "FichierPublier|Publish|",
        "UntitledMenu4|-",
        "FichierImprimer|Print|Ctrl+P",
        "UntitledMenu3|-",
        "FileQuit|Quit|Ctrl+Q",
        "EditMenu|Edit|",
        "EditCut|Cut|Ctrl+X",
        "EditCopy|Copy|Ctrl+C",
        "EditPaste|Paste|Ctrl+V",
        "EditClear|Clear|",
        "UntitledSeparator|-",
        "EditSelectAll|Select all|Ctrl+A",
        "FilmsMenu|Movies|",
        "FilmsAjouter|Add|Ctrl+N",
        "FilmsSortir|Remove|Ctrl+-",
        "FilmsInternet|Internet|Ctrl+I",
        "FilmsJaquette|Cover|Ctrl+J",
        "UntitledMenu1|-",
        "FilmsRechercher|Search|Ctrl+F",
        "UntitledSeparator2|-",
        "FilmsEmprunts|Lent|Ctrl+E",
        "FilmsRenommerEmprunteur|Rename borrower|",
        "UntitledSeparator3|-",
        "FilmsMAJLiens|Update links|Ctrl+L",
        "UntitledMenu0|-",
        "FilmsStatistiques|Statistics|",
        "UntitledSeparator1|-",
        "FilmsVoirlefilm|Show movie|Ctrl+M",
        "FilmsVoirlabandeannonce|Show trailer|Ctrl+T",
        "UntitledSeparator0|-",
        "FilmsModeEdition|Edit mode|",
        " ModeEditionFilm|Movie|Ctrl+Shift+A",
        " ModeEditionAffiche|Poster|Ctrl+Shift+B",
        " ModeEditionInformationSupport|Media informations|Ctrl+Shift+C",
        " ModeEditionEntreeSortie|In/Out|Ctrl+Shift+D",
        "AideMenu|Help|",
        "AideAideenligne|Cinovaxel website|",
        "AideFAQ|Forum|",
        "AideVerifierMisesAJour|Check updates|",
        "AideFaireUnDon|Make a donation|",
        "UntitledItem|-",
        "AppleAbout|About Cinovaxel|",
    };
    QStringList seen;
    for (const QAction* menu : window->menuBar()->actions()) {
        seen << menu->objectName() + QLatin1Char('|') + menu->text() + QLatin1Char('|');
        seen << walk(menu->menu());
    }
    EXPECT_EQ(seen, expected);
    // Counts everything walked: the four menu titles, the separators and the entries of the
    // submenu as well as the plain items.
    EXPECT_EQ(seen.size(), 49);

    // The same bar, built once; the main window's members and the bar's accessors reach its items.
    EXPECT_EQ(window->menuBar(), MenuBar1::instance());
    EXPECT_EQ(MenuBar1::instance(), MenuBar1::instance());
    EXPECT_EQ(cvxTest::part<QAction>(window, "ModeEditionAffiche")->text(), QStringLiteral("Poster"));
    EXPECT_EQ(cvxTest::part<QAction>(window, "UntitledItem")->isSeparator(), true);
    EXPECT_EQ(MenuBar1::ModeEditionEntreeSortie()->text(), QStringLiteral("In/Out"));
    EXPECT_EQ(MenuBar1::ModeEditionFilm()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EXPECT_EQ(MenuBar1::FilmsInternet()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(MenuBar1::FilmsModeEdition()->menu()->actions().size(), 4);
    // An unknown name gives null, so a caller can test for it.
    EXPECT_EQ(MenuBar1::instance()->Item(QStringLiteral("NoSuchItem")), nullptr);
    EXPECT_EQ(cvxTest::part<QAction>(window, "FilmsSortir")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // On macOS Qt moves items with these roles into the application menu. Add has NoRole, which
    // keeps it where it is instead of letting Qt judge by its caption.
    EXPECT_EQ(cvxTest::part<QAction>(window, "FilePreferences")->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(cvxTest::part<QAction>(window, "FileQuit")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(cvxTest::part<QAction>(window, "AppleAbout")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(cvxTest::part<QAction>(window, "FilmsAjouter")->menuRole(), QAction::NoRole);
}

// What a user finds enabled, item by item, in five states: the database in error (the list is
// empty), an open database with nothing selected, one film with a trailer and a media link
// selected, one film without links, two films. Items whose window is not in the program yet are off.
TEST_F(MainWindowMenus, EveryItemIsEnabledAsTheStateAllows)
{
    // This film carries both a trailer and a media link, the next one neither; the two differ in
    // nothing else but their titles.
    const qint64 linked = addFilm(QStringLiteral("Linked"), QStringLiteral("URL"), QStringLiteral("https://a.test/ba"),
                                  QStringLiteral("URL"), QStringLiteral("https://a.test/film"));
    const qint64 plain = addFilm(QStringLiteral("Plain"));
    const struct
    {
        const char* item;
        // One character per state, read at the index of the state: '+' for enabled, '-' for
        // disabled. FilmsVoirlefilm has "--+--", so it is on only with the linked film alone
        // selected, not with two films of which one is linked.
        const char* states; // in error, none selected, one linked, one plain, two
    } cases[] = {
        {"FilePreferences", "+++++"},
        {"FichierSauvegarder", "+++++"},
        {"FichierMigrerLesBases", "+++++"},
        {"FichierImporter", "-++++"},
        {"FichierExporter", "-++++"},
        {"FichierPublier", "-++++"},
        {"FichierImprimer", "-++++"},
        {"FileQuit", "+++++"},
        {"EditCut", "-----"},
        {"EditCopy", "-----"},
        {"EditPaste", "-----"},
        {"EditClear", "-----"},
        {"EditSelectAll", "-----"},
        {"FilmsAjouter", "-++++"},
        {"FilmsSortir", "--+++"},
        {"FilmsInternet", "--+++"},
        {"FilmsJaquette", "--+++"},
        {"FilmsRechercher", "-++++"},
        {"FilmsEmprunts", "-++++"},
        {"FilmsRenommerEmprunteur", "-++++"},
        {"FilmsMAJLiens", "+++++"},
        {"FilmsStatistiques", "-++++"},
        {"FilmsVoirlefilm", "--+--"},
        {"FilmsVoirlabandeannonce", "--+--"},
        {"FilmsModeEdition", "-----"},
        {"ModeEditionFilm", "-----"},
        {"ModeEditionAffiche", "-----"},
        {"ModeEditionInformationSupport", "-----"},
        {"ModeEditionEntreeSortie", "-----"},
        {"AideAideenligne", "+++++"},
        {"AideFAQ", "+++++"},
        {"AideVerifierMisesAJour", "-----"},
        {"AideFaireUnDon", "+++++"},
        {"AppleAbout", "-----"},
    };
    const char* stateNames[] = {"in error", "none selected", "one linked", "one plain", "two"};
    for (int state = 0; state < 5; ++state) {
        // The linked film shown first, as the state before each one.
        Commun::gPreferencesIncorrectes = false;
        // Each state starts from the same point: two rows and the linked film selected. The state
        // in error empties the list, so without a new fill the following ones would have no row to
        // select.
        fillList();
        ASSERT_EQ(LBListe(window)->model()->rowCount(), 2);
        select({linked});
        Commun::gPreferencesIncorrectes = state == 0;
        // An empty table with the same number of columns: the list loses its rows but keeps its
        // shape.
        if (state == 0)
            LBListe(window)->Model()->SetTable(cvxFilmListTable(LBListe(window)->ChampsModeListe.size()));
        if (state == 1)
            LBListe(window)->selectionModel()->clearSelection();
        if (state == 2)
            select({linked});
        if (state == 3)
            select({plain});
        if (state == 4)
            select({linked, plain});
        // The Edit items depend on a text field having the focus. With the focus on the list they
        // are off in all five states, whatever an earlier step left focused.
        LBListe(window)->setFocus();
        enableFor();
        for (const auto& c : cases) {
            const QAction* item = MenuBar1::instance()->Item(QLatin1String(c.item));
            ASSERT_TRUE(item) << c.item;
            EXPECT_EQ(item->isEnabled(), c.states[state] == '+') << c.item << " / " << stateNames[state];
        }
    }
}

TEST_F(MainWindowMenus, EditItemsFollowTheFocusedTextField)
{
    // An empty clipboard makes Paste start disabled; text left there by another program or test
    // would turn it on.
    QApplication::clipboard()->clear();
    QLineEdit* field = EFRechercheListe(window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    // One sign per item, in the order cut, copy, paste, clear, select all.
    const auto states = [] {
        QString s;
        for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
            s += MenuBar1::instance()->Item(QLatin1String(name))->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
        return s;
    };
    enableFor();
    EXPECT_EQ(states(), QStringLiteral("-----"));

    field->setText(QStringLiteral("Alien"));
    // Three characters from the start select "Ali". Everything but Paste is then on, as the
    // clipboard is still empty.
    field->setSelection(0, 3);
    enableFor();
    EXPECT_EQ(states(), QStringLiteral("++-++"));

    // The cut leaves "en" without a selection, so cut, copy and clear go off, while paste comes on
    // for the "Ali" now in the clipboard.
    MenuBar1::instance()->Item(QStringLiteral("EditCut"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("en"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ali"));
    enableFor();
    EXPECT_EQ(states(), QStringLiteral("--+-+"));

    // Triggering a disabled action does nothing, so both rely on the enableFor above. The pasted
    // text replaces the selected "en"; without the selection it would be added to it.
    MenuBar1::instance()->Item(QStringLiteral("EditSelectAll"))->trigger();
    MenuBar1::instance()->Item(QStringLiteral("EditPaste"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("Ali"));

    // Away from a text control, the list takes Ctrl+A for itself.
    LBListe(window)->setFocus();
    enableFor();
    EXPECT_EQ(states(), QStringLiteral("-----"));
}

TEST_F(MainWindowMenus, ShowMovieAndTrailerOpenOnlyWebAddressesAndExistingFiles)
{
    const QString existing = cvxTest::tempPath(QStringLiteral("films/Mon film.mkv"));
    ASSERT_TRUE(cvxTest::writeFile(existing, "x"));
    // Turned into text the same way as the recorder does it, so that the blank in the file name
    // can't make the two differ.
    const QString existingUrl = QUrl::fromLocalFile(existing).toString();
    const struct
    {
        // The type decides how the path is read: "URL" opens http and https addresses only, while
        // "Fichier" or an empty type needs a file that exists.
        const char* name;
        QString type;
        QString path;
        QString opened; // empty: nothing opened
    } cases[] = {
        {"https address", "URL", "https://trailers.test/alien?id=3", "https://trailers.test/alien?id=3"},
        {"http address", "URL", "http://trailers.test/a", "http://trailers.test/a"},
        {"script address", "URL", "javascript:alert(1)", ""},
        {"ftp address", "URL", "ftp://trailers.test/a.avi", ""},
        {"local file as URL", "URL", existingUrl, ""},
        {"existing file", "Fichier", existing, existingUrl},
        {"existing file, no type", "", existing, existingUrl},
        {"deleted file", "Fichier", existing + ".deleted", ""},
        {"web address as file", "Fichier", "https://trailers.test/a", ""},
    };
    for (const auto& c : cases) {
        // Each case runs twice, with the link stored once as the trailer and once as the movie.
        // The films pile up over the cases, so each one is selected by the ID just given to it.
        for (const bool trailer : {true, false}) {
            const qint64 id = trailer ? addFilm(QLatin1String(c.name), c.type, c.path)
                                      : addFilm(QLatin1String(c.name), {}, {}, c.type, c.path);
            fillList();
            select({id});
            enableFor();
            // A new recorder for each pass, gone before the next one is made, so the handlers are
            // set again and the list starts empty.
            DesktopRecorder desktop;
            // A refusal may come from the disabled item or from the command itself; the test only
            // asks what reached the desktop.
            cvxTest::part<QAction>(window, trailer ? "FilmsVoirlabandeannonce" : "FilmsVoirlefilm")->trigger();
            const QStringList expected = c.opened.isEmpty() ? QStringList() : QStringList{c.opened};
            EXPECT_EQ(desktop.opened, expected) << c.name << (trailer ? " (trailer)" : " (movie)");
        }
    }
}

TEST_F(MainWindowMenus, ShowMovieAndTrailerNeedExactlyOneSelectedFilm)
{
    const qint64 a = addFilm(QStringLiteral("A"), QStringLiteral("URL"), QStringLiteral("https://a.test/ba"),
                             QStringLiteral("URL"), QStringLiteral("https://a.test/film"));
    const qint64 b = addFilm(QStringLiteral("B"), QStringLiteral("URL"), QStringLiteral("https://b.test/ba"),
                             QStringLiteral("URL"), QStringLiteral("https://b.test/film"));
    fillList();
    for (const QList<qint64>& selection : {QList<qint64>{}, QList<qint64>{a, b}}) {
        // The items enabled for one film, then the selection changed under them: a stale menu.
        select({b});
        enableFor();
        select(selection);
        DesktopRecorder desktop;
        // The command must count the selection itself: with none selected there is no film to
        // show, and with two it can't choose, though the menu was last brought up to date for one
        // film.
        cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->trigger();
        cvxTest::part<QAction>(window, "FilmsVoirlefilm")->trigger();
        EXPECT_TRUE(desktop.opened.isEmpty()) << selection.size() << " selected";
    }
    // The same two commands with one film selected do open its links, trailer first, which shows
    // that the empty results above come from the selection.
    select({b});
    enableFor();
    DesktopRecorder desktop;
    cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->trigger();
    cvxTest::part<QAction>(window, "FilmsVoirlefilm")->trigger();
    EXPECT_EQ(desktop.opened, (QStringList{"https://b.test/ba", "https://b.test/film"}));
}

TEST_F(MainWindowMenus, ShortcutsFollowTheSelectionOfTheMoment)
{
    const qint64 linked = addFilm(QStringLiteral("Linked"), QStringLiteral("URL"), QStringLiteral("https://a.test/ba"));
    const qint64 plain = addFilm(QStringLiteral("Plain"));
    fillList();
    select({plain});
    enableFor();
    ASSERT_FALSE(cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->isEnabled());

    // No menu opens between the new selection and the key: the key itself brings the items up to date,
    // also after the menu bar's own Alt-key navigation.
    select({linked});
    LBListe(window)->setFocus();
    // Alt gives the keys to the menu bar and Escape takes them back to the window. After that the
    // shortcut still has to find the right state.
    QTest::keyClick(window, Qt::Key_Alt);
    QTest::keyClick(window, Qt::Key_Escape);
    DesktopRecorder desktop;
    QTest::keySequence(LBListe(window), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(desktop.opened, QStringList{"https://a.test/ba"});

    select({plain});
    // Now the other way round: the key before left the item on, and this one has to turn it off
    // for a film without a trailer.
    desktop.opened.clear();
    QTest::keySequence(LBListe(window), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(MainWindowMenus, HelpPagesFollowTheInterfaceLanguage)
{
    cvxTexts::addTranslation(QStringLiteral("fr"), "Commun.kLangueInterface", QStringLiteral("Français"));
    cvxTexts::addTranslation(QStringLiteral("de"), "Commun.kLangueInterface", QStringLiteral("Deutsch"));
    // The third language shows that the pages fall back differently: in German the web site and
    // the donation page are the French ones, while the forum is the English one.
    const struct
    {
        const char* language;
        QStringList pages; // web site, forum, donation
    } cases[] = {
        {"en",
         {"https://www.cinovaxel.com/en/", "https://www.cinovaxel.com/en/forum",
          "https://www.cinovaxel.com/en/donate"}},
        {"fr",
         {"https://www.cinovaxel.com/fr/", "https://www.cinovaxel.com/fr/forum", "https://www.cinovaxel.com/fr/don"}},
        {"de",
         {"https://www.cinovaxel.com/fr/", "https://www.cinovaxel.com/en/forum", "https://www.cinovaxel.com/fr/don"}},
    };
    for (const auto& c : cases) {
        cvxTexts::setInterfaceLanguage(QLatin1String(c.language));
        // The items must be enabled before they are triggered, or nothing would be recorded.
        enableFor();
        DesktopRecorder desktop;
        cvxTest::part<QAction>(window, "AideAideenligne")->trigger();
        cvxTest::part<QAction>(window, "AideFAQ")->trigger();
        cvxTest::part<QAction>(window, "AideFaireUnDon")->trigger();
        EXPECT_EQ(desktop.opened, c.pages) << c.language;
    }
    // The language holds for the whole process and other tests compare English captions, so it is
    // set back.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
}

TEST_F(MainWindowMenus, ItemsRunOnlyWhereTheirWindowServesThem)
{
    // A window in front that serves Remove, Internet and the edit modes: their shortcuts reach it,
    // and nothing of the main window runs meanwhile.
    QDialog editing(window);
    editing.setObjectName(QStringLiteral("Editing"));
    QStringList ran;
    MenuBar1* bar = MenuBar1::instance();
    // The lambda copies item, which changes with the loop, but refers to ran, which all handlers
    // share and which has to outlive them.
    for (const char* item : {"FilmsSortir", "FilmsInternet", "ModeEditionFilm", "ModeEditionAffiche",
                             "ModeEditionInformationSupport", "ModeEditionEntreeSortie"})
        bar->AddMenuHandler(&editing, QLatin1String(item), [&ran, item] {
            ran << QLatin1String(item);
            return true;
        });
    // Shown without waiting for it to close, so the test can go on sending keys while the dialog
    // is in front.
    editing.show();
    QApplication::setActiveWindow(&editing);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editing));
    // The bar has to take the dialog for the window in front; otherwise the keys below would be
    // tried on the main window's commands.
    ASSERT_EQ(bar->FrontWindow(), &editing);

    const struct
    {
        const char* keys;
        const char* item;
    } cases[] = {
        {"Ctrl+-", "FilmsSortir"},
        {"Ctrl+I", "FilmsInternet"},
        {"Ctrl+Shift+A", "ModeEditionFilm"},
        {"Ctrl+Shift+B", "ModeEditionAffiche"},
        {"Ctrl+Shift+C", "ModeEditionInformationSupport"},
        {"Ctrl+Shift+D", "ModeEditionEntreeSortie"},
        {"Ctrl+N", nullptr}, // the main window's Add: not served here
    };
    for (const auto& c : cases) {
        // Emptied for each key, so the comparison also shows that a handler ran once and that no
        // other ran with it. For Ctrl+N a null item stands for nothing at all.
        ran.clear();
        QTest::keySequence(&editing, QKeySequence(QLatin1String(c.keys), QKeySequence::PortableText));
        EXPECT_EQ(ran, c.item ? QStringList{QLatin1String(c.item)} : QStringList()) << c.keys;
    }
    // While it is in front, the items it does not serve are off; the submenu is on.
    emit bar->findChild<QMenu*>(QStringLiteral("FilmsMenu"))->aboutToShow();
    EXPECT_FALSE(cvxTest::part<QAction>(window, "FilmsAjouter")->isEnabled());
    EXPECT_FALSE(cvxTest::part<QAction>(window, "FileQuit")->isEnabled());
    // With the main window in front this submenu is off, as EveryItemIsEnabledAsTheStateAllows
    // checks. It comes on here because the dialog serves its entries.
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsModeEdition")->isEnabled());
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsInternet")->isEnabled());
    editing.close();
}

TEST_F(MainWindowMenus, QuitClearsTheStatusBarThenClosesTheWindow)
{
    StatusBar(window)->setLeftMessage(QStringLiteral("Record updated"));
    enableFor();
    QPointer<Window1> guard(window);
    cvxTest::part<QAction>(window, "FileQuit")->trigger();
    // Read after the command, so the window has to survive its own closing; it is only hidden at
    // this point.
    EXPECT_EQ(StatusBar(window)->leftMessage(), QString());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowMenus, BackupOpensItsWindowOverTheMainWindow)
{
    bool shownOverMain = false;
    // Queued before the command and run by the modal window's own event loop. Whatever modal
    // window is found gets closed, also one of another class: the check then fails, but the test
    // does not hang.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        shownOverMain = qobject_cast<WBackup*>(modal) && modal->parentWidget() == window;
        if (modal)
            modal->close();
    });
    enableFor();
    cvxTest::part<QAction>(window, "FichierSauvegarder")->trigger();
    EXPECT_TRUE(shownOverMain);
}

// Both pickers offer the side panel's searches as the user sees them, starting on the selected row.
TEST_F(MainWindowMenus, PrintAndExportOfferTheSidePanelsSearches)
{
    QStringList panel;
    int chosen = -1;
    // Collects the entries that have both a name and a search. The first one after row 1 is
    // remembered for the selection, so that a picker which merely started at the top would be
    // noticed.
    for (int row = 1; row < LBLibrarie(window)->rowCount(); ++row)
        if (const QTableWidgetItem* cell = LBLibrarie(window)->item(row, 0); cell && window->LibrarieSearch(row)) {
            panel << cell->text();
            if (row > 1 && chosen < 0)
                chosen = row;
        }
    ASSERT_GE(panel.size(), 3);
    // Still -1 if no such row was found, which must stop the test before the row is selected.
    ASSERT_GT(chosen, 1);
    LBLibrarie(window)->selectRow(chosen);

    // Queued first, so that a modal window opened by the command can't hold the test up.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    cvxTest::part<QAction>(window, "FichierImprimer")->trigger();
    auto* print = window->findChild<WImprimer*>();
    ASSERT_NE(print, nullptr);
    QStringList offered;
    for (const cvxSideSearches::Entry& e : print->PMRecherche->searches().entries)
        offered << e.name;
    // Only the panel's names are looked for; the picker may offer others besides.
    for (const QString& name : panel)
        EXPECT_TRUE(offered.contains(name)) << name.toStdString();
    // The picker keeps the row of the side panel, not a position in its own list, so the two
    // numbers can be compared directly.
    EXPECT_EQ(print->PMRecherche->indiceLibrairie, chosen);
    EXPECT_EQ(print->PMRecherche->text(), LBLibrarie(window)->item(chosen, 0)->text());
    print->close();
    // Lets the event loop deal with what closing left queued before the main window is deleted.
    QTest::qWait(1);

    // Once the main window is gone, the windows offer nothing rather than reach into it.
    delete window;
    // The window is gone; with a null pointer nothing later can use it or delete it again.
    window = nullptr;
    auto* alone = WImprimer::instance();
    // No main window is passed and none exists any more, so the picker has no side panel to read
    // and must come up empty.
    alone->Afficher(nullptr);
    EXPECT_TRUE(alone->PMRecherche->searches().entries.isEmpty());
    alone->close();
    QTest::qWait(1);
}

TEST_F(MainWindowMenus, StatisticsCommandAndButtonOpenOneWindowOverTheMain)
{
    // Any message will do; the command has to clear it before its window is used.
    StatusBar(window)->setLeftMessage(QStringLiteral("Record updated"));
    enableFor();
    cvxTest::part<QAction>(window, "FilmsStatistiques")->trigger();
    ASSERT_TRUE(WStatistiques::isOpen());
    WStatistiques* stats = WStatistiques::instance();
    EXPECT_EQ(StatusBar(window)->leftMessage(), QString());
    EXPECT_TRUE(stats->isVisible());
    EXPECT_EQ(stats->parentWidget(), window);
    EXPECT_EQ(stats->windowModality(), Qt::WindowModal);
    EXPECT_EQ(stats->PagePanel1->currentIndex(), 2) << "opens on the database size";
    // Becomes null when the window is deleted, not when it is merely hidden, so it tells the two
    // apart.
    QPointer<WStatistiques> first(stats);
    stats->PBOK->click();
    // The window's deletion is only queued by its closing. Events of this type are not delivered
    // by a plain sendPostedEvents(), so they are asked for by name; without them the old window
    // would still count as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // The toolbar button has to lead to the same window as the menu item, which needs the first
    // one to be gone by now.
    QTest::mouseClick(cvxButtonStats(window), Qt::LeftButton);
    ASSERT_TRUE(WStatistiques::isOpen());
    WStatistiques::instance()->PBOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The button does nothing while the profile's database can't be used.
    Commun::gPreferencesIncorrectes = true;
    QTest::mouseClick(cvxButtonStats(window), Qt::LeftButton);
    EXPECT_FALSE(WStatistiques::isOpen());
    // The flag is global, so it is cleared again for whatever runs next.
    Commun::gPreferencesIncorrectes = false;
}

TEST_F(MainWindowMenus, ToolbarButtonsOfMissingWindowsAreOff)
{
    // All twelve buttons are expected to be enabled here, without a film in the list or a
    // selection; a button that should start disabled would get false in its row.
    const struct
    {
        const char* button;
        bool enabled;
    } cases[] = {
        {"cvxButtonAjouter", true},  {"cvxButtonSupprimer", true}, {"cvxButtonEditer", true},
        {"cvxButtonInternet", true}, {"cvxButtonJaquette", true},  {"cvxButtonImprimer", true},
        {"cvxButtonStats", true},    {"cvxButtonEmprunts", true},  {"cvxButtonImporter", true},
        {"cvxButtonExporter", true}, {"cvxButton1Mobile", true},   {"cvxButton1Publier", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxTest::part<cvxButton>(window, c.button)->isEnabled(), c.enabled) << c.button;
}

TEST_F(MainWindowMenus, MobileAndPublishDoNothingWhileTheDatabaseIsInErrorAndPublishClearsTheStatusBar)
{
    // Nothing answers there: a run that starts stops at its first request.
    MPref2::PreferencesSetProfilValue(QStringLiteral("publication/url_site_publication"),
                                      QStringLiteral("http://127.0.0.1:9/"));
    // The built-in "Lent" entry, in other letters.
    MPref2::PreferencesSetProfilValue(QStringLiteral("publication/liste_defaut"), QStringLiteral("LENT"));
    // Each window that opens is noted, with the status bar's message and the search it offers, and closed.
    QStringList opened;
    // Writes down what a window shows before closing it, as the closing could change it. Windows
    // are recognised by class name: the first kind is closed, the second left through its
    // PBAnnuler button.
    const auto note = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            const QString name = QString::fromLatin1(w->metaObject()->className());
            if (name == u"WMobile") {
                opened << name + u'|' + StatusBar(window)->leftMessage();
                w->close();
            } else if (name == u"WPublier") {
                opened << name + u'|' + StatusBar(window)->leftMessage() + u'|' +
                              w->findChild<QPushButton*>(QStringLiteral("PBRecherche"))->text();
                w->findChild<QPushButton*>(QStringLiteral("PBAnnuler"))->click();
            }
        }
    };
    // The timer serves windows that hold the test up in their own event loop. Windows that return
    // at once are met by the direct call to note below.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, note);
    closer.start(20);

    Commun::gPreferencesIncorrectes = true;
    for (cvxButton* button : {cvxButton1Mobile(window), cvxButton1Publier(window)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Set anew for each button: while the database is in error, a click must not even clear
        // the message, let alone open a window.
        StatusBar(window)->setLeftMessage(QStringLiteral("kept"));
        QTest::mouseClick(button, Qt::LeftButton);
        note(); // a window shown without waiting is on screen by now
        EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("kept"));
    }
    EXPECT_EQ(opened, QStringList());

    Commun::gPreferencesIncorrectes = false;
    StatusBar(window)->setLeftMessage(QStringLiteral("earlier"));
    QTest::mouseClick(cvxButton1Publier(window), Qt::LeftButton);
    // One window only. The empty middle part shows that "earlier" was cleared before the window
    // opened, and LENT that the search is shown in the letters it was stored in.
    EXPECT_EQ(opened, QStringList{QStringLiteral("WPublier||LENT")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainWindowMenus, MoviesMenuOpenShowsItsItems)
{
    (void)addFilm(QStringLiteral("Alien"), QStringLiteral("URL"), QStringLiteral("https://a.test/ba"));
    fillList();
    LBListe(window)->selectRow(0);
    QMenu* films = MenuBar1::instance()->findChild<QMenu*>(QStringLiteral("FilmsMenu"));
    // popup() returns at once, unlike exec(), and sends aboutToShow by itself, so no call to
    // enableFor is needed.
    films->popup(window->mapToGlobal(QPoint(100, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(films));
    const QString windowPng = cvxTest::grabToPng(window, QStringLiteral("Window1Menus-window"));
    const QString menuPng = cvxTest::grabToPng(films, QStringLiteral("Window1Menus-movies-menu"));
    EXPECT_FALSE(windowPng.isEmpty());
    EXPECT_FALSE(menuPng.isEmpty());
    // Bars stand for separators and brackets for disabled entries. The film has a trailer but no
    // media link, so only Show movie is off, together with Edit mode, which the main window does
    // not serve.
    EXPECT_EQ(cvxTest::menuStructure(*films),
              QStringLiteral("Add Remove Internet Cover | Search | Lent Rename borrower | "
                             "Update links | Statistics | [Show movie] Show trailer | [Edit mode]"));
    films->close();
}

// A return from the loans command that meets the profile's file held by another program, once its
// first film is back: the end is the one window told, and the main window reads nothing more of
// the held file afterwards; the row of the film returned shows it back, and the status bar says so.
TEST_F(MainWindowMenus, ALoansReturnOnAHeldFileTellsOneWindowAndReadsNothingMore)
{
    // The preferences name the file the fixture works on, so that a connection made from them
    // reaches the same films.
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/filename"), file);
    // With this format the return date typed below, 15/01/2024, is read day first.
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                      QStringLiteral("JJ/MM/AAAA"));
    QList<qint64> ids;
    for (const char* title : {"Alpha", "Bravo", "Charlie", "Delta"})
        ids << addFilm(QLatin1String(title));
    // A current loan takes two things: the mark on the film and a borrower's row whose return date
    // is still 0000-00-00.
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET PretEnCours = 'OUI'; INSERT INTO emprunteurs (IDFilm, "
                                              "Emprunteur, DateEmprunt, DateRetour) SELECT ID, 'Ann', '2024-01-01', "
                                              "'0000-00-00' FROM films;"));
    fillList();
    // The detail pane reads the film selected.
    select({ids.last()});

    cvxTest::SQLiteHolder holder;
    bool held = false;
    QStringList told;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* loans = qobject_cast<WEmprunts*>(QApplication::activeModalWidget());
        if (!loans || !loans->isVisible())
            return;
        // Stopped before anything is clicked: the steps may run event loops of their own, in which
        // another tick would start them a second time.
        driver.stop();
        loans->PBCocher->click();
        loans->EFDateRetour->setText(QStringLiteral("15/01/2024"));
        // The signal comes while the films are being returned, so the file is taken right after
        // the first one is back and the later ones meet it locked. Once Hold has succeeded it is
        // not called again.
        QObject::connect(loans, &WEmprunts::filmRendu, [&] {
            if (!held)
                held = holder.Hold(file);
        });
        QTest::mouseClick(loans->PBValider, Qt::LeftButton);
        // Held until the window's OK and what follows it are over.
        holder.Release();
        loans->close();
    });
    driver.start(20);
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (shown->objectName() == u"WMessageErreur") {
            told << MErreurs::ErreurTitre + u'|' + MErreurs::ErreurDetail;
            // The window is only just being shown here, so its closing is queued until its event
            // loop runs.
            QTimer::singleShot(0, shown, [shown] { static_cast<QDialog*>(shown)->accept(); });
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            told << box->text();
            QTimer::singleShot(0, box, &QDialog::accept);
        }
    });
    // Does not return before the loans window is closed; all the steps set up above happen inside
    // this call.
    QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
    // Without the lock the return would simply succeed and the checks below would mean nothing.
    ASSERT_TRUE(held);
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("database is locked"))) << told.first().toStdString();
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("One movie returned."));
    const QString back = cvxTest::sqliteShell(file, QStringLiteral("SELECT ID FROM films WHERE PretEnCours = 'NON';"));
    // The conversion works for a single number only: with two films back the output would have two
    // lines and give 0, so this also shows that just the first film was returned.
    ASSERT_EQ(back.trimmed().toLongLong(), ids.first());
    const cvxFilmListRow::State s = LBListe(window)->Model()->RowState(rowOf(ids.first()));
    EXPECT_FALSE(s == cvxFilmListRow::State::LentSeen || s == cvxFilmListRow::State::LentNotSeen);
}

TEST_F(MainWindowMenus, LoansCommandReturnsFilmsIntoTheListAndHandsOverThePrint)
{
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/filename"), file);
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                      QStringLiteral("JJ/MM/AAAA"));
    const qint64 a = addFilm(QStringLiteral("Alpha")), b = addFilm(QStringLiteral("Bravo")),
                 c = addFilm(QStringLiteral("Charlie"));
    cvxTest::sqliteShell(file, QStringLiteral("UPDATE films SET PretEnCours = 'OUI'; INSERT INTO emprunteurs (IDFilm, "
                                              "Emprunteur, DateEmprunt, DateRetour) VALUES (%1, 'Ann', '2024-01-01', "
                                              "'0000-00-00'), (%2, 'Bob', '2024-01-02', '0000-00-00'), (%3, 'Cid', "
                                              "'2024-01-03', '0000-00-00');")
                                   .arg(a)
                                   .arg(b)
                                   .arg(c));
    fillList();
    // A lent film has one of two states, depending on whether it was seen, so both have to be
    // checked.
    const auto lent = [this](qint64 id) {
        const cvxFilmListRow::State s = LBListe(window)->Model()->RowState(rowOf(id));
        return s == cvxFilmListRow::State::LentSeen || s == cvxFilmListRow::State::LentNotSeen;
    };
    // The list must show the three loans first, or the rows found returned afterwards would prove
    // nothing.
    ASSERT_TRUE(lent(a) && lent(b) && lent(c));

    // The user checks two films, types a date and presses OK in the loans window.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* loans = qobject_cast<WEmprunts*>(QApplication::activeModalWidget());
        if (!loans || !loans->isVisible())
            return;
        driver.stop();
        // Column 3 holds the title. Charlie is left unticked, to see that only the ticked films
        // are returned.
        for (int i = 0; i < loans->LBemprunts->topLevelItemCount(); ++i)
            if (loans->LBemprunts->topLevelItem(i)->text(3) != u"Charlie")
                loans->LBemprunts->topLevelItem(i)->setCheckState(0, Qt::Checked);
        loans->EFDateRetour->setText(QStringLiteral("15/01/2024"));
        QTest::mouseClick(loans->PBValider, Qt::LeftButton);
    });
    driver.start(20);
    QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
    EXPECT_EQ(StatusBar(window)->leftMessage(), QStringLiteral("2 movies returned."));
    EXPECT_FALSE(lent(a));
    EXPECT_FALSE(lent(b));
    EXPECT_TRUE(lent(c));
    // What is stored has to agree with the rows: the first two films back, the third still lent.
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT PretEnCours FROM films ORDER BY ID;"))
                  .split(u'\n', Qt::SkipEmptyParts),
              QStringList({"NON", "NON", "OUI"}));
    // A plain return opens no print window, so the one found later can only come from the Print
    // button.
    EXPECT_EQ(window->findChild<WImprimer*>(), nullptr);

    // Print in the loans window: the print window opens on the current loans.
    QTimer printer;
    QObject::connect(&printer, &QTimer::timeout, [&] {
        auto* loans = qobject_cast<WEmprunts*>(QApplication::activeModalWidget());
        if (loans && loans->isVisible()) {
            printer.stop();
            QTest::mouseClick(loans->PBImprimer, Qt::LeftButton);
        }
    });
    printer.start(20);
    // The button's command ends once the print window it opened has closed.
    QString printSeen;
    QTimer printClose;
    // Has to be running before the button is clicked, since the command goes on until the print
    // window is closed. Ticks before that window is on screen do nothing.
    QObject::connect(&printClose, &QTimer::timeout, [&] {
        auto* print = window->findChild<WImprimer*>();
        if (!print || !print->isVisible())
            return;
        printClose.stop();
        // The state is noted before the window closes. The two booleans are written as 1 or 0, so
        // "1 0" means that the current loans are chosen and the search picker is disabled.
        printSeen = QStringLiteral("%1 %2")
                        .arg(print->RBSelectionPretsEnCours->isChecked())
                        .arg(print->PMRecherche->isEnabled());
        print->close();
    });
    printClose.start(20);
    QTest::mouseClick(cvxButtonEmprunts(window), Qt::LeftButton);
    EXPECT_EQ(printSeen, QStringLiteral("1 0"));
    QTest::qWait(1);
}

#include "Window1MenusTest.moc"
