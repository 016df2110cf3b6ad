/*
 * Drives the main window's side panel, quick search and profile button, and two stand-alone picker
 * buttons, with real Qt events on a database of five films. The fixture prepares two profiles, the
 * saved-search folder and the database, but shows no window: a test first writes its search files,
 * then calls open(), which reads them. Checks go through listed() and cli(), which give film IDs
 * in one format, so what the window shows is compared with what the sqlite3 shell finds in the
 * same file. Boxes and editors block their caller, so helpers start a timer first and answer from
 * inside the nested event loop. The built-in rows take 0 to 6, so the first saved search is row 7
 * throughout.
 */
#include "CommunGlobals.h"
#include "ContainerSmartFolder.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "PBRechercheLibrairie.h"
#include "PBSelectionZone.h"
#include "WSmartFolder.h"
#include "Window1.h"
#include "cvxAppearanceGuard.h"
#include "cvxCanvas.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFakeAppServices.h"
#include "cvxFilmsModel.h"
#include "cvxMenuAnswer.h"
#include "cvxSavedSearchTestSupport.h"
#include "cvxStartPreferences.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Start.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace cvxWindow1Parts;

namespace {

using cvxTest::answerMenu;
using cvxTest::sqliteShell;

// Answers the next message box with the button of that text; notes its texts.
struct BoxAnswer
{
    QString text;
    QString informative;
    // All the button texts, sorted and joined with commas, so that a check does not depend on the
    // order in which the platform lays the buttons out.
    QString buttons;
    // Empty when the box has no default button.
    QString defaultButton;
};

// open() is expected to block in the box's own event loop; the timer ticks there, reads the box
// and clicks. The text must match a button exactly: the timer has stopped by then, so nothing here
// would close the box otherwise. If no box shows while open() runs, the texts come back empty.
BoxAnswer answerBox(const QString& button, const std::function<void()>& open)
{
    BoxAnswer seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so that a second box opened as a result is not answered by
        // mistake.
        timer.stop();
        // Read before the click, which ends the box.
        seen.text = box->text();
        seen.informative = box->informativeText();
        QStringList names;
        for (QAbstractButton* b : box->buttons())
            names << b->text();
        names.sort();
        seen.buttons = names.join(u',');
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button)
                b->click();
    });
    // Started before open(), which returns only once the box is closed.
    timer.start(10);
    open();
    return seen;
}

