/*
 * Drives the scripts page of the WPrefs3 window with real mouse clicks and key presses, then
 * checks the result in the window, in the script folders and in the settings file. A test first
 * writes default settings, fills the "Actifs" and "Inactifs" folders with small XML scripts, then
 * opens the window. A script is active by the folder it lies in, so a tick is a file move and the
 * tests compare the two. Message boxes and the scripts manager are modal and would block a click,
 * so a watcher has to exist before one can open; it closes them and keeps what they showed.
 */
#include "MPref2Catalogue.h"
#include "PrefsTestSupport.h"
#include "WGestionScripts.h"
#include "WPrefs3.h"
#include "cvxTexts.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace cvxPrefsTest;

namespace {

// With no name, filePath() returns the folder itself, so the same helper serves to build a file's
// path, to list the folder and to remove it.
QString actifs(const QString& nom = {})
{
    return QDir(MPref2::PreferencesGetScriptFolder() + QStringLiteral("/Actifs")).filePath(nom);
}

QString inactifs(const QString& nom = {})
{
    return QDir(MPref2::PreferencesGetScriptFolder() + QStringLiteral("/Inactifs")).filePath(nom);
}

// The texts go into the XML unescaped, so callers must not pass characters such as "<" or "&"
// unless broken XML is wanted.
QByteArray script(const char* site, const char* version, const char* date, const char* code)
{
    QByteArray xml = "<script_recherche><informations_site><nom>" + QByteArray(site) + "</nom><url>http://" +
                     QByteArray(site).toLower() +
                     ".example</url></informations_site>"
                     "<informations_script>";
    // An empty version leaves the element out altogether instead of writing it empty. The list
    // then shows 1.0.0, as the row of "alpha" in the first test expects.
    if (*version)
        xml += "<version_script>" + QByteArray(version) + "</version_script>";
    xml += "<date>" + QByteArray(date) + "</date><code_langue>" + QByteArray(code) +
           "</code_langue></informations_script></script_recherche>";
    return xml;
}

void ecrireScript(const QString& chemin, const QByteArray& contenu)
{
    // ASSERT_TRUE returns from this helper alone and needs a void function: the failure is
    // recorded, but the calling test carries on.
    ASSERT_TRUE(cvxTest::writeFile(chemin, contenu)) << chemin.toStdString();
}

// A default profile whose dates show month first, written to the settings file.
void preferences()
{
    initPrefs();
    creerProfil(QStringLiteral("Default"));
    MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Default"));
    // Script files hold day/month/year, so this format makes a wrong conversion visible:
    // 31/12/2019 must appear as 12/31/2019.
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/format_dates"),
                                      QStringLiteral("MM/JJ/AAAA"), QStringLiteral("Default"));
    cvxError erreur;
    // The write matters beyond set-up: Cancel restores the settings by reading this file again,
    // and the last test compares its bytes.
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur)) << erreur.message.toStdString();
}

