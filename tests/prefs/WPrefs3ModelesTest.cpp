/*
 * Drives the cover-template and theme pages of the WPrefs3 window with simulated clicks and keys,
 * then compares the list rows, the message texts and the folders on disk. A cover template is one
 * XML file in a common folder, while a theme is a folder holding an XML file of the same name.
 * Each test starts its preferences and writes its files before it builds the window, so the lists
 * have something to show. A modal window holds up the click that opened it, so a Messages or
 * Modals object has to exist beforehand to answer it from the event loop.
 */
#include "MPref2Catalogue.h"
#include "PrefsTestSupport.h"
#include "WPrefs3.h"
#include "WSiteWeb.h"
#include "cvxDarkGrab.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <unistd.h>

using namespace cvxPrefsTest;

namespace {

// Without a name this is the folder itself, as QDir::filePath gives back its own path for an empty
// name.
QString jaquettes(const QString& nom = {})
{
    return QDir(MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_jaquettes")).filePath(nom);
}

QString themes(const QString& nom = {})
{
    return QDir(MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_themes")).filePath(nom);
}

// Folders and hidden files are included. The sort is case-sensitive, so capitals come first, as in
// "Green,Navy,loose.xml"; a missing folder gives an empty string.
QString contenu(const QString& dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name).join(u',');
}

// Gives the rows in the order shown, and needs an item in the first column of every row.
QStringList lignes(const QTableWidget* l)
{
    QStringList texte;
    for (int i = 0; i < l->rowCount(); ++i)
        texte << l->item(i, 0)->text();
    return texte;
}

// Clicks the middle of the cell, in viewport coordinates, so the selection goes through the
// table's own mouse handling and the buttons that depend on it follow. The window must be shown
// first. A missing name fails the test without stopping it.
void choisir(QTableWidget* l, const QString& nom)
{
    for (int i = 0; i < l->rowCount(); ++i) {
        if (l->item(i, 0)->text() == nom) {
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i, 0)).center());
            return;
        }
    }
    ADD_FAILURE() << "no row " << nom.toStdString();
}

// Rename, then type the name and press Return, as a user does.
void renommer(WPrefs3& w, QTableWidget* l, QPushButton* renommer, const QString& ancien, const QString& nouveau)
{
    choisir(l, ancien);
    renommer->click();
    // The table opens its editor as a child of the viewport. QPointer turns null once the editor
    // is destroyed, which the wait at the end relies on.
    QPointer<QLineEdit> editeur = l->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editeur, nullptr);
    // Typing replaces a selected text: over "mine", the keys "ours" leave "ours" and not
    // "mineours".
    ASSERT_EQ(editeur->selectedText(), ancien) << "the whole name is selected";
    // An empty string would send no key at all and leave the old name in place, so Delete clears
    // the selection instead.
    if (nouveau.isEmpty())
        QTest::keyClick(editeur, Qt::Key_Delete);
    else
        QTest::keyClicks(editeur, nouveau);
    QTest::keyClick(editeur, Qt::Key_Return);
    // The list takes the typed text on its next turn of the event loop.
    ASSERT_TRUE(cvxTest::waitFor([&] { return editeur.isNull(); }));
    (void)w;
}

// Keeps the text of each message box and closes it. The list is declared before modals because
// members are destroyed in reverse order, and the callback that fills the list must be gone first.
struct Messages
{
    QStringList textes;
    Modals modals{[this](QWidget* modal) {
        if (auto* boite = qobject_cast<QMessageBox*>(modal))
            textes << boite->text();
        // A message box is a dialog too, so it passes both tests. Other dialogs are closed without
        // being recorded; left open, they would block the test.
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(0);
    }};
};