// The main window on a small film database, its saved searches read from the data folder.
class SidePanel : public ::testing::Test
{
protected:
    // Runs before the window exists. A test can still add search files to folder or change rows at
    // path, and open() will pick them up.
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        for (const char* name : {"Maison", "Bureau"}) {
            cvxSettingsTable table;
            table.insert(QStringLiteral("publication/liste_defaut"), QStringLiteral("All my movies"));
            (void)MPref2::PreferencesRemoveProfilTable(QLatin1String(name));
            // A profile of that name is taken out first and the result of that ignored, since
            // there may be none; the adding has to succeed.
            ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QLatin1String(name), table));
        }
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Maison"));
        MPrefsListe::PrefsListeInit();
        MPrefsListe::PrefsListeCreateSetting(MPrefsListe::kNomDefaut());
        folder = MPref2::PreferencesGetSearchFolder();
        ASSERT_FALSE(folder.isEmpty());

        path = cvxTest::tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        // The films differ so that each criterion picks its own set: 1, 2 and 4 have a title and
        // are in; 2 and 5 are in and not seen; 2 and 4 are lent; 3 is out; 5 has an empty title. A
        // change here shifts the literal IDs and counts that some tests expect.
        sqliteShell(path, QStringLiteral("INSERT INTO films (ID, TitreVF, FilmVu, PretEnCours, Sortie) VALUES "
                                         "(1, 'Alpha', 'OUI', 'NON', 'NON'), (2, 'Beta', 'NON', 'OUI', 'NON'), "
                                         "(3, 'Gamma', 'NON', 'NON', 'OUI'), (4, 'Delta', 'OUI', 'OUI', 'NON'), "
                                         "(5, '', 'NON', 'NON', 'NON');"));
    }

    void TearDown() override
    {
        // The window goes while db, a member of the fixture, is still alive and is still the
        // current database. window may be null here, after a failed set-up for instance, and
        // deleting null does nothing.
        delete window;
        Commun::currentDB = nullptr;
    }

    // Opens the window as start-up does: row 1 selected and listed, counters written.
    void open()
    {
        // Also runs a second time on the same db object in the restart test, where it has to
        // answer DBOk again.
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), path, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        Commun::currentDB = &db;
        window = Window1::instance();
        LBListe(window)->ChampsModeListe = {QString(), QStringLiteral("TitreVF")};
        window->show();
        // Clicks and the visibility checks need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Sets the field explicitly, so that the filter tests start from the title whatever the
        // window came up with.
        chooseQuickSearchField(window, QStringLiteral("TitreVF"));
        listAllFilms(window);
    }

    [[nodiscard]] QStringList rows() const
    {
        // Labels from top to bottom with the headers included, so a position in the result is the
        // row number that click() takes.
        QStringList labels;
        for (int row = 0; row < LBLibrarie(window)->rowCount(); ++row)
            labels << LBLibrarie(window)->item(row, 0)->text();
        return labels;
    }

    // The films of the list, by ID.
    [[nodiscard]] std::string listed() const
    {
        // The ID is read from the first column's user role. IDs are sorted as numbers, so the
        // list's own sort order does not matter: rows showing 4 then 1 give "1,4", and an empty
        // list gives an empty string.
        QList<qint64> ids;
        const QAbstractItemModel* model = LBListe(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->data(model->index(row, 0), Qt::UserRole).toLongLong();
        std::sort(ids.begin(), ids.end());
        QStringList out;
        for (qint64 id : ids)
            out << QString::number(id);
        return out.join(u',').toStdString();
    }

    // What the sqlite3 shell finds, by ID.
    [[nodiscard]] std::string cli(const QString& where) const
    {
        // The expected value comes from the database file itself, without the window's query code.
        // For seen films that are in, the shell prints 1 and 4 on two lines, which become "1,4" as
        // in listed().
        const QString out = sqliteShell(path, QStringLiteral("SELECT ID FROM films WHERE %1 ORDER BY ID;").arg(where));
        return out.trimmed().split(u'\n', Qt::SkipEmptyParts).join(u',').toStdString();
    }

    void click(int row)
    {
        // The click lands in the middle of the label cell. A row that does not exist has no valid
        // rectangle and fails here instead of clicking somewhere else.
        const QRect cell = LBLibrarie(window)->visualRect(LBLibrarie(window)->model()->index(row, 0));
        ASSERT_TRUE(cell.isValid()) << row;
        QTest::mouseClick(LBLibrarie(window)->viewport(), Qt::LeftButton, {}, cell.center());
    }

    [[nodiscard]] int selected() const { return LBLibrarie(window)->SelectedRow(); }

    // A right click on the side panel at a point of its rows.
    void rightClick(QPoint where) const
    {
        // Only the menu event is sent, with no mouse press before it, so the selected row stays as
        // it was. sendEvent delivers at once, so the call lasts as long as the handling of the
        // event does.
        QWidget* rows = LBLibrarie(window)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, where, rows->mapToGlobal(where));
        QApplication::sendEvent(rows, &event);
    }

    void type(const QString& text)
    {
        // The focus matters: text that changes while the film list has the focus does not refill
        // the list. Selecting everything makes the first character replace the old text, so an
        // empty argument types nothing and leaves the old text in place.
        EFRechercheListe(window)->setFocus();
        EFRechercheListe(window)->selectAll();
        // One key event per character, as a keyboard sends them; QTest knows ASCII keys only.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(EFRechercheListe(window), &press);
        }
    }

    [[nodiscard]] std::string counters() const { return StatusBar(window)->centerMessage().toStdString(); }

    // The folder of the saved searches; tests write and look for their .XML files here.
    QString folder;
    QString path;
    // Has to stay connected as long as the window lives, since Commun::currentDB points to it.
    cvxDatabase db;
    // Null until open(); owned by the fixture, which deletes it in TearDown.
    Window1* window = nullptr;
};

} // namespace