// Each row as "tick|site|version|date|language|file name (folder)".
QStringList lignes(const QTableWidget* l)
{
    QStringList texte;
    for (int i = 0; i < l->rowCount(); ++i) {
        // The list keeps the full path of a row's file as user data on the site cell (column 1);
        // the parent folder's name tells whether the script is active.
        const QFileInfo fichier(l->item(i, 1)->data(Qt::UserRole).toString());
        // The tick goes in by a first arg() call and all the texts by a single second one, so a
        // "%3" inside a site name would not be taken for a placeholder.
        texte << QStringLiteral("%1|%2|%3|%4|%5|%6 (%7)")
                     .arg(l->item(i, 0)->checkState() == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"))
                     .arg(l->item(i, 1)->text(), l->item(i, 2)->text(), l->item(i, 3)->text(), l->item(i, 4)->text(),
                          fichier.fileName(), fichier.absoluteDir().dirName());
    }
    return texte;
}

// Column 0 carries a check state, not a text, so it is given as "x" or "-"; other columns give
// their text. Reading one column from top to bottom shows the sort order.
QStringList colonne(const QTableWidget* l, int c)
{
    QStringList texte;
    for (int i = 0; i < l->rowCount(); ++i)
        texte << (c == 0 ? QString(l->item(i, 0)->checkState() == Qt::Checked ? u'x' : u'-') : l->item(i, c)->text());
    return texte;
}

void clicEntete(QTableWidget* l, int c)
{
    QHeaderView* h = l->horizontalHeader();
    // The click goes to the header's viewport, which is the widget that receives mouse events. Ten
    // pixels in from the left edge lands inside the section, clear of the border where a press
    // would start a resize.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 10, h->height() / 2));
}

// The comparison respects case, so "b.XML" must be given exactly. If both folders hold the name,
// the upper row wins; -1 means no row.
int ligneDe(const QTableWidget* l, const QString& fichier)
{
    for (int i = 0; i < l->rowCount(); ++i) {
        if (QFileInfo(l->item(i, 1)->data(Qt::UserRole).toString()).fileName() == fichier)
            return i;
    }
    return -1;
}

// Turns the tick of a row with the keyboard, as a user does.
void cocher(QTableWidget* l, int ligne)
{
    // Stops on the -1 of a failed lookup before a key is sent to whatever cell is current.
    ASSERT_GE(ligne, 0);
    // The space key acts on the current cell, so the tick's column has to be made current first.
    l->setCurrentCell(ligne, 0);
    QTest::keyClick(l, Qt::Key_Space);
}

// Closes every message box, keeping its text; notes the scripts manager's rows and closes it.
struct Reponses
{
    QStringList messages;
    QStringList gestion;
    // The lambda captures this, so the object must stay where it was built: a copy or a move would
    // leave it filling the old lists. Being declared last, the watcher is also destroyed before
    // the lists it writes to.
    Modals modals{[this](QWidget* modal) {
        if (auto* boite = qobject_cast<QMessageBox*>(modal)) {
            messages << boite->text();
            // Ends the box without pressing one of its buttons.
            boite->done(0);
            return;
        }
        if (auto* g = qobject_cast<WGestionScripts*>(modal)) {
            // The rows are read before Cancel is clicked, while the dialog is still open;
            // cancelling means the test sees what is proposed without accepting it.
            for (int i = 0; i < g->LBListeScripts->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* r = g->LBListeScripts->topLevelItem(i);
                gestion << QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(r->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"))
                               .arg(r->text(1), r->text(2), r->text(3), r->text(4));
            }
            g->PBCancel->click();
        }
    }};
};

} // namespace

TEST(WPrefs3Scripts, ListFromBothFoldersWithDatesInTheDefaultProfilesFormat)
{
    preferences();
    ecrireScript(actifs(QStringLiteral("abc.xml")), script("Bravo", "1.2.0", "05/03/2021", "en"));
    // Differs from the file above by case alone, so the two stay separate files only on a
    // case-sensitive file system.
    ecrireScript(actifs(QStringLiteral("ABC.XML")), script("alpha", "", "31/12/2019", "de"));
    // This file and the next two hold valid scripts, so it is their name or place that must keep
    // them out: another extension, nothing before the extension, and a subfolder that itself ends
    // in ".XML".
    ecrireScript(actifs(QStringLiteral("readme.txt")), script("Readme", "1.0.0", "01/01/2020", "fr"));
    ecrireScript(actifs(QStringLiteral(".XML")), script("Dot", "1.0.0", "01/01/2020", "fr"));
    ecrireScript(actifs(QStringLiteral("old.XML/inside.xml")), script("Inside", "1.0.0", "01/01/2020", "fr"));
    // An invalid date and an unknown language code must give empty cells, not drop the row.
    ecrireScript(inactifs(QStringLiteral("x.xml")), script("Charlie", "1.10.0", "bad date", "xx"));
    ecrireScript(inactifs(QStringLiteral("broken.xml")), "<script_recherche><informations_site><nom>Broken");

    Reponses reponses;
    WPrefs3 w(WPrefs3::PageScripts);
    w.show();
    QTableWidget* l = w.LBScripts();
    EXPECT_EQ(l->horizontalHeaderItem(0)->text().toStdString(), "Active");
    EXPECT_EQ(l->horizontalHeaderItem(1)->text().toStdString(), "List of scripts");
    EXPECT_EQ(l->horizontalHeaderItem(3)->text().toStdString(), "Date");
    // Sorted on the site's name; the unreadable file keeps a row of its own, with empty texts.
    EXPECT_EQ(lignes(l).join(u'\n').toStdString(), "-|||||broken.xml (Inactifs)\n"
                                                   "x|alpha|1.0.0|12/31/2019|German|ABC.XML (Actifs)\n"
                                                   "x|Bravo|1.2.0|03/05/2021|English|abc.xml (Actifs)\n"
                                                   "-|Charlie|1.10.0|||x.xml (Inactifs)");
    EXPECT_TRUE(reponses.messages.isEmpty()) << reponses.messages.join(u'|').toStdString();

    // Sorting must use the date and not its text: as text, "03/05/2021" (Bravo) would come before
    // "12/31/2019" (alpha). The unreadable and the undated rows both show an empty date, yet keep
    // a fixed order.
    clicEntete(l, 3);
    EXPECT_EQ(colonne(l, 1).join(u',').toStdString(), ",Charlie,alpha,Bravo") << "unreadable, undated, then by date";
    // A second click on the same header reverses the order; a click on another header starts
    // ascending again, so unticked rows come before ticked ones below.
    clicEntete(l, 3);
    EXPECT_EQ(colonne(l, 1).join(u',').toStdString(), "Bravo,alpha,Charlie,");
    clicEntete(l, 0);
    EXPECT_EQ(colonne(l, 0).join(u',').toStdString(), "-,-,x,x");
    clicEntete(l, 1);
    EXPECT_EQ(colonne(l, 1).join(u',').toStdString(), ",alpha,Bravo,Charlie");
    clicEntete(l, 1);
    EXPECT_EQ(colonne(l, 1).join(u',').toStdString(), "Charlie,Bravo,alpha,");
}

TEST(WPrefs3Scripts, TicksAndButtonsMoveTheFilesAndEachRowFollowsItsFile)
{
    preferences();
    ecrireScript(actifs(QStringLiteral("a.xml")), script("A", "1.0.0", "01/01/2020", "fr"));
    ecrireScript(inactifs(QStringLiteral("b.XML")), script("B", "1.0.0", "01/01/2020", "fr"));
    ecrireScript(inactifs(QStringLiteral("c.xml")), script("C", "1.0.0", "01/01/2020", "fr"));

    auto reponses = std::make_unique<Reponses>();
    WPrefs3 w(WPrefs3::PageScripts);
    w.show();
    QTableWidget* l = w.LBScripts();
    ASSERT_EQ(l->rowCount(), 3);

    struct Etape
    {
        const char* geste; // "tick <file>", "all", "none"
        const char* actifs;
        const char* inactifs;
    };
    // The steps build on each other: each starts from the folders the previous one left. Ticking
    // a.xml twice in a row therefore sends it to "Inactifs" and brings it back.
    const Etape etapes[] = {
        {"tick b.XML", "a.xml,b.XML", "c.xml"}, {"tick a.xml", "b.XML", "a.xml,c.xml"},
        {"tick a.xml", "a.xml,b.XML", "c.xml"}, {"all", "a.xml,b.XML,c.xml", ""},
        {"none", "", "a.xml,b.XML,c.xml"},      {"all", "a.xml,b.XML,c.xml", ""},
    };
    for (const Etape& e : etapes) {
        const QString geste = QString::fromLatin1(e.geste);
        // For a tick, mid(5) drops "tick " and leaves the file name. The row is looked up again at
        // each step instead of relying on a remembered index.
        if (geste == u"all")
            w.PBToutCocher()->click();
        else if (geste == u"none")
            w.BBToutDecocher()->click();
        else
            cocher(l, ligneDe(l, geste.mid(5)));
        // Ignoring case in the sort puts b.XML between a.xml and c.xml, as the expected strings
        // are written.
        const auto contenu = [](const QString& dossier) {
            return QDir(dossier).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase).join(u',');
        };
        EXPECT_EQ(contenu(actifs()).toStdString(), e.actifs) << e.geste;
        EXPECT_EQ(contenu(inactifs()).toStdString(), e.inactifs) << e.geste;
        // A row whose stored path was not updated after the move would point to a file that is
        // gone and fail here; the tick must agree with the folder in that path.
        for (int i = 0; i < l->rowCount(); ++i) {
            const QFileInfo fichier(l->item(i, 1)->data(Qt::UserRole).toString());
            EXPECT_TRUE(fichier.isFile()) << e.geste << " row " << i;
            EXPECT_EQ(l->item(i, 0)->checkState() == Qt::Checked, fichier.absoluteDir().dirName() == u"Actifs")
                << e.geste << " row " << i;
        }
    }
    EXPECT_TRUE(reponses->messages.isEmpty()) << reponses->messages.join(u'|').toStdString();

    // Without "Inactifs", Uncheck all stops at the first row with one message; nothing moves and
    // the ticks still show where the files lie.
    ASSERT_TRUE(QDir(inactifs()).removeRecursively());
    w.BBToutDecocher()->click();
    // Messages are joined with "|", so a second box would change the string: equality also proves
    // there was just one.
    EXPECT_EQ(reponses->messages.join(u'|').toStdString(), "Error while updating");
    EXPECT_EQ(colonne(l, 0).join(u',').toStdString(), "x,x,x");
    EXPECT_EQ(QDir(actifs()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase).join(u',').toStdString(),
              "a.xml,b.XML,c.xml");
}