// Makes a folder refuse new entries and renames, even for root.
void verrouiller(const QString& dossier)
{
    // Root ignores permission bits, so the immutable attribute has to do the refusing there.
    if (geteuid() == 0) {
        int code = -1;
        (void)cvxTest::runProgram(QStringLiteral("chattr"), {QStringLiteral("+i"), dossier}, &code);
        ASSERT_EQ(code, 0) << "chattr +i " << dossier.toStdString();
        // Undone when the test ends, as the folder's entries could not be deleted while the
        // attribute is set.
        cvxTest::atTestEnd([dossier] {
            (void)cvxTest::runProgram(QStringLiteral("chattr"), {QStringLiteral("-i"), dossier});
        });
    } else {
        // Read and execute without write: the entries can still be listed and opened, but not
        // added, removed or renamed.
        QFile::setPermissions(dossier, QFile::ReadOwner | QFile::ExeOwner);
        cvxTest::atTestEnd(
            [dossier] { QFile::setPermissions(dossier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    }
}

// In the freedesktop trash layout, "files" holds the deleted items themselves.
QString corbeille(const QString& nom = {})
{
    return QDir(cvxTest::dataDir() + QStringLiteral("/Trash/files")).filePath(nom);
}

} // namespace

TEST(WPrefs3Modeles, TypedNamesAndWhatTheyDo)
{
    // One typed name and what it must lead to on each page. An empty message also means that the
    // rename is accepted, which the loop uses to choose the row it expects.
    struct Cas
    {
        const char* tape;
        const char* messageJaquette; // empty: none
        const char* disqueJaquette;  // the template folder afterwards
        const char* messageTheme;
        const char* disqueTheme; // the theme folder afterwards
    };
    // Both the content each case starts from and the content a refused name must leave untouched.
    const char* avant = "Kids.XML,mine.xml";
    const char* avantThemes = "Kids,mine";
    // The clash test ignores case, so "kids" meets the existing "Kids". "MINE" differs from the
    // old name in case alone and is no clash: the row shows "MINE" while the disk keeps
    // "mine.xml". "ours" turns mine.xml into ours.XML, and the theme folder mine into ours.
    const Cas cas[] = {
        {"", "You cannot use '' as name", avant, "You cannot name a template ''", avantThemes},
        {"Default", "You cannot use 'Default' as name", avant, "You cannot name a template 'Default'", avantThemes},
        {"default", "You cannot use 'default' as name", avant, "You cannot name a template 'default'", avantThemes},
        {"DEFAULT", "You cannot use 'DEFAULT' as name", avant, "You cannot name a template 'DEFAULT'", avantThemes},
        {"-", "You cannot use '-' as name", avant, "You cannot name a template '-'", avantThemes},
        {"Save this template", "You cannot use 'Save this template' as name", avant,
         "You cannot name a template 'Save this template'", avantThemes},
        {"Manage templates", "You cannot use 'Manage templates' as name", avant,
         "You cannot name a template 'Manage templates'", avantThemes},
        {"a/b", "You cannot use 'a/b' as name", avant, "You cannot name a template 'a/b'", avantThemes},
        {"?", "You cannot use '?' as name", avant, "You cannot name a template '?'", avantThemes},
        // A template's name gets ".XML" behind it and stays in its folder; a theme's is a folder.
        {"..", "", "...XML,Kids.XML", "You cannot name a template '..'", avantThemes},
        {"kids", "This name already exists", avant, "This name already exists", avantThemes},
        {"MINE", "", avant, "", avantThemes},
        {"ours", "", "Kids.XML,ours.XML", "", "Kids,ours"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape);
        initPrefs();
        // All cases start from the same two templates and two themes; an ours.XML left by another
        // case would falsify the listings.
        QDir(jaquettes()).removeRecursively();
        QDir(themes()).removeRecursively();
        ASSERT_TRUE(cvxTest::writeFile(jaquettes(QStringLiteral("Kids.XML")), "<cinovaxel_pref_jaquette/>"));
        ASSERT_TRUE(cvxTest::writeFile(jaquettes(QStringLiteral("mine.xml")),
                                       "<cinovaxel_pref_jaquette>m</cinovaxel_pref_jaquette>"));
        ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Kids/Kids.xml")), "<cinovaxel_theme/>"));
        ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("mine/mine.xml")), "<cinovaxel_theme/>"));
        const QString tape = QString::fromUtf8(c.tape);
        {
            // Declared before the window so that it is already answering when the rename shows a
            // message. The block closes this window before the next page's opens.
            Messages messages;
            WPrefs3 w(WPrefs3::PageJaquettes);
            w.show();
            renommer(w, w.LBTemplate(), w.PBRenommer(), QStringLiteral("mine"), tape);
            EXPECT_EQ(messages.textes.join(u'|').toStdString(), c.messageJaquette);
            EXPECT_EQ(contenu(jaquettes()).toStdString(), c.disqueJaquette);
            // A refused name must give the row its old text back. For ".." the two pages differ:
            // the cover list shows ".." with "...XML" on disk, while the theme list returns to
            // "mine".
            const bool refuse = *c.messageJaquette != 0;
            EXPECT_TRUE(lignes(w.LBTemplate()).contains(refuse ? QStringLiteral("mine") : tape));
        }
        {
            Messages messages;
            WPrefs3 w(WPrefs3::PageSites);
            w.show();
            renommer(w, w.LBSiteTemplate(), w.PBSiteRenommer(), QStringLiteral("mine"), tape);
            EXPECT_EQ(messages.textes.join(u'|').toStdString(), c.messageTheme);
            EXPECT_EQ(contenu(themes()).toStdString(), c.disqueTheme);
            const bool refuse = *c.messageTheme != 0;
            EXPECT_TRUE(lignes(w.LBSiteTemplate()).contains(refuse ? QStringLiteral("mine") : tape));
        }
    }
}