TEST_F(SidePanel, HoldsTheHeadersBuiltInEntriesAndSavedSearchesSortedByLabel)
{
    using cvxSavedSearchTest::write;
    // Written out of order, with three spellings of the extension, to show that case counts
    // neither for the extension nor for the sort: a plain byte order would put "comedies" last.
    write(folder, QStringLiteral("Thrillers.XML"), QStringLiteral("Thrillers"), QStringLiteral("Genre"),
          QStringLiteral("Thriller"));
    write(folder, QStringLiteral("comedies.xml"), QStringLiteral("comedies"), QStringLiteral("Genre"),
          QStringLiteral("Comédie"));
    write(folder, QStringLiteral("Old.Xml"), QStringLiteral("Old"), QStringLiteral("Annee"), QStringLiteral("19"));
    // Two entries that must not be listed: a file with another extension and, below, a folder
    // whose name ends in .XML.
    write(folder, QStringLiteral("notes.txt"), QStringLiteral("notes"), QStringLiteral("Annee"), QStringLiteral("19"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Drama.XML")));
    open();
    EXPECT_EQ(
        rows().join(u'|').toStdString(),
        "LIBRARY|All my movies|Movies not seen|Lent|Latest additions|Last search|SEARCHES|comedies|Old|Thrillers");
    EXPECT_EQ(LBLibrarie(window)->indiceDerniereRecherche, 5);
    EXPECT_EQ(LBLibrarie(window)->indiceRecherche, 6);
    // Neither the two headers nor a "Last search" that has not been run yet has a search behind
    // it.
    for (int row : {0, 5, 6})
        EXPECT_FALSE(window->LibrarieSearch(row)) << row;
    const auto latest = window->LibrarieSearch(4);
    ASSERT_TRUE(latest);
    // The built-in search carries an internal name, not the label that its row shows.
    EXPECT_EQ(latest->name.toStdString(), "//Derniers ajouts");
    EXPECT_FALSE(latest->includeOut);
}

TEST_F(SidePanel, EachBuiltInEntryListsWhatItsCriterionFinds)
{
    // The shell's criteria stand for the four built-in rows: they give 1,2,4, then 2,5, then 2,4,
    // then nothing, since no film has an ID of 6 or more. Each leaves out film 3, which is out.
    open();
    const struct
    {
        int row;
        const char* where;
    } cases[] = {
        {1, "TitreVF <> '' AND Sortie <> 'OUI'"},
        {2, "FilmVu <> 'OUI' AND Sortie <> 'OUI'"},
        {3, "PretEnCours = 'OUI' AND Sortie <> 'OUI'"},
        {4, "ID >= 6 AND Sortie <> 'OUI'"},
    };
    for (const auto& c : cases) {
        click(c.row);
        EXPECT_EQ(selected(), c.row);
        EXPECT_EQ(listed(), cli(QLatin1String(c.where))) << c.row;
        EXPECT_FALSE(PBRemoveSmartSearch(window)->isEnabled()) << c.row;
        EXPECT_EQ(LBLibrarie(window)->currentLibrairieIndex, c.row);
    }
}

TEST_F(SidePanel, HeadersSwallowTheClickAndKeysChangeNothing)
{
    open();
    // A row other than the default, so that a header click that moved the selection or fell back
    // to row 1 would show.
    click(2);
    const std::string films = listed();
    // A header click keeps the selection and the films, yet it empties the quick search and gives
    // the focus to the film list.
    EFRechercheListe(window)->setText(QStringLiteral("abc"));
    for (int header : {0, 6}) {
        click(header);
        EXPECT_EQ(selected(), 2) << header;
        EXPECT_EQ(listed(), films) << header;
        EXPECT_TRUE(EFRechercheListe(window)->text().isEmpty());
        EXPECT_EQ(window->focusWidget(), LBListe(window));
    }
    LBLibrarie(window)->setFocus();
    // Item views in Qt move the selection on arrows, Home, End and typed letters; L would match
    // several labels here. None of them may do so in this panel.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Delete, Qt::Key_L, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(LBLibrarie(window), key);
        EXPECT_EQ(selected(), 2) << key;
    }
    // "Last search" without a search keeps the list as it is.
    click(5);
    EXPECT_EQ(selected(), 5);
    EXPECT_EQ(listed(), films);
    EXPECT_FALSE(PBRemoveSmartSearch(window)->isEnabled());
}

TEST_F(SidePanel, ASavedSearchRunsItsCriteriaAndCanBeRemovedToTheTrash)
{
    // A yes/no criterion has no text to compare, hence the empty value; it finds films 1 and 4.
    cvxSavedSearchTest::write(folder, QStringLiteral("Vus.XML"), QStringLiteral("Vus"), QStringLiteral("FilmVu"), {},
                              QStringLiteral("Booléen"), QStringLiteral("Est vrai"));
    open();
    click(7);
    EXPECT_EQ(listed(), cli(QStringLiteral("FilmVu = 'OUI' AND Sortie <> 'OUI'")));
    EXPECT_TRUE(PBRemoveSmartSearch(window)->isEnabled());
    // Goes to a built-in row and back, to see the remove button follow the selection both ways.
    click(1);
    EXPECT_FALSE(PBRemoveSmartSearch(window)->isEnabled());
    click(7);

    // No profile publishes it: no question.
    QTest::mouseClick(PBRemoveSmartSearch(window), Qt::LeftButton);
    // The file leaves the folder for the trash of the test's data directory, so the search could
    // still be recovered.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Vus.XML")));
    EXPECT_TRUE(QFileInfo::exists(cvxTest::dataDir() + QStringLiteral("/Trash/files/Vus.XML")));
    // Back to the seven built-in rows. The selection falls to row 1, and the list is filled again
    // to match it.
    EXPECT_EQ(rows().size(), 7);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(listed(), cli(QStringLiteral("TitreVF <> '' AND Sortie <> 'OUI'")));
    EXPECT_EQ(window->focusWidget(), LBListe(window));
}

TEST_F(SidePanel, RemovingASearchThatProfilesPublishAsksFirst)
{
    cvxSavedSearchTest::write(folder, QStringLiteral("Polars.XML"), QStringLiteral("Polars"), QStringLiteral("Genre"),
                              QStringLiteral("Polar"));
    // Both profiles publish "Polars". The two from the set-up publish "All my movies", so the
    // question must not name them. They are added as Office, Home and told as Home, Office.
    for (const char* name : {"Office", "Home"}) {
        cvxSettingsTable table;
        table.insert(QStringLiteral("publication/liste_defaut"), QStringLiteral("Polars"));
        (void)MPref2::PreferencesRemoveProfilTable(QLatin1String(name));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QLatin1String(name), table));
    }
    open();
    click(7);
    // The refusal comes first: file, row and selection must all be intact for the second try to
    // remove the same search.
    const BoxAnswer kept = answerBox(QStringLiteral("Don't remove"), [this] { PBRemoveSmartSearch(window)->click(); });
    EXPECT_EQ(kept.text.toStdString(), "Would you really want to permanently remove 'Polars'?");
    EXPECT_EQ(kept.informative.toStdString(),
              "Cette recherche est utilisée dans la publication des profils suivants : \r\rHome, Office");
    EXPECT_EQ(kept.buttons.toStdString(), "Don't remove,Remove");
    EXPECT_EQ(kept.defaultButton.toStdString(), "Don't remove");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Polars.XML")));
    EXPECT_EQ(rows().size(), 8);
    EXPECT_EQ(selected(), 7);

    (void)answerBox(QStringLiteral("Remove"), [this] { PBRemoveSmartSearch(window)->click(); });
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Polars.XML")));
    EXPECT_EQ(rows().size(), 7);
    EXPECT_EQ(selected(), 1);
}