TEST(WPrefs3Scripts, AMoveOntoAnExistingFileIsRefusedAndReported)
{
    preferences();
    // The two files share a name but not a site, which lets the test tell them apart in the list
    // and in the contents read back.
    ecrireScript(actifs(QStringLiteral("dup.xml")), script("Active copy", "2.0.0", "01/01/2020", "fr"));
    ecrireScript(inactifs(QStringLiteral("dup.xml")), script("Inactive copy", "1.0.0", "01/01/2020", "fr"));
    ecrireScript(inactifs(QStringLiteral("z.xml")), script("Z", "1.0.0", "01/01/2020", "fr"));

    // Held by pointer so that the watcher can be replaced later in the test without being moved.
    auto reponses = std::make_unique<Reponses>();
    WPrefs3 w(WPrefs3::PageScripts);
    w.show();
    QTableWidget* l = w.LBScripts();
    ASSERT_EQ(l->rowCount(), 3);
    // ligneDe() cannot be used here, since two rows have the file name dup.xml; the site name is
    // unique.
    const int actif = [&] {
        for (int i = 0; i < l->rowCount(); ++i)
            if (l->item(i, 1)->text() == u"Active copy")
                return i;
        return -1;
    }();
    cocher(l, actif);
    EXPECT_EQ(reponses->messages.join(u'|').toStdString(), "Error while updating");
    EXPECT_EQ(l->item(actif, 0)->checkState(), Qt::Checked) << "the tick shows where the file still lies";
    EXPECT_EQ(l->item(actif, 1)->data(Qt::UserRole).toString(), actifs(QStringLiteral("dup.xml")));
    // Reading both files back shows that the refused move neither overwrote the target nor removed
    // the source.
    EXPECT_TRUE(cvxTest::readFile(actifs(QStringLiteral("dup.xml"))).contains("Active copy"));
    EXPECT_TRUE(cvxTest::readFile(inactifs(QStringLiteral("dup.xml"))).contains("Inactive copy"));

    // Check all stops at the refused row: rows after it keep their state.
    // A new watcher: the next message box may take the same address as the last.
    reponses = std::make_unique<Reponses>();
    // The order decides the outcome: Check all meets the row already active, then the refused one,
    // and must stop before Z. With Z higher up, it would be moved first and the checks below would
    // fail.
    l->sortItems(1, Qt::AscendingOrder); // Active copy, Inactive copy, Z
    w.PBToutCocher()->click();
    EXPECT_EQ(reponses->messages.join(u'|').toStdString(), "Error while updating");
    EXPECT_EQ(colonne(l, 0).join(u',').toStdString(), "x,-,-");
    EXPECT_TRUE(QFileInfo(inactifs(QStringLiteral("z.xml"))).isFile());
    EXPECT_TRUE(cvxTest::readFile(actifs(QStringLiteral("dup.xml"))).contains("Active copy"));
}