TEST(WPrefs3Modeles, TemplateFileRenamesAndGoesToTheTrash)
{
    initPrefs();
    ASSERT_TRUE(
        cvxTest::writeFile(jaquettes(QStringLiteral("x.xml")), "<cinovaxel_pref_jaquette>x</cinovaxel_pref_jaquette>"));
    // Three entries that must not be listed: another extension, an extension with no name before
    // it, and a folder named like a template.
    ASSERT_TRUE(cvxTest::writeFile(jaquettes(QStringLiteral("notes.txt")), "n"));
    ASSERT_TRUE(cvxTest::writeFile(jaquettes(QStringLiteral(".XML")), "n"));
    ASSERT_TRUE(QDir().mkpath(jaquettes(QStringLiteral("a.XML"))));
    Messages messages;
    WPrefs3 w(WPrefs3::PageJaquettes);
    w.show();
    QTableWidget* l = w.LBTemplate();
    EXPECT_EQ(lignes(l).join(u',').toStdString(), "x");
    EXPECT_FALSE(w.PBRenommer()->isEnabled());
    EXPECT_FALSE(w.PBSupprimer()->isEnabled());

    renommer(w, l, w.PBRenommer(), QStringLiteral("x"), QStringLiteral("y"));
    // The rename also settles the extension, x.xml becoming y.XML, and leaves the three other
    // entries alone.
    EXPECT_EQ(contenu(jaquettes()).toStdString(), ".XML,a.XML,notes.txt,y.XML");
    EXPECT_EQ(cvxTest::readFile(jaquettes(QStringLiteral("y.XML"))),
              "<cinovaxel_pref_jaquette>x</cinovaxel_pref_jaquette>");

    choisir(l, QStringLiteral("y"));
    EXPECT_TRUE(w.PBSupprimer()->isEnabled());
    // The file goes to the trash without a question: a confirmation box would have left its text
    // in messages, which must be empty at the end.
    w.PBSupprimer()->click();
    EXPECT_EQ(lignes(l).join(u',').toStdString(), "");
    EXPECT_FALSE(w.PBSupprimer()->isEnabled());
    EXPECT_EQ(contenu(jaquettes()).toStdString(), ".XML,a.XML,notes.txt");
    EXPECT_EQ(cvxTest::readFile(corbeille(QStringLiteral("y.XML"))),
              "<cinovaxel_pref_jaquette>x</cinovaxel_pref_jaquette>");
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(u'|').toStdString();
}