TEST_F(SidePanel, ASearchNamedLikeAPathOutsideTheFolderRemovesOnlyItsRow)
{
    open();
    // Joined to the folder, the search's name and the .XML extension give exactly this path, one
    // level above. Its content shows afterwards whether it was touched.
    const QString outside = QDir(folder).absoluteFilePath(QStringLiteral("../outside.XML"));
    ASSERT_TRUE(cvxTest::writeFile(outside, "keep"));
    auto search = std::make_shared<cvxDBSearch>();
    (void)search->AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                              QStringLiteral("a"), {});
    search->SetName(QStringLiteral("../outside"));
    // The search is handed over as if the editor had saved it, with no file written in the folder;
    // it lands in row 7 and is selected.
    LBLibrarie(window)->RechercheEditee(search, 2, true);
    ASSERT_EQ(selected(), 7);
    PBRemoveSmartSearch(window)->click();
    EXPECT_EQ(cvxTest::readFile(outside), "keep");
    EXPECT_EQ(rows().size(), 7);
    EXPECT_EQ(selected(), 1);
}

TEST_F(SidePanel, AnEditedSearchGoesToLastSearchAndASavedOneToTheEnd)
{
    using cvxSavedSearchTest::write;
    write(folder, QStringLiteral("Alpha.XML"), QStringLiteral("Alpha"), QStringLiteral("TitreVF"), QStringLiteral("a"));
    write(folder, QStringLiteral("Omega.XML"), QStringLiteral("Omega"), QStringLiteral("TitreVF"), QStringLiteral("o"));
    open();
    // Each search has a single criterion, a title containing the given text.
    auto make = [](const char* name, const char* contains) {
        auto search = std::make_shared<cvxDBSearch>();
        (void)search->AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                                  QLatin1String(contains), {});
        search->SetName(QLatin1String(name));
        return search;
    };
    // Cancelled: nothing moves.
    LBLibrarie(window)->RechercheEditee(make("Zeta", "e"), 0, true);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(rows().size(), 9);

    // "lt" is found in Delta alone, so the list holds film 4 and row 5 is selected, with no row
    // added.
    LBLibrarie(window)->RechercheEditee(make("Run", "lt"), 1, true);
    EXPECT_EQ(selected(), 5);
    EXPECT_EQ(listed(), cli(QStringLiteral("TitreVF LIKE '%lt%' AND Sortie <> 'OUI'")));

    LBLibrarie(window)->RechercheEditee(make("Beta", "et"), 2, true);
    // A new row goes after the existing ones, even though Beta would sort between Alpha and Omega;
    // the sort seen elsewhere is that of the files read at start-up.
    EXPECT_EQ(rows().mid(7).join(u'|').toStdString(), "Alpha|Omega|Beta");
    EXPECT_EQ(selected(), 9);
    // Both rows hold the same shared object, not two equal copies.
    EXPECT_EQ(window->LibrarieSearch(9), window->LibrarieSearch(5));
    EXPECT_EQ(listed(), cli(QStringLiteral("TitreVF LIKE '%et%' AND Sortie <> 'OUI'")));
    EXPECT_TRUE(PBRemoveSmartSearch(window)->isEnabled());
}

TEST_F(SidePanel, ContextMenuOffersModifyAndRemoveOnASavedSearchOnly)
{
    cvxSavedSearchTest::write(folder, QStringLiteral("Polars.XML"), QStringLiteral("Polars"), QStringLiteral("Genre"),
                              QStringLiteral("Polar"));
    open();
    // The right click lands on row 2 each time while another row is selected: the menu goes by the
    // selection, not by the row under the pointer.
    const QPoint where = LBLibrarie(window)->visualRect(LBLibrarie(window)->model()->index(2, 0)).center();
    const auto menu = [&] {
        rightClick(where);
    };
    // A built-in row, then "Last search": the outline shows both actions in brackets for them, and
    // without brackets for the saved search in row 7.
    for (int row : {1, 5}) {
        click(row);
        EXPECT_EQ(answerMenu({}, menu).toStdString(), "New search [Modify this search] [Remove this search]") << row;
    }
    click(7);
    EXPECT_EQ(answerMenu({}, menu).toStdString(), "New search Modify this search Remove this search");
    EXPECT_EQ(selected(), 7);
    (void)answerMenu(QStringLiteral("Remove this search"), menu);
    EXPECT_EQ(rows().size(), 7);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Polars.XML")));
}