TEST(WPrefs3Scripts, UpdateListFillsTheScriptsManagerFromTheCatalogueCopy)
{
    preferences();
    // Compared with the catalogue: "upd" is older, "same" is equal, "gone" is not listed, "Case"
    // is listed in capitals, and "newer" is installed as 1.2.0 against 1.1.9. Equal and newer
    // scripts must give no row.
    for (const char* nom : {"upd", "same", "gone", "Case", "dup", "newer"})
        ecrireScript(actifs(QString::fromLatin1(nom) + QStringLiteral(".xml")),
                     script(nom, std::string_view(nom) == "newer" ? "1.2.0" : "1.0.0", "01/01/2020", "fr"));
    // A second copy of a script that is also active: the active one is offered the update to
    // 1.0.1, this one is proposed for removal.
    ecrireScript(inactifs(QStringLiteral("dup.xml")), script("dup", "1.0.0", "01/01/2020", "fr"));
    ASSERT_TRUE(
        cvxTest::writeFile(QDir(MPref2::PreferencesGetCacheFolder()).filePath(QStringLiteral("cinovaxel_scripts.xml")),
                           "<scripts>"
                           "<script><nom>upd</nom><version>1.0.1</version></script>"
                           "<script><nom>same</nom><version>1.0.0</version></script>"
                           "<script><nom>CASE</nom><version>1.1.0</version></script>"
                           "<script><nom>dup</nom><version>1.0.1</version></script>"
                           "<script><nom>newer</nom><version>1.1.9</version></script>"
                           "<script><nom>first</nom><version>1.0.0</version></script>"
                           "<script><nom>second</nom><version>2.0.0</version></script>"
                           "</scripts>"));

    Reponses reponses;
    WPrefs3 w(WPrefs3::PageScripts);
    w.show();
    w.BBMiseAJourListe()->click();
    // Added scripts first (the last listed on top), then the installed ones of "Actifs", then
    // "Inactifs"; removals are proposed unticked.
    EXPECT_EQ(reponses.gestion.join(u'\n').toStdString(), "x|Add|second|-|2.0.0\n"
                                                          "x|Add|first|-|1.0.0\n"
                                                          "x|Update|Case|1.0.0|1.1.0\n"
                                                          "x|Update|dup|1.0.0|1.0.1\n"
                                                          "-|Remove|gone|1.0.0|-\n"
                                                          "x|Update|upd|1.0.0|1.0.1\n"
                                                          "-|Remove|dup|1.0.0|-");
    EXPECT_TRUE(reponses.messages.isEmpty()) << reponses.messages.join(u'|').toStdString();
}