TEST(WPrefs3Modeles, ThemeRenameCarriesItsFilesAndTheProfilesButton)
{
    initPrefs();
    creerProfil(QStringLiteral("Default"));
    MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Default"));
    // The default profile uses the theme that is renamed and then deleted below, so its button has
    // to follow both changes.
    MPref2::PreferencesSetProfilValue(QStringLiteral("publication/modele_site"), QStringLiteral("Blue"),
                                      QStringLiteral("Default"));
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur));
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Blue/Blue.xml")), "<cinovaxel_theme>b</cinovaxel_theme>"));
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Blue/top.png")), "png"));
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Green/Green.xml")), "<cinovaxel_theme/>"));
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("loose.xml")), "<cinovaxel_theme/>"));

    Messages messages;
    WPrefs3 w(WPrefs3::PageProfils);
    w.show();
    ASSERT_EQ(w.PBPubThemesSite()->text().toStdString(), "Blue");
    // Changes page within the same window, so the profile button checked above already exists when
    // its theme is renamed and must be updated in place.
    w.TBSite->trigger();
    QTableWidget* l = w.LBSiteTemplate();
    QStringList montres = lignes(l);
    // Sorted here because the order of the rows isn't what is being checked.
    montres.sort();
    EXPECT_EQ(montres.join(u',').toStdString(), "Blue,Green") << "a loose file is no theme";

    renommer(w, l, w.PBSiteRenommer(), QStringLiteral("Blue"), QStringLiteral("Navy"));
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(u'|').toStdString();
    EXPECT_EQ(contenu(themes()).toStdString(), "Green,Navy,loose.xml");
    // The XML file has to take the folder's new name, Blue/Blue.xml becoming Navy/Navy.xml, while
    // top.png just moves along.
    EXPECT_EQ(contenu(themes(QStringLiteral("Navy"))).toStdString(), "Navy.xml,top.png");
    EXPECT_EQ(cvxTest::readFile(themes(QStringLiteral("Navy/Navy.xml"))), "<cinovaxel_theme>b</cinovaxel_theme>");
    EXPECT_EQ(w.PBPubThemesSite()->text().toStdString(), "Navy");
    EXPECT_TRUE(w.ListeThemes().contains(QStringLiteral("Navy")));
    EXPECT_FALSE(w.ListeThemes().contains(QStringLiteral("Blue")));

    choisir(l, QStringLiteral("Navy"));
    w.BBSiteSupprimer()->click();
    EXPECT_EQ(contenu(themes()).toStdString(), "Green,loose.xml");
    EXPECT_EQ(contenu(corbeille(QStringLiteral("Navy"))).toStdString(), "Navy.xml,top.png");
    // With its theme gone, the profile falls back to "Default" instead of keeping a name that no
    // longer exists.
    EXPECT_EQ(w.PBPubThemesSite()->text().toStdString(), "Default");
    EXPECT_EQ(lignes(l).join(u',').toStdString(), "Green");
    EXPECT_FALSE(w.PBSiteEditer()->isEnabled());
}

TEST(WPrefs3Modeles, EditOpensTheSelectedThemeWithItsMenuLocked)
{
    initPrefs();
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Blue/Blue.xml")), "<cinovaxel_theme/>"));
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Green/Green.xml")), "<cinovaxel_theme/>"));
    QString nom;
    // Starts as true, so the false expected below can only come from an editor that was really
    // opened and looked at.
    bool menu = true;
    // Runs inside the event loop of the editor, while the click on the edit button is still
    // waiting, so it must read what it needs before closing the dialog.
    Modals modals([&](QWidget* modal) {
        if (auto* editeur = qobject_cast<WSiteWeb*>(modal)) {
            nom = editeur->NomModele;
            menu = editeur->PMThemes->isEnabled();
        }
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->done(0);
    });
    WPrefs3 w(WPrefs3::PageSites);
    w.show();
    choisir(w.LBSiteTemplate(), QStringLiteral("Green"));
    // Returns once the callback has closed the editor, so nom and menu are filled in by the next
    // line.
    w.PBSiteEditer()->click();
    EXPECT_EQ(nom.toStdString(), "Green");
    EXPECT_FALSE(menu);
    EXPECT_EQ(contenu(themes()).toStdString(), "Blue,Green");
}