// Every field the quick search offers, with text that LIKE would read as a pattern.
TEST_F(SidePanel, QuickSearchFindsTypedTextLiterallyInEveryField)
{
    // Films are replaced through the shell while the window is open, once per field, so each field
    // meets the same seven texts.
    open();
    const QStringList keys = {"Acteurs",  "Annee",   "Audio",   "Bonus",        "Commentaires", "Edition",
                              "Genre",    "Langues", "Pays",    "Realisateurs", "SousTitres",   "Support",
                              "Synopsis", "TitreVF", "TitreVO", "Reference"};
    const struct
    {
        // Read as a pattern, "100%" would also find film 2, "_" every film that is in, and "a_b"
        // also film 4 with its 'axb'. The quotes check that typed text cannot end the SQL string,
        // and "!" has to find nothing.
        const char* typed;
        const char* ids;
    } cases[] = {
        {"100%", "1"}, {"100", "1,2"}, {"_", "3"}, {"a_b", "3"}, {"l'é", "5"}, {"\"hi", "6"}, {"%", "1"}, {"!", ""},
    };
    for (const QString& key : keys) {
        // The titles are set to 'T' because the entry in row 1 leaves out films without one. Film
        // 7 holds text that matches several cases but is out, so it must never be listed.
        sqliteShell(path, QStringLiteral("DELETE FROM films;"
                                         "INSERT INTO films (ID, TitreVF, Sortie) VALUES (1,'T','NON'),(2,'T','NON'),"
                                         "(3,'T','NON'),(4,'T','NON'),(5,'T','NON'),(6,'T','NON'),(7,'T','OUI');"
                                         "UPDATE films SET %1 = CASE ID WHEN 1 THEN 'x100% y' WHEN 2 THEN 'x100 y' "
                                         "WHEN 3 THEN 'a_b' WHEN 4 THEN 'axb' WHEN 5 THEN 'l''été' "
                                         "WHEN 6 THEN 'say \"hi\"' ELSE 'x100% a_b' END;")
                              .arg(key));
        // The shell took the database from five films to seven without the window knowing, and the
        // counters checked below have to say 7.
        window->MaJCompteurs();
        click(1);
        chooseQuickSearchField(window, key);
        ASSERT_EQ(quickSearchField(window), key);
        for (const auto& c : cases) {
            type(QString::fromUtf8(c.typed));
            EXPECT_EQ(listed(), c.ids) << key.toStdString() << " " << c.typed;
            // Splitting an empty string gives one empty part, so the empty case is counted as 0 by
            // hand; "1,2" gives 2. The total stays at 7, since it includes the film that is out.
            const qsizetype found = c.ids[0] ? QString::fromLatin1(c.ids).split(u',').size() : 0;
            EXPECT_EQ(counters(),
                      QStringLiteral("%1 movie(s) in list - 7 movie(s) in database").arg(found).toStdString())
                << key.toStdString() << " " << c.typed;
        }
    }
}

TEST_F(SidePanel, QuickSearchNarrowsTheSelectedEntryAndRefillsOnEveryKeystroke)
{
    cvxSavedSearchTest::write(folder, QStringLiteral("Vus.XML"), QStringLiteral("Vus"), QStringLiteral("FilmVu"), {},
                              QStringLiteral("Booléen"), QStringLiteral("Est vrai"));
    open();
    click(7);
    // Of the seen films Alpha and Delta, only Delta has an "e".
    type(QStringLiteral("e"));
    EXPECT_EQ(listed(), cli(QStringLiteral("FilmVu = 'OUI' AND Sortie <> 'OUI' AND TitreVF LIKE '%e%'")));
    // Added to the text already there, giving "el". One film stays, and the cursor at 2 below
    // shows that the refill did not disturb the typing.
    QTest::keyClicks(EFRechercheListe(window), QStringLiteral("l"));
    EXPECT_EQ(listed(), "4");
    EXPECT_EQ(counters(), "1 movie(s) in list - 5 movie(s) in database");
    EXPECT_TRUE(CEffacerRecherche(window)->isVisible());
    EXPECT_EQ(EFRechercheListe(window)->cursorPosition(), 2);

    // Back to the empty text: the entry's films without a filter, and no clear button.
    QTest::keyClick(EFRechercheListe(window), Qt::Key_Backspace);
    QTest::keyClick(EFRechercheListe(window), Qt::Key_Backspace);
    EXPECT_EQ(listed(), cli(QStringLiteral("FilmVu = 'OUI' AND Sortie <> 'OUI'")));
    EXPECT_FALSE(CEffacerRecherche(window)->isVisible());

    // "Last search" holding no search: the filter narrows every film of the collection.
    click(5);
    // Films 1, 2 and 4 are titled, in, and contain an "a". A click on this row alone keeps the
    // former list, but a filter starts from the whole collection.
    type(QStringLiteral("a"));
    EXPECT_EQ(listed(), cli(QStringLiteral("TitreVF <> '' AND Sortie <> 'OUI' AND TitreVF LIKE '%a%'")));

    // Text set by other code while the list has the focus refills nothing.
    LBListe(window)->setFocus();
    const std::string before = listed();
    // The list keeps its films, but the clear button still follows the text.
    EFRechercheListe(window)->setText(QStringLiteral("zzz"));
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(CEffacerRecherche(window)->isVisible());

    // The clear button empties the field and lists the entry without a filter.
    QTest::mouseClick(CEffacerRecherche(window), Qt::LeftButton);
    EXPECT_TRUE(EFRechercheListe(window)->text().isEmpty());
    EXPECT_EQ(listed(), cli(QStringLiteral("TitreVF <> '' AND Sortie <> 'OUI'")));
    EXPECT_FALSE(CEffacerRecherche(window)->isVisible());
}