TEST(WPrefs3Scripts, UpdateListWithoutAReadableCatalogueSaysSo)
{
    struct Cas
    {
        const char* nom;
        const char* catalogue; // nullptr: no copy
        bool prefsLues;
        const char* message;
    };
    // The last case pairs the catalogue's "a" with the installed site "A", both at 1.0.0: names
    // match whatever their case, and equal versions leave nothing to propose.
    const Cas cas[] = {
        // Said what is missing and where it comes from, not only "File not found".
        {"no copy", nullptr, true,
         "File not found (cinovaxel_scripts.xml)\n\nThe list of the scripts offered for download has not been "
         "fetched yet: it comes from the update server at start-up, when checking for script updates is on."},
        {"broken copy", "<scripts><script>", true,
         "The file 'cinovaxel_scripts.xml' does not seem to be a Cinovaxel file"},
        {"settings not read", "<scripts/>", false, "File not found"},
        {"nothing to do", "<scripts><script><nom>a</nom><version>1.0.0</version></script></scripts>", true,
         "All scripts are up-to-date!"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        preferences();
        ecrireScript(actifs(QStringLiteral("a.xml")), script("A", "1.0.0", "01/01/2020", "fr"));
        const QString copie =
            QDir(MPref2::PreferencesGetCacheFolder()).filePath(QStringLiteral("cinovaxel_scripts.xml"));
        // A copy written by an earlier case would otherwise still be there for a case that expects
        // none. The result is ignored because the file may not exist.
        QFile::remove(copie);
        if (c.catalogue) {
            ASSERT_TRUE(cvxTest::writeFile(copie, c.catalogue));
        }
        // Built anew for each case, so messages do not add up, and before the window, so that it
        // outlives it.
        Reponses reponses;
        WPrefs3 w(WPrefs3::PageScripts);
        w.show();
        // The settings file goes away after the window is open, and reading it again then fails.
        // The click must report this even though a readable catalogue copy is in place.
        if (!c.prefsLues) {
            QFile::remove(fichierPrefs());
            (void)MPref2::PreferencesRead();
        }
        w.BBMiseAJourListe()->click();
        EXPECT_EQ(reponses.messages.join(u'|').toStdString(), c.message);
        EXPECT_TRUE(reponses.gestion.isEmpty());
        EXPECT_EQ(QFileInfo(actifs(QStringLiteral("a.xml"))).isFile(), true);
    }
}

TEST(WPrefs3Scripts, DataSourcesStoreAtOnceOkWritesThemCancelDropsThem)
{
    preferences();
    // Reads the settings held in memory, whereas xpath() further down reads the file. The
    // difference between the two shows when a change is stored and when it is written.
    const auto global = [](const char* cle) {
        return MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QLatin1String(cle)));
    };
    // Finds a row by the language code kept as user data in column 0, because the displayed name
    // and the order depend on the interface language.
    const auto ligneTMDb = [](const QTableWidget* l, const char* code) {
        for (int i = 0; i < l->rowCount(); ++i)
            if (l->item(i, 0)->data(Qt::UserRole).toString() == QLatin1String(code))
                return i;
        return -1;
    };
    {
        WPrefs3 w(WPrefs3::PageScripts);
        w.show();
        QTableWidget* l = w.LBTMDB();
        EXPECT_EQ(colonne(l, 1).join(u',').toStdString(),
                  "Chinese,Dutch,English,French,German,Hebrew,Italian,Portuguese,Russian,Spanish,Turkish");
        w.CBMovieCovers()->click();
        EXPECT_FALSE(global("scripts_internet/MovieCovers")) << "stored at once";
        cocher(l, ligneTMDb(l, "zh"));
        EXPECT_FALSE(global("scripts_internet/TMDB_ZH"));
        // A click on a language's name changes nothing.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(ligneTMDb(l, "fr"), 1)).center());
        EXPECT_TRUE(global("scripts_internet/TMDB_FR"));
        w.CBActiverTMDB()->click();
        EXPECT_FALSE(global("scripts_internet/TMDB_Activer"));
        // Turning TMDB off as a whole neither greys out the language list nor clears its ticks.
        EXPECT_TRUE(l->isEnabled());
        EXPECT_TRUE(global("scripts_internet/TMDB_EN")) << "the languages keep their own switch";
        w.PBOK()->click();
    }
    // OK has now written the changes: the three settings switched off read "NON", while the
    // untouched ones keep "OUI".
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//scripts_internet/MovieCovers")).toStdString(), "NON");
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//scripts_internet/TMDB_ZH")).toStdString(), "NON");
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//scripts_internet/TMDB_Activer")).toStdString(), "NON");
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//scripts_internet/TMDB_FR")).toStdString(), "OUI");
    EXPECT_EQ(xpath(fichierPrefs(), QStringLiteral("//scripts_internet/DVDfr")).toStdString(), "OUI");

    // Kept as raw bytes, so that even a rewrite with the same values but another layout would be
    // noticed after Cancel.
    const QByteArray avant = cvxTest::readFile(fichierPrefs());
    {
        WPrefs3 w(WPrefs3::PageProfils);
        w.show();
        // The window was opened on another page; the scripts page reached through its action must
        // show the saved settings just the same.
        w.TBScriptsInternet->trigger();
        QTableWidget* l = w.LBTMDB();
        EXPECT_EQ(l->item(ligneTMDb(l, "zh"), 0)->checkState(), Qt::Unchecked) << "loaded from the settings";
        cocher(l, ligneTMDb(l, "zh"));
        w.CBDVDfr()->click();
        EXPECT_TRUE(global("scripts_internet/TMDB_ZH"));
        EXPECT_FALSE(global("scripts_internet/DVDfr"));
        // Escape acts as Cancel. The two changes are already in memory, so closing the window is
        // not enough: the old values have to be read back.
        QTest::keyClick(&w, Qt::Key_Escape);
    }
    EXPECT_EQ(cvxTest::readFile(fichierPrefs()), avant);
    EXPECT_FALSE(global("scripts_internet/TMDB_ZH")) << "Cancel reads the file back";
    EXPECT_TRUE(global("scripts_internet/DVDfr"));

    cvxTexts::setInterfaceLanguage(QStringLiteral("fr"));
    // The interface language is shared by the whole process; registering the reset makes it happen
    // even if a check fails, so later tests still find English.
    cvxTest::atTestEnd([] { cvxTexts::setInterfaceLanguage(QStringLiteral("en")); });
    WPrefs3 w(WPrefs3::PageScripts);
    w.show();
    // The list is sorted on the translated names, not on a fixed order: German is fifth in English
    // but "Allemand" comes first here.
    EXPECT_EQ(colonne(w.LBTMDB(), 1).join(u',').toStdString(),
              "Allemand,Anglais,Chinois,Espagnol,Français,Hébreu,Italien,Néerlandais,Portugais,Russe,Turc");
}