TEST(WPrefs3Modeles, AFailedFolderRenameRestoresTheOldNames)
{
    initPrefs();
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Blue/Blue.xml")), "<cinovaxel_theme>b</cinovaxel_theme>"));
    ASSERT_TRUE(cvxTest::writeFile(themes(QStringLiteral("Blue/top.png")), "png"));
    Messages messages;
    WPrefs3 w(WPrefs3::PageSites);
    w.show();
    // Locks the parent folder only, and after the files are written. Blue itself stays writable,
    // so Blue.xml can still be renamed inside it; the folder's own rename is what fails, and the
    // old file name must then be found again.
    verrouiller(themes());
    renommer(w, w.LBSiteTemplate(), w.PBSiteRenommer(), QStringLiteral("Blue"), QStringLiteral("Navy"));
    EXPECT_EQ(messages.textes.join(u'|').toStdString(), "Error while updating");
    EXPECT_EQ(contenu(themes()).toStdString(), "Blue");
    EXPECT_EQ(contenu(themes(QStringLiteral("Blue"))).toStdString(), "Blue.xml,top.png");
    EXPECT_EQ(lignes(w.LBSiteTemplate()).join(u',').toStdString(), "Blue");
}

TEST(WPrefs3Modeles, PagesThreeToFiveLightAndDarkWithTheirRowLines)
{
    initPrefs();
    creerProfil(QStringLiteral("Default"));
    MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Default"));
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur));
    const QString scripts = MPref2::PreferencesGetScriptFolder();
    // Path under the script folder, site name and language code. The paths mix active and inactive
    // scripts, and both spellings of the extension.
    const char* sites[][3] = {{"Actifs/allocine.xml", "AlloCiné", "fr"},
                              {"Actifs/imdb.XML", "IMDb", "en"},
                              {"Inactifs/kinopoisk.xml", "Kinopoisk", "ru"}};
    for (const auto& s : sites)
        ASSERT_TRUE(cvxTest::writeFile(QDir(scripts).filePath(QString::fromLatin1(s[0])),
                                       "<script_recherche><informations_site><nom>" + QByteArray(s[1]) +
                                           "</nom><url>https://example.org</url></informations_site>"
                                           "<informations_script><version_script>1.4.2</version_script>"
                                           "<date>12/06/2024</date><code_langue>" +
                                           QByteArray(s[2]) +
                                           "</code_langue></informations_script></script_recherche>"));
    for (const char* nom : {"Kids.XML", "Collector.xml", "Slim case.XML"})
        ASSERT_TRUE(cvxTest::writeFile(jaquettes(QString::fromLatin1(nom)), "<cinovaxel_pref_jaquette/>"));
    for (const char* nom : {"Blue", "Night", "Paper"})
        ASSERT_TRUE(
            cvxTest::writeFile(themes(QStringLiteral("%1/%1.xml").arg(QLatin1String(nom))), "<cinovaxel_theme/>"));

    for (const bool sombre : {false, true}) {
        // Filled for the dark pass only, and before the window is built. Being declared first, it
        // is also destroyed after the window, so the appearance doesn't change under a living one.
        std::optional<cvxTest::DarkAppearance> apparence;
        if (sombre)
            apparence.emplace();
        const QString suffixe = sombre ? QStringLiteral("-dark") : QStringLiteral("-light");
        WPrefs3 w(WPrefs3::PageProfils);
        w.show();
        for (QAction* a : {w.TBScriptsInternet, w.TBJaquette, w.TBSite}) {
            a->trigger();
            EXPECT_FALSE(cvxTest::grabToPng(&w, QStringLiteral("WPrefs3-page-") + a->objectName() + suffixe).isEmpty());
        }
        // The line under a row of the cover-template list, read off the screen.
        w.TBJaquette->trigger();
        QTableWidget* l = w.LBTemplate();
        const QImage image = cvxTest::grab(l->viewport());
        const QRect cellule = l->visualItemRect(l->item(0, 0));
        // The cell's rectangle is in logical pixels and the image in device pixels: at a ratio of
        // 2, the point (30, 20) is read at (60, 40).
        const qreal ratio = image.devicePixelRatio();
        // The line is expected on the cell's last row of pixels, 30 from its left edge.
        EXPECT_EQ(image.pixelColor(QPoint(cellule.left() + 30, cellule.bottom()) * ratio),
                  sombre ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
        // Three pixels higher the colour must differ; otherwise a cell filled with the line's
        // colour would pass as well.
        EXPECT_NE(image.pixelColor(QPoint(cellule.left() + 30, cellule.bottom() - 3) * ratio),
                  sombre ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE));
        w.PBOK()->click();
    }
}