TEST_F(SidePanel, FieldChooserSetsTheFieldAndItsCueAndRefillsOnlyWithText)
{
    // One film each for the two fields chosen below: film 2 has an original title, film 4 a year.
    sqliteShell(path,
                QStringLiteral("UPDATE films SET TitreVO = 'Original' WHERE ID = 2; UPDATE films SET Annee = '1984' "
                               "WHERE ID = 4;"));
    open();
    const auto chooser = [this] {
        QTest::mouseClick(CSelectionRecherche(window), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const std::string all = listed();
    // The star in the outline marks the current field, still the title when the menu opens.
    const QString outline = answerMenu(QStringLiteral("Year"), chooser);
    EXPECT_EQ(outline.toStdString(), "Actors Audio Comments Countries Directors Edition Features Genre Languages "
                                     "Medias Original title Reference Subtitles Synopsis *Title Year");
    EXPECT_EQ(quickSearchField(window).toStdString(), "Annee");
    EXPECT_EQ(EFRechercheListe(window)->placeholderText().toStdString(), "Search by Year");
    // With no text typed, another field changes only the cue, not the films.
    EXPECT_EQ(listed(), all);

    type(QStringLiteral("198"));
    EXPECT_EQ(listed(), "4");
    (void)answerMenu(QStringLiteral("Original title"), chooser);
    EXPECT_EQ(EFRechercheListe(window)->placeholderText().toStdString(), "Search by Original title");
    // "198" is still in the field and is now looked for in the original titles, where nothing
    // matches.
    EXPECT_EQ(listed(), "");
    LBListe(window)->setFocus();
    // Set while the list has the focus, so nothing is refilled yet. Choosing the same field again
    // then runs the search with this text and finds film 2.
    EFRechercheListe(window)->setText(QStringLiteral("orig"));
    EXPECT_EQ(listed(), "");
    (void)answerMenu(QStringLiteral("Original title"), chooser);
    EXPECT_EQ(listed(), "2");
    EXPECT_EQ(counters(), "1 movie(s) in list - 5 movie(s) in database");

    // Closed without a choice: nothing changes.
    EXPECT_EQ(answerMenu({}, chooser).count(u'*'), 1);
    EXPECT_EQ(quickSearchField(window).toStdString(), "TitreVO");
}

TEST_F(SidePanel, PaintsItsRowsTheSameInLightAndDark)
{
    open();
    auto search = std::make_shared<cvxDBSearch>();
    // Long enough to reach the count column if it were not shortened; as the first saved search it
    // is painted in row 7.
    search->SetName(QStringLiteral("A saved search whose name runs far beyond the width of the column"));
    LBLibrarie(window)->RechercheEditee(search, 2, true);
    LBLibrarie(window)->item(1, 1)->setText(QStringLiteral("123"));
    // As a collection of 50,000 films shows it.
    LBLibrarie(window)->item(2, 1)->setText(QStringLiteral("47982"));
    // Selecting row 1 puts the highlight there, between two plain rows for comparison.
    click(1);
    // The row height in pixels: row 2, for example, covers y from 48 to 71.
    const int h = 24;
    for (bool dark : {false, true}) {
        cvxAppearanceGuard appearance(dark);
        const QImage image = cvxTest::grab(LBLibrarie(window));
        cvxTest::grabToPng(LBLibrarie(window),
                           dark ? QStringLiteral("side-panel-dark") : QStringLiteral("side-panel-light"));
        const struct
        {
            // Sampled one pixel below the top of the row, above the text, at the left edge, at the
            // last pixel of the label column (219) and in the count column, which covers 220 to
            // 269. The same colours are expected in both appearances.
            int row;
            QColor background;
        } bands[] = {{0, QColor(0x33, 0x33, 0x33)}, {1, QColor(0x33, 0x6E, 0xBD)}, {2, QColor(0x33, 0x33, 0x33)}};
        for (const auto& band : bands)
            for (int x : {1, 219, 268})
                EXPECT_EQ(image.pixelColor(x, band.row * h + 1), band.background) << band.row << " " << x;
        const QColor white(0xFF, 0xFF, 0xFF);
        const QColor grey(0xAA, 0xAA, 0xAA);
        // Header: grey text, no white.
        EXPECT_FALSE(cvxPixels::inkBounds(image, grey, 30, QRect(0, 0, 220, h)).isNull());
        EXPECT_TRUE(cvxPixels::inkBounds(image, white, 10, QRect(0, 0, 220, h)).isNull());
        // The count is grey within its column.
        const QRect count = cvxPixels::inkBounds(image, grey, 30, QRect(220, h, 50, h));
        // The area searched next spans both columns, so a label that runs into the counts would
        // show as white ink at 220 or beyond. The lower limit of 150 catches a label cut far too
        // short.
        EXPECT_FALSE(count.isNull());
        // The long label ends before the count column.
        const QRect label = cvxPixels::inkBounds(image, white, 10, QRect(20, 7 * h, 250, h));
        EXPECT_FALSE(label.isNull());
        EXPECT_LT(label.right(), 220);
        EXPECT_GT(label.right(), 150);
        // A count of five digits shows whole, clear of both edges of its column.
        const QRect large = cvxPixels::inkBounds(image, grey, 30, QRect(220, 2 * h, 50, h));
        // Ink on the column's very first pixel would mean that the number starts before it and is
        // cut.
        EXPECT_GT(large.left(), 220) << "first digit cut";
        EXPECT_LT(large.right(), 269);
        EXPECT_GT(large.width(), 30) << "five digits";
        // No count for "Last search".
        EXPECT_TRUE(cvxPixels::inkBounds(image, grey, 30, QRect(220, 5 * h, 50, h)).isNull());
    }
}

// The chosen profile is the application's to open; the settings file names it only once it has
// opened, which is not the window's to tell.
TEST_F(SidePanel, ProfileSwitchStoresTheListLookAndAsksForTheProfile)
{
    // Stands in for the application and notes the profiles it is asked to open, so that no profile
    // is really switched.
    cvxTest::FakeAppServices app;
    open();
    const QString settings = MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const QString list = MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_ModeListe.xml");
    const auto button = [this] {
        QTest::mouseClick(PBSelectionProfil(window), Qt::LeftButton);
    };
    // Both files are kept as they were, to show that opening the menu and closing it without a
    // choice writes nothing.
    const QByteArray settingsBefore = cvxTest::readFile(settings);
    const QByteArray listBefore = cvxTest::readFile(list);
    EXPECT_EQ(answerMenu({}, button).toStdString(), "[Select a profile:] Bureau *Maison");
    EXPECT_EQ(cvxTest::readFile(settings), settingsBefore);
    EXPECT_EQ(cvxTest::readFile(list), listBefore);

    // Gives the list a look of its own, two columns of 33 and 177 pixels, which has to turn up as
    // "33,177" in the list settings once a profile is chosen.
    LBListe(window)->Model()->SetColumns({QStringLiteral("TitreVF")}, false);
    LBListe(window)->setColumnWidth(0, 33);
    LBListe(window)->setColumnWidth(1, 177);
    EXPECT_TRUE(app.profilesOpened.isEmpty());
    (void)answerMenu(QStringLiteral("Bureau"), button);
    EXPECT_EQ(PBSelectionProfil(window)->text().toStdString(), "Bureau");
    EXPECT_EQ(app.profilesOpened.join(u',').toStdString(), "Bureau");
    // Choosing a profile leaves the settings file alone, although the button already shows the new
    // name.
    EXPECT_EQ(cvxTest::readFile(settings), settingsBefore);
    EXPECT_TRUE(cvxTest::readFile(list).contains("33,177")) << cvxTest::readFile(list).toStdString();
}

TEST(RegionPicker, RaisesValueChangedBeforeTheCaptionChangesAndOnlyForAnotherValue)
{
    PBSelectionZone button;
    button.resize(80, 24);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QStringList seen;
    // Notes the caption at the moment of the signal, which tells whether the signal comes before
    // or after the change.
    QObject::connect(&button, &PBSelectionZone::ValueChanged, [&] { seen << button.text(); });
    const auto click = [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
    };
    const struct
    {
        const char* caption;
        const char* choice;
        const char* outline;
        const char* after;
        // Checked apart from the captions: one signal over an empty caption and no signal at all
        // both join to an empty string.
        int raised;
        const char* captionWhenRaised;
    } cases[] = {
        {"2", "2", "1 *2 3 4 5 6 | A B C AB AC BC | All | --", "2", 0, ""},
        {"2", "BC", "1 *2 3 4 5 6 | A B C AB AC BC | All | --", "BC", 1, "2"},
        {"", "--", "1 2 3 4 5 6 | A B C AB AC BC | All | --", "--", 1, ""},
        {"Z9", "All", "1 2 3 4 5 6 | A B C AB AC BC | All | --", "All", 1, "Z9"},
        {"A", "", "1 2 3 4 5 6 | *A B C AB AC BC | All | --", "A", 0, ""},
    };
    for (const auto& c : cases) {
        // Emptied before the caption is set, so a signal raised by setText itself would be counted
        // and fail the case.
        seen.clear();
        button.setText(QLatin1String(c.caption));
        EXPECT_EQ(answerMenu(QLatin1String(c.choice), click).toStdString(), c.outline) << c.caption;
        EXPECT_EQ(button.text().toStdString(), c.after);
        EXPECT_EQ(seen.size(), c.raised) << c.caption << "->" << c.choice;
        EXPECT_EQ(seen.join(u',').toStdString(), c.captionWhenRaised) << c.caption << "->" << c.choice;
    }
}

TEST_F(SidePanel, SearchPickerOffersBuiltInAndSavedSearchesOnly)
{
    cvxSavedSearchTest::write(folder, QStringLiteral("Polars.XML"), QStringLiteral("Polars"), QStringLiteral("Genre"),
                              QStringLiteral("Polar"));
    open();
    // The panel stands on "Last search", which the picker does not offer; the picker still has to
    // start on row 1.
    click(5);
    PBRechercheLibrairie picker;
    int opened = 0;
    int popups = 0;
    QObject::connect(&picker, &PBRechercheLibrairie::Open, [&] { ++opened; });
    QObject::connect(&picker, &PBRechercheLibrairie::Popup, [&] { ++popups; });
    picker.resize(160, 24);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(picker.text().toStdString(), "All my movies");
    EXPECT_EQ(picker.indiceLibrairie, 1);

    const auto click = [&] {
        QTest::mouseClick(&picker, Qt::LeftButton);
    };
    EXPECT_EQ(answerMenu(QStringLiteral("Polars"), click).toStdString(),
              "[Select a search] *All my movies Movies not seen Lent Latest additions | Polars");
    EXPECT_EQ(picker.text().toStdString(), "Polars");
    // The index is the row in the side panel, headers and "Last search" included, not the place in
    // the picker's menu.
    EXPECT_EQ(picker.indiceLibrairie, 7);
    EXPECT_EQ(popups, 1);
    (void)answerMenu(QStringLiteral("Polars"), click);
    // Choosing the current entry again raises the signal too, unlike in the region picker; closing
    // the menu without a choice does not.
    EXPECT_EQ(popups, 2);
    (void)answerMenu({}, click);
    EXPECT_EQ(popups, 2);
    // Row 6 is the "SEARCHES" header, so no entry of the menu is marked as current.
    picker.indiceLibrairie = 6;
    EXPECT_EQ(answerMenu({}, click).count(u'*'), 0);
}

TEST_F(SidePanel, AnUnreadableSavedSearchIsToldAndSkippedWhileTheOthersAreListed)
{
    cvxSavedSearchTest::write(folder, QStringLiteral("Good.XML"), QStringLiteral("Good"), QStringLiteral("TitreVF"),
                              QStringLiteral("a"));
    // Not XML at all, under a name that sorts before the good one, so reading has to go on after
    // the failure.
    ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/Broken.XML"), "not a saved search <"));
    QStringList told;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != u"WMessageErreur")
            return;
        // The timer goes on after the click, so every error window would be told and closed; the
        // exact text expected below shows that there was just one.
        told << MErreurs::ErreurTitre << MErreurs::ErreurDetail;
        modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
    });
    timer.start(10);
    // The timer already runs, since the error window is modal and shows while the window is being
    // opened.
    open();
    timer.stop();
    EXPECT_EQ(told.join(u'|').toStdString(),
              "Incorrect file|The file 'Broken.XML' does not seem to be a Cinovaxel file");
    EXPECT_EQ(rows().mid(7).join(u'|').toStdString(), "Good");
}

// Drives the smart-folder editor that `open` shows, step by step, as the user would.
void inEditor(const std::function<void(WSmartFolder*)>& step, const std::function<void()>& open)
{
    // step has to close the editor, or open() would not return. If no editor shows while open()
    // runs, the check at the end fails the test instead of letting it pass with the step skipped.
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<WSmartFolder*>(QApplication::activeModalWidget());
        if (!editor || done)
            return;
        // Set before the step, which may itself process events: a tick of the timer in there must
        // not run the step a second time on the same editor.
        done = true;
        step(editor);
    });
    timer.start(10);
    open();
    EXPECT_TRUE(done);
}

TEST_F(SidePanel, ASearchAddedAndSavedIsListedAgainAfterARestart)
{
    open();
    inEditor(
        [](WSmartFolder* w) {
            // The first criterion keeps the field the editor proposes, the title, and gets only
            // its text. The add button then brings the second one, which is set to seen films.
            w->EFNomRecherche->setText(QStringLiteral("Deux critères"));
            w->CCSelection1->EFFullText->setText(QStringLiteral("a"));
            QTest::mouseClick(w->PBAdd[0], Qt::LeftButton);
            w->CCSelection2->PMChamp->setCurrentIndex(w->CCSelection2->PMChamp->findText(QStringLiteral("Movie seen")));
            w->PBOK->click();
        },
        [this] { QTest::mouseClick(PBAddSmartSearch(window), Qt::LeftButton); });
    const std::string expected = cli(QStringLiteral("TitreVF LIKE '%a%' AND FilmVu = 'OUI' AND Sortie <> 'OUI'"));
    // Alpha and Delta contain an "a", are seen and are in; Beta is not seen and Gamma is out. The
    // literal guards against a comparison of two empty lists.
    EXPECT_EQ(expected, "1,4");
    EXPECT_EQ(rows().mid(7).join(u'|').toStdString(), "Deux critères");
    EXPECT_EQ(selected(), 7);
    EXPECT_EQ(listed(), expected);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Deux critères.XML")));

    // A restart lists it again, and choosing it fills the list the same way.
    delete window;
    // Cleared so that TearDown does not delete the window twice if open() fails before it sets a
    // new one.
    window = nullptr;
    open();
    EXPECT_EQ(rows().mid(7).join(u'|').toStdString(), "Deux critères");
    click(7);
    EXPECT_EQ(listed(), expected);

    // Modified under a new name: the row and the file follow.
    const QPoint where = LBLibrarie(window)->visualRect(LBLibrarie(window)->model()->index(7, 0)).center();
    // Row 7 is selected by the click above, so the menu's action applies to it. The editor has to
    // come up filled with the saved name and criteria before the name is changed.
    inEditor(
        [](WSmartFolder* w) {
            EXPECT_EQ(w->EFNomRecherche->text().toStdString(), "Deux critères");
            EXPECT_EQ(w->CCSelection2->PMChamp->currentData().toString().toStdString(), "FilmVu");
            w->EFNomRecherche->setText(QStringLiteral("Vus"));
            w->PBOK->click();
        },
        [&] { (void)answerMenu(QStringLiteral("Modify this search"), [&] { rightClick(where); }); });
    EXPECT_EQ(rows().mid(7).join(u'|').toStdString(), "Vus");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Vus.XML")));
    // The old file must go, or the next start would list the search under both names.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Deux critères.XML")));
    EXPECT_EQ(listed(), expected);
}
